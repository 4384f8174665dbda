#pragma once
// The setup player's ProgID and class id: the component registers its class under them and the
// update service creates it by the ProgID (it loads the component at run time, so this header is
// all the two share, with the LastError codes).

#include <QString>

namespace PlayerClass {

inline const QString ProgId = QStringLiteral("Setup.Player");
inline const QString ClassId = QStringLiteral("{333755F7-37A8-4F5F-B007-96417AEE46E3}");

}  // namespace PlayerClass
