/*
 * Compares two dotted version strings part by part, treating each part as a decimal number of any
 * length, so no part can overflow an integer. CompareVersion splits both strings at dots and pads
 * the installed list with empty parts. It hands each pair to compareParts, which strips leading
 * zeros through significantDigits and orders by length and then digit by digit. The first part
 * that differs decides.
 */
#include "update_service/CompareVersion.h"

#include "platform/error/RuntimeError.h"

#include <QStringList>
#include <algorithm>

namespace {

// The part's digits without leading zeros (empty for 0).
QStringView significantDigits(QStringView part)
{
    // all_of is vacuously true for an empty part, so "" passes and is read as 0.
    if (!std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        rt::raise(rt::err::TypeMismatch);
    qsizetype first = 0;
    while (first < part.size() && part[first] == u'0')
        ++first;
    return part.mid(first);
}

// Numbers as digit strings: the longer one is greater, else the first differing digit decides.
int compareParts(QStringView offered, QStringView installed)
{
    const QStringView a = significantDigits(offered);
    const QStringView b = significantDigits(installed);
    // Once leading zeros are gone, more digits means a larger number: "010" against "9" gives "10"
    // against "9", so the result is 1.
    if (a.size() != b.size())
        return a.size() > b.size() ? 1 : -1;
    // For digit strings of equal length, character order is numeric order.
    const int order = a.compare(b);
    return order > 0 ? 1 : order < 0 ? -1 : 0;
}

}  // namespace

int CompareVersion(const QString& offered, const QString& installed)
{
    const QStringList offeredParts = offered.split(u'.');
    QStringList installedParts = installed.split(u'.');
    // Installed parts beyond the offered count are never read, so "1.2" against "1.2.5" gives 0.
    while (installedParts.size() < offeredParts.size())
        installedParts.append(QString());
    for (qsizetype i = 0; i < offeredParts.size(); ++i) {
        if (const int order = compareParts(offeredParts[i], installedParts[i]); order != 0)
            return order;
    }
    return 0;
}
