#pragma once
// Readable failure messages and test names for the script engine's tests.

#include <QString>
#include <ostream>
#include <string>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// A table case's text as part of a test name: CTest lists cannot hold "\" or ";", and an
// empty name would vanish.
inline std::string caseName(QString text)
{
    if (text.isEmpty())
        return "(empty)";
    text.replace(u'\\', u'/').replace(u';', u',').replace(u'#', u'_');
    return text.toStdString();
}
