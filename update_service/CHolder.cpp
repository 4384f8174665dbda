/*
 * Fills one batch item from one child of the batch root: the child's ClientCode attribute, its
 * text parsed as a version-check document, and that document's SETUPPLAYERURL. Each fault raises
 * an InvalidProcedureCall error that names the node, item or client code.
 */
#include "update_service/CHolder.h"

#include "platform/error/RuntimeError.h"
#include "update_service/ServiceSteps.h"

void CHolder::LoadItem(const QDomNode& node)
{
    if (!node.isElement())
        throw rt::RuntimeError(rt::err::InvalidProcedureCall,
                               QStringLiteral("the batch document holds something else than an item: %1").arg(node.nodeName()));
    const QDomElement item = node.toElement();
    if (!item.hasAttribute(QStringLiteral("ClientCode")))
        throw rt::RuntimeError(rt::err::InvalidProcedureCall,
                               QStringLiteral("the batch item %1 has no ClientCode").arg(item.tagName()));
    DevUnit = item.attribute(QStringLiteral("ClientCode"));
    // QDomElement::text joins the text of all descendants, so the item's whole text content is
    // taken as the nested document.
    xmlText = item.text();

    if (const QString why = sysrefresh::loadDocument(XMLDoc, xmlText); !why.isEmpty())
        throw rt::RuntimeError(rt::err::InvalidProcedureCall,
                               QStringLiteral("the version-check document of %1 does not parse: %2").arg(DevUnit, why));
    // A root without SETUPPLAYERURL gives an empty URL, not an error.
    SetupPlayerURL = XMLDoc.documentElement().attribute(QStringLiteral("SETUPPLAYERURL"));
}
