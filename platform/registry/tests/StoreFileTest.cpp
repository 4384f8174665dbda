#include "platform/registry/Registry.h"

#include "platform/testing/TestEnvironment.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sqlite3.h>
#include <thread>

using namespace registry;

namespace {

// The message of the StoreError that a registry call raises; empty when none is raised.
QString storeErrorOfACall()
{
    try {
        Hkey key = 0;
        createKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tandrel", KEY_ALL_ACCESS, &key);
    } catch (const StoreError& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// SQLite's default file system layer, watched for the first sleep while it is installed. A
// connection that finds a file locked sleeps through it between tries, its busy handler and the
// store's own retries alike: the first sleep shows that this process waits for a lock.
class WatchedSleep {
public:
    WatchedSleep() : real_(sqlite3_vfs_find(nullptr))
    {
        layer_.vfs = *real_;
        layer_.vfs.zName = "tandrel-watched-sleep";
        layer_.vfs.xSleep = &WatchedSleep::sleep;
        layer_.owner = this;
        sqlite3_vfs_register(&layer_.vfs, 1);
    }
    ~WatchedSleep()
    {
        sqlite3_vfs_register(real_, 1);
        sqlite3_vfs_unregister(&layer_.vfs);
    }
    WatchedSleep(const WatchedSleep&) = delete;
    WatchedSleep& operator=(const WatchedSleep&) = delete;

    bool waitForASleep(std::chrono::milliseconds bound) const
    {
        std::unique_lock lock(mutex_);
        return slept_.wait_for(lock, bound, [this] { return hasSlept_; });
    }

private:
    struct Layer {
        sqlite3_vfs vfs;   // first, so that SQLite's pointer to it is one to the layer
        WatchedSleep* owner;
    };

    static int sleep(sqlite3_vfs* vfs, int microseconds)
    {
        WatchedSleep& self = *reinterpret_cast<Layer*>(vfs)->owner;
        {
            const std::lock_guard lock(self.mutex_);
            self.hasSlept_ = true;
        }
        self.slept_.notify_all();
        return self.real_->xSleep(self.real_, microseconds);
    }

    sqlite3_vfs* real_;
    Layer layer_{};
    mutable std::mutex mutex_;
    mutable std::condition_variable slept_;
    bool hasSlept_ = false;
};

void makeDatabase(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The file is reported by name, on every call, and left exactly as it was.
void expectReportedAndKept(const testing_support::TestEnvironment& env, const char* reason)
{
    const QByteArray before = env.readFile(env.registryFile());
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QString message = storeErrorOfACall();
        EXPECT_TRUE(message.contains(env.registryFile())) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(reason))) << message.toStdString();
    }
    EXPECT_EQ(env.readFile(env.registryFile()), before);
}

TEST(StoreFile, TextFileIsReportedAndKept)
{
    testing_support::TestEnvironment env;
    env.writeFile(env.registryFile(), QByteArray(5000, 'x'));
    expectReportedAndKept(env, "damaged");
}

TEST(StoreFile, DamagedPagesAreReportedAndKept)
{
    testing_support::TestEnvironment env;
    makeDatabase(env.registryFile(), "PRAGMA page_size = 1024; PRAGMA user_version = 1;"
                                     "CREATE TABLE keys(id INTEGER PRIMARY KEY, name TEXT);"
                                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
                                     " INSERT INTO keys SELECT i, printf('%0100d', i) FROM n;");
    QByteArray bytes = env.readFile(env.registryFile());
    ASSERT_GT(bytes.size(), 8 * 1024);
    for (int i = 2 * 1024; i < 3 * 1024; ++i)
        bytes[i] = char(0xA5 ^ i);
    env.writeFile(env.registryFile(), bytes);
    expectReportedAndKept(env, "damaged");
}

TEST(StoreFile, AnotherProgramsDatabaseIsReportedAndKept)
{
    testing_support::TestEnvironment env;
    makeDatabase(env.registryFile(), "CREATE TABLE accounts(id INTEGER PRIMARY KEY, owner TEXT);"
                                     "INSERT INTO accounts(owner) VALUES ('someone');");
    expectReportedAndKept(env, "not a registry store");
}

TEST(StoreFile, UnopenableFileIsReported)
{
    testing_support::TestEnvironment env;
    const QString blocker = env.writeFile(env.root() + "/plain-file", "x");
    const QString path = blocker + "/registry.db";
    qputenv("TANDREL_REGISTRY", path.toLocal8Bit());
    const QString message = storeErrorOfACall();
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
    EXPECT_EQ(env.readFile(blocker), QByteArray("x"));
}

// Another process holds the write lock of the new file while this one makes it a store: the
// switch to write-ahead logging waits for it like every other step, instead of failing at once.
// The lock is given up only once the store is seen waiting for it.
TEST(StoreFile, ANewStoreWaitsForAnotherProcessWritingTheSameFile)
{
    const WatchedSleep watched;   // outlives the store's connection, which the environment closes
    testing_support::TestEnvironment env;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(env.registryFile().toUtf8().constData(), &other), SQLITE_OK);
    // Its commit writes the new file's first page, and so waits for this process's readers.
    sqlite3_busy_timeout(other, 15000);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([other, &watched] {
        EXPECT_TRUE(watched.waitForASleep(std::chrono::seconds(10))) << "the store never waited for the lock";
        EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
    });
    EXPECT_EQ(storeErrorOfACall(), QString());
    release.join();
    sqlite3_close(other);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(env.registryFile().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* mode = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
    sqlite3_finalize(mode);
    sqlite3_close(db);
}

TEST(StoreFile, DefaultUserStoreIsMadeUnderTheDataHome)
{
    testing_support::TestEnvironment env;
    qunsetenv("TANDREL_REGISTRY");
    qunsetenv("TANDREL_USER_REGISTRY");
    const QString expected = qEnvironmentVariable("XDG_DATA_HOME") + "/tandrel/registry.db";
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(expected).absolutePath()));
    EXPECT_EQ(storePath(HKEY_CURRENT_USER), expected);
    Hkey key = 0;
    EXPECT_EQ(createKey(HKEY_CURRENT_USER, "Software\\Tandrel", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    EXPECT_TRUE(QFileInfo(expected).isFile());
    EXPECT_FALSE(QFileInfo::exists(env.registryFile()));
    EXPECT_FALSE(QFileInfo::exists(qEnvironmentVariable("TANDREL_MACHINE_REGISTRY")));

    qunsetenv("TANDREL_MACHINE_REGISTRY");
    reconnect();
    EXPECT_EQ(storePath(HKEY_LOCAL_MACHINE), "/var/lib/tandrel/registry.db");
}

}  // namespace
