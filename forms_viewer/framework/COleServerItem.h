#pragma once
// An item of a document that a host embeds or links: its size and picture for the host, and
// its native data.

#include "forms_viewer/framework/COleServerDoc.h"

#include <QSize>

class CArchive;
class CDC;

// The aspect of an object a host shows: its content.
inline constexpr std::uint32_t DVASPECT_CONTENT = 1;

class COleServerItem : public CDocItem {
public:
    // An auto-delete item goes with its document.
    COleServerItem(COleServerDoc* document, bool autoDelete);

    COleServerDoc* GetDocument() const { return m_pDocument; }
    // Whether the item links a part of the document rather than being its embedded item.
    bool IsLinkedItem() const;
    bool IsAutoDelete() const { return m_bAutoDelete; }

    virtual void Serialize(CArchive& ar) = 0;
    // Draws the item's picture for the host at that size; false when it cannot.
    virtual bool OnDraw(CDC* dc, QSize& size) = 0;
    // The item's size for an aspect in HIMETRIC (hundredths of a millimetre); false when unknown,
    // as it is to this base for every aspect.
    virtual bool OnGetExtent(std::uint32_t drawAspect, QSize& size);

private:
    COleServerDoc* m_pDocument;
    bool m_bAutoDelete;
};

// The item of a document that is also an ActiveX document.
class CDocObjectServerItem : public COleServerItem {
public:
    using COleServerItem::COleServerItem;
};
