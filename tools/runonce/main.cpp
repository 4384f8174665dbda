// tandrel-runonce: see RunOnce.h.

#include "platform/process/UsageSwitch.h"
#include "tools/runonce/RunOnce.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const char usage[] = "usage: tandrel-runonce\n"
                         "Runs the commands of the RunOnce key once, each after its entry is removed.\n";
    if (proc::asksForUsage(app.arguments().mid(1))) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc > 1) {
        std::fputs(usage, stderr);
        return 2;
    }
    return runonce::run();
}
