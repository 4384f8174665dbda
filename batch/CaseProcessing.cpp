// The cases of cBatch: one record made a case document, calculated, and written as PDF, TIF and
// text reports and to printers; and the names of the files a case writes.

#include "batch/CPrintDlg.h"
#include "batch/LogText.h"
#include "batch/OutputFileName.h"
#include "batch/RunValues.h"
#include "batch/cBatch.h"

#include "platform/fs/Drives.h"
#include "platform/fs/Files.h"
#include "platform/print/DeviceContexts.h"
#include "platform/print/FileNames.h"
#include "platform/print/Printers.h"
#include "platform/text/Numbers.h"
#include "platform/text/VbString.h"

using RunValues::isYes;

namespace {

constexpr qint32 importOptions = 268435456;
// Added to importOptions for a regression batch.
constexpr qint32 regressionImportOptions = 99;
// The report set that LookupReports searches for each code's title.
constexpr qint32 reportSet = 44022;
// PrintType for PrintReports' direct mode, which prints on a given context without a dialog.
constexpr qint32 printOnContext = 4;

// The policy number in a converter's failure text: after the first "Policy=" up to the next blank.
QString policyInConverterText(const QString& text)
{
    // Example: "bad data Policy=AB12 next" gives "AB12"; with no blank after the number, the rest
    // of the text is taken.
    const QString marker = QStringLiteral("Policy=");
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return {};
    const qsizetype start = at + marker.size();
    const qsizetype blank = text.indexOf(u' ', start);
    return text.mid(start, blank < 0 ? -1 : blank - start);
}

// A component's own words for why its last operation failed: its FailureReason, which a
// component need not have.
QString failureReasonOf(QObject* component)
{
    // Only a missing member is swallowed; any other error from the property propagates.
    try {
        return com::getProperty(component, QStringLiteral("FailureReason")).toString();
    } catch (const rt::RuntimeError& error) {
        if (error.number() != rt::err::NoSuchMember)
            throw;
        return {};
    }
}

QObject* objectIn(const QVariant& value)
{
    if (QObject* object = value.value<QObject*>())
        return object;
    return value.value<com::Object>().get();
}

}  // namespace

bool cBatch::IsRegression(qint32 batchIndex) const
{
    // Value 1 of REGRESSION in this batch's configuration, judged by isYes.
    return isYes(config_->GetValue(batchIndex, QStringLiteral("REGRESSION"), 1));
}

bool cBatch::ProcessCase(qint32 batchIndex, qint32 inputType, const QString& inputSubtype, const QString& outputFile,
                         const QString& riderFile, bool createCaseFiles, bool process, const QString& record,
                         QString& caseText)
{
    // Cleared first, so a case that fails before its own number is read shows no earlier case's
    // number. A true result reports a failed case; false means converted, processed or skipped.
    policyNumber_.clear();
    MarkCaseInProgress();
    const bool regression = IsRegression(batchIndex);

    if (inputType == RunValues::TaggedCaseData) {
        // Tagged data is used as it is, or placed between wrapperElement_ and a closing tag.
        caseText = wrapperElement_.isEmpty() ? record : wrapperElement_ + record + QStringLiteral("</TANDREL>");
    } else {
        // Conversion mode 1 applies only to illustration records in a regression batch.
        const qint32 conversion = regression && inputType == RunValues::IllustrationRecords ? 1 : 0;
        // The converted text comes back at index 7 and the failure flag at index 8.
        QVariantList convert {inputType, conversion, qint32(2), record, qint32(1), qint32(0), qint32(2), QString(),
                              qint32(0)};
        com::call(converter(), QStringLiteral("ConvertRecord"), convert);
        caseText = convert[7].toString();
        if (convert[8].toInt() != 0) {
            WriteLog(QStringLiteral("***Error converting input file to QuorXML"));
            WriteLog(LogText::fromCaseData(caseText));
            policyNumber_ = LogText::fromCaseData(policyInConverterText(caseText));
            return true;
        }
    }
    // A tagged record that contains groups is skipped, not failed, before any load.
    if (inputType == RunValues::TaggedCaseData && record.contains(QLatin1String("<GROUPS")))
        return false;

    // LoadCase gives 1 for no cases and -1 for malformed text; any other result goes on.
    const qint32 loaded = caseDocument_->LoadCase(caseText);
    if (loaded == 1) {
        WriteLog(LogText::fromCaseData(caseDocument_->FullName()) + QStringLiteral(": No cases in QuorXML"));
        return true;
    }
    if (loaded == -1) {
        WriteLog(QStringLiteral("Malformed QuorXML ")
                 + caseDocument_->GetAttribute(QStringLiteral("IEWSCENE"), QStringLiteral("POLICYNUMBER"), 1));
        WriteCause(QStringLiteral("case %1 of the batch is not well formed at %2")
                       .arg(caseNumber_)
                       .arg(caseDocument_->LoadError()));
        return true;
    }
    // Named values are set only once the case has loaded, so the saved XML and caseText carry
    // them.
    WriteNamedValues(outputFile, inputSubtype, riderFile);

    if (createCaseFiles) {
        QString path;
        bool failed = false;
        // A failed name has already been logged by BuildOutputFileName.
        BuildOutputFileName(batchIndex, QStringLiteral("xml"), path, failed);
        if (failed)
            return true;
        try {
            caseDocument_->SaveToFile(path);
        } catch (const rt::RuntimeError& error) {
            // A full or read-only disk ends the run; a name that this case cannot have fails it alone.
            if (!OutputFileName::isTakenByOtherThanAFile(path))
                throw;
            WriteLog(QStringLiteral("***Error in creating QuorXML file - ") + error.description());
            return true;
        }
    }
    // caseText is refreshed from the document so that it includes the named values before import.
    caseText = caseDocument_->XmlText();
    // Without processing, the case counts as converted and succeeded.
    if (!process) {
        WriteLog(QStringLiteral("File converted"));
        return false;
    }

    policyNumber_ = LogText::fromCaseData(caseDocument_->PolicyNumber());
    MarkCaseInProgress();
    QString line = QStringLiteral("   Processing -");
    if (!policyNumber_.isEmpty())
        line += QStringLiteral(" Policy=") + policyNumber_;
    line += u' ' + caseDocument_->FullName() + QStringLiteral(" ProductID=")
        + caseDocument_->GetAttribute(QStringLiteral("COMMONSCENE"), QStringLiteral("PRODUCTID"), 1);
    WriteLog(LogText::fromCaseData(line));

    // Example: a regression batch imports with 268435456 + 99 = 268435555.
    QVariantList import {caseText, qint32(0), importOptions + (regression ? regressionImportOptions : 0), qint32(0)};
    com::call(engine_.get(), QStringLiteral("ImportCase"), import);
    // The import's failure flag comes back at index 3.
    if (import[3].toInt() != 0) {
        WriteLog(QStringLiteral("***Error importing file"));
        WriteCause(failureReasonOf(engine_.get()));
        return true;
    }
    // The calculation's failure flag is the variable the import filled as its second argument.
    QVariantList calculate {qint32(1), QVariant::fromValue(nullptr), import[1].toInt()};
    com::call(engine_.get(), QStringLiteral("CalculateCase"), calculate);
    if (calculate[2].toInt() != 0) {
        WriteLog(QStringLiteral("***Error in calculations"));
        WriteCause(failureReasonOf(engine_.get()));
        return true;
    }

    using Step = void (cBatch::*)(qint32, bool&);
    // The steps run in this order; the first failure stops the rest. stepCause_ is cleared before
    // each step so that no earlier step's cause is reported.
    const std::pair<Step, const char*> steps[] = {
        {&cBatch::CreatePdf, "***Error in creating PDF file"},
        {&cBatch::CreateTif, "***Error in creating TIF file"},
        {&cBatch::CreateTxt, "***Error in creating TXT regression file"},
        {&cBatch::PrintOutput, "***Error in creating printed output"},
    };
    for (const auto& [step, errorLine] : steps) {
        bool failed = false;
        stepCause_.clear();
        (this->*step)(batchIndex, failed);
        if (failed) {
            WriteLog(QString::fromLatin1(errorLine));
            WriteCause(stepCause_);
            return true;
        }
    }
    return false;
}

void cBatch::WriteCause(const QString& cause)
{
    // An empty cause writes no Reason line.
    if (!cause.isEmpty())
        WriteLog(QStringLiteral("   Reason: ") + LogText::fromCaseData(cause));
}

void cBatch::WriteNamedValues(const QString& outputFile, const QString& inputSubtype, const QString& riderFile)
{
    const QString namedValues = QStringLiteral("IEWSCENE/NAMEDVALUES");
    // The output file, case number and failed list are set only when an output file is given.
    if (!outputFile.isEmpty()) {
        caseDocument_->SetAttribute(namedValues, QStringLiteral("OUTPUTFILE"), outputFile);
        caseDocument_->SetAttribute(namedValues, QStringLiteral("CASENUMBER"), text::fromInt(caseNumber_));
        caseDocument_->SetAttribute(namedValues, QStringLiteral("FAILED"), failedList_);
    }
    if (!inputSubtype.isEmpty())
        caseDocument_->SetAttribute(namedValues, QStringLiteral("INPUTSUBTYPE"), text::toUpper(inputSubtype));
    if (!riderFile.isEmpty())
        caseDocument_->SetAttribute(namedValues, QStringLiteral("RIDERFILE"), riderFile);
}

void cBatch::CreatePdf(qint32 batchIndex, bool& failed) { CreateReportFile(batchIndex, ReportFile::Pdf, failed); }
void cBatch::CreateTif(qint32 batchIndex, bool& failed) { CreateReportFile(batchIndex, ReportFile::Tif, failed); }
void cBatch::CreateTxt(qint32 batchIndex, bool& failed) { CreateReportFile(batchIndex, ReportFile::Txt, failed); }

bool cBatch::ReadReportCodes(QList<qint32>& codes) const
{
    try {
        codes = caseDocument_->ReportCodes();
        return true;
    } catch (const rt::RuntimeError& error) {
        // Only a type mismatch or overflow in the report codes gives false; other errors
        // propagate.
        if (error.number() != rt::err::TypeMismatch && error.number() != rt::err::Overflow)
            throw;
        return false;
    }
}

com::Object cBatch::GetReportObject()
{
    // The report object comes back at index 1 and a failure flag at index 5.
    QVariantList args {qint32(1), QVariant(), qint32(0), qint32(0), qint32(0), qint32(0)};
    com::call(engine_.get(), QStringLiteral("GetReportObject"), args);
    if (args[5].toInt() != 0)
        return {};
    // A shared com::Object is returned as it is; otherwise the pointer is wrapped with a deleter
    // that does nothing.
    if (const com::Object held = args[1].value<com::Object>())
        return held;
    // An object handed out without shared ownership stays the engine's.
    return com::Object(objectIn(args[1]), [](QObject*) {});
}

void cBatch::CreateReportFile(qint32 batchIndex, ReportFile kind, bool& failed)
{
    failed = false;
    QList<qint32> codes;
    // Codes are read before the format's setting is checked, so a bad code fails this step even
    // when its output is turned off.
    if (!ReadReportCodes(codes)) {
        stepCause_ = QStringLiteral("a report CODE is not a whole number");
        failed = true;
        return;
    }
    // Names are resolved before the setting is checked, so LookupReports runs even for a format
    // that is turned off.
    QVariant reports = ResolveReportNames(codes);

    const auto gate = [&](const char* tag) { return isYes(config_->GetValue(batchIndex, QString::fromLatin1(tag), 1)); };
    const bool open = kind == ReportFile::Pdf ? gate("OUTPUTPDF")
        : kind == ReportFile::Tif             ? gate("OUTPUTTIF")
                                              : gate("OUTPUTTXT") || IsRegression(batchIndex);
    if (!open)
        return;

    const com::Object report = GetReportObject();
    // No report object fails the step with no cause, so no Reason line follows.
    if (!report) {
        failed = true;
        return;
    }
    QString path;
    const QString extension = kind == ReportFile::Pdf ? QStringLiteral("pdf")
        : kind == ReportFile::Tif                      ? QStringLiteral("tif")
                                                       : QStringLiteral("txt");
    BuildOutputFileName(batchIndex, extension, path, failed);
    if (failed)
        return;

    QVariantList save;
    QString member;
    switch (kind) {
    case ReportFile::Pdf:
        member = QStringLiteral("SaveMultiToPDFFile");
        save = {path, reports, qint16(1), QString()};
        break;
    case ReportFile::Tif: {
        // Two clients' printers read their TIF pages at a finer resolution.
        const bool fine = clientCode_ == QLatin1String("Dov") || clientCode_ == QLatin1String("Pek");
        member = QStringLiteral("SaveMultiToTIFFile");
        // 300 for the two clients named above, 200 for any other.
        save = {path, reports, qint16(1), qint32(fine ? 300 : 200), QString()};
        break;
    }
    case ReportFile::Txt:
        member = QStringLiteral("SaveMultiToTxtFile");
        save = {path, reports, qint16(1)};
        break;
    }
    // A save that reports false wrote no file: the case must not count as written.
    failed = !com::call(report.get(), member, save).toBool();
    if (failed)
        stepCause_ = failureReasonOf(report.get());
}

void cBatch::PrintOutput(qint32 batchIndex, bool& failed)
{
    failed = false;
    // One print object serves every printer of this case.
    CPrintDlg printJobs;
    // The job name is the policy number, else the case's full name, else a fixed text.
    QString documentName = caseDocument_->GetAttribute(QStringLiteral("IEWSCENE"), QStringLiteral("POLICYNUMBER"), 1);
    if (documentName.isEmpty())
        documentName = caseDocument_->FullName();
    if (documentName.isEmpty())
        documentName = QStringLiteral("KVRX Batch Reports");

    const QString printerTag = QStringLiteral("PRINTER");
    com::Object report;
    qint32 n = 1;
    // PRINTER entries 1, 2, ... are read until the first empty one. With entries 1 and 2 set and 3
    // empty, two printers are used; with none, nothing prints and the step succeeds.
    for (QString printerName = config_->GetValue(batchIndex, printerTag, n); !printerName.isEmpty();
         printerName = config_->GetValue(batchIndex, printerTag, ++n)) {
        // The report object is fetched once, on the first printer.
        if (!report) {
            report = GetReportObject();
            if (!report) {
                failed = true;
                return;
            }
        }
        qint32 copies = 1;
        qint32 toFile = 0;
        QList<qint32> codes;
        // Codes are read again for each printer; a failure here sets no stepCause_.
        if (!ReadReportCodes(codes)) {
            failed = true;
            return;
        }
        QString printFile;
        if (isYes(config_->GetAttribute(batchIndex, printerTag, QStringLiteral("SAVETOFILE"), n))) {
            toFile = 1;
            BuildOutputFileName(batchIndex, QStringLiteral("prn"), printFile, failed);
            if (failed)
                return;
        }
        const QString copiesText = config_->GetAttribute(batchIndex, printerTag, QStringLiteral("COPIES"), n);
        // Only a count above 1 is used: "0", "1" or a negative count leaves one copy.
        if (!copiesText.isEmpty() && text::toInt32(copiesText) > 1)
            copies = text::toInt32(copiesText);

        qint32 hdc = 0;
        // The printer is matched on its device name, ignoring case, and becomes the current
        // printer.
        for (const print::Printer& printer : print::printers()) {
            if (text::equalsNoCase(printer.deviceName, printerName)) {
                print::setCurrentPrinter(printer.deviceName);
                hdc = print::currentPrinterDC();
                break;
            }
        }
        if (hdc == 0) {
            WriteLog(QStringLiteral("***Error finding printer ") + printerName);
            failed = true;
            return;
        }
        const QVariant reports = ResolveReportNames(codes);
        qint32 collate = 1;
        // Collation starts on; PrintReports may change copies, toFile and collate through its
        // references.
        if (printJobs.PrintReports(hdc, report.get(), reports, printOnContext, printerName, copies, toFile,
                                   documentName, printFile, collate, false)
            == 0) {
            QString line = QStringLiteral("***Error printing report to ") + printerName;
            if (toFile == 1)
                line += QStringLiteral(" to file ") + printFile;
            WriteLog(line);
            // The platform's error for this context becomes the Reason line.
            WriteCause(print::jobError(hdc));
            failed = true;
            return;
        }
    }
}

QString cBatch::GetOutputPath(qint32 batchIndex) const
{
    QString folder = config_->GetValue(batchIndex, QStringLiteral("OUTPUTPATH"), 1);
    // A backslash is appended when missing: "D:\out" becomes "D:\out\".
    if (!folder.endsWith(u'\\'))
        folder += u'\\';
    return folder;
}

QString cBatch::OutputName(qint32 batchIndex) const
{
    QString name = caseDocument_->GetAttribute(QStringLiteral("IEWSCENE"), QStringLiteral("POLICYNUMBER"), 1);
    // A regression batch names files by UUTEXTID unless OPTFILENAME is yes. For the "Taz" client a
    // last name is put in front, as in "Smith_123".
    if (IsRegression(batchIndex)
        && !isYes(config_->GetAttribute(batchIndex, QStringLiteral("REGRESSION"), QStringLiteral("OPTFILENAME"), 1))) {
        name = caseDocument_->GetAttribute(QStringLiteral("SCENEPOINTER"), QStringLiteral("UUTEXTID"), 1);
        const QString lastName = caseDocument_->GetAttribute(QStringLiteral("PERSON"), QStringLiteral("LASTNAME"), 1);
        if (clientCode_ == QLatin1String("Taz") && !lastName.isEmpty())
            name = lastName + u'_' + name;
    }
    // Falls back to the case's full name, then to "Batch".
    if (name.isEmpty())
        name = caseDocument_->FullName();
    if (name.isEmpty())
        name = QStringLiteral("Batch");
    return name;
}

void cBatch::BuildOutputFileName(qint32 batchIndex, const QString& extension, QString& path, bool& failed)
{
    failed = false;
    bool folderThere = false;
    try {
        // An empty OUTPUTPATH fails without a folder check; any run-time error while checking also
        // fails.
        folderThere = !config_->GetValue(batchIndex, QStringLiteral("OUTPUTPATH"), 1).isEmpty()
            && fs::folderExists(GetOutputPath(batchIndex));
    } catch (const rt::RuntimeError&) {
        folderThere = false;    // a drive that is not mapped
    }
    if (!folderThere) {
        WriteLog(QStringLiteral("***Error - output file directory does not exist"));
        failed = true;
        return;
    }
    // The name comes from case data: made a plain file name, by the same rule that keeps a print
    // job inside its printer's folder, it cannot lead out of the output folder.
    const QString outputPath = GetOutputPath(batchIndex);
    path = outputPath + print::fileNameFor(OutputName(batchIndex), extension, fs::toHostPath(outputPath));
}

QStringList cBatch::ResolveReportNames(const QList<qint32>& reportCodes)
{
    QStringList specifiers;
    for (const qint32 code : reportCodes) {
        // A code of 0 stays "0" and is not looked up.
        if (code == 0) {
            specifiers.append(QStringLiteral("0"));
            continue;
        }
        // The title is the third entry of the first row that comes back at index 3. Code 12 with
        // the title "Summary" gives "12;Summary"; no row gives "12;".
        QVariantList lookup {QVariant(QVariantList {code}), QVariant(QVariantList {reportSet}), qint32(1), QVariant()};
        com::call(engine_.get(), QStringLiteral("LookupReports"), lookup);
        const QString title = lookup[3].toList().value(0).toList().value(2).toString();
        specifiers.append(text::fromInt(code) + u';' + title);
    }
    return specifiers;
}
