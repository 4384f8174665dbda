#pragma once
// The machine's printers and the program's current printer.
//
// When TANDREL_PRINTERS_DIR names a folder, its sub-folders are the printers, in name order, the
// first being the default; each job lands in its printer's folder as a PDF file. Otherwise the
// printers are the print system's own (CUPS, through Qt), with its default.

#include <QList>
#include <optional>
#include <QString>

namespace print {

struct Printer {
    QString deviceName;
    QString folder;     // host folder of a folder printer; empty for a print-system printer
    bool isFolder() const { return !folder.isEmpty(); }
};

// The printers in their order (read afresh on every call, so a printer added later is seen).
QList<Printer> printers();
// The printer with exactly that device name (case counts), or none.
std::optional<Printer> findPrinter(const QString& deviceName);
// The default printer's device name; empty when there is no printer.
QString defaultPrinterName();

// The current printer: the default until the program chooses another; empty when there is no
// printer. A current printer that has gone is replaced by the default.
QString currentPrinterName();
// Makes the printer with exactly that device name current; false (nothing changes) when there
// is none of that name.
bool setCurrentPrinter(const QString& deviceName);
// Forgets the program's choice: the default is current again. For a process that changes its
// printers (each test does).
void forgetCurrentPrinter();

}  // namespace print
