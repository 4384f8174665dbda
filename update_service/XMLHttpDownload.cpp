/*
 * Carries out the file fetch, the title lookup and the RunOnce entry that the header describes,
 * through the platform's registry and HTTP helpers. DownloadFile prepares the target (parent
 * folder, existing file, scheme) before any request goes out. It then streams the body into a save
 * file and commits it only after a 200 answer.
 */
#include "update_service/XMLHttpDownload.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/fs/Files.h"
#include "platform/fs/StreamedSaveFile.h"
#include "platform/http/HttpGet.h"
#include "platform/http/QuietWatch.h"
#include "platform/http/ResultText.h"
#include "platform/ui/Dialogs.h"
#include "update_service/registry/UniversalFunctions.h"

#include <QFile>
#include <QFileInfo>

namespace XMLHttpDownload {

namespace {

// A target that cannot be written: the error names it and says why as the system does ("No
// space left on device"), never as a want of permission.
[[noreturn]] void writeFailed(const QString& targetPath, const QString& why)
{
    throw rt::RuntimeError(rt::err::PermissionDenied, QStringLiteral("%1: %2").arg(targetPath, why));
}

}  // namespace

qint32 DownloadFile(const QString& url, const QString& targetPath, qint32 timeoutSeconds, bool keepExisting,
                    QString* failure)
{
    // The parent comes from the mapped path, so the folder made is the one the file goes into;
    // only that one level is made.
    const QString target = fs::toHostPath(targetPath);
    const QString parent = QFileInfo(target).path();
    if (!fs::folderExists(parent))
        fs::makeFolder(parent);
    if (fs::fileExists(target)) {
        // A kept file ends the call before any request, so `failure` is left untouched.
        if (keepExisting)
            return 0;
        // Exactly this file, read-only or not: a name with "*" or "?" is no pattern here.
        if (!QFile::remove(target))
            rt::raise(rt::err::PathFileAccessError, targetPath);
    }

    const QUrl address(url);
    if (!http::isFetchable(address))
        rt::raise(rt::err::InvalidProcedureCall, url);

    // A temporary file beside the target, made when the first byte arrives.
    fs::StreamedSaveFile file(target);
    http::Limits limits {timeoutSeconds, -1};
    if (ui::mode() == ui::Mode::Unattended)
        limits.onQuiet = http::quietNoticeOnStandardError();
    const http::Result result = http::get(address, limits, [&file](QByteArrayView part) {
        return file.write(part);
    });
    // Set before the outcome is judged, so it is filled for a result of 0 too.
    if (failure)
        *failure = http::failureText(result, limits);
    switch (result.outcome) {
    case http::Outcome::TimedOut:
        return -2;
    case http::Outcome::SinkFailed:
        writeFailed(targetPath, file.errorString());
    case http::Outcome::Answered:
        // A non-200 body is never committed, so the target stays absent.
        if (result.status != 200)
            return -1;
        if (!file.commit())
            writeFailed(targetPath, file.errorString());
        return 0;
    case http::Outcome::NoAnswer:
    // Both of these end as -1 below.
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
    // A missing key or value leaves title empty, which also gives the default; a stored title
    // keeps its blanks.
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
    // Also false when the key is missing, so a caller cannot tell that case from an absent value.
    return key.isOpen() && deleteValue(key.handle(), valueName) == ERROR_SUCCESS;
}

}  // namespace XMLHttpDownload
