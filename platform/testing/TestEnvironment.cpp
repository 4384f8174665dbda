/*
 * Builds a folder tree for one test and points the program at it through environment variables.
 * The constructor makes the tree inside a QTemporaryDir and sets the variables, then runs
 * startAfresh and fs::resetDrives. The destructor runs startAfresh again and restores the working
 * folder saved at construction. Each path getter derives its location from the temporary folder.
 * The file helpers and builtProgram throw std::runtime_error when they fail.
 */
#include "platform/testing/TestEnvironment.h"

#include "platform/com/Com.h"
#include "platform/fs/Drives.h"
#include "platform/print/DeviceContexts.h"
#include "platform/print/Printers.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace testing_support {

namespace {

// Drops what the process read from the previous environment.
void startAfresh()
{
    registry::reconnect();
    com::unregisterAllBuiltinClasses();
    ui::removeTestAnswerer();
    print::deleteAllDCs();
    print::forgetCurrentPrinter();
}

}  // namespace

// The working folder is read before anything runs, so the destructor can restore it even after a
// test changes it.
TestEnvironment::TestEnvironment() : workingFolder_(QDir::currentPath())
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder for the test");
    QDir root(dir_.path());
    for (const char* sub : {"c", "d", "temp", "windows", "printers"})
        root.mkpath(QString::fromLatin1(sub));
    qputenv("TANDREL_REGISTRY", registryFile().toLocal8Bit());
    // Where a test takes the machine's and the user's stores apart, both stay in its folder.
    qputenv("TANDREL_MACHINE_REGISTRY", root.filePath(QStringLiteral("machine/registry.db")).toLocal8Bit());
    // For example "C=<root>/c;D=<root>/d", each letter paired with the host folder drive() gives
    // for it.
    qputenv("TANDREL_DRIVES", QStringLiteral("C=%1;D=%2").arg(drive('C'), drive('D')).toLocal8Bit());
    qputenv("TEMP", tempFolder().toLocal8Bit());
    qputenv("TANDREL_WINDIR", root.filePath(QStringLiteral("windows")).toLocal8Bit());
    qputenv("TANDREL_PRINTERS_DIR", printersFolder().toLocal8Bit());
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("xdg")).toLocal8Bit());
    // Runs only after every variable is set, so any state built from here on uses this test's
    // paths.
    startAfresh();
    fs::resetDrives();
}

TestEnvironment::~TestEnvironment()
{
    startAfresh();
    QDir::setCurrent(workingFolder_);
}

QString TestEnvironment::root() const { return dir_.path(); }

QString TestEnvironment::drive(QChar letter) const
{
    // The letter is lower-cased, so 'C' and 'c' both give <root>/c; letters other than C and D
    // give folders that were never made.
    return QDir(dir_.path()).filePath(QString(letter.toLower()));
}

QString TestEnvironment::registryFile() const { return QDir(dir_.path()).filePath(QStringLiteral("registry.db")); }

QString TestEnvironment::tempFolder() const { return QDir(dir_.path()).filePath(QStringLiteral("temp")); }

QString TestEnvironment::printersFolder() const { return QDir(dir_.path()).filePath(QStringLiteral("printers")); }

QString TestEnvironment::writeFile(const QString& hostPath, const QByteArray& content) const
{
    // mkpath's result is not checked; a folder that could not be made shows up as the open
    // failing.
    QDir().mkpath(QFileInfo(hostPath).absolutePath());
    QFile file(hostPath);
    // A short write fails just as a failed open does.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + hostPath.toStdString());
    return hostPath;
}

QByteArray TestEnvironment::readFile(const QString& hostPath)
{
    QFile file(hostPath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + hostPath.toStdString());
    return file.readAll();
}

QString TestEnvironment::builtProgram(const QString& name)
{
    const QString buildDir = qEnvironmentVariable("TANDREL_BUILD_DIR");
    // The name is a file-name filter over executables anywhere below the build folder; the first
    // match is taken.
    QDirIterator it(buildDir, {name}, QDir::Files | QDir::Executable, QDirIterator::Subdirectories);
    if (!it.hasNext())
        throw std::runtime_error("built program not found: " + name.toStdString());
    return it.next();
}

}  // namespace testing_support
