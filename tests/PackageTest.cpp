// The Debian package that cpack makes of the installed tree: a utility with its copyright file and
// stripped programs and libraries, holding the boot-time RunOnce service. Its maintainer scripts
// enable the service when the package is configured, forget it when the package is purged, and
// delete the machine's registry store with a purge only (tried on the package's files unpacked
// into a folder that stands for the machine's root, as dpkg does with DPKG_ROOT).

#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using testing_support::TestEnvironment;

constexpr int WaitMs = 300000;
const QString Unit = QStringLiteral("tandrel-runonce.service");

struct Ran {
    int status = -1;
    QString out;
};

Ran run(const QString& program, const QStringList& arguments, const QString& folder,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(WaitMs)) << program.toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

// One package serves every check: making it is the slow part.
class Package : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        const Ran made = run(QStringLiteral(CPACK_COMMAND),
                             {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                              QStringLiteral(BUILD_DIR "/CPackConfig.cmake")},
                             folder->path());
        const QStringList debs = QDir(folder->path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
        if (made.status != 0 || debs.size() != 1)
            std::fprintf(stderr, "%s\n", qPrintable(made.out));
        else
            deb = new QString(folder->filePath(debs.first()));
    }
    static void TearDownTestSuite()
    {
        delete deb;
        deb = nullptr;
        delete folder;
    }

    void SetUp() override { ASSERT_TRUE(deb); }

    // Runs a maintainer script of the package as dpkg would, on the machine `root` stands for.
    static Ran maintainerScript(const QString& control, const QString& script, const QString& argument, const QString& root)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DPKG_ROOT"), root);
        environment.insert(QStringLiteral("DPKG_MAINTSCRIPT_PACKAGE"), QStringLiteral("tandrel"));
        return run(control + u'/' + script, {argument}, root, environment);
    }

    // The package's files (dpkg-deb -x) or its control files (-e) in a folder of the test's.
    QString unpacked(const QString& how, const QString& name) const
    {
        const QString into = env.root() + u'/' + name;
        const Ran unpacking = run(QStringLiteral("dpkg-deb"), {how, *deb, into}, env.root());
        EXPECT_EQ(unpacking.status, 0) << unpacking.out.toStdString();
        return into;
    }

    TestEnvironment env;
    static inline QTemporaryDir* folder = nullptr;
    static inline QString* deb = nullptr;
};

TEST_F(Package, HoldsTheBootServiceBesideItsProgram)
{
    const Ran listing = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), *deb}, env.root());
    ASSERT_EQ(listing.status, 0) << listing.out.toStdString();
    EXPECT_TRUE(listing.out.contains(QStringLiteral(" ./usr/lib/systemd/system/") + Unit + u'\n')) << listing.out.toStdString();
    EXPECT_TRUE(listing.out.contains(QStringLiteral(" ./usr/bin/tandrel-runonce\n"))) << listing.out.toStdString();

    const QString root = unpacked(QStringLiteral("-x"), QStringLiteral("machine"));
    const QStringList lines =
        QString::fromUtf8(TestEnvironment::readFile(root + QStringLiteral("/usr/lib/systemd/system/") + Unit)).split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("ExecStart=/usr/bin/tandrel-runonce"))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Type=oneshot")));
}

// The machine's registry store outlives a removal, which may be followed by a reinstallation,
// but not a purge.
TEST_F(Package, ConfiguringEnablesTheBootServiceAndPurgingForgetsItAndTheRegistryStore)
{
    const QString root = unpacked(QStringLiteral("-x"), QStringLiteral("machine"));
    const QString control = unpacked(QStringLiteral("-e"), QStringLiteral("control"));
    for (const QString& script : {QStringLiteral("postinst"), QStringLiteral("postrm")})
        EXPECT_TRUE(QFileInfo(control + u'/' + script).isExecutable()) << script.toStdString();

    const QString wanted = root + QStringLiteral("/etc/systemd/system/multi-user.target.wants/") + Unit;
    const Ran configured = maintainerScript(control, QStringLiteral("postinst"), QStringLiteral("configure"), root);
    EXPECT_EQ(configured.status, 0) << configured.out.toStdString();
    // The link is the machine's own, inside its root.
    EXPECT_EQ(QFileInfo(wanted).symLinkTarget(), QStringLiteral("/usr/lib/systemd/system/") + Unit);

    const QString store = env.writeFile(root + QStringLiteral("/var/lib/tandrel/registry.db"), "store");
    const Ran removed = maintainerScript(control, QStringLiteral("postrm"), QStringLiteral("remove"), root);
    EXPECT_EQ(removed.status, 0) << removed.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(store));
    const Ran purged = maintainerScript(control, QStringLiteral("postrm"), QStringLiteral("purge"), root);
    EXPECT_EQ(purged.status, 0) << purged.out.toStdString();
    EXPECT_FALSE(QFileInfo(wanted).isSymLink());
    EXPECT_FALSE(QFileInfo(root + QStringLiteral("/etc/systemd/system/") + Unit).isSymLink()) << "a mask is left";
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/var/lib/tandrel")));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/var/lib")).isDir()) << "only the package's own folder goes";
}

// A utility, with its copyright file, whose programs and libraries carry no debugging information
// or symbol table.
TEST_F(Package, IsAStrippedUtilityWithItsCopyrightFile)
{
    const Ran section = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), *deb, QStringLiteral("Section")}, env.root());
    EXPECT_EQ(section.status, 0);
    EXPECT_EQ(section.out, QStringLiteral("utils\n"));

    const QString root = unpacked(QStringLiteral("-x"), QStringLiteral("machine"));
    const QByteArray copyright = TestEnvironment::readFile(root + QStringLiteral("/usr/share/doc/tandrel/copyright"));
    EXPECT_TRUE(copyright.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        << copyright.toStdString();
    EXPECT_TRUE(copyright.contains("\nLicense: ")) << copyright.toStdString();

    int binaries = 0;
    for (QDirIterator file(root + QStringLiteral("/usr"), QDir::Files, QDirIterator::Subdirectories); file.hasNext();) {
        const QString path = file.next();
        if (!TestEnvironment::readFile(path).startsWith("\x7f" "ELF"))
            continue;
        ++binaries;
        const Ran sections =
            run(QStringLiteral("readelf"), {QStringLiteral("--section-headers"), QStringLiteral("--wide"), path}, env.root());
        EXPECT_EQ(sections.status, 0) << sections.out.toStdString();
        EXPECT_FALSE(sections.out.contains(QStringLiteral(" .debug_"))) << path.toStdString();
        EXPECT_FALSE(sections.out.contains(QStringLiteral(" .symtab "))) << path.toStdString();
    }
    EXPECT_GE(binaries, 24);
}

}  // namespace
