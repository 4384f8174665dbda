#pragma once
// The files a server answers from its root folder: a URL is mapped to a file inside the root
// (never outside it), the reply carries the caching headers, and a matching If-Modified-Since
// is answered 304. File contents are kept in a cache that is checked against the file on every
// request, so a reply is always the file as it is on disk.

#include "web_server/HttpDate.h"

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
        QByteArray body;  // the file's bytes
    };

    // `name` is the decoded URL path ("/sub/page.htm") or a bare file name ("Empty.txt");
    // `ifModifiedSince` the trimmed If-Modified-Since header, empty when there was none.
    Reply reply(QStringView name, QStringView ifModifiedSince);

    const QString& root() const { return root_; }

private:
    struct CachedFile {
        struct stat identity {};
        QByteArray lastModified;
        QByteArray bytes;
        bool hasBytes = false;
    };

    // The host path of the file, with its status; false when there is no plain file.
    bool locate(QStringView name, QByteArray& hostPath, struct stat& status);
    CachedFile& entryFor(const QByteArray& hostPath, const struct stat& status);
    // Keeps the bytes when the file had settled by `lookedAt` (the second read before its status).
    void remember(CachedFile& entry, const QByteArray& bytes, qint64 lookedAt);

    QString root_;
    QByteArray rootHost_;  // host path of the root, resolved on first use
    ReplyClock clock_;
    QHash<QByteArray, CachedFile> cache_;
    qint64 cachedBytes_ = 0;
};

}  // namespace web
