// The page processor's component library: class QuorMarvik.Server.

#include "MarvikServer.h"

#include "platform/com/ComponentLibrary.h"

static QList<com::ClassInfo> classes()
{
    return {{QStringLiteral("QuorMarvik.Server"), QStringLiteral("{04C2D58F-0905-4477-AF70-003F8EBB63AD}"),
        [] { return new MarvikServer; }}};
}

TANDREL_COMPONENT_LIBRARY(classes)
