// The view's part of printing: the print loop and its preparation.

#include "forms_viewer/framework/CCommandLineInfo.h"
#include "forms_viewer/framework/CDocument.h"
#include "forms_viewer/framework/CPrintInfo.h"
#include "forms_viewer/framework/CPrintingDialog.h"
#include "forms_viewer/framework/CView.h"
#include "forms_viewer/framework/CWinApp.h"
#include "forms_viewer/framework/Frames.h"
#include "forms_viewer/framework/ModalScope.h"
#include "forms_viewer/framework/PrintTexts.h"
#include "platform/print/PrinterDialog.h"
#include "platform/print/Printers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SaveFileDialog.h"

#include <QPointer>
#include <algorithm>
#include <vector>

namespace {

// The pages in the order they go to paper: each copy of the range in turn when collated, else
// each page as many times as there are copies.
std::vector<unsigned> pageSequence(const CPrintInfo& info)
{
    std::vector<unsigned> pages;
    const unsigned from = std::max(info.GetFromPage(), info.GetMinPage());
    const unsigned to = std::min(info.GetToPage(), info.GetMaxPage());
    const int copies = std::max(info.m_nCopies, 1);
    for (int outer = 0; outer < (info.m_bCollate ? copies : 1); ++outer) {
        for (unsigned page = from; page <= to; ++page)
            pages.insert(pages.end(), info.m_bCollate ? 1 : std::size_t(copies), page);
    }
    return pages;
}

}  // namespace

bool CView::OnPreparePrinting(CPrintInfo* info)
{
    return DoPreparePrinting(info);
}

void CView::OnPrint(CDC* dc, CPrintInfo*)
{
    OnDraw(dc->GetPainter());
}

bool CView::DoPreparePrinting(CPrintInfo* info)
{
    if (print::printers().isEmpty()) {
        AfxMessageBox(afx::noPrinterText());
        return false;
    }
    QString printerName = info->m_strPrinterName.isEmpty() ? print::currentPrinterName() : info->m_strPrinterName;
    if (!info->m_bDirect) {
        print::PrinterChoice initial;
        initial.deviceName = printerName;
        const std::optional<print::PrinterChoice> choice = print::askPrinter(initial, int(info->GetMaxPage()), true);
        if (!choice)
            return false;
        printerName = choice->deviceName;
        info->m_bAllPages = choice->allPages;
        info->m_nFromPage = unsigned(choice->fromPage);
        info->m_nToPage = unsigned(choice->toPage);
        info->m_nCopies = choice->copies;
        info->m_bCollate = choice->collate;
        if (choice->toFile) {
            ui::SaveFileRequest request;
            request.title = QStringLiteral("Print to File");
            request.nameFilter = QStringLiteral("PDF (*.pdf)");
            request.defaultSuffix = QStringLiteral("pdf");
            info->m_strOutputFile = ui::askSaveFileName(request);
            if (info->m_strOutputFile.isEmpty())
                return false;
        }
    }
    info->m_pDC = CreatePrinterDC(printerName);
    if (!info->m_pDC) {
        AfxMessageBox(afx::unknownPrinterText(printerName));
        return false;
    }
    return true;
}

bool CView::OnFilePrint(bool direct, const QString& printerName)
{
    // The dialogs and the job's event passes run inside this call, which goes on with this view.
    const ModalScope modal;
    CWinApp* app = AfxGetApp();
    if (app)
        app->m_bLastPrintDelivered = false;
    CPrintInfo info;
    info.m_bDirect = direct;
    info.m_strPrinterName = printerName;
    // A print-to request names its printer; its driver and port mean nothing here.
    if (direct && printerName.isEmpty() && app && app->m_pCmdInfo && app->m_pCmdInfo->m_nShellCommand == CCommandLineInfo::FilePrintTo)
        info.m_strPrinterName = app->m_pCmdInfo->m_strPrinterName;
    if (!OnPreparePrinting(&info) || !info.m_pDC)
        return false;
    CDC& dc = *info.m_pDC;
    const QString docName = GetDocument() ? GetDocument()->GetTitle() : QString();
    CPrintingDialog box(docName, dc.GetDeviceName());
    box.show();
    // Nothing changes the document while its job runs. A job that a later start asked for in
    // the middle of another leaves the window as that one needs it.
    const QPointer<QWidget> window = AfxGetMainWnd();
    const bool wasEnabled = window && window->isEnabled();
    if (window)
        window->setEnabled(false);

    OnBeginPrinting(&dc, &info);
    bool delivered = false;
    const std::vector<unsigned> pages = pageSequence(info);
    if (!pages.empty()) {
        bool drawn = dc.StartDoc(docName, info.m_strOutputFile);
        for (std::size_t i = 0; drawn && i < pages.size() && !box.IsCancelled(); ++i) {
            info.m_nCurPage = pages[i];
            box.SetPage(pages[i]);
            drawn = dc.StartPage();
            if (drawn) {
                OnPrint(&dc, &info);
                drawn = dc.EndPage();
            }
            // Cancel is pressed between pages.
            ui::processEvents();
        }
        if (drawn && !box.IsCancelled())
            delivered = dc.EndDoc();
        else
            dc.AbortDoc();
        if (!delivered && !box.IsCancelled())
            AfxMessageBox(afx::printFailedText(dc.GetDeviceName(), dc.GetJobError()));
    }
    OnEndPrinting(&dc, &info);

    if (window)
        window->setEnabled(wasEnabled);
    if (app)
        app->m_bLastPrintDelivered = delivered;
    return delivered;
}
