#include "platform/ui/QtStart.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ui {

namespace {

QtMessageHandler passOn = nullptr;

void filterQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message == QLatin1String("This plugin does not support raise()"))
        return;
    passOn(type, context, message);
}

}  // namespace

void provideRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const uid_t user = ::geteuid();
    const passwd* account = ::getpwuid(user);   // the program's start runs on one thread
    const QString userName = account ? QFile::decodeName(account->pw_name) : QString::number(user);
    const QByteArray folder = QFile::encodeName(QDir::tempPath() + QStringLiteral("/runtime-") + userName);
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return;
    struct stat status {};
    if (::lstat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != user
        || (status.st_mode & 07777) != 0700)
        return;
    qputenv("XDG_RUNTIME_DIR", folder);
}

void installQtMessageFilter()
{
    const QtMessageHandler before = qInstallMessageHandler(filterQtMessage);
    if (before != filterQtMessage)
        passOn = before;
}

}  // namespace ui
