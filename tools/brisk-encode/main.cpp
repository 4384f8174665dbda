// brisk-encode: makes the encoded form of a Brisk script (nalto decodes files named *.YRB),
// or with -d gives back the plain form of an encoded one.

#include "platform/error/RuntimeError.h"
#include "platform/process/UsageSwitch.h"
#include "script_engine/CFileEncoder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

const char usage[] = "usage: brisk-encode PLAIN ENCODED\n       brisk-encode -d ENCODED PLAIN\n";

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (proc::asksForUsage(arguments)) {
        std::fputs(usage, stdout);
        return 0;
    }
    const bool decode = !arguments.isEmpty() && arguments.first() == QLatin1StringView("-d");
    if (decode)
        arguments.removeFirst();
    if (arguments.size() != 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    // Paths on the command line are the host's own.
    const QString source = QFileInfo(arguments[0]).absoluteFilePath();
    const QString target = QFileInfo(arguments[1]).absoluteFilePath();
    try {
        const CFileEncoder encoder;
        if (decode)
            encoder.Decrypt(source, target);
        else
            encoder.Encrypt(source, target);
    } catch (const rt::RuntimeError& error) {
        // Either file may be at fault (a missing source, a target that cannot be written): name both.
        std::fprintf(stderr, "brisk-encode: %s -> %s: %s\n", qPrintable(arguments[0]), qPrintable(arguments[1]),
                     qPrintable(error.description()));
        return 1;
    }
    return 0;
}
