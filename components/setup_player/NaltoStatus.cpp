/*
 * Turns a nalto exit status into one fixed sentence, which Installation::ended appends to the
 * reason of a run that did not end with 0.
 */
#include "components/setup_player/NaltoStatus.h"

namespace setup_player {

QString naltoStatusMeaning(int status)
{
    // Statuses 7 and 8 mean the script ran through but something failed; ended still treats them,
    // like every nonzero status, as not installed.
    switch (status) {
    // 0 is the only status that ended counts as installed.
    case 0: return QStringLiteral("the script was read and ran to its end, or ended by Exit");
    case 1: return QStringLiteral("an error stopped the program before the run, or a registry store that cannot be used "
                                  "stopped it at any time (its box is titled \"Error \"); or IFs nested too deep stopped it");
    case 2: return QStringLiteral("a failing command ended the run");
    case 3: return QStringLiteral("no script to run: the file does not exist, is a folder, a hidden file or not a plain file "
                                  "(a pipe or a device, which is never read), or the command line is empty or --help; one "
                                  "line on standard error says why (or shows the usage)");
    case 4: return QStringLiteral("a failed Copy ended the program at once");
    case 5: return QStringLiteral("a malformed assignment or shell statement stopped the reading; the commands read before it ran");
    case 6: return QStringLiteral("Cancel on the progress dialog ended the run");
    case 7: return QStringLiteral("the script was read and run (or ended by Exit), but the registry store refused a write "
                                  "because this user may not write it (error 5: the machine's store, for a user without "
                                  "rights to it)");
    case 8: return QStringLiteral("the script was read and run (or ended by Exit), but a statement failed on the way: a "
                                  "mistake in the script was shown and the reading went past it, or an XCopy, RegDLL, "
                                  "UnregDLL or RegTLB statement gave False; one line on standard error names each");
    // Negative and unlisted codes land here, so a reason always gets a sentence; the tests build
    // their expected reasons from this same function.
    default: return QStringLiteral("a status that nalto does not give");
    }
}

}  // namespace setup_player
