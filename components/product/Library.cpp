// The product's component library: the calculation engine and the input converter of the
// client code Jub. The report object is handed out by the engine and cannot be created.

#include "CApplication.h"
#include "cConvertData.h"

#include "platform/com/ComponentLibrary.h"

static QList<com::ClassInfo> classes()
{
    return {
        {CApplication::ProgId, CApplication::ClassId, [] { return new CApplication; }},
        {cConvertData::ProgId, cConvertData::ClassId, [] { return new cConvertData; }},
    };
}

TANDREL_COMPONENT_LIBRARY(classes)
