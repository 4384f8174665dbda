#pragma once
// What a program readies before its application object, so that Qt has nothing to tell a user
// who cannot act on it: a private runtime folder where the session names none, and no note that
// a window platform without a stacking order (offscreen, minimal) cannot raise a window. Every
// other message of Qt's is shown as before. initApplication and the test main call both.

namespace ui {

// Where XDG_RUNTIME_DIR is not set, makes the folder Qt falls back to (runtime-<user> in the
// temporary folder, 0700) and names it there, also for the programs this one starts. A folder
// of that name that is not the user's own private folder is left alone; Qt then says why.
void provideRuntimeFolder();

// Drops Qt's note that the window platform does not support raise(); every other message goes
// on to the handler that was installed before.
void installQtMessageFilter();

}  // namespace ui
