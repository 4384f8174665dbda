/*
 * Implements the print component's methods. GetPrinterSelInfo picks a printer, either the default
 * or one chosen in the dialog, and returns a device context handle with a settings string. The job
 * methods and DeleteDC pass that handle on to the print platform. GetSaveFileName asks for a file
 * name in Windows form.
 */
#include "QuorPrint.h"

#include "platform/fs/Drives.h"
#include "platform/print/DeviceContexts.h"
#include "platform/print/PrinterDialog.h"
#include "platform/print/Printers.h"
#include "platform/ui/SaveFileDialog.h"

namespace {

// Print dialog flags as the callers pass and read them.
constexpr qint32 returnDefault = 0x400;

QString settingsText(const print::PrinterChoice& choice)
{
    // With printer P, pages 2 to 5, 2 copies and collation, the text is
    // "PrinterName:P;FromPage:2;ToPage:5;Copies:2;Collate;".
    QString text = QStringLiteral("PrinterName:%1;").arg(choice.deviceName);
    text += choice.allPages ? QStringLiteral("AllPages;")
                            : QStringLiteral("FromPage:%1;ToPage:%2;").arg(choice.fromPage).arg(choice.toPage);
    text += QStringLiteral("Copies:%1;").arg(choice.copies);
    if (choice.collate)
        text += QLatin1String("Collate;");
    if (choice.toFile)
        text += QLatin1String("ToFile;");
    return text;
}

}  // namespace

qint32 QuorPrint::GetPrinterSelInfo(QString& settings, qint32& flags, qint32& pageCount, qint32& defaultPrinter)
{
    print::PrinterChoice initial;
    initial.collate = (flags & print::flags::Collate) != 0;
    initial.toFile = (flags & print::flags::PrintToFile) != 0;
    initial.allPages = (flags & print::flags::PageNumbers) == 0;
    // A positive page count becomes the initial last page; zero or less keeps the default.
    if (pageCount > 0)
        initial.toPage = pageCount;
    std::optional<print::PrinterChoice> choice;
    // A nonzero defaultPrinter or the 0x400 flag skips the dialog and takes the default printer
    // for all pages; when there is no default printer, no choice is made.
    if (defaultPrinter != 0 || (flags & returnDefault) != 0) {
        initial.deviceName = print::defaultPrinterName();
        initial.allPages = true;
        if (!initial.deviceName.isEmpty())
            choice = initial;
    } else {
        choice = print::askPrinter(initial, pageCount, (flags & print::flags::NoPageNumbers) == 0);
    }
    // No choice and a failed device context both lead to a return of 0 with the settings
    // "Cancel;", and flags stay as passed.
    const qint32 hdc = choice ? print::createDC(choice->deviceName) : 0;
    if (hdc == 0) {
        settings = QStringLiteral("Cancel;");
        return 0;
    }
    settings = settingsText(*choice);
    // Flags are rewritten in place only on success, so the caller sees the options that were
    // chosen.
    flags = print::flagsWithChoice(flags, *choice);
    return hdc;
}

qint32 QuorPrint::StartPrint(qint32& hdc, QString& jobName, QString& outputFile)
{
    return print::startJob(hdc, jobName, outputFile);
}

bool QuorPrint::EndPrint(qint32& hdc, qint32&) { return print::endJob(hdc); }

bool QuorPrint::AbortPrint(qint32& hdc, qint32&) { return print::abortJob(hdc); }

bool QuorPrint::DeleteDC(qint32& hdc) { return print::deleteDC(hdc); }

QString QuorPrint::GetSaveFileName(QString& extension)
{
    const QString hostPath = ui::askSaveFileName({QStringLiteral("Save File..."),
                                                  QStringLiteral("%1 (*.%1)").arg(extension), extension,
                                                  QStringLiteral("*.") + extension});
    // An empty answer means the dialog was cancelled; it is returned as an empty string and not
    // converted.
    return hostPath.isEmpty() ? QString() : fs::toWindowsPath(hostPath);
}
