#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/fs/Files.h"
#include "platform/testing/TestEnvironment.h"
#include "script_engine/CFileEncoder.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileEncoder : public ::testing::Test {
protected:
    // Drive state is reset before each test, so no drive mapping or current folder carries over
    // from another test.
    void SetUp() override { fs::resetDrives(); }

    // host gives a name's path in the folder behind drive C; path gives the same file the way the
    // encoder takes it.
    QString host(const QString& name) const { return QDir(env.drive(u'C')).filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const { env.writeFile(host(name), bytes); }
    QByteArray read(const QString& name) const { return testing_support::TestEnvironment::readFile(host(name)); }
    static QString path(const QString& name) { return QStringLiteral("C:\\") + name; }

    testing_support::TestEnvironment env;
    CFileEncoder encoder;
};

// The byte values 0 to 255 in order, twice, 512 bytes in all, so each value occurs once in each
// half.
QByteArray everyByteTwice()
{
    QByteArray bytes;
    for (int round = 0; round < 2; ++round) {
        for (int b = 0; b < 256; ++b)
            bytes += char(b);
    }
    return bytes;
}

TEST_F(FileEncoder, EncodingSubstitutesEveryByteThroughOnePermutation)
{
    const QByteArray plain = everyByteTwice();
    write("plain.bin", plain);
    encoder.Encrypt(path("plain.bin"), path("encoded.yrb"));
    const QByteArray encoded = read("encoded.yrb");
    ASSERT_EQ(encoded.size(), plain.size());
    EXPECT_NE(encoded, plain);
    // Equal halves show that the output depends only on the byte, not on its position. 256
    // distinct outputs from 256 distinct inputs make the mapping one-to-one, so Decrypt can undo
    // it.
    EXPECT_EQ(encoded.left(256), encoded.mid(256));   // the same byte always becomes the same byte
    EXPECT_EQ(QSet<char>(encoded.cbegin(), encoded.cend()).size(), 256);

    encoder.Decrypt(path("encoded.yrb"), path("decoded.bin"));
    EXPECT_EQ(read("decoded.bin"), plain);
}

TEST_F(FileEncoder, DecodingThenEncodingGivesTheFileBack)
{
    // The explicit length keeps the NUL bytes, where the plain char pointer constructor would stop
    // at the first one.
    const QByteArray bytes("Any bytes \x00\xff\r\n at all", 22);
    write("any.bin", bytes);
    // Decoding first and encoding after shows the two are inverses in this order as well, even for
    // bytes the encoder never produced.
    encoder.Decrypt(path("any.bin"), path("decoded.bin"));
    encoder.Encrypt(path("decoded.bin"), path("again.bin"));
    EXPECT_EQ(read("again.bin"), bytes);
}

TEST_F(FileEncoder, EmptyFileGivesEmptyFile)
{
    write("empty.yrb", {});
    encoder.Decrypt(path("empty.yrb"), path("empty.brs"));
    // An empty source still creates the target, as an empty file.
    EXPECT_TRUE(QFileInfo::exists(host("empty.brs")));
    EXPECT_EQ(read("empty.brs"), QByteArray());
}

TEST_F(FileEncoder, LongerTargetIsReplacedEntirely)
{
    write("short.bin", "abc");
    write("target.bin", QByteArray(1000, 'x'));
    // The 1000-byte target is cut to the 3 bytes written, not merely overwritten at the front.
    encoder.Encrypt(path("short.bin"), path("target.bin"));
    EXPECT_EQ(read("target.bin").size(), 3);
}

TEST_F(FileEncoder, MissingSourceRaises)
{
    try {
        encoder.Decrypt(path("missing.yrb"), path("out.brs"));
        FAIL() << "no error";
    } catch (const rt::RuntimeError& error) {
        EXPECT_EQ(error.number(), rt::err::FileNotFound);
    }
}

TEST_F(FileEncoder, TargetThatCannotBeWrittenRaises)
{
    write("plain.bin", "abc");
    QDir(env.drive(u'C')).mkpath(QStringLiteral("folder"));
    // A folder as target and an empty path as target each raise a run-time error.
    EXPECT_THROW(encoder.Encrypt(path("plain.bin"), path("folder")), rt::RuntimeError);
    EXPECT_THROW(encoder.Encrypt(path("plain.bin"), QString()), rt::RuntimeError);
}

// A target that is the source itself, by another spelling, a link or a second hard link, is
// refused, and the source keeps its bytes.
TEST_F(FileEncoder, TargetThatIsTheSourceIsRefused)
{
    write("plain.bin", "abc");
    // A symbolic link and a second hard link to the source, both made on the host side.
    ASSERT_TRUE(QFile::link(host("plain.bin"), host("link.bin")));
    ASSERT_EQ(::link(QFile::encodeName(host("plain.bin")).constData(), QFile::encodeName(host("hard.bin")).constData()), 0);
    // Six spellings are each refused with a message that quotes the target as given: the drive
    // path, a lower-case drive with an upper-case name, a path with a "." segment, both links and
    // the host path.
    for (const QString& target : {path("plain.bin"), u"c:\\PLAIN.BIN"_qs, u"C:\\.\\plain.bin"_qs, path("link.bin"),
                                  path("hard.bin"), host("plain.bin")}) {
        SCOPED_TRACE(target.toStdString());
        try {
            encoder.Encrypt(path("plain.bin"), target);
            ADD_FAILURE() << "no error";
        } catch (const rt::RuntimeError& error) {
            EXPECT_EQ(error.description(), u"Path/File access error: "_qs + target + u" is the source itself"_qs);
        }
        // Checked after each attempt, so a write begun before the refusal would show here.
        EXPECT_EQ(read("plain.bin"), "abc");
    }
}

// An existing empty target (the private temporary file made for a decoded script) is written in
// place: it stays the same file, and never is a second file made for the content.
TEST_F(FileEncoder, EmptyTargetIsWrittenInPlace)
{
    write("plain.bin", "secret");
    const QString temp = fs::toHostPath(fs::createTempFile(QStringLiteral("C:\\"), QStringLiteral("DSK")));
    // Gives the file's inode number, or 0 when stat fails. An unchanged inode shows the encoder
    // wrote into the same file rather than putting a new one in its place.
    const auto inode = [&temp] {
        struct stat status {};
        return ::stat(QFile::encodeName(temp).constData(), &status) == 0 ? status.st_ino : ino_t(0);
    };
    const ino_t before = inode();
    encoder.Encrypt(path("plain.bin"), temp);
    EXPECT_EQ(inode(), before);
    // Decoding the temporary file back shows the content landed in it.
    encoder.Decrypt(temp, path("back.bin"));
    EXPECT_EQ(read("back.bin"), "secret");
}

// The decoded copy of a script goes into a private temporary file and must stay private.
TEST_F(FileEncoder, TargetKeepsThePermissionsOfTheFileItReplaces)
{
    write("plain.bin", "secret");
    // This time the temporary file is passed in its drive form, not as a host path.
    const QString temp = fs::createTempFile(QStringLiteral("C:\\"), QStringLiteral("DSK"));
    encoder.Encrypt(path("plain.bin"), temp);
    const QFileInfo info(fs::toHostPath(temp));
    EXPECT_EQ(info.size(), 6);
    // No read or write bit for group or others is set on the written file.
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

}  // namespace
