#pragma once
// The client code of this build of the batch processor: it names the configuration folder under
// the application folder and prefixes the ProgIDs of the product's components.

#include <QString>

namespace ClientData {

inline const QString ClientCode = QStringLiteral("Jub");

}  // namespace ClientData
