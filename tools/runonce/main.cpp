// tandrel-runonce: see RunOnce.h.

#include "platform/process/UsageSwitch.h"
#include "platform/registry/StoreFailure.h"
#include "tools/runonce/RunOnce.h"

#include <QCoreApplication>
#include <cstdio>

// Reads an optional per-entry bound from the arguments after the program name, then runs the
// RunOnce entries and returns their status. A request for usage prints the text to standard output
// with status 0. An invalid bound or unknown argument prints it to standard error with status 2.
// Any exception from the run is taken as an unusable registry store and reported in one line with
// status 1.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const char usage[] = "usage: tandrel-runonce [--timeout SECONDS]\n"
                         "Runs the commands of the RunOnce key once, each after its entry is removed.\n"
                         "A command still running after SECONDS (TANDREL_RUNONCE_TIMEOUT, else 300) is ended;\n"
                         "after three times that, the entries not yet started wait for the next run.\n";
    if (proc::asksForUsage(app.arguments().mid(1))) {
        std::fputs(usage, stdout);
        return 0;
    }
    const std::optional<std::chrono::seconds> bound = runonce::entryBound(app.arguments().mid(1));
    if (!bound) {
        std::fputs(usage, stderr);
        return 2;
    }
    try {
        return runonce::run(*bound);
    } catch (...) {
        // A registry store that cannot be used: nothing was run.
        std::fprintf(stderr, "tandrel-runonce: %s\n", registry::caughtRuntimeError().what());
        return 1;
    }
}
