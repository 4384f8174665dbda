#pragma once
// For tests: a process resource limit (setrlimit) changed for the length of a scope and given
// back when it goes, so that the next test of the same process runs under the old one. A file
// size limit of nothing makes every write fail as a full disk would; its signal is ignored
// meanwhile.

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

namespace testing_support {

class ResourceLimit {
public:
    // Sets the soft limit; the hard limit stays.
    ResourceLimit(int resource, rlim_t soft) : resource_(resource)
    {
        if (::getrlimit(resource, &old_) != 0)
            throw std::runtime_error("cannot read a resource limit");
        if (resource == RLIMIT_FSIZE)
            oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit changed{soft, old_.rlim_max};
        if (::setrlimit(resource, &changed) != 0)
            throw std::runtime_error("cannot set a resource limit");
    }
    ~ResourceLimit()
    {
        ::setrlimit(resource_, &old_);
        if (resource_ == RLIMIT_FSIZE)
            std::signal(SIGXFSZ, oldSignal_);
    }
    ResourceLimit(const ResourceLimit&) = delete;
    ResourceLimit& operator=(const ResourceLimit&) = delete;

private:
    int resource_;
    rlimit old_{};
    void (*oldSignal_)(int) = SIG_DFL;
};

}  // namespace testing_support
