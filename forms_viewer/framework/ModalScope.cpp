#include "forms_viewer/framework/ModalScope.h"

#include <QCoreApplication>
#include <QTimer>

int ModalScope::s_depth = 0;
std::vector<std::pair<QPointer<QObject>, std::function<void()>>> ModalScope::s_waiting;

ModalScope::ModalScope()
{
    ++s_depth;
}

ModalScope::~ModalScope()
{
    // From the event loop, not from here: the command that held the scope has not finished yet.
    if (--s_depth == 0 && !s_waiting.empty())
        QTimer::singleShot(0, QCoreApplication::instance(), &ModalScope::RunWaiting);
}

void ModalScope::RunOutside(QObject* context, std::function<void()> work)
{
    if (s_depth == 0) {
        work();
        return;
    }
    s_waiting.emplace_back(context, std::move(work));
}

void ModalScope::RunWaiting()
{
    // Another dialog may have opened since: its end posts this again.
    if (s_depth > 0)
        return;
    const auto waiting = std::exchange(s_waiting, {});
    for (const auto& [context, work] : waiting) {
        if (context)
            work();
    }
}
