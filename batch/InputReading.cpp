/*
 * Reads a batch's input file as ANSI text, turning its line ends into CR LF except for
 * fixed-length input, and unscrambles a type-1 file that lacks its data markers. SplitRecords
 * picks a SplitRule for the input type and walks the text, noting 1-based inclusive start and end
 * positions of each record. RecordText then cuts out one record at a time. The same input type and
 * client code must reach both SplitRecords and RecordText, or the wrapping of link-file records
 * will not match the split.
 */
#include "batch/InputReading.h"

#include "batch/cBatchConfig.h"
#include "batch/cEncription.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/text/Ansi.h"
#include "platform/text/VbString.h"

#include <QFile>

namespace {

constexpr qint32 taggedCaseData = 1;
constexpr qint32 sectionedText = 2;
constexpr qint32 fixedLengthRecords = 3;
constexpr qint32 taggedRecords = 4;

bool isLinkFileClient(const QString& clientCode) { return clientCode == u"Dov"; }

struct SplitRule {
    QString startMarker;
    QString endMarker;
    qint32 endOffset = 0;
    qint32 recordLength = 0;
};

// endOffset is added to the 1-based position where the end marker begins. With 6, a record ends on
// the last ">" of "</DATA>", so it includes the marker. With -3, a section ends three positions
// before the next "[ILLUSTRATION]", leaving out the two characters just before it; that same
// marker starts the next record.
std::optional<SplitRule> ruleFor(qint32 inputType, qint32 recordLength, const QString& clientCode)
{
    const QString dataStart = QStringLiteral("<DATA>");
    const QString dataEnd = QStringLiteral("</DATA>");
    switch (inputType) {
    case taggedCaseData: return SplitRule {dataStart, dataEnd, 6, 0};
    case sectionedText: return SplitRule {QStringLiteral("[ILLUSTRATION]"), QStringLiteral("[ILLUSTRATION]"), -3, 0};
    case fixedLengthRecords: return SplitRule {{}, {}, 0, recordLength};
    case taggedRecords:
        if (isLinkFileClient(clientCode))
            return SplitRule {dataStart, dataEnd, 6, 0};
        // With a record length above 0 these markers are ignored and the text is sliced. With 0, a
        // record runs from a "<" to the first "&" of the next "&&&&&".
        return SplitRule {QStringLiteral("<"), QStringLiteral("&&&&&"), 0, recordLength};
    default: return std::nullopt;
    }
}

// 1-based position of `marker` in `upper` from the 1-based position `from` on; 0 when absent.
qint64 positionOf(const QString& upper, const QString& marker, qint64 from)
{
    // indexOf returns -1 when the marker is absent, so adding 1 gives 0. A `from` past the end
    // returns 0 without searching.
    if (from > upper.size())
        return 0;
    return upper.indexOf(marker, std::max<qint64>(from, 1) - 1) + 1;
}

// Text lines joined with CR LF after each, where CR LF or a lone LF ended a line.
QString withWindowsLineEnds(const QString& content)
{
    QString text;
    // One extra character is reserved per LF for its CR, plus two for a last line without LF.
    text.reserve(content.size() + content.count(u'\n') + 2);
    qsizetype lineStart = 0;
    while (lineStart < content.size()) {
        qsizetype lineEnd = content.indexOf(u'\n', lineStart);
        const qsizetype next = lineEnd < 0 ? content.size() : lineEnd + 1;
        // A missing final newline still gets CR LF after the last line. A trailing newline adds no
        // empty line, because the loop stops at the end of the content. A CR not directly before
        // an LF is kept.
        if (lineEnd < 0)
            lineEnd = content.size();
        else if (lineEnd > lineStart && content[lineEnd - 1] == u'\r')
            --lineEnd;
        text += QStringView(content).mid(lineStart, lineEnd - lineStart);
        text += QLatin1String("\r\n");
        lineStart = next;
    }
    return text;
}

}  // namespace

void ReadFileText(const QString& path, QString& text, qint32 inputType, qint32, bool& failed)
{
    text.clear();
    // Failure is set first so that every early return reports it. A path that fs::toHostPath
    // rejects with a run-time error counts as a missing file.
    failed = true;
    QByteArray bytes;
    try {
        QFile file(fs::toHostPath(path));
        if (!file.open(QIODevice::ReadOnly))
            return;
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return;
    } catch (const rt::RuntimeError&) {
        return;
    }
    if (bytes.isEmpty())
        return;
    const QString content = text::fromAnsi(bytes);
    // Fixed-length records are counted in characters, so their line ends are kept as read;
    // rewriting them would shift every record boundary.
    text = inputType == fixedLengthRecords ? content : withWindowsLineEnds(content);
    failed = false;
}

bool ReadInputFile(const cBatchConfig& config, qint32 batchIndex, qint32 inputType, qint32 recordLength,
                   QString& inputPath, QString& text)
{
    QString folder = config.GetValue(batchIndex, QStringLiteral("INPUTPATH"), 1);
    if (!folder.isEmpty() && !folder.endsWith(u'\\'))
        folder += u'\\';
    inputPath = folder + config.GetValue(batchIndex, QStringLiteral("INPUTFILE"), 1);
    bool failed = false;
    ReadFileText(inputPath, text, inputType, recordLength, failed);
    if (failed)
        return true;
    // Decript may raise a run-time error for text it cannot unscramble; it is not caught here.
    if (inputType == taggedCaseData && LacksDataMarkers(text))
        text = cEncription().Decript(text, QString());
    return false;
}

bool LacksDataMarkers(const QString& text)
{
    return !text.contains(QLatin1String("</DATA>")) || !text.contains(QLatin1String("<DATA>"));
}

QString FindWrapperElement(const QString& text)
{
    const qsizetype start = text.indexOf(QLatin1String("<TANDREL "));
    if (start < 0)
        return {};
    const qsizetype end = text.indexOf(u'>', start);
    if (end < 0)
        return {};
    return text.mid(start, end - start + 1);
}

std::optional<RecordPositions> SplitRecords(const QString& text, qint32 inputType, qint32 recordLength,
                                            qint32 separatorLength, const QString& clientCode)
{
    const std::optional<SplitRule> rule = ruleFor(inputType, recordLength, clientCode);
    if (!rule)
        return std::nullopt;
    RecordPositions records;
    const qint64 length = text.size();
    const bool fixed = rule->recordLength > 0;
    const QString upper = fixed ? QString() : text::toUpper(text);

    // A fixed split has a first record only when the text holds at least recordLength minus
    // separatorLength characters.
    qint64 start = 0;
    if (fixed)
        start = length >= qint64(rule->recordLength) - separatorLength ? 1 : 0;
    else if (!rule->startMarker.isEmpty())
        start = positionOf(upper, rule->startMarker, 1);

    while (start >= 1) {
        qint64 end = 0;
        qint64 next = 0;
        if (fixed) {
            // Example with length 204, record length 100 and separator 2: record 1 spans 1 to 100,
            // and 100 + 2 + 100 = 202 ≤ 204 gives next = 103. Record 2 spans 103 to 202, and 202 +
            // 2 + 100 = 304 > 204 stops the split.
            end = start + rule->recordLength - 1;
            if (end + separatorLength + rule->recordLength <= length)
                next = end + separatorLength + 1;
        } else {
            const qint64 endMarker = positionOf(upper, rule->endMarker, start + 1);
            // Without an end marker the record runs to the end of the text. With offset -3 and the
            // marker at position 2, end would be -1, so the guard below also falls back to the
            // text's end.
            end = endMarker > 0 ? endMarker + rule->endOffset : length;
            if (end < 1)
                end = length;
            next = positionOf(upper, rule->startMarker, end + 1);
        }
        records.starts.append(qint32(start));
        records.ends.append(qint32(end));
        // Every record begins after the one before; a rule that would not move on ends the split.
        start = next > start ? next : 0;
    }
    return records;
}

QString RecordText(const QString& text, const RecordPositions& records, qint32 k, qint32 inputType,
                   const QString& clientCode)
{
    const qint64 start = records.starts.value(k - 1);
    // The end is clamped because a fixed record may be set to reach past the text. A k outside the
    // list reads 0 positions and gives empty text.
    const qint64 end = std::min<qint64>(records.ends.value(k - 1), text.size());
    const QString record = start >= 1 && end >= start ? text.mid(start - 1, end - start + 1) : QString();
    if (isLinkFileClient(clientCode) && inputType == taggedRecords)
        return QStringLiteral("<TANDRELLINKFILE VERSION=\"1.00\">") + record + QStringLiteral("</TANDRELLINKFILE>");
    return record;
}
