#include "components/quorfil32/FormFile.h"

#include "components/quorfil32/Imports.h"
#include "components/quorfil32/ZdmFormat.h"
#include "platform/fs/Files.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorfil {

namespace {

bool isImport(const QString& path)
{
    return path.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive) || path.endsWith(QLatin1String(".out"), Qt::CaseInsensitive);
}

QString reason(const QString& path, const QString& why)
{
    return path + QLatin1String(": ") + why;
}

// Opens a regular file, or a link to one, for reading. Anything else is refused before a read
// could wait on it for good (a named pipe without a writer) or never end (a device): the pipe
// is opened without waiting, and only then looked at.
std::optional<QString> openRegularFile(QFile& file, const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return QStringLiteral("not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return file.errorString();
    return std::nullopt;
}

}  // namespace

ReadResult loadForm(const QString& path)
{
    QFile file;
    if (const std::optional<QString> refused = openRegularFile(file, path))
        return {std::nullopt, reason(path, *refused), {}};
    // Checked before reading, and again on what was read, for a file that grows meanwhile.
    if (file.size() > limits::MaxFileBytes)
        return {std::nullopt, reason(path, QStringLiteral("larger than 64 MiB")), {}};
    // Read at its size, and on up to the limit when it grew meanwhile.
    QByteArray data = file.read(std::max<qint64>(file.size(), 0));
    if (!file.atEnd() || file.size() == 0)
        data += file.read(limits::MaxFileBytes + 1 - data.size());
    if (file.error() != QFile::NoError)
        return {std::nullopt, reason(path, file.errorString()), {}};
    if (data.size() > limits::MaxFileBytes)
        return {std::nullopt, reason(path, QStringLiteral("larger than 64 MiB")), {}};

    ReadResult result;
    if (path.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive))
        result = importRtf(data);
    else if (path.endsWith(QLatin1String(".out"), Qt::CaseInsensitive))
        result = importOut(data);
    else
        result = readZdm(data);
    if (result.form && result.source.isEmpty() && !isImport(path))
        result.source = data;
    if (!result.form)
        return {std::nullopt, reason(path, result.error), {}};
    return result;
}

std::optional<QString> saveForm(const QByteArray& bytes, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return reason(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return reason(path, why);
    }
    if (!fs::commitWhole(file))
        return reason(path, file.errorString());
    return std::nullopt;
}

}  // namespace quorfil
