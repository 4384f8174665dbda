#pragma once
// What the folder-tree actions (deletion and copy) see of one folder. A symbolic link is never
// taken for a folder, so no tree walk leaves the tree through one.

#include <QList>
#include <QString>

struct TreeEntry {
    QString name;
    bool isFolder = false;
    bool isLink = false;
};

// The entries of a folder, without "." and "..".
QList<TreeEntry> treeEntries(const QString& folder);
// The folder, "\" and the name ("\" only when the folder does not already end in one).
QString childPath(const QString& folder, const QString& name);
// Deletes a symbolic link itself, never what it points at; raises 75 on failure.
void removeLink(const QString& path);
