/*
 * Splits a Windows-style path at either separator and applies each name in turn to a list of
 * folder names.
 */
#include "platform/fs/PathNames.h"

namespace fs {

bool isSeparator(QChar ch) { return ch == u'\\' || ch == u'/'; }

bool applyNames(QStringList& names, QStringView path)
{
    bool staysBelow = true;
    qsizetype start = 0;
    // Runs to i == size, so the name after the last separator counts too. With ["Work"] and
    // "..\\..\\x": [], then false, then ["x"].
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !isSeparator(path[i]))
            continue;
        const QStringView name = path.mid(start, i - start);
        start = i + 1;
        if (name.isEmpty() || name == u".")
            continue;
        if (name != u"..")
            names.append(name.toString());
        else if (names.isEmpty())
            staysBelow = false;
        else
            names.removeLast();
    }
    return staysBelow;
}

}  // namespace fs
