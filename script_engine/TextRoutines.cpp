/*
 * Two small text helpers. One cuts "$(" and a closing ")" from a macro reference. The other
 * replaces matches case-insensitively in one left-to-right pass.
 */
#include "script_engine/TextRoutines.h"

QString StripMacroBrackets(const QString& reference)
{
    if (reference.size() <= 3)
        return {};
    QString name = reference.mid(2);
    if (name.endsWith(u')'))
        name.chop(1);
    return name;
}

QString ReplaceText(const QString& text, const QString& findText, const QString& replacement)
{
    if (findText.isEmpty())
        return text;
    QString result;
    qsizetype from = 0;
    // from jumps past each match. Replacing "a" by "aa" in "Aa" gives "aaaa" and never loops.
    for (qsizetype at; (at = text.indexOf(findText, from, Qt::CaseInsensitive)) >= 0; from = at + findText.size()) {
        result += QStringView(text).mid(from, at - from);
        result += replacement;
    }
    result += QStringView(text).mid(from);
    return result;
}
