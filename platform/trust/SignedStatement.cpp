/*
 * Writes and reads the signed statement and the signature file around it. statementOf builds a
 * statement from bytes, statementFault decides whether it can be written, statementText renders
 * the exact lines that get signed, and signatureFile signs those lines and appends the signature
 * line. readSignatureFile goes the other way. It accepts bytes only when parsing them and writing
 * the statement back with statementText gives the same bytes again, so text that parses loosely
 * still fails.
 */
#include "platform/trust/SignedStatement.h"

#include "platform/trust/Ed25519.h"

#include <QCryptographicHash>
#include <QList>
#include <algorithm>

namespace trust {

namespace {

const QByteArray FirstLine = "tandrel-signature 1\n";
const QByteArray SignatureKey = "signature ";

// Tab, LF, CR and DEL all count. An LF inside a value would split it into further lines when it is
// read back.
bool hasControlCharacter(const QString& value)
{
    return std::any_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

QString valueFault(const char* what, const QString& value)
{
    if (hasControlCharacter(value))
        return QStringLiteral("the %1 holds a control character").arg(QLatin1String(what));
    return {};
}

// Nothing is checked here; signatureFile calls statementFault before it writes.
void appendLine(QByteArray& text, const char* key, const QString& value)
{
    text += key;
    text += ' ';
    text += value.toUtf8();
    text += '\n';
}

// The lines of a statement in their order: key, blank, value.
std::optional<Statement> parseStatement(QByteArrayView text)
{
    // The text must start with the exact first line and end with an LF. Once both are dropped, the
    // rest splits into one entry per line, for example four entries for a package.
    if (!text.startsWith(FirstLine) || !text.endsWith('\n'))
        return std::nullopt;
    const QList<QByteArray> lines = text.sliced(FirstLine.size()).chopped(1).toByteArray().split('\n');
    const auto valueOf = [&lines](qsizetype index, QByteArrayView key) -> std::optional<QString> {
        if (index >= lines.size())
            return std::nullopt;
        const QByteArray& line = lines[index];
        // A key must be followed by one blank, so "nameu.brisk" fails here. "name " still gives an
        // empty value, which statementFault then refuses.
        if (!line.startsWith(key) || line.size() <= key.size() || line[key.size()] != ' ')
            return std::nullopt;
        return QString::fromUtf8(line.mid(key.size() + 1));
    };
    Statement statement;
    const std::optional<QString> sha256 = valueOf(0, "sha256");
    const std::optional<QString> name = valueOf(1, "name");
    if (!sha256 || !name)
        return std::nullopt;
    // Characters outside Latin-1 do not survive toLatin1, and isSha256Hex then refuses anything
    // that is not 64 lowercase hex digits.
    statement.sha256 = sha256->toLatin1();
    statement.name = *name;
    // Only two or four lines make a statement, so a repeated or unknown key (three lines) is
    // refused. Four lines with client and version both empty do parse, but statementText writes
    // only two lines for them, so the read-back comparison rejects them.
    if (lines.size() == 4) {
        const std::optional<QString> client = valueOf(2, "client");
        const std::optional<QString> version = valueOf(3, "version");
        if (!client || !version)
            return std::nullopt;
        statement.clientCode = *client;
        statement.version = *version;
    } else if (lines.size() != 2) {
        return std::nullopt;
    }
    return statement;
}

bool isSha256Hex(const QByteArray& digest)
{
    return digest.size() == 64
        && std::all_of(digest.cbegin(), digest.cend(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

Statement statementOf(QByteArrayView data, const QString& name, const QString& clientCode, const QString& version)
{
    return {QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex(), name, clientCode, version};
}

QString statementFault(const Statement& statement)
{
    if (!isSha256Hex(statement.sha256))
        return QStringLiteral("the SHA-256 is not 64 lowercase hexadecimal digits");
    if (statement.name.isEmpty())
        return QStringLiteral("the name is empty");
    if (statement.name.contains(u'/') || statement.name.contains(u'\\'))
        return QStringLiteral("the name holds a \"/\" or \"\\\": a published name is the last part of a URL");
    if (statement.isPackage() && (statement.clientCode.isEmpty() || statement.version.isEmpty()))
        return QStringLiteral("a package is signed for a client code and a version, both");
    // Control characters are checked last, in the order name, client code, version. A name holding
    // both a "/" and an LF therefore reports the "/".
    for (const auto& [what, value] : {std::pair{"name", &statement.name}, std::pair{"client code", &statement.clientCode},
                                      std::pair{"version", &statement.version}}) {
        if (QString fault = valueFault(what, *value); !fault.isEmpty())
            return fault;
    }
    return {};
}

QByteArray statementText(const Statement& statement)
{
    QByteArray text = FirstLine;
    appendLine(text, "sha256", QString::fromLatin1(statement.sha256));
    appendLine(text, "name", statement.name);
    if (statement.isPackage()) {
        appendLine(text, "client", statement.clientCode);
        appendLine(text, "version", statement.version);
    }
    return text;
}

QByteArray signatureFile(const Statement& statement, QByteArrayView privateKeyPem)
{
    if (!statementFault(statement).isEmpty())
        return {};
    const QByteArray text = statementText(statement);
    const QByteArray signature = sign(privateKeyPem, text);
    if (signature.isEmpty())
        return {};
    return text + SignatureKey + toLine(signature) + '\n';
}

std::optional<SignatureFile> readSignatureFile(QByteArrayView bytes)
{
    if (bytes.size() > MaxSignatureFileBytes)
        return std::nullopt;
    // lastIndexOf finds the LF before the last "signature " line, and +1 moves to that line's
    // start. When nothing is found, -1 + 1 gives 0, which is refused below, as is a file whose
    // very first line is the signature line.
    const qsizetype signatureLine = QByteArrayView(bytes).lastIndexOf(QByteArrayView("\n" + SignatureKey)) + 1;
    if (signatureLine <= 0 || !bytes.endsWith('\n'))
        return std::nullopt;
    SignatureFile file;
    file.signedBytes = bytes.first(signatureLine).toByteArray();
    // This takes everything between "signature " and the final LF. Text after the signature line
    // stays in this slice and then fails to decode.
    const QByteArrayView line = bytes.sliced(signatureLine + SignatureKey.size()).chopped(1);
    file.signature = fromLine(line, SignatureBytes);
    // The line is exactly the base64 text: fromLine alone would let blanks around it pass.
    const std::optional<Statement> statement = parseStatement(file.signedBytes);
    if (file.signature.isEmpty() || toLine(file.signature) != line || !statement
        || !statementFault(*statement).isEmpty() || statementText(*statement) != file.signedBytes)
        return std::nullopt;
    file.statement = *statement;
    return file;
}

bool isOldSignatureForm(QByteArrayView bytes)
{
    // The whole input must be strict base64 of exactly 64 bytes, apart from surrounding white
    // space. A new-form file or a 32-byte key line is therefore not the old form.
    return bytes.size() <= MaxSignatureFileBytes && !fromLine(bytes, SignatureBytes).isEmpty();
}

}  // namespace trust
