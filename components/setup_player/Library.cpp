// The setup player's component library: class Setup.Player.

#include "components/setup_player/SetupPlayer.h"

#include "platform/com/ComponentLibrary.h"

static QList<com::ClassInfo> classes()
{
    return {setup_player::SetupPlayer::classInfo()};
}

TANDREL_COMPONENT_LIBRARY(classes)
