#include "forms_viewer/ExitSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler may only write: the rest happens on the event loop.
int signalSocket[2] = {-1, -1};

void onExitSignal(int)
{
    // The interrupted code may be about to read errno.
    const int interruptedErrno = errno;
    const char byte = 1;
    // Never blocks: a full socket already holds a signal the loop has yet to read.
    (void)!::write(signalSocket[0], &byte, 1);
    errno = interruptedErrno;
}

void setExitAction(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

ExitSignals::ExitSignals(std::function<void()> onSignal, QObject* parent) : QObject(parent), onSignal_(std::move(onSignal))
{
    // Without the channel the signals keep their default action: they still end the program.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSocket) != 0)
        return;
    notifier_ = new QSocketNotifier(signalSocket[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[64];
        while (::read(signalSocket[1], bytes, sizeof bytes) > 0) {
        }
        onSignal_();
    });
    setExitAction(onExitSignal);
}

ExitSignals::~ExitSignals()
{
    if (!notifier_)
        return;
    setExitAction(SIG_DFL);
    delete notifier_;
    ::close(signalSocket[0]);
    ::close(signalSocket[1]);
    signalSocket[0] = signalSocket[1] = -1;
}
