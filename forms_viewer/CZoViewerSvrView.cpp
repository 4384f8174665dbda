/*
 * Hosts a form that the view creates in OnCreate and hands to its document, resizes on each size
 * change and destroys in OnDestroy. The constructor maps edit, page and print commands to
 * forms-library calls on the form the document addresses. Page commands step from the form's
 * current page. Printing takes the page count, the orientation and each page's drawing from the
 * library.
 */
#include "forms_viewer/CZoViewerSvrView.h"

#include "forms_viewer/CZoViewerSvrDoc.h"
#include "forms_viewer/FormsLibrary.h"
#include "forms_viewer/Resources.h"
#include "forms_viewer/framework/CPrintInfo.h"
#include "forms_viewer/framework/CWinApp.h"
#include "forms_viewer/framework/CommandIds.h"
#include "forms_viewer/framework/Frames.h"
#include "forms_viewer/framework/Ole.h"

namespace {
// Leaves a command enabled whatever the form's state; clear, undo, cut, copy and paste use it.
void enable(CCmdUI& update)
{
    update.Enable(true);
}
}  // namespace

CZoViewerSvrView::CZoViewerSvrView()
{
    OnCommand(res::ID_CANCEL_EDIT_SRVR, [this] { OnCancelEditSrvr(); });
    OnCommand(afx::ID_EDIT_CLEAR, [this] { formsLibrary().ufClearInput(DocumentForm()); });
    OnUpdateCommandUI(afx::ID_EDIT_CLEAR, enable);
    OnCommand(afx::ID_FILE_PRINT, [this] { OnFilePrint(); });
    OnCommand(res::ID_PAGE_PREVIOUS, [this] { OnPagePrevious(); });
    OnUpdateCommandUI(res::ID_PAGE_PREVIOUS, [this](CCmdUI& update) { OnUpdatePagePrevious(update); });
    OnCommand(res::ID_PAGE_NEXT, [this] { OnPageNext(); });
    OnUpdateCommandUI(res::ID_PAGE_NEXT, [this](CCmdUI& update) { OnUpdatePageNext(update); });
    OnCommand(afx::ID_EDIT_UNDO, [this] { formsLibrary().ufUndo(DocumentForm()); });
    OnUpdateCommandUI(afx::ID_EDIT_UNDO, enable);
    OnCommand(afx::ID_EDIT_CUT, [this] { formsLibrary().ufCut(DocumentForm()); });
    OnUpdateCommandUI(afx::ID_EDIT_CUT, enable);
    OnCommand(afx::ID_EDIT_PASTE, [this] { formsLibrary().ufPaste(DocumentForm(), 0); });
    OnCommand(afx::ID_EDIT_COPY, [this] { formsLibrary().ufCopy(DocumentForm(), 1); });
    OnUpdateCommandUI(afx::ID_EDIT_COPY, enable);
    OnUpdateCommandUI(afx::ID_EDIT_PASTE, enable);
    // Passes true to the base print, unlike File Print, which passes false and then re-enables the
    // main window.
    OnCommand(afx::ID_FILE_PRINT_DIRECT, [this] { CView::OnFilePrint(true); });
    // The host's OLE print command runs the File Print handler.
    OnOleCommand(OLECMDID_PRINT, afx::ID_FILE_PRINT);
}

CZoViewerSvrDoc* CZoViewerSvrView::GetDocument() const
{
    return static_cast<CZoViewerSvrDoc*>(CView::GetDocument());
}

UfForm CZoViewerSvrView::DocumentForm() const
{
    // Handle 0 when no document is attached.
    return GetDocument() ? GetDocument()->m_hForm : 0;
}

int CZoViewerSvrView::OnCreate()
{
    FormsLibrary& library = formsLibrary();
    m_hOwnForm = library.ufCreateForm(this);
    // The edit, page and print commands reach the form through the document's handle, so they work
    // only once this has run.
    GetDocument()->m_hForm = m_hOwnForm;
    library.ufPostCreate(m_hOwnForm, 0);
    return 0;
}

void CZoViewerSvrView::OnSize(int, int)
{
    // Skips resizing while no form has been made yet.
    if (m_hOwnForm != 0)
        formsLibrary().ufResizeForm(m_hOwnForm);
}

void CZoViewerSvrView::OnDestroy()
{
    formsLibrary().ufDestroyForm(m_hOwnForm);
}

void CZoViewerSvrView::OnActivateView(bool activate, CView* activated, CView* deactivated)
{
    CView::OnActivateView(activate, activated, deactivated);
    if (activate)
        SendFormMessage(UFM_VIEWACTIVATED, 1, 1);
}

QSize CZoViewerSvrView::sizeHint() const
{
    // The form window is taken to be the view's first direct child widget.
    const QWidget* form = findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    return form ? form->sizeHint() : CView::sizeHint();
}

std::int32_t CZoViewerSvrView::SendFormMessage(std::uint32_t message, std::uint32_t first, std::uint32_t second)
{
    return formsLibrary().ufSendUserMessage(DocumentForm(), message, first, second);
}

void CZoViewerSvrView::OnFilePrint()
{
    CView::OnFilePrint(false);
    // Printing from an OLE host may have left the host's window disabled.
    if (QWidget* window = AfxGetMainWnd())
        window->setEnabled(true);
}

bool CZoViewerSvrView::OnPreparePrinting(CPrintInfo* info)
{
    std::uint16_t count = 0;
    formsLibrary().ufGetPageCount(DocumentForm(), &count);
    // The print dialog's last page is the form's page count; for example, 4 pages gives a last
    // page of 4.
    info->SetMaxPage(count);
    return DoPreparePrinting(info);
}

void CZoViewerSvrView::OnBeginPrinting(CDC* dc, CPrintInfo*)
{
    double width = 0;
    double height = 0;
    formsLibrary().ufGetPageSize(DocumentForm(), &width, &height);
    // Landscape only when the page is wider than tall: a page 8.5 wide and 11 high prints
    // portrait, and so does a square one.
    dc->ResetDC(width > height ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Which sides of the form fall outside the printer's printable area is neither worked out
    // nor told: a job draws on the whole sheet.
    UfRect printRect{};
    formsLibrary().ufGetPrintRect(DocumentForm(), &printRect);
}

void CZoViewerSvrView::OnPrint(CDC* dc, CPrintInfo* info)
{
    // The library draws the framework's current page, narrowed to 16 bits, with the device's
    // painter.
    formsLibrary().ufPrintPage(DocumentForm(), dc->GetPainter(), std::uint16_t(info->m_nCurPage));
    CView::OnPrint(dc, info);
}

void CZoViewerSvrView::OnCancelEditSrvr()
{
    GetDocument()->OnDeactivateUI(false);
}

std::uint16_t CZoViewerSvrView::CurrentPage() const
{
    std::uint16_t page = 0;
    formsLibrary().ufGetCurrentPage(DocumentForm(), &page);
    return page;
}

void CZoViewerSvrView::OnPagePrevious()
{
    // From page 3 this goes to page 2; the command is enabled only above page 1.
    formsLibrary().ufGotoPage(DocumentForm(), 1, std::uint16_t(CurrentPage() - 1));
}

void CZoViewerSvrView::OnPageNext()
{
    formsLibrary().ufGotoPage(DocumentForm(), 1, std::uint16_t(CurrentPage() + 1));
}

void CZoViewerSvrView::OnUpdatePagePrevious(CCmdUI& update)
{
    update.Enable(CurrentPage() > 1);
}

void CZoViewerSvrView::OnUpdatePageNext(CCmdUI& update)
{
    std::uint16_t count = 0;
    formsLibrary().ufGetPageCount(DocumentForm(), &count);
    // With 5 pages, page 5 disables Next and page 4 enables it.
    update.Enable(CurrentPage() < count);
}
