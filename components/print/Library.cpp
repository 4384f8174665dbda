// The product's print component library for the client code Jub.

#include "QuorPrint.h"

#include "platform/com/ComponentLibrary.h"

static QList<com::ClassInfo> classes()
{
    return {{QStringLiteral("JubPrint.QuorPrint"), QStringLiteral("{D45102A2-DE21-4AEB-ADF0-A5A613D6D523}"),
             [] { return new QuorPrint; }}};
}

TANDREL_COMPONENT_LIBRARY(classes)
