// The batch run against scripted product components: what it calls in which order with which
// arguments, and what each failure writes to the run log and into the following cases.

#include "batch/cBatch.h"

#include "ApplicationPath.h"
#include "PrintFakes.h"
#include "ScriptedProduct.h"

#include "platform/fs/Drives.h"
#include "platform/print/DeviceContexts.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using scripted_product::caseFor;
using testing::_;
using testing::DoAll;
using testing::Eq;
using testing::Invoke;
using testing::Return;
using testing::SetArgReferee;
using testing_support::TestEnvironment;

// The members are built before this body runs, so the Product's scripted classes are already
// registered when the drives are reset and the files are written.
class cBatchTest : public ::testing::Test {
protected:
    cBatchTest()
    {
        fs::resetDrives();
        // Every dialog is answered with no button at once, so no dialog can hold the run.
        ui::installTestAnswerer([](const ui::DialogEvent&) { return ui::Button::None; });
        com::registerLibrary(QStringLiteral(JUB_PRINT_LIBRARY), false);
        // The template's content, without its CR LF, is what the trace shows as the
        // SetQuorXmlTemplate argument.
        env.writeFile(env.drive('C') + QStringLiteral("/In/quorxml.xml"), "<QUORXML/>\r\n");
        // The batch writes its outputs to C:\Out, which must exist beforehand.
        QDir().mkpath(env.drive('C') + QStringLiteral("/Out"));
    }

    // A type-2 input file holding one record per policy.
    void writeInput(const QStringList& policies, const QString& name = QStringLiteral("cases.txt")) const
    {
        QByteArray text;
        for (const QString& policy : policies)
            text += "[Illustration]\r\nPOLICY=" + policy.toUtf8() + "\r\n";
        env.writeFile(env.drive('C') + QStringLiteral("/In/") + name, text);
    }

    // One batch over C:\In\cases.txt (type 2, subtype "a", so that the output file stays) writing
    // PDF files to C:\Out, with more elements when given.
    static QByteArray batch(const QByteArray& more = {}, const QByteArray& inputFile = "<INPUTFILE TC=\"2\" SUBTYPE=\"a\">cases.txt</INPUTFILE>")
    {
        // The input file element can be swapped through the second argument; the extra elements go
        // just before </BATCH>, so they belong to this one batch.
        return "<BATCH><DESCRIPTION>Cases</DESCRIPTION><INPUTPATH>C:\\In</INPUTPATH>" + inputFile
            + "<QUORXMLTEMPLATE>C:\\In\\quorxml.xml</QUORXMLTEMPLATE><OUTPUTPATH>C:\\Out</OUTPUTPATH>"
              "<OUTPUTFILE>all.xml</OUTPUTFILE><OUTPUTPDF>YES</OUTPUTPDF>"
            + more + "</BATCH>";
    }

    void writeConfig(const QByteArray& batches) const
    {
        batch_testing::writeBatchConfig(env, "<BATCHCONFIG>" + batches + "</BATCHCONFIG>");
    }

    // Runs the batch; the run log's lines without the start and completion lines.
    QStringList run(bool expectFailure = false)
    {
        cBatch batch;
        // Process runs the whole batch. The log is read from C:\Batch.log, so the batch's LOGFILE
        // setting is not used here.
        batch.Process();
        EXPECT_EQ(batch.RunFailed(), expectFailure);
        QStringList lines = QString::fromLatin1(TestEnvironment::readFile(env.drive('C') + QStringLiteral("/Batch.log")))
                                .split(QStringLiteral("\r\n"));
        EXPECT_GE(lines.size(), 4);
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Processing started at  ")));
        // The log must end with the completion line, two blank lines and a final CR LF, which
        // split() turns into three empty strings.
        EXPECT_EQ(lines.mid(lines.size() - 4), (QStringList {lines[lines.size() - 4], "", "", ""}));
        EXPECT_TRUE(lines[lines.size() - 4].startsWith(QStringLiteral("Processing completed at ")));
        // For a log that splits into start, a, b, completion, "", "", "" (7 items), mid(1, 2)
        // returns a and b.
        return lines.mid(1, lines.size() - 5);
    }

    // The FAILED named value of the case that the engine imported for that policy.
    QString failedListOf(const QString& policy) const
    {
        // The first imported case whose DATA/IEWSCENE has that POLICYNUMBER decides; an unparsed
        // case gives a null scene and is skipped.
        for (const QString& caseText : product.imported) {
            QDomDocument document;
            document.setContent(caseText);
            const QDomElement scene = document.documentElement().firstChildElement(QStringLiteral("DATA"))
                                          .firstChildElement(QStringLiteral("IEWSCENE"));
            if (scene.attribute(QStringLiteral("POLICYNUMBER")) == policy)
                return scene.firstChildElement(QStringLiteral("NAMEDVALUES")).attribute(QStringLiteral("FAILED"));
        }
        ADD_FAILURE() << "not imported: " << policy.toStdString();
        return {};
    }

    TestEnvironment env;
    scripted_product::Product product;
};

TEST_F(cBatchTest, CallsTheComponentsInTheirOrderWithTheirArguments)
{
    // The config names "office" in lower case; the trace keeps that spelling, while the PDF still
    // lands in the Office folder.
    for (const char* printer : {"Basement", "Office"})
        QDir(env.printersFolder()).mkpath(QString::fromLatin1(printer));
    writeInput({"P1"});
    writeConfig(batch("<PRINTER>office</PRINTER><PRINTER COPIES=\"2\">Basement</PRINTER>"));

    EXPECT_EQ(run(), (QStringList {"Start processing batch - Cases", "   Processing - Policy=P1 Ann Lee ProductID=UL100"}));

    // Each report code is looked up again before every output, which is why these two lines repeat
    // through the expected trace.
    const QStringList lookups {"LookupReports 3 44022 1", "LookupReports 7 44022 1"};
    const QString reports = QStringLiteral("3;Report 3,7;Report 7");
    // Engine set-up, template, conversion, import and calculation, each once, before any output.
    QStringList expected {"OpenEngine nothing [] Jub 0", "SetOptionEx 1 0", "SetOption 1",
                          "SetQuorXmlTemplate <QUORXML/>", "ConvertRecord 2 0 2 P1 1 0 2",
                          "ImportCase P1 0 268435456 0", "CalculateCase 1 null 0"};
    expected << lookups << "GetReportObject 1 0 0" << "SaveMultiToPDFFile C:\\Out\\P1.pdf " + reports + " 1 []";
    // The TIF and text gates are closed, but the reports are looked up first.
    expected << lookups << lookups;
    // One report object serves every printer of the case.
    expected << "GetReportObject 1 0 0" << lookups << "PrintReportToDC dc " + reports + " 0-0 copies 1 collate 1 office"
             << lookups << "PrintReportToDC dc " + reports + " 0-0 copies 2 collate 1 Basement" << "CloseEngine";
    EXPECT_EQ(product.trace, expected);
    EXPECT_EQ(QDir(env.printersFolder() + QStringLiteral("/Office")).entryList(QDir::Files),
              QStringList {QStringLiteral("P1.pdf")});
    EXPECT_EQ(QDir(env.printersFolder() + QStringLiteral("/Basement")).entryList(QDir::Files),
              QStringList {QStringLiteral("P1.pdf")});
}

TEST_F(cBatchTest, TheImportsSecondArgumentIsTheCalculationsFailureFlag)
{
    writeInput({"P1", "P2"});
    writeConfig(batch());
    // The import leaves 5 in its second argument for P1; the calculation does not touch it.
    ON_CALL(product.engine, Import(Eq(QStringLiteral("P1")), _, _)).WillByDefault(DoAll(SetArgReferee<1>(5), Return(0)));

    EXPECT_EQ(run(true), (QStringList {"Start processing batch - Cases",
                                       "   Processing - Policy=P1 Ann Lee ProductID=UL100", "***Error in calculations",
                                       "   Processing - Policy=P2 Ann Lee ProductID=UL100"}));
    // P1's calculation gets the 5 from its import and P2's gets 0, so the value is taken per case
    // and not carried over.
    EXPECT_TRUE(product.trace.contains(QStringLiteral("CalculateCase 1 null 5")));
    EXPECT_TRUE(product.trace.contains(QStringLiteral("CalculateCase 1 null 0")));
}

TEST_F(cBatchTest, RegressionConvertsWithItsFlagImportsWithItsOptionsAndNamesOutputsAfterTheTextId)
{
    writeInput({"P1"});
    // REGRESSION switches the conversion's second argument from 0 to 1, changes the import's
    // options, adds a text output and prefixes the output names, as the trace lines below show.
    writeConfig(batch("<REGRESSION>yes</REGRESSION>"));

    run();
    EXPECT_TRUE(product.trace.contains(QStringLiteral("ConvertRecord 2 1 2 P1 1 0 2")));
    EXPECT_TRUE(product.trace.contains(QStringLiteral("ImportCase P1 0 268435555 0")));
    EXPECT_TRUE(product.trace.contains(QStringLiteral("SaveMultiToPDFFile C:\\Out\\U-P1.pdf 3;Report 3,7;Report 7 1 []")));
    EXPECT_TRUE(product.trace.contains(QStringLiteral("SaveMultiToTxtFile C:\\Out\\U-P1.txt 3;Report 3,7;Report 7 1")));
}

// A failure injected into the second of three cases: the lines it writes, and the failed list
// that the third case carries.
struct InjectedFailure {
    // Each row's inject scripts the failure on the Product, moreConfig adds batch elements, lines
    // are the log lines expected between P1's and P3's processing lines, and failedList is the
    // FAILED value of P3's case.
    const char* name;
    std::function<void(scripted_product::Product&)> inject;
    QByteArray moreConfig;
    QStringList lines;
    QString failedList;
};

auto containsText(const char* text)
{
    // Matches any string argument that contains the text, such as a record or a file path.
    return testing::Truly([text](const QString& value) { return value.contains(QLatin1String(text)); });
}

void convertP2As(scripted_product::Product& product, const QString& caseText, qint32 failed)
{
    // Only P2's record converts to the given text with the given failure flag; P1 and P3 keep the
    // default answers.
    ON_CALL(product.converter, Convert(_, _, containsText("POLICY=P2"), _))
        .WillByDefault(DoAll(SetArgReferee<3>(caseText), Return(failed)));
}

void failSave(scripted_product::Product& product, const char* member)
{
    // The given save fails only for a path that contains "P2.", so the other cases' outputs still
    // succeed.
    ON_CALL(product.report, Save(Eq(QString::fromLatin1(member)), containsText("P2."), _)).WillByDefault(Return(false));
}

const QString processingP2 = QStringLiteral("   Processing - Policy=P2 Ann Lee ProductID=UL100");

// A failed conversion takes the policy from "Policy=" in the converter's text, or lists an empty
// entry without one. A case whose name is empty gives a line that begins with ": ".
const InjectedFailure injectedFailures[] = {
    {"ConversionWithPolicy", [](auto& p) { convertP2As(p, QStringLiteral("AGE is not a number. Policy=123 more"), 1); }, {},
     {"***Error converting input file to QuorXML", "AGE is not a number. Policy=123 more"}, "123\r"},
    {"ConversionWithoutPolicy", [](auto& p) { convertP2As(p, QStringLiteral("Record has no POLICY."), 1); }, {},
     {"***Error converting input file to QuorXML", "Record has no POLICY."}, "\r"},
    {"NoCase", [](auto& p) { convertP2As(p, QStringLiteral("<TANDREL><DATA><PERSON/></DATA></TANDREL>"), 0); }, {},
     {": No cases in QuorXML"}, "\r"},
    {"Malformed", [](auto& p) { convertP2As(p, QStringLiteral("<TANDREL><DATA>"), 0); }, {},
     {"Malformed QuorXML ", "   Reason: case 2 of the batch is not well formed at line 1, column 15: Premature end of document."},
     "\r"},
    {"Import", [](auto& p) { ON_CALL(p.engine, Import(Eq(QStringLiteral("P2")), _, _)).WillByDefault(Return(1)); }, {},
     {processingP2, "***Error importing file"}, "P2\r"},
    {"Calculation",
     [](auto& p) {
         // The calculation leaves 1 in the flag, which the batch reads as a failed calculation.
         ON_CALL(p.engine, Calculate(Eq(QStringLiteral("P2")), _)).WillByDefault(SetArgReferee<1>(1));
     },
     {}, {processingP2, "***Error in calculations"}, "P2\r"},
    {"PdfSave", [](auto& p) { failSave(p, "SaveMultiToPDFFile"); }, {}, {processingP2, "***Error in creating PDF file"}, "P2\r"},
    {"TifSave", [](auto& p) { failSave(p, "SaveMultiToTIFFile"); }, "<OUTPUTTIF>Yes</OUTPUTTIF>",
     {processingP2, "***Error in creating TIF file"}, "P2\r"},
    {"TxtSave", [](auto& p) { failSave(p, "SaveMultiToTxtFile"); }, "<OUTPUTTXT>YES</OUTPUTTXT>",
     {processingP2, "***Error in creating TXT regression file"}, "P2\r"},
    {"NoReportObject",
     [](auto& p) { ON_CALL(p.engine, HandOutReport(Eq(QStringLiteral("P2")))).WillByDefault(Return(false)); }, {},
     {processingP2, "***Error in creating PDF file"}, "P2\r"},
    // Line breaks and other control characters of case data never reach a log line or the list.
    {"ConversionTextWithALineBreak",
     [](auto& p) { convertP2As(p, QStringLiteral("AGE is not a number. Policy=30\r\nFACE \tx\x7f\u0085"), 1); }, {},
     {"***Error converting input file to QuorXML", "AGE is not a number. Policy=30??FACE ?x??"}, "30??FACE\r"},
    {"NoCaseForANameWithALineBreak",
     [](auto& p) { convertP2As(p, QStringLiteral("<TANDREL><DATA><PERSON FIRSTNAME=\"A&#13;&#10;B\"/></DATA></TANDREL>"), 0); },
     {}, {"A??B: No cases in QuorXML"}, "\r"},
    {"ImportOfAPolicyWithALineBreak",
     [](auto& p) {
         // The policy number holds CR LF through references, so the engine sees the real
         // "P2\r\nX", while the log and the list show each control character as "?".
         convertP2As(p, caseFor(QStringLiteral("P2")).replace(QStringLiteral("POLICYNUMBER=\"P2\""),
                                                              QStringLiteral("POLICYNUMBER=\"P2&#13;&#10;X\"")),
                     0);
         ON_CALL(p.engine, Import(Eq(QStringLiteral("P2\r\nX")), _, _)).WillByDefault(Return(1));
     },
     {}, {"   Processing - Policy=P2??X Ann Lee ProductID=UL100", "***Error importing file"}, "P2??X\r"},
    {"ReportCodeNotANumber",
     [](auto& p) {
         // "x7" is not a whole number, so the PDF output fails with a reason line, after the case
         // has already been imported and calculated.
         convertP2As(p, caseFor(QStringLiteral("P2"), QStringLiteral("<IEWREPORT CODE=\"3\"/><IEWREPORT CODE=\"x7\"/>")), 0);
     },
     {}, {processingP2, "***Error in creating PDF file", "   Reason: a report CODE is not a whole number"}, "P2\r"},
};

// Lets GoogleTest print a failing row by its name instead of its bytes.
void PrintTo(const InjectedFailure& failure, std::ostream* out)
{
    *out << failure.name;
}

class InjectedFailureTest : public cBatchTest, public ::testing::WithParamInterface<InjectedFailure> {};

TEST_P(InjectedFailureTest, WritesItsLinesFailsTheCaseAndTheBatchAndListsThePolicyForTheNextCase)
{
    const InjectedFailure& failure = GetParam();
    writeInput({"P1", "P2", "P3"});
    // DELETEINPUTFILE is YES, yet the input must survive, because one case fails.
    writeConfig(batch(failure.moreConfig + "<DELETEINPUTFILE>YES</DELETEINPUTFILE>"));
    failure.inject(product);

    const QString processing = QStringLiteral("   Processing - Policy=%1 Ann Lee ProductID=UL100");
    EXPECT_EQ(run(true), (QStringList {"Start processing batch - Cases", processing.arg("P1")} + failure.lines
                          + QStringList {processing.arg("P3")}));
    EXPECT_EQ(failedListOf(QStringLiteral("P3")), failure.failedList);
    // A batch with a failed case keeps its input.
    EXPECT_TRUE(QFile::exists(env.drive('C') + QStringLiteral("/In/cases.txt")));
}

INSTANTIATE_TEST_SUITE_P(Table, InjectedFailureTest, ::testing::ValuesIn(injectedFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(cBatchTest, TheFailedListHoldsTheFailuresSinceTheLastSuccessNewestFirst)
{
    writeInput({"P1", "P2", "P3", "P4", "P5"});
    writeConfig(batch());
    // P2 and P3 fail their import, while P1, P4 and P5 succeed.
    ON_CALL(product.engine, Import(testing::AnyOf(Eq(QStringLiteral("P2")), Eq(QStringLiteral("P3"))), _, _))
        .WillByDefault(Return(1));

    run(true);
    // P2's case is imported before anything had failed, P4 carries P3 then P2, each followed by
    // CR, and P5 starts empty because P4 succeeded.
    EXPECT_EQ(failedListOf(QStringLiteral("P2")), QString());
    EXPECT_EQ(failedListOf(QStringLiteral("P4")), QStringLiteral("P3\rP2\r"));
    EXPECT_EQ(failedListOf(QStringLiteral("P5")), QString());
}

TEST_F(cBatchTest, APrinterThatIsNotThereFailsTheCaseAndTheNextPrinterIsNotTried)
{
    QDir(env.printersFolder()).mkpath(QStringLiteral("Office"));
    writeInput({"P1"});
    // The first printer is not there, which fails the case, so the Office folder must stay empty:
    // Office is not tried.
    writeConfig(batch("<PRINTER>Nowhere</PRINTER><PRINTER>Office</PRINTER>"));

    EXPECT_EQ(run(true), (QStringList {"Start processing batch - Cases", "   Processing - Policy=P1 Ann Lee ProductID=UL100",
                                       "***Error finding printer Nowhere", "***Error in creating printed output"}));
    EXPECT_TRUE(QDir(env.printersFolder() + QStringLiteral("/Office")).isEmpty());
}

TEST_F(cBatchTest, AJobThatWasNotDeliveredFailsPrintingAndNamesItsPrintFile)
{
    QDir(env.printersFolder()).mkpath(QStringLiteral("Office"));
    // Installs the print component's script and clears it, so that only the undelivered job
    // differs from its defaults.
    print_fakes::installPrintComponent();
    print_fakes::script() = print_fakes::Script {};
    print_fakes::script().delivered = false;
    writeInput({"P1"});
    writeConfig(batch("<PRINTER SAVETOFILE=\"yes\">Office</PRINTER>"));

    EXPECT_EQ(run(true), (QStringList {"Start processing batch - Cases", "   Processing - Policy=P1 Ann Lee ProductID=UL100",
                                       "***Error printing report to Office to file C:\\Out\\P1.prn",
                                       "***Error in creating printed output"}));
    // StartPrint gets the current printer's device context, the case name and the print file named
    // after the case in the output folder.
    EXPECT_TRUE(print_fakes::calls().contains(QStringLiteral("StartPrint %1 P1 [C:\\Out\\P1.prn]").arg(print::currentPrinterDC())))
        << print_fakes::calls().join(u'\n').toStdString();
    // Unregisters the scripted print class so that later tests in this process do not get it.
    com::unregisterBuiltinClass(QStringLiteral("JubPrint.QuorPrint"));
}

TEST_F(cBatchTest, ACaseNameFromCaseDataStaysInsideTheOutputFolder)
{
    struct Name {
        QString policy;
        QString file;
    };
    // A leading dot, each backslash or slash and each of : * ? " < > | become an underscore, while
    // spaces and inner dots stay: ".." gives "_" plus ".", hence "_.pdf".
    const QList<Name> names {
        {"..\\..\\Windows\\evil", "C:\\Out\\_._.._Windows_evil.pdf"},
        {"../x:y*z?\"<>|", "C:\\Out\\_._x_y_z_____.pdf"},
        {"..", "C:\\Out\\_.pdf"},
        {"P-1 Smith", "C:\\Out\\P-1 Smith.pdf"},
    };
    QStringList policies;
    for (const Name& name : names)
        policies << name.policy;
    writeInput(policies);
    writeConfig(batch());

    run();
    for (const Name& name : names)
        EXPECT_TRUE(product.trace.contains(QStringLiteral("SaveMultiToPDFFile %1 3;Report 3,7;Report 7 1 []").arg(name.file)))
            << name.file.toStdString();
}

// An error that ends the run names what it could not do: the component it could not create,
// the file it could not delete.
struct RunEndingError {
    const char* name;
    std::function<void(const TestEnvironment&)> arrange;
    int number;
    QString description;
    // The numbers and texts expected from rt::RuntimeError, and whether the log file must exist
    // afterwards.
    bool logged;    // the engine is made before the log is opened
};
void PrintTo(const RunEndingError& error, std::ostream* out) { *out << error.name; }

class RunEndingErrorTest : public cBatchTest, public ::testing::WithParamInterface<RunEndingError> {};

TEST_P(RunEndingErrorTest, NamesWhatIsMissingInTheLogAndToTheCaller)
{
    const RunEndingError& ending = GetParam();
    writeInput({"P1"});
    writeConfig(batch("<DELETEINPUTFILE>YES</DELETEINPUTFILE>"));
    ending.arrange(env);

    cBatch batch;
    try {
        // Process must end with an exception; the test fails when it returns.
        batch.Process();
        ADD_FAILURE() << "the run did not end";
    } catch (const rt::RuntimeError& error) {
        EXPECT_EQ(error.number(), ending.number);
        EXPECT_EQ(error.description(), ending.description);
    }
    const QString logFile = env.drive('C') + QStringLiteral("/Batch.log");
    ASSERT_EQ(QFile::exists(logFile), ending.logged);
    if (ending.logged) {
        const QByteArray log = TestEnvironment::readFile(logFile);
        // The log's last line names the same description that the caller gets.
        EXPECT_TRUE(log.endsWith("***Error ended the run: " + ending.description.toLatin1() + "\r\n")) << log.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunEndingErrorTest,
    ::testing::Values(
        RunEndingError {"NoEngine", [](const TestEnvironment&) { com::unregisterBuiltinClass(QStringLiteral("JubControlObject2.CApplication")); },
                        rt::err::CantCreateObject,
                        QStringLiteral("ActiveX component can't create object: JubControlObject2.CApplication"), false},
        RunEndingError {"NoConverter", [](const TestEnvironment&) { com::unregisterBuiltinClass(QStringLiteral("JubConvert.cConvertData")); },
                        rt::err::CantCreateObject, QStringLiteral("ActiveX component can't create object: JubConvert.cConvertData"), true},
        RunEndingError {"AnInputThatCannotBeDeleted",
                        [](const TestEnvironment& env) {
                            // The owner's write permission is taken from the input file; the
                            // batch's delete of it is then expected to raise with the file's
                            // Windows path.
                            QFile::setPermissions(env.drive('C') + QStringLiteral("/In/cases.txt"), QFile::ReadOwner | QFile::ReadGroup);
                        },
                        rt::err::PathFileAccessError, QStringLiteral("Path/File access error: C:\\In\\cases.txt"), true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
