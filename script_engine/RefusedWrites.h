#pragma once
// Registry writes that the store refused because this user may not write it (error 5, as a
// Windows user without rights meets it on HKEY_LOCAL_MACHINE). The script goes on, each command
// giving its usual result, but the first refusal is told on standard error, naming the key and
// the store, and the run cannot count as done.

#include "platform/registry/Registry.h"

#include <QString>

// Looks at the answer of a write to `subKey` under `key` and gives it back unchanged.
long CheckWriteRights(long status, registry::Hkey key, const QString& subKey);
// Whether a write was refused for lack of rights since the last ForgetRefusedWrites.
bool WriteWasRefused();
// A new script starts with nothing refused.
void ForgetRefusedWrites();
