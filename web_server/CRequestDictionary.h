#pragma once
// Names that arrived with a request, each with its CStringList of values: keys compare without
// regard to case and keep the spelling and order of their first arrival. A page reads Count,
// Item (a list by position or key, or all pairs joined), Key and NewEnum; the server fills it
// with addValue.

#include "web_server/CStringList.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace web {

class CRequestDictionary : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{3EA3833A-48F0-4E09-8A06-9D215C96D975}")
    Q_PROPERTY(qint32 Count READ Count)

public:
    explicit CRequestDictionary(QObject* parent = nullptr);
    ~CRequestDictionary() override;

    qint32 Count() const;
    // A new list holding one value: every "key=values" pair joined by "&".
    Q_INVOKABLE QVariant Item() const;
    // The list of a key (any case) or of a 1-based position; a new empty list, not added, when
    // there is none.
    Q_INVOKABLE QVariant Item(const QVariant& i) const;
    // The key texts in order.
    Q_INVOKABLE QVariant Key() const;
    // The key text as first spelt, by 1-based position or by key in any case; Empty when absent.
    Q_INVOKABLE QVariant Key(const QVariant& i) const;
    Q_INVOKABLE QVariant NewEnum() const;

    // The server's own operation: `value` is added to the list of `key`, which is made when the
    // key is new. An empty key is stored like any other.
    void addValue(const QString& value, const QString& key);

    // The list behind Item(i), for the server's own code.
    std::shared_ptr<CStringList> list(const QVariant& i) const;
    // The values of `key` joined by ", ", empty when the key is absent.
    QString text(const QString& key) const;

private:
    // Position (0-based) of the entry that `i` selects, or -1.
    qsizetype find(const QVariant& i) const;
    QString joinPairs() const;

    QStringList keys_;
    std::vector<std::shared_ptr<CStringList>> lists_;
    QHash<QString, qsizetype> byFoldedKey_;
};

}  // namespace web
