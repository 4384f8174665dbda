#pragma once
// Qt's event dispatcher for a server thread, built on the thread's own EventLoop: Qt's posted
// events (queued signals, deleteLater), timers and socket notifiers of objects that live on the
// thread are delivered by the loop's turns, so such objects behave as on any Qt thread while
// the server keeps its one epoll loop.

#include "web_server/EventLoop.h"

#include <QAbstractEventDispatcher>
#include <QHash>
#include <atomic>
#include <memory>

namespace web {

class LoopEventDispatcher final : public QAbstractEventDispatcher {
public:
    // Installed on a thread before it starts; `loop` is the one that thread runs.
    explicit LoopEventDispatcher(EventLoop& loop);
    ~LoopEventDispatcher() override;

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
    void registerSocketNotifier(QSocketNotifier* notifier) override;
    void unregisterSocketNotifier(QSocketNotifier* notifier) override;
    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject* object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject* object) override;
    QList<TimerInfo> registeredTimers(QObject* object) const override;
    int remainingTime(int timerId) override;
    void wakeUp() override;
    void interrupt() override;
    void startingUp() override;
    void closingDown() override;

private:
    struct Timer {
        EventLoop::TimerId loopTimer;
        QObject* object;
        qint64 interval;
        Qt::TimerType type;
    };
    struct Notifiers;

    void deliverPostedEvents();

    EventLoop& loop_;
    EventLoop::HookId hook_ = 0;
    std::atomic<bool> eventsPosted_ {true};
    int nesting_ = 0;  // processEvents calls in progress
    QHash<int, Timer> timers_;
    QHash<int, std::shared_ptr<Notifiers>> notifiers_;  // by descriptor
};

}  // namespace web
