#pragma once
// Print job control: chooses a printer, holds its device context and print settings, starts and
// ends jobs (on paper or into a file) and hands the page output to the object that owns the
// pages: the report object for reports, form objects for forms. Printer choice, contexts and
// jobs go through the product's print component (ClientCode + "Print.QuorPrint"); without it the
// common dialog control serves for the dialogs and platform/print runs the jobs.
//
// One object serves one caller for one printing task, which may print several times.

#include "platform/com/Com.h"

#include <QString>
#include <QVariant>

class CPrintDlg {
public:
    // Print dialog flags that the operations pass.
    static constexpr qint32 ReportFlags = 276;
    static constexpr qint32 NoPageNumbers = 8;
    static constexpr qint32 PrintToFile = 32;
    static constexpr qint32 FormFlags = 272;
    static constexpr qint32 DefaultFormFlags = 1296;
    static constexpr qint32 PageNumbers = 2;

    CPrintDlg();
    ~CPrintDlg();
    CPrintDlg(const CPrintDlg&) = delete;
    CPrintDlg& operator=(const CPrintDlg&) = delete;

    // Reads the items of a settings text into the outputs and the members; absent items change
    // nothing. Raises 13 for an item whose number is not a number, 6 for a text past 32767.
    void GetSelPrinterSetting(const QString& StrSetting, qint32& BeginPage, qint32& EndPage, qint32& NumCopies,
                              qint32& lPrintCollate, qint32& lPrintToFile, QString& PrinterName);
    // Prints reports on a context (direct mode) or on one the print component's dialog gives
    // (PrintType 6 with no context); 1 when printed and delivered, 0 otherwise.
    qint32 PrintReports(qint32& hPrinterDC, QObject* oReportCallback, const QVariant& vReports, qint32 PrintType,
                        QString& PrinterName, qint32& NumCopies, qint32& lPrintToFile, QString& DocName,
                        QString& ToFileName, qint32& lPrintCollate, bool bNotStartEndDoc);
    // PrintReports in direct mode with the settings this object holds.
    qint32 PrintFromSettings(QObject* oReportCallback, const QList<qint32>& lReports, QString& DocName,
                             QString& ToFileName, bool bNotStartEndDoc);
    // Asks for a printer, then prints the reports; 1 when printed and delivered, 0 otherwise.
    qint32 SelPrintReports(QObject* oReportCallback, const QList<qint32>& lReports, bool bShowPrintStatus,
                           QString& DocName, QString& ToFileName);
    // Prints one form or every form of frmControl's Forms collection; 1 when printed.
    qint32 PrintForms(qint32& hdc, QObject* frmControl, QObject* PrintForm, qint32& FromPage, qint32& ToPage,
                      qint32& NumCopies, bool bPrintAddendum, QString& AddendumHdr, bool& bStartEndPrint,
                      bool bPickDefaultPrinter, QString& PrintJobName, QString& OutFileName);
    // Shows a printer dialog and keeps the chosen context and settings; true when a context is held.
    bool CreateDC(qint32 cdFlags, qint32 totalPage, qint32 bDefaultPrinter);
    // 1 when a job started, 0 when not, -1 when the save-file dialog was cancelled.
    qint32 StartPrint(QString& PrintName, QString& OutFileName);
    // 1 when the job was delivered, 0 when it was not.
    qint32 EndPrint();
    qint32 AbortPrint();
    // Adopts a context that the caller owns.
    void AttachDC(qint32 hdc, const QString& PrinterName);

    qint32 hdc() const { return hdc_; }
    qint32 Copies() const { return Copies_; }
    qint32 FromPage() const { return FromPage_; }
    qint32 ToPage() const { return ToPage_; }
    qint32 ToFile() const { return ToFile_; }
    qint32 Collate() const { return Collate_; }
    qint32 Flags() const { return Flags_; }
    QString PrinterName() const { return PrinterName_; }
    bool Cancel() const { return Cancel_; }

private:
    QString ShowSaveDialog(const QString& extension);
    // The print component, created when first needed; null when it cannot be created.
    QObject* printComponent();
    QObject* requirePrintComponent();
    // Replaces the held context, deleting an owned one that differs.
    void releaseOwnedContextUnless(qint32 keep);
    void enterOutputFolder(const QString& outFileName);
    void returnToSavedFolder();
    // Starts a report job: the default job name for an empty one, no output file unless printing
    // to a file; false when no job started.
    bool startReportJob(QString& DocName, QString& ToFileName);

    bool ownsContext_ = false;
    qint32 hdc_ = 0;
    com::Object printComponent_;
    com::Object commonDialog_;      // the fallback printer dialog, once shown
    qint32 FromPage_ = 0;
    qint32 ToPage_ = 0;
    qint32 Copies_ = 1;
    qint32 Collate_ = 0;
    qint32 ToFile_ = 0;
    qint32 Flags_ = 0;
    QString savedFolder_;
    QString PrinterName_;
    bool textPrint_ = false;
    bool Cancel_ = false;
    qint32 jobNumber_ = 0;
};
