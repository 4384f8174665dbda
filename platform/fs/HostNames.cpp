/*
 * Gives the program a name it can open for a host file whose bytes Qt cannot decode and encode
 * back unchanged: the path of a symbolic link whose own name Qt can handle. There is one link per
 * absolute target, kept in a private sub-folder named by a hash of that target. A second function
 * tells whether a given link points at such a name.
 */
#include "platform/fs/HostNames.h"

#include <QCryptographicHash>
#include <QFile>
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace fs {

namespace {

// True only when decoding and then encoding give the very same bytes; a byte that Qt replaces by
// U+FFFD makes this false.
bool qtGivesBack(const QByteArray& name)
{
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

// Prefixes a relative name with the current folder, so the hash depends on the file and not on how
// it was named.
QByteArray absoluteHostName(const QByteArray& hostName)
{
    if (hostName.startsWith('/'))
        return hostName;
    char folder[PATH_MAX];
    if (!::getcwd(folder, sizeof folder))
        return hostName;
    return QByteArray(folder) + '/' + hostName;
}

// The link's target, or nothing when `path` is no link.
QByteArray linkTarget(const QByteArray& path)
{
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.constData(), target.data(), size_t(target.size()));
    return length < 0 ? QByteArray() : target.left(length);
}

// EEXIST counts as success, so a folder from an earlier start is used as it is.
bool makePrivateFolder(const QByteArray& folder)
{
    return ::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

QString nameOfHostFile(const QByteArray& hostName, const QString& linkFolder)
{
    if (qtGivesBack(hostName) || linkFolder.isEmpty())
        return QFile::decodeName(hostName);
    const QByteArray target = absoluteHostName(hostName);
    // The first 16 hex digits of SHA-256 of the absolute name: one file always maps to the same
    // sub-folder, and two files with the same last name map to different ones.
    const QByteArray hash = QCryptographicHash::hash(target, QCryptographicHash::Sha256).toHex().left(16);
    const QByteArray folder = QFile::encodeName(linkFolder) + '/' + hash;
    const QByteArray link = folder + '/' + QFile::encodeName(QFile::decodeName(target.mid(target.lastIndexOf('/') + 1)));
    if (!makePrivateFolder(QFile::encodeName(linkFolder)) || !makePrivateFolder(folder))
        return QFile::decodeName(hostName);
    // A link that already leads to the target is reused; anything else under that name is removed
    // first, because symlink refuses a name that exists.
    if (linkTarget(link) != target) {
        ::unlink(link.constData());
        // Another start may have made the same link meanwhile: that one serves as well.
        if (::symlink(target.constData(), link.constData()) != 0 && linkTarget(link) != target)
            return QFile::decodeName(hostName);
    }
    return QFile::decodeName(link);
}

bool isLinkToUnnameableFile(const QString& path)
{
    const QByteArray target = linkTarget(QFile::encodeName(path));
    // An empty target means `path` is no link.
    return !target.isEmpty() && !qtGivesBack(target);
}

}  // namespace fs
