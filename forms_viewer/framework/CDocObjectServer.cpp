/*
 * Links a host's calls to a COleServerDoc. The constructor registers itself in the document's
 * m_pDocObjectServer and the destructor clears that link, while the document's destructor nulls
 * m_pDocument. Once the document is gone, every call fails with E_FAIL.
 */
#include "forms_viewer/framework/CDocObjectServer.h"

#include "forms_viewer/framework/COleServerDoc.h"

CDocObjectServer::CDocObjectServer(COleServerDoc* document, IOleInPlaceSite* site) : m_pDocument(document), m_pSite(site)
{
    m_pDocument->m_pDocObjectServer = this;
}

CDocObjectServer::~CDocObjectServer()
{
    if (m_pDocument)
        m_pDocument->m_pDocObjectServer = nullptr;
}

HRESULT CDocObjectServer::ActivateMe()
{
    return m_pDocument && m_pDocument->ActivateInPlace(m_pSite) ? S_OK : E_FAIL;
}

HRESULT CDocObjectServer::InPlaceDeactivate()
{
    if (!m_pDocument)
        return E_FAIL;
    m_pDocument->DeactivateInPlace();
    return S_OK;
}

HRESULT CDocObjectServer::Exec(const QUuid* group, std::uint32_t id, std::uint32_t options, void* input, void* output)
{
    return m_pDocument ? m_pDocument->ExecOleCommand(group, id, options, input, output) : E_FAIL;
}
