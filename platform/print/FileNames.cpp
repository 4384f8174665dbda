#include "platform/print/FileNames.h"

#include "platform/print/DeviceContexts.h"

#include <QCryptographicHash>
#include <QFile>
#include <algorithm>
#include <climits>
#include <unistd.h>

namespace print {

namespace {

// A writer that cannot make an unnamed temporary file names one after the file ("name.XXXXXX");
// a folder printer numbers a name that is taken ("name-100000.pdf").
constexpr qsizetype writersRoom = 16;
constexpr qsizetype hashDigits = 16;

qsizetype longestName(const QString& hostFolder)
{
    const long limit = ::pathconf(QFile::encodeName(hostFolder).constData(), _PC_NAME_MAX);
    return (limit > 0 ? std::min<long>(limit, NAME_MAX) : NAME_MAX) - writersRoom;
}

qsizetype bytesOf(const QString& name)
{
    return QFile::encodeName(name).size();
}

// The longest start of `text` that takes at most `bytes` bytes, never splitting a character.
QString startWithin(const QString& text, qsizetype bytes)
{
    qsizetype end = 0;
    qsizetype taken = 0;
    while (end < text.size()) {
        const qsizetype length = text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
        taken += bytesOf(text.mid(end, length));
        if (taken > bytes)
            break;
        end += length;
    }
    return text.left(end);
}

}  // namespace

QString fileNameFor(const QString& name, const QString& extension, const QString& hostFolder)
{
    const QString stem = safeJobName(name);
    const QString whole = stem + u'.' + extension;
    const qsizetype longest = longestName(hostFolder);
    if (bytesOf(whole) <= longest)
        return whole;
    const QByteArray hash = QCryptographicHash::hash(stem.toUtf8(), QCryptographicHash::Sha256).toHex();
    const QString ending = u'~' + QString::fromLatin1(hash.left(hashDigits)) + u'.' + extension;
    return startWithin(stem, longest - bytesOf(ending)) + ending;
}

}  // namespace print
