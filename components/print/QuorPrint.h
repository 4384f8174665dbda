#pragma once
// The product's print component JubPrint.QuorPrint: the printer dialog that hands out a device
// context with a settings text, jobs on that context, and the save-file dialog. Device contexts
// and jobs are platform/print's, so the program and the report object see the same handles.

#include <QObject>
#include <QString>

class QuorPrint : public QObject {
    Q_OBJECT

public:
    // Asks for a printer (or, with `defaultPrinter` nonzero or the flag 0x400, takes the default
    // one) and gives a new device context for it, 0 when none was chosen. `settings` becomes the
    // choice as items "PrinterName:n;", "AllPages;" or "FromPage:n;ToPage:n;", "Copies:n;",
    // "Collate;", "ToFile;", or "Cancel;" when the dialog was cancelled; `flags` takes the page
    // range (2), collate (16) and print-to-file (32) bits of the choice. `pageCount` bounds the
    // range (0: not known); the flag 8 allows all pages only.
    Q_INVOKABLE qint32 GetPrinterSelInfo(QString& settings, qint32& flags, qint32& pageCount, qint32& defaultPrinter);
    // Starts a job on the context, into `outputFile` (a Windows-style path) when that is not
    // empty; the job number, 0 when no job started.
    Q_INVOKABLE qint32 StartPrint(qint32& hdc, QString& jobName, QString& outputFile);
    // True when the job was delivered whole.
    Q_INVOKABLE bool EndPrint(qint32& hdc, qint32& job);
    Q_INVOKABLE bool AbortPrint(qint32& hdc, qint32& job);
    // Deletes a context that GetPrinterSelInfo made.
    Q_INVOKABLE bool DeleteDC(qint32& hdc);
    // Asks for a file to save with that extension: its Windows-style path, "" when cancelled.
    Q_INVOKABLE QString GetSaveFileName(QString& extension);
};
