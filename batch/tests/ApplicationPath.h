#pragma once
// For the batch's tests: the product settings' ApplicationPath in the test's store, and the
// batch configuration of the client code under it, where LoadConfig looks.

#include "batch/ClientData.h"

#include "platform/registry/Registry.h"
#include "platform/testing/RegistryFixture.h"
#include "platform/testing/TestEnvironment.h"

#include <gtest/gtest.h>

namespace batch_testing {

inline void setApplicationPath(const QByteArray& path)
{
    testing_support::storeValue(registry::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Tandrel\\DE2000"),
                                QStringLiteral("ApplicationPath"), registry::REG_SZ, path);
}

// ApplicationPath C:\App and its batchconfig.xml holding `content`.
inline void writeBatchConfig(const testing_support::TestEnvironment& env, const QByteArray& content)
{
    setApplicationPath(QByteArray("C:\\App"));
    env.writeFile(env.drive('C') + QStringLiteral("/App/") + ClientData::ClientCode + QStringLiteral("/xml/batchconfig.xml"),
                  content);
}

}  // namespace batch_testing
