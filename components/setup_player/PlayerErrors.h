#pragma once
// The setup player's LastError codes: what the player reports and the update service
// explains to the user.

#include <QtGlobal>

namespace PlayerError {

inline constexpr qint32 None = 0;
inline constexpr qint32 NotPermitted = qint32(0x80048800);     // the package's signature does not hold
inline constexpr qint32 AppletFailed = qint32(0x80048801);
inline constexpr qint32 PlayerNotInstalled = qint32(0x80048802);
inline constexpr qint32 CannotStart = qint32(0x80048803);       // cannot store or start the package
inline constexpr qint32 ScriptCutShort = qint32(0x80048806);    // the package's script did not run to its end
inline constexpr qint32 OpenFailed = qint32(0x80048804);        // any other failure of open
inline constexpr qint32 OpenTimedOut = qint32(0x80048805);
inline constexpr qint32 AccessDenied = qint32(0x8004D551);      // 401 or 403
inline constexpr qint32 UrlNotFound = qint32(0x8004D554);       // 404
inline constexpr qint32 HostNotFound = qint32(0x80072EE7);

}  // namespace PlayerError
