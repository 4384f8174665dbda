#include "platform/registry/Registry.h"

#include "platform/registry/Store.h"
#include "platform/text/Ansi.h"
#include "platform/text/VbString.h"

#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>

namespace registry {

namespace {

// The two stores: the machine's (HKEY_LOCAL_MACHINE and the classes root under it) and the
// user's (HKEY_CURRENT_USER). With TANDREL_REGISTRY both are one file.
enum class Place { Machine, User };

// Where a call starts: a root or an open key, with the access it was opened with. The classes
// root is the local machine's SOFTWARE\Classes, reached through `prefix`. A key's name is not
// kept but read from the store when asked for (from `nameBase`, the key that `rootName` stands
// for), so that a handle takes the same room at any depth.
struct Base {
    Place place = Place::Machine;
    Store::KeyId key = 0;
    std::uint32_t access = 0;
    QString rootName;
    Store::KeyId nameBase = 0;
    int depth = 0;   // levels below the store's root (HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER)
    QStringList prefix;
};

struct Target {
    Target(long error = ERROR_SUCCESS) : error(error) {}
    Target(const Base& base) : place(base.place), key(base.key), nameBase(base.nameBase), depth(base.depth) {}

    long error = ERROR_SUCCESS;
    Place place = Place::Machine;
    Store::KeyId key = 0;
    Store::KeyId nameBase = 0;
    int depth = 0;
    bool created = false;
};

// The process's store connections and its table of open handles. Every call holds the lock
// for its whole length, so handles may be shared between threads. A store is opened by the
// first call that reaches one of its keys.
class Registry {
public:
    static Registry& instance()
    {
        static Registry registry;
        return registry;
    }

    std::mutex mutex;

    const QString& path(Place place)
    {
        if (machinePath_.isEmpty()) {
            const QString single = qEnvironmentVariable("TANDREL_REGISTRY");
            machinePath_ = single;
            userPath_ = single;
            if (single.isEmpty()) {
                machinePath_ = qEnvironmentVariable("TANDREL_MACHINE_REGISTRY", QStringLiteral("/var/lib/tandrel/registry.db"));
                userPath_ = qEnvironmentVariable("TANDREL_USER_REGISTRY",
                                                 QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                                     + QStringLiteral("/tandrel/registry.db"));
            }
        }
        return place == Place::Machine ? machinePath_ : userPath_;
    }

    // The machine's own store is shared by every user of the machine; one file for every root is
    // private to its user, as the user's store is.
    Store& store(Place place)
    {
        std::shared_ptr<Store>& store = place == Place::Machine ? machine_ : user_;
        if (!store) {
            if (path(Place::Machine) == path(Place::User))
                machine_ = user_ = std::make_shared<Store>(path(place), Store::Sharing::Owner);
            else
                store = std::make_shared<Store>(path(place), place == Place::Machine ? Store::Sharing::AllUsers
                                                                                     : Store::Sharing::Owner);
        }
        return *store;
    }

    std::optional<Base> base(Hkey key) const
    {
        switch (key) {
        case HKEY_LOCAL_MACHINE:
            return Base{Place::Machine, Store::LocalMachine, KEY_ALL_ACCESS, QStringLiteral("HKEY_LOCAL_MACHINE"),
                        Store::LocalMachine, 0, {}};
        case HKEY_CURRENT_USER:
            return Base{Place::User, Store::CurrentUser, KEY_ALL_ACCESS, QStringLiteral("HKEY_CURRENT_USER"),
                        Store::CurrentUser, 0, {}};
        case HKEY_CLASSES_ROOT:
            return Base{Place::Machine, Store::LocalMachine, KEY_ALL_ACCESS, QStringLiteral("HKEY_CLASSES_ROOT"),
                        Store::LocalMachine, 0,
                        {QStringLiteral("SOFTWARE"), QStringLiteral("Classes")}};
        default:
            break;
        }
        const auto it = handles_.find(key);
        if (it == handles_.end())
            return std::nullopt;
        return it->second;
    }

    Hkey add(const Base& base, const Target& target, std::uint32_t access)
    {
        const Hkey handle = nextHandle_;
        nextHandle_ += 4;
        handles_.emplace(handle, Base{target.place, target.key, access, base.rootName, target.nameBase, target.depth, {}});
        return handle;
    }

    bool remove(Hkey key) { return handles_.erase(key) > 0; }

    void reset()
    {
        machinePath_.clear();
        userPath_.clear();
        machine_.reset();
        user_.reset();
        handles_.clear();  // handle numbers go on counting: an old one never names a new key
    }

private:
    QString machinePath_;
    QString userPath_;
    std::shared_ptr<Store> machine_;
    std::shared_ptr<Store> user_;
    std::map<Hkey, Base> handles_;
    Hkey nextHandle_ = 0x1000;
};

bool isPredefined(Hkey key)
{
    return key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER || key == HKEY_CLASSES_ROOT;
}

// Walks from the base along the path ("\\"-separated; empty parts are ignored), inside the
// caller's transaction. With `create`, missing keys are made, which needs KEY_CREATE_SUB_KEY.
// A key deeper than MaxKeyDepth is a bad path, refused before anything is made.
Target walk(Store& store, const Base& base, const QString& subKey, bool create)
{
    Target target(base);
    if (!store.keyExists(base.key))
        return {ERROR_KEY_DELETED};
    const QStringList parts = subKey.split(u'\\', Qt::SkipEmptyParts);
    if (base.depth + base.prefix.size() + parts.size() > MaxKeyDepth)
        return {ERROR_INVALID_PARAMETER};
    for (qsizetype i = 0; i < base.prefix.size() + parts.size(); ++i) {
        const bool ownPart = i >= base.prefix.size();
        const QString& part = ownPart ? parts[i - base.prefix.size()] : base.prefix[i];
        if (const auto found = store.child(target.key, part)) {
            target.key = found->first;
        } else if (!create) {
            return {ERROR_FILE_NOT_FOUND};
        } else if (!(base.access & KEY_CREATE_SUB_KEY)) {
            return {ERROR_ACCESS_DENIED};
        } else {
            target.key = store.addChild(target.key, part);
            target.created = true;
        }
        ++target.depth;
        if (!ownPart)
            target.nameBase = target.key;
    }
    return target;
}

enum class Mode { Read, Write, Create };

// Runs one call under the lock: resolves the handle, checks the access it needs, walks to the
// key in one transaction and hands the key to `work`.
template <typename Work>
long withKey(Hkey key, const QString& subKey, std::uint32_t needed, Mode mode, Work work)
{
    Registry& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    const std::optional<Base> base = registry.base(key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    if ((base->access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    Store& store = registry.store(base->place);
    // A user who may not write the machine's store reads it, as a Windows user without rights.
    if (mode != Mode::Read && store.isReadOnly())
        return ERROR_ACCESS_DENIED;
    return store.transaction(mode != Mode::Read, [&]() -> long {
        const Target target = walk(store, *base, subKey, mode == Mode::Create);
        if (target.error != ERROR_SUCCESS)
            return target.error;
        return work(registry, store, *base, target);
    });
}

long answerValue(const std::optional<Store::Value>& value, QString* name, std::uint32_t* type, QByteArray* data,
                 std::optional<QString>* text)
{
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    if (name)
        *name = value->name;
    if (type)
        *type = value->type;
    if (data)
        *data = value->data;
    if (text)
        *text = value->text;
    return ERROR_SUCCESS;
}

long writeValue(Hkey key, const QString& name, std::uint32_t type, const QByteArray& data,
                const std::optional<QString>& text)
{
    return withKey(key, {}, KEY_SET_VALUE, Mode::Write, [&](Registry&, Store& store, const Base&, const Target& target) {
        store.setValue(target.key, name, type, data, text);
        return ERROR_SUCCESS;
    });
}

// Runs `work` inside one write transaction of each of the stores, nested: a failure anywhere
// rolls every one of them back.
void inWriteTransactions(std::span<Store* const> stores, const std::function<void()>& work)
{
    if (stores.empty())
        return work();
    stores.front()->transaction(true, [&] { inWriteTransactions(stores.subspan(1), work); });
}

// An error answer for one key of writeKeys, thrown out of the transactions to roll them back.
struct KeyFailure {
    long error;
    std::size_t index;
};

}  // namespace

long openKey(Hkey key, const QString& subKey, std::uint32_t access, Hkey* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    return withKey(key, subKey, 0, Mode::Read, [&](Registry& registry, Store&, const Base& base, const Target& target) {
        *result = registry.add(base, target, access);
        return ERROR_SUCCESS;
    });
}

long createKey(Hkey key, const QString& subKey, std::uint32_t access, Hkey* result, bool* created)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    return withKey(key, subKey, 0, Mode::Create, [&](Registry& registry, Store&, const Base& base, const Target& target) {
        *result = registry.add(base, target, access);
        if (created)
            *created = target.created;
        return ERROR_SUCCESS;
    });
}

long closeKey(Hkey key)
{
    if (isPredefined(key))
        return ERROR_SUCCESS;
    Registry& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    return registry.remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

long queryValue(Hkey key, const QString& name, std::uint32_t* type, char* data, std::uint32_t* size)
{
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    QByteArray bytes;
    const long error = queryValue(key, name, type, &bytes);
    if (error != ERROR_SUCCESS || !size)
        return error;
    const std::uint32_t capacity = *size;
    *size = std::uint32_t(bytes.size());
    if (!data)
        return ERROR_SUCCESS;
    if (capacity < *size)
        return ERROR_MORE_DATA;
    std::copy(bytes.cbegin(), bytes.cend(), data);
    return ERROR_SUCCESS;
}

long queryValue(Hkey key, const QString& name, std::uint32_t* type, QByteArray* data)
{
    return queryStoredValue(key, name, type, data, nullptr);
}

long queryStoredValue(Hkey key, const QString& name, std::uint32_t* type, QByteArray* data, std::optional<QString>* text)
{
    return withKey(key, {}, KEY_QUERY_VALUE, Mode::Read, [&](Registry&, Store& store, const Base&, const Target& target) {
        return answerValue(store.value(target.key, name), nullptr, type, data, text);
    });
}

long setValue(Hkey key, const QString& name, std::uint32_t type, const QByteArray& data)
{
    return writeValue(key, name, type, data, std::nullopt);
}

long setText(Hkey key, const QString& name, std::uint32_t type, const QString& text)
{
    return writeValue(key, name, type, text::toAnsi(text), text);
}

long deleteValue(Hkey key, const QString& name)
{
    return withKey(key, {}, KEY_SET_VALUE, Mode::Write, [&](Registry&, Store& store, const Base&, const Target& target) {
        return store.removeValue(target.key, name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

long deleteKey(Hkey key, const QString& subKey)
{
    // A root, and the classes root's own key, are never deleted.
    if (isPredefined(key) && subKey.split(u'\\', Qt::SkipEmptyParts).isEmpty())
        return ERROR_ACCESS_DENIED;
    return withKey(key, subKey, 0, Mode::Write, [&](Registry&, Store& store, const Base&, const Target& target) {
        if (target.key == Store::LocalMachine || target.key == Store::CurrentUser || store.hasChildren(target.key))
            return ERROR_ACCESS_DENIED;
        store.removeKey(target.key);
        return ERROR_SUCCESS;
    });
}

long enumKey(Hkey key, std::uint32_t index, QString* name, std::uint32_t capacity)
{
    if (!name)
        return ERROR_INVALID_PARAMETER;
    return withKey(key, {}, KEY_ENUMERATE_SUB_KEYS, Mode::Read, [&](Registry&, Store& store, const Base&, const Target& target) {
        const std::optional<QString> found = store.childAt(target.key, index);
        if (!found)
            return ERROR_NO_MORE_ITEMS;
        if (std::uint32_t(found->size()) >= capacity)
            return ERROR_MORE_DATA;
        *name = *found;
        return ERROR_SUCCESS;
    });
}

long enumValue(Hkey key, std::uint32_t index, QString* name, std::uint32_t* type, QByteArray* data,
               std::optional<QString>* text)
{
    return withKey(key, {}, KEY_QUERY_VALUE, Mode::Read, [&](Registry&, Store& store, const Base&, const Target& target) {
        const long error = answerValue(store.valueAt(target.key, index), name, type, data, text);
        return error == ERROR_FILE_NOT_FOUND ? ERROR_NO_MORE_ITEMS : error;
    });
}

long writeKeys(const std::vector<KeyValues>& keys, std::size_t* failedAt)
{
    Registry& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    std::vector<Base> bases;
    std::vector<Store*> stores;
    try {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::optional<Base> base = registry.base(keys[i].key);
            if (!base)
                throw KeyFailure{ERROR_INVALID_HANDLE, i};
            Store& store = registry.store(base->place);
            if (store.isReadOnly() || !(base->access & KEY_SET_VALUE))
                throw KeyFailure{ERROR_ACCESS_DENIED, i};
            // The machine's store goes innermost, so that it commits first: its commit can be
            // refused (a reader holds its lock past the busy time-out), and the user's then rolls
            // back with it.
            if (std::find(stores.begin(), stores.end(), &store) == stores.end())
                stores.insert(base->place == Place::Machine ? stores.end() : stores.begin(), &store);
            bases.push_back(*base);
        }
        inWriteTransactions(stores, [&] {
            for (std::size_t i = 0; i < keys.size(); ++i) {
                Store& store = registry.store(bases[i].place);
                const Target target = walk(store, bases[i], keys[i].subKey, true);
                if (target.error != ERROR_SUCCESS)
                    throw KeyFailure{target.error, i};
                for (const StoredValue& value : keys[i].values)
                    store.setValue(target.key, value.name, value.type,
                                   value.text ? text::toAnsi(*value.text) : value.data, value.text);
            }
        });
    } catch (const KeyFailure& failure) {
        if (failedAt)
            *failedAt = failure.index;
        return failure.error;
    }
    return ERROR_SUCCESS;
}

QString keyName(Hkey key)
{
    Registry& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    const std::optional<Base> base = registry.base(key);
    if (!base)
        return {};
    Store& store = registry.store(base->place);
    return store.transaction(false, [&] {
        QStringList names;
        Store::KeyId at = base->key;
        for (int level = base->depth; at != base->nameBase; --level) {
            const auto parent = level > 0 ? store.parent(at) : std::nullopt;
            if (!parent)
                return QString();   // the key was deleted meanwhile
            names.prepend(parent->second);
            at = parent->first;
        }
        names.prepend(base->rootName);
        return names.join(u'\\');
    });
}

QString storePath(Hkey root)
{
    Registry& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    return registry.path(root == HKEY_CURRENT_USER ? Place::User : Place::Machine);
}

bool sameName(QStringView a, QStringView b)
{
    return text::toUpper(a) == text::toUpper(b);
}

bool mayWrite(Hkey key)
{
    Registry& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    const std::optional<Base> base = registry.base(key);
    return base && !registry.store(base->place).isReadOnly();
}

QString accessDeniedText(Hkey key)
{
    if (mayWrite(key))
        return QStringLiteral("access denied: the key does not allow it");
    Registry& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    const std::optional<Base> base = registry.base(key);
    if (!base)
        return QStringLiteral("access denied");
    return QStringLiteral("this user may not write the %1 registry store %2")
        .arg(base->place == Place::Machine ? QLatin1String("machine's") : QLatin1String("user's"), registry.path(base->place));
}

void reconnect()
{
    Registry& registry = Registry::instance();
    std::lock_guard lock(registry.mutex);
    registry.reset();
}

}  // namespace registry
