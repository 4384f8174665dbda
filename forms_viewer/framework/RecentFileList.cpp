#include "forms_viewer/framework/RecentFileList.h"

#include "platform/registry/TextValues.h"

namespace {
QString entryName(int index)
{
    return QStringLiteral("File%1").arg(index + 1);
}
}  // namespace

CRecentFileList::CRecentFileList(QString key, int size) : m_strKey(std::move(key)), m_nSize(size) {}

void CRecentFileList::ReadList()
{
    m_arrNames.clear();
    try {
        readStored();
    } catch (const registry::StoreError&) {
        // A store that cannot be used holds no list, as a key that cannot be opened.
    }
}

void CRecentFileList::readStored()
{
    const registry::OpenKey key(registry::HKEY_CURRENT_USER, m_strKey, registry::KEY_QUERY_VALUE);
    if (!key.isOpen())
        return;
    for (int i = 0; i < m_nSize; ++i) {
        std::uint32_t type = 0;
        QString path;
        if (registry::queryString(key.handle(), entryName(i), &type, &path) != registry::ERROR_SUCCESS
            || type != registry::REG_SZ)
            continue;
        if (!path.isEmpty())
            m_arrNames.append(path);
    }
}

void CRecentFileList::Add(const QString& pathName)
{
    m_arrNames.removeAll(pathName);
    m_arrNames.prepend(pathName);
    while (m_arrNames.size() > m_nSize)
        m_arrNames.removeLast();
    WriteList();
}

void CRecentFileList::WriteList() const
{
    try {
        writeStored();
    } catch (const registry::StoreError&) {
        // The list stays in this run only, as when its key cannot be made: a store that cannot
        // be used must not end the program with the user's documents open.
    }
}

void CRecentFileList::writeStored() const
{
    const registry::OpenKey key(registry::HKEY_CURRENT_USER, m_strKey, registry::KEY_WRITE, registry::OpenKey::Create);
    if (!key.isOpen())
        return;
    for (int i = 0; i < m_nSize; ++i) {
        if (i < m_arrNames.size())
            registry::setString(key.handle(), entryName(i), registry::REG_SZ, m_arrNames[i]);
        else
            registry::deleteValue(key.handle(), entryName(i));
    }
}
