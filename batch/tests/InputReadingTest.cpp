/*
 * Tests how batch input is read. SplitRecords cuts a text into records by input type, and each
 * result is checked as texts through RecordText. LacksDataMarkers and FindWrapperElement inspect a
 * text, and ReadFileText reads a file with line ends made uniform. ReadInputFile builds its path
 * from a loaded batch configuration and unscrambles a type-1 text that lacks exact data markers.
 * File tests write into a fresh TestEnvironment after resetting drives, and the ReadInputFile
 * tests write a batchconfig.xml under ApplicationPath and load it first.
 */
#include "batch/InputReading.h"

#include "batch/cBatchConfig.h"
#include "batch/cEncription.h"

#include "ApplicationPath.h"

#include "platform/fs/Drives.h"
#include "platform/testing/ErrorNumber.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/text/Ansi.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using testing_support::TestEnvironment;

// Records are numbered from 1 up to the number of starts.
QStringList recordTexts(const QString& text, const RecordPositions& records, qint32 inputType, const QString& client)
{
    QStringList texts;
    for (qint32 k = 1; k <= records.starts.size(); ++k)
        texts.append(RecordText(text, records, k, inputType, client));
    return texts;
}

struct SplitRow {
    const char* what;
    QString text;
    qint32 inputType;
    qint32 recordLength;
    qint32 separatorLength;
    QString client;
    QStringList records;
};

// Type 1 cuts at DATA elements in any case, skips text before the first, and lets an unclosed last
// element run to the end. Type 2 cuts at Illustration section heads in any case, and a record ends
// before the line end that comes just before the next head.
TEST(SplitRecords, CutsEachInputTypeByItsRule)
{
    const QString jub = QStringLiteral("Jub");
    const QString dov = QStringLiteral("Dov");
    const QByteArray bytes34 = "ABCDEFGHIJ\r\nKLMNOPQRST\r\nUVWXYZ0123";
    // Type 3 takes 10-byte records with 2-byte separators: 34 bytes give three records and 33 only
    // two, while 8 bytes give one and 7 none. Type 4 ends a record at its first & unless a record
    // length is given. With client Dov each DATA element is wrapped in a TANDRELLINKFILE element.
    // A separator of -2 with length 2 stops after one record instead of repeating.
    const SplitRow rows[] = {
        {"two data elements", QStringLiteral("<DATA>a</DATA><DATA>b</DATA>"), 1, 0, 0, jub,
         {QStringLiteral("<DATA>a</DATA>"), QStringLiteral("<DATA>b</DATA>")}},
        {"text before the first marker and a missing end", QStringLiteral("<TANDREL V=\"1\">\r\n<DATA>a</DATA>\r\n<DATA>b\r\n"),
         1, 0, 0, jub, {QStringLiteral("<DATA>a</DATA>"), QStringLiteral("<DATA>b\r\n")}},
        {"markers in lower case", QStringLiteral("<data>a</data><Data>b</dATA>"), 1, 80, 2, jub,
         {QStringLiteral("<data>a</data>"), QStringLiteral("<Data>b</dATA>")}},
        {"no marker", QStringLiteral("<DAT>a</DATA>"), 1, 0, 0, jub, {}},
        {"the sectioned pair", QStringLiteral("[Illustration]A\r\n[Illustration]B"), 2, 0, 0, jub,
         {QStringLiteral("[Illustration]A"), QStringLiteral("[Illustration]B")}},
        {"sections with text before the first", QStringLiteral("x\r\n[ILLUSTRATION]\r\nA=1\r\n[illustration]\r\nB=2\r\n"), 2, 0, 0,
         jub, {QStringLiteral("[ILLUSTRATION]\r\nA=1"), QStringLiteral("[illustration]\r\nB=2\r\n")}},
        {"fixed, 34 bytes", QString::fromLatin1(bytes34), 3, 10, 2, jub,
         {QStringLiteral("ABCDEFGHIJ"), QStringLiteral("KLMNOPQRST"), QStringLiteral("UVWXYZ0123")}},
        {"fixed, 33 bytes", QString::fromLatin1(bytes34.left(33)), 3, 10, 2, jub,
         {QStringLiteral("ABCDEFGHIJ"), QStringLiteral("KLMNOPQRST")}},
        {"fixed, 8 bytes", QStringLiteral("ABCDEFGH"), 3, 10, 2, jub, {QStringLiteral("ABCDEFGH")}},
        {"fixed, 7 bytes", QStringLiteral("ABCDEFG"), 3, 10, 2, jub, {}},
        {"tagged records", QStringLiteral("<A>1<B>2&&&&&\r\n<A>3&&&&&\r\n"), 4, 0, 0, jub,
         {QStringLiteral("<A>1<B>2&"), QStringLiteral("<A>3&")}},
        {"tagged records of fixed length", QStringLiteral("<A>1&<A>2&"), 4, 5, 0, jub,
         {QStringLiteral("<A>1&"), QStringLiteral("<A>2&")}},
        {"linked files", QStringLiteral("<DATA>a</DATA>\r\n<DATA>b</DATA>"), 4, 10, 2, dov,
         {QStringLiteral("<TANDRELLINKFILE VERSION=\"1.00\"><DATA>a</DATA></TANDRELLINKFILE>"),
          QStringLiteral("<TANDRELLINKFILE VERSION=\"1.00\"><DATA>b</DATA></TANDRELLINKFILE>")}},
        {"fixed with a separator that would not move on", QStringLiteral("ABCDEFGHIJ"), 3, 2, -2, jub,
         {QStringLiteral("AB")}},
    };
    for (const SplitRow& row : rows) {
        const std::optional<RecordPositions> records =
            SplitRecords(row.text, row.inputType, row.recordLength, row.separatorLength, row.client);
        ASSERT_TRUE(records) << row.what;
        // Starts and ends must pair up in every row.
        EXPECT_EQ(records->starts.size(), records->ends.size()) << row.what;
        EXPECT_EQ(recordTexts(row.text, *records, row.inputType, row.client), row.records) << row.what;
    }
}

TEST(SplitRecords, FixedRecordsSkipTheirSeparators)
{
    // Positions are 1-based and inclusive: each record spans 10 and the next starts 2 later,
    // giving 1-10, 13-22 and 25-34.
    const std::optional<RecordPositions> records = SplitRecords(QString(34, u'x'), 3, 10, 2);
    ASSERT_TRUE(records);
    EXPECT_EQ(records->starts, (QList<qint32> {1, 13, 25}));
    EXPECT_EQ(records->ends, (QList<qint32> {10, 22, 34}));
}

TEST(SplitRecords, OtherInputTypesAreInvalid)
{
    // Only types 1 to 4 are valid; any other type gives no positions.
    for (qint32 inputType : {0, 5, -1})
        EXPECT_FALSE(SplitRecords(QStringLiteral("<DATA>a</DATA>"), inputType, 0, 0)) << inputType;
}

TEST(InputText, DataMarkersAreFoundExactly)
{
    // Both markers must be present in upper case; text before them is allowed.
    EXPECT_FALSE(LacksDataMarkers(QStringLiteral("x<DATA>a</DATA>")));
    EXPECT_TRUE(LacksDataMarkers(QStringLiteral("<data>a</data>")));
    EXPECT_TRUE(LacksDataMarkers(QStringLiteral("<DATA>a")));
    EXPECT_TRUE(LacksDataMarkers(QStringLiteral("a</DATA>")));
}

TEST(InputText, WrapperElementIsTheFirstTandrelTag)
{
    const struct {
        QString text;
        QString wrapper;
    } rows[] = {
        {QStringLiteral("<?xml?>\r\n<TANDREL VERSION=\"1.00\">\r\n<DATA/></TANDREL>"), QStringLiteral("<TANDREL VERSION=\"1.00\">")},
        {QStringLiteral("<DATA>a</DATA>"), QString()},
        {QStringLiteral("<TANDREL>\r\n<DATA>a</DATA></TANDREL>"), QString()},
        {QStringLiteral("<tandrel v=\"1\">"), QString()},
        {QStringLiteral("<TANDREL VERSION=\"1.00\""), QString()},
    };
    // Only an upper-case TANDREL tag with attributes and a closing > counts; a bare tag, lower
    // case or a missing > gives an empty result.
    for (const auto& row : rows)
        EXPECT_EQ(FindWrapperElement(row.text), row.wrapper) << row.text.toStdString();
}

class ReadingTest : public ::testing::Test {
protected:
    // Resetting drive mappings keeps one test's drive changes from carrying over.
    void SetUp() override { fs::resetDrives(); }

    QString file(const char* name, const QByteArray& content) const
    {
        // Writes under the environment root's in folder and returns the written path.
        return env.writeFile(env.root() + QStringLiteral("/in/") + QLatin1String(name), content);
    }

    TestEnvironment env;
};

TEST_F(ReadingTest, TextLinesAllEndInCrLf)
{
    const struct {
        const char* what;
        QByteArray content;
        QString text;
    } rows[] = {
        {"CR LF", "a\r\nb\r\n", QStringLiteral("a\r\nb\r\n")},
        {"lone LF", "a\nb\n", QStringLiteral("a\r\nb\r\n")},
        {"no final line end", "a\r\nb", QStringLiteral("a\r\nb\r\n")},
        {"empty lines", "\r\n\na\r\n\r\n", QStringLiteral("\r\n\r\na\r\n\r\n")},
        {"a lone CR is no line end", "a\rb", QStringLiteral("a\rb\r\n")},
        {"ANSI bytes", "Zo\xEB \x80\n", QStringLiteral("Zo\u00EB \u20AC\r\n")},
    };
    // Reading ends every line in CR LF: a lone LF is converted, a missing final end is added, a
    // lone CR stays, and ANSI bytes become characters, 0x80 turning into the euro sign.
    for (const auto& row : rows) {
        QString text = QStringLiteral("old");
        // Both outputs start with values that reading must overwrite.
        bool failed = true;
        ReadFileText(file("t.txt", row.content), text, 1, 0, failed);
        EXPECT_FALSE(failed) << row.what;
        EXPECT_EQ(text, row.text) << row.what;
    }
}

TEST_F(ReadingTest, FixedRecordsAreReadAsBytes)
{
    QString text;
    bool failed = true;
    // Type 3 keeps line ends as they are and adds no final CR LF, while bytes still become ANSI
    // characters.
    ReadFileText(file("f.dat", QByteArray("ab\r\ncd\n\x80\xFF", 9)), text, 3, 10, failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(text, QStringLiteral("ab\r\ncd\n\u20AC\u00FF"));
}

TEST_F(ReadingTest, MissingEmptyOrUnreadableFilesFail)
{
    QDir().mkpath(env.root() + QStringLiteral("/in/folder"));
    // An empty file, a missing file or folder, a folder path and an unmapped drive all fail, for
    // both the text and the fixed type.
    const QString paths[] = {
        file("empty.txt", QByteArray()),
        env.root() + QStringLiteral("/in/missing.txt"),
        env.root() + QStringLiteral("/missing/t.txt"),
        env.root() + QStringLiteral("/in/folder"),
        QStringLiteral("Q:\\unmapped\\t.txt"),
    };
    for (const QString& path : paths) {
        for (qint32 inputType : {1, 3}) {
            QString text = QStringLiteral("old");
            bool failed = false;
            ReadFileText(path, text, inputType, 0, failed);
            EXPECT_TRUE(failed) << path.toStdString() << ' ' << inputType;
            // A failure also empties the text.
            EXPECT_EQ(text, QString()) << path.toStdString();
        }
    }
}

// A configuration with one batch reading INPUTPATH and INPUTFILE from a folder of drive C:.
class ReadInputFileTest : public ReadingTest {
protected:
    void configure(const char* inputPath, const char* inputFile)
    {
        batch_testing::writeBatchConfig(env, QByteArray("<BATCHCONFIG><BATCH><INPUTPATH>") + inputPath
                                                 + "</INPUTPATH><INPUTFILE TC=\"1\">" + inputFile
                                                 + "</INPUTFILE></BATCH></BATCHCONFIG>");
        // LoadConfig returns false when the configuration loaded.
        ASSERT_FALSE(config.LoadConfig());
    }

    void input(const char* name, const QByteArray& content) const
    {
        // Input files go to C:\In, the folder the configuration names.
        env.writeFile(env.drive('C') + QStringLiteral("/In/") + QLatin1String(name), content);
    }

    cBatchConfig config;
};

TEST_F(ReadInputFileTest, ThePathIsTheFolderWithOneBackslashAndTheName)
{
    input("cases.xml", "<DATA>a</DATA>");
    // A trailing backslash on the folder is not doubled in the path.
    for (const char* folder : {"C:\\In", "C:\\In\\"}) {
        configure(folder, "cases.xml");
        QString path;
        QString text;
        // ReadInputFile returns false on success, and the type-1 text ends in CR LF.
        EXPECT_FALSE(ReadInputFile(config, 1, 1, 0, path, text)) << folder;
        EXPECT_EQ(path, QStringLiteral("C:\\In\\cases.xml"));
        EXPECT_EQ(text, QStringLiteral("<DATA>a</DATA>\r\n"));
    }
    configure("C:\\In", "missing.xml");
    QString path;
    QString text;
    // A missing file returns true, but the path is still built.
    EXPECT_TRUE(ReadInputFile(config, 1, 1, 0, path, text));
    EXPECT_EQ(path, QStringLiteral("C:\\In\\missing.xml"));
}

TEST_F(ReadInputFileTest, AScrambledTypeOneTextIsUnscrambled)
{
    const QString plain = QStringLiteral("<TANDREL VERSION=\"1.00\">\r\n<DATA>Zo\u00EB</DATA>\r\n</TANDREL>\r\n");
    cEncription scrambler;
    // Key 7 gives the same salts every run, and the scrambled text is stored as ANSI bytes.
    input("cases.scr", text::toAnsi(scrambler.Encript(plain, 7, QString(), false)));
    configure("C:\\In", "cases.scr");
    QString path;
    QString text;
    // Without exact data markers, a type-1 text is unscrambled.
    ASSERT_FALSE(ReadInputFile(config, 1, 1, 0, path, text));
    // The line end that reading adds after the scrambled text's trailer unscrambles into two
    // characters after the plain text, outside every record.
    EXPECT_EQ(text.left(plain.size()), plain);
    EXPECT_EQ(text.size(), plain.size() + 2);
}

TEST_F(ReadInputFileTest, MarkersInLowerCaseCountAsScrambled)
{
    // Lower-case markers are not the exact ones, so the whole text, line end included, goes
    // through Decript.
    input("cases.xml", "<data>a sample case of some length</data>\r\n");
    configure("C:\\In", "cases.xml");
    QString path;
    QString text;
    ASSERT_FALSE(ReadInputFile(config, 1, 1, 0, path, text));
    const QString read = QStringLiteral("<data>a sample case of some length</data>\r\n");
    EXPECT_NE(text, read);
    EXPECT_EQ(text, cEncription().Decript(read, QString()));
    // Other input types are never unscrambled.
    ASSERT_FALSE(ReadInputFile(config, 1, 2, 0, path, text));
    EXPECT_EQ(text, read);
}

TEST_F(ReadInputFileTest, ATextTooShortToUnscrambleRaisesError9)
{
    // "abc" plus the CR LF that reading adds is too short to unscramble.
    input("cases.xml", "abc");
    configure("C:\\In", "cases.xml");
    QString path;
    QString text;
    EXPECT_EQ(testing_support::errorOf([&] { ReadInputFile(config, 1, 1, 0, path, text); }), 9);
}

}  // namespace
