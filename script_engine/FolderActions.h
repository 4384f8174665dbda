#pragma once
// Folder actions of the script commands rd, md, cd and DelDir. They work relative to the
// process's current drive and folder (platform/fs) and change them as each one says.

#include <QString>

// Removes an empty folder when DirExists says it is there; every failure gives false.
bool RemoveDir(const QString& path);
// md in an assignment: makes one folder level when DirExists says it is missing; always true.
bool MakeDirNow(const QString& path);
// md in the run loop: the system-tasks component makes the folder (quotes stripped).
void MakeDirRun(const QString& path);
// Longer than two characters and beginning with a drive ("C:x"); a bare "C:" is not.
bool HasDriveLetter(const QString& text);
// Makes the drive named by the path's first character current, then the path its folder
// (quotes stripped); false on any failure, leaving drive and folder where the failure left them.
bool ChangeDir(const QString& path);
// Changes the folder and reads the current folder back: true only when the two, upper-cased,
// are the same text (so a relative path, another drive, "/" or ".." give false).
bool EnterDirChecked(const QString& path);
// DelDir in an assignment: deletes the folder (a relative path names one below the current
// folder) and everything in it, and leaves the current folder of its drive in its parent. The
// result is that of the last entry handled (true for a file, the nested result for a folder,
// false for an empty folder). A root, a bare drive, the current folder or its parent by name
// (".", "..", "./", "C:."), an empty path or a symbolic link is refused with a run-time error;
// other failures raise as they happen.
bool DeleteTree(const QString& path);
// DelDir in the run loop: deletes the tree only when EnterDirChecked accepts the path and it is
// no symbolic link, so a root, a relative path, a folder on another drive or what a link points
// at is never touched. Failures raise.
void DeleteTreeChecked(const QString& path);
