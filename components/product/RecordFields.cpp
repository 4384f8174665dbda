#include "RecordFields.h"

#include "platform/text/Numbers.h"
#include "platform/text/VbString.h"

#include <QDomDocument>
#include <QRegularExpression>

namespace {

// Lines ended by LF or CR LF. Split without a regular expression, which matches nothing in a
// text holding half a surrogate pair: such a record still shows its fields and its policy.
QStringList linesOf(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

std::optional<int> positiveNumber(const QString& value)
{
    const std::optional<std::int32_t> number = text::int32Of(value);
    if (!number || *number < 1)
        return std::nullopt;
    return number;
}

// A tagged record ends at "&&&&&"; an "&" alone is text. The batch cuts a record at the first "&"
// of its end marker, which then ends the record alone.
QString taggedItems(const QString& record)
{
    const QString endMarker = QStringLiteral("&&&&&");
    const qsizetype end = record.indexOf(endMarker);
    if (end >= 0)
        return record.left(end);
    return record.endsWith(u'&') ? record.chopped(1) : record;
}

}  // namespace

std::optional<FixedLayout> parseFixedLayout(const QString& text)
{
    FixedLayout layout;
    for (const QString& line : linesOf(text)) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList parts = line.split(u',');
        if (parts.size() != 3)
            return std::nullopt;
        const QString name = parts[0].trimmed().toUpper();
        const std::optional<int> start = positiveNumber(parts[1]);
        const std::optional<int> length = positiveNumber(parts[2]);
        if (name.isEmpty() || !start || !length)
            return std::nullopt;
        layout.append({name, *start, *length});
    }
    return layout;
}

std::optional<Fields> parseFieldDefaults(const QString& text)
{
    QDomDocument document;
    if (!document.setContent(text) || document.documentElement().tagName() != QLatin1String("FIELDS"))
        return std::nullopt;
    Fields defaults;
    const QDomNodeList fields = document.documentElement().elementsByTagName(QStringLiteral("FIELD"));
    for (int i = 0; i < fields.size(); ++i) {
        const QDomElement field = fields.item(i).toElement();
        const QString name = field.attribute(QStringLiteral("NAME")).trimmed().toUpper();
        if (name.isEmpty())
            return std::nullopt;
        defaults.insert(name, field.attribute(QStringLiteral("VALUE")));
    }
    return defaults;
}

Fields sectionedFields(const QString& record)
{
    Fields fields;
    const qsizetype section = text::indexOfNoCase(record, u"[Illustration]");
    if (section < 0)
        return fields;
    const QStringList lines = linesOf(record.mid(section));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype equals = lines[i].indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString name = lines[i].left(equals).trimmed().toUpper();
        if (!name.isEmpty())
            fields.insert(name, lines[i].mid(equals + 1).trimmed());
    }
    return fields;
}

Fields fixedFields(const QString& record, const FixedLayout& layout)
{
    Fields fields;
    for (const FixedField& field : layout)
        fields.insert(field.name, text::trimTrailingBlanks(text::mid(record, field.start, field.length)));
    return fields;
}

Fields taggedFields(const QString& record)
{
    static const QRegularExpression tag(QStringLiteral("<([A-Za-z][A-Za-z0-9_]*)>"));
    const QString items = taggedItems(record);
    Fields fields;
    // A regular expression matches nothing in a text holding half a surrogate pair: tags are
    // found in a copy with each such half replaced, and values are cut from the record itself.
    QString searchable = items;
    for (qsizetype i = 0; i < searchable.size(); ++i) {
        if (searchable[i].isHighSurrogate() && i + 1 < searchable.size() && searchable[i + 1].isLowSurrogate())
            ++i;
        else if (searchable[i].isSurrogate())
            searchable[i] = QChar::ReplacementCharacter;
    }
    QRegularExpressionMatchIterator matches = tag.globalMatch(searchable);
    std::optional<QRegularExpressionMatch> previous;
    const auto take = [&](qsizetype valueEnd) {
        if (previous) {
            const qsizetype valueStart = previous->capturedEnd();
            fields.insert(previous->captured(1).toUpper(), items.mid(valueStart, valueEnd - valueStart).trimmed());
        }
    };
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        take(match.capturedStart());
        previous = match;
    }
    take(items.size());
    return fields;
}
