/*
 * Runs programs named in Windows form on a POSIX host through QProcess. A command line is split
 * into its program and its argument text. An interpreter such as cmd.exe becomes /bin/sh with the
 * text after "/c"; any other program gets a host path and its text split by Windows quoting rules.
 * startProgram sets the working folder, passes on the caller's standard streams, and raises when
 * the child cannot start. runCommandLineWithin differs from runAndWait only by ending the child's
 * whole process group once it overruns.
 */
#include "platform/process/Process.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/fs/Files.h"
#include "platform/text/VbString.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <limits>
#include <unistd.h>

namespace proc {
namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

QStringView skipBlanks(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return text.mid(i);
}

bool isCommandInterpreter(const QString& program)
{
    // Takes the text after the last backslash or slash. With neither, lastIndexOf gives -1 and the
    // whole text is kept, so "C:\Windows\system32\CMD.EXE" and "cmd" both match
    // case-insensitively.
    const QString name = program.mid(std::max(program.lastIndexOf(u'\\'), program.lastIndexOf(u'/')) + 1);
    for (const QStringView interpreter : {u"cmd.exe", u"cmd", u"command.com"}) {
        if (text::equalsNoCase(name, interpreter))
            return true;
    }
    return false;
}

// The shell arguments for an interpreter's argument text: "/c TEXT" (after any other switches)
// runs TEXT; without "/c" the interpreter runs on its own.
QStringList shellArguments(QStringView arguments)
{
    QStringView rest = skipBlanks(arguments);
    // Each blank-free token starting with a slash is a switch, and only a token of exactly "/c",
    // in any case, starts the text. For "/Q /c  echo x", "/Q" is skipped and the result is {"-c",
    // "echo x"}. The first token without a slash ends the search with no arguments.
    while (rest.startsWith(u'/')) {
        qsizetype end = 0;
        while (end < rest.size() && !isBlank(rest[end]))
            ++end;
        if (end == 2 && text::equalsNoCase(rest.left(2), u"/c"))
            return {QStringLiteral("-c"), skipBlanks(rest.mid(2)).toString()};
        rest = skipBlanks(rest.mid(end));
    }
    return {};
}

// The host program: a bare name is looked for in the current folder, then on PATH as usual.
QString hostProgram(const QString& program)
{
    // A bare name has no backslash, slash or drive colon. When fs::fileExists does not find it, it
    // is left as is, so QProcess searches PATH.
    const bool bare = !program.contains(u'\\') && !program.contains(u'/') && !program.contains(u':');
    if (bare && !fs::fileExists(program))
        return program;
    return fs::toHostPath(program);
}

}  // namespace

QStringList splitCommandLine(const QString& text)
{
    QStringList arguments;
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && isBlank(text[i]))
            ++i;
        if (i == n)
            return arguments;
        QString argument;
        bool quoted = false;
        // Blanks end an argument only outside quotes, so an unclosed quote runs to the end of the
        // text.
        while (i < n && (quoted || !isBlank(text[i]))) {
            // A run of backslashes is halved only when a quote follows, and an odd count makes
            // that quote literal. Three backslashes then a quote give one backslash and a quote;
            // two give one backslash, and the quote toggles quoting.
            if (text[i] == u'\\') {
                qsizetype count = 0;
                for (; i < n && text[i] == u'\\'; ++i)
                    ++count;
                const bool beforeQuote = i < n && text[i] == u'"';
                argument += QString(beforeQuote ? count / 2 : count, u'\\');
                if (beforeQuote && count % 2 == 1) {
                    argument += u'"';
                    ++i;
                }
            } else if (text[i] == u'"') {
                // Inside quotes, a doubled quote is one literal quote.
                if (quoted && i + 1 < n && text[i + 1] == u'"') {
                    argument += u'"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument += text[i++];
            }
        }
        // Appended even when empty, so "" gives one empty argument.
        arguments.append(argument);
    }
}

namespace {

// Starts the program as runAndWait describes, in a process group of its own when it may have to
// be ended with everything it started.
void startProgram(QProcess& process, const QString& program, const QString& arguments, bool ownGroup)
{
    if (isCommandInterpreter(program)) {
        process.setProgram(QStringLiteral("/bin/sh"));
        process.setArguments(shellArguments(arguments));
    } else {
        process.setProgram(hostProgram(program));
        process.setArguments(splitCommandLine(arguments));
    }
    process.setWorkingDirectory(fs::toHostPath(fs::currentFolder()));
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    // setpgid(0, 0) in the child makes its pid the group id, so kill(-pid) later reaches
    // everything it started.
    if (ownGroup)
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start();
    // The error is chosen by whether the resolved program file exists, while the message names the
    // program as given.
    if (!process.waitForStarted(-1)) {
        const bool there = QFileInfo::exists(process.program());
        rt::raise(there ? rt::err::PathFileAccessError : rt::err::FileNotFound, program);
    }
}

int exitStatusOf(const QProcess& process)
{
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// A command line's program (its first item, quoted or not) and the rest, its arguments.
std::pair<QString, QString> programAndArguments(const QString& commandLine)
{
    const QStringView line = skipBlanks(commandLine);
    qsizetype end = 0;
    QStringView program;
    // A quoted program ends at the next quote, or at the end when there is none. ++end steps past
    // that quote, and std::min keeps mid inside the line. For example, a quoted C:\x y\a.exe
    // followed by /s gives that path and "/s".
    if (line.startsWith(u'"')) {
        end = line.indexOf(u'"', 1);
        if (end < 0)
            end = line.size();
        program = line.mid(1, end - 1);
        ++end;
    } else {
        while (end < line.size() && !isBlank(line[end]))
            ++end;
        program = line.left(end);
    }
    return {program.toString(), skipBlanks(line.mid(std::min(end, line.size()))).toString()};
}

}  // namespace

int runAndWait(const QString& program, const QString& arguments)
{
    QProcess process;
    startProgram(process, program, arguments, false);
    process.waitForFinished(-1);
    return exitStatusOf(process);
}

int runCommandLine(const QString& commandLine)
{
    const auto [program, arguments] = programAndArguments(commandLine);
    return runAndWait(program, arguments);
}

Bounded runCommandLineWithin(const QString& commandLine, std::chrono::milliseconds limit)
{
    const auto [program, arguments] = programAndArguments(commandLine);
    QProcess process;
    startProgram(process, program, arguments, true);
    // waitForFinished takes an int of milliseconds, so a longer limit is clamped to the largest
    // int.
    if (process.waitForFinished(int(std::min<qint64>(limit.count(), std::numeric_limits<int>::max()))))
        return {exitStatusOf(process), false};
    // Asked first, then made to: what the command started goes with it.
    const pid_t group = pid_t(process.processId());
    ::kill(-group, SIGTERM);
    if (!process.waitForFinished(int(EndingGrace.count())))
        ::kill(-group, SIGKILL);
    // Waits without limit until the leader has ended.
    process.waitForFinished(-1);
    ::kill(-group, SIGKILL);   // whatever of the group outlived its leader
    // An overrun always reports -1 and timedOut, even when the command ended on SIGTERM.
    return {-1, true};
}

QString companionProgram(const QString& name)
{
    // A file beside the running program must also be executable; otherwise PATH is searched, and
    // findExecutable gives an empty string when nothing is found.
    const QFileInfo beside(QCoreApplication::applicationDirPath() + u'/' + name);
    if (beside.isFile() && beside.isExecutable())
        return beside.filePath();
    return QStandardPaths::findExecutable(name);
}

}  // namespace proc
