// The DOCUMENT argument: text as it stands, a file's bytes decoded as its XML declaration or
// byte order mark says, and the reasons a document cannot be read.

#include "platform/testing/TestEnvironment.h"
#include "update_service/DocumentArgument.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using sysrefresh::DocumentError;
using sysrefresh::readDocumentArgument;

namespace {

// Holds non-ASCII characters, so a wrong decoding changes the text and the endsWith check fails.
const QString Document = QStringLiteral("<VERSIONCHECK><LIST><VERSION>4.2.1 \u00e9\u20ac</VERSION></LIST></VERSIONCHECK>");

struct EncodingCase {
    const char* name;
    QByteArray bytes;
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class DocumentArgumentTest : public ::testing::TestWithParam<EncodingCase> {
protected:
    // A leading '@' marks the argument as a file path rather than document text. This writes the
    // bytes to a file and returns '@' followed by its path.
    QString file(const QByteArray& bytes) { return QLatin1Char('@') + env.writeFile(env.root() + QStringLiteral("/doc.xml"), bytes); }

    testing_support::TestEnvironment env;
};

// Puts an XML declaration naming the given encoding in front of the body. The body bytes must
// already be in that encoding.
QByteArray declared(const char* encoding, const QByteArray& body)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>" + body;
}

TEST_P(DocumentArgumentTest, AFilesBytesAreDecodedAsTheyDeclare)
{
    const QString text = readDocumentArgument(file(GetParam().bytes));
    // endsWith is used because the decoded text may keep the XML declaration in front of the
    // document.
    EXPECT_TRUE(text.endsWith(Document)) << GetParam().name << ": " << text.toStdString();
}

// UTF-16 little-endian with a byte order mark and no declaration, so the mark alone decides the
// decoding.
QByteArray utf16WithBom()
{
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder.encode(Document);
}

// The windows-1252 body is written as raw bytes, which match Document only when decoded as
// declared.
INSTANTIATE_TEST_SUITE_P(
    Encodings, DocumentArgumentTest,
    ::testing::Values(EncodingCase{"undeclared UTF-8", Document.toUtf8()},
                      EncodingCase{"declared UTF-8", declared("UTF-8", Document.toUtf8())},
                      EncodingCase{"windows-1252", declared("windows-1252",
                                                            "<VERSIONCHECK><LIST><VERSION>4.2.1 \xe9\x80</VERSION></LIST></VERSIONCHECK>")},
                      EncodingCase{"UTF-16 with its mark", utf16WithBom()}),
    [](const auto& info) {
        // Spaces and hyphens become underscores, giving valid test names.
        QByteArray name = info.param.name;
        name.replace(' ', '_').replace('-', '_');
        return name.toStdString();
    });

TEST(DocumentArgument, TextStandsAsGiven)
{
    // Text without a leading '@' is returned unchanged, whether it is XML, other text or empty.
    EXPECT_EQ(readDocumentArgument(Document), Document);
    EXPECT_EQ(readDocumentArgument(QStringLiteral("not XML at all")), QStringLiteral("not XML at all"));
    EXPECT_EQ(readDocumentArgument(QString()), QString());
}

struct UnreadableCase {
    const char* name;
    QByteArray bytes;
    const char* reason;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class UnreadableDocumentTest : public ::testing::TestWithParam<UnreadableCase> {};

// The test fails if no DocumentError is thrown. The reason only needs to appear somewhere in
// what().
TEST_P(UnreadableDocumentTest, AFileThatCannotBeReadSaysWhy)
{
    testing_support::TestEnvironment env;
    const QString path = env.writeFile(env.root() + QStringLiteral("/doc.xml"), GetParam().bytes);
    try {
        readDocumentArgument(QLatin1Char('@') + path);
        FAIL() << GetParam().name;
    } catch (const DocumentError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().reason), std::string::npos) << error.what();
    }
}

// An unknown declared encoding is refused by its name. Bytes that are not valid UTF-8 in a file
// with no declaration are refused as well.
INSTANTIATE_TEST_SUITE_P(
    Reasons, UnreadableDocumentTest,
    ::testing::Values(UnreadableCase{"unknown_encoding", declared("x-no-such-encoding", "<A/>"), "Encoding x-no-such-encoding is unsupported"},
                      UnreadableCase{"bad_UTF_8", QByteArray("<A>\xff\xfe</A>"), "not valid UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

// The missing file's path appears in the error message.
TEST(DocumentArgument, AMissingFileIsNamed)
{
    testing_support::TestEnvironment env;
    const QString path = env.root() + QStringLiteral("/missing.xml");
    try {
        readDocumentArgument(QLatin1Char('@') + path);
        FAIL();
    } catch (const DocumentError& error) {
        EXPECT_NE(std::string(error.what()).find(path.toStdString()), std::string::npos) << error.what();
    }
}

}  // namespace
