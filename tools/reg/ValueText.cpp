/*
 * Translates registry values between their stored form and text: displayData for query's lines,
 * valueFromArgument and typeFromArgument for add's /t and /d, and writeExport and readExport for
 * the export file of [KEY] lines, each followed by its value lines. A ValueEntry carries bytes in
 * data and, when it has characters, the text too. exportData and parseValueLine choose between
 * quoted text, REG_DWORD's eight digits and hexadecimal pairs. readExport takes the Layout from
 * the header, and prefixes every parse error with its line number.
 */
#include "tools/reg/ValueText.h"

#include "platform/registry/TextValues.h"
#include "platform/text/Ansi.h"

#include <QRegularExpression>
#include <QStringList>
#include <QtEndian>

namespace regtool {

namespace {

const QString kHeader = QStringLiteral("; tandrel-reg export 2");
// Files of the first layout, whose value texts stand for ANSI bytes, import as they always did.
const QString kFirstHeader = QStringLiteral("; tandrel-reg export 1");

enum class Layout { First, Second };
const QString kTypePrefix = QStringLiteral("TYPE");

bool isTextType(std::uint32_t type) { return type == registry::REG_SZ || type == registry::REG_EXPAND_SZ; }

bool isAscii(const QByteArray& data)
{
    return std::all_of(data.cbegin(), data.cend(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// A text value kept as bytes alone is exported as text only when its bytes read the same in any
// encoding; others go as hexadecimal bytes and come back exactly (earlier builds kept a host path
// in the file system's encoding, which its readers still take it for).
bool exportsAsText(const ValueEntry& value)
{
    return value.text || (isTextType(value.type) && isAscii(value.data));
}

// C0 controls, DEL and U+0080 to U+009F: the characters quote escapes as \xHH, and those that bar
// a key path from export.
bool isControl(QChar ch)
{
    const char16_t u = ch.unicode();
    return u < 0x20 || (u >= 0x7F && u < 0xA0);
}

QString hex(const QByteArray& data) { return QString::fromLatin1(data.toHex().toUpper()); }

// The whole text must be pairs, so 00FF10 gives three bytes, an empty text no bytes, and 0F1 is
// refused.
QByteArray bytesFromHex(QStringView text)
{
    static const QRegularExpression pairs(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
    if (!pairs.match(text).hasMatch())
        throw ToolError("binary data must be pairs of hexadecimal digits");
    return QByteArray::fromHex(text.toLatin1());
}

// Text that does not come back unchanged from ANSI bytes is refused, so a character the code page
// lacks is an error rather than a "?".
QByteArray ansiOf(const QString& text)
{
    const QByteArray bytes = text::toAnsi(text);
    if (text::fromAnsi(bytes) != text)
        throw ToolError("the text has characters outside the ANSI code page (Windows-1252)");
    return bytes;
}

// Little-endian, as REG_DWORD data is kept: 42 gives 2A 00 00 00.
QByteArray dwordBytes(std::uint32_t n)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(n, bytes.data());
    return bytes;
}

// Quoted text: backslash, double quote and control characters are escaped as \\, \" and \xHH.
QString quote(const QString& text)
{
    // Example: a"b followed by a line feed becomes "a\"b\x0A", the code written as two upper-case
    // digits.
    QString out = QStringLiteral("\"");
    for (const QChar ch : text) {
        if (ch == u'\\' || ch == u'"')
            out += u'\\' + QString(ch);
        else if (isControl(ch))
            out += QStringLiteral("\\x") + QStringLiteral("%1").arg(ch.unicode(), 2, 16, QChar(u'0')).toUpper();
        else
            out += ch;
    }
    return out + u'"';
}

enum class Escapes { Characters, AnsiBytes };

// Reads a quoted text starting at `pos` (at the opening quote); leaves `pos` after the closing one.
// \xHH is the character U+00HH in a name, the byte HH of the ANSI code page in a value's text.
QString unquote(const QString& line, qsizetype& pos, Escapes escapes)
{
    if (pos >= line.size() || line[pos] != u'"')
        throw ToolError("a quoted text was expected");
    QString out;
    for (++pos; pos < line.size(); ++pos) {
        const QChar ch = line[pos];
        if (ch == u'"') {
            ++pos;
            return out;
        }
        if (ch != u'\\') {
            out += ch;
            continue;
        }
        const QStringView escape = QStringView(line).mid(pos + 1);
        if (escape.startsWith(u'\\') || escape.startsWith(u'"')) {
            out += escape[0];
            ++pos;
        } else if (escape.startsWith(u'x') && escape.size() >= 3) {
            bool ok = false;
            const uint code = escape.mid(1, 2).toUInt(&ok, 16);
            if (!ok)
                throw ToolError("\\x must be followed by two hexadecimal digits");
            // In a first-layout value's text, HH is a byte converted through the code page;
            // elsewhere HH is the character code itself.
            out += escapes == Escapes::AnsiBytes ? text::fromAnsiByte(static_cast<unsigned char>(code)) : QChar(char16_t(code));
            pos += 3;
        } else {
            throw ToolError("unknown escape in quoted text (use \\\\, \\\" or \\xHH)");
        }
    }
    throw ToolError("the quoted text is not closed");
}

// Example: REG_DWORD bytes 2A 00 00 00 give REG_DWORD:0x0000002a with lower-case digits, and a
// non-ASCII REG_SZ kept only as bytes gives REG_SZ: with its hexadecimal pairs.
QString exportData(const ValueEntry& value)
{
    if (exportsAsText(value))
        return typeName(value.type) + u':' + quote(registry::textOf(value.data, value.text));
    if (value.type == registry::REG_DWORD && value.data.size() == 4)
        return QStringLiteral("REG_DWORD:0x%1").arg(qFromLittleEndian<std::uint32_t>(value.data.constData()), 8, 16, QChar(u'0'));
    // A REG_DWORD of another length than 4 falls back to the numbered form, which takes any bytes.
    const QString token = value.type == registry::REG_DWORD ? kTypePrefix + QString::number(value.type) : typeName(value.type);
    return token + u':' + hex(value.data);
}

// The closing quote must end the data, so "x" y is refused.
QString wholeQuotedText(const QString& data, Escapes escapes)
{
    qsizetype pos = 0;
    const QString text = unquote(data, pos, escapes);
    if (pos != data.size())
        throw ToolError("nothing may follow the closing quote");
    return text;
}

ValueEntry parseValueLine(const QString& line, Layout layout)
{
    ValueEntry value;
    qsizetype pos = 0;
    if (line.startsWith(u'@'))
        pos = 1;
    else
        value.name = unquote(line, pos, Escapes::Characters);
    if (pos >= line.size() || line[pos] != u'=')
        throw ToolError("'=' was expected after the value name");
    // The search starts after the name, so a colon inside a quoted name does not end the type.
    const qsizetype colon = line.indexOf(u':', pos);
    if (colon < 0)
        throw ToolError("a type and ':' were expected after '='");
    const QString token = line.mid(pos + 1, colon - pos - 1);
    const QString data = line.mid(colon + 1);
    const std::optional<std::uint32_t> type = typeFromName(token);
    if (!type)
        throw ToolError("unknown type " + token.toStdString());
    value.type = *type;
    // In the second layout a quoted datum is text for any type, with its bytes derived from it.
    // Unquoted data fall through to the REG_DWORD check or to hexadecimal pairs, so REG_SZ:610062
    // reads as three bytes with no text.
    if (layout == Layout::Second && data.startsWith(u'"')) {
        value.text = wholeQuotedText(data, Escapes::Characters);
        value.data = text::toAnsi(*value.text);
    } else if (layout == Layout::First && (token == typeName(registry::REG_SZ) || token == typeName(registry::REG_EXPAND_SZ))) {
        value.data = ansiOf(wholeQuotedText(data, Escapes::AnsiBytes));
    } else if (token == typeName(registry::REG_DWORD)) {
        static const QRegularExpression dword(QStringLiteral("^0x[0-9a-fA-F]{8}$"));
        if (!dword.match(data).hasMatch())
            throw ToolError("REG_DWORD data must be 0x and eight hexadecimal digits");
        value.data = dwordBytes(data.mid(2).toUInt(nullptr, 16));
    } else {
        value.data = bytesFromHex(data);
    }
    return value;
}

// The bytes of /d DATA for a type other than text.
QByteArray bytesFromArgument(std::uint32_t type, const QString& data)
{
    // Example: 42 and 0x2A both give 2A 00 00 00. 4294967296 passes the pattern but exceeds 32
    // bits, and -1 fails the pattern; both throw. Other types take hexadecimal pairs.
    if (type == registry::REG_DWORD) {
        static const QRegularExpression number(QStringLiteral("^(0[xX][0-9a-fA-F]+|[0-9]+)$"));
        bool ok = number.match(data).hasMatch();
        const bool isHex = data.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
        const qulonglong n = ok ? (isHex ? data.mid(2) : data).toULongLong(&ok, isHex ? 16 : 10) : 0;
        if (!ok || n > 0xFFFFFFFFull)
            throw ToolError("REG_DWORD data must be a number from 0 to 4294967295, in decimal or 0x hex");
        return dwordBytes(std::uint32_t(n));
    }
    return bytesFromHex(data);
}

}  // namespace

// Any number without a name prints as TYPE followed by its decimal value, which typeFromName reads
// back.
QString typeName(std::uint32_t type)
{
    switch (type) {
    case registry::REG_NONE: return QStringLiteral("REG_NONE");
    case registry::REG_SZ: return QStringLiteral("REG_SZ");
    case registry::REG_EXPAND_SZ: return QStringLiteral("REG_EXPAND_SZ");
    case registry::REG_BINARY: return QStringLiteral("REG_BINARY");
    case registry::REG_DWORD: return QStringLiteral("REG_DWORD");
    default: return kTypePrefix + QString::number(type);
    }
}

std::optional<std::uint32_t> typeFromName(const QString& name)
{
    for (const std::uint32_t type : {registry::REG_NONE, registry::REG_SZ, registry::REG_EXPAND_SZ, registry::REG_BINARY, registry::REG_DWORD}) {
        if (name == typeName(type))
            return type;
    }
    // TYPE followed by up to ten digits is accepted when the number fits in 32 bits, the numbers
    // of named types included; TYPE4294967296 is refused.
    static const QRegularExpression numbered(QStringLiteral("^TYPE([0-9]{1,10})$"));
    const QRegularExpressionMatch match = numbered.match(name);
    bool ok = false;
    const qulonglong type = match.hasMatch() ? match.captured(1).toULongLong(&ok) : 0;
    if (!ok || type > 0xFFFFFFFFull)
        return std::nullopt;
    return std::uint32_t(type);
}

// Case is ignored, but the name must start with REG_ and its number must lie from REG_SZ to
// REG_DWORD, so numbered forms such as TYPE7 are refused.
std::optional<std::uint32_t> typeFromArgument(const QString& name)
{
    const std::optional<std::uint32_t> type = typeFromName(name.toUpper());
    if (type && *type >= registry::REG_SZ && *type <= registry::REG_DWORD && name.startsWith(QLatin1String("REG_"), Qt::CaseInsensitive))
        return type;
    return std::nullopt;
}

QString displayData(const ValueEntry& value)
{
    // One trailing NUL is dropped, so abc stored with its NUL shows as abc. A 4-byte REG_DWORD
    // shows as 0x and unpadded lower-case hex (42 is 0x2a); anything else shows as upper-case
    // pairs.
    if (value.text || isTextType(value.type)) {
        const QString text = registry::textOf(value.data, value.text);
        return text.endsWith(QChar(u'\0')) ? text.chopped(1) : text;
    }
    if (value.type == registry::REG_DWORD && value.data.size() == 4)
        return QStringLiteral("0x") + QString::number(qFromLittleEndian<std::uint32_t>(value.data.constData()), 16);
    return hex(value.data);
}

ValueEntry valueFromArgument(std::uint32_t type, const QString& data)
{
    // A text type gets a NUL appended and keeps its characters beside their ANSI bytes; the name
    // stays empty for the caller to set.
    if (isTextType(type)) {
        const QString text = data + QChar(u'\0');
        return {QString(), type, text::toAnsi(text), text};
    }
    return {QString(), type, bytesFromArgument(type, data), std::nullopt};
}

QByteArray writeExport(const std::vector<KeyEntry>& keys)
{
    QString out = kHeader + u'\n';
    for (const KeyEntry& key : keys) {
        // Key lines are written without escapes, so a path holding a control character could not
        // be read back and is refused.
        if (std::any_of(key.path.cbegin(), key.path.cend(), isControl))
            throw ToolError("the key " + quote(key.path).toStdString() + " has a control character in its name and cannot be exported");
        out += u'\n' + QStringLiteral("[%1]\n").arg(key.path);
        for (const ValueEntry& value : key.values)
            out += (value.name.isEmpty() ? QStringLiteral("@") : quote(value.name)) + u'=' + exportData(value) + u'\n';
    }
    return out.toUtf8();
}

std::vector<KeyEntry> readExport(const QByteArray& file)
{
    const QStringList lines = QString::fromUtf8(file).split(u'\n');
    std::vector<KeyEntry> keys;
    Layout layout = Layout::Second;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Lines ending in CR LF read the same as lines ending in LF.
        if (line.endsWith(u'\r'))
            line.chop(1);
        try {
            if (i == 0) {
                if (line != kHeader && line != kFirstHeader)
                    throw ToolError("the file does not begin with \"" + kHeader.toStdString() + "\"");
                layout = line == kHeader ? Layout::Second : Layout::First;
            } else if (line.isEmpty() || line.startsWith(u';')) {
                continue;
            } else if (line.startsWith(u'[')) {
                // At least one character must stand between the brackets, so [] is refused.
                if (!line.endsWith(u']') || line.size() < 3)
                    throw ToolError("a key line is [KEY]");
                keys.push_back({line.mid(1, line.size() - 2), {}});
            } else if (keys.empty()) {
                throw ToolError("a value comes before the first [KEY]");
            } else {
                keys.back().values.push_back(parseValueLine(line, layout));
            }
        } catch (const ToolError& e) {
            // i + 1 gives the 1-based line number an editor shows.
            throw ToolError("line " + std::to_string(i + 1) + ": " + e.what());
        }
    }
    return keys;
}

}  // namespace regtool
