/*
 * Converts one input record into a QuorXML case text. The record is split into fields by its input
 * type, laid over the template defaults, checked, and then filled into the case template. The
 * templates are state set in order: SetQuorXmlTemplate resets the layout and the defaults, and
 * SetAsciiTemplate and SetXmlTemplate then fill them in before records are converted.
 */
#include "cConvertData.h"

#include "platform/text/Numbers.h"

namespace {

// The first character of the text that XML cannot carry, even as a reference (a control
// character other than tab, line feed and carriage return, half a surrogate pair, U+FFFE, U+FFFF).
std::optional<char16_t> nonXmlCharacterIn(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A well-formed surrogate pair is one character and is skipped whole. A lone half goes on
        // to the test below and is refused.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        const bool carried = unit < 0x20 ? unit == u'\t' || unit == u'\n' || unit == u'\r'
                                         : !QChar::isSurrogate(unit) && unit != 0xFFFE && unit != 0xFFFF;
        if (!carried)
            return unit;
    }
    return std::nullopt;
}

// Why the fields make no case; empty when they do.
QString faultOf(const Fields& fields)
{
    // POLICY is checked first, so a record lacking it reports that even when other fields are bad.
    if (fields.value(QStringLiteral("POLICY")).isEmpty())
        return QStringLiteral("Record has no POLICY.");
    for (auto field = fields.cbegin(); field != fields.cend(); ++field) {
        if (const std::optional<char16_t> unit = nonXmlCharacterIn(field.value()))
            return QStringLiteral("%1 holds the character U+%2, which a QuorXML case cannot hold.")
                .arg(field.key())
                .arg(QString::number(*unit, 16).toUpper().rightJustified(4, u'0'));
    }
    // Whole as the engine reads them, so that the engine never refuses what was converted.
    const std::pair<const char*, bool> numbers[] = {{"AGE", true}, {"FACEAMOUNT", true}, {"PREMIUM", false}};
    // Only these three fields are checked as numbers, and PREMIUM may have a fraction.
    for (const auto& [name, whole] : numbers) {
        const QString value = fields.value(QLatin1StringView(name));
        if (!text::doubleOf(value))
            return QStringLiteral("%1 is not a number.").arg(QLatin1StringView(name));
        // The number test comes first, so "abc" is reported as not a number and "250000.00" as not
        // whole.
        if (whole && text::readInt64(value).error != 0)
            return QStringLiteral("%1 is not a whole number.").arg(QLatin1StringView(name));
    }
    return {};
}

}  // namespace

std::optional<Fields> cConvertData::recordFields(qint32 inputType, const QString& record) const
{
    switch (inputType) {
    case 2: return sectionedFields(record);
    case 3: return fixedFields(record, fixedLayout_);
    case 4: return taggedFields(record);
    default: return std::nullopt;
    }
}

void cConvertData::ConvertRecord(qint32 inputType, qint32, qint32, QString record, qint32, qint32, qint32,
                                 QString& caseText, qint32& failed)
{
    const std::optional<Fields> read = recordFields(inputType, record);
    // The defaults are copied first and the record's fields are inserted over them, so the
    // record's value wins over a default of the same name.
    Fields fields = defaults_;
    if (read)
        fields.insert(*read);
    QString fault;
    // An unknown input type is reported before a missing template, and the field checks run only
    // when neither applies.
    if (!read)
        fault = QStringLiteral("Input type %1 cannot be converted.").arg(inputType);
    else if (!caseTemplate_)
        fault = QStringLiteral("No QuorXML template.");
    else
        fault = faultOf(fields);
    if (!fault.isEmpty()) {
        // The text ends with the POLICY value, which is empty when there is none, then a blank.
        caseText = fault + QStringLiteral(" Policy=") + fields.value(QStringLiteral("POLICY")) + u' ';
        failed = 1;
        return;
    }
    caseText = caseTemplate_->fill(fields);
    failed = 0;
}

void cConvertData::SetQuorXmlTemplate(QString templateText, qint32& failed)
{
    caseTemplate_ = CaseTemplate::parse(templateText);
    // A new QuorXML template starts a batch, so the earlier layout and defaults are dropped even
    // when the template fails to parse.
    fixedLayout_.clear();
    defaults_.clear();
    failed = caseTemplate_ ? 0 : 1;
}

void cConvertData::SetAsciiTemplate(QString templateText, qint32& failed)
{
    const std::optional<FixedLayout> layout = parseFixedLayout(templateText);
    // A bad ASCII template leaves an empty layout rather than keeping the previous one.
    fixedLayout_ = layout.value_or(FixedLayout {});
    failed = layout ? 0 : 1;
}

void cConvertData::SetXmlTemplate(QString templateText, qint32& failed)
{
    const std::optional<Fields> defaults = parseFieldDefaults(templateText);
    // Defaults build up over several XML templates. A failed template adds nothing and keeps the
    // earlier defaults.
    if (defaults)
        defaults_.insert(*defaults);
    failed = defaults ? 0 : 1;
}
