#include "platform/ui/QtStart.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ui {

namespace {

QtMessageHandler passOn = nullptr;

// Qt's warnings that the window platform leaves a request to a window manager undone. On the
// offscreen platform, where a program without a display runs, there is no window manager and no
// one to see a window, so nothing is missed; the user could not act on them anywhere.
constexpr QLatin1StringView UnactionableWarnings[] = {
    // Windows have no stacking order to bring one to the front of or send one to the back of.
    QLatin1StringView("This plugin does not support raise()"),
    QLatin1StringView("This plugin does not support lower()"),
    // A window's fixed, smallest or largest size is for a window manager to keep; the size
    // itself is the widget's and holds.
    QLatin1StringView("This plugin does not support propagateSizeHints()"),
    // A popup or a dragged item takes the keyboard and the mouse from other programs' windows;
    // without a display there are none, and no keys or pointer to take.
    QLatin1StringView("This plugin does not support grabbing the keyboard"),
    QLatin1StringView("This plugin does not support grabbing the mouse"),
};

void filterQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && std::ranges::find(UnactionableWarnings, message) != std::end(UnactionableWarnings))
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
