#pragma once
// A DISPLAY with no server behind it (a closed session, a stale variable in a service's
// environment) would make Qt end the program before main() could do anything. Around the
// creation of the application object, the X display is tried with the offscreen platform behind
// it: a program that cannot use its display runs unattended, and says why in one line on
// standard error instead of Qt's notices and its abort: that no display server answers, or else
// what failed (the X platform plugin that would not load and the library it lacks, say).

namespace ui::display_fallback {

// Before the application object: offers the offscreen platform behind the display that DISPLAY
// names, when nothing else chose the platform, and holds back Qt's notices of the platforms it
// tries. Gives whether it did.
bool offer();
// After it, when offered: the environment is as it was, and the line is written when the display
// could not be used.
void settle();

}  // namespace ui::display_fallback
