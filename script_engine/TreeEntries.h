#pragma once
// What the folder-tree actions (deletion and copy) see of one folder: its entries with the folder
// bit (never set on a symbolic link, so no walk leaves the tree through one) and whether an entry
// is a link, which a deletion removes as itself without touching what it points at.

#include <QList>
#include <QString>

struct TreeEntry {
    QString name;
    bool isFolder = false;
    bool isLink = false;
};

// The entries of a folder, without "." and "..". A name holding a "\" cannot be named by a
// Windows-style path (its parts would lead elsewhere, "..\x" out of the tree): the walk of such a
// folder fails with 52 "Bad file name or number" before any of its entries is touched.
QList<TreeEntry> treeEntries(const QString& folder);
// The folder, "\" and the name ("\" only when the folder does not already end in one).
QString childPath(const QString& folder, const QString& name);
// Whether the path names a symbolic link itself (which a walk never enters).
bool isLink(const QString& path);
