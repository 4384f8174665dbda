#pragma once
// Helpers that both update service classes share: fetching one URL into one file, the window
// title of a client code, and the update's resume entry in the RunOnce key.

#include "platform/registry/Registry.h"
#include "update_service/RunOnceKey.h"

#include <QString>

namespace XMLHttpDownload {

// Fetches `url` (http or https; redirects likewise, at most five) into `targetPath`:
//   0  the file is in place (downloaded whole, or kept because it existed and keepExisting)
//  -1  the server answered with a status other than 200, or no HTTP answer came (refused,
//      unknown host, a reply cut short, too many redirects, a redirect elsewhere)
//  -2  more than timeoutSeconds whole seconds passed: the request was aborted
// An existing target is deleted before the request unless kept, and one missing parent folder
// is made. The body goes to a temporary file beside the target that replaces it only once
// complete and on disk, so no result but 0 leaves a file. The caller's event loop runs during
// the wait; unattended, a wait with nothing received for 10 s writes a line on standard error
// saying what it waits for, and another after each further 10 s. Raises a run-time error for a URL of another scheme, a missing grandparent folder,
// or a file that cannot be written (a full disk included). For -1 and -2, `failure` (when given)
// receives why in words ("the server answered with status 404").
qint32 DownloadFile(const QString& url, const QString& targetPath, qint32 timeoutSeconds, bool keepExisting,
                    QString* failure = nullptr);

// The title of the service's windows for a client code without one of its own.
inline const QString DefaultTitle = QStringLiteral("Velmora RX Remote System Update");

// SysSCTitle of the client code's provider key as stored, or the default title when empty.
QString GetSysTitle(const QString& clientCode);

// Writes the resume entry as REG_SZ under the root's RunOnce key, which must exist already;
// a failed write goes unreported.
void SetRunOnce(registry::Hkey rootKey, const QString& valueName, const QString& commandLine);

// Deletes the entry; true only when the key opened and the value was there to delete.
bool ClearRunOnce(registry::Hkey rootKey, const QString& valueName);

}  // namespace XMLHttpDownload
