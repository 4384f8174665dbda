// A downloaded file against its signature file and the machine's trusted keys: the file is taken
// only for what a trusted key signed it as.

#include "platform/trust/Ed25519.h"
#include "platform/trust/SignatureCheck.h"
#include "platform/trust/TrustedKeys.h"

#include "platform/registry/Registry.h"
#include "platform/testing/RegistryFixture.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/trust/tests/SigningKeys.h"

#include <gtest/gtest.h>

using namespace trust;
using namespace signing_test;

namespace {

// Stores the public key of a PEM private key as one base64 REG_SZ value, where trustedKeys finds
// it.
void trustKey(const QByteArray& pem, const QString& name)
{
    testing_support::storeValue(registry::HKEY_LOCAL_MACHINE, TrustedKeysKey, name, registry::REG_SZ,
                                toLine(publicKeyOf(pem)));
}

// Builds a signature file over Package. By default it is signed with the release key for client
// Jub and version 4.3.0, which matches Offer in everything but the name.
QByteArray signedAs(const QString& name, const QString& client = QStringLiteral("Jub"),
                    const QString& version = QStringLiteral("4.3.0"), const QByteArray& key = releaseKey())
{
    return signatureFile(statementOf(Package, name, client, version), key);
}

// The package offer that most cases are checked against; its name, client code and version are all
// set.
const Expectation Offer {QStringLiteral("update-4.3.0.brisk"), QStringLiteral("Jub"), QStringLiteral("4.3.0")};

struct CheckCase {
    const char* what;
    QByteArray data;
    // This is called in the test body, so each signature file is made only when its case runs.
    QByteArray (*signature)();
    Expectation expected;
    Refusal refusal;
    const char* reason;   // a part of the reason; nullptr when trusted
};

class SignatureChecks : public ::testing::TestWithParam<CheckCase> {
protected:
    // Both keys are trusted, so a release-key signature must be accepted while another key is
    // stored as well.
    void SetUp() override
    {
        trustKey(foreignKey(), QStringLiteral("someone else"));
        trustKey(releaseKey(), QStringLiteral("release"));
    }
    // Constructed with the fixture, before SetUp stores the keys.
    testing_support::TestEnvironment env;
};

TEST_P(SignatureChecks, TheFileIsTakenOnlyForWhatItIsSignedAs)
{
    const CheckCase& row = GetParam();
    const Verdict verdict = checkSignature(row.data, row.signature(), row.expected);
    EXPECT_EQ(verdict.refusal, row.refusal) << verdict.why.toStdString();
    // A case without a reason expects trust and an empty why. Any other case must be refused with
    // a why that contains the reason.
    if (!row.reason) {
        EXPECT_TRUE(verdict.trusted());
        EXPECT_EQ(verdict.why, QString());
        return;
    }
    EXPECT_FALSE(verdict.trusted());
    EXPECT_TRUE(verdict.why.contains(QLatin1String(row.reason))) << verdict.why.toStdString();
}

// The Refusal::None cases show which differences are allowed: a client code in another case, an
// expectation with no offer, and a file signed as no package. The other cases each differ in one
// point. statement_changed_after_signing edits the text so that it now fits Offer, yet it is
// refused at the signature before its fit is compared.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignatureChecks,
    ::testing::Values(
        CheckCase{"package_as_offered", Package, [] { return signedAs(QStringLiteral("update-4.3.0.brisk")); }, Offer,
                  Refusal::None, nullptr},
        CheckCase{"client_code_in_other_case", Package, [] { return signedAs(QStringLiteral("update-4.3.0.brisk"), QStringLiteral("JUB")); },
                  Offer, Refusal::None, nullptr},
        CheckCase{"no_offer_expected", Package, [] { return signedAs(QStringLiteral("update-4.3.0.brisk")); },
                  Expectation{QStringLiteral("update-4.3.0.brisk"), {}, {}}, Refusal::None, nullptr},
        CheckCase{"player_file", Package, [] { return signatureFile(statementOf(Package, QStringLiteral("isetup.dll")), releaseKey()); },
                  Expectation{QStringLiteral("isetup.dll"), {}, {}}, Refusal::None, nullptr},
        CheckCase{"replayed_under_another_name", Package, [] { return signedAs(QStringLiteral("update-3.0.0.brisk")); }, Offer,
                  Refusal::OtherName, "it is signed as update-3.0.0.brisk"},
        CheckCase{"signed_for_another_version", Package,
                  [] { return signedAs(QStringLiteral("update-4.3.0.brisk"), QStringLiteral("Jub"), QStringLiteral("3.0.0")); }, Offer,
                  Refusal::OtherVersion, "it is signed for version 3.0.0, not 4.3.0"},
        CheckCase{"signed_for_another_client", Package,
                  [] { return signedAs(QStringLiteral("update-4.3.0.brisk"), QStringLiteral("Ost")); }, Offer,
                  Refusal::OtherClient, "it is signed for client code Ost, not Jub"},
        // KELVIN SIGN and "ub" folds to "kub" in Unicode, but the store keeps it apart from Kub.
        CheckCase{"client_code_that_only_looks_alike", Package,
                  [] { return signedAs(QStringLiteral("update-4.3.0.brisk"), QStringLiteral("Kub")); },
                  Expectation{QStringLiteral("update-4.3.0.brisk"), QStringLiteral(u"\u212Aub"), QStringLiteral("4.3.0")},
                  Refusal::OtherClient, "it is signed for client code Kub, not "},
        CheckCase{"player_file_offered_as_package", Package,
                  [] { return signatureFile(statementOf(Package, QStringLiteral("update-4.3.0.brisk")), releaseKey()); }, Offer,
                  Refusal::OtherClient, "it is signed as no update package"},
        CheckCase{"other_bytes", Package + "#", [] { return signedAs(QStringLiteral("update-4.3.0.brisk")); }, Offer,
                  Refusal::OtherBytes, "another SHA-256"},
        CheckCase{"untrusted_key", Package,
                  [] { return signedAs(QStringLiteral("update-4.3.0.brisk"), QStringLiteral("Jub"), QStringLiteral("4.3.0"), newPrivateKeyPem()); },
                  Offer, Refusal::Untrusted, "no key that this machine trusts"},
        CheckCase{"statement_changed_after_signing", Package,
                  [] { return signedAs(QStringLiteral("update-3.0.0.brisk")).replace("update-3.0.0", "update-4.3.0"); }, Offer,
                  Refusal::Untrusted, "its signature does not hold"},
        CheckCase{"old_form", Package, [] { return toLine(sign(releaseKey(), Package)) + "\n"; }, Offer, Refusal::OldForm,
                  "sign it again with tandrel-sign sign (docs/update-packages.md)"},
        CheckCase{"garbage", Package, [] { return QByteArray("not a signature\n"); }, Offer, Refusal::NoSignature,
                  "holds no signature"},
        CheckCase{"empty", Package, [] { return QByteArray(); }, Offer, Refusal::NoSignature, "holds no signature"}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.what); });

// No key is stored in this environment, so trustedKeys finds none. The verdict has no statement
// even though the release key signed the file.
TEST(SignatureCheck, NoTrustedKeyTrustsNothing)
{
    testing_support::TestEnvironment env;
    const Verdict verdict = checkSignature(Package, signedAs(Offer.name), Offer);
    EXPECT_EQ(verdict.refusal, Refusal::Untrusted);
    EXPECT_FALSE(verdict.statement);
}

// The file is signed for version 3.0.0 while 4.3.0 is expected. It is refused as OtherVersion, yet
// the statement comes back because a trusted key signed it.
TEST(SignatureCheck, ATrustedStatementIsGivenBackAlsoWhenItDoesNotFit)
{
    testing_support::TestEnvironment env;
    trustKey(releaseKey(), QStringLiteral("release"));
    const Verdict verdict = checkSignature(Package, signedAs(Offer.name, QStringLiteral("Jub"), QStringLiteral("3.0.0")), Offer);
    ASSERT_TRUE(verdict.statement);
    EXPECT_EQ(verdict.statement->version, QStringLiteral("3.0.0"));
    EXPECT_EQ(verdict.statement->name, Offer.name);
}

// With no .sig file, the reason names the signature path, because the data file opened and the
// signature file did not. A missing data file fails before the signature is opened.
TEST(SignatureCheck, AFileIsCheckedThroughTheSignatureFileBesideIt)
{
    testing_support::TestEnvironment env;
    trustKey(releaseKey(), QStringLiteral("release"));
    const Expectation player {QStringLiteral("isetup.dll"), {}, {}};
    const QString file = env.writeFile(env.root() + QStringLiteral("/isetup.dll"), Package);
    EXPECT_EQ(checkSignedFile(file, player).refusal, Refusal::NoSignature);   // no signature file
    EXPECT_TRUE(checkSignedFile(file, player).why.contains(file + SignatureSuffix));

    const QByteArray signature = signatureFile(statementOf(Package, player.name), releaseKey());
    env.writeFile(file + SignatureSuffix, signature);
    EXPECT_TRUE(checkSignedFile(file, player).trusted());

    // The read stops at MaxSignatureFileBytes + 1 bytes, which is over the limit, so neither the
    // old form nor the new one is recognised.
    env.writeFile(file + SignatureSuffix, signature + QByteArray(MaxSignatureFileBytes, 'A'));   // and more
    EXPECT_EQ(checkSignedFile(file, player).refusal, Refusal::NoSignature);
    env.writeFile(file + SignatureSuffix, signature);
    // The .sig file is restored first, so the only difference left is the data's SHA-256.
    env.writeFile(file, Package + "#");
    EXPECT_EQ(checkSignedFile(file, player).refusal, Refusal::OtherBytes);
    EXPECT_EQ(checkSignedFile(env.root() + QStringLiteral("/missing.dll"), player).refusal, Refusal::NoSignature);
}

}  // namespace
