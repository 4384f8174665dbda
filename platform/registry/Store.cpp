#include "platform/registry/Store.h"

#include "platform/registry/Registry.h"
#include "platform/text/VbString.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>

namespace registry {

namespace {

// A process that finds the store busy waits this long for the other writer to finish.
constexpr int kBusyTimeoutMs = 15000;
// How long it waits between two tries of a step that the busy handler does not cover.
constexpr int kBusyRetryMs = 10;
// The file's layout (PRAGMA user_version): 1 kept bytes only, 2 the characters of text values too.
constexpr std::int64_t kTextLayout = 2;
constexpr std::int64_t kSchemaVersion = kTextLayout;

[[noreturn]] void storeFailure(const QString& path, int code, const QString& what)
{
    const int primary = code & 0xFF;
    const QString reason = (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        ? QStringLiteral("is damaged or not a registry store (%1)").arg(what)
        : QStringLiteral("cannot be used: %1").arg(what);
    throw StoreError(QStringLiteral("registry store %1 %2").arg(path, reason).toStdString());
}

}  // namespace

// One prepared statement, reset and rebound for each use.
class Statement {
public:
    Statement(sqlite3* db, const QString& path, const char* sql) : db_(db), path_(path)
    {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
            check(sqlite3_errcode(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& start()
    {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        next_ = 1;
        return *this;
    }
    Statement& bind(std::int64_t n)
    {
        check(sqlite3_bind_int64(stmt_, next_++, n));
        return *this;
    }
    Statement& bind(const QString& s)
    {
        const QByteArray utf8 = s.toUtf8();
        check(sqlite3_bind_text(stmt_, next_++, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // The name and its folded form, by which names are matched.
    Statement& bindName(const QString& name) { return bind(name).bind(text::toUpper(name)); }
    // A missing text is NULL.
    Statement& bind(const std::optional<QString>& s)
    {
        if (s)
            return bind(*s);
        check(sqlite3_bind_null(stmt_, next_++));
        return *this;
    }
    Statement& bindBlob(const QByteArray& data)
    {
        check(data.isEmpty() ? sqlite3_bind_zeroblob(stmt_, next_++, 0)
                             : sqlite3_bind_blob(stmt_, next_++, data.constData(), int(data.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // True while there is a row to read.
    bool step()
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            check(rc);
        return false;
    }
    void run()
    {
        while (step()) {
        }
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    QString string(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                                 sqlite3_column_bytes(stmt_, column));
    }
    std::optional<QString> optionalString(int column) const
    {
        if (sqlite3_column_type(stmt_, column) == SQLITE_NULL)
            return std::nullopt;
        return string(column);
    }
    QByteArray blob(int column) const
    {
        const void* data = sqlite3_column_blob(stmt_, column);
        return QByteArray(static_cast<const char*>(data), data ? sqlite3_column_bytes(stmt_, column) : 0);
    }

private:
    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            storeFailure(path_, rc, QString::fromUtf8(sqlite3_errmsg(db_)));
    }

    sqlite3* db_;
    QString path_;
    sqlite3_stmt* stmt_ = nullptr;
    int next_ = 1;
};

Store::Store(const QString& path, Sharing sharing) : path_(path)
{
    const QFileInfo file(path);
    // A store that is there but out of this user's sight is no store yet to be made: taking it
    // for one would show an empty machine.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 && errno != ENOENT && errno != ENOTDIR)
        storeFailure(path_, SQLITE_CANTOPEN, QString::fromLocal8Bit(std::strerror(errno)));
    const bool existed = file.exists();
    if (!existed && QDir().mkpath(file.absolutePath()) && sharing == Sharing::AllUsers) {
        QFile::setPermissions(file.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                       | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                       | QFile::ExeOther);
    }
    const QFileInfo folder(file.absolutePath());
    const bool cannotMake = !existed && !(folder.isDir() && folder.isWritable());
    try {
        if (sharing == Sharing::AllUsers && cannotMake) {
            // Nothing has been installed on this machine yet, and this user may not begin.
            open(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY);
            ensureSchema(Sharing::Owner);
            readOnly_ = true;
            return;
        }
        open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        readOnly_ = sqlite3_db_readonly(db_, "main") == 1;
        if (!existed && sharing == Sharing::AllUsers) {
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        ensureSchema(sharing);
    } catch (...) {
        statements_.clear();
        sqlite3_close(db_);
        throw;
    }
}

void Store::open(const QString& file, int flags)
{
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString what = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
        storeFailure(path_, rc, what);
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

Store::~Store()
{
    statements_.clear();
    sqlite3_close(db_);
}

void Store::fail(const QString& what) const { storeFailure(path_, sqlite3_errcode(db_), what); }

void Store::exec(const char* sql)
{
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(db_)));
}

// Switching the journal mode reads the file's header and then rewrites it. SQLite does not wait
// on the busy handler for that step up from reading to writing (two such waiters would hold each
// other up), so a process meeting another one that makes the same new store at that moment is
// told "database is locked" at once. It tries again until the busy time-out has passed.
void Store::setJournalMode(const char* sql)
{
    QElapsedTimer waited;
    waited.start();
    while (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        if ((sqlite3_errcode(db_) & 0xFF) != SQLITE_BUSY || waited.hasExpired(kBusyTimeoutMs))
            fail(QString::fromUtf8(sqlite3_errmsg(db_)));
        sqlite3_sleep(kBusyRetryMs);
    }
}

Statement& Store::prepare(const char* sql)
{
    auto& slot = statements_[sql];
    if (!slot)
        slot = std::make_unique<Statement>(db_, path_, sql);
    return slot->start();
}

// A statement left on a row would keep its snapshot open beyond the transaction.
void Store::finishStatements()
{
    for (auto& [sql, statement] : statements_)
        statement->start();
}

void Store::begin(bool write) { exec(write ? "BEGIN IMMEDIATE" : "BEGIN"); }
void Store::commit()
{
    finishStatements();
    exec("COMMIT");
}
void Store::rollback()
{
    finishStatements();
    layout_ = 0;   // a layout change taken back with the rest: read it again
    if (!sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Store::ensureSchema(Sharing sharing)
{
    // Reading the header and every page's structure finds a foreign or damaged file before
    // anything is written to it.
    Statement& check = prepare("PRAGMA quick_check");
    if (!check.step() || check.string(0) != QLatin1String("ok"))
        storeFailure(path_, SQLITE_CORRUPT, check.string(0));
    finishStatements();
    // Only a file that is (or is to become) a registry store has its journal mode set: write-ahead
    // logging where its user alone reads it, a rollback journal where readers may not write.
    const bool empty = layoutVersion() == 0;
    if (readOnly_) {
        if (empty)
            storeFailure(path_, SQLITE_READONLY, QStringLiteral("it is empty and may not be written"));
        return;
    }
    setJournalMode(sharing == Sharing::AllUsers ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=WAL");
    if (!empty)
        return;
    transaction(true, [this] {
        if (layoutVersion() != 0)
            return;
        exec("CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
             " name TEXT NOT NULL, folded TEXT NOT NULL, UNIQUE(parent, folded));"
             "CREATE TABLE vals(key INTEGER NOT NULL, name TEXT NOT NULL, folded TEXT NOT NULL,"
             " type INTEGER NOT NULL, data BLOB NOT NULL, text TEXT, PRIMARY KEY(key, folded)) WITHOUT ROWID;"
             "INSERT INTO keys(id, parent, name, folded) VALUES"
             " (1, 0, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'),"
             " (2, 0, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER');"
             "PRAGMA user_version = 2;");
        layout_ = kTextLayout;
    });
}

void Store::followLayout(bool write)
{
    if (layout_ == kSchemaVersion)
        return;   // no build changes the newest layout back
    layout_ = layoutVersion();
    if (write && layout_ == 1) {
        exec("ALTER TABLE vals ADD COLUMN text TEXT; PRAGMA user_version = 2;");
        layout_ = kTextLayout;
    }
}

bool Store::keepsText() const { return layout_ >= kTextLayout; }

std::int64_t Store::layoutVersion()
{
    Statement& version = prepare("PRAGMA user_version");
    version.step();
    const std::int64_t found = version.integer(0);
    Statement& tables = prepare("SELECT count(*) FROM sqlite_schema");
    tables.step();
    const bool empty = tables.integer(0) == 0;
    finishStatements();
    if ((found >= 1 && found <= kSchemaVersion) || (found == 0 && empty))
        return found;
    storeFailure(path_, SQLITE_NOTADB, QStringLiteral("unknown layout, version %1").arg(found));
}

bool Store::keyExists(KeyId key)
{
    return prepare("SELECT 1 FROM keys WHERE id = ?").bind(key).step();
}

std::optional<std::pair<Store::KeyId, QString>> Store::child(KeyId parent, const QString& name)
{
    Statement& s = prepare("SELECT id, name FROM keys WHERE parent = ? AND folded = ?");
    if (!s.bind(parent).bind(text::toUpper(name)).step())
        return std::nullopt;
    return std::make_pair(s.integer(0), s.string(1));
}

Store::KeyId Store::addChild(KeyId parent, const QString& name)
{
    prepare("INSERT INTO keys(parent, name, folded) VALUES (?, ?, ?)").bind(parent).bindName(name).run();
    return sqlite3_last_insert_rowid(db_);
}

std::optional<std::pair<Store::KeyId, QString>> Store::parent(KeyId key)
{
    Statement& s = prepare("SELECT parent, name FROM keys WHERE id = ?");
    if (!s.bind(key).step())
        return std::nullopt;
    return std::make_pair(s.integer(0), s.string(1));
}

std::optional<QString> Store::childAt(KeyId parent, std::uint32_t index)
{
    Statement& s = prepare("SELECT name FROM keys WHERE parent = ? ORDER BY folded, name LIMIT 1 OFFSET ?");
    if (!s.bind(parent).bind(index).step())
        return std::nullopt;
    return s.string(0);
}

bool Store::hasChildren(KeyId key)
{
    return prepare("SELECT 1 FROM keys WHERE parent = ? LIMIT 1").bind(key).step();
}

void Store::removeKey(KeyId key)
{
    prepare("DELETE FROM vals WHERE key = ?").bind(key).run();
    prepare("DELETE FROM keys WHERE id = ?").bind(key).run();
}

namespace {

Store::Value valueOf(const Statement& row)
{
    return {row.string(0), std::uint32_t(row.integer(1)), row.blob(2), row.optionalString(3)};
}

}  // namespace

std::optional<Store::Value> Store::value(KeyId key, const QString& name)
{
    Statement& s = prepare(keepsText() ? "SELECT name, type, data, text FROM vals WHERE key = ? AND folded = ?"
                                       : "SELECT name, type, data, NULL FROM vals WHERE key = ? AND folded = ?");
    if (!s.bind(key).bind(text::toUpper(name)).step())
        return std::nullopt;
    return valueOf(s);
}

std::optional<Store::Value> Store::valueAt(KeyId key, std::uint32_t index)
{
    Statement& s = prepare(keepsText()
                               ? "SELECT name, type, data, text FROM vals WHERE key = ? ORDER BY folded, name LIMIT 1 OFFSET ?"
                               : "SELECT name, type, data, NULL FROM vals WHERE key = ? ORDER BY folded, name LIMIT 1 OFFSET ?");
    if (!s.bind(key).bind(index).step())
        return std::nullopt;
    return valueOf(s);
}

void Store::setValue(KeyId key, const QString& name, std::uint32_t type, const QByteArray& data,
                     const std::optional<QString>& text)
{
    prepare("INSERT INTO vals(key, name, folded, type, data, text) VALUES (?, ?, ?, ?, ?, ?)"
            " ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data, text = excluded.text")
        .bind(key).bindName(name).bind(type).bindBlob(data).bind(text).run();
}

bool Store::removeValue(KeyId key, const QString& name)
{
    prepare("DELETE FROM vals WHERE key = ? AND folded = ?").bind(key).bind(text::toUpper(name)).run();
    return sqlite3_changes(db_) > 0;
}

}  // namespace registry
