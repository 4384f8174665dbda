// The product's component library: the calculation engine and the input converter of the
// client code Jub. The report object is handed out by the engine and cannot be created.

#include "CApplication.h"
#include "cConvertData.h"

#include "platform/com/ComponentLibrary.h"

static QList<com::ClassInfo> classes()
{
    return {
        {QStringLiteral("JubControlObject2.CApplication"), QStringLiteral("{C584ECE4-B8CD-4E7C-BE9C-75D1C35AEB8F}"),
         [] { return new CApplication; }},
        {QStringLiteral("JubConvert.cConvertData"), QStringLiteral("{DBB547D4-9C61-44DC-85F4-4C7E79D0D7D8}"),
         [] { return new cConvertData; }},
    };
}

TANDREL_COMPONENT_LIBRARY(classes)
