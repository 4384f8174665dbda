#pragma once
// What one run of the print loop prints: the pages it may print and those chosen, the printer's
// context, copies, and where the loop stands.

#include "forms_viewer/framework/CDC.h"

#include <QString>
#include <memory>

struct CPrintInfo {
    // Page numbers are 16 bits wide, as the print dialog holds them.
    void SetMinPage(unsigned page) { m_nMinPage = page & 0xFFFF; }
    void SetMaxPage(unsigned page) { m_nMaxPage = page & 0xFFFF; }
    unsigned GetMinPage() const { return m_nMinPage; }
    unsigned GetMaxPage() const { return m_nMaxPage; }
    // The range to print: the dialog's, or every page.
    unsigned GetFromPage() const { return m_bAllPages ? m_nMinPage : m_nFromPage; }
    unsigned GetToPage() const { return m_bAllPages ? m_nMaxPage : m_nToPage; }

    // Printed without the dialog, on the printer named here (empty: the current printer).
    bool m_bDirect = false;
    QString m_strPrinterName;
    // The dialog's choice.
    bool m_bAllPages = true;
    unsigned m_nFromPage = 1;
    unsigned m_nToPage = 1;
    int m_nCopies = 1;
    bool m_bCollate = false;
    QString m_strOutputFile;  // print to file: the file; empty: the printer
    // Made by the preparation; the loop draws on it.
    std::unique_ptr<CDC> m_pDC;
    // The page being printed.
    unsigned m_nCurPage = 1;

private:
    unsigned m_nMinPage = 1;
    unsigned m_nMaxPage = 0xFFFF;
};
