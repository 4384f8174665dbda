/*
 * Turns text into a test-case name made of ASCII letters, digits and "_". joinedWords walks the
 * text once. Each ASCII letter or digit grows the last word; any other character adds the word its
 * mark function gives, then a fresh empty word. caseName's mark gives nothing, so other characters
 * only separate words. spelledName's mark names each character from a fixed table, or as a hex
 * code. Empty words are then dropped and the rest joined by "_".
 */
#include "platform/testing/CaseName.h"

#include <QHash>
#include <QStringList>

namespace testing_support {

namespace {

// Only ASCII counts: "é" is a letter to QChar, but it is not below 0x80, so here it separates
// words.
bool isNameCharacter(QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); }

QString spelledOut(QChar c)
{
    static const QHash<char16_t, QString> words = {
        {u' ', QStringLiteral("space")},       {u'.', QStringLiteral("dot")},
        {u',', QStringLiteral("comma")},       {u':', QStringLiteral("colon")},
        {u';', QStringLiteral("semicolon")},   {u'\\', QStringLiteral("backslash")},
        {u'/', QStringLiteral("slash")},       {u'"', QStringLiteral("quote")},
        {u'\'', QStringLiteral("apostrophe")}, {u'$', QStringLiteral("dollar")},
        {u'(', QStringLiteral("open")},        {u')', QStringLiteral("close")},
        {u'*', QStringLiteral("star")},        {u'?', QStringLiteral("question")},
        {u'-', QStringLiteral("minus")},       {u'+', QStringLiteral("plus")},
        {u'_', QStringLiteral("underscore")},  {u'=', QStringLiteral("equals")},
        {u'<', QStringLiteral("less")},        {u'>', QStringLiteral("greater")},
        {u'|', QStringLiteral("bar")},         {u'&', QStringLiteral("and")},
        {u'\t', QStringLiteral("tab")},        {u'\n', QStringLiteral("newline")},
        {u'\r', QStringLiteral("return")},
    };
    const auto word = words.constFind(c.unicode());
    // A character outside the table gives its UTF-16 code as four upper-case hex digits: "é"
    // (0xE9) gives "U00E9".
    return word != words.cend() ? *word : QStringLiteral("U%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

QString nothing(QChar) { return {}; }

// The text's runs of letters and digits, and what `mark` makes of each other character, joined
// by single "_"; `whenEmpty` when that leaves nothing.
std::string joinedWords(const QString& text, QString (*mark)(QChar), const char* whenEmpty)
{
    // Starts with one empty word so that words.last() always exists.
    QStringList words(QString{});
    for (const QChar c : text) {
        if (isNameCharacter(c)) {
            words.last() += c;
        } else {
            words << mark(c) << QString();
        }
    }
    // For caseName, " a" builds ["", "", "", "a"], so dropping the empty words leaves ["a"] and
    // gives "a".
    words.removeAll(QString());
    return words.isEmpty() ? whenEmpty : words.join(u'_').toStdString();
}

}  // namespace

std::string caseName(std::string_view description)
{
    return caseName(QString::fromUtf8(description.data(), qsizetype(description.size())));
}

std::string caseName(const QString& description) { return joinedWords(description, nothing, "unnamed"); }

std::string spelledName(const QString& text) { return joinedWords(text, spelledOut, "empty"); }

}  // namespace testing_support
