#pragma once
// What the Brisk commands do beyond the Utility routines they call, shared by the handlers (at
// parse time) and the opcode table (at run time).

#include <QString>

// MsgBox: the text in a message box with OK only and no icon, under the application title.
void ShowScriptMessage(const QString& text);

// DelDir in the run loop: when the folder exists, its drive becomes current, the folder its
// current folder, and DeleteTreeChecked deletes it; then the drive and folder that were current
// before are made current again. Failures raise.
void DeleteFolderAtRunTime(const QString& folder);

// RegDelKey in the run loop: deletes that one key under HKEY_LOCAL_MACHINE; a key that the
// store refuses to delete (one with sub-keys) stays, and nothing is said.
void DeleteOneRegKey(const QString& keyPath);
