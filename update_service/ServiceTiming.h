#pragma once
// The update service's waits: the helper form's timer interval and the pauses of a run (before
// each installation, and between the checks on a playing installation), one second each; tests
// shorten them so that a whole run takes no real time.

#include <chrono>

namespace sysrefresh {

struct ServiceTiming {
    std::chrono::milliseconds timerInterval {1000};  // FrmHelper's Timer1, set when the form is made
    std::chrono::milliseconds pause {1000};
};

// The process's timing; tests replace it before the service starts.
inline ServiceTiming& timing()
{
    static ServiceTiming instance;
    return instance;
}

}  // namespace sysrefresh
