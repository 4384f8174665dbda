#pragma once
// The names of a Windows-style path, in which "\" and "/" both separate.

#include <QStringList>
#include <QStringView>

namespace fs {

bool isSeparator(QChar ch);

// Applies the names of `path` to the names of a folder, as Windows does before it looks at the
// disk: empty names and "." are skipped, ".." goes up one. False when ".." would go above the
// first of `names`; it then stays there, so a drive's root is as high as a path goes.
bool applyNames(QStringList& names, QStringView path);

}  // namespace fs
