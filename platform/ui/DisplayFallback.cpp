#include "platform/ui/DisplayFallback.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <cstdio>

namespace ui::display_fallback {

bool offer()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    // Qt tries the platforms in order.
    qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
    // Qt's notices of the failed connection would tell of a program that cannot start.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.xcb.warning=false\nqt.qpa.plugin.info=false"));
    return true;
}

void settle()
{
    QLoggingCategory::setFilterRules(QString());
    // The programs this one starts try the display themselves.
    qunsetenv("QT_QPA_PLATFORM");
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        return;
    const QByteArray line = QCoreApplication::applicationName().toLocal8Bit() + ": no display server answers at DISPLAY="
        + qgetenv("DISPLAY") + "; running unattended, without windows\n";
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

}  // namespace ui::display_fallback
