#include "web_server/RequestLog.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"

#include <QDir>
#include <QFile>

namespace web {
namespace {

QByteArray dateLiteral(const QDateTime& local)
{
    const bool midnight = local.time() == QTime(0, 0);
    const QString format = midnight ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd hh:mm:ss");
    return '#' + local.toString(format).toLatin1() + '#';
}

}  // namespace

bool writeRequestLog(const QString& logPath, qint32 number, QByteArrayView request, const QDateTime& localNow)
{
    QString folder;
    try {
        folder = fs::toHostPath(logPath + QStringLiteral("\\log"));
    } catch (const rt::RuntimeError&) {
        return false;
    }
    if (!QDir().mkpath(folder))
        return false;
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(QDir(folder).filePath(QStringLiteral("in_log_%1.log").arg(number)));
    // Permissions given to open apply to a new file only; an older file is narrowed as well.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly) || !file.setPermissions(ownerOnly))
        return false;
    QByteArray text = dateLiteral(localNow);
    text.append("\r\n\"").append(request.data(), request.size()).append("\"\r\n");
    return file.write(text) == text.size() && file.flush();
}

}  // namespace web
