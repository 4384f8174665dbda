#pragma once
// Names and printed forms for the script engine's table-driven tests: a case that works on a
// text (a path, a macro reference, a line of script) is named by that text with its punctuation
// spelled out, and a failure shows the text itself.

#include "platform/testing/CaseName.h"

#include <QString>
#include <ostream>
#include <string>

inline QString caseText(const char16_t* text) { return QString::fromUtf16(text); }
inline QString caseText(const char* text) { return QString::fromUtf8(text); }

template <typename Text>
std::string textName(Text text)
{
    return testing_support::spelledName(caseText(text));
}

template <typename Text>
void printText(Text text, std::ostream* os)
{
    *os << '"' << caseText(text).toStdString() << '"';
}
