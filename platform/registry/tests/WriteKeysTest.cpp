// Writing many keys at once, as an import does: all of them, in one transaction of each store,
// or on any failure nothing, in the machine's store and the user's alike.

#include "platform/registry/Registry.h"

#include "platform/testing/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace registry;

namespace {

const QString kProduct = QStringLiteral("SOFTWARE\\Tandrel\\DE2000");

class WriteKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        qunsetenv("TANDREL_REGISTRY");
        qputenv("TANDREL_USER_REGISTRY", (env.root() + QStringLiteral("/home/registry.db")).toLocal8Bit());
        reconnect();
        const OpenKey key(HKEY_LOCAL_MACHINE, kProduct, KEY_ALL_ACCESS, OpenKey::Create);
        ASSERT_EQ(setValue(key.handle(), QStringLiteral("Kept"), REG_SZ, "before"), ERROR_SUCCESS);
    }

    // A value's type and bytes, and its characters when it has them; "missing" when it is not there.
    static QString stored(Hkey root, const QString& path, const QString& name)
    {
        const OpenKey key(root, path, KEY_READ);
        std::uint32_t type = 0;
        QByteArray data;
        std::optional<QString> text;
        if (!key.isOpen() || queryStoredValue(key.handle(), name, &type, &data, &text) != ERROR_SUCCESS)
            return QStringLiteral("missing");
        return QStringLiteral("%1 %2 %3").arg(type).arg(QString::fromLatin1(data.toHex()), text.value_or(u"-"_qs));
    }

    testing_support::TestEnvironment env;
};

// Keys in both stores and the classes root, values as text and as bytes, an existing value
// overwritten: everything is there afterwards.
TEST_F(WriteKeys, WritesEveryKeyAndValue)
{
    const std::vector<KeyValues> keys{
        {HKEY_LOCAL_MACHINE, kProduct, {{u"Kept"_qs, REG_SZ, {}, u"after\u20AC"_qs}, {u"Count"_qs, REG_DWORD, QByteArray(4, '\1'), {}}}},
        {HKEY_CLASSES_ROOT, u"Tandrel.Thing\\CLSID"_qs, {}},
        {HKEY_CURRENT_USER, u"Software\\Tandrel"_qs, {{QString(), REG_BINARY, "\xFF", {}}}},
    };
    std::size_t failedAt = 99;
    ASSERT_EQ(writeKeys(keys, &failedAt), ERROR_SUCCESS);
    EXPECT_EQ(failedAt, 99u);
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, kProduct, u"Kept"_qs), u"1 616674657280 after\u20AC"_qs);
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, kProduct, u"Count"_qs), u"4 01010101 -"_qs);
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes\\Tandrel.Thing\\CLSID"_qs, u"none"_qs), u"missing"_qs);
    const OpenKey made(HKEY_CLASSES_ROOT, u"Tandrel.Thing\\CLSID"_qs, KEY_READ);
    EXPECT_TRUE(made.isOpen());
    EXPECT_EQ(stored(HKEY_CURRENT_USER, u"Software\\Tandrel"_qs, QString()), u"3 ff -"_qs);
}

// The machine's store refuses its commit while a reader holds it past the busy time-out: the
// user's store, whose key came after, keeps nothing of the batch either.
TEST_F(WriteKeys, AMachineStoreThatCannotCommitLeavesTheUsersStoreAsItWas)
{
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(storePath(HKEY_LOCAL_MACHINE).toUtf8().constData(), &reader, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::vector<KeyValues> keys{
        {HKEY_LOCAL_MACHINE, kProduct, {{u"New"_qs, REG_SZ, "new", {}}}},
        {HKEY_CURRENT_USER, u"Software\\Tandrel"_qs, {{u"New"_qs, REG_SZ, "new", {}}}},
    };
    EXPECT_THROW(writeKeys(keys), StoreError);
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    EXPECT_FALSE(OpenKey(HKEY_CURRENT_USER, u"Software\\Tandrel"_qs, KEY_READ).isOpen());
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, kProduct, u"New"_qs), u"missing"_qs);
}

struct FailingBatch {
    const char* name;
    Hkey lastKey;        // the root of the last key of the batch
    QString lastPath;    // its path, which fails
    long error;
    friend void PrintTo(const FailingBatch& f, std::ostream* os) { *os << f.name; }
};

class WriteKeysFailing : public WriteKeys, public ::testing::WithParamInterface<FailingBatch> {};

// A batch whose last key fails writes nothing in either store: the keys before it are not
// made, the value they would overwrite keeps its old bytes, and the answer names the key.
TEST_P(WriteKeysFailing, WritesNothing)
{
    const std::vector<KeyValues> keys{
        {HKEY_LOCAL_MACHINE, kProduct, {{u"Kept"_qs, REG_SZ, "after", {}}, {u"New"_qs, REG_SZ, "new", {}}}},
        {HKEY_CURRENT_USER, u"Software\\Tandrel"_qs, {{u"New"_qs, REG_SZ, "new", {}}}},
        {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Other"_qs, {{u"New"_qs, REG_SZ, "new", {}}}},
        {GetParam().lastKey, GetParam().lastPath, {{u"New"_qs, REG_SZ, "new", {}}}},
    };
    std::size_t failedAt = 99;
    EXPECT_EQ(writeKeys(keys, &failedAt), GetParam().error);
    EXPECT_EQ(failedAt, 3u);
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, kProduct, u"Kept"_qs), u"1 6265666f7265 -"_qs);
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, kProduct, u"New"_qs), u"missing"_qs);
    EXPECT_FALSE(OpenKey(HKEY_CURRENT_USER, u"Software\\Tandrel"_qs, KEY_READ).isOpen());
    EXPECT_FALSE(OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Other"_qs, KEY_READ).isOpen());
}

INSTANTIATE_TEST_SUITE_P(Table, WriteKeysFailing, ::testing::Values(
    FailingBatch{"too_deep", HKEY_CURRENT_USER, QStringList(MaxKeyDepth + 1, u"k"_qs).join(u'\\'), ERROR_INVALID_PARAMETER},
    FailingBatch{"no_such_handle", 0x4242, u"Software"_qs, ERROR_INVALID_HANDLE}),
    [](const ::testing::TestParamInfo<FailingBatch>& info) { return std::string(info.param.name); });

}  // namespace
