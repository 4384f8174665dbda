/*
 * Snapshots and restores the Version value under a client code's provider key in
 * HKEY_LOCAL_MACHINE. The constructor reads the value with its stored type, raw bytes and optional
 * text. restore writes exactly that back, or deletes the value when nothing was read.
 */
#include "update_service/SavedVersion.h"

#include "platform/registry/Registry.h"
#include "update_service/registry/UniversalFunctions.h"

namespace {

const QString VersionName = QStringLiteral("Version");

}  // namespace

SavedVersion::SavedVersion(const QString& clientCode) : clientCode_(clientCode)
{
    using namespace registry;
    const OpenKey key(HKEY_LOCAL_MACHINE, UniversalFunctions::ProviderKey(clientCode), KEY_QUERY_VALUE);
    // A key that cannot be opened and a failed query both count as no value, so restore will
    // delete.
    existed_ = key.isOpen() && queryStoredValue(key.handle(), VersionName, &type_, &data_, &text_) == ERROR_SUCCESS;
}

QString SavedVersion::restore() const
{
    using namespace registry;
    const QString keyPath = UniversalFunctions::ProviderKey(clientCode_);
    const OpenKey key(HKEY_LOCAL_MACHINE, keyPath, KEY_SET_VALUE);
    // When the key cannot be opened, its open status becomes the reported error.
    long status = key.status();
    if (key.isOpen()) {
        if (!existed_)
            status = deleteValue(key.handle(), VersionName);
        else
            status = text_ ? setText(key.handle(), VersionName, type_, *text_) : setValue(key.handle(), VersionName, type_, data_);
    }
    // Deleting a value that is already absent counts as restored.
    if (status == ERROR_SUCCESS || (!existed_ && status == ERROR_FILE_NOT_FOUND))
        return {};
    const QString why = status == ERROR_ACCESS_DENIED ? accessDeniedText(HKEY_LOCAL_MACHINE) : QStringLiteral("error %1").arg(status);
    return QStringLiteral("the Version of HKEY_LOCAL_MACHINE\\%1 cannot be put back as it was before the installation (%2)")
        .arg(keyPath, why);
}
