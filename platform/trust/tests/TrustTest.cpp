// Ed25519 keys and signatures, and the machine's trusted keys in the registry.

#include "platform/testing/RegistryFixture.h"
#include "platform/trust/Ed25519.h"
#include "platform/trust/TrustedKeys.h"

#include "platform/registry/Registry.h"
#include "platform/testing/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace trust;

namespace {

class TrustTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        signer = newPrivateKeyPem();
        ASSERT_TRUE(signer.startsWith("-----BEGIN PRIVATE KEY-----"));
    }

    static void storeValue(const QString& name, std::uint32_t type, const QByteArray& data)
    {
        testing_support::storeValue(registry::HKEY_LOCAL_MACHINE, TrustedKeysKey, name, type, data);
    }

    void trust(const QByteArray& pem, const QString& name = QStringLiteral("release"))
    {
        storeValue(name, registry::REG_SZ, toLine(publicKeyOf(pem)));
    }

    testing_support::TestEnvironment env;
    QByteArray signer;
    const QByteArray package = QByteArray("MsgBox \"hello\"\r\n") + QByteArray(1000, '\x90') + QByteArray(1, '\0');
};

TEST_F(TrustTest, SignatureOverExactBytesHoldsOnlyForThoseBytes)
{
    const QByteArray signature = sign(signer, package);
    ASSERT_EQ(signature.size(), SignatureBytes);
    const QByteArray key = publicKeyOf(signer);
    ASSERT_EQ(key.size(), PublicKeyBytes);

    EXPECT_TRUE(verify(key, package, signature));
    QByteArray tampered = package;
    tampered[5] = 'X';
    EXPECT_FALSE(verify(key, tampered, signature));
    EXPECT_FALSE(verify(key, package.left(package.size() - 1), signature));
    EXPECT_FALSE(verify(publicKeyOf(newPrivateKeyPem()), package, signature));
    EXPECT_FALSE(verify(key, package, signature.left(63)));
}

TEST_F(TrustTest, TextThatIsNoPrivateKeyGivesNothing)
{
    EXPECT_TRUE(publicKeyOf("not a key").isEmpty());
    EXPECT_TRUE(sign("not a key", package).isEmpty());
    EXPECT_TRUE(publicKeyOf(signer.left(40)).isEmpty());
}

TEST_F(TrustTest, LinesDecodeOnlyAsStrictBase64OfTheExpectedLength)
{
    const QByteArray raw = publicKeyOf(signer);
    const QByteArray line = toLine(raw);
    const struct {
        QByteArray line;
        bool decodes;
    } table[] = {
        {line, true},
        {"  " + line + "\r\n", true},
        {line + QByteArray(1, '\0'), true},        // as a REG_SZ with its terminating NUL
        {line.left(line.size() - 4), false},       // 30 bytes
        {line + "AAAA", false},                    // 35 bytes
        {"*" + line.mid(1), false},
        {"", false},
    };
    for (const auto& row : table)
        EXPECT_EQ(fromLine(row.line, PublicKeyBytes) == raw, row.decodes) << row.line.toStdString();
}

TEST_F(TrustTest, TrustedKeysAreTheKeyValuesOfTheRegistryKey)
{
    EXPECT_TRUE(trustedKeys().isEmpty());   // no key at all
    trust(signer, QStringLiteral("release"));
    const QByteArray second = newPrivateKeyPem();
    trust(second, QStringLiteral("any name at all"));
    storeValue(QStringLiteral("broken"), registry::REG_SZ, "not base64 at all");
    storeValue(QStringLiteral("short"), registry::REG_SZ, toLine(QByteArray(16, 'k')));
    storeValue(QStringLiteral("binary"), registry::REG_BINARY, toLine(publicKeyOf(newPrivateKeyPem())));

    const QList<QByteArray> keys = trustedKeys();
    ASSERT_EQ(keys.size(), 2);
    EXPECT_TRUE(keys.contains(publicKeyOf(signer)));
    EXPECT_TRUE(keys.contains(publicKeyOf(second)));
}

}  // namespace
