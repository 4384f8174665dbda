// The signed statement: its text, the signature file that carries it, and the one form in which
// such a file is read.

#include "platform/trust/Ed25519.h"
#include "platform/trust/SignedStatement.h"
#include "platform/trust/tests/SigningKeys.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace trust;
using namespace signing_test;

namespace {

// Every signature in this file is made with the release key.
QByteArray signer() { return releaseKey(); }

// These are the exact bytes that get signed: one line per key, each ended by LF, with a lowercase
// hex digest. A package adds client and version after the name.
TEST(SignedStatement, TheTextNamesDigestNameAndOffer)
{
    const Statement package = statementOf(Package, QStringLiteral("update-4.3.0.YRB"), QStringLiteral("Jub"),
                                          QStringLiteral("4.3.0"));
    EXPECT_EQ(statementText(package),
              "tandrel-signature 1\n"
              "sha256 " + QCryptographicHash::hash(Package, QCryptographicHash::Sha256).toHex() + "\n"
              "name update-4.3.0.YRB\n"
              "client Jub\n"
              "version 4.3.0\n");
    // With no client code and no version this is not a package, so the text stops after the name.
    const Statement player = statementOf("MZ", QStringLiteral("isetup.exe"));
    EXPECT_FALSE(player.isPackage());
    EXPECT_EQ(statementText(player),
              "tandrel-signature 1\n"
              "sha256 " + QCryptographicHash::hash("MZ", QCryptographicHash::Sha256).toHex() + "\n"
              "name isetup.exe\n");
}

// Round trip for values with blanks and parentheses, for empty data, and for non-ASCII UTF-8 in
// name and client code. Each file must read back as the same statement and the same signed bytes,
// with a signature that verifies under the release key.
TEST(SignedStatement, ASignatureFileReadsBackAsItsStatementAndSignature)
{
    for (const Statement& statement :
         {statementOf(Package, QStringLiteral("update 4.3.0 (final).brisk"), QStringLiteral("Jub"), QStringLiteral("4.3.0 beta")),
          statementOf(QByteArray(), QStringLiteral("isetup.dll")),
          statementOf(Package, QStringLiteral("mise-à-jour-€.brisk"), QStringLiteral("Öst"), QStringLiteral("1"))}) {
        SCOPED_TRACE(statement.name.toStdString());
        const QByteArray file = signatureFile(statement, signer());
        ASSERT_TRUE(file.startsWith(statementText(statement))) << file.toStdString();
        const std::optional<SignatureFile> read = readSignatureFile(file);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->statement, statement);
        EXPECT_EQ(read->signedBytes, statementText(statement));
        EXPECT_TRUE(verify(publicKeyOf(signer()), read->signedBytes, read->signature));
        // A new-form file is never taken for the old form, because the whole file is not one
        // base64 line.
        EXPECT_FALSE(isOldSignatureForm(file));
    }
}

// One statement, paired with the part of statementFault's message it should produce.
struct FaultCase {
    const char* what;
    Statement statement;
    const char* fault;   // nullptr: it can be written
};

class StatementFaults : public ::testing::TestWithParam<FaultCase> {};

// A statement that statementFault accepts must yield a signature file. One it refuses must yield
// none, since signatureFile checks statementFault before signing.
TEST_P(StatementFaults, OnlyAStatementThatReadsBackUnchangedIsWritten)
{
    const FaultCase& row = GetParam();
    const QString fault = statementFault(row.statement);
    if (!row.fault) {
        EXPECT_EQ(fault, QString());
        EXPECT_FALSE(signatureFile(row.statement, signer()).isEmpty());
        return;
    }
    EXPECT_TRUE(fault.contains(QLatin1String(row.fault))) << fault.toStdString();
    EXPECT_TRUE(signatureFile(row.statement, signer()).isEmpty());
}

// A statement over Package; client and version default to empty, which makes it a non-package.
Statement with(const QString& name, const QString& client = {}, const QString& version = {})
{
    return statementOf(Package, name, client, version);
}

// Each rule of statementFault appears once: an empty name, "/" or "\" in the name, control
// characters in each value, client and version only together, and the digest's length, alphabet
// and case. Without the control-character rule, the line feed case would write a forged signature
// line into the text.
INSTANTIATE_TEST_SUITE_P(
    Rules, StatementFaults,
    ::testing::Values(
        FaultCase{"package", with(QStringLiteral("u.brisk"), QStringLiteral("Jub"), QStringLiteral("4.3.0")), nullptr},
        FaultCase{"player_file", with(QStringLiteral("isetup.dll")), nullptr},
        FaultCase{"empty_name", with(QString()), "the name is empty"},
        FaultCase{"name_with_slash", with(QStringLiteral("player/isetup.dll")), "last part of a URL"},
        FaultCase{"name_with_backslash", with(QStringLiteral("player\\isetup.dll")), "last part of a URL"},
        FaultCase{"name_with_line_feed", with(QStringLiteral("u.brisk\nsignature x")), "the name holds a control character"},
        FaultCase{"name_with_delete", with(QStringLiteral("u\x7f.brisk")), "the name holds a control character"},
        FaultCase{"client_with_tab", with(QStringLiteral("u.brisk"), QStringLiteral("J\tb"), QStringLiteral("1")),
                  "the client code holds a control character"},
        FaultCase{"version_with_carriage_return", with(QStringLiteral("u.brisk"), QStringLiteral("Jub"), QStringLiteral("1\r")),
                  "the version holds a control character"},
        FaultCase{"client_without_version", with(QStringLiteral("u.brisk"), QStringLiteral("Jub")), "both"},
        FaultCase{"version_without_client", with(QStringLiteral("u.brisk"), QString(), QStringLiteral("4.3.0")), "both"},
        FaultCase{"digest_not_hexadecimal", Statement{QByteArray(64, 'g'), QStringLiteral("u.brisk"), {}, {}}, "SHA-256"},
        FaultCase{"digest_in_capitals", Statement{QByteArray(64, 'A'), QStringLiteral("u.brisk"), {}, {}}, "SHA-256"},
        FaultCase{"digest_too_short", Statement{QByteArray(63, 'a'), QStringLiteral("u.brisk"), {}, {}}, "SHA-256"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.what); });

// Each case turns a valid package signature file into other bytes and states whether
// readSignatureFile should still accept them.
struct ReadCase {
    const char* what;
    QByteArray (*bytes)(const QByteArray& valid);   // the bytes made from a valid signature file
    bool reads;
};

class SignatureFileForms : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SignatureFileForms, OnlyTheExactFormIsASignatureFile)
{
    const ReadCase& row = GetParam();
    // A valid signature file for u.brisk, client Jub and version 4.3.0, made again for each case.
    const QByteArray valid = signatureFile(with(QStringLiteral("u.brisk"), QStringLiteral("Jub"), QStringLiteral("4.3.0")), signer());
    EXPECT_EQ(bool(readSignatureFile(row.bytes(valid))), row.reads);
}

// Takes the bytes by value, so the replacement edits a copy.
QByteArray replaced(QByteArray bytes, const QByteArray& from, const QByteArray& to) { return bytes.replace(from, to); }

// Windows line ends miss the exact first line, a repeated or unknown key makes three statement
// lines, and reordered keys put version where client must be. A blank before the signature still
// decodes but no longer equals toLine of it. too_long goes past 4096 bytes, and old_form has no
// signature line at all.
INSTANTIATE_TEST_SUITE_P(
    Rules, SignatureFileForms,
    ::testing::Values(
        ReadCase{"as_written", [](const QByteArray& v) { return v; }, true},
        ReadCase{"another_form_number", [](const QByteArray& v) { return replaced(v, "tandrel-signature 1", "tandrel-signature 2"); }, false},
        ReadCase{"no_first_line", [](const QByteArray& v) { return v.mid(v.indexOf('\n') + 1); }, false},
        ReadCase{"windows_line_ends", [](const QByteArray& v) { return replaced(v, "\n", "\r\n"); }, false},
        ReadCase{"no_last_line_end", [](const QByteArray& v) { return v.chopped(1); }, false},
        ReadCase{"text_after_the_signature", [](const QByteArray& v) { return v + "more\n"; }, false},
        ReadCase{"blank_before_the_signature", [](const QByteArray& v) { return replaced(v, "signature ", "signature  "); }, false},
        ReadCase{"no_signature_line", [](const QByteArray& v) { return v.left(v.indexOf("signature ")); }, false},
        ReadCase{"signature_cut_short", [](const QByteArray& v) { return v.chopped(5) + "\n"; }, false},
        ReadCase{"keys_in_another_order",
                 [](const QByteArray& v) { return replaced(replaced(v, "client Jub\n", ""), "version 4.3.0\n", "version 4.3.0\nclient Jub\n"); },
                 false},
        ReadCase{"version_missing", [](const QByteArray& v) { return replaced(v, "version 4.3.0\n", ""); }, false},
        ReadCase{"key_twice", [](const QByteArray& v) { return replaced(v, "name u.brisk\n", "name u.brisk\nname u.brisk\n"); }, false},
        ReadCase{"unknown_key", [](const QByteArray& v) { return replaced(v, "name u.brisk\n", "name u.brisk\nsize 12\n"); }, false},
        ReadCase{"digest_in_capitals", [](const QByteArray& v) {
                     // at is the first digest digit, seven bytes after the start of "sha256 ". The
                     // 64 digits are then uppercased, which isSha256Hex refuses.
                     const qsizetype at = v.indexOf("sha256 ") + 7;
                     return v.left(at) + v.mid(at, 64).toUpper() + v.mid(at + 64);
                 }, false},
        ReadCase{"blank_value_separator_missing", [](const QByteArray& v) { return replaced(v, "name u.brisk", "nameu.brisk"); }, false},
        ReadCase{"empty", [](const QByteArray&) { return QByteArray(); }, false},
        ReadCase{"too_long", [](const QByteArray& v) { return replaced(v, "name u.brisk", "name " + QByteArray(4096, 'u')); }, false},
        ReadCase{"old_form", [](const QByteArray&) { return toLine(sign(signer(), Package)) + "\n"; }, false}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.what); });

// The old form is recognised with or without its LF. Empty bytes, plain text and base64 of 32
// bytes are not, because the line must decode to exactly 64 bytes.
TEST(SignedStatement, TheOldFormIsOneBase64LineOfASignature)
{
    const QByteArray old = toLine(sign(signer(), Package));
    EXPECT_TRUE(isOldSignatureForm(old + "\n"));
    EXPECT_TRUE(isOldSignatureForm(old));
    EXPECT_FALSE(isOldSignatureForm(""));
    EXPECT_FALSE(isOldSignatureForm("not a signature\n"));
    EXPECT_FALSE(isOldSignatureForm(toLine(QByteArray(32, 'k'))));
}

}  // namespace
