#pragma once
// The registry store: SQLite files shared by every program, with calls shaped like the Win32
// registry functions and answering with the same error numbers.
//
// Two stores: the machine's holds HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT (its
// SOFTWARE\Classes), $TANDREL_MACHINE_REGISTRY, else /var/lib/tandrel/registry.db; the user's
// holds HKEY_CURRENT_USER, $TANDREL_USER_REGISTRY, else $XDG_DATA_HOME/tandrel/registry.db (else
// ~/.local/share/tandrel/registry.db). $TANDREL_REGISTRY, when set, is one file for every root.
// Folders are made on demand. The machine's store is made readable by every user; a user who
// may not write it reads it, and a write (a created key, a set or deleted value, a deleted key)
// answers ERROR_ACCESS_DENIED. Where it does not exist and cannot be made, the machine is empty.
// Key and value names are case-insensitive and keep the case they were created with. Every
// write is one transaction, seen by other processes at once. A store file that cannot be opened
// or is damaged raises registry::StoreError naming the file; it is never silently replaced.
//
// Handles are process-wide and may be used from any thread; each is closed by closeKey.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <vector>

namespace registry {

using Hkey = std::uintptr_t;

inline constexpr Hkey HKEY_CLASSES_ROOT = 0x80000000;   // HKLM\SOFTWARE\Classes
inline constexpr Hkey HKEY_CURRENT_USER = 0x80000001;
inline constexpr Hkey HKEY_LOCAL_MACHINE = 0x80000002;

// Error numbers.
inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_ACCESS_DENIED = 5;
inline constexpr long ERROR_INVALID_HANDLE = 6;
inline constexpr long ERROR_INVALID_PARAMETER = 87;
inline constexpr long ERROR_MORE_DATA = 234;
inline constexpr long ERROR_NO_MORE_ITEMS = 259;
inline constexpr long ERROR_KEY_DELETED = 1018;  // the handle's key was deleted meanwhile

// Value types.
inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;

// Access rights.
inline constexpr std::uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr std::uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr std::uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr std::uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr std::uint32_t STANDARD_RIGHTS_READ = 0x20000;
inline constexpr std::uint32_t KEY_READ = 0x20019;
inline constexpr std::uint32_t KEY_WRITE = 0x20006;
inline constexpr std::uint32_t KEY_ALL_ACCESS = 0xF003F;

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Keys nest at most this deep below HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER (the classes root
// counts as two levels, SOFTWARE\Classes). A path that leads deeper is refused with
// ERROR_INVALID_PARAMETER, as a bad key path.
inline constexpr int MaxKeyDepth = 512;

// Opens an existing key (subKey may be empty: the key itself). A write through a handle opened
// without KEY_SET_VALUE fails with ERROR_ACCESS_DENIED; so does a sub-key creation without
// KEY_CREATE_SUB_KEY and an enumeration without KEY_ENUMERATE_SUB_KEYS.
long openKey(Hkey key, const QString& subKey, std::uint32_t access, Hkey* result);
// Opens a key, creating it and every missing key on its path. `created`, when given, tells
// whether the last key was new.
long createKey(Hkey key, const QString& subKey, std::uint32_t access, Hkey* result,
               bool* created = nullptr);
long closeKey(Hkey key);

// A key handle held for the length of a scope: an existing key opened, or (Create) a key
// created with every missing key on its path. The handle is closed when it goes, an exception
// included, so no caller closes a key by hand.
class OpenKey {
public:
    enum Mode { Open, Create };

    OpenKey(Hkey key, const QString& subKey, std::uint32_t access, Mode mode = Open)
        : status_(mode == Create ? createKey(key, subKey, access, &handle_) : openKey(key, subKey, access, &handle_))
    {
    }
    ~OpenKey()
    {
        if (isOpen())
            closeKey(handle_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    bool isOpen() const { return status_ == ERROR_SUCCESS; }
    // The open or create call's answer.
    long status() const { return status_; }
    Hkey handle() const { return handle_; }

private:
    Hkey handle_ = 0;
    long status_;
};

// Values are typed bytes. A value written as text (setText) keeps every character besides: its
// bytes are the text in the ANSI code page, one byte for each UTF-16 unit and "?" for a unit the
// code page cannot hold, so that the byte calls see the lengths and bytes that ANSI calls see,
// while the text calls (platform/registry/TextValues.h) give back the characters as written.

// Reads a value. `data` may be null to ask for the size only. On entry *size is the capacity
// of `data`; on return it is the value's byte length. A value longer than the capacity gives
// ERROR_MORE_DATA (and the length); a missing value gives ERROR_FILE_NOT_FOUND.
long queryValue(Hkey key, const QString& name, std::uint32_t* type, char* data, std::uint32_t* size);
// Convenience form: the whole value at once.
long queryValue(Hkey key, const QString& name, std::uint32_t* type, QByteArray* data);
// The value as the store keeps it: type, bytes and, for a value written as text, its characters
// (nothing for one written as bytes).
long queryStoredValue(Hkey key, const QString& name, std::uint32_t* type, QByteArray* data,
                      std::optional<QString>* text);

// Writes a value's type and bytes exactly as given; it has no characters of its own.
long setValue(Hkey key, const QString& name, std::uint32_t type, const QByteArray& data);
// Writes a value as text (see above). A terminating NUL is the caller's, as a character.
long setText(Hkey key, const QString& name, std::uint32_t type, const QString& text);
long deleteValue(Hkey key, const QString& name);
// Deletes one key without sub-keys; a key that has sub-keys is refused with ERROR_ACCESS_DENIED.
long deleteKey(Hkey key, const QString& subKey);
// The name of the sub-key at `index` in name order (case-insensitive); ERROR_NO_MORE_ITEMS past
// the end. `capacity` counts characters including a terminating zero: a name of `capacity`
// characters or more gives ERROR_MORE_DATA.
long enumKey(Hkey key, std::uint32_t index, QString* name, std::uint32_t capacity = 256);
// Value names and types at `index` in name order; ERROR_NO_MORE_ITEMS past the end. `text` as
// for queryStoredValue.
long enumValue(Hkey key, std::uint32_t index, QString* name, std::uint32_t* type, QByteArray* data,
               std::optional<QString>* text = nullptr);

// A value as the store keeps it: its name, type and bytes, and the characters of a value written
// as text (nothing for one written as bytes).
struct StoredValue {
    QString name;
    std::uint32_t type = 0;
    QByteArray data;
    std::optional<QString> text;
};

// One key of writeKeys: made with every missing key on its path, then given its values.
struct KeyValues {
    Hkey key = 0;      // a root or an open handle
    QString subKey;
    // Each written as setText writes it when it has characters (its bytes are then their ANSI
    // form, whatever `data` holds), else as setValue writes its bytes.
    std::vector<StoredValue> values;
};

// Writes many keys and values at once, as an import does: all of them in one transaction of
// each store they reach, so that on any failure (an answer other than ERROR_SUCCESS, a
// StoreError, the process ended by a signal) nothing of them is written. Two stores commit in
// turn, the machine's first: only the user's own commit failing after it (an I/O error at that
// moment) can leave the machine's part written. `failedAt`, when given, is set to the index of
// the key that an error answer is about.
long writeKeys(const std::vector<KeyValues>& keys, std::size_t* failedAt = nullptr);

// The key's full name ("HKEY_LOCAL_MACHINE\SOFTWARE\Tandrel"), as created; empty when the key
// has been deleted meanwhile.
QString keyName(Hkey key);

// Whether two key or value names are one name to the store: equal once each character is put in
// upper case (the store matches names by that form). Anything named after a key, as a client
// code names its provider key, compares by this rule, so that what the store takes for another
// key is taken for another name everywhere.
bool sameName(QStringView a, QStringView b);

// The store file that holds a root key (named, not yet opened, when no call has reached it).
QString storePath(Hkey root = HKEY_CURRENT_USER);
// Whether this process may write the store that holds the key (a root or an open handle): false
// for a user who may not write the machine's store, whose writes there answer ERROR_ACCESS_DENIED,
// and for a handle that is not one.
bool mayWrite(Hkey key);

// ERROR_ACCESS_DENIED from a write under a key, in words: that this user may not write the
// machine's (or the user's) registry store, and which file that is, when that is the cause; else
// that the key or handle does not allow the write.
QString accessDeniedText(Hkey key);

// Closes the store and forgets every open handle: the next call opens the store that the
// environment names then. For a process that changes its environment (each test does).
void reconnect();

}  // namespace registry
