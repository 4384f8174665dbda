#include "forms_viewer/framework/COleServerDoc.h"

#include "forms_viewer/framework/CMultiDocTemplate.h"
#include "forms_viewer/framework/CView.h"

HRESULT COleServerDoc::ExecOleCommand(const QUuid* group, std::uint32_t id, std::uint32_t options, void* input, void* output)
{
    const HRESULT handled = OnExecOleCmd(group, id, options, input, output);
    if (handled != E_NOTIMPL)
        return handled;
    if (group)
        return OLECMDERR_E_NOTSUPPORTED;
    CCmdTarget& target = GetViews().empty() ? static_cast<CCmdTarget&>(*this) : *GetViews().front();
    const unsigned command = target.OleCommandOf(id) != 0 ? target.OleCommandOf(id) : OleCommandOf(id);
    if (command == 0)
        return OLECMDERR_E_NOTSUPPORTED;
    return RouteCommand(target, command) ? S_OK : OLECMDERR_E_DISABLED;
}

HRESULT COleServerDoc::OnExecOleCmd(const QUuid*, std::uint32_t, std::uint32_t, void*, void*)
{
    return E_NOTIMPL;
}

void COleServerDoc::OnDeactivateUI(bool) {}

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
    return m_pDocTemplate ? m_pDocTemplate->GetServerClassId() : QUuid();
}
