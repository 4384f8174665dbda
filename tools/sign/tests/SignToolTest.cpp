// tandrel-sign: keys, signatures beside files that bind each file to its name and offer, and
// verification against the trusted keys.

#include "tools/sign/SignTool.h"

#include "platform/registry/Registry.h"
#include "platform/testing/RegistryFixture.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/trust/Ed25519.h"
#include "platform/trust/SignedStatement.h"
#include "platform/trust/TrustedKeys.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testing_support::TestEnvironment;

namespace {

// What one in-process run of the tool gave: its exit status and all it wrote to standard output
// and standard error.
struct ToolRun {
    int status;
    QString out;
    QString err;
};

// Runs the tool inside the test process with both streams written into strings. The flushes are
// needed because QTextStream buffers its output, so without them the copies returned could still
// be empty or short.
ToolRun signTool(const QStringList& arguments)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int status = runSignTool(arguments, outStream, errStream);
    outStream.flush();
    errStream.flush();
    return {status, out, err};
}

// A program of the build with its standard output; the exit status in `status`.
QByteArray runProgram(const QString& name, const QStringList& arguments, int& status)
{
    QProcess process;
    process.start(TestEnvironment::builtProgram(name), arguments);
    process.waitForFinished(30'000);
    // A crashed program gives -1, so a crash can't pass for any exit code the tests expect.
    status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

// Each test gets a fresh TestEnvironment. `key` names a key file that is not made yet, and
// `package` is a small file with a CRLF line ending, written in SetUp, for the tests to sign.
class SignToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        key = env.root() + QStringLiteral("/release.key");
        package = env.writeFile(env.root() + QStringLiteral("/update.brisk"), "RegWriteString x\r\n");
    }

    // Makes a key with the tool and trusts its public key line under `name`, returning that line.
    // keygen prints the line with a newline after it, so the line is trimmed before it is stored
    // or compared.
    QString trustNewKey(const QString& file, const QString& name)
    {
        const ToolRun made = signTool({QStringLiteral("keygen"), file});
        EXPECT_EQ(made.status, 0) << made.err.toStdString();
        trust(name, made.out.trimmed().toLatin1());
        return made.out.trimmed();
    }

    // Stores the line as a REG_SZ value named `name` under the machine's trusted-keys key in
    // HKEY_LOCAL_MACHINE, where verify looks for trusted keys.
    static void trust(const QString& name, const QByteArray& line)
    {
        testing_support::storeValue(registry::HKEY_LOCAL_MACHINE, trust::TrustedKeysKey, name, registry::REG_SZ, line);
    }

    TestEnvironment env;
    QString key;
    QString package;
};

// Runs the built programs as separate processes. It makes a key, trusts it through the registry
// tool, then signs and verifies. It then appends two bytes so the same signature no longer holds
// and verify must exit 1.
TEST_F(SignToolTest, TheWholeRoadThroughThePrograms)
{
    int status = -1;
    const QByteArray publicKey = runProgram(QStringLiteral("tandrel-sign"), {QStringLiteral("keygen"), key}, status).trimmed();
    ASSERT_EQ(status, 0);
    // A public key line is 44 characters: 32 raw key bytes in Base64 take 11 groups of four, with
    // one padding character.
    ASSERT_EQ(publicKey.size(), 44);
    // Trusts the key as an administrator would, with the registry tool writing a value named
    // release.
    runProgram(QStringLiteral("tandrel-reg"),
        {QStringLiteral("add"), QStringLiteral("HKLM\\SOFTWARE\\Tandrel\\DE2000\\TrustedKeys"), QStringLiteral("/v"),
            QStringLiteral("release"), QStringLiteral("/d"), QString::fromLatin1(publicKey)},
        status);
    ASSERT_EQ(status, 0);
    runProgram(QStringLiteral("tandrel-sign"), {QStringLiteral("sign"), key, package}, status);
    EXPECT_EQ(status, 0);
    runProgram(QStringLiteral("tandrel-sign"), {QStringLiteral("verify"), package}, status);
    EXPECT_EQ(status, 0);

    QFile file(package);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("#\n");
    file.close();
    runProgram(QStringLiteral("tandrel-sign"), {QStringLiteral("verify"), package}, status);
    EXPECT_EQ(status, 1);
}

// A package signed with --client and --version binds its bytes, its bare file name (no folder),
// the client code and the version. verify prints each of them, and the same bytes under another
// name are refused.
TEST_F(SignToolTest, APackageIsSignedForItsNameClientCodeAndVersionAndVerifyShowsThem)
{
    trustNewKey(key, QStringLiteral("release"));
    const QString published = env.writeFile(env.root() + QStringLiteral("/update-4.3.0.YRB"), "encoded bytes");
    int status = -1;
    runProgram(QStringLiteral("tandrel-sign"),
               {QStringLiteral("sign"), QStringLiteral("--client"), QStringLiteral("Jub"), QStringLiteral("--version"),
                QStringLiteral("4.3.0"), key, published},
               status);
    ASSERT_EQ(status, 0);
    const std::optional<trust::SignatureFile> written =
        trust::readSignatureFile(TestEnvironment::readFile(published + QStringLiteral(".sig")));
    ASSERT_TRUE(written);
    // The name in the statement is the base name update-4.3.0.YRB, not the full path given on the
    // command line.
    EXPECT_EQ(written->statement,
              trust::statementOf("encoded bytes", QStringLiteral("update-4.3.0.YRB"), QStringLiteral("Jub"), QStringLiteral("4.3.0")));

    const QByteArray shown = runProgram(QStringLiteral("tandrel-sign"), {QStringLiteral("verify"), published}, status);
    EXPECT_EQ(status, 0);
    // verify prints the path and a colon, then one indented line each for the hash, the name, the
    // client code and the version.
    EXPECT_EQ(shown, (published + QStringLiteral(":\n")).toUtf8() + "  sha256 " + written->statement.sha256
                         + "\n  name update-4.3.0.YRB\n  client Jub\n  version 4.3.0\n");

    // The same bytes and signature under another name are another file.
    const QString renamed = env.root() + QStringLiteral("/update-4.4.0.YRB");
    ASSERT_TRUE(QFile::copy(published, renamed));
    ASSERT_TRUE(QFile::copy(published + QStringLiteral(".sig"), renamed + QStringLiteral(".sig")));
    // The copied signature still states update-4.3.0.YRB. verify exits 1 with one line naming the
    // name the file was signed as, and it still prints what the signature states.
    const ToolRun replayed = signTool({QStringLiteral("verify"), renamed});
    EXPECT_EQ(replayed.status, 1);
    EXPECT_EQ(replayed.err, QStringLiteral("tandrel-sign: ") + renamed + QStringLiteral(": it is signed as update-4.3.0.YRB, another file\n"));
    EXPECT_TRUE(replayed.out.contains(QStringLiteral("version 4.3.0"))) << replayed.out.toStdString();
}

// A .sig holding only a bare signature over the bytes, with no name or offer bound, is refused
// with a hint to sign again. Signing again with the tool makes the same file pass.
TEST_F(SignToolTest, AnOldFormSignatureIsRefusedWithHowToSignAgain)
{
    trustNewKey(key, QStringLiteral("release"));
    const QByteArray pem = TestEnvironment::readFile(key);
    // The old form: one signature line over the file's bytes alone, written with the same trusted
    // key, so only the form can make verify fail.
    env.writeFile(package + QStringLiteral(".sig"), trust::toLine(trust::sign(pem, TestEnvironment::readFile(package))) + "\n");
    const ToolRun old = signTool({QStringLiteral("verify"), package});
    EXPECT_EQ(old.status, 1);
    EXPECT_TRUE(old.err.contains(QStringLiteral("old form"))) << old.err.toStdString();
    EXPECT_TRUE(old.err.contains(QStringLiteral("sign it again with tandrel-sign sign (docs/update-packages.md)")))
        << old.err.toStdString();

    ASSERT_EQ(signTool({QStringLiteral("sign"), key, package}).status, 0);
    EXPECT_EQ(signTool({QStringLiteral("verify"), package}).status, 0);
}

// keygen writes the key with mode 0600, and pubkey reads the same line back from it. A second
// keygen on the same path exits 1, names the file, prints nothing on standard output and leaves
// the key's bytes unchanged.
TEST_F(SignToolTest, KeygenMakesAPrivateKeyOnlyItsOwnerReadsAndNeverOverwrites)
{
    const QString line = trustNewKey(key, QStringLiteral("release"));
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(key).constData(), &status), 0);
    // Only the permission bits are compared; the file-type bits of st_mode are masked off.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(signTool({QStringLiteral("pubkey"), key}).out.trimmed(), line);

    const QByteArray before = TestEnvironment::readFile(key);
    const ToolRun again = signTool({QStringLiteral("keygen"), key});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.err.contains(key)) << again.err.toStdString();
    EXPECT_EQ(again.out, QString());
    EXPECT_EQ(TestEnvironment::readFile(key), before);
}

// sign and verify take several files in one run. Each bad case is verified beside the good
// package: an untrusted signer, no .sig at all, and bytes that differ from those signed.
TEST_F(SignToolTest, VerifyHoldsOnlyForTheSignedBytesByATrustedKey)
{
    trustNewKey(key, QStringLiteral("release"));
    const QString second = env.writeFile(env.root() + QStringLiteral("/second.bin"), QByteArray(70'000, '\0'));
    ASSERT_EQ(signTool({QStringLiteral("sign"), key, package, second}).status, 0);
    EXPECT_EQ(signTool({QStringLiteral("verify"), package, second}).status, 0);

    // Signed by a key the machine does not trust.
    const QString foreignKey = env.root() + QStringLiteral("/foreign.key");
    ASSERT_EQ(signTool({QStringLiteral("keygen"), foreignKey}).status, 0);
    const QString foreign = env.writeFile(env.root() + QStringLiteral("/foreign.brisk"), "x");
    ASSERT_EQ(signTool({QStringLiteral("sign"), foreignKey, foreign}).status, 0);

    const QString unsigned_ = env.writeFile(env.root() + QStringLiteral("/unsigned.brisk"), "x");
    const QString truncated = env.writeFile(env.root() + QStringLiteral("/truncated.bin"), QByteArray(70'000, '\0'));
    QFile::copy(second + QStringLiteral(".sig"), truncated + QStringLiteral(".sig"));
    // The copied signature was made for second.bin and 70,000 bytes; the file is now named
    // truncated.bin and holds 69,999 bytes.
    QFile::resize(truncated, 69'999);

    for (const QString& bad : {foreign, unsigned_, truncated}) {
        const ToolRun run = signTool({QStringLiteral("verify"), package, bad});
        EXPECT_EQ(run.status, 1) << bad.toStdString();
        // Exactly one line on standard error: the bad file gets one, and the good package named
        // before it gets none.
        EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(bad)) << run.err.toStdString();
    }
}

// A key made by the openssl command line tool works like one made by keygen. pubkey gives the raw
// public key, and that key can sign and verify once it is trusted.
TEST_F(SignToolTest, KeyMadeByOpenSslsOwnToolsSignsAndIsTrusted)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                                              QStringLiteral("ed25519"), QStringLiteral("-out"), key});
    ASSERT_TRUE(openssl.waitForFinished(30'000));
    ASSERT_EQ(openssl.exitCode(), 0);
    // Its public key as OpenSSL writes it: the raw 32 bytes end the DER form.
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("pkey"), QStringLiteral("-in"), key,
                                              QStringLiteral("-pubout"), QStringLiteral("-outform"), QStringLiteral("DER")});
    ASSERT_TRUE(openssl.waitForFinished(30'000));
    const QByteArray der = openssl.readAllStandardOutput();
    // An Ed25519 public key in DER SubjectPublicKeyInfo form is 44 bytes: a fixed 12-byte prefix,
    // then the 32-byte key.
    ASSERT_EQ(der.size(), 44);

    const ToolRun pub = signTool({QStringLiteral("pubkey"), key});
    ASSERT_EQ(pub.status, 0);
    EXPECT_EQ(pub.out.trimmed().toLatin1(), der.right(32).toBase64());
    trust(QStringLiteral("openssl made"), pub.out.trimmed().toLatin1());
    ASSERT_EQ(signTool({QStringLiteral("sign"), key, package}).status, 0);
    EXPECT_EQ(signTool({QStringLiteral("verify"), package}).status, 0);
}

TEST_F(SignToolTest, BadCommandLinesAndKeys)
{
    const QString notAKey = env.writeFile(env.root() + QStringLiteral("/not.key"), "hello");
    // Malformed command lines exit 2. These include a missing operand, an unknown command,
    // --client without --version, the options in the other order and a package missing after the
    // key. Well-formed lines that fail exit 1: a client code with a tab or an empty one, a file
    // that is no key, a missing key, or a key path in a folder that does not exist.
    const struct {
        QStringList arguments;
        int status;
    } table[] = {
        {{}, 2},
        {{QStringLiteral("keygen")}, 2},
        {{QStringLiteral("keygen"), key, key}, 2},
        {{QStringLiteral("sign"), key}, 2},
        {{QStringLiteral("verify")}, 2},
        {{QStringLiteral("frobnicate"), package}, 2},
        {{QStringLiteral("sign"), QStringLiteral("--client"), QStringLiteral("Jub"), key, package}, 2},
        {{QStringLiteral("sign"), QStringLiteral("--version"), QStringLiteral("4.3.0"), QStringLiteral("--client"),
          QStringLiteral("Jub"), key, package}, 2},
        {{QStringLiteral("sign"), QStringLiteral("--client"), QStringLiteral("Jub"), QStringLiteral("--version"),
          QStringLiteral("4.3.0"), key}, 2},
        {{QStringLiteral("sign"), QStringLiteral("--client"), QStringLiteral("J\tb"), QStringLiteral("--version"),
          QStringLiteral("4.3.0"), key, package}, 1},
        {{QStringLiteral("sign"), QStringLiteral("--client"), QStringLiteral(""), QStringLiteral("--version"),
          QStringLiteral("4.3.0"), key, package}, 1},
        {{QStringLiteral("pubkey"), notAKey}, 1},
        {{QStringLiteral("pubkey"), env.root() + QStringLiteral("/missing.key")}, 1},
        {{QStringLiteral("sign"), notAKey, package}, 1},
        {{QStringLiteral("keygen"), env.root() + QStringLiteral("/no/such/folder.key")}, 1},
    };
    for (const auto& row : table) {
        const ToolRun run = signTool(row.arguments);
        EXPECT_EQ(run.status, row.status) << row.arguments.join(u' ').toStdString();
        // Every row, whether a usage error or a failure, must say something on standard error.
        EXPECT_FALSE(run.err.isEmpty());
    }
    // Several rows name the package, yet none of them may leave a signature beside it.
    EXPECT_FALSE(QFile::exists(package + QStringLiteral(".sig")));
}

}  // namespace
