#pragma once
// One-line notices of the program nalto on standard error, for the person or the log that runs
// it. Message boxes are platform/ui's; these never wait for anyone.

#include <QString>

// "nalto: " and the text.
void WriteNotice(const QString& text);
// How to start nalto.
void WriteUsage();
