/*
 * Keeps the run log in one QFile opened unbuffered. OpenLog must come before WriteLog, and the
 * open file's handle is shared with RunSignals until CloseLog.
 */
#include "batch/cBatchLog.h"

#include "batch/RunSignals.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/fs/Files.h"
#include "platform/text/Ansi.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kDefaultName = QStringLiteral("Batch.log");

}  // namespace

void cBatchLog::OpenLog(const QString& fileName)
{
    // A second call, even with another name, keeps writing to the file already open.
    if (file_.isOpen())
        return;
    const QString name = fileName.isEmpty() ? kDefaultName : fileName;
    const QString hostPath = fs::toHostPath(name);
    if (!QFileInfo(hostPath).dir().exists())
        rt::raise(rt::err::PathNotFound, name);
    file_.setFileName(hostPath);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        rt::raise(rt::err::PathFileAccessError, name + QStringLiteral(": ") + file_.errorString());
    RunSignals::setLog(file_.handle());
}

void cBatchLog::WriteLog(const QString& text)
{
    if (!file_.isOpen())
        rt::raise(rt::err::BadFileNameOrNumber);
    const QByteArray line = text::toAnsi(text + QStringLiteral("\r\n"));
    if (file_.write(line) != line.size())
        rt::raise(rt::err::PathFileAccessError, file_.fileName() + QStringLiteral(": ") + file_.errorString());
}

void cBatchLog::CloseLog()
{
    // The handle is withdrawn from RunSignals before the file closes, so a signal during closing
    // finds no handle to write to.
    RunSignals::setLog(-1);
    file_.close();
}

void cBatchLog::DeleteLog()
{
    // The default name is deleted whatever name OpenLog was given.
    fs::deleteFile(kDefaultName);
}
