/*
 * Items are linked unless they are the document's embedded item, which exists only after
 * GetEmbeddedItem.
 */
#include "forms_viewer/framework/COleServerItem.h"

COleServerItem::COleServerItem(COleServerDoc* document, bool autoDelete) : m_pDocument(document), m_bAutoDelete(autoDelete) {}

bool COleServerItem::IsLinkedItem() const
{
    return m_pDocument->GetEmbeddedItemIfAny() != this;
}

bool COleServerItem::OnGetExtent(std::uint32_t, QSize&)
{
    return false;
}
