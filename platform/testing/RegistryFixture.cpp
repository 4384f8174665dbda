/*
 * Test helpers over the registry wrapper, each opening a registry::OpenKey local to the function
 * for its one operation. The writers open with Create and full access, and refused turns a failed
 * open or a write status other than ERROR_SUCCESS into std::runtime_error. The readers open for
 * reading only and answer false or nullopt instead of throwing. storeValue and storeText share
 * writeInKey and differ only in the registry call they hand it.
 */
#include "platform/testing/RegistryFixture.h"

#include <stdexcept>

namespace testing_support {

namespace {

[[noreturn]] void refused(const QString& what, const QString& keyPath, long status)
{
    // Gives messages such as "cannot create A\B (registry error 5)" or "cannot write Size in A\B
    // (registry error 5)".
    throw std::runtime_error(QStringLiteral("cannot %1 %2 (registry error %3)").arg(what, keyPath).arg(status).toStdString());
}

}  // namespace

void makeKey(registry::Hkey root, const QString& keyPath)
{
    const registry::OpenKey key(root, keyPath, registry::KEY_ALL_ACCESS, registry::OpenKey::Create);
    if (!key.isOpen())
        refused(QStringLiteral("create"), keyPath, key.status());
}

namespace {

// Runs one write in the key, made when missing.
template <typename Write>
void writeInKey(registry::Hkey root, const QString& keyPath, const QString& name, Write write)
{
    const registry::OpenKey key(root, keyPath, registry::KEY_ALL_ACCESS, registry::OpenKey::Create);
    if (!key.isOpen())
        refused(QStringLiteral("create"), keyPath, key.status());
    // The write runs only once the key is open, and its message names the value, so a refused
    // value reads apart from a refused key.
    if (const long status = write(key.handle()); status != registry::ERROR_SUCCESS)
        refused(QStringLiteral("write %1 in").arg(name), keyPath, status);
}

}  // namespace

void storeValue(registry::Hkey root, const QString& keyPath, const QString& name, std::uint32_t type,
                const QByteArray& data)
{
    writeInKey(root, keyPath, name, [&](registry::Hkey key) { return registry::setValue(key, name, type, data); });
}

void storeText(registry::Hkey root, const QString& keyPath, const QString& name, std::uint32_t type,
               const QString& text)
{
    writeInKey(root, keyPath, name, [&](registry::Hkey key) { return registry::setText(key, name, type, text); });
}

bool keyExists(registry::Hkey root, const QString& keyPath)
{
    // Opens for reading without Create, so asking whether a key is there never makes it.
    return registry::OpenKey(root, keyPath, registry::KEY_READ).isOpen();
}

std::optional<std::pair<std::uint32_t, QByteArray>> storedValue(registry::Hkey root, const QString& keyPath,
                                                                const QString& name)
{
    const registry::OpenKey key(root, keyPath, registry::KEY_READ);
    std::uint32_t type = registry::REG_NONE;
    QByteArray data;
    // A missing key and a missing value both give nullopt; the caller cannot tell them apart.
    if (!key.isOpen() || registry::queryValue(key.handle(), name, &type, &data) != registry::ERROR_SUCCESS)
        return std::nullopt;
    return std::pair {type, data};
}

}  // namespace testing_support
