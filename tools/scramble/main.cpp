// tandrel-scramble: writes the scrambled form of a file for the batch processor's type-1 input
// (this system is the only writer of that form), or with -d gives back the plain form of one.
// Files are Windows-1252 bytes, read and written whole, with nothing added.

#include "batch/cEncription.h"
#include "platform/error/RuntimeError.h"
#include "platform/fs/Files.h"
#include "platform/process/UsageSwitch.h"
#include "platform/text/Ansi.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace {

constexpr int kFailed = 1;
constexpr int kWrongCommandLine = 2;

const char kUsage[] = "usage: tandrel-scramble [-k KEY] [-c CODE] [-e] PLAIN SCRAMBLED\n"
                      "       tandrel-scramble -d [-c CODE] SCRAMBLED PLAIN\n"
                      "KEY: a whole number from -32768 to 32767; 0 (the default) takes the salts from the clock.\n"
                      "CODE: the client code; -e wraps the scrambled text in an envelope that names it.\n";

struct Request {
    bool decode = false;
    std::int16_t key = 0;
    QString clientCode;
    bool envelope = false;
    QString source;
    QString target;
};

std::optional<Request> parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption key(QStringLiteral("k"), {}, QStringLiteral("KEY"));
    const QCommandLineOption code(QStringLiteral("c"), {}, QStringLiteral("CODE"));
    const QCommandLineOption envelope(QStringLiteral("e"));
    const QCommandLineOption decode(QStringLiteral("d"));
    parser.addOptions({key, code, envelope, decode});
    if (!parser.parse(arguments) || parser.positionalArguments().size() != 2)
        return std::nullopt;

    Request request;
    request.decode = parser.isSet(decode);
    if (request.decode && (parser.isSet(key) || parser.isSet(envelope)))
        return std::nullopt;
    if (parser.isSet(key)) {
        bool ok = false;
        const int value = parser.value(key).toInt(&ok);
        if (!ok || value < INT16_MIN || value > INT16_MAX)
            return std::nullopt;
        request.key = static_cast<std::int16_t>(value);
    }
    request.clientCode = parser.value(code);
    request.envelope = parser.isSet(envelope);
    request.source = parser.positionalArguments()[0];
    request.target = parser.positionalArguments()[1];
    return request;
}

// The new text of the target, or the reason why there is none.
std::optional<QString> transform(const Request& request, const QString& input, QString& reason)
{
    cEncription scrambler;
    if (!request.decode)
        return scrambler.Encript(input, request.key, request.clientCode, request.envelope);
    try {
        QString plain = scrambler.Decript(input, request.clientCode);
        if (plain.isEmpty() && !input.isEmpty()) {
            reason = QStringLiteral("not scrambled for this client code");
            return std::nullopt;
        }
        return plain;
    } catch (const rt::RuntimeError&) {
        reason = QStringLiteral("not a scrambled text");
        return std::nullopt;
    }
}

// Runs the request; the reason for a failure, or an empty text. The target is written only when
// everything else succeeded, and replaced only once it is written whole.
QString run(const Request& request)
{
    QFile source(request.source);
    if (!source.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read: ") + source.errorString();
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return QStringLiteral("cannot read: ") + source.errorString();

    QString reason;
    const std::optional<QString> output = transform(request, text::fromAnsi(bytes), reason);
    if (!output)
        return reason;
    // Written as "?", a character outside the code page would not read back.
    const QByteArray outputBytes = text::toAnsi(*output);
    if (text::fromAnsi(outputBytes) != *output)
        return QStringLiteral("the result holds a character that Windows-1252 cannot carry");

    QSaveFile target(request.target);
    if (!target.open(QIODevice::WriteOnly) || target.write(outputBytes) != outputBytes.size() ||
        !fs::commitWhole(target))
        return QStringLiteral("cannot write: ") + target.errorString();
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (proc::asksForUsage(app.arguments().mid(1))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const std::optional<Request> request = parseCommandLine(app.arguments());
    if (!request) {
        std::fputs(kUsage, stderr);
        return kWrongCommandLine;
    }
    const QString reason = run(*request);
    if (!reason.isEmpty()) {
        std::fprintf(stderr, "tandrel-scramble: %s -> %s: %s\n", qPrintable(request->source),
                     qPrintable(request->target), qPrintable(reason));
        return kFailed;
    }
    return 0;
}
