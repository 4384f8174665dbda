#pragma once
// What the folder-tree actions (deletion and copy) see of one folder: its entries as the opened
// host folder lists them, with the folder kind never set on a symbolic link, so that no walk
// leaves the tree through one, and a link is deleted as itself without touching what it points at.

#include "platform/fs/HostFolder.h"

#include <QList>
#include <QString>

// The entries of an opened folder whose Windows-style path is `folder`. A name holding a "\"
// cannot be named by a Windows-style path (its parts would lead elsewhere, "..\x" out of the
// tree): the walk of such a folder fails with 52 "Bad file name or number" before any of its
// entries is touched.
QList<fs::HostFolder::Entry> treeEntries(const fs::HostFolder& opened, const QString& folder);
// The folder, "\" and the name ("\" only when the folder does not already end in one).
QString childPath(const QString& folder, const QString& name);
// Whether the path names a symbolic link itself (which a walk never enters).
bool isLink(const QString& path);
