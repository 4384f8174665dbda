#pragma once
// The script engine's application title, the caption of its message boxes.

#include <QString>

inline const QString ScriptTitle = QStringLiteral("Tandrel Script Language");
