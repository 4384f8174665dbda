/*
 * Runs, once each, the command lines stored as values under the RunOnce key of HKEY_LOCAL_MACHINE.
 * entries() first takes the values as they stand, and run() then removes each value before
 * starting its command. Each command gets the entry bound, cut to whatever is left of a whole-run
 * bound of RunBoundFactor times that entry bound; entries reached after that stay for the next
 * run. Every problem goes to standard error and makes the status 1.
 */
#include "tools/runonce/RunOnce.h"

#include "platform/error/RuntimeError.h"
#include "platform/process/Process.h"
#include "platform/registry/Registry.h"
#include "platform/registry/TextValues.h"
#include "update_service/RunOnceKey.h"

#include <QElapsedTimer>
#include <QList>
#include <algorithm>
#include <cstdio>

namespace runonce {

namespace {

using namespace registry;

struct Entry {
    QString name;
    QString commandLine;
};

// The entries as they stand now: commands that add entries of their own leave them for the
// next run.
QList<Entry> entries(Hkey key)
{
    QList<Entry> found;
    QString name;
    std::uint32_t type = 0;
    QByteArray data;
    std::optional<QString> text;
    for (std::uint32_t index = 0; enumValue(key, index, &name, &type, &data, &text) == ERROR_SUCCESS; ++index)
        found.append({name, withoutFinalNuls(textOf(data, text))});
    return found;
}

void report(const Entry& entry, const QString& why)
{
    std::fprintf(stderr, "tandrel-runonce: %s: %s\n", qPrintable(entry.name), qPrintable(why));
}

}  // namespace

// "--timeout N" takes the place of the environment variable; any other arguments give nullopt. An
// empty text gives DefaultEntryBound, and a text that is not a number, or is below 1 (such as
// "0"), gives nullopt.
std::optional<std::chrono::seconds> entryBound(const QStringList& arguments)
{
    QString text = qEnvironmentVariable("TANDREL_RUNONCE_TIMEOUT");
    if (arguments.size() == 2 && arguments[0] == QLatin1String("--timeout"))
        text = arguments[1];
    else if (!arguments.isEmpty())
        return std::nullopt;
    if (text.isEmpty())
        return DefaultEntryBound;
    bool ok = false;
    const int seconds = text.toInt(&ok);
    if (!ok || seconds < 1)
        return std::nullopt;
    return std::chrono::seconds(seconds);
}

int run(std::chrono::seconds bound)
{
    const OpenKey key(HKEY_LOCAL_MACHINE, XMLHttpDownload::RunOnceKey, KEY_QUERY_VALUE | KEY_SET_VALUE);
    if (!key.isOpen()) {
        // A missing key means there is nothing to run, so the exit status is 0.
        if (key.status() == ERROR_FILE_NOT_FOUND)
            return 0;
        std::fprintf(stderr, "tandrel-runonce: cannot open HKEY_LOCAL_MACHINE\\%s (error %ld)\n",
                     qPrintable(XMLHttpDownload::RunOnceKey), key.status());
        return 1;
    }
    int status = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    const std::chrono::milliseconds runBound = RunBoundFactor * bound;
    for (const Entry& entry : entries(key.handle())) {
        const std::chrono::milliseconds left = runBound - std::chrono::milliseconds(elapsed.elapsed());
        // Entries reached after the whole-run bound is spent are only reported; their values are
        // not removed, so they stay for the next run.
        if (left <= std::chrono::milliseconds::zero()) {
            report(entry, QStringLiteral("not run: this run has taken its %1 s; the entry stays for the next run")
                              .arg(std::chrono::duration_cast<std::chrono::seconds>(runBound).count()));
            status = 1;
            continue;
        }
        // A command is started only after its value has been removed; when removal fails the entry
        // is reported and skipped. Access denied gets extra detail from accessDeniedText.
        if (const long deleted = deleteValue(key.handle(), entry.name); deleted != ERROR_SUCCESS) {
            const QString error = deleted == ERROR_ACCESS_DENIED
                ? QStringLiteral("error 5: %1").arg(accessDeniedText(key.handle()))
                : QStringLiteral("error %1").arg(deleted);
            report(entry, QStringLiteral("cannot remove the entry (%1), so it is not run").arg(error));
            status = 1;
            continue;
        }
        try {
            // The smaller of the entry bound and the time left, e.g. a 60 s bound with 20 s left
            // gives 20 s.
            const std::chrono::milliseconds limit = std::min<std::chrono::milliseconds>(bound, left);
            if (proc::runCommandLineWithin(entry.commandLine, limit).timedOut) {
                // Dividing by 1000 shows the limit in seconds with any fraction, e.g. 12.5.
                report(entry, QStringLiteral("ran longer than its bound of %1 s and was ended: %2")
                                  .arg(double(limit.count()) / 1000)
                                  .arg(entry.commandLine));
                status = 1;
            }
        } catch (const rt::RuntimeError& error) {
            report(entry, QStringLiteral("cannot start %1: %2").arg(entry.commandLine, error.description()));
            status = 1;
        }
    }
    return status;
}

}  // namespace runonce
