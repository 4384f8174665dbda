// The run of cBatch: set-up, the batches in order, the end of the run.

#include "batch/cBatch.h"

#include "batch/Batch.h"
#include "batch/InputReading.h"
#include "batch/LogText.h"
#include "batch/RunSignals.h"
#include "batch/RunValues.h"

#include "platform/fs/Drives.h"
#include "platform/fs/Files.h"
#include "platform/registry/StoreFailure.h"
#include "platform/text/Numbers.h"
#include "platform/text/VbString.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QFile>

using RunValues::isYes;

namespace {

const QString programTitle = QStringLiteral("KVBatch");
const QString defaultLogName = QStringLiteral("Batch.log");
// Values of the OUTPUTFILE TC attribute: 1 saves the last case as a case document at the batch's
// end, and 3 creates empty output files when the batch starts.
constexpr qint32 caseDocumentOutput = 1;
constexpr qint32 emptyFilesOutput = 3;

// The date and time are separated by two spaces.
QString stamp(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1String("  ") + when.toString(QStringLiteral("HH:mm:ss"));
}

// Creates the file empty, truncating one of that name; a file that cannot be written ends the run.
void createEmptyFile(const QString& path)
{
    QFile file(fs::toHostPath(path));
    // Truncate empties an existing file of that name, so earlier output is lost before any case
    // runs.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        rt::raise(rt::err::PathFileAccessError, path + QStringLiteral(": ") + file.errorString());
}

void showNotice(const QString& text)
{
    ui::messageBox({programTitle, text, ui::Buttons::Ok, ui::Icon::None});
}

// The error naming `name` after its standard description, unless it names it already.
rt::RuntimeError naming(const rt::RuntimeError& error, const QString& name)
{
    QString description = error.description();
    if (description.contains(name))
        return error;
    const QString standard = rt::standardDescription(error.number());
    // The name goes right after the standard description when the description begins with it,
    // otherwise at the end. So "S (details)" with standard "S" becomes "S: name (details)".
    const qsizetype at = !standard.isEmpty() && description.startsWith(standard) ? standard.size() : description.size();
    description.insert(at, QLatin1String(": ") + name);
    return rt::RuntimeError(error.number(), description, error.source());
}

// An outside component by its ProgID; one that cannot be created ends the run naming it.
com::Object createComponent(const QString& progId)
{
    try {
        return com::createObject(progId);
    } catch (const rt::RuntimeError& error) {
        // Only a failure to create the object gets the ProgID added; every other error passes on
        // unchanged.
        if (error.number() != rt::err::CantCreateObject)
            throw;
        throw naming(error, progId);
    }
}

}  // namespace

const com::ClassInfo& cBatch::classInfo()
{
    // Ties the ProgID and class ID to a factory that builds a cBatch with no arguments.
    static const com::ClassInfo info {QStringLiteral("JubKVBatch.cBatch"),
                                      QStringLiteral("{EE8EA027-9F55-4F7F-9FCD-0A37A1F7ED7F}"),
                                      [] { return new cBatch; }};
    return info;
}

cBatch::cBatch(QString clientCode) : clientCode_(std::move(clientCode)) {}

cBatch::~cBatch() = default;

void cBatch::Process()
{
    // Both flags are reset so that a second Process call on the same object starts clean.
    configFailed_ = false;
    batchFailed_ = false;
    try {
        if (LoadBatchConfig()) {
            configFailed_ = true;
        } else {
            // Batches are numbered from 1; index 0 holds run-wide values such as LOGFILE.
            const qint32 count = config_->BatchCount();
            for (qint32 batchIndex = 1; batchIndex <= count; ++batchIndex) {
                // A failed batch does not stop the later ones.
                if (ProcessBatch(batchIndex))
                    batchFailed_ = true;
            }
        }
        FinishRun();
    } catch (...) {
        // Any exception is converted to a run-time error, logged as the run's last line and
        // rethrown in that form. FinishRun is skipped, so the log, engine and components are left
        // as they stand.
        const rt::RuntimeError error = registry::caughtRuntimeError();
        WriteRunEnd(error.description());
        throw error;
    }
}

void cBatch::WriteRunEnd(const QString& description)
{
    // log_ is null before LoadBatchConfig and after FinishRun, so no line can be written then.
    if (!log_)
        return;
    try {
        WriteLog(QStringLiteral("***Error ended the run: ") + description);
    } catch (const rt::RuntimeError&) {
        // No log open yet, or the log itself cannot be written: the caller still gets the error.
    }
}

bool cBatch::LoadBatchConfig()
{
    // Every run gets new configuration, case document and log objects.
    config_ = std::make_unique<cBatchConfig>();
    caseDocument_ = std::make_unique<cBatchQuorXML>();
    log_ = std::make_unique<cBatchLog>();

    // The ProgID is prefixed with the client code, for example "JubControlObject2.CApplication"
    // for the client code Jub.
    engine_ = createComponent(clientCode_ + QLatin1String("ControlObject2.CApplication"));
    QVariantList open {QVariant(), QString(), clientCode_, qint32(0)};
    com::call(engine_.get(), QStringLiteral("OpenEngine"), open);
    // SetOptionEx is given OpenEngine's fourth argument as read back from the list after that
    // call.
    QVariantList optionEx {qint32(1), open[3]};
    com::call(engine_.get(), QStringLiteral("SetOptionEx"), optionEx);
    com::call(engine_.get(), QStringLiteral("SetOption"), QVariantList {qint32(1)});

    // The start time is taken before the configuration is loaded, so loading time falls within the
    // logged run.
    const QString started = QStringLiteral("Processing started at  ") + stamp(QDateTime::currentDateTime());
    // LoadConfig returns true on failure. No LOGFILE can then be read, so the log falls back to
    // Batch.log.
    if (config_->LoadConfig()) {
        log_->OpenLog(defaultLogName);
        WriteLog(started);
        WriteLog(QStringLiteral("***Error loading batch config file or no batches found"));
        WriteLog(QStringLiteral("Batch config file - ") + cBatchConfig::ConfigFileDescription());
        return true;
    }
    log_->OpenLog(config_->GetValue(0, QStringLiteral("LOGFILE"), 1));
    WriteLog(started);
    return false;
}

QObject* cBatch::converter()
{
    // The converter is created on first use, so a run that never sets a template never creates it.
    if (!converter_)
        converter_ = createComponent(clientCode_ + QLatin1String("Convert.cConvertData"));
    return converter_.get();
}

bool cBatch::SetConverterTemplate(const QString& fileName, const char* setter, const QString& loadError,
                                  const QString& setError)
{
    QString text;
    bool readFailed = false;
    // Input type 0 reads the template as CR LF-ended lines, not as fixed-length bytes.
    ReadFileText(fileName, text, 0, 0, readFailed);
    if (readFailed) {
        WriteLog(loadError);
        return true;
    }
    QVariantList args {text, qint32(0)};
    com::call(converter(), QString::fromLatin1(setter), args);
    // The second argument is a status read back after the call; anything but 0 fails the batch.
    if (args[1].toInt() != 0) {
        WriteLog(setError);
        return true;
    }
    return false;
}

bool cBatch::SetConverterTemplates(qint32 batchIndex, qint32 inputType)
{
    const auto value = [&](const char* tag, qint32 occurrence = 1) {
        return config_->GetValue(batchIndex, QString::fromLatin1(tag), occurrence);
    };
    // Type 1 needs no QuorXML template; every other type does, and type 3 also needs the ASCII
    // template.
    if (inputType != RunValues::TaggedCaseData
        && SetConverterTemplate(value("QUORXMLTEMPLATE"), "SetQuorXmlTemplate",
                                QStringLiteral("***Error loading QuorXMLTemplate"),
                                QStringLiteral("***Error setting QuorXMLTemplate")))
        return true;
    if (inputType == RunValues::FixedRecords
        && SetConverterTemplate(value("ASCIIXMLTEMPLATE"), "SetAsciiTemplate",
                                QStringLiteral("***Error loading Ascii Template"),
                                QStringLiteral("***Error setting Ascii Template")))
        return true;
    // XMLTEMPLATE occurrences are loaded in order until the first empty one, so a gap hides any
    // templates after it.
    for (qint32 n = 1;; ++n) {
        const QString xmlTemplate = value("XMLTEMPLATE", n);
        if (xmlTemplate.isEmpty())
            return false;
        if (SetConverterTemplate(xmlTemplate, "SetXmlTemplate", QStringLiteral("***Error loading Xml Template"),
                                 QStringLiteral("***Error setting Xml Template")))
            return true;
    }
}

bool cBatch::ProcessBatch(qint32 batchIndex)
{
    caseNumber_ = 0;
    const auto value = [&](const char* tag) { return config_->GetValue(batchIndex, QString::fromLatin1(tag), 1); };
    const auto attribute = [&](const char* tag, const char* name) {
        return config_->GetAttribute(batchIndex, QString::fromLatin1(tag), QString::fromLatin1(name), 1);
    };
    batchDescription_ = value("DESCRIPTION");
    WriteLog(QStringLiteral("Start processing batch - ") + batchDescription_);

    const qint32 recordLength = Batch::ToLong(attribute("INPUTFILE", "RECLEN"));
    const qint32 separatorLength = Batch::ToLong(attribute("INPUTFILE", "SEPLEN"));
    const qint32 inputType = Batch::ToLong(attribute("INPUTFILE", "TC"));
    const QString inputSubtype = text::toUpper(attribute("INPUTFILE", "SUBTYPE"));
    const bool createCaseFiles = isYes(value("CREATEQUORXML"));
    const QString outputTypeText = attribute("OUTPUTFILE", "TC");
    // An absent TC attribute reads as output type 0.
    const qint32 outputType = outputTypeText.isEmpty() ? 0 : text::toInt32(outputTypeText);
    // Processing is on unless PROCESS is "NO" in any case; an absent value means yes.
    const bool process = text::toUpper(value("PROCESS")) != QLatin1String("NO");
    QString outputFile = value("OUTPUTFILE");
    QString riderFile = attribute("OUTPUTFILE", "RIDERFILE");

    if (!outputFile.isEmpty())
        outputFile = GetOutputPath(batchIndex) + outputFile;
    // For output type 3 the rider and output files are emptied up front. Otherwise, with no
    // subtype and no case-document output, the output file name is dropped, so cases get none.
    if (!outputFile.isEmpty() && outputType == emptyFilesOutput) {
        if (!riderFile.isEmpty()) {
            riderFile = GetOutputPath(batchIndex) + riderFile;
            createEmptyFile(riderFile);
        }
        createEmptyFile(outputFile);
    } else if (text::trimBlanks(inputSubtype).isEmpty() && outputType != caseDocumentOutput) {
        outputFile.clear();
    }

    QString inputPath;
    QString inputText;
    try {
        if (ReadInputFile(*config_, batchIndex, inputType, recordLength, inputPath, inputText)) {
            WriteLog(QStringLiteral("Input file not found - ") + inputPath);
            return true;
        }
    } catch (const rt::RuntimeError& error) {
        // Error 9 from the scrambler is taken as empty text, which lacks the markers and so fails
        // only this batch below.
        if (error.number() != rt::err::SubscriptOutOfRange)
            throw;
        inputText.clear();
    }
    // A type-1 file whose text, unscrambled, still lacks the data markers could not be
    // unscrambled (never scrambled, another client's code, a broken envelope): only this batch fails.
    if (inputType == RunValues::TaggedCaseData && LacksDataMarkers(inputText)) {
        WriteLog(QStringLiteral("***Error unscrambling input file - ") + inputPath);
        return true;
    }

    if (SetConverterTemplates(batchIndex, inputType))
        return true;

    // Cleared for each batch so that a previous batch's wrapper tag never carries over.
    wrapperElement_.clear();
    if (inputType == RunValues::TaggedCaseData)
        wrapperElement_ = FindWrapperElement(inputText);

    const std::optional<RecordPositions> records =
        SplitRecords(inputText, inputType, recordLength, separatorLength, clientCode_);
    // SplitRecords returns nothing only for an input type outside 1 to 4.
    if (!records) {
        WriteLog(QStringLiteral("Invalid input file type"));
        return true;
    }

    failedList_.clear();
    bool anyCaseFailed = false;
    QString caseText;
    const qint32 recordCount = qint32(records->starts.size());
    for (qint32 k = 1; k <= recordCount; ++k) {
        caseNumber_ = k;
        const QString record = RecordText(inputText, *records, k, inputType, clientCode_);
        if (ProcessCase(batchIndex, inputType, inputSubtype, outputFile, riderFile, createCaseFiles, process, record,
                        caseText)) {
            // A success clears the list, so it holds only the failures since the last successful
            // case, newest first, each policy number followed by CR.
            failedList_.prepend(policyNumber_ + QChar(13));
            anyCaseFailed = true;
        } else {
            failedList_.clear();
        }
    }
    // Cleared so that a signal after the loop does not name a finished case.
    RunSignals::setWork({});
    // A failed case skips EndBatch: nothing is saved, no end notice is shown, and the input file
    // is kept.
    if (anyCaseFailed)
        return true;
    // caseText is what the last ProcessCase left in it.
    EndBatch(batchIndex, outputType, process, outputFile, caseText, recordCount, inputPath);
    return false;
}

void cBatch::EndBatch(qint32 batchIndex, qint32 outputType, bool process, const QString& outputFile,
                      const QString& lastCaseText, qint32 recordCount, const QString& inputPath)
{
    // Without an output file the case document has no name to be saved under.
    if (outputType == caseDocumentOutput && !outputFile.isEmpty()) {
        cBatchQuorXML lastCase;
        lastCase.LoadCase(lastCaseText);
        lastCase.SaveToFile(outputFile);
        // The notice is shown only when cases were converted but not processed.
        if (!process)
            showNotice(QStringLiteral("File conversion complete"));
    }
    QString notice;
    if (GetNotifyText(batchIndex, QStringLiteral("ATEND"), notice))
        showNotice(notice);
    if (isYes(config_->GetValue(batchIndex, QStringLiteral("DELETEINPUTFILE"), 1))) {
        // An input in which no record was found may be one the batch could not read as meant.
        if (recordCount == 0)
            WriteLog(QStringLiteral("Input file kept, no cases found - ") + inputPath);
        else
            fs::deleteFile(inputPath);
    }
}

void cBatch::MarkCaseInProgress() const
{
    // Control characters from case data are replaced so that the signal's log line stays a single
    // line.
    QString work = QStringLiteral("case %1 of batch - %2").arg(caseNumber_).arg(batchDescription_);
    if (!policyNumber_.isEmpty())
        work += QStringLiteral(", Policy=") + policyNumber_;
    RunSignals::setWork(LogText::fromCaseData(work));
}

bool cBatch::GetNotifyText(qint32 batchIndex, const QString& eventName, QString& text) const
{
    text.clear();
    // NOTIFY entries are scanned from 1 until one whose WHEN matches or is empty. An entry with an
    // empty WHEN therefore ends the search even if a later entry would match.
    for (qint16 n = 1;; ++n) {
        const QString when = config_->GetAttribute(batchIndex, QStringLiteral("NOTIFY"), QStringLiteral("WHEN"), n);
        if (when == eventName) {
            text = config_->GetValue(batchIndex, QStringLiteral("NOTIFY"), n);
            return true;
        }
        if (when.isEmpty())
            return false;
    }
}

void cBatch::FinishRun()
{
    // The two CR LF pairs leave blank lines between this run's entries and the next run's in the
    // log.
    WriteLog(QStringLiteral("Processing completed at ") + stamp(QDateTime::currentDateTime())
             + QStringLiteral("\r\n\r\n"));
    log_->CloseLog();
    log_.reset();
    config_.reset();
    caseDocument_.reset();
    converter_.reset();
    // The engine is closed only after the log is closed and the converter released.
    com::call(engine_.get(), QStringLiteral("CloseEngine"));
    engine_.reset();
}
