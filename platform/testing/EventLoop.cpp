#include "platform/testing/EventLoop.h"

#include <QCoreApplication>
#include <QTimer>

namespace testing_support {

int execUntilExit(std::chrono::milliseconds bound)
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(EventLoopTimedOut); });
    guard.start(bound);
    return QCoreApplication::exec();
}

}  // namespace testing_support
