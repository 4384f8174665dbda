/*
 * Reads the arguments of tandrel-regsvr, calls com::registerLibrary for exactly one library, and
 * turns the result into an exit status and messages. The options /u and /s, in slash or dash form
 * and either case, may appear anywhere; every other argument counts as a library.
 */
#include "tools/regsvr/Regsvr.h"

#include "platform/com/Com.h"
#include "platform/process/UsageSwitch.h"

#include <QFileInfo>
#include <cstdio>

namespace regsvr {

namespace {

const char usage[] = "usage: tandrel-regsvr [/u] [/s] LIBRARY\n";

// True only for exactly two characters, a slash or dash followed by the letter in either case; so
// "/uu" or "/unregister" count as libraries.
bool isOption(const QString& argument, QChar letter)
{
    return argument.size() == 2 && (argument[0] == QLatin1Char('/') || argument[0] == QLatin1Char('-'))
        && argument[1].toLower() == letter;
}

}  // namespace

int run(const QStringList& arguments)
{
    if (proc::asksForUsage(arguments)) {
        std::fputs(usage, stdout);
        return 0;
    }
    bool unregister = false;
    bool silent = false;
    QStringList libraries;
    for (const QString& argument : arguments) {
        if (isOption(argument, QLatin1Char('u')))
            unregister = true;
        else if (isOption(argument, QLatin1Char('s')))
            silent = true;
        else
            libraries.append(argument);
    }
    // No library, or more than one, exits with 2; /s hides the usage text as well.
    if (libraries.size() != 1) {
        if (!silent)
            std::fputs(usage, stderr);
        return 2;
    }
    // Made absolute against the current directory, so the success message names the full path.
    const QString library = QFileInfo(libraries.first()).absoluteFilePath();
    // This export name is used only in the success message.
    const char* exportName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    try {
        com::registerLibrary(library, unregister);
    } catch (const std::exception& error) {
        if (!silent)
            std::fprintf(stderr, "tandrel-regsvr: %s\n", error.what());
        return 1;
    }
    if (!silent)
        std::printf("%s in %s succeeded.\n", exportName, qPrintable(library));
    return 0;
}

}  // namespace regsvr
