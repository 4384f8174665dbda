#pragma once
// What an exit status of the script engine nalto means, in the words of its documentation
// (docs/brisk.md, "Exit status"), so that a failed installation can say why.

#include <QString>

namespace setup_player {

// The meaning of that status; a status nalto does not give is named as unknown.
QString naltoStatusMeaning(int status);

}  // namespace setup_player
