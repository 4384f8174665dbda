// Host file names that are not UTF-8: reached through a link that Qt can name.

#include "platform/fs/HostNames.h"

#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using testing_support::TestEnvironment;

// A file under a host name of bytes, removed at the end: the test folder's removal, by Qt,
// cannot name it.
struct HostFile {
    // The name is passed to fopen as raw bytes, since Qt would decode it; if opening fails, no
    // file is made and later reads show the placeholder.
    HostFile(QByteArray hostName, const char* content) : name(std::move(hostName))
    {
        std::FILE* file = std::fopen(name.constData(), "w");
        if (file) {
            std::fputs(content, file);
            std::fclose(file);
        }
    }
    // The file is removed by its bytes as well, and with copying deleted this happens exactly
    // once.
    ~HostFile() { ::unlink(name.constData()); }
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;
    QByteArray name;
};

// A fixed placeholder on failure makes a missed open show plainly in the EXPECT message instead of
// looking like empty content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot be read)");
}

class HostNames : public ::testing::Test {
protected:
    // The folder handed to nameOfHostFile for its links; the tests check whether it gets made.
    QString links() const { return env.root() + "/links"; }
    TestEnvironment env;
};

}  // namespace

TEST_F(HostNames, ANameQtCarriesIsUsedAsItIsAndNoLinkIsMade)
{
    const QString name = env.writeFile(env.root() + QStringLiteral(u"/Caf\u00e9.zdm"), "form");
    // A name that survives Qt's encoding comes back unchanged, and the links folder is never
    // created.
    EXPECT_EQ(fs::nameOfHostFile(QFile::encodeName(name), links()), name);
    EXPECT_FALSE(QFileInfo::exists(links()));
    EXPECT_FALSE(fs::isLinkToUnnameableFile(name));
}

TEST_F(HostNames, ANameThatIsNotUtf8IsReachedThroughOneLinkNamedAsQtDecodesIt)
{
    const HostFile file(QFile::encodeName(env.root()) + "/\xff\xfe-caf\xe9.zdm", "form");
    const QByteArray& hostName = file.name;
    const QString name = fs::nameOfHostFile(hostName, links());
    ASSERT_TRUE(name.startsWith(links() + u'/')) << name.toStdString();
    EXPECT_EQ(QFileInfo(name).fileName(), QFile::decodeName("\xff\xfe-caf\xe9.zdm"));
    EXPECT_EQ(readAll(name), "form");
    // A second call for the same bytes returns the same link instead of making another.
    EXPECT_EQ(fs::nameOfHostFile(hostName, links()), name) << "one file, one link";
    EXPECT_TRUE(fs::isLinkToUnnameableFile(name));
    // 0x0077 masks QFile's group and other bits, and all of them must be clear.
    EXPECT_EQ(QFile::permissions(links()) & 0x0077, 0) << "nobody else may enter";

    // Relative to the current folder.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(env.root()));
    // A relative byte name is resolved against the current folder, so it yields the link made
    // above; the current folder is restored before any check.
    const QString relative = fs::nameOfHostFile("\xff\xfe-caf\xe9.zdm", links());
    QDir::setCurrent(before);
    EXPECT_EQ(relative, name);
}

TEST_F(HostNames, WithoutAFolderForLinksTheNameIsQtsDecoding)
{
    // With no links folder, or one that does not exist, the answer falls back to QFile::decodeName
    // of the bytes.
    EXPECT_EQ(fs::nameOfHostFile("/x/\xff.zdm", QString()), QFile::decodeName("/x/\xff.zdm"));
    EXPECT_EQ(fs::nameOfHostFile("/x/\xff.zdm", env.root() + "/missing/links"), QFile::decodeName("/x/\xff.zdm"));
}
