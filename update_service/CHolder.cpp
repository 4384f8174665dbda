#include "update_service/CHolder.h"

#include "platform/error/RuntimeError.h"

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
    xmlText = item.text();

    QString message;
    int line = 0;
    int column = 0;
    XMLDoc = QDomDocument();
    if (!XMLDoc.setContent(xmlText, &message, &line, &column))
        throw rt::RuntimeError(rt::err::InvalidProcedureCall,
                               QStringLiteral("the version-check document of %1 does not parse: %2 (line %3, column %4)")
                                   .arg(DevUnit, message)
                                   .arg(line)
                                   .arg(column));
    SetupPlayerURL = XMLDoc.documentElement().attribute(QStringLiteral("SETUPPLAYERURL"));
}
