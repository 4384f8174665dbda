// The input converter as the batch calls it: templates first, then one record at a time.

#include "ProductSession.h"

#include "platform/testing/TestEnvironment.h"

#include <QDomDocument>
#include <gtest/gtest.h>

using namespace product_testing;
using testing_support::TestEnvironment;

namespace {

// A QuorXML template whose ${NAME} placeholders are filled from the record's field of that name.
// NOTE ends with ${UNKNOWN}, which no record supplies. ValuesWithMarkupCharactersStayValues
// expects NOTE's text to be the last name plus one space, so an unfilled placeholder becomes
// empty.
const QString skeleton = QStringLiteral(
    "<?xml version=\"1.0\"?>\n"
    "<TANDREL VERSION=\"1.00\"><DATA>\n"
    "  <SCENEPOINTERS PROSPECTID=\"1\"/>\n"
    "  <PERSON PERSONID=\"1\" FIRSTNAME=\"${FIRSTNAME}\" MIDDLEINITIAL=\"${MIDDLEINITIAL}\" LASTNAME=\"${LASTNAME}\" AGE=\"${AGE}\"/>\n"
    "  <IEWSCENE POLICYNUMBER=\"${POLICY}\"><NAMEDVALUES/></IEWSCENE>\n"
    "  <COMMONSCENE PRODUCTID=\"${PRODUCT}\" FACEAMOUNT=\"${FACEAMOUNT}\" PREMIUM=\"${PREMIUM}\"/>\n"
    "  <NOTE>${LASTNAME} ${UNKNOWN}</NOTE>\n"
    "  <IEWREPORT CODE=\"3\"/>\n"
    "</DATA></TANDREL>\n");

// Each line is NAME,start,length, with starts counted from 1 (start 0 is refused in
// MalformedTemplatesAreFlagged). The fields follow one another without gaps: POLICY 1–8, FIRSTNAME
// 9–18, MIDDLEINITIAL 19, LASTNAME 20–33, AGE 34–36, PRODUCT 37–42, FACEAMOUNT 43–51, PREMIUM
// 52–61. The lengths equal fixedRecord's table, so a record built there lines up with this layout.
const QString fixedLayout = QStringLiteral("POLICY,1,8\r\nFIRSTNAME,9,10\r\nMIDDLEINITIAL,19,1\r\nLASTNAME,20,14\r\n"
                                           "AGE,34,3\r\nPRODUCT,37,6\r\nFACEAMOUNT,43,9\r\nPREMIUM,52,10\r\n");

// Each test gets a new converter that already holds the skeleton as its QuorXML template. Tests
// that convert type-3 records must also set fixedLayout first.
class ConverterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before createConverter so the library's classes are registered in the test's store
        // when the converter class is created by name.
        registerProduct();
        converter = createConverter();
        // EXPECT rather than ASSERT, so a refused template is reported and the test still runs.
        EXPECT_EQ(setTemplate("SetQuorXmlTemplate", skeleton), 0);
    }

    // The flag comes back in args[1], which starts at -1. It stays -1 if the call never writes it.
    // The converter sets it to 0 when it accepts the template and 1 when it refuses it.
    int setTemplate(const char* member, const QString& text)
    {
        QVariantList args {text, -1};
        com::call(converter.get(), QString::fromLatin1(member), args);
        return args[1].toInt();
    }

    // flag keeps -1 until a call writes it. On success caseText is the filled case document. On
    // flag 1 it is a message ending in "Policy=<policy> ".
    struct Converted {
        int flag = -1;
        QString caseText;
    };

    Converted convert(int inputType, const QString& record)
    {
        // Nine arguments go in. The input type is first and the record is at index 3. The case
        // text comes back at index 7, and the flag at index 8, which starts at -1. The other
        // values are passed unchanged on every call. Types 2, 3 and 4 convert; type 1 gives flag 1
        // (NoCaseWithoutAQuorXmlTemplateOrForAnotherType).
        QVariantList args {inputType, 0, 2, record, 1, 0, 2, QString(), -1};
        com::call(converter.get(), QStringLiteral("ConvertRecord"), args);
        return {args[8].toInt(), args[7].toString()};
    }

    TestEnvironment environment;
    com::Object converter;
};

// If the text does not parse, this returns "(not well formed)", so a comparison fails and shows
// that reason instead of an empty string. A missing tag or attribute gives an empty string,
// because the first element of an empty node list is null.
QString attributeOf(const QString& caseText, const char* tag, const char* attribute)
{
    QDomDocument document;
    if (!document.setContent(caseText))
        return QStringLiteral("(not well formed)");
    return document.elementsByTagName(QLatin1String(tag)).item(0).toElement().attribute(QLatin1String(attribute));
}

// A fixed-length record from its fields, each padded to the layout's length.
QString fixedRecord(const QStringList& values)
{
    // The lengths are in fixedLayout's order, so values must come in that order, at most eight.
    // leftJustified with truncate true pads short values with spaces and cuts long ones. For
    // example, "Lee" becomes "Lee" plus 11 spaces for LASTNAME's 14.
    const int lengths[] = {8, 10, 1, 14, 3, 6, 9, 10};
    QString record;
    for (int i = 0; i < values.size(); ++i)
        record += values[i].leftJustified(lengths[i], u' ', true);
    return record;
}

struct RecordRow {
    int inputType;
    QString record;
};

// The same facts in the three record formats. Each case must carry the values and then import and
// calculate with both flags 0. One engine serves all rows, so each calculation replaces the
// previous case.
TEST_F(ConverterTest, EveryRecordTypeGivesACaseTheEngineCalculates)
{
    // Type 3 needs the fixed layout. The QuorXML template is already set by SetUp.
    ASSERT_EQ(setTemplate("SetAsciiTemplate", fixedLayout), 0);
    // Type 2 is an "[Illustration]" section of NAME=VALUE lines. Type 3 is the fixed-width record.
    // Type 4 is "<NAME>value" pairs ended by "&". In the type-4 row, POLICY and PREMIUM are
    // followed by CRLF yet must come out as "P2" and "1500.50", so a line break at the end of a
    // tagged value is dropped.
    const RecordRow rows[] = {
        {2, QStringLiteral("[Illustration]\r\nPOLICY=P2\r\nFIRSTNAME=Ann\r\nMIDDLEINITIAL=B\r\nLASTNAME=Lee\r\nAGE=40\r\n"
                           "PRODUCT=WL100\r\nFACEAMOUNT=100000\r\nPREMIUM=1500.50\r\n")},
        {3, fixedRecord({"P2", "Ann", "B", "Lee", "40", "WL100", "100000", "1500.50"})},
        {4, QStringLiteral("<POLICY>P2\r\n<FIRSTNAME>Ann<MIDDLEINITIAL>B<LASTNAME>Lee<AGE>40<PRODUCT>WL100"
                           "<FACEAMOUNT>100000<PREMIUM>1500.50\r\n&")},
    };
    com::Object engine = createEngine();
    for (const RecordRow& row : rows) {
        const Converted converted = convert(row.inputType, row.record);
        // ASSERT stops this row before the attribute checks. On failure the case text is printed,
        // and it carries the converter's message.
        ASSERT_EQ(converted.flag, 0) << row.inputType << ": " << converted.caseText.toStdString();
        EXPECT_EQ(attributeOf(converted.caseText, "IEWSCENE", "POLICYNUMBER"), QStringLiteral("P2")) << row.inputType;
        EXPECT_EQ(attributeOf(converted.caseText, "PERSON", "LASTNAME"), QStringLiteral("Lee")) << row.inputType;
        EXPECT_EQ(attributeOf(converted.caseText, "COMMONSCENE", "PRODUCTID"), QStringLiteral("WL100")) << row.inputType;
        EXPECT_EQ(attributeOf(converted.caseText, "COMMONSCENE", "PREMIUM"), QStringLiteral("1500.50")) << row.inputType;
        // calculate runs ImportCase, CalculateCase and GetReportObject on the shared engine.
        const Calculation calculation = calculate(engine.get(), converted.caseText);
        EXPECT_EQ(calculation.importFlag, 0) << row.inputType;
        EXPECT_EQ(calculation.calculateFlag, 0) << row.inputType;
    }
}

// Quotes, "<", ">", "&", "/>" and "]]>" in a value must arrive escaped. The case must still parse,
// must hold exactly one PERSON, and must not gain a SONS element. The value must read back
// unchanged from both the LASTNAME attribute and the NOTE text.
TEST_F(ConverterTest, ValuesWithMarkupCharactersStayValues)
{
    ASSERT_EQ(setTemplate("SetAsciiTemplate", fixedLayout), 0);
    // The type-3 last name is 11 characters, padded to 14 by fixedRecord, yet it must read back
    // without the spaces; blank FIRSTNAME and PRODUCT likewise come out empty. The type-4 "<3"
    // inside the last name stays part of the value, and "&&&&&" ends the record. No row
    // calculates, so missing fields such as PRODUCT do not matter here.
    const struct {
        int inputType;
        QString record;
        QString lastName;
    } rows[] = {
        {2, QStringLiteral("[Illustration]\r\nPOLICY=P1\r\nLASTNAME=O'Brien & <Sons> \"Ltd\"/>\r\nAGE=1\r\nFACEAMOUNT=1\r\nPREMIUM=1\r\n"),
         QStringLiteral("O'Brien & <Sons> \"Ltd\"/>")},
        {3, fixedRecord({"P1", "", "", "A<&\"'>\"/><X", "1", "", "1", "1"}), QStringLiteral("A<&\"'>\"/><X")},
        {4, QStringLiteral("<POLICY>P1<LASTNAME>Lee<3 \"x\" 'y' />]]><AGE>1<FACEAMOUNT>1<PREMIUM>1&&&&&"),
         QStringLiteral("Lee<3 \"x\" 'y' />]]>")},
    };
    for (const auto& row : rows) {
        const Converted converted = convert(row.inputType, row.record);
        ASSERT_EQ(converted.flag, 0) << row.inputType;
        QDomDocument document;
        ASSERT_TRUE(document.setContent(converted.caseText)) << row.inputType;
        EXPECT_EQ(document.elementsByTagName(QStringLiteral("PERSON")).size(), 1) << row.inputType;
        EXPECT_EQ(document.elementsByTagName(QStringLiteral("SONS")).size(), 0) << row.inputType;
        EXPECT_EQ(attributeOf(converted.caseText, "PERSON", "LASTNAME"), row.lastName) << row.inputType;
        // In a text as well as in an attribute, and an unknown placeholder is empty.
        EXPECT_EQ(document.elementsByTagName(QStringLiteral("NOTE")).item(0).toElement().text(), row.lastName + u' ')
            << row.inputType;
    }
}

TEST_F(ConverterTest, AnAmpersandInATaggedValueIsTextAndOnlyFiveEndTheRecord)
{
    // Traced from the rows, the record ends at a single final "&" (after an optional CRLF) or at
    // the first "&&&&&". Every other "&" is text, whether it leads, trails or repeats. In
    // "A&&&&<FIRSTNAME>Al" the four ampersands stay in LASTNAME and FIRSTNAME is still read. In "A
    // & B&&&&&<FIRSTNAME>Next", FIRSTNAME stays empty because everything after the five is
    // ignored.
    const struct {
        QString record;
        QString firstName;
        QString lastName;
    } rows[] = {
        // As the batch cuts records: up to the first "&" of "&&&&&".
        {QStringLiteral("<FIRSTNAME>&Bo<LASTNAME>Smith & Jones<POLICY>P1<AGE>1<FACEAMOUNT>1<PREMIUM>1&"),
         QStringLiteral("&Bo"), QStringLiteral("Smith & Jones")},
        {QStringLiteral("<POLICY>P1<AGE>1<FACEAMOUNT>1<PREMIUM>1<FIRSTNAME>B&o<LASTNAME>&\r\n&"), QStringLiteral("B&o"),
         QStringLiteral("&")},
        {QStringLiteral("<POLICY>P1<FIRSTNAME>Bo&<AGE>1<FACEAMOUNT>1<PREMIUM>1<LASTNAME>Smith&&Jones&\r\n&"),
         QStringLiteral("Bo&"), QStringLiteral("Smith&&Jones&")},
        // Whole, with its end marker and what follows it.
        {QStringLiteral("<POLICY>P1<AGE>1<FACEAMOUNT>1<PREMIUM>1<LASTNAME>A & B&&&&&<FIRSTNAME>Next"), QString(),
         QStringLiteral("A & B")},
        {QStringLiteral("<POLICY>P1<AGE>1<FACEAMOUNT>1<PREMIUM>1<LASTNAME>A&&&&<FIRSTNAME>Al"), QStringLiteral("Al"),
         QStringLiteral("A&&&&")},
        // Characters that XML carries: a tab, a pair of surrogates.
        {QStringLiteral("<POLICY>P1<AGE>1<FACEAMOUNT>1<PREMIUM>1<LASTNAME>A\tB<FIRSTNAME>\U0001F600&"),
         QStringLiteral("\U0001F600"), QStringLiteral("A\tB")},
    };
    for (const auto& row : rows) {
        // Always type 4. Tagged records name their own fields, so no ASCII layout is set.
        const Converted converted = convert(4, row.record);
        ASSERT_EQ(converted.flag, 0) << row.record.toStdString() << ": " << converted.caseText.toStdString();
        EXPECT_EQ(attributeOf(converted.caseText, "PERSON", "FIRSTNAME"), row.firstName) << row.record.toStdString();
        EXPECT_EQ(attributeOf(converted.caseText, "PERSON", "LASTNAME"), row.lastName) << row.record.toStdString();
        // PREMIUM is "1" in every row, including rows where it comes last before the end marker,
        // so the marker is never taken into the value.
        EXPECT_EQ(attributeOf(converted.caseText, "COMMONSCENE", "PREMIUM"), QStringLiteral("1")) << row.record.toStdString();
    }
}

// A record that cannot make a case returns flag 1, and the case text is replaced by a message
// ending in "Policy=<value> " (empty value when POLICY is missing). A missing FACEAMOUNT is
// reported as not a number. AGE and FACEAMOUNT must be whole numbers, with no ".00" and no
// exponent. Characters a case cannot hold (control characters, a lone surrogate, U+FFFF) are
// refused, and for "L\x01\x1b" the message names only the first. NOTE appears in no placeholder of
// the skeleton, so the character check covers fields the template does not use.
TEST_F(ConverterTest, ARecordThatMakesNoCaseFailsWithItsPolicy)
{
    const struct {
        const char* what;
        QString record;
        QString caseText;
        // Defaults to 2, so only the tagged row sets it.
        int inputType = 2;
    } rows[] = {
        {"no policy", QStringLiteral("[Illustration]\r\nAGE=1\r\nFACEAMOUNT=1\r\nPREMIUM=1\r\n"),
         QStringLiteral("Record has no POLICY. Policy= ")},
        {"age not a number", QStringLiteral("[Illustration]\r\nPOLICY=P7\r\nAGE=x\r\nFACEAMOUNT=1\r\nPREMIUM=1\r\n"),
         QStringLiteral("AGE is not a number. Policy=P7 ")},
        {"face amount missing", QStringLiteral("[Illustration]\r\nPOLICY=P7\r\nAGE=1\r\nPREMIUM=1\r\n"),
         QStringLiteral("FACEAMOUNT is not a number. Policy=P7 ")},
        {"premium not a number", QStringLiteral("[Illustration]\r\nPOLICY=P7\r\nAGE=1\r\nFACEAMOUNT=1\r\nPREMIUM=1.2.3\r\n"),
         QStringLiteral("PREMIUM is not a number. Policy=P7 ")},
        {"face amount with a fraction, even of zeros",
         QStringLiteral("[Illustration]\r\nPOLICY=P7\r\nAGE=1\r\nFACEAMOUNT=250000.00\r\nPREMIUM=1\r\n"),
         QStringLiteral("FACEAMOUNT is not a whole number. Policy=P7 ")},
        {"age as an exponent", QStringLiteral("[Illustration]\r\nPOLICY=P7\r\nAGE=1e1\r\nFACEAMOUNT=1\r\nPREMIUM=1\r\n"),
         QStringLiteral("AGE is not a whole number. Policy=P7 ")},
        {"a control character", QStringLiteral("[Illustration]\r\nPOLICY=P7\r\nLASTNAME=L\x01\x1b\r\nAGE=1\r\nFACEAMOUNT=1\r\nPREMIUM=1\r\n"),
         QStringLiteral("LASTNAME holds the character U+0001, which a QuorXML case cannot hold. Policy=P7 ")},
        {"half a surrogate pair",
         QStringLiteral("[Illustration]\r\nPOLICY=P7\r\nFIRSTNAME=A") + QChar(0xDC00)
             + QStringLiteral("\r\nAGE=1\r\nFACEAMOUNT=1\r\nPREMIUM=1\r\n"),
         QStringLiteral("FIRSTNAME holds the character U+DC00, which a QuorXML case cannot hold. Policy=P7 ")},
        {"half a pair in a tagged record",
         QStringLiteral("<POLICY>P7<AGE>1<FACEAMOUNT>1<PREMIUM>1<LASTNAME>") + QChar(0xD800) + QStringLiteral("&"),
         QStringLiteral("LASTNAME holds the character U+D800, which a QuorXML case cannot hold. Policy=P7 "), 4},
        {"a non-character", QStringLiteral("[Illustration]\r\nPOLICY=P7\r\nAGE=1\r\nFACEAMOUNT=1\r\nPREMIUM=1\r\nNOTE=") + QChar(0xFFFF),
         QStringLiteral("NOTE holds the character U+FFFF, which a QuorXML case cannot hold. Policy=P7 ")},
    };
    for (const auto& row : rows) {
        const Converted converted = convert(row.inputType, row.record);
        EXPECT_EQ(converted.flag, 1) << row.what;
        EXPECT_EQ(converted.caseText, row.caseText) << row.what;
    }
}

// Each FIELD gives a default for a field the record lacks. The record's own AGE 45 beats the
// default 30. The second XML template overrides only PRODUCT (TERM20 over UL100). PREMIUM 100 from
// the first template stays.
TEST_F(ConverterTest, DefaultsFillWhatARecordLacksAndTheLaterTemplateWins)
{
    ASSERT_EQ(setTemplate("SetXmlTemplate",
                          QStringLiteral("<FIELDS><FIELD NAME=\"PRODUCT\" VALUE=\"UL100\"/>"
                                         "<FIELD NAME=\"PREMIUM\" VALUE=\"100\"/><FIELD NAME=\"AGE\" VALUE=\"30\"/></FIELDS>")),
              0);
    ASSERT_EQ(setTemplate("SetXmlTemplate", QStringLiteral("<FIELDS><FIELD NAME=\"PRODUCT\" VALUE=\"TERM20\"/></FIELDS>")), 0);
    const Converted converted = convert(2, QStringLiteral("[Illustration]\r\nPOLICY=P1\r\nAGE=45\r\nFACEAMOUNT=5000\r\n"));
    ASSERT_EQ(converted.flag, 0);
    EXPECT_EQ(attributeOf(converted.caseText, "COMMONSCENE", "PRODUCTID"), QStringLiteral("TERM20"));
    EXPECT_EQ(attributeOf(converted.caseText, "COMMONSCENE", "PREMIUM"), QStringLiteral("100"));
    EXPECT_EQ(attributeOf(converted.caseText, "PERSON", "AGE"), QStringLiteral("45"));

    // A new QuorXML template starts the next batch's templates: the defaults are gone.
    ASSERT_EQ(setTemplate("SetQuorXmlTemplate", skeleton), 0);
    // After the reset the record has no PREMIUM and no default to fill it, so conversion fails
    // with "PREMIUM is not a number".
    EXPECT_EQ(convert(2, QStringLiteral("[Illustration]\r\nPOLICY=P1\r\nAGE=45\r\nFACEAMOUNT=5000\r\n")).flag, 1);
}

// An ASCII layout line needs exactly three comma-separated parts: a non-empty name, a start of at
// least 1 and a numeric length. An empty layout is accepted. An XML template needs a FIELDS root
// whose FIELD elements each have a NAME, and it must be well formed. A QuorXML template must be
// well formed. All rows run on one converter.
TEST_F(ConverterTest, MalformedTemplatesAreFlagged)
{
    const struct {
        const char* member;
        QString text;
        int flag;
    } rows[] = {
        {"SetAsciiTemplate", fixedLayout, 0},
        {"SetAsciiTemplate", QString(), 0},
        {"SetAsciiTemplate", QStringLiteral("POLICY,1\r\n"), 1},
        {"SetAsciiTemplate", QStringLiteral("POLICY,0,8\r\n"), 1},
        {"SetAsciiTemplate", QStringLiteral("POLICY,1,x\r\n"), 1},
        {"SetAsciiTemplate", QStringLiteral(",1,8\r\n"), 1},
        {"SetAsciiTemplate", QStringLiteral("POLICY,1,8,2\r\n"), 1},
        {"SetXmlTemplate", QStringLiteral("<FIELDS/>"), 0},
        {"SetXmlTemplate", QStringLiteral("<FIELDS><FIELD VALUE=\"1\"/></FIELDS>"), 1},
        {"SetXmlTemplate", QStringLiteral("<DEFAULTS/>"), 1},
        {"SetXmlTemplate", QStringLiteral("<FIELDS>"), 1},
        {"SetQuorXmlTemplate", QStringLiteral("<TANDREL><DATA></TANDREL>"), 1},
        {"SetQuorXmlTemplate", skeleton, 0},
    };
    // EXPECT, so every row is reported, not just the first that fails.
    for (const auto& row : rows)
        EXPECT_EQ(setTemplate(row.member, row.text), row.flag) << row.member << ": " << row.text.toStdString();
}

TEST_F(ConverterTest, NoCaseWithoutAQuorXmlTemplateOrForAnotherType)
{
    const QString record = QStringLiteral("[Illustration]\r\nPOLICY=P9\r\nAGE=1\r\nFACEAMOUNT=1\r\nPREMIUM=1\r\n");
    // Type 1 yields no case even though the skeleton from SetUp is set.
    EXPECT_EQ(convert(1, record).flag, 1);
    // After this refused template, the complete record below no longer converts. The refusal
    // leaves the converter without the skeleton.
    EXPECT_EQ(setTemplate("SetQuorXmlTemplate", QStringLiteral("<A>")), 1);
    const Converted converted = convert(2, record);
    EXPECT_EQ(converted.flag, 1);
    // Even without a template, the failure message still names the record's policy.
    EXPECT_TRUE(converted.caseText.endsWith(QStringLiteral("Policy=P9 "))) << converted.caseText.toStdString();
}

}  // namespace
