#pragma once
// Reading a form from a file (a ".zdm" form, or a ".rtf" or ".out" document imported) and
// writing one as ".zdm".

#include "components/quorfil32/Form.h"

#include <QString>
#include <optional>

namespace quorfil {

// The form, or the file and why it could not be read.
ReadResult loadForm(const QString& path);
// Writes a form file's bytes through a temporary file that replaces the target only when
// complete; on failure the old file stays as it was and the result says why.
std::optional<QString> saveForm(const QByteArray& bytes, const QString& path);

}  // namespace quorfil
