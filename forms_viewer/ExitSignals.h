#pragma once
// SIGTERM and SIGINT as a call on the program's event loop, so that they end the program the
// way its Exit command does (documents asked about, the instance given up).

#include <QObject>
#include <functional>

class QSocketNotifier;

class ExitSignals : public QObject {
    Q_OBJECT
public:
    // `onSignal` runs on the event loop after either signal arrives. One object a process.
    explicit ExitSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~ExitSignals() override;

private:
    std::function<void()> onSignal_;
    QSocketNotifier* notifier_;
};
