#pragma once
// Test names for the script engine's table-driven tests.

#include <QString>
#include <string>

// A table case's text as part of a test name: CTest lists cannot hold "\" or ";", and an
// empty name would vanish.
inline std::string caseName(QString text)
{
    if (text.isEmpty())
        return "(empty)";
    text.replace(u'\\', u'/').replace(u';', u',').replace(u'#', u'_');
    return text.toStdString();
}
