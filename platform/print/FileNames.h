#pragma once
// The names of the files that printing writes into a folder (a printer's folder, a batch run's
// output folder): made from a job's or a case's name, plain, visible and within what the
// folder's file system takes.

#include <QString>

namespace print {

// `name`, "." and `extension` as a file name in the host folder `hostFolder`: the characters and
// forms that safeJobName replaces are replaced; a name too long for the folder's file system
// (with room beside it for a writer's temporary name or a number such as "-2") is cut short at
// a whole character and ends in "~" and 16 hexadecimal digits of a hash of the whole name, so
// that two long names never share a file.
QString fileNameFor(const QString& name, const QString& extension, const QString& hostFolder);

}  // namespace print
