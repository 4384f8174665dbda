/*
 * Turns the exception being handled into a run-time error: a store failure becomes a path/file
 * access error carrying the store's message.
 */
#include "platform/registry/StoreFailure.h"

#include "platform/registry/Registry.h"

namespace registry {

rt::RuntimeError caughtRuntimeError()
{
    try {
        throw;
    } catch (const rt::RuntimeError& error) {
        return error;
    } catch (const StoreError& error) {
        return rt::error(rt::err::PathFileAccessError, QString::fromUtf8(error.what()));
    }
}

}  // namespace registry
