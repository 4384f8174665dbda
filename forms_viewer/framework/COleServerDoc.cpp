/*
 * Implements a document a host can show in place. ActivateInPlace makes an in-place frame through
 * the template on the first activation, records the frame and site, and gives the site its menu;
 * later calls only bring the bars and menu back. OnDeactivateUI hides the bars and returns the
 * host's menu, and DeactivateInPlace does that and then destroys the frame. Host commands go
 * through ExecOleCommand, and the embedded item is made once and kept in the item list.
 */
#include "forms_viewer/framework/COleServerDoc.h"

#include "forms_viewer/framework/CDocObjectServer.h"
#include "forms_viewer/framework/CMultiDocTemplate.h"
#include "forms_viewer/framework/COleDocIPFrameWnd.h"
#include "forms_viewer/framework/COleServerItem.h"
#include "forms_viewer/framework/CView.h"
#include "forms_viewer/framework/CWinApp.h"

COleServerDoc::~COleServerDoc()
{
    // Cuts the CDocObjectServer's link, so its later calls fail with E_FAIL.
    DeactivateInPlace();
    if (m_pDocObjectServer)
        m_pDocObjectServer->m_pDocument = nullptr;
    for (CDocItem* item : m_docItemList) {
        // Only server items marked auto-delete are deleted here.
        if (auto* serverItem = dynamic_cast<COleServerItem*>(item); serverItem && serverItem->IsAutoDelete())
            delete serverItem;
    }
}

void COleServerDoc::OnCloseDocument()
{
    DeactivateInPlace();
    CDocument::OnCloseDocument();
}

HRESULT COleServerDoc::ExecOleCommand(const QUuid* group, std::uint32_t id, std::uint32_t options, void* input, void* output)
{
    const HRESULT handled = OnExecOleCmd(group, id, options, input, output);
    // A subclass's result wins unless it is E_NOTIMPL.
    if (handled != E_NOTIMPL)
        return handled;
    // Only commands with no group are mapped here; any group is reported as not supported.
    if (group)
        return OLECMDERR_E_NOTSUPPORTED;
    CCmdTarget& target = GetViews().empty() ? static_cast<CCmdTarget&>(*this) : *GetViews().front();
    // The first view's mapping is tried first and the document's second; with no views, both
    // lookups use the document.
    const unsigned command = target.OleCommandOf(id) != 0 ? target.OleCommandOf(id) : OleCommandOf(id);
    if (command == 0)
        return OLECMDERR_E_NOTSUPPORTED;
    // A command that nothing routes is reported as disabled.
    return RouteCommand(target, command) ? S_OK : OLECMDERR_E_DISABLED;
}

HRESULT COleServerDoc::OnExecOleCmd(const QUuid*, std::uint32_t, std::uint32_t, void*, void*)
{
    return E_NOTIMPL;
}

COleServerItem* COleServerDoc::GetEmbeddedItem()
{
    if (!m_pEmbeddedItem) {
        // OnGetEmbeddedItem runs only once, and the item goes into the list the destructor walks.
        m_pEmbeddedItem = OnGetEmbeddedItem();
        AddItem(m_pEmbeddedItem);
    }
    return m_pEmbeddedItem;
}

std::unique_ptr<CDocObjectServer> COleServerDoc::GetDocObjectServer(IOleInPlaceSite*)
{
    return nullptr;
}

bool COleServerDoc::ActivateInPlace(IOleInPlaceSite* site)
{
    // Reactivation brings back the bars and menu on the first site; a new site argument is
    // ignored.
    if (m_pInPlaceFrame) {
        m_pInPlaceFrame->ShowOwnedBars(true);
        m_pInPlaceSite->SetMenu(m_pInPlaceFrame->GetInPlaceMenu());
        return true;
    }
    if (!site || !m_pDocTemplate)
        return false;
    COleDocIPFrameWnd* frame = m_pDocTemplate->CreateOleFrame(site->GetDocumentWindow(), this);
    if (!frame)
        return false;
    // When the bars fail, the frame is destroyed and nothing is recorded.
    if (!frame->OnCreateControlBars(site->GetFrameWindow(), site->GetDocumentWindow())) {
        frame->DestroyWindow();
        return false;
    }
    m_pInPlaceFrame = frame;
    m_pInPlaceSite = site;
    if (AfxGetApp())
        AfxGetApp()->m_pActiveWnd = frame;
    frame->show();
    site->SetMenu(frame->GetInPlaceMenu());
    return true;
}

void COleServerDoc::OnDeactivateUI(bool)
{
    if (!m_pInPlaceFrame)
        return;
    m_pInPlaceFrame->ShowOwnedBars(false);
    m_pInPlaceSite->SetMenu(nullptr);
}

void COleServerDoc::DeactivateInPlace()
{
    if (!m_pInPlaceFrame)
        return;
    OnDeactivateUI(false);
    // The fields are cleared before the frame is destroyed, so the document already counts as
    // inactive while it goes.
    COleDocIPFrameWnd* frame = m_pInPlaceFrame;
    m_pInPlaceFrame = nullptr;
    m_pInPlaceSite = nullptr;
    // Cleared only while the active window is still this frame.
    if (AfxGetApp() && AfxGetApp()->m_pActiveWnd == frame)
        AfxGetApp()->m_pActiveWnd = nullptr;
    frame->DestroyWindow();
}

COleDocIPFrameWnd* COleServerDoc::GetInPlaceFrame() const
{
    return m_pInPlaceFrame;
}

void COleServerDoc::AddItem(CDocItem* item)
{
    m_docItemList.push_back(item);
}

void COleServerDoc::OnClose(std::uint32_t)
{
    OnCloseDocument();
}

QUuid COleServerDoc::GetFactoryClassId() const
{
    // A null QUuid when the document has no template.
    return m_pDocTemplate ? m_pDocTemplate->GetServerClassId() : QUuid();
}
