// The Debian package that cpack makes of the installed tree: it holds the boot-time RunOnce
// service, and its maintainer scripts enable the service when the package is configured and
// forget it when the package is purged (tried on the package's files unpacked into a folder that
// stands for the machine's root, as dpkg does with DPKG_ROOT).

#include "platform/testing/TestEnvironment.h"

#include <QDir>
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

    const QString root = env.root() + QStringLiteral("/machine");
    ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), *deb, root}, env.root()).status, 0);
    const QStringList lines =
        QString::fromUtf8(TestEnvironment::readFile(root + QStringLiteral("/usr/lib/systemd/system/") + Unit)).split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("ExecStart=/usr/bin/tandrel-runonce"))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Type=oneshot")));
}

TEST_F(Package, ConfiguringEnablesTheBootServiceAndPurgingForgetsIt)
{
    const QString root = env.root() + QStringLiteral("/machine");
    const QString control = env.root() + QStringLiteral("/control");
    ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), *deb, root}, env.root()).status, 0);
    ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-e"), *deb, control}, env.root()).status, 0);
    for (const QString& script : {QStringLiteral("postinst"), QStringLiteral("postrm")})
        EXPECT_TRUE(QFileInfo(control + u'/' + script).isExecutable()) << script.toStdString();

    const QString wanted = root + QStringLiteral("/etc/systemd/system/multi-user.target.wants/") + Unit;
    const Ran configured = maintainerScript(control, QStringLiteral("postinst"), QStringLiteral("configure"), root);
    EXPECT_EQ(configured.status, 0) << configured.out.toStdString();
    // The link is the machine's own, inside its root.
    EXPECT_EQ(QFileInfo(wanted).symLinkTarget(), QStringLiteral("/usr/lib/systemd/system/") + Unit);

    const Ran removed = maintainerScript(control, QStringLiteral("postrm"), QStringLiteral("remove"), root);
    EXPECT_EQ(removed.status, 0) << removed.out.toStdString();
    const Ran purged = maintainerScript(control, QStringLiteral("postrm"), QStringLiteral("purge"), root);
    EXPECT_EQ(purged.status, 0) << purged.out.toStdString();
    EXPECT_FALSE(QFileInfo(wanted).isSymLink());
    EXPECT_FALSE(QFileInfo(root + QStringLiteral("/etc/systemd/system/") + Unit).isSymLink()) << "a mask is left";
}

}  // namespace
