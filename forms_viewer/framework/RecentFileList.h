#pragma once
// The recent-file list: the newest first, kept in the user's registry as "File1", "File2", ...
// under a key of the program's settings, stored at every change. A registry store that cannot be
// used leaves the list to this run only.

#include <QString>
#include <QStringList>

class CRecentFileList {
public:
    // `key` below HKEY_CURRENT_USER; `size` entries at most.
    CRecentFileList(QString key, int size);

    void ReadList();
    // Puts a path first.
    void Add(const QString& pathName);
    int GetSize() const { return int(m_arrNames.size()); }
    const QString& operator[](int index) const { return m_arrNames[index]; }

private:
    void WriteList() const;
    void readStored();
    void writeStored() const;

    QString m_strKey;
    int m_nSize;
    QStringList m_arrNames;
};
