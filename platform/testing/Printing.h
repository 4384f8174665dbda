#pragma once
// How a failing check shows Qt's text and byte types: as the text itself, never as raw bytes.
// Every test program links it (through tandrel_testing), so a QString comparison reads the same
// everywhere.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

QT_BEGIN_NAMESPACE
void PrintTo(const QString& text, std::ostream* os);
void PrintTo(const QByteArray& bytes, std::ostream* os);
void PrintTo(const QStringList& list, std::ostream* os);
QT_END_NAMESPACE
