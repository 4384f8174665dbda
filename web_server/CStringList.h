#pragma once
// The values that arrived under one name, in order of arrival, as a page sees them: Count,
// Item (by 1-based position, or all joined by ", "), NewEnum. The server fills it with addItem.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace web {

class CStringList : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{AA9DF22C-94AA-4A4B-B446-A53FA99599D9}")
    Q_PROPERTY(qint32 Count READ Count)

public:
    explicit CStringList(QObject* parent = nullptr);

    // The most values Item() joins: their positions are counted in 16 bits.
    static constexpr qsizetype MaxJoined = 32767;

    qint32 Count() const;
    // All values joined by ", "; Empty (not an empty text) when there are none or too many.
    Q_INVOKABLE QVariant Item() const;
    // The value at 1-based position `i`; Empty for anything else (out of range, a text).
    Q_INVOKABLE QVariant Item(const QVariant& i) const;
    // The values in order.
    Q_INVOKABLE QVariant NewEnum() const;

    // The server's own operations.
    void setName(const QString& name) { name_ = name; }
    QString getName() const { return name_; }
    void addItem(const QString& value) { values_.append(value); }

private:
    QVariant joinAll() const;

    QStringList values_;
    QString name_;
};

}  // namespace web
