// The calculation engine as the batch calls it: loaded through the store, called by name.

#include "ProductSession.h"

#include "platform/testing/TestEnvironment.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace product_testing;
using testing_support::TestEnvironment;

namespace {

// Each test gets its own engine, opened and optioned by createEngine. get() hands the raw object
// to com::call.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerProduct();
        engine = createEngine();
    }

    QObject* get() const { return engine.get(); }

    TestEnvironment environment;
    com::Object engine;
};

// Status slots start at 7 instead of 0, so reading 0 proves the calls wrote the status rather than
// leaving the slot alone. OpenEngine is called here on an engine that createEngine has already
// opened.
TEST_F(EngineTest, SetUpCallsSetTheirStatusToZero)
{
    QVariantList open {QVariant(), QString(), QStringLiteral("Jub"), 7};
    com::call(get(), QStringLiteral("OpenEngine"), open);
    EXPECT_EQ(open[3].toInt(), 0);
    QVariantList optionEx {1, 7};
    com::call(get(), QStringLiteral("SetOptionEx"), optionEx);
    EXPECT_EQ(optionEx[1].toInt(), 0);
}

struct ImportCaseRow {
    const char* what;
    QString caseText;
    int expectedFlag;
};

// Default facts with only the product changed; an empty name gives an empty PRODUCTID.
CaseFacts withProduct(const char* product)
{
    CaseFacts facts;
    facts.product = QString::fromLatin1(product);
    return facts;
}

// Import accepts only UL100, WL100 and TERM20, compared case-sensitively. It refuses an empty
// product and text that is not well formed. Out-of-range values do not fail the import;
// CalculateFlagsValuesOutOfRange shows they fail CalculateCase instead.
TEST_F(EngineTest, ImportFlagsOnlyMalformedTextsAndUnknownProducts)
{
    const ImportCaseRow rows[] = {
        {"UL100", caseDocument(withProduct("UL100")), 0},
        {"WL100", caseDocument(withProduct("WL100")), 0},
        {"TERM20", caseDocument(withProduct("TERM20")), 0},
        {"another product", caseDocument(withProduct("UL200")), 1},
        {"product in lower case", caseDocument(withProduct("ul100")), 1},
        {"no product", caseDocument(withProduct("")), 1},
        {"not well formed", QStringLiteral("<TANDREL><DATA></TANDREL>"), 1},
    };
    for (const ImportCaseRow& row : rows) {
        // The second slot starts at 5 and must still be 5 afterwards. calculate() passes this same
        // slot on to CalculateCase.
        QVariantList import {row.caseText, 5, 268435456, 0};
        com::call(get(), QStringLiteral("ImportCase"), import);
        EXPECT_EQ(import[3].toInt(), row.expectedFlag) << row.what;
        EXPECT_EQ(import[1].toInt(), 5) << row.what << ": the second argument is left alone";
        // A refusal says why, naming the product when there is a case to name it.
        const QString reason = com::getProperty(get(), QStringLiteral("FailureReason")).toString();
        // FailureReason is empty exactly when the import succeeded.
        EXPECT_EQ(reason.isEmpty(), row.expectedFlag == 0) << row.what;
        // The not-well-formed row has no PRODUCTID, so only its flag and its non-empty reason are
        // checked.
        if (row.expectedFlag != 0 && row.caseText.contains(QLatin1String("PRODUCTID"))) {
            EXPECT_TRUE(reason.startsWith(QLatin1String("PRODUCTID \""))) << reason.toStdString();
        }
    }
}

struct CalculateRow {
    const char* what;
    CaseFacts facts;
    int expectedFlag;
};

// Default facts with one change applied. Capture-free lambdas convert to this function pointer.
CaseFacts changed(void (*change)(CaseFacts&))
{
    CaseFacts facts;
    change(facts);
    return facts;
}

// Traced from the rows: age must be a whole number from 0 to 85, face amount a whole number of at
// least 1 (even "250000.00" is refused), and premium a number of at least 0 that may have a
// fraction but no thousands separator. Import succeeds for every row.
TEST_F(EngineTest, CalculateFlagsValuesOutOfRange)
{
    const CalculateRow rows[] = {
        {"a sound case", {}, 0},
        {"age 0", changed([](CaseFacts& f) { f.age = QStringLiteral("0"); }), 0},
        {"age 85", changed([](CaseFacts& f) { f.age = QStringLiteral("85"); }), 0},
        {"age 86", changed([](CaseFacts& f) { f.age = QStringLiteral("86"); }), 1},
        {"age -1", changed([](CaseFacts& f) { f.age = QStringLiteral("-1"); }), 1},
        {"age 35.5", changed([](CaseFacts& f) { f.age = QStringLiteral("35.5"); }), 1},
        {"age not a number", changed([](CaseFacts& f) { f.age = QStringLiteral("abc"); }), 1},
        {"no age", changed([](CaseFacts& f) { f.age.clear(); }), 1},
        {"face 1", changed([](CaseFacts& f) { f.faceAmount = QStringLiteral("1"); }), 0},
        {"face 0", changed([](CaseFacts& f) { f.faceAmount = QStringLiteral("0"); }), 1},
        {"face negative", changed([](CaseFacts& f) { f.faceAmount = QStringLiteral("-5000"); }), 1},
        {"face with a fraction", changed([](CaseFacts& f) { f.faceAmount = QStringLiteral("1000.5"); }), 1},
        {"face with a zero fraction", changed([](CaseFacts& f) { f.faceAmount = QStringLiteral("250000.00"); }), 1},
        {"premium 0", changed([](CaseFacts& f) { f.premium = QStringLiteral("0"); }), 0},
        {"premium negative", changed([](CaseFacts& f) { f.premium = QStringLiteral("-0.01"); }), 1},
        {"premium not a number", changed([](CaseFacts& f) { f.premium = QStringLiteral("1,200"); }), 1},
    };
    for (const CalculateRow& row : rows) {
        const Calculation result = calculate(get(), caseDocument(row.facts));
        EXPECT_EQ(result.importFlag, 0) << row.what;
        EXPECT_EQ(result.calculateFlag, row.expectedFlag) << row.what;
        // The engine is shared across rows. A failed calculation after a sound one must give no
        // report object, so no report from the previous case survives.
        EXPECT_EQ(result.reportObject != nullptr, row.expectedFlag == 0) << row.what;
        const QString reason = com::getProperty(get(), QStringLiteral("FailureReason")).toString();
        EXPECT_EQ(reason.isEmpty(), row.expectedFlag == 0) << row.what << ": " << reason.toStdString();
    }
}

// Amounts at and past what the reports can show: a case past the bounds is not calculated; one
// at them gives report tables whose columns stay apart.
struct AmountCase {
    const char* name;
    const char* product;
    const char* age;
    const char* faceAmount;
    const char* premium;
    bool calculated;
};
// Makes gtest print the case name instead of the struct's bytes.
void PrintTo(const AmountCase& c, std::ostream* os) { *os << c.name; }

// Reuses EngineTest's setup, with one engine per parameter.
class Amounts : public EngineTest, public ::testing::WithParamInterface<AmountCase> {};

// The number of columns of each table's rows, by the title on its page.
int columnsOnPage(const QString& page)
{
    if (page.contains(QLatin1String("Premium Schedule")))
        return 4;
    if (page.contains(QLatin1String("Policy Summary")))
        return 6;
    // Any page naming neither title is expected to have 8 columns.
    return 8;
}

// The rows bound face amount at 50000000 and premium at 500000. One above either bound (50000001,
// 500000.01), 1e7, 1e308 and the largest signed 64-bit integer are refused by CalculateCase, while
// import still succeeds. At both bounds, every table row must keep its expected column count.
TEST_P(Amounts, PastTheBoundsAreRefusedAndAtThemTheColumnsStayApart)
{
    const AmountCase& c = GetParam();
    CaseFacts facts;
    facts.product = QString::fromLatin1(c.product);
    facts.age = QString::fromLatin1(c.age);
    facts.faceAmount = QString::fromLatin1(c.faceAmount);
    facts.premium = QString::fromLatin1(c.premium);
    // Requests all three reports so all three tables are in the saved text.
    facts.reports = {3, 5, 7};
    const Calculation result = calculate(get(), caseDocument(facts));
    EXPECT_EQ(result.importFlag, 0);
    EXPECT_EQ(result.calculateFlag, c.calculated ? 0 : 1);
    // ASSERT ends a refused case before saveText would use a null report object.
    ASSERT_EQ(result.reportObject != nullptr, c.calculated);
    if (!c.calculated)
        return;

    const QString file = environment.root() + QStringLiteral("/case.txt");
    ASSERT_TRUE(saveText(result.reportObject.get(), file,
                         {QStringLiteral("3;Basic Illustration"), QStringLiteral("5;Policy Summary"), QStringLiteral("7;Premium Schedule")}));
    // A table row starts with optional spaces, then two integers separated by spaces. Columns are
    // counted as space-separated tokens, so two amounts running together would give one token
    // fewer than columnsOnPage expects.
    const QRegularExpression tableRow(QStringLiteral("^ *\\d+ +\\d+ "));
    int rows = 0;
    // The text file is split into pages at form feeds and into lines at CRLF.
    for (const QString& page : QString::fromLatin1(TestEnvironment::readFile(file)).split(u'\f')) {
        for (const QString& line : page.split(QStringLiteral("\r\n"))) {
            if (!tableRow.match(line).hasMatch())
                continue;
            ++rows;
            EXPECT_EQ(line.split(u' ', Qt::SkipEmptyParts).size(), columnsOnPage(page)) << line.toStdString();
        }
    }
    // Without at least one matched row, the column check would pass with nothing checked.
    EXPECT_GT(rows, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, Amounts,
    ::testing::Values(AmountCase {"PremiumNearTheLargestNumber", "UL100", "35", "250000", "1e308", false},
                      AmountCase {"FaceTheLargestWholeNumber", "UL100", "35", "9223372036854775807", "2400", false},
                      AmountCase {"FaceOneAboveTheBound", "TERM20", "35", "50000001", "2400", false},
                      AmountCase {"PremiumACentAboveTheBound", "WL100", "35", "250000", "500000.01", false},
                      AmountCase {"PremiumTenMillion", "UL100", "35", "250000", "1e7", false},
                      AmountCase {"BothAtTheBoundsFromBirthUniversalLife", "UL100", "0", "50000000", "500000", true},
                      AmountCase {"BothAtTheBoundsFromBirthWholeLife", "WL100", "0", "50000000", "500000", true},
                      AmountCase {"BothAtTheBoundsTermToTheOldestAge", "TERM20", "85", "50000000", "500000", true}),
    [](const ::testing::TestParamInfo<AmountCase>& info) { return std::string(info.param.name); });

TEST_F(EngineTest, NoReportObjectWithoutACalculatedCase)
{
    QVariantList get {1, QVariant(), 0, 0, 0, 0};
    com::call(this->get(), QStringLiteral("GetReportObject"), get);
    // With no case imported, the flag in slot 5 is 1 and slot 1 holds no object.
    EXPECT_EQ(get[5].toInt(), 1);
    EXPECT_FALSE(get[1].value<com::Object>());
}

TEST_F(EngineTest, AFailedImportForgetsTheCaseCalculatedBefore)
{
    // A first case is calculated, so this test shows the engine does not fall back on it after a
    // failed import.
    ASSERT_TRUE(calculate(get(), caseDocument({})).reportObject);
    const Calculation failed = calculate(get(), caseDocument(withProduct("UL200")));
    EXPECT_EQ(failed.importFlag, 1);
    // CalculateCase still runs after the failed import (calculate always calls it) and fails as
    // well.
    EXPECT_EQ(failed.calculateFlag, 1);
    EXPECT_FALSE(failed.reportObject);
}

TEST_F(EngineTest, LookupGivesCodeShortNameAndTitle)
{
    const struct {
        int code;
        const char* title;
    } rows[] = {{3, "Basic Illustration"}, {5, "Policy Summary"}, {7, "Premium Schedule"},
                {9, "Unknown report"}, {-1, "Unknown report"}};
    for (const auto& row : rows) {
        // Arguments are the list of codes, a list with 44022, the count 1, and an out slot. Each
        // entry in the returned list is code, short name, title. Codes 9 and -1 still give one
        // entry, titled "Unknown report".
        QVariantList lookup {QVariant(QVariantList {row.code}), QVariant(QVariantList {44022}), 1, QVariant()};
        com::call(get(), QStringLiteral("LookupReports"), lookup);
        const QVariantList result = lookup[3].toList();
        ASSERT_EQ(result.size(), 1) << row.code;
        const QVariantList entry = result[0].toList();
        ASSERT_EQ(entry.size(), 3) << row.code;
        EXPECT_EQ(entry[0].toInt(), row.code);
        EXPECT_FALSE(entry[1].toString().isEmpty()) << row.code;
        EXPECT_EQ(entry[2].toString(), QLatin1String(row.title));
    }
}

// With 45 years a page, UL100 at 35 projects 65 years: 2 ledger pages plus a cover, so 3. UL100
// and WL100 rows run to age 100, and TERM20 runs 20 years. Report 7 has no cover, so 100 years
// gives ceil(100/45) = 3. Report 5 is one page, and report 9 counts 0.
TEST_F(EngineTest, ReportPageCountsFollowTheProjection)
{
    // The ledger and the premium schedule hold 45 years a page.
    const struct {
        const char* age;
        const char* product;
        int report;
        int pages;
    } rows[] = {
        {"35", "UL100", 3, 3},   // cover and 65 years
        {"55", "WL100", 3, 2},   // cover and 45 years
        {"54", "WL100", 3, 3},   // cover and 46 years
        {"35", "UL100", 5, 1},
        {"0", "UL100", 7, 3},    // 100 years
        {"60", "TERM20", 3, 2},  // cover and 20 years
        {"85", "TERM20", 7, 1},
        {"35", "UL100", 9, 0},
    };
    for (const auto& row : rows) {
        CaseFacts facts = withProduct(row.product);
        facts.age = QString::fromLatin1(row.age);
        const Calculation result = calculate(get(), caseDocument(facts));
        ASSERT_TRUE(result.reportObject) << row.age << row.product;
        // The specifier's text after ";" is the literal "title", not the report's real title, and
        // it must give the same count as the bare code.
        QVariantList bySpecifier {QStringLiteral("%1;title").arg(row.report), 0};
        com::call(result.reportObject.get(), QStringLiteral("GetTotalPageCount"), bySpecifier);
        EXPECT_EQ(bySpecifier[1].toInt(), row.pages) << row.age << row.product << row.report;
        QVariantList byCode {row.report, 0};
        com::call(result.reportObject.get(), QStringLiteral("GetTotalPageCount"), byCode);
        EXPECT_EQ(byCode[1].toInt(), row.pages) << row.age << row.product << row.report;
    }
}

TEST_F(EngineTest, AReportObjectOutlivesTheEngine)
{
    // Default facts (UL100, age 35) give report 3 three pages, as in
    // ReportPageCountsFollowTheProjection.
    com::Object report = calculate(get(), caseDocument({})).reportObject;
    ASSERT_TRUE(report);
    com::call(get(), QStringLiteral("CloseEngine"));
    // Drops the fixture's reference, so the report is used after CloseEngine with no engine
    // reference held.
    engine.reset();
    QVariantList count {3, 0};
    com::call(report.get(), QStringLiteral("GetTotalPageCount"), count);
    EXPECT_EQ(count[1].toInt(), 3);
}

}  // namespace
