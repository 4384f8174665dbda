#pragma once
// The files a server answers from its root folder: a URL is mapped to a file inside the root
// (never outside it), the reply carries the caching headers, and a matching If-Modified-Since
// is answered 304. Contents of small files are kept in a cache that is checked against the file
// on every request, so a reply is always the file as it is on disk; a larger file is sent
// straight from the file as the client takes it. A name that is missing or spelled in another
// case is looked up in an index of the folder's names, never by listing the folder each time.

#include "web_server/FolderIndex.h"
#include "web_server/HttpDate.h"
#include "web_server/OwnedFd.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>
#include <sys/stat.h>

namespace web {

class StaticFiles {
public:
    // `root` as the server received it: a Windows-style or host path.
    explicit StaticFiles(QString root, ReplyClock clock = ReplyClock());

    enum class Outcome {
        Found,        // head and body make the 200 reply
        NotModified,  // head is the 304 reply
        NotFound,     // no plain file of that name inside the root
        ReadFailed,   // the file exists but cannot be read
    };
    struct Reply {
        Outcome outcome = Outcome::NotFound;
        QByteArray head;  // status line and header lines, each ending in CR LF, and the blank line
        QByteArray body;  // the file's bytes, when they are in memory
        OwnedFd file;     // else the open file, whose first `fileBytes` bytes are the body
        qint64 fileBytes = 0;
    };

    // `name` is the decoded URL path ("/sub/page.htm") or a bare file name ("Empty.txt");
    // `ifModifiedSince` the trimmed If-Modified-Since header, empty when there was none.
    Reply reply(QStringView name, QStringView ifModifiedSince);

    const QString& root() const { return root_; }
    // Folders listed so far to resolve names that are missing or spelled in another case.
    quint64 folderListings() const { return index_.listings(); }

private:
    struct CachedFile {
        struct stat identity {};
        QByteArray lastModified;
        QByteArray bytes;
        bool hasBytes = false;
    };

    // The host path of the file, with its status; false when there is no plain file.
    bool locate(QStringView name, QByteArray& hostPath, struct stat& status, qint64 nowSecond);
    CachedFile& entryFor(const QByteArray& hostPath, const struct stat& status);
    // Keeps the bytes when the file had settled by `lookedAt` (the second read before its status).
    void remember(CachedFile& entry, const QByteArray& bytes, qint64 lookedAt);

    QString root_;
    QByteArray rootHost_;  // host path of the root, resolved on first use
    ReplyClock clock_;
    QHash<QByteArray, CachedFile> cache_;
    qint64 cachedBytes_ = 0;
    FolderIndex index_;
};

}  // namespace web
