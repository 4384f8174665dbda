/*
 * Runs the web server as a command-line program. It registers the server's classes, handles a
 * registration switch, reads the options and checks the root folder, then starts an httpServer and
 * prints the port it listens on. The main thread then waits in sigwait for SIGINT or SIGTERM and
 * stops the server on another thread within a time bound, ending the process at once when the stop
 * hangs. The status is 2 for an unusable command line or root, 1 when listening or stopping fails,
 * and 0 after help or a clean stop.
 */
#include "web_server/HttpServerMain.h"

#include "platform/com/Com.h"
#include "platform/error/RuntimeError.h"
#include "platform/fs/Files.h"
#include "web_server/ProcessSetup.h"
#include "web_server/Response.h"
#include "web_server/httpServer.h"

#include <QCommandLineParser>
#include <QHostAddress>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <future>
#include <pthread.h>

namespace web {
namespace {

QList<com::ClassInfo> serverClasses()
{
    return {httpServer::classInfo(), Response::classInfo()};
}

int fail(const QString& message, int status)
{
    // Errors go to standard error, so standard output carries only the port or the help text.
    std::fprintf(stderr, "QuorWebServer: %s\n", qPrintable(message));
    return status;
}

// How long a stop may take, the page processor's log-out included.
constexpr std::chrono::seconds StopBound {10};

const QString Usage = QStringLiteral(
    "usage: QuorWebServer --port N --root FOLDER [--client CODE] [--log-path FOLDER] [--log] [--bind ADDRESS]\n"
    "       QuorWebServer /RegServer | /UnregServer");

struct Options {
    QString help;  // the usage text, when it was asked for
    quint16 port = 0;
    QString root;
    QString client;
    QString logPath;
    bool log = false;
    QHostAddress bind;
};

// Reads the command line; an error text when it is not usable.
QString parse(const QStringList& arguments, Options& options)
{
    QCommandLineParser parser;
    // Single-dash words such as -port are read as the long option, not as a run of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on; 0 picks a free one."),
        QStringLiteral("N"));
    const QCommandLineOption root(QStringLiteral("root"), QStringLiteral("Folder of the static files."),
        QStringLiteral("FOLDER"));
    const QCommandLineOption client(QStringLiteral("client"),
        QStringLiteral("Client code that prefixes the page processor's ProgID."), QStringLiteral("CODE"),
        QStringLiteral("Quor"));
    const QCommandLineOption logPath(QStringLiteral("log-path"),
        QStringLiteral("Folder under which request logs are written; the current folder by default."),
        QStringLiteral("FOLDER"));
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("Write every request to its own log file."));
    const QCommandLineOption bind(QStringLiteral("bind"),
        QStringLiteral("Address to listen on; every interface by default."), QStringLiteral("ADDRESS"),
        QStringLiteral("0.0.0.0"));
    parser.addOptions({port, root, client, logPath, log, bind});
    const QCommandLineOption help = parser.addHelpOption();
    // parse rather than process, which would end the program on its own for errors and help; here
    // both become returned texts.
    if (!parser.parse(arguments))
        return parser.errorText();
    // --help-all, which Qt's help option also accepts, prints the same text.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        // Qt's own first line names the program by its path and shows no required option.
        const QString text = parser.helpText();
        options.help = Usage
            + QStringLiteral("\n\nServes the files of FOLDER, and hands pages whose URL ends in \"asp\" to the page\n"
                             "processor of the client code, until SIGINT or SIGTERM. Prints the port it listens on.\n\n")
            + text.sliced(text.indexOf(QStringLiteral("Options:")));
        return {};
    }
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
    // Without a port or root, the usage text itself is the error, printed with status 2.
    if (!parser.isSet(port) || !parser.isSet(root))
        return Usage;
    bool ok = false;
    // Example: 70000 passes toUInt but fails the range check, so it is never cut down to 16 bits
    // by the cast to quint16.
    const uint number = parser.value(port).toUInt(&ok);
    if (!ok || number > 65535)
        return QStringLiteral("the port must be a number from 0 to 65535: %1").arg(parser.value(port));
    options.port = quint16(number);
    options.root = parser.value(root);
    // An empty --root= is refused here, so folderExists is never asked about it.
    if (options.root.isEmpty())
        return QStringLiteral("the root folder is empty");
    options.client = parser.value(client);
    options.logPath = parser.value(logPath);
    options.log = parser.isSet(log);
    // The option has a default, so this fails only for text that is no IP address, such as a host
    // name.
    if (!options.bind.setAddress(parser.value(bind)))
        return QStringLiteral("not an IP address: %1").arg(parser.value(bind));
    return {};
}

}  // namespace

int HttpServerMain(const QStringList& arguments)
{
    const QList<com::ClassInfo> classes = serverClasses();
    for (const com::ClassInfo& info : classes)
        com::registerBuiltinClass(info);
    // arguments.mid(1) drops the program's path. A status of 0 or more means a switch was handled
    // and is the program's result; a negative one means go on serving.
    const int switchStatus = com::handleServerSwitch(arguments.mid(1), classes);
    if (switchStatus >= 0)
        return switchStatus;

    Options options;
    const QString error = parse(arguments, options);
    if (!error.isEmpty())
        return fail(error, 2);
    if (!options.help.isEmpty()) {
        std::printf("%s", qPrintable(options.help));
        return 0;
    }
    try {
        // folderExists may raise for a path it cannot examine; a missing folder and a raised error
        // both end with status 2.
        if (!fs::folderExists(options.root))
            return fail(QStringLiteral("the root folder does not exist: %1").arg(options.root), 2);
    } catch (const rt::RuntimeError& failure) {
        return fail(QStringLiteral("the root folder cannot be used: %1: %2").arg(options.root, failure.description()), 2);
    }

    ignoreBrokenPipes();
    raiseDescriptorLimit();

    // Only the wait below takes the stop signals: the server threads, made after this, inherit
    // the blocked set.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const com::Object object = com::createObject(httpServer::classInfo().progId);
    auto* server = qobject_cast<httpServer*>(object.get());
    // Only the bind address is set; the other listener settings keep their defaults.
    ListenerSettings settings;
    settings.bindAddress = options.bind;
    server->setListenerSettings(settings);
    if (!server->startOnPort(options.port, options.root, options.client, options.logPath, options.log))
        return fail(QStringLiteral("cannot listen on %1 port %2: %3")
                        .arg(options.bind.toString())
                        .arg(options.port)
                        .arg(server->lastStartError()),
            1);
    // The port actually bound, which matters when --port 0 lets the system choose; flushed at once
    // so a parent reading a pipe sees it.
    std::printf("%u\n", unsigned(server->listeningPort()));
    std::fflush(stdout);

    int signal = 0;
    // Returns once SIGINT or SIGTERM is pending; which one arrived is not used further.
    sigwait(&stopSignals, &signal);
    // The stop runs the page processor's log-out, which may never return: it is waited for a
    // bounded time. Past it, the server thread is still inside the processor, so nothing can be
    // torn down: the process ends at once, its server mark removed.
    auto stopped = std::async(std::launch::async, [server] { server->Stopserver(true); });
    // quick_exit ends the process without unwinding, so the future's destructor, which would wait
    // for the stuck stop, never runs.
    if (stopped.wait_for(StopBound) == std::future_status::timeout) {
        fail(QStringLiteral("the server did not stop within %1 seconds: its page processor has not returned "
                            "from the log-out or a page")
                 .arg(StopBound.count()),
            1);
        std::quick_exit(1);
    }
    try {
        // get raises again any failure of Stopserver; a RuntimeError becomes status 1.
        stopped.get();
    } catch (const rt::RuntimeError& failure) {
        return fail(QStringLiteral("the server stopped, but its page processor's log-out failed: %1")
                        .arg(failure.description()),
            1);
    }
    return 0;
}

}  // namespace web
