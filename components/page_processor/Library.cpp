// The page processor's component library: class QuorMarvik.Server.

#include "MarvikServer.h"

#include "platform/com/ComponentLibrary.h"

static QList<com::ClassInfo> classes()
{
    return {{MarvikServer::ProgId, MarvikServer::ClassId, [] { return new MarvikServer; }}};
}

TANDREL_COMPONENT_LIBRARY(classes)
