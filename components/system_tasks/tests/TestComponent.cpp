// A component library for the registration tests: one class, registered and unregistered
// through the library's own exports.

#include "platform/com/ComponentLibrary.h"

#include <QObject>

class RegistrationProbe : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE QString Name() const { return QStringLiteral("probe"); }
};

static QList<com::ClassInfo> classes()
{
    return {{QStringLiteral("Tandrel.RegistrationProbe"), QStringLiteral("{3E1C2B7A-5D44-4C8E-9A61-0F2B8D7C6E15}"),
             [] { return new RegistrationProbe; }}};
}

TANDREL_COMPONENT_LIBRARY(classes)

#include "TestComponent.moc"
