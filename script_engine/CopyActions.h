#pragma once
// Copy actions of the script commands XCopy and Copy.

#include <QString>

// XCopy: copies a folder tree into a target folder (relative names complete with the current
// folder), then makes the saved folder current again. A missing source or a source that is no
// folder shows a message and gives false; so does a failure outside the tree copy. The result
// is false too when any part of the copy failed: a sub-folder that could not be entered or
// made, or a file that could not be copied.
bool XCopyDir(const QString& source, const QString& target, bool processMessages);
// Copies the source folder's files and sub-folders into the target folder, making the target
// (one level) when it has a drive letter and is longer than three characters. A file that
// cannot be copied is skipped in silence; a folder that cannot be entered or made shows a
// message and gives false. Leaves the current folder in the source's parent on success.
bool CopyTree(const QString& source, const QString& target, bool processMessages);
// Copy: replaces the target with the source; the result is true. Any failure (a missing, hidden
// or unreadable source, a target that cannot be written, a target that is the source itself,
// which is left as it was) ends the program at once, with one line on standard error that names
// the statement in hand and why.
bool CopyOneFile(const QString& source, const QString& target);
