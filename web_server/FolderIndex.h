#pragma once
// The names in the folders of a server's root, exactly and without regard to case, so that a
// name that is missing or spelled in another case costs a hash look-up rather than a listing of
// its folder. A folder is listed on first use and again when its change time moves.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <ctime>

namespace web {

class FolderIndex {
public:
    // The spelling on disk of `name` in the host folder `folder`: `name` itself when that entry
    // exists, else the one entry equal to it without regard to case; empty when there is none,
    // or more than one. `nowSecond` (seconds since 1970) tells whether a listing can be trusted
    // until the folder's change time moves again.
    QString lookUp(const QByteArray& folder, const QString& name, qint64 nowSecond);

    // Folders listed so far.
    quint64 listings() const { return listings_; }

private:
    struct Names {
        timespec changed {};
        bool settled = false;  // made after the folder's last change had settled
        QSet<QString> exact;
        QHash<QString, QString> folded;  // upper-cased name -> its spelling; empty: more than one
    };

    void list(const QByteArray& folder, Names& names);

    QHash<QByteArray, Names> folders_;
    quint64 listings_ = 0;
};

}  // namespace web
