#include "update_service/cLogFile.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/fs/Files.h"
#include "platform/registry/Registry.h"
#include "platform/text/Ansi.h"
#include "platform/text/VbString.h"
#include "update_service/registry/UniversalFunctions.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

namespace {

const QString LatestLog = QStringLiteral("LatestLog");

// LatestLog names a file in the log folder, nothing else: a name that would lead out of the
// folder is not one.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != QLatin1String(".")
        && name != QLatin1String("..");
}

// The log opens in a browser, and client codes and versions come from the caller.
QString escaped(const QString& message)
{
    QString text = message;
    text.replace(u'&', QLatin1String("&amp;"));
    text.replace(u'<', QLatin1String("&lt;"));
    text.replace(u'>', QLatin1String("&gt;"));
    return text;
}

}  // namespace

cLogFile::cLogFile(Clock clock)
    : clock_(std::move(clock)), fileName_(QStringLiteral("NoInitRUZ.Log")),
      filePath_(QCoreApplication::applicationDirPath() + u'\\')
{
}

void cLogFile::Initialize(QString& sFilePath, const QString& clientCode)
{
    // Trimmed before it is made, so the folder made is the folder written to.
    sFilePath = text::trimBlanks(sFilePath);
    if (sFilePath.isEmpty())
        rt::raise(rt::err::PathNotFound, QStringLiteral("the log folder is empty"));
    if (!fs::folderExists(sFilePath))
        fs::makeFolder(sFilePath);
    if (!sFilePath.endsWith(u'\\'))
        sFilePath += u'\\';

    filePath_ = sFilePath;
    fileName_.clear();
    clientCode_ = clientCode;
    int valueType = int(registry::REG_SZ);
    QVariant latest;
    UniversalFunctions::QueryValue(registry::HKEY_LOCAL_MACHINE, UniversalFunctions::ProviderKey(clientCode_), LatestLog,
                                   valueType, latest);
    if (isPlainFileName(latest.toString()))
        fileName_ = latest.toString();
    else
        fileName_ = QStringLiteral("RUZ_") + clock_().toString(QStringLiteral("yyyyMMdd_HHmmss")) + QLatin1String(".htm");
}

QString cLogFile::entryLine(const QString& message, bool bNewFlag, bool bSameLine) const
{
    if (bNewFlag) {
        const QString when = QLocale().toString(clock_(), QStringLiteral("MMM dd yyyy hh:mm:ss Ap"));
        return QStringLiteral("<h3>") + when + QLatin1String("</h3>") + escaped(message);
    }
    if (bSameLine)
        return escaped(message);
    return QStringLiteral("<p>") + escaped(message);
}

void cLogFile::WriteLog(const QString& strMessage, bool bNewFlag, bool bSameLine) const
{
    // A character that the code page lacks goes as a character reference, which the browser
    // shows as the character itself.
    const QByteArray line = text::toAnsiWithReferences(entryLine(strMessage, bNewFlag, bSameLine) + QLatin1String("\r\n"));
    try {
        QFile file(fs::toHostPath(FullFileName()));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        // A line written in part (a full disk) is taken back, so the file stays whole entries.
        const qint64 before = file.size();
        if (file.write(line) != line.size() || !file.flush())
            file.resize(before);
    } catch (const rt::RuntimeError&) {
        // The path cannot be mapped: the entry is lost, the run goes on.
    }
}

void cLogFile::SaveRegistry() const
{
    UniversalFunctions::SetValue(registry::HKEY_LOCAL_MACHINE, UniversalFunctions::ProviderKey(clientCode_), LatestLog,
                                 int(registry::REG_SZ), fileName_);
}

void cLogFile::ClearRegistry() const
{
    UniversalFunctions::SetValue(registry::HKEY_LOCAL_MACHINE, UniversalFunctions::ProviderKey(clientCode_), LatestLog,
                                 int(registry::REG_SZ), QString());
}
