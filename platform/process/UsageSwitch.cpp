/*
 * Only an exact match in the first argument counts; an empty list never asks.
 */
#include "platform/process/UsageSwitch.h"

namespace proc {

bool asksForUsage(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return false;
    const QString& first = arguments.first();
    return first == u"--help" || first == u"-h" || first == u"/?";
}

}  // namespace proc
