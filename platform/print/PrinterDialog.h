#pragma once
// The printer dialog shared by every program: one of the printers of platform/print, the page
// range, copies, collate and print to file. Shown through platform/ui, so unattended it is
// answered as OK would answer it and a test answers it through the hook. Its controls are named
// "printer", "allPages", "pageRange", "fromPage", "toPage", "copies", "collate", "printToFile".

#include <QString>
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

// `pageCount` bounds the range (0: not known); without `pageRangeAllowed` only all pages can be
// chosen. Nothing when the dialog was cancelled or there is no printer.
std::optional<PrinterChoice> askPrinter(const PrinterChoice& initial, int pageCount, bool pageRangeAllowed);

}  // namespace print
