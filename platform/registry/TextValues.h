#pragma once
// The bytes of REG_SZ values as the system's text calls write them (with a final NUL), and
// their text back. Names and other text are ANSI (Windows-1252); a value that holds a host path
// is the file system's own encoding, so that every path the host can have survives the store.

#include <QByteArray>
#include <QString>

namespace registry {

QByteArray ansiText(const QString& text);
QByteArray pathText(const QString& hostPath);

// Final NULs are dropped.
QString fromAnsiText(QByteArray data);
QString fromPathText(QByteArray data);

}  // namespace registry
