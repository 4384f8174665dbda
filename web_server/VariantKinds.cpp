/*
 * Classifies variants for the page objects. isNumber accepts the integer, character and floating
 * kinds but not booleans. positionIn rounds such a number to a whole position, by default to
 * nearest with ties to even (2.5 gives 2). It rejects values that are not finite or whose
 * magnitude exceeds 2147483647.
 */
#include "web_server/VariantKinds.h"

#include <cmath>

namespace web {

bool isNumber(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

std::optional<qint64> positionIn(const QVariant& index)
{
    if (!isNumber(index))
        return std::nullopt;
    const double value = index.toDouble();
    if (!std::isfinite(value) || std::fabs(value) > 2147483647.0)
        return std::nullopt;
    return qint64(std::nearbyint(value));
}

}  // namespace web
