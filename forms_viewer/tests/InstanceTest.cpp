// The desktop's one viewer: later starts hand their files and the shell's requests to the
// running instance, which serves only its own user; the instance lock survives no crash.

#include "forms_viewer/InstanceChannel.h"
#include "forms_viewer/framework/CCommandLineInfo.h"
#include "forms_viewer/framework/CommandIds.h"
#include "forms_viewer/tests/RecordingPrinterDC.h"
#include "forms_viewer/tests/ViewerFixture.h"
#include "forms_viewer/tests/ViewerProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <QtEndian>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A minimal form the viewer opens, written into files that the tests hand over to the instance.
const QByteArray kForm =
    "<zdm version=\"1\" width=\"12240\" height=\"15840\">\n<page>\n</page>\n</zdm>\n";

// Serves this process's events until the condition holds; false when `ms` passed first.
template <typename Condition>
bool serveUntil(Condition condition, int ms = 20000)
{
    // The loop processes events for up to 20 ms at a time and sleeps 5 ms between rounds. This
    // lets the test's own instance answer hand-overs while the test waits.
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Waits until the started program is the instance: it listens on the socket. False after 20 s.
bool waitUntilServing(const QProcess& program)
{
    // The same socket path that the fixture's socketPath() builds.
    const QByteArray path = QFile::encodeName(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/ZoViewerSvrClass.socket");
    const QDeadlineTimer deadline(20000);
    // The wait stops early if the program has ended, because it will not start serving then.
    while (!deadline.hasExpired() && program.state() != QProcess::NotRunning) {
        QLocalSocket socket;
        socket.connectToServer(QFile::decodeName(path));
        // A connection alone is not enough: the socket could still be answered by another
        // instance.
        if (socket.waitForConnected(1000)) {
            struct ucred credentials {};
            socklen_t length = sizeof credentials;
            // SO_PEERCRED gives the listening peer's process id. It must be the started program
            // for that program to count as the instance.
            if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
                && credentials.pid == program.processId())
                return true;
        }
        // Retries every 20 ms until the deadline.
        QThread::msleep(20);
    }
    return false;
}

QByteArray header(quint32 kind, quint32 length)
{
    // A 12-byte header: the kind in bytes 0–3 and the length in bytes 8–11, both little-endian;
    // bytes 4–7 stay zero.
    QByteArray bytes(12, '\0');
    qToLittleEndian<quint32>(kind, bytes.data());
    qToLittleEndian<quint32>(length, bytes.data() + 8);
    return bytes;
}

QStringList openPathsOf(const CZoViewerSvrApp& app)
{
    QStringList paths;
    // Only the first document template is read.
    for (const auto& document : app.GetDocTemplates().front()->GetDocuments())
        paths.append(document->GetPathName());
    return paths;
}

class Instance : public ViewerFixture {
protected:
    // The instance's socket in the runtime folder taken from XDG_RUNTIME_DIR.
    QString socketPath() const { return qEnvironmentVariable("XDG_RUNTIME_DIR") + "/ZoViewerSvrClass.socket"; }
    QStringList openPaths() const { return openPathsOf(app_); }
};

}  // namespace

TEST_F(Instance, ASecondStartOpensItsFileInTheInstanceAsAnAbsoluteNameAndEnds)
{
    const QString path = env_.writeFile(env_.root() + "/forms/Other.zdm", kForm);
    // A relative name with the forms folder as the working directory. The instance must receive
    // the absolute path.
    const Finished handedOver = runViewer({"Other.zdm"}, env_.root() + "/forms");
    EXPECT_EQ(handedOver.status, 0) << handedOver.errors.constData();
    EXPECT_EQ(openPaths(), QStringList{path});

    // A start without a file only asks the instance to come forward; no further document opens.
    const Finished raisedOnly = runViewer({});
    EXPECT_EQ(raisedOnly.status, 0);
    EXPECT_EQ(openPaths(), QStringList{path});
}

TEST_F(Instance, AFileThatDoesNotOpenInTheInstanceEndsTheSecondStartWithOneAndLeavesTheInstance)
{
    env_.writeFile(env_.root() + "/damaged.zdm", "not a form");
    const Finished start = runViewer({env_.root() + "/damaged.zdm"});
    // The second start reports the instance's failure through its own exit status and error
    // output.
    EXPECT_EQ(start.status, 1);
    EXPECT_EQ(start.errors, "ZoViewerSvr: the running viewer did not open " + env_.root().toUtf8() + "/damaged.zdm\n");
    EXPECT_TRUE(openPaths().isEmpty());
    // The instance itself stays up and visible.
    EXPECT_TRUE(app_.m_pMainWnd->isVisible());
}

TEST_F(Instance, AFileWhoseNameIsNotUtf8OpensUnderTheNameQtGivesItAndSavesOnlyUnderANewName)
{
    // The name's bytes are not valid UTF-8.
    const QByteArray lastName = "\xff-caf\xe9.zdm";
    const QByteArray hostName = QFile::encodeName(env_.root()) + '/' + lastName;
    // fopen is used because it takes the name's bytes exactly as given.
    std::FILE* file = std::fopen(hostName.constData(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(kForm.constData(), file);
    std::fclose(file);
    // The test folder's removal, by Qt, cannot name it.
    const auto removal = qScopeGuard([&hostName] { ::unlink(hostName.constData()); });
    // The name's bytes as they stand on the command line: from the shell's printf.
    QProcess start;
    // printf's octal escapes build the same bytes on the command line. $0 is the program and $1
    // the test folder.
    start.start("/bin/sh", {"-c", "exec \"$0\" \"$(printf '%s/\\377-caf\\351.zdm' \"$1\")\"",
                            testing_support::TestEnvironment::builtProgram("ZoViewerSvr"), env_.root()});
    // Waits while serving events, so the test's own instance handles the hand-over.
    EXPECT_TRUE(serveUntil([&] { return start.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(start.exitCode(), 0) << start.readAllStandardError().constData();
    ASSERT_EQ(openPaths().size(), 1u);
    CDocument& document = *docTemplate().GetDocuments().front();
    // The title is Qt's decoding of the raw bytes.
    EXPECT_EQ(document.GetTitle(), QFile::decodeName(lastName));

    answerFiles({QString()});
    RouteCommand(*viewOf(&document), afx::ID_FILE_SAVE);
    // Saving proposes a name in the same folder and does not write back to the original bytes
    // under Qt's decoded name.
    EXPECT_EQ(proposals(), QStringList{env_.root() + '/' + QFile::decodeName(lastName)}) << "beside it, never over it by another name";
}

TEST_F(Instance, ANamedPipeHandedOverIsRefusedAndTheInstanceGoesOnServing)
{
    const QString pipe = env_.root() + "/pipe.zdm";
    // A named pipe, readable only by this user, where a form file is expected.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const Finished start = runViewer({pipe});
    EXPECT_EQ(start.status, 1);
    // The instance shows an error box, answered with OK, and the start ends with 1.
    EXPECT_EQ(ui::transcript(), QStringList{"ZoViewerSvr: Error opening form.\\n" + pipe + ": not a regular file -> OK"});
    EXPECT_TRUE(openPaths().isEmpty());

    const QString path = env_.writeFile(env_.root() + "/a.zdm", kForm);
    // The instance still accepts a hand-over afterwards.
    EXPECT_EQ(runViewer({path}).status, 0);
    EXPECT_EQ(openPaths(), QStringList{path});
}

TEST_F(Instance, ASecondStartOnlyHandsItsFileOverWhateverItsSwitches)
{
    const QString path = env_.writeFile(env_.root() + "/a.zdm", kForm);
    // Switches that would register, unregister, embed or print in a first start do nothing here
    // beyond handing over the file.
    for (const QStringList& switches : {QStringList{"/Unregister"}, {"-reg"}, {"/Embedding"}, {"-p"}}) {
        const Finished start = runViewer(QStringList{path} + switches);
        EXPECT_EQ(start.status, 0) << qPrintable(switches.join(' ')) << start.errors.constData();
        ASSERT_EQ(openPaths(), QStringList{path}) << qPrintable(switches.join(' '));
        // Closes the document, so the next round starts with none open.
        docTemplate().GetDocuments().front()->OnCloseDocument();
    }
    // A print-to request with printer, driver and port also only hands the file over.
    const Finished printTo = runViewer({"/pt", path, "Office", "driver", "port"});
    EXPECT_EQ(printTo.status, 0);
    EXPECT_EQ(openPaths(), QStringList{path});
}

TEST_F(Instance, TheShellsOpenRequestOpensTheFileAndAPrintRequestLeavesNoDocumentOpen)
{
    const QString path = env_.writeFile(env_.root() + "/forms/a.zdm", kForm);
    // The shell's open request with a relative name opens the file under its absolute path.
    const Finished open = runViewer({"/dde", "a.zdm"}, env_.root() + "/forms");
    EXPECT_EQ(open.status, 0) << open.errors.constData();
    EXPECT_EQ(openPaths(), QStringList{path});

    // A document the user has open stays open after a print request (tested with printing).
    docTemplate().GetDocuments().front()->OnCloseDocument();
    // Printing through the shell's request opens the document only for the print job.
    runViewer({"/dde", "/p", path});
    EXPECT_TRUE(openPaths().isEmpty());
    EXPECT_TRUE(app_.m_pMainWnd->isVisible()) << "a visible instance goes on after printing";

    const Finished noFile = runViewer({"/dde"});
    // A shell request without a file name fails.
    EXPECT_EQ(noFile.status, 1);
    EXPECT_TRUE(noFile.errors.contains("/dde needs a file name"));
}

TEST_F(Instance, MalformedOversizedAndStalledRequestsLoseOnlyTheirConnection)
{
    QLocalSocket garbage;
    QLocalSocket oversized;
    QLocalSocket stalled;
    for (QLocalSocket* socket : {&garbage, &oversized, &stalled}) {
        socket->connectToServer(socketPath());
        ASSERT_TRUE(socket->waitForConnected(5000));
    }
    // A header of kind 7 followed by a 4-byte payload.
    garbage.write(header(7, 4) + "abcd");
    // A length one beyond instance::MaxPayload, with no payload after it.
    oversized.write(header(0, instance::MaxPayload + 1));
    // Only 5 of the header's 12 bytes are sent.
    stalled.write(header(0, 10).left(5));
    for (QLocalSocket* socket : {&garbage, &oversized, &stalled})
        socket->flush();
    // The malformed and the oversized request are dropped; the stalled one is still connected at
    // first.
    EXPECT_TRUE(serveUntil([&] {
        return garbage.state() == QLocalSocket::UnconnectedState && oversized.state() == QLocalSocket::UnconnectedState;
    }));
    EXPECT_EQ(stalled.state(), QLocalSocket::ConnectedState);

    // The window serves others while a request stalls.
    const QString path = env_.writeFile(env_.root() + "/a.zdm", kForm);
    EXPECT_EQ(runViewer({path}).status, 0);
    EXPECT_EQ(openPaths(), QStringList{path});
    // The stalled connection is dropped in the end, within serveUntil's 20 s.
    EXPECT_TRUE(serveUntil([&] { return stalled.state() == QLocalSocket::UnconnectedState; }));
    // None of the three connections received any bytes back.
    EXPECT_EQ(garbage.bytesAvailable() + oversized.bytesAvailable() + stalled.bytesAvailable(), 0) << "no answer";
}

TEST(InstanceFolder, IsTheUsersPrivateRuntimeFolderOrOneMadeInTheTemporaryFolder)
{
    testing_support::TestEnvironment env;
    // usePrivateRuntimeFolder returns a runtime folder that the instance accepts.
    const QString runtime = usePrivateRuntimeFolder(env);
    QString error;
    EXPECT_EQ(instance::runtimeFolder(&error), runtime);

    // Group read and search rights make the folder unacceptable, and an error names the reason.
    QFile::setPermissions(runtime, QFile::permissions(runtime) | QFile::ReadGroup | QFile::ExeGroup);
    EXPECT_EQ(instance::runtimeFolder(&error), QString());
    EXPECT_TRUE(error.contains("not a private folder")) << qPrintable(error);

    // Without XDG_RUNTIME_DIR, the folder is made in TMPDIR and named after the effective user id.
    qunsetenv("XDG_RUNTIME_DIR");
    QDir().mkpath(env.root() + "/tmp");
    qputenv("TMPDIR", QFile::encodeName(env.root() + "/tmp"));
    const QString made = env.root() + QStringLiteral("/tmp/ZoViewerSvr-%1").arg(::geteuid());
    EXPECT_EQ(instance::runtimeFolder(&error), made);
    // 0x0077 covers QFile's read, write and execute flags for group and others.
    EXPECT_EQ(QFile::permissions(made) & 0x0077, 0) << "no access for group or others";
    // Rights for others make the made folder unacceptable as well.
    QFile::setPermissions(made, QFile::permissions(made) | QFile::ReadOther | QFile::ExeOther);
    EXPECT_EQ(instance::runtimeFolder(&error), QString());
    qunsetenv("TMPDIR");

    // XDG_RUNTIME_DIR points again at the folder that still has group rights, so a real start must
    // refuse to run.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const Finished start = runViewer({});
    EXPECT_EQ(start.status, 1);
    EXPECT_TRUE(start.errors.contains("not a private folder")) << start.errors.constData();
}

TEST(InstanceProcesses, AKilledInstanceLeavesTheDesktopToTheNextStart)
{
    testing_support::TestEnvironment env;
    usePrivateRuntimeFolder(env);
    const QString path = env.writeFile(env.root() + "/a.zdm", kForm);
    QProcess first;
    first.start(testing_support::TestEnvironment::builtProgram("ZoViewerSvr"), QStringList{});
    ASSERT_TRUE(waitUntilServing(first));
    // A start handed over to the first instance.
    ASSERT_EQ(runViewer({}).status, 0) << "the first start serves";
    // SIGKILL leaves no chance to clean up: the socket file stays behind.
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));

    QProcess next;
    next.start(testing_support::TestEnvironment::builtProgram("ZoViewerSvr"), QStringList{});
    ASSERT_TRUE(waitUntilServing(next)) << "the lock went with the killed instance; the stale socket is replaced";
    const Finished handedOver = runViewer({path});
    EXPECT_EQ(handedOver.status, 0) << handedOver.errors.constData();
    // The new instance is still running after taking the hand-over.
    EXPECT_EQ(next.state(), QProcess::Running) << next.readAllStandardError().constData();
    next.kill();
    next.waitForFinished(10000);
}

TEST(InstanceProcesses, TwoStartsAtOnceLeaveOneInstance)
{
    testing_support::TestEnvironment env;
    usePrivateRuntimeFolder(env);
    QProcess a;
    QProcess b;
    a.start(testing_support::TestEnvironment::builtProgram("ZoViewerSvr"), QStringList{});
    b.start(testing_support::TestEnvironment::builtProgram("ZoViewerSvr"), QStringList{});
    const QDeadlineTimer deadline(30000);
    // The loop waits until either program ends, or 30 s have passed.
    while (a.state() != QProcess::NotRunning && b.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        a.waitForFinished(20);
        b.waitForFinished(20);
    }
    // The one that ended handed over to the other and exited with 0; the other remains the
    // instance.
    QProcess& ended = a.state() == QProcess::NotRunning ? a : b;
    QProcess& instance = &ended == &a ? b : a;
    ASSERT_EQ(ended.state(), QProcess::NotRunning);
    EXPECT_EQ(ended.exitCode(), 0) << ended.readAllStandardError().constData();
    EXPECT_EQ(instance.state(), QProcess::Running);
    instance.kill();
    instance.waitForFinished(10000);
}

// A listener in the user's folder that another user holds: the start sends nothing to it.
TEST(InstanceProcesses, AnotherUsersListenerGetsNothing)
{
    // Only root can change its user ids in the child below.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to listen as another user";
    testing_support::TestEnvironment env;
    const QString folder = usePrivateRuntimeFolder(env);
    // The test holds the lock, so the start cannot become the instance and must go through the
    // socket.
    instance::Lock lock(folder);
    QString error;
    ASSERT_EQ(lock.take(&error), instance::Lock::Outcome::Taken);
    const QByteArray socketPath = QFile::encodeName(lock.socketPath());
    // The pipe makes the parent wait until the child is listening.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t listener = ::fork();
    ASSERT_GE(listener, 0);
    if (listener == 0) {
        // Bound as this user in the private folder, listening as another; counts what it gets.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        // The child binds as root, then changes all its user ids to 65534 before listening. From
        // then on the socket's peer credentials name another user.
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::syscall(SYS_setresuid, 65534, 65534, 65534) != 0 || ::listen(fd, 4) != 0)
            ::_exit(2);
        // Signals the parent that the listener is ready.
        char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        // If the start hangs up without sending anything, read returns 0 and the child exits with
        // 0. Any byte, or any error, gives 2 or 3.
        const int client = ::accept(fd, nullptr, nullptr);
        char received = 0;
        const ssize_t count = client < 0 ? -1 : ::read(client, &received, 1);
        ::_exit(count == 0 ? 0 : 3);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    // The start refuses to send its file and ends with 1.
    const Finished start = runViewer({env.writeFile(env.root() + "/a.zdm", kForm)});
    EXPECT_EQ(start.status, 1);
    EXPECT_TRUE(start.errors.contains("belongs to another user; nothing was sent")) << start.errors.constData();
    int status = 0;
    ASSERT_EQ(::waitpid(listener, &status, 0), listener);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the listener read nothing before the start hung up";
}

TEST(InstanceProcesses, TerminationEndsTheInstanceAsExitDoesAndGivesTheDesktopUp)
{
    testing_support::TestEnvironment env;
    const QString folder = usePrivateRuntimeFolder(env);
    // Both signals are tried, each on a new viewer.
    for (const int signal : {SIGTERM, SIGINT}) {
        QProcess viewer;
        viewer.start(testing_support::TestEnvironment::builtProgram("ZoViewerSvr"), {env.writeFile(env.root() + "/a.zdm", kForm)});
        ASSERT_TRUE(waitUntilServing(viewer));
        ::kill(pid_t(viewer.processId()), signal);
        ASSERT_TRUE(viewer.waitForFinished(20000)) << signal;
        EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(viewer.exitCode(), 0);
        // The socket file is removed on the way out.
        EXPECT_FALSE(QFileInfo::exists(folder + "/ZoViewerSvrClass.socket"));
        instance::Lock lock(folder);
        QString error;
        // The lock is free for the next instance.
        EXPECT_EQ(lock.take(&error), instance::Lock::Outcome::Taken);
    }
}

namespace {

// A later start, run by the test's own program while it stands in a dialog or a print job.
struct LaterStart {
    // A program started from inside the test, for example from a dialog answerer or a print
    // callback.
    QProcess program;
    void start(const QStringList& parameters)
    {
        program.start(testing_support::TestEnvironment::builtProgram("ZoViewerSvr"), parameters);
    }
    // Serves this process's events until the start ends or `ms` pass; whether it ended.
    bool endsWithin(int ms)
    {
        return serveUntil([this] { return program.state() == QProcess::NotRunning; }, ms);
    }
    // -1 when the program did not exit normally, such as after a crash or a kill.
    int status() const { return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1; }
};

}  // namespace

TEST(HandOver, AStartThatPrintsTakesNoFileAndALaterStartOpensItsOwnWindow)
{
    testing_support::TestEnvironment env;
    usePrivateRuntimeFolder(env);
    RecordingFormsLibrary library;
    RecordingPrinters printers(env, library, {"Office"});
    const QString other = env.writeFile(env.root() + "/other.zdm", kForm);
    LaterStart later;
    bool servingWhilePrinting = false;
    // While the printing start prints its page, a later start runs. It must become the instance
    // itself and open its own window.
    library.onPrintPage = [&](std::uint32_t) {
        later.start({other});
        servingWhilePrinting = waitUntilServing(later.program);
    };
    CZoViewerSvrApp printing({"/p", "/forms/Case.zdm"});
    // A printing start does not go on running after the job.
    EXPECT_FALSE(printing.InitInstance());
    EXPECT_EQ(printing.ExitInstance(), 0);
    // Exactly one page of form 100 was printed.
    EXPECT_EQ(library.take().filter("ufPrintPage"), QStringList{"ufPrintPage 100 1"});
    EXPECT_TRUE(servingWhilePrinting) << "the later start is the instance, with the file in its window";

    // A further start hands its file over to the later start, which stays running.
    const Finished handedOver = runViewer({other});
    EXPECT_EQ(handedOver.status, 0) << handedOver.errors.constData();
    EXPECT_EQ(later.program.state(), QProcess::Running);
    later.program.kill();
    later.program.waitForFinished(10000);
}

namespace {

struct HandOverDuringStartUp {
    const char* name;
    // The case's name in each failure message and in the test's name.
    bool withFile;   // else the later start only asks to raise the instance
};

class HandOverWhileTheFirstStartsErrorShows : public ::testing::TestWithParam<HandOverDuringStartUp> {};

}  // namespace

TEST_P(HandOverWhileTheFirstStartsErrorShows, IsAnsweredOnceTheErrorIsAndAFileOpensThen)
{
    testing_support::TestEnvironment env;
    usePrivateRuntimeFolder(env);
    const QString damaged = env.writeFile(env.root() + "/damaged.zdm", "not a form");
    const QString other = env.writeFile(env.root() + "/other.zdm", kForm);
    const bool withFile = GetParam().withFile;
    LaterStart later;
    bool endedDuringTheBox = true;
    // The answerer runs while the first start's error box for the damaged file is shown. It starts
    // a later program and waits up to 3 s for it to end.
    ui::installTestAnswerer([&](const ui::DialogEvent&) {
        later.start(withFile ? QStringList{other} : QStringList{});
        endedDuringTheBox = later.endsWithin(3000);
        // Returns None, a result with no button pressed.
        return ui::Button::None;
    });
    CZoViewerSvrApp first({damaged});
    // The first start shows its error here; the answerer runs during this call.
    const bool running = first.InitInstance();
    ui::removeTestAnswerer();
    EXPECT_FALSE(endedDuringTheBox) << "no answer while the box stood";
    EXPECT_EQ(running, withFile) << "the program goes on only for a file handed over";
    // Once the box has gone, the later start is answered and ends.
    EXPECT_TRUE(later.endsWithin(60000));
    const QByteArray errors = later.program.readAllStandardError();
    EXPECT_EQ(later.status(), withFile ? 0 : 1) << errors.constData();
    // A start that only asks to raise the instance learns that it ended and reports this.
    EXPECT_EQ(errors, withFile ? QByteArray() : "ZoViewerSvr: the viewer ended as it started\n");
    EXPECT_EQ(openPathsOf(first), withFile ? QStringList{other} : QStringList());
    EXPECT_EQ(first.m_pMainWnd->isVisible(), withFile);
    // The first start's own file did not open, so it exits with 1 even when it served a hand-over.
    EXPECT_EQ(first.ExitInstance(), 1) << "its own file did not open";
}

// Each instantiation is named from its case's name field.
INSTANTIATE_TEST_SUITE_P(Starts, HandOverWhileTheFirstStartsErrorShows,
                         ::testing::Values(HandOverDuringStartUp{"WithAFile", true}, HandOverDuringStartUp{"RaiseOnly", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HandOver, ADocumentPrintedForTheDesktopStaysOpenWhenItIsAlsoHandedOverForViewing)
{
    testing_support::TestEnvironment env;
    usePrivateRuntimeFolder(env);
    RecordingFormsLibrary library;
    RecordingPrinters printers(env, library, {"Office"});
    CZoViewerSvrApp instance({});
    ASSERT_TRUE(instance.InitInstance());
    CCommandLineInfo print;
    print.m_nShellCommand = CCommandLineInfo::FilePrint;
    print.m_strFileName = QStringLiteral("/forms/Case.zdm");
    Finished handedOver;
    // During the print, the same file is also handed over for viewing.
    library.onPrintPage = [&](std::uint32_t) { handedOver = runViewer({print.m_strFileName}); };
    EXPECT_TRUE(instance.OnShellRequest(print));
    EXPECT_EQ(handedOver.status, 0) << handedOver.errors.constData();
    // Because it was handed over, the document stays open after the print.
    EXPECT_EQ(openPathsOf(instance), QStringList{print.m_strFileName});

    library.onPrintPage = {};
    // Printing again without a hand-over leaves the document that is already open in place.
    EXPECT_TRUE(instance.OnShellRequest(print));
    EXPECT_EQ(openPathsOf(instance), QStringList{print.m_strFileName}) << "printed again, and still open";
    instance.ExitInstance();
}
