#pragma once
// Raising the file-system run-time errors of platform/error with their standard descriptions
// (private to platform/fs and platform/process).

#include <QString>

namespace fs::detail {

// Throws rt::RuntimeError with `number` (53, 68, 70, 75 or 76) and its standard description,
// followed by ": " and `name` when one is given.
[[noreturn]] void raise(int number, const QString& name = {});

}  // namespace fs::detail
