#pragma once
// The registry's SQLite file: keys as a tree of rows, values as typed byte strings, names kept
// as created and matched through a folded copy (text::toUpper), so that the case rules are the
// same as the rest of the system's. A value written as text also keeps its characters. Not
// thread-safe: the caller serialises every use.
//
// Layouts: 1 kept bytes only; 2 added the characters of text values. A file of layout 1 is read
// as it is and becomes layout 2 in its first write transaction, so that a reader never changes
// the file.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>

struct sqlite3;

namespace registry {

class Statement;

class Store {
public:
    using KeyId = std::int64_t;
    static constexpr KeyId LocalMachine = 1;
    static constexpr KeyId CurrentUser = 2;

    struct Value {
        QString name;
        std::uint32_t type = 0;
        QByteArray data;
        // The characters of a value written as text; none for one written as bytes (and for
        // every value of a layout-1 file).
        std::optional<QString> text;
    };

    // Owner: the file and its folder are its user's. AllUsers: the machine's store, made
    // readable by every user (mode 0644 in a folder of mode 0755, kept in rollback-journal mode,
    // which a reader without write rights can read); opened read-only by a user who may not
    // write it, and empty and read-only where it does not exist and cannot be made (a file this
    // user cannot even see, in a folder closed to the user, is a failure, not a missing file).
    enum class Sharing { Owner, AllUsers };

    // Opens (creating when absent, with its folder) the store file; throws StoreError naming it
    // when the file cannot be opened, is damaged or is not a registry store.
    Store(const QString& path, Sharing sharing);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const QString& path() const { return path_; }
    bool isReadOnly() const { return readOnly_; }

    // Runs `work` as one transaction: a write takes the write lock at once (waiting out other
    // writers up to the busy time-out) so that it never fails half-way on a lock upgrade.
    template <typename Work>
    auto transaction(bool write, Work work)
    {
        begin(write);
        try {
            followLayout(write);
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                commit();
            } else {
                auto result = work();
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

    bool keyExists(KeyId key);
    // The child key of that name: its id and its name as created.
    std::optional<std::pair<KeyId, QString>> child(KeyId parent, const QString& name);
    KeyId addChild(KeyId parent, const QString& name);
    // The key's parent and its own name as created.
    std::optional<std::pair<KeyId, QString>> parent(KeyId key);
    std::optional<QString> childAt(KeyId parent, std::uint32_t index);
    bool hasChildren(KeyId key);
    // Removes the key and its values; the caller has made sure it has no children.
    void removeKey(KeyId key);

    std::optional<Value> value(KeyId key, const QString& name);
    std::optional<Value> valueAt(KeyId key, std::uint32_t index);
    // Writes type, bytes and characters; an existing value keeps the name it was created with.
    void setValue(KeyId key, const QString& name, std::uint32_t type, const QByteArray& data,
                  const std::optional<QString>& text);
    bool removeValue(KeyId key, const QString& name);

private:
    void begin(bool write);
    void commit();
    void rollback();
    void finishStatements();
    void exec(const char* sql);
    void setJournalMode(const char* sql);
    Statement& prepare(const char* sql);
    [[noreturn]] void fail(const QString& what) const;
    void open(const QString& file, int flags);
    void ensureSchema(Sharing sharing);
    // The layout version of the file (0: a new, empty file); a layout this build does not know
    // is refused.
    std::int64_t layoutVersion();
    // Inside a transaction: takes the layout that another process may have changed meanwhile,
    // and, for a write, brings a layout-1 file to the current layout.
    void followLayout(bool write);
    bool keepsText() const;

    QString path_;
    sqlite3* db_ = nullptr;
    bool readOnly_ = false;
    std::int64_t layout_ = 0;
    std::map<const char*, std::unique_ptr<Statement>> statements_;
};

}  // namespace registry
