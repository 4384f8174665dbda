#pragma once
// The file names of a case's outputs. A name comes from case data, so it is made a plain, visible
// file name that the output folder's file system takes (print::fileNameFor), and a write that
// fails at it is told apart from one that fails for the folder or the disk.

#include <QString>

namespace OutputFileName {

// True when something other than a file stands at the path (a folder of that name): a file
// cannot be written there whatever the disk's state.
bool isTakenByOtherThanAFile(const QString& path);

}  // namespace OutputFileName
