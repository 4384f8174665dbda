/*
 * Both functions change a process-wide setting only when it is still at its default, or below its
 * ceiling.
 */
#include "web_server/ProcessSetup.h"

#include <csignal>
#include <sys/resource.h>

namespace web {

void ignoreBrokenPipes()
{
    struct sigaction current {};
    // Only the default disposition is replaced, so a handler installed earlier stays.
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);
}

void raiseDescriptorLimit()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max)
        return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? rlim_t(1) << 20 : limit.rlim_max;
    // The result is not checked: on failure the limit stays as it was.
    setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace web
