#pragma once
// The file names of a case's outputs. A name comes from case data, so it is made a plain, visible
// file name that the output folder's file system takes, and a write that fails at it is told
// apart from one that fails for the folder or the disk.

#include <QString>

namespace OutputFileName {

// `name`, "." and `extension` as a file name in the host folder `hostFolder`: the characters and
// forms that print::safeJobName replaces are replaced; a name too long for the folder's file
// system (with room for a writer's temporary name beside it) is cut short and ends in "~" and 16
// hexadecimal digits of a hash of the whole name, so that two long names never share a file.
QString fileNameFor(const QString& name, const QString& extension, const QString& hostFolder);

// True when something other than a file stands at the path (a folder of that name): a file
// cannot be written there whatever the disk's state.
bool isTakenByOtherThanAFile(const QString& path);

}  // namespace OutputFileName
