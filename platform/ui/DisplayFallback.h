#pragma once
// A DISPLAY with no server behind it (a closed session, a stale variable in a service's
// environment) would make Qt end the program before main() could do anything. Around the
// creation of the application object, the X display is tried with the offscreen platform behind
// it: a program that cannot reach its display runs unattended, and says so in one line on
// standard error instead of Qt's notices and its abort.

namespace ui::display_fallback {

// Before the application object: offers the offscreen platform behind the display that DISPLAY
// names, when nothing else chose the platform. Gives whether it did.
bool offer();
// After it, when offered: the environment is as it was, and the line is written when the display
// could not be reached.
void settle();

}  // namespace ui::display_fallback
