#pragma once
// Names in double quotes, as scripts and command lines carry a name that holds blanks.

#include <QString>
#include <QStringView>

namespace text {

// The text inside its quotes when it has at least two characters and both its first and last are
// a double quote; any other text as it is (a quote at one end only stays). Quotes inside are kept.
QString withoutQuotes(QStringView text);

}  // namespace text
