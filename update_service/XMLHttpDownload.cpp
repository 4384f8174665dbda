#include "update_service/XMLHttpDownload.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/fs/Files.h"
#include "platform/http/HttpGet.h"
#include "update_service/registry/UniversalFunctions.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>

namespace XMLHttpDownload {

namespace {


// The body on its way to the target: a temporary file beside it, made when the first byte
// arrives, that takes the target's name only when complete.
class TargetWriter {
public:
    explicit TargetWriter(QString hostPath) : hostPath_(std::move(hostPath)) {}

    bool write(QByteArrayView part)
    {
        return open() && file_->write(part.constData(), part.size()) == part.size();
    }
    bool commit() { return open() && fs::commitWhole(*file_); }

private:
    bool open()
    {
        if (!file_) {
            file_ = std::make_unique<QSaveFile>(hostPath_);
            if (!file_->open(QIODevice::WriteOnly))
                return false;
        }
        return file_->isOpen();
    }

    QString hostPath_;
    std::unique_ptr<QSaveFile> file_;   // a file never committed is discarded with it
};

}  // namespace

qint32 DownloadFile(const QString& url, const QString& targetPath, qint32 timeoutSeconds, bool keepExisting)
{
    const QString target = fs::toHostPath(targetPath);
    const QString parent = QFileInfo(target).path();
    if (!fs::folderExists(parent))
        fs::makeFolder(parent);
    if (fs::fileExists(target)) {
        if (keepExisting)
            return 0;
        // Exactly this file, read-only or not: a name with "*" or "?" is no pattern here.
        if (!QFile::remove(target))
            rt::raise(rt::err::PathFileAccessError, targetPath);
    }

    const QUrl address(url);
    if (!http::isFetchable(address))
        rt::raise(rt::err::InvalidProcedureCall, url);

    TargetWriter writer(target);
    const http::Result result = http::get(address, {timeoutSeconds, -1}, [&writer](QByteArrayView part) {
        return writer.write(part);
    });
    switch (result.outcome) {
    case http::Outcome::TimedOut:
        return -2;
    case http::Outcome::SinkFailed:
        rt::raise(rt::err::PermissionDenied, targetPath);
    case http::Outcome::Answered:
        if (result.status != 200)
            return -1;
        if (!writer.commit())
            rt::raise(rt::err::PermissionDenied, targetPath);
        return 0;
    case http::Outcome::NoAnswer:
    case http::Outcome::TooLarge:
        break;
    }
    return -1;
}

QString GetSysTitle(const QString& clientCode)
{
    int valueType = int(registry::REG_SZ);
    QVariant title;
    UniversalFunctions::QueryValue(registry::HKEY_LOCAL_MACHINE, UniversalFunctions::ProviderKey(clientCode),
        QStringLiteral("SysSCTitle"), valueType, title);
    const QString text = title.toString();
    return text.isEmpty() ? DefaultTitle : text;
}

void SetRunOnce(registry::Hkey rootKey, const QString& valueName, const QString& commandLine)
{
    UniversalFunctions::SetValue(rootKey, RunOnceKey, valueName, int(registry::REG_SZ), commandLine);
}

bool ClearRunOnce(registry::Hkey rootKey, const QString& valueName)
{
    using namespace registry;
    const OpenKey key(rootKey, RunOnceKey, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_ENUMERATE_SUB_KEYS);
    return key.isOpen() && deleteValue(key.handle(), valueName) == ERROR_SUCCESS;
}

}  // namespace XMLHttpDownload
