/*
 * Answers a page's questions about the values of one name: a count, a value by position from 1,
 * and all values joined, giving Empty instead of raising.
 */
#include "web_server/CStringList.h"

#include "platform/error/RuntimeError.h"
#include "web_server/VariantKinds.h"

namespace web {

CStringList::CStringList(QObject* parent)
    : QObject(parent)
{
}

qint32 CStringList::Count() const
{
    return qint32(values_.size());
}

QVariant CStringList::Item() const
{
    // The overflow that joinAll raises is caught here, so more than MaxJoined values read as
    // Empty, just as none do.
    try {
        return joinAll();
    } catch (const rt::RuntimeError&) {
        return {};
    }
}

QVariant CStringList::Item(const QVariant& i) const
{
    const std::optional<qint64> position = positionIn(i);
    // Example: with three values, positions 1 to 3 map to indexes 0 to 2; 0, 4, or anything
    // positionIn yields no number for gives Empty.
    if (!position || *position < 1 || *position > values_.size())
        return {};
    return values_.at(qsizetype(*position - 1));
}

QVariant CStringList::NewEnum() const
{
    return QVariant(values_).toList();
}

QVariant CStringList::joinAll() const
{
    if (values_.isEmpty())
        return {};
    if (values_.size() > MaxJoined)
        rt::raise(rt::err::Overflow);
    return values_.join(QStringLiteral(", "));
}

}  // namespace web
