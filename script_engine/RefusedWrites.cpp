/*
 * Keeps one process-wide flag. The first access-denied write that the user may not make raises the
 * flag and writes one notice. WriteWasRefused reads the flag and ForgetRefusedWrites clears it.
 */
#include "script_engine/RefusedWrites.h"

#include "script_engine/Notices.h"

namespace {

bool& refused()
{
    static bool value = false;
    return value;
}

}  // namespace

long CheckWriteRights(long status, registry::Hkey key, const QString& subKey)
{
    // Any other status, an earlier refusal, or a key for which registry::mayWrite holds passes
    // through without a notice.
    if (status != registry::ERROR_ACCESS_DENIED || refused() || registry::mayWrite(key))
        return status;
    refused() = true;
    const QString name = subKey.isEmpty() ? registry::keyName(key) : registry::keyName(key) + u'\\' + subKey;
    WriteNotice(QStringLiteral("access denied (error 5) to %1: %2").arg(name, registry::accessDeniedText(key)));
    return status;
}

bool WriteWasRefused()
{
    return refused();
}

void ForgetRefusedWrites()
{
    refused() = false;
}
