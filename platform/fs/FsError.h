#pragma once
// Raising the file-system run-time errors of platform/error with their standard descriptions
// (private to platform/fs and platform/process).

namespace fs::detail {

// Throws rt::RuntimeError with `number` (53, 68, 70, 75 or 76) and its standard description.
[[noreturn]] void raise(int number);

}  // namespace fs::detail
