/*
 * Bridges Qt's dispatcher calls onto the EventLoop. Each Qt timer becomes a loop timer whose
 * callback sends a QTimerEvent to the object, and the notifiers of each descriptor share one loop
 * watch whose callbacks send SockAct events. Posted events are delivered in two places. wakeUp
 * sets a flag and wakes the loop, and the turn hook that startingUp installs drains them when the
 * flag is set. processEvents also drains them before it runs one turn. Timers are kept by Qt's
 * timer id, so they can be removed by id or by object. closingDown removes the hook and every loop
 * timer; descriptor watches go only as their notifiers unregister.
 */
#include "web_server/LoopEventDispatcher.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimerEvent>
#include <QtDebug>

namespace web {

// The read and write notifiers of one descriptor, watched together.
struct LoopEventDispatcher::Notifiers final : EventLoop::Watcher {
    // Either pointer is null while no notifier of that kind is registered for the descriptor;
    // unregisterSocketNotifier drops the whole entry once both are null.
    QSocketNotifier* read = nullptr;
    QSocketNotifier* write = nullptr;

    void onReadable() override { activate(read); }
    void onWritable() override { activate(write); }

    // The event is sent synchronously, inside the loop's callback. A kind with no notifier is
    // passed over, so readiness reported for a kind that was just unregistered does nothing.
    static void activate(QSocketNotifier* notifier)
    {
        if (!notifier)
            return;
        QEvent event(QEvent::SockAct);
        QCoreApplication::sendEvent(notifier, &event);
    }
};

LoopEventDispatcher::LoopEventDispatcher(EventLoop& loop) : loop_(loop) {}

LoopEventDispatcher::~LoopEventDispatcher() = default;

void LoopEventDispatcher::startingUp()
{
    // The hook runs on every turn. exchange clears the flag before delivery, so an event posted
    // during delivery sets it again and is delivered on a later turn.
    hook_ = loop_.addTurnHook([this] {
        if (eventsPosted_.exchange(false))
            deliverPostedEvents();
    });
}

void LoopEventDispatcher::closingDown()
{
    loop_.removeTurnHook(hook_);
    // Descriptor watches are not touched here.
    for (const Timer& timer : std::as_const(timers_))
        loop_.removeTimer(timer.loopTimer);
    timers_.clear();
}

void LoopEventDispatcher::deliverPostedEvents()
{
    QCoreApplication::sendPostedEvents();
    // A deleteLater called outside any event handler waits for the outermost loop, which is
    // this one when no processEvents runs.
    if (nesting_ == 0)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// nesting_ is already at least 1 when posted events are drained here and during the turn it runs,
// so deferred deletes are never delivered from inside processEvents. They run only on turns the
// loop makes by itself. The count is restored on the throwing path too; otherwise nesting_ would
// stay above 0 and deferred deletes would never run again. The call returns true whether or not
// anything was processed.
bool LoopEventDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags)
{
    ++nesting_;
    emit awake();
    deliverPostedEvents();
    try {
        // The argument tells the loop whether Qt asked to wait for events.
        loop_.runOnce(flags.testFlag(QEventLoop::WaitForMoreEvents));
    } catch (...) {
        --nesting_;
        throw;
    }
    --nesting_;
    return true;
}

void LoopEventDispatcher::wakeUp()
{
    // Called by Qt whenever an event is posted to this thread, from any thread.
    eventsPosted_ = true;
    // The flag is set before the wake, so the turn that the wake causes finds it set.
    loop_.wake();
}

void LoopEventDispatcher::interrupt()
{
    // An interrupt is handled only as a wake-up.
    wakeUp();
}

void LoopEventDispatcher::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject* object)
{
    // timerType is not passed to the loop; it is kept only so that registeredTimers can report it.
    const EventLoop::TimerId loopTimer = loop_.addTimer(std::chrono::milliseconds(interval), [timerId, object] {
        QTimerEvent event(timerId);
        QCoreApplication::sendEvent(object, &event);
    });
    timers_.insert(timerId, {loopTimer, object, interval, timerType});
}

bool LoopEventDispatcher::unregisterTimer(int timerId)
{
    const auto found = timers_.constFind(timerId);
    // False for an id this dispatcher does not hold.
    if (found == timers_.cend())
        return false;
    loop_.removeTimer(found->loopTimer);
    timers_.erase(found);
    return true;
}

bool LoopEventDispatcher::unregisterTimers(QObject* object)
{
    bool any = false;
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->object == object) {
            loop_.removeTimer(it->loopTimer);
            // erase gives the next iterator, so removing entries while walking the map skips none.
            it = timers_.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    return any;
}

QList<QAbstractEventDispatcher::TimerInfo> LoopEventDispatcher::registeredTimers(QObject* object) const
{
    QList<TimerInfo> found;
    for (auto it = timers_.cbegin(); it != timers_.cend(); ++it)
        if (it->object == object)
            found.append(TimerInfo(it.key(), int(it->interval), it->type));
    return found;
}

int LoopEventDispatcher::remainingTime(int timerId)
{
    const auto found = timers_.constFind(timerId);
    // -1 for an unknown id; otherwise the loop's remaining milliseconds.
    return found == timers_.cend() ? -1 : int(loop_.remainingTime(found->loopTimer).count());
}

void LoopEventDispatcher::registerSocketNotifier(QSocketNotifier* notifier)
{
    const int fd = int(notifier->socket());
    // operator[] inserts a null pointer for a new descriptor, so the check below tells whether a
    // watch already exists.
    std::shared_ptr<Notifiers>& entry = notifiers_[fd];
    const bool watched = entry != nullptr;
    if (!entry)
        entry = std::make_shared<Notifiers>();
    // A second notifier of the other kind changes the interest of the same watch, and the interest
    // for each kind is whether its pointer is set. An Exception notifier changes nothing, though a
    // new entry is still watched, with no interest.
    switch (notifier->type()) {
    case QSocketNotifier::Read:
        entry->read = notifier;
        break;
    case QSocketNotifier::Write:
        entry->write = notifier;
        break;
    case QSocketNotifier::Exception:
        qWarning("server thread: exception notifiers are not delivered");
        break;
    }
    if (watched)
        loop_.modify(fd, entry.get(), entry->read, entry->write);
    else
        loop_.watch(fd, entry.get(), entry->read, entry->write);
}

void LoopEventDispatcher::unregisterSocketNotifier(QSocketNotifier* notifier)
{
    const int fd = int(notifier->socket());
    const auto found = notifiers_.find(fd);
    if (found == notifiers_.end())
        return;
    Notifiers& entry = **found;
    // Only a pointer that is this notifier is cleared. Once neither kind remains, the watch is
    // removed and the entry is erased, so a later registration on the same descriptor starts a
    // fresh watch.
    if (entry.read == notifier)
        entry.read = nullptr;
    if (entry.write == notifier)
        entry.write = nullptr;
    if (entry.read || entry.write) {
        loop_.modify(fd, &entry, entry.read, entry.write);
    } else {
        loop_.unwatch(fd);
        notifiers_.erase(found);
    }
}

}  // namespace web
