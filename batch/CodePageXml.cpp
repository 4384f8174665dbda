#include "batch/CodePageXml.h"

#include "platform/error/RuntimeError.h"
#include "platform/text/Ansi.h"

#include <QDomNamedNodeMap>
#include <QTextStream>

namespace CodePageXml {

namespace {

[[noreturn]] void cannotWrite(const QString& what)
{
    throw rt::error(rt::err::InvalidProcedureCall,
                    QStringLiteral("windows-1252 XML cannot hold the characters of %1").arg(what));
}

void checkElement(const QDomElement& element)
{
    if (!text::isAnsi(element.tagName()))
        cannotWrite(QStringLiteral("the element name %1").arg(element.tagName()));
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.size(); ++i) {
        const QString name = attributes.item(i).nodeName();
        if (!text::isAnsi(name))
            cannotWrite(QStringLiteral("the attribute name %1").arg(name));
    }
}

// A node that takes no reference, written whole.
void checkWhole(const QDomNode& node)
{
    QString xml;
    QTextStream stream(&xml);
    node.save(stream, -1);
    stream.flush();
    if (!text::isAnsi(xml))
        cannotWrite(xml);
}

// The node as it is to be written: CDATA that the code page cannot hold becomes text.
QDomNode visit(QDomDocument& document, QDomNode node)
{
    if (node.isElement()) {
        checkElement(node.toElement());
    } else if (node.isCDATASection()) {
        const QString data = node.toCDATASection().data();
        if (!text::isAnsi(data)) {
            const QDomText text = document.createTextNode(data);
            node.parentNode().replaceChild(text, node);
            return text;
        }
    } else if (!node.isText()) {
        checkWhole(node);
    }
    return node;
}

}  // namespace

QDomDocument writable(const QDomDocument& document)
{
    QDomDocument copy = document.cloneNode(true).toDocument();
    // Document order without recursion, so that no depth of nesting can exhaust the stack.
    QDomNode node = copy.firstChild();
    while (!node.isNull()) {
        node = visit(copy, node);
        if (node.hasChildNodes()) {
            node = node.firstChild();
            continue;
        }
        while (node != copy && node.nextSibling().isNull())
            node = node.parentNode();
        node = node == copy ? QDomNode() : node.nextSibling();
    }
    return copy;
}

}  // namespace CodePageXml
