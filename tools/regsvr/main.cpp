/*
 * Hands the arguments after the program name to regsvr::run.
 */
#include "tools/regsvr/Regsvr.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return regsvr::run(QCoreApplication::arguments().mid(1));
}
