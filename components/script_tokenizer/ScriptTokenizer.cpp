/*
 * Keeps a cursor over the decoded script. OpenScript reads and decodes the whole file, then resets
 * the position, line and parenthesis depth. Each NextToken skips blanks, line breaks and comments,
 * records the line where the token starts, then picks a reader by the first character. The readers
 * advance pos_ and fill text_, and NextToken stores the kind. Besides position and line,
 * parenDepth_ is the only state carried from token to token: inside parentheses a single = is a
 * comparison, outside it is an assignment. Lines are counted only while skipping, and no reader
 * takes in a line break, so each token lies on a single line.
 */
#include "components/script_tokenizer/ScriptTokenizer.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/WholeFile.h"
#include "platform/text/Ansi.h"

#include <QStringDecoder>

namespace {

// UTF-8 with its mark or when the bytes are valid UTF-8, UTF-16LE with its mark, else
// Windows-1252. The decoders drop the mark.
QString decodeScript(const QByteArray& bytes)
{
    // A marked file is decoded without a fallback, so invalid bytes after a UTF-8 mark become
    // replacement characters instead of switching the file to Windows-1252.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringDecoder(QStringConverter::Utf8).decode(bytes);
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringConverter::Utf16LE).decode(bytes);
    // Any invalid sequence sets hasError, and the whole file then goes to Windows-1252, not just
    // the bad bytes.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString script = utf8.decode(bytes);
    return utf8.hasError() ? text::fromAnsi(bytes) : script;
}

struct Keyword {
    QLatin1StringView word;
    qint32 kind;
};

// readWord compares each whole word without case, so IF, if and eLse match, while IFX is an
// identifier.
constexpr Keyword Keywords[] = {
    {QLatin1StringView("IF"), TK_IF},       {QLatin1StringView("THEN"), TK_THEN},
    {QLatin1StringView("ELSE"), TK_ELSE},   {QLatin1StringView("ENDIF"), TK_ENDIF},
    {QLatin1StringView("AND"), TK_AND},     {QLatin1StringView("OR"), TK_OR},
    {QLatin1StringView("SHELL"), TK_SHELL},
};

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isWordPart(QChar c)
{
    // A dot continues a word, so a.b and md.x are single words; readOther reuses this so that 3.5
    // is one token.
    return c.isLetterOrNumber() || c == u'_' || c == u'.';
}

}  // namespace

com::ClassInfo ScriptTokenizer::classInfo()
{
    return {ProgId, ClassId, [] { return new ScriptTokenizer; }};
}

QString ScriptTokenizer::GetTokenText()
{
    return text_;
}

qint32 ScriptTokenizer::GetLineNumber()
{
    return tokenLine_;
}

void ScriptTokenizer::SetCommandNames(const QStringList& names)
{
    commandNames_ = QSet<QString>(names.cbegin(), names.cend());
}

void ScriptTokenizer::OpenScript(const QString& file)
{
    script_ = decodeScript(fs::readWholeFile(file, MaxScriptBytes));
    open_ = true;
    pos_ = 0;
    line_ = 1;
    parenDepth_ = 0;
    kind_ = TK_EOF;
    text_.clear();
    tokenLine_ = 0;
}

QChar ScriptTokenizer::peek(qsizetype offset) const
{
    const qsizetype at = pos_ + offset;
    // A null QChar past the end matches none of the characters the readers look for, so lookahead
    // needs no bounds check.
    return at < script_.size() ? script_[at] : QChar();
}

bool ScriptTokenizer::atLineEnd(qsizetype offset) const
{
    const qsizetype at = pos_ + offset;
    return at >= script_.size() || script_[at] == u'\n' || script_[at] == u'\r';
}

// \r\n counts as one break, and each lone \r or \n as one, so \r\r advances two lines. A comment
// runs up to the line end but leaves the break for the next pass of the loop to count.
void ScriptTokenizer::skipBlanksAndComments()
{
    while (pos_ < script_.size()) {
        const QChar c = script_[pos_];
        if (c == u'\r' || c == u'\n') {
            ++line_;
            pos_ += (c == u'\r' && peek(1) == u'\n') ? 2 : 1;
        } else if (c == u' ' || c == u'\t') {
            ++pos_;
        } else if (c == u'#' || (c == u'/' && peek(1) == u'/')) {
            while (!atLineEnd())
                ++pos_;
        } else {
            return;
        }
    }
}

qint32 ScriptTokenizer::NextToken()
{
    if (!open_)
        rt::raise(rt::err::InvalidProcedureCall);
    skipBlanksAndComments();
    // Taken after skipping, so it is the line where the token starts; at the end it is the last
    // line counted. text_ is cleared so that TK_EOF has empty text.
    tokenLine_ = line_;
    text_.clear();
    if (pos_ >= script_.size())
        return kind_ = TK_EOF;

    const QChar c = script_[pos_];
    const QChar next = peek(1);
    // Copies length characters as the token text, moves past them and records the kind.
    const auto symbol = [&](qsizetype length, qint32 kind) {
        text_ = script_.mid(pos_, length);
        pos_ += length;
        return kind_ = kind;
    };
    if (c == u'"')
        return kind_ = readString();
    if (c == u'$' && next == u'(')
        return kind_ = readMacro();
    if (isWordStart(c))
        return kind_ = readWord();
    if (c == u'(') {
        ++parenDepth_;
        return symbol(1, TK_LPAREN);
    }
    if (c == u')') {
        // Clamped at zero, so after an unmatched ) the next ( still makes = a comparison, and a
        // later = stays an assignment.
        parenDepth_ = qMax(0, parenDepth_ - 1);
        return symbol(1, TK_RPAREN);
    }
    if (c == u',')
        return symbol(1, TK_COMMA);
    // Checked before the single =, so == is a comparison at any depth.
    if (c == u'=' && next == u'=')
        return symbol(2, TK_EQ);
    if (c == u'=')
        return symbol(1, parenDepth_ > 0 ? TK_EQ : TK_ASSIGN);
    if ((c == u'!' && next == u'=') || (c == u'<' && next == u'>'))
        return symbol(2, TK_NE);
    return kind_ = readOther();
}

// Skips the opening quote. A doubled quote adds one quote. The string ends at the next single
// quote, or, when unclosed, at the line end, whose break stays to be counted. # and // inside a
// string are text, and a backslash is plain text.
qint32 ScriptTokenizer::readString()
{
    ++pos_;
    while (!atLineEnd()) {
        const QChar c = script_[pos_++];
        if (c != u'"') {
            text_ += c;
        } else if (peek() == u'"') {
            text_ += c;
            ++pos_;
        } else {
            break;
        }
    }
    return TK_STRING;
}

// Takes $( up to and including the first ), so "$(A $(B)" ends at B's closing parenthesis;
// unclosed, it stops at the line end. The text keeps the $( and the ).
qint32 ScriptTokenizer::readMacro()
{
    const qsizetype start = pos_;
    pos_ += 2;
    while (!atLineEnd() && script_[pos_] != u')')
        ++pos_;
    if (!atLineEnd())
        ++pos_;
    text_ = script_.mid(start, pos_ - start);
    return TK_MACRO;
}

qint32 ScriptTokenizer::readWord()
{
    const qsizetype start = pos_;
    while (pos_ < script_.size() && isWordPart(script_[pos_]))
        ++pos_;
    text_ = script_.mid(start, pos_ - start);
    for (const Keyword& keyword : Keywords) {
        if (QString::compare(text_, keyword.word, Qt::CaseInsensitive) == 0)
            return keyword.kind;
    }
    // Keywords win over command names. Command names are looked up with their case, so with md
    // registered, md is a command while MD and Md are identifiers.
    return commandNames_.contains(text_) ? TK_COMMAND : TK_IDENT;
}

qint32 ScriptTokenizer::readOther()
{
    const qsizetype start = pos_;
    // A digit starts a run that also takes letters, dots and underscores (12ab, 3.5). Any other
    // character is a single stray token, taking two code units for a surrogate pair so that a
    // character outside the basic plane stays whole.
    if (script_[pos_].isDigit()) {
        while (pos_ < script_.size() && isWordPart(script_[pos_]))
            ++pos_;
    } else {
        pos_ += (script_[pos_].isHighSurrogate() && peek(1).isLowSurrogate()) ? 2 : 1;
    }
    text_ = script_.mid(start, pos_ - start);
    return TK_OTHER;
}
