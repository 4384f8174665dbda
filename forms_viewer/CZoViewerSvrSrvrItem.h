#pragma once
// The viewer document's item in a host: a fixed size and an empty picture, no native data.

#include "forms_viewer/framework/COleServerItem.h"

class CZoViewerSvrDoc;

class CZoViewerSvrSrvrItem : public CDocObjectServerItem {
public:
    explicit CZoViewerSvrSrvrItem(CZoViewerSvrDoc* document);

    CZoViewerSvrDoc* GetDocument() const;
    // The embedded item stores what its document stores (nothing).
    void Serialize(CArchive& ar) override;
    // Sets up a 3000 by 3000 logical window and draws nothing.
    bool OnDraw(CDC* dc, QSize& size) override;
    // 3000 by 3000 HIMETRIC for the content; the base's answer for other aspects.
    bool OnGetExtent(std::uint32_t drawAspect, QSize& size) override;
};
