#include "platform/print/JobFile.h"

#include "platform/print/DeviceContexts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace print {

namespace {

// Enough for any folder a person keeps; bounds the search for a free name.
constexpr int maxNumberedNames = 100000;

bool isUnsafe(QChar c)
{
    static const QString unsafe = QStringLiteral("\\/:*?\"<>|");
    return c.unicode() < 0x20 || c.unicode() == 0x7f || unsafe.contains(c);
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

std::unique_ptr<QFileDevice> openJobFile(const QString& hostFolder)
{
    auto file = std::make_unique<QTemporaryFile>(QDir(hostFolder).filePath(QStringLiteral(".job-XXXXXX.part")));
    if (!file->open())
        return nullptr;
    return file;
}

bool deliverJobFile(QFileDevice& file, const QString& hostFolder, const QString& name)
{
    auto* temporary = dynamic_cast<QTemporaryFile*>(&file);
    const bool whole = temporary && file.flush() && file.error() == QFileDevice::NoError && ::fsync(file.handle()) == 0;
    file.close();
    if (!whole)
        return false;
    const QByteArray from = QFile::encodeName(temporary->fileName());
    const QDir folder(hostFolder);
    for (int number = 1; number <= maxNumberedNames; ++number) {
        const QString target = number == 1 ? name + QLatin1String(".pdf")
                                           : QStringLiteral("%1-%2.pdf").arg(name).arg(number);
        const QByteArray to = QFile::encodeName(folder.filePath(target));
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
            temporary->setAutoRemove(false);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

}  // namespace print
