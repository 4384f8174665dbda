// The sample batch of examples/batch read, split, converted, calculated and written as the run
// does it, through the product's components loaded from the store.

#include "batch/InputReading.h"
#include "batch/cBatchConfig.h"
#include "batch/cBatchQuorXML.h"

#include "ApplicationPath.h"

#include "components/product/tests/ProductSession.h"
#include "platform/fs/Drives.h"
#include "platform/testing/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace product_testing;
using testing_support::TestEnvironment;

// Host path of the sample batch folder, holding the in and templates subfolders.
const QString sampleDir = QStringLiteral(SAMPLE_BATCH_DIR);

// What one case of a sample file is expected to yield: policy, full name and page count.
struct SampleCase {
    const char* policy;
    QString fullName;
    int pages;
};

// One sample input file with its input type and, for fixed records, record and separator lengths,
// plus its cases in file order.
struct SampleInput {
    const char* file;
    qint32 inputType;
    qint32 recordLength;
    qint32 separatorLength;
    QList<SampleCase> cases;
};

// Lets gtest print a parameter by its file name.
void PrintTo(const SampleInput& c, std::ostream* os) { *os << c.file; }

class SampleBatchTest : public ::testing::TestWithParam<SampleInput> {
protected:
    void SetUp() override
    {
        // Drives are reset so each parameterised run reads its configuration from the same drive
        // state.
        fs::resetDrives();
        // The sample folder as a host path, as a configuration may name it.
        batch_testing::writeBatchConfig(env, "<BATCHCONFIG><BATCH><INPUTPATH>" + sampleDir.toUtf8() + "/in</INPUTPATH><INPUTFILE>"
                                                 + QByteArray(GetParam().file) + "</INPUTFILE></BATCH></BATCHCONFIG>");
        // LoadConfig returns false on success.
        ASSERT_FALSE(config.LoadConfig());
        registerProduct();
        engine = createEngine();
    }

    QString templateText(const char* name) const
    {
        QString text;
        // Starts as true, so a read that never clears the flag counts as a failure.
        bool failed = true;
        ReadFileText(sampleDir + QStringLiteral("/templates/") + QLatin1String(name), text, 0, 0, failed);
        EXPECT_FALSE(failed) << name;
        return text;
    }

    void setTemplate(QObject* converter, const char* member, const char* file)
    {
        // The second element is the failed out-flag; starting at -1 means a setter that never
        // writes it fails the check.
        QVariantList args {templateText(file), -1};
        com::call(converter, QString::fromLatin1(member), args);
        ASSERT_EQ(args[1].toInt(), 0) << file;
    }

    // The case text of one record: wrapped for type 1, converted for the others.
    QString caseText(const QString& record, const QString& wrapper)
    {
        // Records of type 1 are already case XML and only need the file's wrapper element around
        // them. Other types go through a converter made once per test, given the templates on
        // first use, with the ascii template only for type 3.
        const SampleInput& input = GetParam();
        if (input.inputType == 1)
            return wrapper + record + QStringLiteral("</TANDREL>");
        if (!converter) {
            converter = createConverter();
            setTemplate(converter.get(), "SetQuorXmlTemplate", "quorxml.xml");
            if (input.inputType == 3)
                setTemplate(converter.get(), "SetAsciiTemplate", "ascii.txt");
            setTemplate(converter.get(), "SetXmlTemplate", "defaults.xml");
        }
        // The record goes in at index 3, the case text comes back at index 7 and the failed flag
        // at index 8, which starts at -1 so an unset flag fails.
        QVariantList args {input.inputType, 0, 2, record, 1, 0, 2, QString(), -1};
        com::call(converter.get(), QStringLiteral("ConvertRecord"), args);
        // On failure the returned text is printed to help find the bad record.
        EXPECT_EQ(args[8].toInt(), 0) << args[7].toString().toStdString();
        return args[7].toString();
    }

    QStringList reportList(const QList<qint32>& codes)
    {
        QStringList reports;
        for (qint32 code : codes) {
            // Each code is looked up on its own, and the title is read from the third item of the
            // first returned row, giving for example "3;Basic Illustration".
            QVariantList lookup {QVariant(QVariantList {code}), QVariant(QVariantList {44022}), 1, QVariant()};
            com::call(engine.get(), QStringLiteral("LookupReports"), lookup);
            reports.append(QStringLiteral("%1;%2").arg(code).arg(lookup[3].toList()[0].toList()[2].toString()));
        }
        return reports;
    }

    TestEnvironment env;
    cBatchConfig config;
    com::Object engine;
    com::Object converter;
};

TEST_P(SampleBatchTest, EveryCaseIsWrittenWithItsPages)
{
    const SampleInput& input = GetParam();
    QString path;
    QString text;
    // ReadInputFile returns false on success and fills path and text for input file 1 of the
    // configuration.
    ASSERT_FALSE(ReadInputFile(config, 1, input.inputType, input.recordLength, path, text));
    const std::optional<RecordPositions> records =
        SplitRecords(text, input.inputType, input.recordLength, input.separatorLength);
    ASSERT_TRUE(records);
    // Checking the count first keeps input.cases[k - 1] in range in the loop below.
    ASSERT_EQ(records->starts.size(), input.cases.size());
    // The wrapper is found once from the whole file and reused for every type 1 record.
    const QString wrapper = FindWrapperElement(text);

    cBatchQuorXML document;
    // k is one-based because RecordText takes record numbers counted from 1.
    for (qint32 k = 1; k <= records->starts.size(); ++k) {
        const SampleCase& expected = input.cases[k - 1];
        const QString caseDocument = caseText(RecordText(text, *records, k, input.inputType), wrapper);
        // LoadCase returns 0 on success.
        ASSERT_EQ(document.LoadCase(caseDocument), 0) << expected.policy;
        EXPECT_EQ(document.PolicyNumber(), QLatin1String(expected.policy));
        EXPECT_EQ(document.FullName(), expected.fullName);

        const Calculation calculation = calculate(engine.get(), document.XmlText());
        ASSERT_TRUE(calculation.reportObject) << expected.policy;
        const QStringList reports = reportList(document.ReportCodes());
        // Output is named after the policy in the environment root, for example root/P1001.pdf and
        // root/P1001.tif.
        const QString base = env.root() + u'/' + QLatin1String(expected.policy);
        ASSERT_TRUE(savePdf(calculation.reportObject.get(), base + QStringLiteral(".pdf"), reports));
        ASSERT_TRUE(saveTif(calculation.reportObject.get(), base + QStringLiteral(".tif"), reports, 200));
        EXPECT_EQ(pdfPageCount(base + QStringLiteral(".pdf")), expected.pages) << expected.policy;
        const QList<TifPage> pages = readTif(base + QStringLiteral(".tif"));
        EXPECT_EQ(pages.size(), expected.pages) << expected.policy;
        for (const TifPage& page : pages) {
            EXPECT_EQ(page.xResolution, 200.0f) << expected.policy;
            // At 200 dpi, a width of 1700 pixels is 8.5 inches.
            EXPECT_EQ(page.width, 1700u) << expected.policy;
        }
    }
}

// Each input file runs as its own test, sharing nothing but the sample folder.
INSTANTIATE_TEST_SUITE_P(
    Samples, SampleBatchTest,
    ::testing::Values(
        SampleInput {"cases.xml", 1, 0, 0,
                     {{"P1001", QStringLiteral("Margaret Hale"), 3},
                      {"P1002", QStringLiteral("Jos\u00E9 R N\u00FA\u00F1ez"), 6},
                      {"P1003", QStringLiteral("Clara Price"), 1}}},
        SampleInput {"cases.scr", 1, 0, 0,
                     {{"P1101", QStringLiteral("Ingrid Solberg"), 1}, {"P1102", QStringLiteral("Tomas K Berg"), 3}}},
        SampleInput {"illustrations.txt", 2, 0, 0,
                     {{"P2001", QStringLiteral("Hannah L Ortiz"), 4},
                      {"P2002", QStringLiteral("Victor Chen"), 4},
                      {"P2003", QStringLiteral("Amelia Stone"), 3}}},
        SampleInput {"fixed.dat", 3, 80, 2,
                     {{"P3001", QStringLiteral("Daniel J Moreau"), 4},
                      {"P3002", QStringLiteral("Fatima Haddad"), 3},
                      {"P3003", QStringLiteral("George Whitfield"), 3}}},
        SampleInput {"tagged.txt", 4, 0, 0,
                     {{"P4001", QStringLiteral("Lena M Fischer"), 4},
                      {"P4002", QStringLiteral("Samuel Okafor"), 3},
                      {"P4003", QStringLiteral("Ruth Klein"), 3}}}),
    [](const ::testing::TestParamInfo<SampleInput>& info) {
        // Turns "cases.xml" into "cases_xml", because gtest test names may hold only letters,
        // digits and underscores.
        return QString::fromLatin1(info.param.file).replace(u'.', u'_').toStdString();
    });

}  // namespace
