/*
 * Tests cBatchQuorXML, which loads a case document from text and answers lookups on it: the
 * prospect's full name, the policy number, element text and attributes by tag or parent/child
 * path, and the report codes. It can also give the case back as text or save it to a file.
 * LoadCase returns 0 for a case with SCENEPOINTERS, 1 for well-formed XML without them and -1 for
 * text that does not parse, and each load drops all that the one before left. SaveToFile writes
 * windows-1252 with its own declaration and letters outside the code page as character references,
 * and it raises where XML has no reference for them.
 */
#include "batch/cBatchQuorXML.h"

#include "platform/fs/Drives.h"
#include "platform/testing/ErrorNumber.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/text/Ansi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using testing_support::errorOf;

namespace {

// A case with its prospect (person 2) after another person, and a policy number.
QString caseText(const QString& persons, const QString& reports = {}, const QString& prospect = QStringLiteral("2"))
{
    // Placeholders go in argument order: %1 is PROSPECTID, %2 the persons before IEWSCENE, %3 the
    // reports at the end. The IEWSCENE always has an empty NAMEDVALUES child, so SetAttribute
    // calls have a target.
    return QStringLiteral("<TANDREL><SCENEPOINTERS PROSPECTID=\"%1\"><SCENEPOINTER UUTEXTID=\"U1\"/></SCENEPOINTERS>"
                          "%2<IEWSCENE POLICYNUMBER=\"P-100\"><NAMEDVALUES/></IEWSCENE>"
                          "<COMMONSCENE PRODUCTID=\"WL\"/>%3</TANDREL>")
        .arg(prospect, persons, reports);
}

QString person(const char* id, const char* first, const char* middle, const char* last)
{
    QString element = QStringLiteral("<PERSON");
    // A null id leaves PERSONID out, so that a person without an id can be matched by an empty
    // PROSPECTID.
    if (id)
        element += QStringLiteral(" PERSONID=\"%1\"").arg(QLatin1String(id));
    element += QStringLiteral(" FIRSTNAME=\"%1\" MIDDLEINITIAL=\"%2\" LASTNAME=\"%3\"/>")
                   .arg(QLatin1String(first), QLatin1String(middle), QLatin1String(last));
    return element;
}

class cBatchQuorXMLTest : public ::testing::Test {
protected:
    testing_support::TestEnvironment env;
    cBatchQuorXML quorXml;

    void SetUp() override { fs::resetDrives(); }

    QString onC(const QString& name) const { return QDir(env.drive('C')).filePath(name); }
};

TEST_F(cBatchQuorXMLTest, LoadCaseResultsAndFullNames)
{
    // FullName trims first name, middle initial and last name and joins the non-empty ones with
    // one space: " A", " B ", "C " gives "A B C", and a blank initial gives "A C".
    const struct {
        const char* what;
        QString text;
        int result;
        QString fullName;
    } table[] = {
        {"blank initial", caseText(person("1", "X", "", "Y") + person("2", "A", " ", "C")), 0, QStringLiteral("A C")},
        {"initial", caseText(person("2", "A", "B", "C")), 0, QStringLiteral("A B C")},
        {"padded", caseText(person("2", " A", " B ", "C ")), 0, QStringLiteral("A B C")},
        {"no first name", caseText(person("2", "", "", "C")), 0, QStringLiteral("C")},
        {"no matching person", caseText(person("1", "A", "", "C")), 0, QString()},
        {"empty prospect id takes a person without id",
         caseText(person("1", "A", "", "C") + person(nullptr, "N", "", "O"), {}, QString()), 0, QStringLiteral("N O")},
        {"no scene pointers",
         QStringLiteral("<TANDREL>") + person(nullptr, "N", "", "O") +
             QStringLiteral("<IEWSCENE POLICYNUMBER=\"P-200\"/></TANDREL>"),
         1, QStringLiteral("N O")},
        {"not well formed", QStringLiteral("<TANDREL><IEWSCENE POLICYNUMBER=\"P-300\"></TANDREL>"), -1, QString()},
    };
    for (const auto& row : table) {
        // A fresh object for each row, so that no row's result depends on a case that an earlier
        // row loaded.
        cBatchQuorXML fresh;
        EXPECT_EQ(fresh.LoadCase(row.text), row.result) << row.what;
        EXPECT_EQ(fresh.FullName(), row.fullName) << row.what;
    }
    EXPECT_EQ(quorXml.LoadCase(caseText(person("2", "A", "", "C"))), 0);
    EXPECT_EQ(quorXml.PolicyNumber(), QStringLiteral("P-100"));
    // A return of 1 does not stop the load: the policy number of a case without SCENEPOINTERS is
    // still read.
    EXPECT_EQ(quorXml.LoadCase(QStringLiteral("<A><IEWSCENE POLICYNUMBER=\"P-200\"/></A>")), 1);
    EXPECT_EQ(quorXml.PolicyNumber(), QStringLiteral("P-200"));   // kept without SCENEPOINTERS too
}

TEST_F(cBatchQuorXMLTest, EveryLoadForgetsThePreviousCase)
{
    ASSERT_EQ(quorXml.LoadCase(caseText(person("2", "A", "B", "C"), QStringLiteral("<IEWREPORT CODE=\"5\"/>"))), 0);
    ASSERT_EQ(quorXml.FullName(), QStringLiteral("A B C"));

    // Person 9 does not match prospect 2, so the name is empty; the earlier case's "A B C" is not
    // kept.
    EXPECT_EQ(quorXml.LoadCase(caseText(person("9", "A", "B", "C"))), 0);
    EXPECT_EQ(quorXml.FullName(), QString());

    // After a failed load every lookup and the text are empty, and ReportCodes gives {3}, its
    // answer for a case with no IEWREPORT elements.
    EXPECT_EQ(quorXml.LoadCase(QStringLiteral("<TANDREL><IEWSCENE")), -1);
    EXPECT_EQ(quorXml.PolicyNumber(), QString());
    EXPECT_EQ(quorXml.GetAttribute(QStringLiteral("IEWSCENE"), QStringLiteral("POLICYNUMBER"), 1), QString());
    EXPECT_EQ(quorXml.GetValue(QStringLiteral("TANDREL"), 1), QString());
    EXPECT_EQ(quorXml.XmlText(), QString());
    EXPECT_EQ(quorXml.ReportCodes(), (QList<qint32>{3}));
}

TEST_F(cBatchQuorXMLTest, LookupsAndTheParentForm)
{
    // NAMEDVALUES at the top, directly under the first IEWSCENE, inside X below it, and under the
    // second IEWSCENE, which is what tells plain tags from parent/child paths.
    ASSERT_EQ(quorXml.LoadCase(QStringLiteral(
                  "<TANDREL><NAMEDVALUES OUTPUTFILE=\"top\"/><IEWSCENE POLICYNUMBER=\"P\">"
                  "<NAMEDVALUES OUTPUTFILE=\"first\"/><X><NAMEDVALUES OUTPUTFILE=\"deep\"/></X></IEWSCENE>"
                  "<IEWSCENE><NAMEDVALUES OUTPUTFILE=\"second\">text <B>more</B></NAMEDVALUES></IEWSCENE></TANDREL>")),
              1);
    // A plain tag counts every element of that name in document order, so occurrence 3 is the one
    // inside X. "parent/child" counts only direct children of a parent of that name, which is why
    // the one inside X is not a third "iewscene/namedvalues". Tag and attribute names are
    // upper-cased.
    const struct {
        const char* tag;
        int occurrence;
        QString outputFile;
    } table[] = {
        {"namedvalues", 1, QStringLiteral("top")},
        {"NAMEDVALUES", 3, QStringLiteral("deep")},
        {"iewscene/namedvalues", 1, QStringLiteral("first")},
        {"iewscene/namedvalues", 2, QStringLiteral("second")},
        {"iewscene/namedvalues", 3, QString()},
        {"x/namedvalues", 1, QStringLiteral("deep")},
        {"NAMEDVALUES", 0, QString()},
        {"MISSING", 1, QString()},
    };
    for (const auto& row : table)
        EXPECT_EQ(quorXml.GetAttribute(QString::fromLatin1(row.tag), QStringLiteral("outputfile"), row.occurrence),
                  row.outputFile)
            << row.tag << " " << row.occurrence;
    // GetValue joins the text of all descendants: "text " and the B element's "more".
    EXPECT_EQ(quorXml.GetValue(QStringLiteral("iewscene/namedvalues"), 2), QStringLiteral("text more"));
}

TEST_F(cBatchQuorXMLTest, SetAttributeOnTheFirstElementOnly)
{
    ASSERT_EQ(quorXml.LoadCase(caseText(person("2", "A", "", "C"))), 0);
    // Attribute names are upper-cased, so both calls set the same CASENUMBER and the second value
    // wins; only the first matching element changes.
    quorXml.SetAttribute(QStringLiteral("iewscene/namedvalues"), QStringLiteral("casenumber"), QStringLiteral("3"));
    quorXml.SetAttribute(QStringLiteral("iewscene/namedvalues"), QStringLiteral("CASENUMBER"), QStringLiteral("4"));
    EXPECT_EQ(quorXml.GetAttribute(QStringLiteral("NAMEDVALUES"), QStringLiteral("CASENUMBER"), 1), QStringLiteral("4"));

    // Here IEWSCENE has no NAMEDVALUES, so SetAttribute finds no element and leaves the document
    // as it was instead of creating one.
    ASSERT_EQ(quorXml.LoadCase(QStringLiteral("<TANDREL><SCENEPOINTERS/><IEWSCENE/></TANDREL>")), 0);
    const QString before = quorXml.XmlText();
    quorXml.SetAttribute(QStringLiteral("iewscene/namedvalues"), QStringLiteral("FAILED"), QStringLiteral("x"));
    EXPECT_EQ(quorXml.XmlText(), before);
}

TEST_F(cBatchQuorXMLTest, ReportCodes)
{
    // An IEWREPORT without CODE reads as 0 when a coded report follows, codeless reports at the
    // end are dropped, and a case without reports gives {3}. The fourth row pins what an empty
    // CODE after a codeless report gives.
    const struct {
        QString reports;
        QList<qint32> codes;
    } table[] = {
        {QStringLiteral("<IEWREPORT CODE=\"5\"/><IEWREPORT/><IEWREPORT CODE=\"7\"/>"), {5, 0, 7}},
        {QStringLiteral("<IEWREPORT CODE=\"5\"/><IEWREPORT CODE=\"7\"/><IEWREPORT/>"), {5, 7}},
        {QStringLiteral("<IEWREPORT/><IEWREPORT/><IEWREPORT CODE=\"12\"/>"), {0, 0, 12}},
        {QStringLiteral("<IEWREPORT/><IEWREPORT CODE=\"\"/>"), {0}},
        {QString(), {3}},
    };
    for (const auto& row : table) {
        // No persons, but SCENEPOINTERS is there, so every load returns 0 and only the reports
        // differ.
        ASSERT_EQ(quorXml.LoadCase(caseText({}, row.reports)), 0);
        EXPECT_EQ(quorXml.ReportCodes(), row.codes) << row.reports.toStdString();
    }
}

TEST_F(cBatchQuorXMLTest, XmlTextAddsNoIndentation)
{
    // Without a declaration in the input, XmlText gives back the same markup, with no indentation
    // or line breaks added.
    ASSERT_EQ(quorXml.LoadCase(QStringLiteral("<A><B>x</B><C/></A>")), 1);
    EXPECT_EQ(quorXml.XmlText(), QStringLiteral("<A><B>x</B><C/></A>"));
}

TEST_F(cBatchQuorXMLTest, CarriageReturnsInAnAttributeSurviveTextFileAndReload)
{
    ASSERT_EQ(quorXml.LoadCase(caseText(person("2", "A", "", "C"))), 0);
    // The failed list keeps CR after each policy. Under the XML standard a raw CR in an attribute
    // is normalised to a space on reading, so both the text and the file form must keep it as a
    // reference for the round trips below.
    const QString failed = QStringLiteral("P-2\rP-1\r");
    quorXml.SetAttribute(QStringLiteral("iewscene/namedvalues"), QStringLiteral("FAILED"), failed);

    cBatchQuorXML fromText;
    ASSERT_EQ(fromText.LoadCase(quorXml.XmlText()), 0);
    EXPECT_EQ(fromText.GetAttribute(QStringLiteral("NAMEDVALUES"), QStringLiteral("FAILED"), 1), failed);

    // False is success for SaveToFile.
    ASSERT_FALSE(quorXml.SaveToFile(QStringLiteral("C:\\case.xml")));
    cBatchQuorXML fromFile;
    // The file is in the ANSI code page, so it is decoded with text::fromAnsi before it is loaded
    // again.
    ASSERT_EQ(fromFile.LoadCase(text::fromAnsi(env.readFile(onC(QStringLiteral("case.xml"))))), 0);
    EXPECT_EQ(fromFile.GetAttribute(QStringLiteral("NAMEDVALUES"), QStringLiteral("FAILED"), 1), failed);
}

TEST_F(cBatchQuorXMLTest, SaveToFileWritesAnsiWithItsOwnDeclaration)
{
    // The input declares UTF-8. The saved file must carry only its own windows-1252 declaration
    // and end with CR LF after the root.
    ASSERT_EQ(quorXml.LoadCase(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><TANDREL><SCENEPOINTERS "
                                              "PROSPECTID=\"1\"/><PERSON PERSONID=\"1\" FIRSTNAME=\"Zo\u00EB\" "
                                              "LASTNAME=\"Ek\"/></TANDREL>")),
              0);
    ASSERT_FALSE(quorXml.SaveToFile(QStringLiteral("C:\\case.xml")));
    const QByteArray bytes = env.readFile(onC(QStringLiteral("case.xml")));
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1252\"?><TANDREL>"));
    EXPECT_TRUE(bytes.endsWith("</TANDREL>\r\n"));
    EXPECT_TRUE(bytes.contains("FIRSTNAME=\"Zo\xeb\""));
    EXPECT_EQ(bytes.count("<?xml"), 1);

    // Any XML reader, given the bytes alone, reads the name back as written.
    QDomDocument reread;
    // The bytes are parsed with no encoding hint, so the declaration alone decides how e-diaeresis
    // is read.
    ASSERT_TRUE(reread.setContent(bytes));
    EXPECT_EQ(reread.documentElement().firstChildElement(QStringLiteral("PERSON")).attribute(QStringLiteral("FIRSTNAME")),
              QStringLiteral("Zo\u00EB"));
}

struct ForeignName {
    const char* name;
    QString first;
    QString last;
    // The FIRSTNAME value as it must appear in the file's bytes: one hexadecimal character
    // reference per letter.
    QByteArray firstInFile;
};

class SaveToFileForeign : public cBatchQuorXMLTest, public ::testing::WithParamInterface<ForeignName> {};

// Letters beyond the code page go as references, in attributes, in text and in CDATA (made
// text), so that any XML reader, and the batch's own reading, reads them back as written.
TEST_P(SaveToFileForeign, WritesCharactersBeyondTheCodePageAsReferences)
{
    const ForeignName& name = GetParam();
    // The CDATA section holds markup characters and both names. On saving it becomes text with
    // references, so the NOTE reads back as the last name twice, " <&> " and the first name.
    const QString comment = QStringLiteral("<![CDATA[%1 <&> %2]]>").arg(name.last, name.first);
    ASSERT_EQ(quorXml.LoadCase(QStringLiteral("<TANDREL><SCENEPOINTERS PROSPECTID=\"1\"/><PERSON PERSONID=\"1\" "
                                              "FIRSTNAME=\"%1\" LASTNAME=\"%2\"/><NOTE>%2%3</NOTE></TANDREL>")
                                   .arg(name.first, name.last, comment)),
              0);
    ASSERT_FALSE(quorXml.SaveToFile(QStringLiteral("C:\\case.xml")));
    const QByteArray bytes = env.readFile(onC(QStringLiteral("case.xml")));
    EXPECT_TRUE(bytes.contains("FIRSTNAME=\"" + name.firstInFile + '"')) << bytes.toStdString();

    QDomDocument reread;
    ASSERT_TRUE(reread.setContent(bytes));
    const QDomElement root = reread.documentElement();
    EXPECT_EQ(root.firstChildElement(QStringLiteral("PERSON")).attribute(QStringLiteral("FIRSTNAME")), name.first);
    EXPECT_EQ(root.firstChildElement(QStringLiteral("NOTE")).text(), name.last + name.last + QStringLiteral(" <&> ") + name.first);
    cBatchQuorXML fromFile;
    ASSERT_EQ(fromFile.LoadCase(text::fromAnsi(bytes)), 0);
    // The reloaded case must give the same full name, so the batch's own reading decodes the
    // references too.
    EXPECT_EQ(fromFile.FullName(), name.first + u' ' + name.last);
}

// The third argument names each instance after its script, such as Cyrillic or Cjk.
INSTANTIATE_TEST_SUITE_P(Names, SaveToFileForeign,
                         ::testing::Values(ForeignName{"Cyrillic", QStringLiteral(u"\u0418\u0432\u0430\u043d"),
                                                       QStringLiteral(u"\u041f\u0435\u0442\u0440\u043e\u0432"),
                                                       "&#x418;&#x432;&#x430;&#x43D;"},
                                           ForeignName{"Cjk", QStringLiteral(u"\u5c0f\u660e"), QStringLiteral(u"\u738b"),
                                                       "&#x5C0F;&#x660E;"}),
                         [](const ::testing::TestParamInfo<ForeignName>& info) { return std::string(info.param.name); });

// Cases with letters beyond the code page in an element name, an attribute name or a comment,
// where XML allows no character reference.
struct UnwritablePart {
    const char* name;
    QString caseText;
};

class SaveToFileUnwritable : public cBatchQuorXMLTest, public ::testing::WithParamInterface<UnwritablePart> {};

// XML has no reference for a name or a comment: the save raises and writes nothing.
TEST_P(SaveToFileUnwritable, RaisesAndLeavesTheFile)
{
    ASSERT_EQ(quorXml.LoadCase(GetParam().caseText), 0);
    // The file exists before the save, so the checks below show that the failing save leaves it
    // untouched instead of truncating it.
    env.writeFile(onC(QStringLiteral("case.xml")), "old content");
    EXPECT_EQ(errorOf([&] { quorXml.SaveToFile(QStringLiteral("C:\\case.xml")); }), 5);
    EXPECT_EQ(env.readFile(onC(QStringLiteral("case.xml"))), QByteArray("old content"));
}

INSTANTIATE_TEST_SUITE_P(
    Parts, SaveToFileUnwritable,
    ::testing::Values(
        UnwritablePart{"ElementName", QStringLiteral(u"<TANDREL><SCENEPOINTERS/><\u0418\u041c\u042f/></TANDREL>")},
        UnwritablePart{"AttributeName", QStringLiteral(u"<TANDREL><SCENEPOINTERS \u540d=\"1\"/></TANDREL>")},
        UnwritablePart{"Comment", QStringLiteral(u"<TANDREL><SCENEPOINTERS/><!-- \u0418\u0432\u0430\u043d --></TANDREL>")}),
    [](const ::testing::TestParamInfo<UnwritablePart>& info) { return std::string(info.param.name); });

TEST_F(cBatchQuorXMLTest, SaveToFileBeforeAnyLoadAndAfterAFailedOne)
{
    // Before any load there is nothing to save: the call returns true and creates no file.
    EXPECT_TRUE(quorXml.SaveToFile(QStringLiteral("C:\\never.xml")));
    EXPECT_FALSE(QFile::exists(onC(QStringLiteral("never.xml"))));

    // After a failed load the save succeeds but writes an empty document: the old content is
    // replaced by just CR LF.
    ASSERT_EQ(quorXml.LoadCase(QStringLiteral("not xml")), -1);
    env.writeFile(onC(QStringLiteral("out.xml")), "old content");
    EXPECT_FALSE(quorXml.SaveToFile(QStringLiteral("C:\\out.xml")));
    EXPECT_EQ(env.readFile(onC(QStringLiteral("out.xml"))), QByteArray("\r\n"));
}

TEST_F(cBatchQuorXMLTest, FailedWriteRaises)
{
    ASSERT_EQ(quorXml.LoadCase(caseText({})), 0);
    // A missing folder and a folder standing where the file should be both raise 75, and the
    // folder's contents survive the attempt.
    EXPECT_EQ(errorOf([&] { quorXml.SaveToFile(QStringLiteral("C:\\Missing\\out.xml")); }), 75);
    QDir(env.drive('C')).mkpath(QStringLiteral("taken.xml/inside"));
    EXPECT_EQ(errorOf([&] { quorXml.SaveToFile(QStringLiteral("C:\\taken.xml")); }), 75);
    EXPECT_TRUE(QFileInfo::exists(onC(QStringLiteral("taken.xml/inside"))));
}

}  // namespace
