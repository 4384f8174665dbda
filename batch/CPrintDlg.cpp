/*
 * Implements CPrintDlg's printer choice and job control. A device context comes from the print
 * component's GetPrinterSelInfo (CreateDC, PrintReports in ask mode), from the common dialog
 * fallback, or from the caller (AttachDC, PrintReports in direct mode); ownsContext_ records
 * whether this object must delete it through DeleteDC. The settings that a selection text or
 * dialog gives land in the members, which SelPrintReports and PrintFromSettings pass on to the
 * report object's PrintReportToDC. Each job is bracketed by StartPrint and then EndPrint or
 * AbortPrint, which also leave and restore the current folder when output goes to a named file.
 */
#include "CPrintDlg.h"

#include "ClientData.h"

#include "components/common_dialog/CommonDialog.h"
#include "platform/fs/Drives.h"
#include "platform/fs/Files.h"
#include "platform/print/DeviceContexts.h"
#include "platform/print/Printers.h"
#include "platform/text/Numbers.h"
#include "platform/text/VbString.h"
#include "platform/ui/Dialogs.h"

#include <QRegularExpression>

namespace {

// Job name that startReportJob gives a report job whose name is empty.
const QString defaultJobName = QStringLiteral("RO2RUruvud");
// OR'd into every CreateDC request so that the dialog hands back a context.
constexpr qint32 returnDC = 0x100;
// Set in the CreateDC flags whenever the default printer is asked for, and read back to mean the
// same.
constexpr qint32 returnDefault = 0x400;
// The fallback printer dialog: copies and collate from the printer settings, a context back,
// collation offered, no selection, no page numbers.
constexpr qint32 fallbackPrinterFlags = 262420;
// Flags for the save-file dialog in ShowSaveDialog.
constexpr qint32 saveFileFlags = 2050;
// Form objects read this bit of a page number as "print as a form page".
constexpr qint32 formPageBit = 1073741824;
// Positions in a settings text are counted in 16 bits.
constexpr qsizetype longestSettingsText = 32767;

// The product's print component: the client's own class.
QString printComponentProgId()
{
    return ClientData::ClientCode + QLatin1String("Print.QuorPrint");
}

QVariantList reportList(const QVariant& reports)
{
    // A single string is one report; any other value is read as a list. So one report name gives
    // highestIndex 0 in PrintReports, and a list of codes gives one entry per code.
    return reports.typeId() == QMetaType::QString ? QVariantList {reports} : reports.toList();
}

// Accepts either form that a property or call can give back: a plain QObject pointer is tried
// first, then the pointer inside a com::Object.
QObject* objectOf(const QVariant& value)
{
    if (QObject* object = value.value<QObject*>())
        return object;
    return value.value<com::Object>().get();
}

// GetTotalPageCount fills its second argument by reference, so the count is read back from args[1]
// after the call.
qint32 pageCountOf(QObject* reportObject, const QVariant& report)
{
    QVariantList args {report, qint32(0)};
    com::call(reportObject, QStringLiteral("GetTotalPageCount"), args);
    return args[1].toInt();
}

// The parts of an output path: a host path ("/...") is split at "/" only, a Windows-style path
// at either separator.
struct PathParts {
    QStringList parts;
    QString separator;
};

// Example: "/tmp/a/b.prn" gives "", "tmp", "a", "b.prn" with "/"; "C:\out/x.pdf" gives "C:",
// "out", "x.pdf" with "\".
PathParts partsOf(const QString& path)
{
    if (path.startsWith(QLatin1Char('/')))
        return {path.split(QLatin1Char('/')), QStringLiteral("/")};
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    return {path.split(separators), QStringLiteral("\\")};
}

void makeFolderWhenMissing(const QString& path)
{
    // Skips an empty piece (the leading one of a host path), a bare drive, and any name that
    // already exists as a file or a folder.
    if (!path.isEmpty() && !fs::isBareDrive(path) && !fs::fileExists(path) && !fs::folderExists(path))
        fs::makeFolder(path);
}

}  // namespace

CPrintDlg::CPrintDlg() = default;

CPrintDlg::~CPrintDlg()
{
    // Passing 0 as the context to keep means that any owned, nonzero context is deleted. Errors
    // are swallowed so that the destructor does not throw.
    try {
        releaseOwnedContextUnless(0);
    } catch (const rt::RuntimeError&) {
        // The component could not delete its context; it goes with the component.
    }
}

QObject* CPrintDlg::printComponent()
{
    // A creation failure is not remembered: printComponent_ stays empty, so the next call tries
    // again.
    if (!printComponent_) {
        try {
            printComponent_ = com::createObject(printComponentProgId());
        } catch (const rt::RuntimeError&) {
            return nullptr;
        }
    }
    return printComponent_.get();
}

QObject* CPrintDlg::requirePrintComponent()
{
    // Same lazy creation as printComponent, but a creation error propagates to the caller.
    if (!printComponent_)
        printComponent_ = com::createObject(printComponentProgId());
    return printComponent_.get();
}

void CPrintDlg::releaseOwnedContextUnless(qint32 keep)
{
    // Deletes only an owned, nonzero context that differs from keep. Passing the context about to
    // be adopted keeps it from being deleted. hdc_ and ownsContext_ are left for the caller to
    // set.
    if (ownsContext_ && hdc_ != 0 && hdc_ != keep)
        com::call(printComponent_.get(), QStringLiteral("DeleteDC"), QVariantList {hdc_});
}

void CPrintDlg::GetSelPrinterSetting(const QString& StrSetting, qint32& BeginPage, qint32& EndPage,
                                     qint32& NumCopies, qint32& lPrintCollate, qint32& lPrintToFile,
                                     QString& PrinterName)
{
    // The text is refused as a whole before any item is read, so no output or member changes.
    if (StrSetting.size() > longestSettingsText)
        rt::raise(rt::err::Overflow);
    // An item's value is the text between its keyword and the next ';' after the keyword.
    // "Copies:3;" gives "3". "Copies:;" and a keyword with no ';' after it give no value. Only the
    // first occurrence of a keyword counts.
    const auto valueOf = [&StrSetting](const char* keyword) -> std::optional<QString> {
        const QString key = QString::fromLatin1(keyword);
        const qsizetype at = StrSetting.indexOf(key);
        if (at < 0)
            return std::nullopt;
        const qsizetype end = StrSetting.indexOf(QLatin1Char(';'), at);
        const qsizetype start = at + key.size();
        if (end < start || end == start)
            return std::nullopt;
        return StrSetting.mid(start, end - start);
    };
    // Writes the same number to the caller's output and to the member, so both always agree after
    // a read.
    const auto readNumber = [&valueOf](const char* keyword, qint32& output, qint32& member) {
        if (const auto value = valueOf(keyword))
            output = member = text::toInt32(*value);
    };
    const auto has = [&StrSetting](const char* item) { return StrSetting.contains(QLatin1String(item)); };
    // "AllPages;" zeroes only the outputs; FromPage_ and ToPage_ keep their earlier values.
    if (has("AllPages;")) {
        BeginPage = 0;
        EndPage = 0;
    } else {
        readNumber("FromPage:", BeginPage, FromPage_);
        readNumber("ToPage:", EndPage, ToPage_);
    }
    readNumber("Copies:", NumCopies, Copies_);
    // These items only ever set 1 or true. A text without them leaves earlier values in place, and
    // nothing here clears textPrint_.
    if (has("ToFile;"))
        lPrintToFile = ToFile_ = 1;
    if (has("Collate;"))
        lPrintCollate = Collate_ = 1;
    if (has("TextPrint;"))
        textPrint_ = true;
    if (const auto name = valueOf("PrinterName:"))
        PrinterName = PrinterName_ = *name;
}

qint32 CPrintDlg::PrintReports(qint32& hPrinterDC, QObject* oReportCallback, const QVariant& vReports,
                               qint32 PrintType, QString& PrinterName, qint32& NumCopies, qint32& lPrintToFile,
                               QString& DocName, QString& ToFileName, qint32& lPrintCollate, bool bNotStartEndDoc)
{
    // Collation is forced on at entry, whatever the caller passed; only the dialog's settings text
    // can change it in ask mode.
    lPrintCollate = 1;
    const QVariantList reports = reportList(vReports);
    const qsizetype highestIndex = reports.size() - 1;
    qint32 firstPage = 0;
    qint32 lastPage = 0;
    qint32 pageCount = 0;
    // Only a single report gets a page count and a range. One report of 12 pages gives firstPage 1
    // and lastPage 12; several reports leave 0, 0 and a count of 0.
    if (highestIndex == 0) {
        pageCount = pageCountOf(oReportCallback, reports[0].toString());
        firstPage = 1;
        lastPage = pageCount;
    }
    if (NumCopies < 1)
        NumCopies = 1;
    // PrintType 6 is ask mode. A caller that already holds a context and asks for the dialog gets
    // 0, and nothing prints.
    const bool askUser = PrintType == 6;
    if (askUser && hPrinterDC != 0)
        return 0;
    if (!askUser) {
        // Direct mode with no context: the named printer, if any, becomes current and its context
        // is used. This object never owns that context.
        if (hPrinterDC == 0) {
            if (!PrinterName.isEmpty())
                print::setCurrentPrinter(PrinterName);
            hPrinterDC = print::currentPrinterDC();
        }
        releaseOwnedContextUnless(hPrinterDC);
        ownsContext_ = false;
        hdc_ = hPrinterDC;
        ToFile_ = lPrintToFile;
        Collate_ = lPrintCollate;
        FromPage_ = firstPage;
        ToPage_ = lastPage;
        Copies_ = NumCopies;
        PrinterName_ = PrinterName;
    } else {
        // Example: several reports printed to a file give 276 + 8 + 32 = 316.
        qint32 flags = ReportFlags + (highestIndex != 0 ? NoPageNumbers : 0) + (lPrintToFile != 0 ? PrintToFile : 0);
        // Arguments: the settings text comes back at index 0, the flags go in and come back at
        // index 1, then the page count and 0 for no default printer.
        QVariantList ask {QString(), flags, pageCount, qint32(0)};
        hPrinterDC = com::call(requirePrintComponent(), QStringLiteral("GetPrinterSelInfo"), ask).toInt();
        if (hPrinterDC == 0)
            return 0;
        releaseOwnedContextUnless(hPrinterDC);
        Flags_ = ask[1].toInt();
        hdc_ = hPrinterDC;
        ownsContext_ = true;
        // The dialog's text may overwrite the range, copies, collation, file choice and printer
        // name that the caller gets back.
        GetSelPrinterSetting(ask[0].toString(), firstPage, lastPage, NumCopies, lPrintCollate, lPrintToFile,
                             PrinterName);
    }
    // Several reports always print in full, even when the dialog returned a range.
    if (highestIndex > 0) {
        firstPage = 0;
        lastPage = 0;
    }
    // With bNotStartEndDoc the caller has started the job and will end it, so neither StartPrint
    // nor EndPrint runs here.
    if (!bNotStartEndDoc && !startReportJob(DocName, ToFileName))
        return 0;
    // Index 6 is the status flag (always 1 here), and index 7 is read back after the call as the
    // cancel flag.
    QVariantList print {hPrinterDC, vReports, firstPage, lastPage, NumCopies, lPrintCollate, qint32(1), qint32(0),
                        qint32(0), lPrintToFile, ToFileName, PrinterName};
    com::call(oReportCallback, QStringLiteral("PrintReportToDC"), print);
    // A job that was not delivered is not printed, whatever the report object drew.
    const bool delivered = bNotStartEndDoc || EndPrint() != 0;
    // A cancel gives 0 and sets Cancel_, even when the job was delivered.
    if (print[7].toInt() != 0) {
        Cancel_ = true;
        return 0;
    }
    return delivered ? 1 : 0;
}

bool CPrintDlg::startReportJob(QString& DocName, QString& ToFileName)
{
    if (DocName.isEmpty())
        DocName = defaultJobName;
    // A paper job gets no output file name, so StartPrint enters no output folder for it.
    if (ToFile_ == 0)
        ToFileName.clear();
    // Both StartPrint results 0 and -1 (save dialog cancelled) count as not started.
    return StartPrint(DocName, ToFileName) >= 1;
}

qint32 CPrintDlg::PrintFromSettings(QObject* oReportCallback, const QList<qint32>& lReports, QString& DocName,
                                    QString& ToFileName, bool bNotStartEndDoc)
{
    // Copies are made because PrintReports writes back through its references; in direct mode it
    // then stores those values in the members again. With hdc_ still 0, PrintReports takes the
    // current printer's context.
    qint32 context = hdc_;
    QString printerName = PrinterName_;
    qint32 copies = Copies_;
    qint32 toFile = ToFile_;
    qint32 collate = Collate_;
    QVariantList reports;
    for (qint32 code : lReports)
        reports.append(code);
    return PrintReports(context, oReportCallback, reports, 4, printerName, copies, toFile, DocName, ToFileName,
                        collate, bNotStartEndDoc);
}

qint32 CPrintDlg::SelPrintReports(QObject* oReportCallback, const QList<qint32>& lReports, bool bShowPrintStatus,
                                  QString& DocName, QString& ToFileName)
{
    const qint32 statusFlag = bShowPrintStatus ? 1 : 0;
    // Only a single report gets a page count for the dialog; a list passes 0.
    const qint32 pageCount = lReports.size() == 1 ? pageCountOf(oReportCallback, lReports[0]) : 0;
    // Uses the component's dialog, not the default printer; a cancel there leaves Cancel_ set by
    // CreateDC.
    if (!CreateDC(ReportFlags, pageCount, 0))
        return 0;
    if (!startReportJob(DocName, ToFileName))
        return 0;
    QVariantList reports;
    for (qint32 code : lReports)
        reports.append(code);
    // Every print setting comes from the members that CreateDC just filled.
    QVariantList print {hdc_, QVariant(reports), FromPage_, ToPage_, Copies_, Collate_, statusFlag, qint32(0),
                        qint32(0), ToFile_, QString(), PrinterName_};
    com::call(oReportCallback, QStringLiteral("PrintReportToDC"), print);
    const bool delivered = EndPrint() != 0;
    if (print[7].toInt() != 0) {
        Cancel_ = true;
        return 0;
    }
    return delivered ? 1 : 0;
}

qint32 CPrintDlg::PrintForms(qint32& hdc, QObject* frmControl, QObject* PrintForm, qint32& FromPage, qint32& ToPage,
                             qint32& NumCopies, bool bPrintAddendum, QString& AddendumHdr, bool& bStartEndPrint,
                             bool bPickDefaultPrinter, QString& PrintJobName, QString& OutFileName)
{
    if (NumCopies < 1)
        NumCopies = 1;
    // A single form asks for pages 1 to its page count. A Forms collection leaves 0, 0, and no
    // page-number choice is offered for it.
    if (PrintForm) {
        FromPage = 1;
        ToPage = com::getProperty(objectOf(com::getProperty(PrintForm, QStringLiteral("Pages"))),
                                  QStringLiteral("Count"))
                     .toInt();
    } else {
        FromPage = 0;
        ToPage = 0;
    }
    // With no context this call chooses the printer and owns the job, so bStartEndPrint is set for
    // the caller too.
    if (hdc == 0) {
        bStartEndPrint = true;
        // Example: a single form on the default printer gives 1296 + 2 = 1298.
        const qint32 flags = (bPickDefaultPrinter ? DefaultFormFlags : FormFlags) + (FromPage != 0 ? PageNumbers : 0);
        if (CreateDC(flags, ToPage, 0)) {
            hdc = hdc_;
            // Only when the returned flags keep PageNumbers does the chosen range replace the
            // form's full range.
            if (Flags_ & PageNumbers) {
                FromPage = FromPage_;
                ToPage = ToPage_;
            }
            // On the default printer the caller's copy count stands; otherwise the dialog's count
            // is taken.
            if (!bPickDefaultPrinter)
                NumCopies = Copies_;
        }
    }
    if (bStartEndPrint) {
        if (PrintJobName.isEmpty())
            PrintJobName = QStringLiteral("Form");
        // When hdc is the context that CreateDC just took, AttachDC does nothing, so that context
        // stays owned and is deleted later.
        AttachDC(hdc, PrinterName_);
        // A cancelled save dialog (-1) also gives 0 here.
        if (StartPrint(PrintJobName, OutFileName) < 1)
            return 0;
    }
    // The bit stays in the caller's FromPage after the call: page 1 becomes 1073741825.
    FromPage |= formPageBit;
    if (bPrintAddendum) {
        ToPage |= formPageBit;
        if (AddendumHdr.isEmpty())
            AddendumHdr = QStringLiteral("Addendum");
    }
    const auto printForm = [&](QObject* form) {
        QVariantList args {hdc, FromPage, ToPage, AddendumHdr};
        com::call(form, QStringLiteral("PrintEntireForm"), args);
    };
    // Copies are made by repeating the print calls, one pass per copy. The Forms collection is
    // read again on each pass, and its items are numbered from 1.
    for (qint32 copy = 1; copy <= NumCopies; ++copy) {
        if (PrintForm) {
            printForm(PrintForm);
            continue;
        }
        QObject* forms = objectOf(com::getProperty(frmControl, QStringLiteral("Forms")));
        const qint32 count = com::getProperty(forms, QStringLiteral("Count")).toInt();
        for (qint32 i = 1; i <= count; ++i)
            printForm(objectOf(com::call(forms, QStringLiteral("Item"), QVariantList {i})));
    }
    // When the caller owns the job, 1 is returned without ending it.
    if (bStartEndPrint)
        return EndPrint() != 0 ? 1 : 0;
    return 1;
}

bool CPrintDlg::CreateDC(qint32 cdFlags, qint32 totalPage, qint32 bDefaultPrinter)
{
    cdFlags |= returnDC;
    // The argument and the flag are kept in step both ways. DefaultFormFlags (1296) contains
    // 0x400, so passing it alone sets bDefaultPrinter to 1.
    if (bDefaultPrinter != 0)
        cdFlags |= returnDefault;
    else if (cdFlags & returnDefault)
        bDefaultPrinter = 1;
    if (QObject* component = printComponent()) {
        QVariantList ask {QString(), cdFlags, totalPage, bDefaultPrinter};
        const qint32 context = com::call(component, QStringLiteral("GetPrinterSelInfo"), ask).toInt();
        Flags_ = ask[1].toInt();
        const QString settings = ask[0].toString();
        // With no context, a settings text that mentions "Cancel" marks a cancellation; any other
        // failure leaves Cancel_ as it was.
        if (context == 0) {
            if (settings.contains(QLatin1String("Cancel")))
                Cancel_ = true;
            return false;
        }
        GetSelPrinterSetting(settings, FromPage_, ToPage_, Copies_, Collate_, ToFile_, PrinterName_);
        // The old context is released before the new one is taken, and the new one is owned, so
        // the destructor or the next replacement deletes it.
        releaseOwnedContextUnless(context);
        hdc_ = context;
        ownsContext_ = true;
        return hdc_ != 0;
    }
    // Kept for the object's life: the context that the dialog hands out lives as long as it does.
    commonDialog_ = com::createObject(CommonDialog::ProgId);
    QObject* dialog = commonDialog_.get();
    com::setProperty(dialog, QStringLiteral("CancelError"), true);
    com::setProperty(dialog, QStringLiteral("Flags"), fallbackPrinterFlags);
    // Flags are read back and NoPageNumbers added, on top of whatever the control made of the
    // first value.
    com::setProperty(dialog, QStringLiteral("Flags"), com::getProperty(dialog, QStringLiteral("Flags")).toInt() | NoPageNumbers);
    com::setProperty(dialog, QStringLiteral("PrinterDefault"), false);
    // With CancelError set, a cancel raises an error. Any run-time error from ShowPrinter is
    // treated as a cancel.
    try {
        com::call(dialog, QStringLiteral("ShowPrinter"));
    } catch (const rt::RuntimeError&) {
        Cancel_ = true;
        return false;
    }
    Flags_ = com::getProperty(dialog, QStringLiteral("Flags")).toInt();
    // These hold the bit values, not 1: ToFile_ is 32 or 0 and Collate_ is 16 or 0. Later tests
    // only compare them with 0.
    ToFile_ = Flags_ & PrintToFile;
    Collate_ = Flags_ & 16;
    FromPage_ = com::getProperty(dialog, QStringLiteral("FromPage")).toInt();
    ToPage_ = com::getProperty(dialog, QStringLiteral("ToPage")).toInt();
    Copies_ = com::getProperty(dialog, QStringLiteral("Copies")).toInt();
    hdc_ = com::getProperty(dialog, QStringLiteral("hdc")).toInt();
    return hdc_ != 0;
}

void CPrintDlg::enterOutputFolder(const QString& outFileName)
{
    // The folder saved here is the one that returnToSavedFolder restores after EndPrint or
    // AbortPrint.
    savedFolder_ = fs::currentFolder();
    const PathParts path = partsOf(outFileName);
    QString folder;
    // Every prefix except the last part (the file name) is made when missing. "C:\out\a\x.pdf"
    // gives "C:" (skipped as a bare drive), then "C:\out" and "C:\out\a", and folder ends as
    // "C:\out\a".
    for (qsizetype i = 0; i + 1 < path.parts.size(); ++i) {
        folder = i == 0 ? path.parts[0] : folder + path.separator + path.parts[i];
        makeFolderWhenMissing(folder);
    }
    // The drive changes only when the name starts with a drive whose first two characters differ,
    // ignoring case, from those of the saved folder.
    if (outFileName.size() > 2 && fs::startsWithDrive(outFileName)
        && text::compareNoCase(outFileName.left(2), savedFolder_.left(2)) != 0)
        fs::changeDrive(outFileName[0]);
    // A bare drive gets a separator appended so that it is entered at its root.
    if (!folder.isEmpty())
        fs::changeFolder(fs::isBareDrive(folder) ? folder + path.separator : folder);
    const QString output = folder + path.separator + QLatin1String("Output");
    // The job runs inside an "Output" folder under the file's folder, made if missing.
    makeFolderWhenMissing(output);
    fs::changeFolder(output);
}

void CPrintDlg::returnToSavedFolder()
{
    // A saved folder of two characters or fewer, or none at all, changes nothing. Clearing it
    // afterwards makes a second restore do nothing.
    if (savedFolder_.size() <= 2)
        return;
    fs::changeDrive(savedFolder_[0]);
    fs::changeFolder(savedFolder_);
    savedFolder_.clear();
}

qint32 CPrintDlg::StartPrint(QString& PrintName, QString& OutFileName)
{
    try {
        // Asks for a name only when none was given and the output is text or goes to a file: TXT
        // for text, PRN otherwise. An empty answer gives -1.
        if (OutFileName.isEmpty() && (textPrint_ || ToFile_ != 0)) {
            OutFileName = ShowSaveDialog(textPrint_ ? QStringLiteral("TXT") : QStringLiteral("PRN"));
            if (OutFileName.isEmpty())
                return -1;
        }
        // The output folder is entered only for a name given while neither text output nor a file
        // is chosen.
        if (!OutFileName.isEmpty() && !textPrint_ && ToFile_ == 0)
            enterOutputFolder(OutFileName);
        // Without a context this gives 0, after any file prompt.
        if (hdc_ == 0)
            return 0;
        // After the fallback dialog there is no component: the job runs on the platform's printing.
        if (commonDialog_ && !printComponent())
            jobNumber_ = print::startJob(hdc_, PrintName, OutFileName);
        else
            jobNumber_ = com::call(requirePrintComponent(), QStringLiteral("StartPrint"),
                                   QVariantList {hdc_, PrintName, OutFileName})
                             .toInt();
        // A job number of 0 means that no job started.
        return jobNumber_ != 0 ? 1 : 0;
    } catch (const rt::RuntimeError&) {
        return 0;
    }
}

qint32 CPrintDlg::EndPrint()
{
    // The component ends the job whenever it exists; otherwise the platform does. In both cases
    // the job number is reset and the folder restored.
    const bool delivered = printComponent_ ? com::call(printComponent_.get(), QStringLiteral("EndPrint"),
                                                       QVariantList {hdc_, jobNumber_})
                                                 .toBool()
                                           : print::endJob(hdc_);
    jobNumber_ = 0;
    returnToSavedFolder();
    return delivered ? 1 : 0;
}

qint32 CPrintDlg::AbortPrint()
{
    // The abort goes the same way as EndPrint, and the result is always 0.
    if (printComponent_)
        com::call(printComponent_.get(), QStringLiteral("AbortPrint"), QVariantList {hdc_, jobNumber_});
    else
        print::abortJob(hdc_);
    jobNumber_ = 0;
    returnToSavedFolder();
    return 0;
}

void CPrintDlg::AttachDC(qint32 hdc, const QString& PrinterName)
{
    // Adopting the held context again keeps its ownership. Otherwise any owned context is deleted
    // and the new one is never owned.
    if (hdc == hdc_)
        return;
    releaseOwnedContextUnless(0);
    hdc_ = hdc;
    ownsContext_ = false;
    PrinterName_ = PrinterName;
}

QString CPrintDlg::ShowSaveDialog(const QString& extension)
{
    com::Object dialog;
    try {
        // A creation error is swallowed and leaves dialog empty, which picks the fallback below.
        dialog = com::createObject(CommonDialog::ProgId);
    } catch (const rt::RuntimeError&) {
        // Without the control the print component asks, or nobody can.
    }
    if (!dialog) {
        if (printComponent_)
            return com::call(printComponent_.get(), QStringLiteral("GetSaveFileName"), QVariantList {extension}).toString();
        ui::messageBox({QStringLiteral("KVBatch"), QStringLiteral("Cannot create common file dialog box."),
                        ui::Buttons::Ok, ui::Icon::Critical});
        return {};
    }
    try {
        com::setProperty(dialog.get(), QStringLiteral("fileName"), QStringLiteral("*.") + extension);
        com::setProperty(dialog.get(), QStringLiteral("DefaultExt"), extension);
        com::setProperty(dialog.get(), QStringLiteral("DialogTitle"), QStringLiteral("Save File..."));
        com::setProperty(dialog.get(), QStringLiteral("Filter"), extension);
        com::setProperty(dialog.get(), QStringLiteral("Flags"), saveFileFlags);
        // With CancelError, a cancel raises; the catch gives an empty name, which StartPrint turns
        // into -1.
        com::setProperty(dialog.get(), QStringLiteral("CancelError"), true);
        com::call(dialog.get(), QStringLiteral("ShowSave"));
        return com::getProperty(dialog.get(), QStringLiteral("fileName")).toString();
    } catch (const rt::RuntimeError&) {
        return {};
    }
}
