// A store file of the first layout, which kept the bytes of values only, as earlier builds made it.

#include "platform/registry/TextValues.h"

#include "platform/testing/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace registry;

namespace {

// A host path with non-ASCII characters, stored in the file system's encoding and read back with
// StoredBytes::HostPath.
const QString kPath = QStringLiteral(u"/opt/\u0416\u043b\u0438\u0431/libthing.so");
const QString kCyrillic = QStringLiteral(u"\u041f\u0440\u0438\u0432\u0435\u0442");

class Database {
public:
    // Opens the file directly with SQLite, beside the registry's own connection, to build or
    // inspect it as another program would.
    explicit Database(const QString& path) { EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db_), SQLITE_OK); }
    ~Database() { sqlite3_close(db_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void run(const char* sql)
    {
        EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    }
    void insertValue(std::int64_t key, const char* name, std::uint32_t type, const QByteArray& data)
    {
        sqlite3_stmt* insert = nullptr;
        // The folded column gets SQLite's upper(), which folds ASCII letters only; every name used
        // here is ASCII.
        ASSERT_EQ(sqlite3_prepare_v2(db_, "INSERT INTO vals VALUES (?, ?, upper(?), ?, ?)", -1, &insert, nullptr), SQLITE_OK);
        sqlite3_bind_int64(insert, 1, key);
        sqlite3_bind_text(insert, 2, name, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, name, -1, SQLITE_STATIC);
        sqlite3_bind_int64(insert, 4, type);
        // SQLITE_TRANSIENT makes SQLite copy the bytes at bind time; the static names only need to
        // last until the step.
        sqlite3_bind_blob(insert, 5, data.constData(), int(data.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db_);
        sqlite3_finalize(insert);
    }
    std::int64_t userVersion()
    {
        sqlite3_stmt* version = nullptr;
        // The layout version is kept in SQLite's user_version header field.
        EXPECT_EQ(sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &version, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_step(version), SQLITE_ROW);
        const std::int64_t found = sqlite3_column_int64(version, 0);
        sqlite3_finalize(version);
        return found;
    }

private:
    sqlite3* db_ = nullptr;
};

// HKLM\SOFTWARE\Tandrel with an ANSI text, a host path in the file system's encoding and a number.
void makeFirstLayoutStore(const QString& file)
{
    Database db(file);
    // Layout 1 as earlier builds made it: vals has no text column and user_version is 1.
    db.run("PRAGMA journal_mode=WAL;"
           "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
           " name TEXT NOT NULL, folded TEXT NOT NULL, UNIQUE(parent, folded));"
           "CREATE TABLE vals(key INTEGER NOT NULL, name TEXT NOT NULL, folded TEXT NOT NULL,"
           " type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(key, folded)) WITHOUT ROWID;"
           "INSERT INTO keys(id, parent, name, folded) VALUES"
           " (1, 0, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'), (2, 0, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'),"
           " (3, 1, 'SOFTWARE', 'SOFTWARE'), (4, 3, 'Tandrel', 'TANDREL');"
           "PRAGMA user_version = 1;");
    // Each value has bytes only, so reading must decode them: ANSI text with a NUL, the host
    // path's encoded bytes with a NUL, and a four-byte number.
    db.insertValue(4, "Owner", REG_SZ, QByteArray("Jos\xe9\0", 5));
    db.insertValue(4, "Server", REG_SZ, QFile::encodeName(kPath) + '\0');
    db.insertValue(4, "Count", REG_DWORD, QByteArray("\x2a\0\0\0", 4));
}

struct Expected {
    const char* name;
    std::uint32_t type;
    QByteArray bytes;
    StoredBytes read;
    QString text;
};

void expectFirstLayoutValues()
{
    const OpenKey key(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tandrel", KEY_READ);
    ASSERT_TRUE(key.isOpen());
    // Count is read as text too: its bytes read as ANSI, with the final NULs stripped by
    // queryString, give the one character shown.
    const Expected table[] = {
        {"Owner", REG_SZ, QByteArray("Jos\xe9\0", 5), StoredBytes::Ansi, QStringLiteral(u"Jos\u00e9")},
        {"Server", REG_SZ, QFile::encodeName(kPath) + '\0', StoredBytes::HostPath, kPath},
        {"Count", REG_DWORD, QByteArray("\x2a\0\0\0", 4), StoredBytes::Ansi, QStringLiteral("*")},
    };
    for (const Expected& row : table) {
        std::uint32_t type = 0;
        QByteArray bytes;
        // Seeded with a value so the check shows that queryStoredValue clears the characters
        // rather than leaving them as they were.
        std::optional<QString> characters = QStringLiteral("stale");
        ASSERT_EQ(queryStoredValue(key.handle(), row.name, &type, &bytes, &characters), ERROR_SUCCESS) << row.name;
        EXPECT_EQ(type, row.type) << row.name;
        EXPECT_EQ(bytes, row.bytes) << row.name;
        // A layout-1 file keeps no characters, so every value comes back without them.
        EXPECT_EQ(characters, std::nullopt) << row.name;
        QString text;
        ASSERT_EQ(queryString(key.handle(), row.name, nullptr, &text, row.read), ERROR_SUCCESS) << row.name;
        EXPECT_EQ(text, row.text) << row.name;
    }
}

TEST(FirstLayoutStore, IsReadAsItIsAndLeftUnchangedByReaders)
{
    testing_support::TestEnvironment env;
    makeFirstLayoutStore(env.registryFile());
    expectFirstLayoutValues();
    reconnect();
    // Checked through a separate connection after reconnect closes the registry's own: reading
    // left the file at layout 1.
    EXPECT_EQ(Database(env.registryFile()).userVersion(), 1);
}

TEST(FirstLayoutStore, TakesTheNewLayoutWithItsFirstWriteAndLosesNothing)
{
    testing_support::TestEnvironment env;
    makeFirstLayoutStore(env.registryFile());
    {
        const OpenKey key(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tandrel", KEY_ALL_ACCESS);
        // The first write moves the file to layout 2 within that write's transaction.
        ASSERT_EQ(setString(key.handle(), "Greeting", REG_SZ, kCyrillic), ERROR_SUCCESS);
    }
    reconnect();
    EXPECT_EQ(Database(env.registryFile()).userVersion(), 2);
    // Values written under layout 1 still come back with their bytes and no characters.
    expectFirstLayoutValues();
    const OpenKey key(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tandrel", KEY_READ);
    QString text;
    ASSERT_EQ(queryString(key.handle(), "Greeting", nullptr, &text), ERROR_SUCCESS);
    // Characters written under layout 2 come back exactly.
    EXPECT_EQ(text, kCyrillic);
}

// A program that opened the store before another one wrote it for the first time sees the
// characters that the other one wrote.
TEST(FirstLayoutStore, AProgramThatOpenedItFollowsAnotherProgramsFirstWrite)
{
    testing_support::TestEnvironment env;
    makeFirstLayoutStore(env.registryFile());
    expectFirstLayoutValues();
    {
        Database other(env.registryFile());
        // Another connection makes the change a first write would: the text column, user_version
        // 2, and a row holding both bytes and characters.
        other.run("ALTER TABLE vals ADD COLUMN text TEXT; PRAGMA user_version = 2;"
                  "INSERT INTO vals VALUES (4, 'Greeting', 'GREETING', 1, x'3F3F3F3F3F3F', '\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82');");
    }
    const OpenKey key(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tandrel", KEY_READ);
    QString text;
    // queryText returns characters only when the row has them, so this shows the already-open
    // store took layout 2 at its next transaction.
    ASSERT_EQ(queryText(key.handle(), "Greeting", nullptr, &text), ERROR_SUCCESS);
    EXPECT_EQ(text, kCyrillic);
}

}  // namespace
