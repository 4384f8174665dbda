/*
 * Checks the fs layer that maps drive-letter paths such as C:\S\a.txt onto host folders of a
 * TestEnvironment. It covers wildcard matching, search and enumeration, attributes, deletes,
 * copies, guarded writes, folders, tree walks and temporary names. The FilesTest fixture builds
 * one small tree under drive C before each test, so every TEST_F and the parameterised
 * PathErrorTest start from the same entries. Most tests compare name lists or rt::err codes read
 * through errorOf, while PathErrorTest checks the full text each error carries.
 */
#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/testing/ErrorNumber.h"
#include "platform/fs/Files.h"
#include "platform/testing/ResourceLimit.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using testing_support::errorOf;
using testing_support::TestEnvironment;

// Keeps the order fs returns, so an EXPECT_EQ against a literal list checks order as well as
// content; the search cases expect case-insensitive order, with a.txt before B.TXT.
QStringList namesOf(const QList<fs::DirEntry>& entries)
{
    QStringList names;
    for (const fs::DirEntry& entry : entries)
        names.append(entry.name);
    return names;
}

class FilesTest : public ::testing::Test {
protected:
    // Runs before every test of this fixture and of PathErrorTest, which derives from it.
    void SetUp() override
    {
        // C:\S holds one of each kind of entry.
        for (const char* name : {"a.txt", "B.TXT", "noext", ".hidden", "ro.txt"})
            env.writeFile(c(QStringLiteral("S/") + QLatin1String(name)), name);
        // Outside lies beside S, so dirlink below leads out of S; tree walks and deletes must
        // leave it alone.
        for (const char* folder : {"S/sub", "S/.hiddendir", "Outside"})
            QDir(env.drive('C')).mkpath(QString::fromLatin1(folder));
        // With no owner write the file counts as read-only; group read stays set so
        // clearAttributes can be shown to leave group bits as they are.
        QFile::setPermissions(c("S/ro.txt"), QFile::ReadOwner | QFile::ReadGroup);
        // lnk leads to a real file, so lookups through it succeed.
        QFile::link(c("S/a.txt"), c("S/lnk"));
        // dead has no target: it is still listed by enumerate, but anything that follows it
        // reports FileNotFound.
        QFile::link(c("S/nothing"), c("S/dead"));
        // A folder reached through this link is reported as a plain entry and is never entered.
        QFile::link(c("Outside"), c("S/dirlink"));
        fs::resetDrives();
    }

    QString c(const QString& rest) const { return env.drive('C') + u'/' + rest; }

    TestEnvironment env;
};

// Matching follows Windows rules rather than plain globbing: case is ignored, '*.*' also matches
// names with no dot, 'report.*' matches report with no extension, and a trailing '.' asks for no
// extension, so 'abc.' matches abc while 'with.dot' fails '*.'. '(', '+' and '[' are literal, so
// x1+2.txt fails 'x(1)+[2].*'.
TEST(Wildcards, MatchAsWindowsMatches)
{
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"report.txt", "*", true},          {"report.txt", "*.txt", true},
        {"REPORT.TXT", "*.txt", true},      {"report.txt", "*.TXT", true},
        {"report.txt.bak", "*.txt", false}, {"noext", "*.*", true},
        {"noext", "*", true},               {".", "*", true},
        {"a.b.c", "*.*", true},             {"report.txt", "rep?rt.*", true},
        {"report", "report.*", true},       {"report.tx", "*.txt", false},
        {"a", "?", true},                   {"ab", "?", false},
        {"noext", "*.", true},              {"with.dot", "*.", false},
        {"abc", "abc.", true},              {"x(1)+[2].txt", "x(1)+[2].*", true},
        {"x1+2.txt", "x(1)+[2].*", false},  {"DSK1F.tmp", "dsk*.TMP", true},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(fs::matchesPattern(QString::fromLatin1(test.name), QString::fromLatin1(test.pattern)), test.matches)
            << test.name << " ~ " << test.pattern;
    }
    // Case folding goes beyond ASCII: the upper-case A with diaeresis matches its lower-case form.
    EXPECT_TRUE(fs::matchesPattern(QStringLiteral("\u00C4rger.txt"), QStringLiteral("\u00E4RGER.*")));
}

TEST_F(FilesTest, SearchFindsPlainFilesAndFoldersOnlyWhenAsked)
{
    // The relative patterns below, S\*.txt and C:S\n*, resolve against this current folder of
    // drive C.
    fs::changeFolder(QStringLiteral("C:\\"));
    using fs::attr::Directory;
    using fs::attr::Normal;
    // Normal lists plain files and links to files, while hidden names, dead links and folders stay
    // out. Adding Directory brings in sub and dirlink, but still no hidden folder, not even by
    // '.h*'. A bare folder path, a drive root or an empty pattern gives nothing. Names match
    // case-insensitively, so C:\s\A.TXT finds a.txt, and '..' is applied first, so sub\.. names S.
    const struct {
        const char* pattern;
        std::uint32_t attributes;
        QStringList names;
    } cases[] = {
        {"C:\\S\\*.txt", Normal, {"a.txt", "B.TXT", "ro.txt"}},
        {"C:\\S\\*", Normal, {"a.txt", "B.TXT", "lnk", "noext", "ro.txt"}},
        {"c:/s/*.*", Normal, {"a.txt", "B.TXT", "lnk", "noext", "ro.txt"}},
        {"C:\\S\\*", Directory, {"a.txt", "B.TXT", "dirlink", "lnk", "noext", "ro.txt", "sub"}},
        {"C:\\S\\*.", Normal, {"lnk", "noext"}},
        {"C:\\S\\?.TXT", Normal, {"a.txt", "B.TXT"}},
        {"S\\*.txt", Normal, {"a.txt", "B.TXT", "ro.txt"}},
        {"C:S\\n*", Normal, {"noext"}},
        {"C:\\s\\A.TXT", Normal, {"a.txt"}},
        {"C:\\S\\ro.txt", Normal, {"ro.txt"}},
        {"C:\\S\\sub", Normal, {}},
        {"C:\\S\\sub", Directory, {"sub"}},
        {"C:\\S\\sub\\..", Directory, {"S"}},
        {"C:\\S\\.hidden", Normal, {}},
        {"C:\\S\\.hiddendir", Directory, {}},
        {"C:\\S\\.h*", Directory, {}},
        {"C:\\S\\dead", Normal, {}},
        {"C:\\S\\", Directory, {}},
        {"C:\\", Directory, {}},
        {"", Directory, {}},
        {"C:\\Nowhere\\*", Directory, {}},
        {"C:\\S\\zzz", Normal, {}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(namesOf(fs::search(QString::fromLatin1(test.pattern), test.attributes)), test.names)
            << test.pattern << " with " << test.attributes;
    }
    // A drive letter with no mapping fails as DeviceUnavailable instead of returning an empty
    // list.
    EXPECT_EQ(errorOf([] { fs::search(QStringLiteral("E:\\*")); }), rt::err::DeviceUnavailable);
}

TEST_F(FilesTest, EnumerationGivesEveryEntryAndNeverALinkAsAFolder)
{
    // Unlike search, enumerate keeps hidden entries and dead links, and it adds '.' and '..'.
    const QList<fs::DirEntry> entries = fs::enumerate(QStringLiteral("C:\\S"));
    QMap<QString, std::uint32_t> byName;
    for (const fs::DirEntry& entry : entries)
        byName.insert(entry.name, entry.attributes);
    using namespace fs::attr;
    // Links never carry Directory, not even dirlink, whose target is a folder; Hidden comes from
    // the leading dot and ReadOnly from the missing owner write bit.
    const QMap<QString, std::uint32_t> expected{
        {".", Directory},       {"..", Directory},         {".hidden", Hidden}, {".hiddendir", Hidden | Directory},
        {"a.txt", Normal},      {"B.TXT", Normal},         {"dead", Normal},    {"dirlink", Normal},
        {"lnk", Normal},        {"noext", Normal},         {"ro.txt", ReadOnly}, {"sub", Directory},
    };
    // A QMap ignores order, so the two checks after it pin '.' and '..' to the front.
    EXPECT_EQ(byName, expected);
    EXPECT_EQ(entries.first().name, QStringLiteral("."));
    EXPECT_EQ(entries.at(1).name, QStringLiteral(".."));

    // The optional pattern also ignores case: *.TXT keeps a.txt.
    EXPECT_EQ(namesOf(fs::enumerate(QStringLiteral("C:\\S"), QStringLiteral("*.TXT"))),
              (QStringList{"a.txt", "B.TXT", "ro.txt"}));
    // A missing folder is PathNotFound, whereas a missing file is FileNotFound in the tests that
    // follow.
    EXPECT_EQ(errorOf([] { fs::enumerate(QStringLiteral("C:\\Nowhere")); }), rt::err::PathNotFound);
}

TEST_F(FilesTest, AttributesComeFromTheModeAndTheName)
{
    using namespace fs::attr;
    // The path is matched case-insensitively against the real names, so RO.TXT under c:\s finds
    // ro.txt.
    EXPECT_EQ(fs::attributes(QStringLiteral("c:\\s\\RO.TXT")), ReadOnly);
    EXPECT_EQ(fs::attributes(QStringLiteral("C:\\S\\a.txt")), Normal);
    EXPECT_EQ(fs::attributes(QStringLiteral("C:\\S\\.hiddendir")), Directory | Hidden);
    // A link to a file reads as Normal, like its target, but a dead link below counts as missing,
    // not as a plain entry.
    EXPECT_EQ(fs::attributes(QStringLiteral("C:\\S\\lnk")), Normal);
    // A drive root reads as a folder, although search with a root pattern finds nothing.
    EXPECT_EQ(fs::attributes(QStringLiteral("C:\\")), Directory);
    EXPECT_EQ(errorOf([] { fs::attributes(QStringLiteral("C:\\S\\none")); }), rt::err::FileNotFound);
    EXPECT_EQ(errorOf([] { fs::attributes(QStringLiteral("C:\\S\\dead")); }), rt::err::FileNotFound);
}

TEST_F(FilesTest, ClearingAttributesGivesTheOwnerWriteAndLeavesLinkTargetsAlone)
{
    fs::clearAttributes(QStringLiteral("C:\\S\\ro.txt"));
    EXPECT_EQ(fs::attributes(QStringLiteral("C:\\S\\ro.txt")), fs::attr::Normal);
    // Only owner write is added: ReadGroup survives and WriteGroup stays off.
    EXPECT_EQ(QFileInfo(c("S/ro.txt")).permissions() & (QFile::ReadGroup | QFile::WriteGroup), QFile::ReadGroup);

    // The link is made before its target exists; the write just after it creates the target, so
    // the link is no longer dead.
    QFile::link(c("S/ro2.txt"), c("S/rolink"));
    env.writeFile(c("S/ro2.txt"), "x");
    QFile::setPermissions(c("S/ro2.txt"), QFile::ReadOwner);
    // Clearing through a link leaves the target as it was, so the target still reads as ReadOnly.
    fs::clearAttributes(QStringLiteral("C:\\S\\rolink"));
    EXPECT_EQ(fs::attributes(QStringLiteral("C:\\S\\ro2.txt")), fs::attr::ReadOnly);

    EXPECT_EQ(errorOf([] { fs::clearAttributes(QStringLiteral("C:\\S\\none")); }), rt::err::FileNotFound);
}

TEST_F(FilesTest, ExistenceTestsTellFilesFromFolders)
{
    // Both checks ignore case, and each answers false for the other kind of entry.
    EXPECT_TRUE(fs::fileExists(QStringLiteral("C:\\S\\A.txt")));
    EXPECT_FALSE(fs::fileExists(QStringLiteral("C:\\S\\sub")));
    EXPECT_TRUE(fs::folderExists(QStringLiteral("C:\\s\\SUB")));
    EXPECT_FALSE(fs::folderExists(QStringLiteral("C:\\S\\a.txt")));
    EXPECT_FALSE(fs::fileExists(QStringLiteral("C:\\S\\none")));
}

TEST_F(FilesTest, DeletesByWildcardOrByName)
{
    // K gets two matching names that differ in case, a hidden match, a non-match and, just below,
    // a folder whose name also matches.
    for (const char* name : {"K/one.log", "K/TWO.LOG", "K/.hidden.log", "K/keep.txt"})
        env.writeFile(c(QString::fromLatin1(name)), "x");
    QDir(env.drive('C')).mkpath(QStringLiteral("K/dir.log"));

    // The pattern passes over the hidden file and the folder, so only one.log and TWO.LOG go.
    fs::deleteFile(QStringLiteral("C:\\k\\*.log"));
    EXPECT_EQ(QDir(c("K")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{".hidden.log", "dir.log", "keep.txt"}));
    // With nothing left to match, the same pattern fails with FileNotFound.
    EXPECT_EQ(errorOf([] { fs::deleteFile(QStringLiteral("C:\\K\\*.log")); }), rt::err::FileNotFound);

    // Naming a hidden file outright deletes it, though the pattern passed over it.
    fs::deleteFile(QStringLiteral("C:\\K\\.HIDDEN.log"));
    EXPECT_FALSE(QFileInfo::exists(c("K/.hidden.log")));

    // A link goes, its target stays.
    fs::deleteFile(QStringLiteral("C:\\S\\lnk"));
    // isSymLink is checked rather than exists, because exists follows the link and is false for a
    // dead link even while it is still there.
    EXPECT_FALSE(QFileInfo(c("S/lnk")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(c("S/a.txt")));
    fs::deleteFile(QStringLiteral("C:\\S\\dead"));
    EXPECT_FALSE(QFileInfo(c("S/dead")).isSymLink());

    // A read-only file is refused and kept, and a folder named as a file counts as not found.
    EXPECT_EQ(errorOf([] { fs::deleteFile(QStringLiteral("C:\\S\\ro.txt")); }), rt::err::PathFileAccessError);
    EXPECT_TRUE(QFileInfo::exists(c("S/ro.txt")));
    EXPECT_EQ(errorOf([] { fs::deleteFile(QStringLiteral("C:\\S\\sub")); }), rt::err::FileNotFound);
    EXPECT_EQ(errorOf([] { fs::deleteFile(QStringLiteral("C:\\S\\none")); }), rt::err::FileNotFound);
}

TEST_F(FilesTest, CopiesReplaceTheTargetWhole)
{
    env.writeFile(c("S/long.txt"), "a much longer old content");
    // The source's five bytes replace all of the longer old content; no tail of the old content
    // may remain.
    fs::copyFile(QStringLiteral("c:\\s\\a.txt"), QStringLiteral("C:\\S\\long.txt"));
    EXPECT_EQ(TestEnvironment::readFile(c("S/long.txt")), QByteArray("a.txt"));

    // A new target is an ordinary new file, not a private temporary one.
    const mode_t oldMask = umask(022);
    fs::copyFile(QStringLiteral("C:\\S\\.hidden"), QStringLiteral("C:\\S\\sub\\New.bin"));
    umask(oldMask);
    EXPECT_EQ(TestEnvironment::readFile(c("S/sub/New.bin")), QByteArray(".hidden"));
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(c("S/sub/New.bin")).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
    // A program copied is still a program.
    ASSERT_EQ(chmod(QFile::encodeName(c("S/a.txt")).constData(), 0755), 0);
    const mode_t programMask = umask(027);
    fs::copyFile(QStringLiteral("C:\\S\\a.txt"), QStringLiteral("C:\\S\\sub\\Program"));
    umask(programMask);
    ASSERT_EQ(stat(QFile::encodeName(c("S/sub/Program")).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0750u);

    // On the source side, a missing name and a folder both count as FileNotFound.
    EXPECT_EQ(errorOf([] { fs::copyFile(QStringLiteral("C:\\S\\none"), QStringLiteral("C:\\S\\x")); }),
              rt::err::FileNotFound);
    EXPECT_EQ(errorOf([] { fs::copyFile(QStringLiteral("C:\\S\\sub"), QStringLiteral("C:\\S\\x")); }),
              rt::err::FileNotFound);
    // A missing target folder is PathNotFound. A read-only target, or a folder as target, is
    // PermissionDenied, and the read-only file keeps its content.
    EXPECT_EQ(errorOf([] { fs::copyFile(QStringLiteral("C:\\S\\a.txt"), QStringLiteral("C:\\No\\x")); }),
              rt::err::PathNotFound);
    EXPECT_EQ(errorOf([] { fs::copyFile(QStringLiteral("C:\\S\\a.txt"), QStringLiteral("C:\\S\\ro.txt")); }),
              rt::err::PermissionDenied);
    EXPECT_EQ(TestEnvironment::readFile(c("S/ro.txt")), QByteArray("ro.txt"));
    EXPECT_EQ(errorOf([] { fs::copyFile(QStringLiteral("C:\\S\\a.txt"), QStringLiteral("C:\\S\\sub")); }),
              rt::err::PermissionDenied);
}

TEST_F(FilesTest, ACopyThatCannotBeWrittenLeavesTheOldTarget)
{
    env.writeFile(c("S/old.txt"), "old content");
    // A file size limit of 0 makes any write of new content fail, so the copy reports
    // PermissionDenied and the old target keeps its content.
    const testing_support::ResourceLimit fullDisk(RLIMIT_FSIZE, 0);
    EXPECT_EQ(errorOf([] { fs::copyFile(QStringLiteral("C:\\S\\a.txt"), QStringLiteral("C:\\S\\old.txt")); }),
              rt::err::PermissionDenied);
    EXPECT_EQ(TestEnvironment::readFile(c("S/old.txt")), QByteArray("old content"));
}

TEST_F(FilesTest, AWriteThatDoesNotFitIsCancelledWithTheSystemsWords)
{
    env.writeFile(c("S/old.txt"), "old content");
    const QByteArray bytes(40000, 'x');   // more than the file's buffer: written at once
    // With a 1000-byte limit, the single 40000-byte write stops short. Four buffered writes of 500
    // bytes make 2000 bytes, which exceed the limit only when they are flushed.
    const testing_support::ResourceLimit fullDisk(RLIMIT_FSIZE, 1000);
    // The expected text is the system's own message for EFBIG, in the local encoding, which is
    // what fs must report in both cases.
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    // A short write, whose reason Qt leaves unsaid, then a commit of buffered bytes that fail.
    QSaveFile shortWrite(c("S/old.txt"));
    ASSERT_TRUE(shortWrite.open(QIODevice::WriteOnly));
    // The write has to come back short, or the case under test is never reached.
    ASSERT_NE(shortWrite.write(bytes), bytes.size());
    EXPECT_EQ(fs::writeFailureOf(shortWrite), tooLarge);
    // Cancelling before the commit drops the partial file, so old.txt is unchanged for the second
    // half.
    shortWrite.cancelWriting();
    shortWrite.commit();

    QSaveFile buffered(c("S/old.txt"));
    ASSERT_TRUE(buffered.open(QIODevice::WriteOnly));
    for (int i = 0; i < 4; ++i)
        buffered.write(bytes.left(500));
    QString cause;
    // commitWhole reports the failure by returning false and fills cause with the same system
    // text.
    EXPECT_FALSE(fs::commitWhole(buffered, &cause));
    EXPECT_EQ(cause, tooLarge);
    EXPECT_EQ(TestEnvironment::readFile(c("S/old.txt")), QByteArray("old content"));
    // Hidden entries count too, and nothing but old.txt may match *old* after the failed commit.
    EXPECT_EQ(QDir(c("S")).entryList({QStringLiteral("*old*")}, QDir::Files | QDir::Hidden), QStringList {"old.txt"});
}

TEST_F(FilesTest, MakesAndRemovesFolders)
{
    fs::makeFolder(QStringLiteral("C:\\S\\New"));
    EXPECT_TRUE(QFileInfo(c("S/New")).isDir());
    // Folder names ignore case, so new collides with New. That collision and an existing file both
    // give PathFileAccessError, while a missing parent gives PathNotFound.
    EXPECT_EQ(errorOf([] { fs::makeFolder(QStringLiteral("C:\\s\\new")); }), rt::err::PathFileAccessError);
    EXPECT_EQ(errorOf([] { fs::makeFolder(QStringLiteral("C:\\S\\a.txt")); }), rt::err::PathFileAccessError);
    EXPECT_EQ(errorOf([] { fs::makeFolder(QStringLiteral("C:\\No\\New")); }), rt::err::PathNotFound);

    // Each missing level is made, and the existing New is reused under the lower-case name given.
    fs::makeFolderPath(QStringLiteral("C:\\S\\new\\deep\\deeper"));
    EXPECT_TRUE(QFileInfo(c("S/New/deep/deeper")).isDir());
    EXPECT_EQ(errorOf([] { fs::makeFolderPath(QStringLiteral("C:\\S\\a.txt\\x")); }), rt::err::PathFileAccessError);

    // A folder that still holds deeper is refused; the removal just after matches its last name
    // case-insensitively.
    EXPECT_EQ(errorOf([] { fs::removeFolder(QStringLiteral("C:\\S\\New\\deep")); }), rt::err::PathFileAccessError);
    fs::removeFolder(QStringLiteral("C:\\S\\New\\deep\\DEEPER"));
    EXPECT_FALSE(QFileInfo::exists(c("S/New/deep/deeper")));
    // A link to a folder is not removed as a folder.
    EXPECT_EQ(errorOf([] { fs::removeFolder(QStringLiteral("C:\\S\\dirlink")); }), rt::err::PathFileAccessError);
    EXPECT_EQ(errorOf([] { fs::removeFolder(QStringLiteral("C:\\S\\gone")); }), rt::err::PathNotFound);
}

TEST_F(FilesTest, TreeWalksNeverFollowLinks)
{
    env.writeFile(c("Outside/precious.txt"), "keep");
    env.writeFile(c("S/sub/inner.txt"), "x");
    QStringList visited;
    // Paths are recorded relative to S, with '/' appended for folders, so the list shows both the
    // order and the kind of each entry.
    fs::walkTree(QStringLiteral("C:\\s"), [&](const QString& hostPath, bool isFolder) {
        visited.append(QDir(c("S")).relativeFilePath(hostPath) + (isFolder ? QStringLiteral("/") : QString()));
    });
    // Entries come in case-insensitive name order, hidden ones included, and S itself is never
    // reported. A folder's contents come before the folder, so sub/inner.txt precedes sub/, and
    // dirlink is reported as a file and never entered.
    EXPECT_EQ(visited, (QStringList{".hidden", ".hiddendir/", "a.txt", "B.TXT", "dead", "dirlink", "lnk", "noext",
                                    "ro.txt", "sub/inner.txt", "sub/"}));

    // Deleting everything a walk shows leaves what links point at untouched.
    fs::walkTree(QStringLiteral("C:\\S"), [](const QString& hostPath, bool isFolder) {
        // Because contents arrive before their folder, rmdir meets only emptied folders; dirlink,
        // seen as a file, is unlinked instead of entered.
        if (isFolder)
            QDir().rmdir(hostPath);
        else
            QFile::remove(hostPath);
    });
    EXPECT_TRUE(QDir(c("S")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    // Outside, reachable from S only through dirlink, still holds its file.
    EXPECT_EQ(TestEnvironment::readFile(c("Outside/precious.txt")), QByteArray("keep"));
    EXPECT_EQ(errorOf([] { fs::walkTree(QStringLiteral("C:\\None"), [](const QString&, bool) {}); }),
              rt::err::PathNotFound);
}

TEST_F(FilesTest, TheTemporaryFolderComesFromTheEnvironment)
{
    // Each case sets one variable after all three are cleared. A value under drive C comes back as
    // a drive path with backslashes, and a host path outside every drive stays a host path. Either
    // kind ends in exactly one separator, and with no variable set the answer is /tmp/.
    const struct {
        const char* variable;
        QString value;
        QString expected;
    } cases[] = {
        {"TEMP", c("Work/Tmp"), QStringLiteral("C:\\Work\\Tmp\\")},
        {"TMP", env.tempFolder(), env.tempFolder() + u'/'},
        {"TMPDIR", QStringLiteral("/var/tmp/"), QStringLiteral("/var/tmp/")},
        {"TEMP", QStringLiteral("D:\\Temp"), QStringLiteral("D:\\Temp\\")},
        {nullptr, {}, QStringLiteral("/tmp/")},
    };
    for (const auto& test : cases) {
        // All three are cleared every round, so one case's variable cannot leak into the next.
        for (const char* name : {"TEMP", "TMP", "TMPDIR"})
            qunsetenv(name);
        if (test.variable)
            qputenv(test.variable, test.value.toLocal8Bit());
        EXPECT_EQ(fs::tempFolder(), test.expected) << (test.variable ? test.variable : "none");
    }
    qputenv("TEMP", env.drive('C').toLocal8Bit());
    EXPECT_EQ(fs::tempFolder(), QStringLiteral("C:\\"));
}

TEST_F(FilesTest, TemporaryFilesAreNewPrivateAndEmpty)
{
    // With umask 0 nothing is masked, so the 0600 checked below has to come from fs and not from
    // the umask.
    const mode_t oldMask = umask(0);
    // A trailing separator or none, in any case, names the same folder; the result uses the
    // upper-case drive letter and the names as they exist on disk.
    const QString first = fs::createTempFile(QStringLiteral("c:\\s\\SUB\\"), QStringLiteral("DSK"));
    const QString second = fs::createTempFile(QStringLiteral("C:\\S\\sub"), QStringLiteral("DSK"));
    umask(oldMask);
    // A name is the prefix, one to four upper-case hex digits and .tmp, placed directly in the
    // folder asked for.
    const QRegularExpression form(QStringLiteral("^C:\\\\S\\\\sub\\\\DSK[0-9A-F]{1,4}\\.tmp$"));
    EXPECT_TRUE(form.match(first).hasMatch()) << qPrintable(first);
    EXPECT_TRUE(form.match(second).hasMatch()) << qPrintable(second);
    EXPECT_NE(first, second);
    // The drive name is turned back into a host path so the file can be checked on disk.
    const QFileInfo info(fs::toHostPath(first));
    EXPECT_EQ(info.size(), 0);
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(info.filePath()).constData(), &status), 0);
    // Masking with 07777 also catches the setuid, setgid and sticky bits: only owner read and
    // write may be set.
    EXPECT_EQ(status.st_mode & 07777, 0600u);

    // Outside every drive the name is a host path.
    const QString host = fs::createTempFile(env.tempFolder(), QStringLiteral("DSK"));
    // The name keeps the host folder as given, followed by '/' and the prefix.
    EXPECT_TRUE(host.startsWith(env.tempFolder() + QStringLiteral("/DSK"))) << qPrintable(host);
    // A missing folder is PathFileAccessError here, unlike the PathNotFound used elsewhere.
    EXPECT_EQ(errorOf([] { fs::createTempFile(QStringLiteral("C:\\None"), QStringLiteral("DSK")); }),
              rt::err::PathFileAccessError);
}

}  // namespace

namespace {

// One error case: what names the test instance, call makes the fs call that must throw, and
// description is the full expected message.
struct PathErrorCase {
    const char* what;
    void (*call)();
    const char* description;
};

// Deriving from FilesTest gives every case the fixture's tree, so paths such as C:\S\a.txt exist.
class PathErrorTest : public FilesTest, public ::testing::WithParamInterface<PathErrorCase> {};

TEST_P(PathErrorTest, TheErrorNamesThePath)
{
    // A call that returns normally is a failure; one that throws rt::RuntimeError is judged by its
    // description.
    try {
        GetParam().call();
        ADD_FAILURE() << "no error";
    } catch (const rt::RuntimeError& error) {
        EXPECT_EQ(error.description(), QString::fromUtf8(GetParam().description));
    }
}

// Each message is the error's text, a colon, and the path as the caller wrote it. createTempFile
// adds its own reason after the path, and an unmapped drive is named by its letter alone. The
// final lambda turns what into the test name.
INSTANTIATE_TEST_SUITE_P(
    Calls, PathErrorTest,
    ::testing::Values(
        PathErrorCase{"enumerate_missing_folder", [] { fs::enumerate(QStringLiteral("C:\\Nowhere")); },
                      "Path not found: C:\\Nowhere"},
        PathErrorCase{"folder_below_a_missing_one", [] { fs::makeFolder(QStringLiteral("C:\\No\\New")); },
                      "Path not found: C:\\No\\New"},
        PathErrorCase{"folder_that_is_a_file", [] { fs::makeFolder(QStringLiteral("C:\\S\\a.txt")); },
                      "Path/File access error: C:\\S\\a.txt"},
        PathErrorCase{"remove_missing_folder", [] { fs::removeFolder(QStringLiteral("C:\\S\\gone")); },
                      "Path not found: C:\\S\\gone"},
        PathErrorCase{"attributes_of_nothing", [] { fs::attributes(QStringLiteral("C:\\S\\none")); },
                      "File not found: C:\\S\\none"},
        PathErrorCase{"delete_by_pattern_finds_nothing", [] { fs::deleteFile(QStringLiteral("C:\\S\\*.log")); },
                      "File not found: C:\\S\\*.log"},
        PathErrorCase{"copy_from_nothing", [] { fs::copyFile(QStringLiteral("C:\\S\\none"), QStringLiteral("C:\\S\\x")); },
                      "File not found: C:\\S\\none"},
        PathErrorCase{"copy_into_a_missing_folder",
                      [] { fs::copyFile(QStringLiteral("C:\\S\\a.txt"), QStringLiteral("C:\\No\\x")); },
                      "Path not found: C:\\No\\x"},
        PathErrorCase{"copy_over_a_read_only_file",
                      [] { fs::copyFile(QStringLiteral("C:\\S\\a.txt"), QStringLiteral("C:\\S\\ro.txt")); },
                      "Permission denied: C:\\S\\ro.txt"},
        PathErrorCase{"temporary_file_in_a_missing_folder",
                      [] { fs::createTempFile(QStringLiteral("C:\\None"), QStringLiteral("DSK")); },
                      "Path/File access error: C:\\None: no such folder"},
        PathErrorCase{"unmapped_drive", [] { fs::enumerate(QStringLiteral("E:\\")); }, "Device unavailable: E:"},
        PathErrorCase{"change_to_a_missing_folder", [] { fs::changeFolder(QStringLiteral("C:\\Nowhere")); },
                      "Path not found: C:\\Nowhere"}),
    [](const ::testing::TestParamInfo<PathErrorCase>& info) { return std::string(info.param.what); });

}  // namespace
