#pragma once
// The key whose entries run once at the next login: the update service writes its resume entry
// there and tandrel-runonce runs them. A header of its own, so that a tool can name the key
// without linking the service.

#include <QString>

namespace XMLHttpDownload {

// HKEY_LOCAL_MACHINE (or another root) \ this key holds the RunOnce entries.
inline const QString RunOnceKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce");

}  // namespace XMLHttpDownload
