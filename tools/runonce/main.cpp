// tandrel-runonce: see RunOnce.h.

#include "tools/runonce/RunOnce.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1) {
        std::fputs("usage: tandrel-runonce\n", stderr);
        return 2;
    }
    return runonce::run();
}
