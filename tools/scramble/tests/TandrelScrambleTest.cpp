// tandrel-scramble end to end: the built tool on real files.

#include "batch/cEncription.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/text/Ansi.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// status -1 with empty errors is what run gives back when the tool did not finish in time.
struct Outcome {
    int status = -1;
    QString errors;
};

class TandrelScrambleTest : public ::testing::Test {
protected:
    testing_support::TestEnvironment env;

    QString path(const QString& name) const { return QDir(env.root()).filePath(name); }
    // Writes the file under the environment root; the tests use the result as that file's path.
    QString write(const QString& name, const QByteArray& content) const { return env.writeFile(path(name), content); }

    // On a 30 s timeout the tool is killed and a default Outcome returned. Its status -1 then
    // fails any status check.
    static Outcome run(const QStringList& arguments)
    {
        QProcess tool;
        tool.start(testing_support::TestEnvironment::builtProgram(QStringLiteral("tandrel-scramble")), arguments);
        if (!tool.waitForFinished(30000)) {
            tool.kill();
            tool.waitForFinished(5000);
            return {};
        }
        return {tool.exitCode(), QString::fromLocal8Bit(tool.readAllStandardError())};
    }
};

TEST_F(TandrelScrambleTest, ScramblesAndGivesBackTheFile)
{
    const QString hello = write(QStringLiteral("hello.txt"), "Hello, World!");
    const QString scrambled = path(QStringLiteral("s.txt"));
    const QString back = path(QStringLiteral("back.txt"));
    // The fixed key 7 makes the scrambled bytes fixed, so they can be compared exactly. The decode
    // below is given no key at all.
    ASSERT_EQ(run({QStringLiteral("-k"), QStringLiteral("7"), hello, scrambled}).status, 0);
    EXPECT_EQ(env.readFile(scrambled), QByteArray("L>e?e* rw wOa*aiR!s"));
    // Decoding without -c uses the empty client code, the same one the scramble used.
    ASSERT_EQ(run({QStringLiteral("-d"), scrambled, back}).status, 0);
    EXPECT_EQ(env.readFile(back), QByteArray("Hello, World!"));
}

TEST_F(TandrelScrambleTest, ClientCodeAndEnvelope)
{
    const QString plain = write(QStringLiteral("data.txt"), "<DATA>A</DATA>");
    const QString scrambled = path(QStringLiteral("s.txt"));
    // -k7 checks that the value may also be attached to the option.
    ASSERT_EQ(run({QStringLiteral("-k7"), QStringLiteral("-c"), QStringLiteral("AB"), QStringLiteral("-e"), plain,
                   scrambled})
                  .status,
              0);
    EXPECT_EQ(env.readFile(scrambled), QByteArray("<QUORIMPORT DU=\"ABX\"><*-nA }2%IU;B_4Ch<U.^Ym*aiR!s</QUORIMPORT>"));
    // The decode is given ABX, not the AB used when scrambling, and it succeeds.
    ASSERT_EQ(run({QStringLiteral("-d"), QStringLiteral("-c"), QStringLiteral("ABX"), scrambled,
                   path(QStringLiteral("back.txt"))})
                  .status,
              0);
    EXPECT_EQ(env.readFile(path(QStringLiteral("back.txt"))), QByteArray("<DATA>A</DATA>"));

    const Outcome otherClient = run({QStringLiteral("-d"), QStringLiteral("-c"), QStringLiteral("XYZ"), scrambled,
                                     path(QStringLiteral("other.txt"))});
    // With another code the decode fails with status 1. Because the target is written only on
    // success, no file appears.
    EXPECT_EQ(otherClient.status, 1);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("other.txt"))));
}

TEST_F(TandrelScrambleTest, EveryByteOfTheCodePageOutsideItsEuroBlockRoundTrips)
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte) {
        // Skips 0x80 to 0x9F, the block the test's name leaves out. That leaves 224 bytes.
        if (byte < 0x80 || byte >= 0xA0)
            all += char(byte);
    }
    const QString plain = write(QStringLiteral("all.bin"), all);
    // A small key and both ends of the 16-bit range.
    for (const char* key : {"1", "-32768", "32767"}) {
        ASSERT_EQ(run({QStringLiteral("-k"), QString::fromLatin1(key), plain, path(QStringLiteral("s.bin"))}).status, 0);
        ASSERT_EQ(run({QStringLiteral("-d"), path(QStringLiteral("s.bin")), path(QStringLiteral("back.bin"))}).status, 0);
        EXPECT_EQ(env.readFile(path(QStringLiteral("back.bin"))), all) << key;
    }
}

TEST_F(TandrelScrambleTest, EmptyFileStaysEmpty)
{
    const QString empty = write(QStringLiteral("empty.txt"), {});
    // No -k means key 0. Empty input must still give an empty scrambled file and an empty result.
    ASSERT_EQ(run({empty, path(QStringLiteral("s.txt"))}).status, 0);
    EXPECT_EQ(env.readFile(path(QStringLiteral("s.txt"))), QByteArray());
    ASSERT_EQ(run({QStringLiteral("-d"), path(QStringLiteral("s.txt")), path(QStringLiteral("back.txt"))}).status, 0);
    EXPECT_EQ(env.readFile(path(QStringLiteral("back.txt"))), QByteArray());
}

TEST_F(TandrelScrambleTest, ResultThatTheCodePageCannotCarryIsRefused)
{
    // "Š" is U+0160: its low byte is printable, so it scrambles into another U+01xx character.
    cEncription scrambler;
    // Key 7 is checked in process first: if the scrambled character could be carried by the page,
    // the tool test below would prove nothing.
    const QString scrambled = scrambler.Encript(QStringLiteral("\u0160"), 7, {}, false);
    ASSERT_NE(text::fromAnsi(text::toAnsi(scrambled)), scrambled) << "the key must give a character outside the page";

    // In Windows-1252 the byte 0x8A reads as U+0160, so the tool scrambles the same character as
    // above and must refuse the result.
    const QString source = write(QStringLiteral("caron.txt"), "\x8a");
    const QString target = path(QStringLiteral("s.txt"));
    const Outcome outcome = run({QStringLiteral("-k"), QStringLiteral("7"), source, target});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(outcome.errors.contains(source) && outcome.errors.contains(target)) << outcome.errors.toStdString();
    // A refused result leaves no target behind, not even an empty one.
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(TandrelScrambleTest, FailuresNameBothFilesAndCreateNoTarget)
{
    const QString tooShort = write(QStringLiteral("short.txt"), "abcdef");
    const QString good = write(QStringLiteral("good.txt"), "text");
    const struct {
        const char* what;
        QStringList arguments;
        QString target;
    } table[] = {
        {"not scrambled", {QStringLiteral("-d"), tooShort}, path(QStringLiteral("out1.txt"))},
        {"missing source", {path(QStringLiteral("missing.txt"))}, path(QStringLiteral("out2.txt"))},
        {"target folder missing", {good}, path(QStringLiteral("no/such/out3.txt"))},
    };
    for (const auto& row : table) {
        const Outcome outcome = run(row.arguments + QStringList{row.target});
        EXPECT_EQ(outcome.status, 1) << row.what;
        // The target is appended to each row, so the row's last argument is its source. The
        // message must name both files.
        EXPECT_TRUE(outcome.errors.contains(row.arguments.last()) && outcome.errors.contains(row.target))
            << row.what << ": " << outcome.errors.toStdString();
        EXPECT_FALSE(QFile::exists(row.target)) << row.what;
    }
}

TEST_F(TandrelScrambleTest, WrongCommandLines)
{
    const QString a = write(QStringLiteral("a.txt"), "text");
    const QString b = path(QStringLiteral("b.txt"));
    const QStringList table[] = {
        {},
        {a},
        {a, b, b},
        {QStringLiteral("-d"), QStringLiteral("-k"), QStringLiteral("7"), a, b},
        {QStringLiteral("-d"), QStringLiteral("-e"), a, b},
        {QStringLiteral("-k"), QStringLiteral("seven"), a, b},
        {QStringLiteral("-k"), QStringLiteral("32768"), a, b},
        {QStringLiteral("-x"), a, b},
    };
    for (const QStringList& arguments : table) {
        EXPECT_EQ(run(arguments).status, 2) << arguments.join(u' ').toStdString();
        // No wrong command line may create the target.
        EXPECT_FALSE(QFile::exists(b));
    }
}

}  // namespace
