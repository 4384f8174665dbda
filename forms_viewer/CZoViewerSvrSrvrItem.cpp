/*
 * Gives the viewer's item in a host a fixed 3000 by 3000 content extent and a drawing that only
 * sets up the matching anisotropic window; the extents of other aspects come from the base class.
 */
#include "forms_viewer/CZoViewerSvrSrvrItem.h"

#include "forms_viewer/CZoViewerSvrDoc.h"
#include "forms_viewer/framework/CDC.h"

namespace {
const QSize kExtent(3000, 3000);
}  // namespace

CZoViewerSvrSrvrItem::CZoViewerSvrSrvrItem(CZoViewerSvrDoc* document) : CDocObjectServerItem(document, true) {}

CZoViewerSvrDoc* CZoViewerSvrSrvrItem::GetDocument() const
{
    return static_cast<CZoViewerSvrDoc*>(CDocObjectServerItem::GetDocument());
}

void CZoViewerSvrSrvrItem::Serialize(CArchive& ar)
{
    // A linked item stores nothing; only an embedded item passes the archive on to its document.
    if (!IsLinkedItem())
        GetDocument()->Serialize(ar);
}

bool CZoViewerSvrSrvrItem::OnDraw(CDC* dc, QSize&)
{
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowOrg(QPoint(0, 0));
    dc->SetWindowExt(kExtent);
    return true;
}

bool CZoViewerSvrSrvrItem::OnGetExtent(std::uint32_t drawAspect, QSize& size)
{
    if (drawAspect != DVASPECT_CONTENT)
        return CDocObjectServerItem::OnGetExtent(drawAspect, size);
    size = kExtent;
    return true;
}
