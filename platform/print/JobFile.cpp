#include "platform/print/JobFile.h"

#include "platform/fs/Files.h"
#include "platform/print/DeviceContexts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace print {

namespace {

// Enough for any folder a person keeps; bounds the search for a free name.
constexpr int maxNumberedNames = 100000;

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool isUnsafe(QChar c)
{
    static const QString unsafe = QStringLiteral("\\/:*?\"<>|");
    return c.unicode() < 0x20 || c.unicode() == 0x7f || unsafe.contains(c);
}

// The mode of a new file made as reports and other save files are made, 0666 less the process's
// umask; nothing when the umask cannot be read (it is read, not set and set back, which would
// change it for a moment for every thread).
std::optional<mode_t> newFileMode()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    static const QRegularExpression umaskLine(QStringLiteral("^Umask:\\s*([0-7]+)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = umaskLine.match(QString::fromLatin1(status.readAll()));
    bool read = false;
    const uint mask = match.captured(1).toUInt(&read, 8);
    if (!match.hasMatch() || !read)
        return std::nullopt;
    return mode_t(0666 & ~mask);
}

}  // namespace

QString safeJobName(const QString& jobName)
{
    if (jobName.isEmpty() || jobName == QLatin1String(".") || jobName == QLatin1String(".."))
        return QStringLiteral("_");
    QString name = jobName;
    const bool onlyBlanks = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c == u' '; });
    for (QChar& c : name) {
        if (isUnsafe(c) || onlyBlanks)
            c = QLatin1Char('_');
    }
    // A name that starts with a dot would be a hidden file.
    if (name.startsWith(u'.'))
        name[0] = QLatin1Char('_');
    return name;
}

std::unique_ptr<QFileDevice> openJobFile(const QString& hostFolder, QString* error)
{
    auto file = std::make_unique<QTemporaryFile>(QDir(hostFolder).filePath(QStringLiteral(".job-XXXXXX.part")));
    if (!file->open()) {
        *error = QStringLiteral("%1: %2").arg(hostFolder, file->errorString());
        return nullptr;
    }
    // Delivered jobs are read by whoever collects the printer's folder, as reports are: they get
    // the mode of a report rather than a temporary file's 0600. Unknown, the job stays private.
    if (const std::optional<mode_t> mode = newFileMode(); mode && ::fchmod(file->handle(), *mode) != 0) {
        *error = QStringLiteral("%1: %2").arg(file->fileName(), QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    return file;
}

bool deliverJobFile(QFileDevice& file, const QString& hostFolder, const QString& fileName, QString* error)
{
    auto* temporary = dynamic_cast<QTemporaryFile*>(&file);
    QString why;
    if (!temporary)
        why = QStringLiteral("not a job file of this folder");
    else if (!file.flush() || file.error() != QFileDevice::NoError)
        why = fs::writeFailureOf(file);
    else if (::fsync(file.handle()) != 0)
        why = systemReason();
    file.close();
    if (!why.isEmpty()) {
        *error = QStringLiteral("%1: %2").arg(hostFolder, why);
        return false;
    }
    const QByteArray from = QFile::encodeName(temporary->fileName());
    const QDir folder(hostFolder);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString stem = dot < 0 ? fileName : fileName.left(dot);
    const QString extension = dot < 0 ? QString() : fileName.mid(dot);
    for (int number = 1; number <= maxNumberedNames; ++number) {
        const QString target = number == 1 ? fileName : QStringLiteral("%1-%2%3").arg(stem, QString::number(number), extension);
        const QByteArray to = QFile::encodeName(folder.filePath(target));
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
            temporary->setAutoRemove(false);
            return true;
        }
        if (errno != EEXIST) {
            *error = QStringLiteral("%1: %2").arg(folder.filePath(target), systemReason());
            return false;
        }
    }
    *error = QStringLiteral("%1: every numbered name is taken").arg(folder.filePath(fileName));
    return false;
}

}  // namespace print
