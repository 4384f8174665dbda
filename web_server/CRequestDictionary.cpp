/*
 * Gathers request values under names that are matched without regard to case: the first spelling
 * of a name is kept, names stay in the order they first arrived, and each name owns a CStringList
 * of its values. Lookups take either a string name, which is lowercased, or a 1-based position.
 * Whatever is found goes out wrapped by handOut, and a name that is missing yields a fresh empty
 * list that is never stored. Item() without an argument joins every name=value pair with '&'.
 */
#include "web_server/CRequestDictionary.h"

#include "platform/com/Com.h"
#include "platform/error/RuntimeError.h"
#include "platform/text/VbString.h"
#include "web_server/VariantKinds.h"

namespace web {

namespace {

// joinPairs raises Overflow when the number of names exceeds this, and Item() then hands out an
// empty list.
constexpr qsizetype MaxJoined = 32767;

QVariant handOut(std::shared_ptr<CStringList> list)
{
    return QVariant::fromValue(com::Object(std::move(list)));
}

}  // namespace

CRequestDictionary::CRequestDictionary(QObject* parent)
    : QObject(parent)
{
}

CRequestDictionary::~CRequestDictionary() = default;

qint32 CRequestDictionary::Count() const
{
    return qint32(keys_.size());
}

// Only a QString counts as a name, so a string "2" is looked up as a name, never as a position.
// Other values go through positionIn, and 1 maps to index 0, while 0, a negative number or
// anything past Count() gives -1.
qsizetype CRequestDictionary::find(const QVariant& i) const
{
    if (i.metaType().id() == QMetaType::QString)
        return byFoldedKey_.value(text::toLower(i.toString()), -1);
    const std::optional<qint64> position = positionIn(i);
    if (!position || *position < 1 || *position > keys_.size())
        return -1;
    return qsizetype(*position - 1);
}

std::shared_ptr<CStringList> CRequestDictionary::list(const QVariant& i) const
{
    const qsizetype at = find(i);
    return at < 0 ? std::make_shared<CStringList>() : lists_[std::size_t(at)];
}

QString CRequestDictionary::text(const QString& key) const
{
    const qsizetype at = find(key);
    return at < 0 ? QString() : lists_[std::size_t(at)]->Item().toString();
}

// The RuntimeError from joinPairs is caught here, so callers see an empty list instead of an
// error.
QVariant CRequestDictionary::Item() const
{
    try {
        auto joined = std::make_shared<CStringList>();
        joined->addItem(joinPairs());
        return handOut(std::move(joined));
    } catch (const rt::RuntimeError&) {
        return handOut(std::make_shared<CStringList>());
    }
}

QVariant CRequestDictionary::Item(const QVariant& i) const
{
    return handOut(list(i));
}

QVariant CRequestDictionary::Key() const
{
    return QVariant(keys_).toList();
}

QVariant CRequestDictionary::Key(const QVariant& i) const
{
    const qsizetype at = find(i);
    return at < 0 ? QVariant() : QVariant(keys_.at(at));
}

QVariant CRequestDictionary::NewEnum() const
{
    return Key();
}

// The value comes first and the name second. addValue("1", "A") followed by addValue("2", "a")
// gives one name, "A", whose list holds both values, with byFoldedKey_ mapping "a" to index 0.
void CRequestDictionary::addValue(const QString& value, const QString& key)
{
    const QString folded = text::toLower(key);
    auto found = byFoldedKey_.constFind(folded);
    if (found == byFoldedKey_.constEnd()) {
        auto list = std::make_shared<CStringList>();
        list->setName(key);
        found = byFoldedKey_.insert(folded, keys_.size());
        keys_.append(key);
        lists_.push_back(std::move(list));
    }
    lists_[std::size_t(*found)]->addItem(value);
}

// Pairs follow the order the names arrived in, each value being its list's Item() as text, and
// neither names nor values are escaped.
QString CRequestDictionary::joinPairs() const
{
    if (keys_.size() > MaxJoined)
        rt::raise(rt::err::Overflow);
    QString pairs;
    for (std::size_t n = 0; n < lists_.size(); ++n) {
        if (n > 0)
            pairs += u'&';
        pairs += keys_.at(qsizetype(n)) + u'=' + lists_[n]->Item().toString();
    }
    return pairs;
}

}  // namespace web
