// File names made from a job's or a case's name: plain, visible, and within what the file
// system takes.

#include "platform/print/FileNames.h"

#include "platform/testing/TestEnvironment.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using testing_support::TestEnvironment;

// One case: `policy` is the text the name is made from, and `expected` is a regular expression.
// exactly() anchors and escapes a whole name; a name that is cut short is given as a pattern.
struct NameCase {
    const char* name;
    QString policy;
    QString expected;   // the whole name, or a pattern of it for one that is cut short
};
// Shows a case by its short name in gtest's messages and test names.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class FileNameFor : public ::testing::TestWithParam<NameCase> {
protected:
    TestEnvironment env;
};

TEST_P(FileNameFor, IsAVisibleNameThatTheFileSystemTakesAndCanBeWritten)
{
    const NameCase& c = GetParam();
    const QString name = print::fileNameFor(c.policy, QStringLiteral("pdf"), env.root());
    EXPECT_TRUE(QRegularExpression(c.expected).match(name).hasMatch()) << name.toStdString();
    // The encoded name may take at most 239 bytes (255 less 16). For example, 235 letters plus
    // ".pdf" make exactly 239 bytes and stay whole, while 236 letters would make 240 and are cut.
    EXPECT_LE(QFile::encodeName(name).size(), 255 - 16);
    // Cut short at a whole character: the name reads back as it was made.
    EXPECT_EQ(QFile::decodeName(QFile::encodeName(name)), name);
    // Creating the file in the environment's root shows that the file system takes the name.
    QFile file(env.root() + u'/' + name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
}

// Anchors and escapes a name so the pattern matches only that name, dots included.
QString exactly(const QString& name)
{
    return u'^' + QRegularExpression::escape(name) + u'$';
}

// Every cut name comes to at most 239 bytes. 218 A's, "~", 16 hex digits and ".pdf" make 239. 109
// two-byte letters make 218 bytes. 54 four-byte letters make 216, where 55 would reach 241. A
// leading dot becomes "_", which counts among the 218.
INSTANTIATE_TEST_SUITE_P(
    Names, FileNameFor,
    ::testing::Values(NameCase {"Plain", QStringLiteral("P1001"), exactly(QStringLiteral("P1001.pdf"))},
                      NameCase {"LeadingDot", QStringLiteral(".hidden"), exactly(QStringLiteral("_hidden.pdf"))},
                      NameCase {"OnlyBlanks", QStringLiteral("   "), exactly(QStringLiteral("___.pdf"))},
                      NameCase {"JustWithinTheLimit", QString(235, u'A'), exactly(QString(235, u'A') + QStringLiteral(".pdf"))},
                      NameCase {"OneByteOverTheLimit", QString(236, u'A'), QStringLiteral("^A{218}~[0-9a-f]{16}\\.pdf$")},
                      NameCase {"LongWithTwoByteLetters", QString(200, u'\u00E9'), QStringLiteral("^\u00E9{109}~[0-9a-f]{16}\\.pdf$")},
                      NameCase {"LongWithLettersOutsideTheBasicPlane", QStringLiteral("\U0001F600").repeated(100),
                                QStringLiteral("^(\U0001F600){54}~[0-9a-f]{16}\\.pdf$")},
                      NameCase {"LongWithADotInFront", u'.' + QString(300, u'x'), QStringLiteral("^_x{217}~[0-9a-f]{16}\\.pdf$")}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// The hex digits at the end of a cut name differ for names that differ past the cut and repeat for
// the same name. Only the three-letter extension changes between pdf and xml.
TEST(FileNameFor, TwoLongNamesThatDifferOnlyAtTheEndGetTwoFilesAndOneCaseKeepsItsName)
{
    const TestEnvironment env;
    const QString start(300, u'L');
    const QString first = print::fileNameFor(start + u'1', QStringLiteral("pdf"), env.root());
    EXPECT_NE(first, print::fileNameFor(start + u'2', QStringLiteral("pdf"), env.root()));
    EXPECT_EQ(first, print::fileNameFor(start + u'1', QStringLiteral("pdf"), env.root()));
    EXPECT_EQ(first.chopped(3) + QStringLiteral("xml"), print::fileNameFor(start + u'1', QStringLiteral("xml"), env.root()));
}

}  // namespace
