#pragma once
// Text taken from case data as it may stand in a line of the run log or in the failed list, whose
// entries end in a carriage return: line breaks and other control characters become "?", as a
// character that the log's code page cannot hold does.

#include <QString>

namespace LogText {

QString fromCaseData(QString text);

}  // namespace LogText
