#include "web_server/FolderIndex.h"

#include "platform/text/VbString.h"

#include <QDirIterator>
#include <QFile>
#include <sys/stat.h>

namespace web {
namespace {

// Folders whose names are kept; past it the index starts afresh, so that a root with very many
// folders cannot grow it without end.
constexpr qsizetype MaxFolders = 1024;
// A folder's change time is coarse: two changes within one tick leave it alike, so a listing
// made this soon after a change is made again at the next look-up.
constexpr qint64 SettleSeconds = 2;

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

QString FolderIndex::lookUp(const QByteArray& folder, const QString& name, qint64 nowSecond)
{
    struct stat status {};
    if (::stat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return {};
    // A folder's change time moves whenever an entry is added, removed or renamed.
    const timespec changed = status.st_ctim;
    auto found = folders_.find(folder);
    if (found == folders_.end()) {
        if (folders_.size() >= MaxFolders)
            folders_.clear();
        found = folders_.insert(folder, Names {});
    }
    if (!found->settled || !sameTime(found->changed, changed)) {
        found->changed = changed;
        found->settled = nowSecond - changed.tv_sec >= SettleSeconds;
        list(folder, *found);
    }
    return found->exact.contains(name) ? name : found->folded.value(text::toUpper(name));
}

void FolderIndex::list(const QByteArray& folder, Names& names)
{
    ++listings_;
    names.exact.clear();
    names.folded.clear();
    QDirIterator entries(QFile::decodeName(folder), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QString entry = entries.nextFileInfo().fileName();
        names.exact.insert(entry);
        const QString key = text::toUpper(entry);
        const auto slot = names.folded.find(key);
        if (slot == names.folded.end())
            names.folded.insert(key, entry);
        else
            slot->clear();  // two entries differ only in case: neither is meant
    }
}

}  // namespace web
