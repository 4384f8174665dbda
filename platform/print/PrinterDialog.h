#pragma once
// The printer dialog shared by every program: one of the printers of platform/print, the page
// range, copies, collate and print to file. Shown through platform/ui, so unattended it is
// answered as OK would answer it and a test answers it through the hook. Its controls are named
// "printer", "allPages", "pageRange", "fromPage", "toPage", "copies", "collate", "printToFile".

#include <QString>
#include <QtGlobal>
#include <optional>

namespace print {

struct PrinterChoice {
    QString deviceName;        // preselected; empty: the current printer
    bool allPages = true;
    int fromPage = 1;
    int toPage = 1;
    int copies = 1;
    bool collate = false;
    bool toFile = false;
};

// Print dialog flags that the dialog reads and gives back.
namespace flags {
inline constexpr qint32 PageNumbers = 0x2;
inline constexpr qint32 NoPageNumbers = 0x8;
inline constexpr qint32 Collate = 0x10;
inline constexpr qint32 PrintToFile = 0x20;
}  // namespace flags

// The flags with their page range, collate and print-to-file bits set as the choice says.
qint32 flagsWithChoice(qint32 dialogFlags, const PrinterChoice& choice);

// `pageCount` bounds the range (0: not known); without `pageRangeAllowed` only all pages can be
// chosen. Nothing when the dialog was cancelled or there is no printer.
std::optional<PrinterChoice> askPrinter(const PrinterChoice& initial, int pageCount, bool pageRangeAllowed);

// The Print Setup dialog: only the printer, the current one preselected. Its device name;
// nothing when the dialog was cancelled or there is no printer.
std::optional<QString> askPrinterSetup();

}  // namespace print
