// tandrel-sign: see SignTool.h.

#include "tools/sign/SignTool.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Drops the program's own name so runSignTool sees only the command and its operands, and
    // returns its status as the exit status.
    return runSignTool(app.arguments().mid(1), out, err);
}
