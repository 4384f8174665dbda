#include "platform/ui/DisplayFallback.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QPluginLoader>
#include <QStringList>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace ui::display_fallback {

namespace {

QtMessageHandler passOn = nullptr;
std::atomic<bool> holdingBack = false;
// Qt's notices of the platforms tried, while the application object is made (on any thread).
QMutex noticesMutex;
QStringList platformNotices;

void holdBackPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (holdingBack && context.category
        && (std::strcmp(context.category, "qt.qpa.xcb") == 0 || std::strcmp(context.category, "qt.qpa.plugin") == 0)) {
        const QMutexLocker lock(&noticesMutex);
        platformNotices.append(message);
        return;
    }
    passOn(type, context, message);
}

// Why Qt's X platform plugin does not load, in the system loader's words; empty when it loads or
// is not found. (Qt keeps its own loader's reason to itself.)
QString xcbPluginLoadError()
{
    for (const QString& folder : QCoreApplication::libraryPaths()) {
        const QDir platforms(folder + QStringLiteral("/platforms"));
        for (const QString& file : platforms.entryList(QDir::Files)) {
            const QString path = platforms.filePath(file);
            const QJsonArray keys =
                QPluginLoader(path).metaData().value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray();
            if (!keys.contains(QStringLiteral("xcb")))
                continue;
            void* loaded = ::dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_LOCAL);
            if (!loaded)
                return QStringLiteral("the X platform plugin does not load: ") + QString::fromLocal8Bit(::dlerror());
            ::dlclose(loaded);
            return {};
        }
    }
    return {};
}

// What kept the program from its display, in a line for standard error.
QByteArray failureLine()
{
    const QByteArray program = QCoreApplication::applicationName().toLocal8Bit();
    const QByteArray display = qgetenv("DISPLAY");
    const QMutexLocker lock(&noticesMutex);
    for (const QString& notice : std::as_const(platformNotices)) {
        if (notice.startsWith(QLatin1String("could not connect to display")))
            return program + ": no display server answers at DISPLAY=" + display + "; running unattended, without windows\n";
    }
    QString reason = xcbPluginLoadError();
    if (reason.isEmpty())
        reason = platformNotices.isEmpty() ? QStringLiteral("the X platform did not start") : platformNotices.join(QStringLiteral("; "));
    return program + ": the display at DISPLAY=" + display + " cannot be used: " + reason.toLocal8Bit()
        + "; running unattended, without windows\n";
}

}  // namespace

bool offer()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    // Qt tries the platforms in order.
    qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
    // Qt's notices of a failed platform would tell of a program that cannot start.
    holdingBack = true;
    const QtMessageHandler before = qInstallMessageHandler(holdBackPlatformNotices);
    if (before != holdBackPlatformNotices)
        passOn = before;
    return true;
}

void settle()
{
    holdingBack = false;
    // The programs this one starts try the display themselves.
    qunsetenv("QT_QPA_PLATFORM");
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        return;
    const QByteArray line = failureLine();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

}  // namespace ui::display_fallback
