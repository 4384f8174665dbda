#pragma once
// SIGTERM and SIGINT as a call on the program's event loop, so that they end the program the
// way its Exit command does (documents asked about, the instance given up).

#include <QObject>
#include <functional>

class QSocketNotifier;

class ExitSignals : public QObject {
    Q_OBJECT
public:
    // `onSignal` runs on the event loop after either signal arrives, once for the signals that
    // came since it last ran. One object a process. When the signals' channel cannot be made
    // (no descriptor left), the signals keep their default action.
    explicit ExitSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~ExitSignals() override;

private:
    std::function<void()> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};
