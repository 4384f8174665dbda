#pragma once
// A dialog or a print job runs an event loop of its own inside the command that started it, and
// that command goes on with its document and view afterwards. Each such loop is held in a
// ModalScope; what would take that ground away (ending the program on a signal) waits until the
// last one is over.

#include <QObject>
#include <QPointer>
#include <functional>
#include <utility>
#include <vector>

class ModalScope {
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

    // Runs `work` now when none is running, else from the event loop once the last one is over;
    // not at all when `context` is gone by then.
    static void RunOutside(QObject* context, std::function<void()> work);

private:
    static void RunWaiting();

    static int s_depth;
    static std::vector<std::pair<QPointer<QObject>, std::function<void()>>> s_waiting;
};
