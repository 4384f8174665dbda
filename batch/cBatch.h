#pragma once
// JubKVBatch.cBatch: one batch run. Process sets up the calculation engine, reads the batch
// configuration, runs every batch in order (each record of its input file becomes a case that is
// converted, calculated and written as PDF, TIF, text and printed reports) and ends the run,
// reporting everything in the run log. An error that no step handles ends the run and reaches
// the caller of Process as a run-time error (a registry store that cannot be used as 75 naming it).

#include "batch/ClientData.h"
#include "batch/cBatchConfig.h"
#include "batch/cBatchLog.h"
#include "batch/cBatchQuorXML.h"

#include "platform/com/Com.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class cBatch : public QObject {
    Q_OBJECT

public:
    static const com::ClassInfo& classInfo();

    // The client code prefixes the components' ProgIDs and selects the client-specific rules.
    explicit cBatch(QString clientCode = ClientData::ClientCode);
    ~cBatch() override;

    Q_INVOKABLE void Process();

    // After Process: true when the configuration could not be loaded or a batch failed.
    bool RunFailed() const { return configFailed_ || batchFailed_; }

private:
    // The run (driver).
    bool LoadBatchConfig();
    bool ProcessBatch(qint32 batchIndex);
    void FinishRun();
    bool GetNotifyText(qint32 batchIndex, const QString& eventName, QString& text) const;
    // Hands the batch's templates to the converter; true (after its line) on the first failure.
    bool SetConverterTemplates(qint32 batchIndex, qint32 inputType);
    bool SetConverterTemplate(const QString& fileName, const char* setter, const QString& loadError,
                              const QString& setError);
    void EndBatch(qint32 batchIndex, qint32 outputType, bool process, const QString& outputFile,
                  const QString& lastCaseText, qint32 recordCount, const QString& inputPath);
    void WriteRunEnd(const QString& description);
    // Names the current case, and its policy once known, to a signal that may end the run.
    void MarkCaseInProgress() const;

    // One case and its outputs.
    bool ProcessCase(qint32 batchIndex, qint32 inputType, const QString& inputSubtype, const QString& outputFile,
                     const QString& riderFile, bool createCaseFiles, bool process, const QString& record,
                     QString& caseText);
    void WriteNamedValues(const QString& outputFile, const QString& inputSubtype, const QString& riderFile);
    bool CalculateCase(qint32 batchIndex);
    void CreatePdf(qint32 batchIndex, bool& failed);
    void CreateTif(qint32 batchIndex, bool& failed);
    void CreateTxt(qint32 batchIndex, bool& failed);
    void PrintOutput(qint32 batchIndex, bool& failed);
    enum class ReportFile { Pdf, Tif, Txt };
    void CreateReportFile(qint32 batchIndex, ReportFile kind, bool& failed);
    void BuildOutputFileName(qint32 batchIndex, const QString& extension, QString& path, bool& failed);
    QString GetOutputPath(qint32 batchIndex) const;
    QStringList ResolveReportNames(const QList<qint32>& reportCodes);
    // The case's report codes; false when one is not a whole number.
    bool ReadReportCodes(QList<qint32>& codes) const;
    // The engine's report object for the calculated case, or null when it hands out none.
    com::Object GetReportObject();
    QString OutputName(qint32 batchIndex) const;
    bool IsRegression(qint32 batchIndex) const;

    void WriteLog(const QString& line) { log_->WriteLog(line); }
    // The line after a failure's own line that says why it failed; nothing for an empty cause.
    void WriteCause(const QString& cause);
    QObject* converter();

    QString clientCode_;
    std::unique_ptr<cBatchConfig> config_;
    std::unique_ptr<cBatchQuorXML> caseDocument_;
    std::unique_ptr<cBatchLog> log_;
    com::Object engine_;
    com::Object converter_;
    qint32 caseNumber_ = 0;
    QString policyNumber_;
    QString failedList_;
    QString wrapperElement_;
    QString batchDescription_;
    // Why the output step that ran last failed, when it knows; written after the step's line.
    QString stepCause_;
    bool configFailed_ = false;
    bool batchFailed_ = false;
};
