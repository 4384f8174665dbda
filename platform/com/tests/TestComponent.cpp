// The component library of the tests: one class, registered and created like any component, and
// classes whose factories fail.

#include "platform/com/ComponentLibrary.h"
#include "platform/registry/Registry.h"

namespace {

class Thing : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Count READ count WRITE setCount)

public:
    int count() const { return count_; }
    void setCount(int count) { count_ = count; }

    // Adds `amount` to the caller's `total` and gives the new total.
    Q_INVOKABLE int AddTo(int& total, int amount)
    {
        total += amount;
        ++count_;
        return total;
    }

    Q_INVOKABLE void Fail(const QString& why)
    {
        throw rt::RuntimeError(5, why, QStringLiteral("TandrelTest.Thing"));
    }

    // A property of a new object of the class named by ProgID, created as any client creates one.
    Q_INVOKABLE QVariant PropertyOfNew(const QString& progId, const QString& property)
    {
        return com::getProperty(com::createObject(progId).get(), property);
    }

    // A text value read through a registry handle that the caller opened; a failure raises the
    // registry's error number.
    Q_INVOKABLE QString ValueThrough(qulonglong key, const QString& name)
    {
        QByteArray data;
        const long error = registry::queryValue(registry::Hkey(key), name, nullptr, &data);
        if (error != registry::ERROR_SUCCESS)
            throw rt::RuntimeError(int(error), QStringLiteral("registry error"), QStringLiteral("TandrelTest.Thing"));
        return QString::fromUtf8(data);
    }

private:
    int count_ = 0;
};

QList<com::ClassInfo> classes()
{
    return {{QStringLiteral("TandrelTest.Thing"), QStringLiteral("{0E6D2C1A-5B7F-4C39-9A21-7D3E8F41B2C6}"),
             [] { return new Thing; }},
            {QStringLiteral("TandrelTest.FailsWithRuntimeError"), QStringLiteral("{0E6D2C1A-5B7F-4C39-9A21-7D3E8F41B2C7}"),
             []() -> QObject* { throw rt::RuntimeError(7, QStringLiteral("Out of memory"), QStringLiteral("TandrelTest")); }},
            {QStringLiteral("TandrelTest.FailsWithBadAlloc"), QStringLiteral("{0E6D2C1A-5B7F-4C39-9A21-7D3E8F41B2C8}"),
             []() -> QObject* { throw std::bad_alloc(); }}};
}

}  // namespace

TANDREL_COMPONENT_LIBRARY(classes)

#include "TestComponent.moc"
