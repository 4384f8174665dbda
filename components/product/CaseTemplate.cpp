/*
 * Fills a parsed skeleton by walking a deep clone of its DOM. Placeholders are replaced in
 * character data and in attribute values, and the clone is then serialised. The stored skeleton is
 * never changed, so one template can fill many records.
 */
#include "CaseTemplate.h"

#include <QRegularExpression>

namespace {

QString filled(const QString& value, const Fields& fields)
{
    // Names are looked up upper-cased, so ${name} and ${NAME} read the same field.
    static const QRegularExpression placeholder(QStringLiteral("\\$\\{([A-Za-z0-9_]+)\\}"));
    QString result;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = placeholder.globalMatch(value);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Text between matches is copied as it stands; for example "A${x}B" with X = "1" gives
        // "A1B".
        result += value.mid(copied, match.capturedStart() - copied);
        result += fields.value(match.captured(1).toUpper());
        copied = match.capturedEnd();
    }
    return result + value.mid(copied);
}

void fillNode(QDomNode node, const Fields& fields)
{
    // Character data covers text, CDATA sections and comments, so placeholders in comments are
    // filled too.
    if (node.isCharacterData()) {
        QDomCharacterData data = node.toCharacterData();
        data.setData(filled(data.data(), fields));
        return;
    }
    if (node.isElement()) {
        const QDomNamedNodeMap attributes = node.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            QDomAttr attribute = attributes.item(i).toAttr();
            attribute.setValue(filled(attribute.value(), fields));
        }
    }
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        fillNode(child, fields);
}

}  // namespace

std::optional<CaseTemplate> CaseTemplate::parse(const QString& text)
{
    CaseTemplate parsed;
    if (!parsed.skeleton_.setContent(text))
        return std::nullopt;
    return parsed;
}

QString CaseTemplate::fill(const Fields& fields) const
{
    // The deep clone keeps `skeleton_` unfilled for the next call.
    QDomDocument document = skeleton_.cloneNode(true).toDocument();
    fillNode(document, fields);
    // An indent of -1 adds no line breaks or indentation to the output.
    return document.toString(-1);
}
