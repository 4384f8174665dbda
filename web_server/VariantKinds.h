#pragma once
// How the page objects read the kind of a variant they are given.

#include <QVariant>
#include <optional>

namespace web {

// A number of any width, whole or not.
bool isNumber(const QVariant& value);
// A position given to Item or Key: a number rounded to the nearest whole one (to even on a
// half, as the language rounds); nothing for any other kind.
std::optional<qint64> positionIn(const QVariant& index);

}  // namespace web
