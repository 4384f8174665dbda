#pragma once
// What a program readies before its application object, so that Qt has nothing to tell a user
// who cannot act on it: a private runtime folder where the session names none, and none of Qt's
// warnings that a window platform without a window manager (offscreen) leaves a request to one
// undone (listed, each with why, in QtStart.cpp). Every other message of Qt's is shown as
// before. initApplication and the test main call both.

namespace ui {

// Where XDG_RUNTIME_DIR is not set, makes the folder Qt falls back to (runtime-<user> in the
// temporary folder, 0700) and names it there, also for the programs this one starts. A folder
// of that name that is not the user's own private folder is left alone; Qt then says why.
void provideRuntimeFolder();

// Drops Qt's warnings that the window platform leaves a window manager's work undone (raising or
// lowering a window, its size hints, grabbing the keyboard or the mouse); every other message
// goes on to the handler that was installed before.
void installQtMessageFilter();

}  // namespace ui
