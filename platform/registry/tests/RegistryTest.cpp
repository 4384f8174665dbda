/*
 * Checks the registry calls against the store of a per-test environment: creating, opening and
 * closing keys, writing, reading and deleting values, and enumerating, each by the Win32 error
 * number it returns. The fixture keeps a testing_support::TestEnvironment for the whole test and
 * offers create and open helpers that record a failure but still hand back the handle.
 * Table-driven steps run in order and share state captured by reference, so a later step relies on
 * what an earlier one did, such as value "X" being written before it is queried and deleted.
 * Further tests cover case-insensitive names, the depth limit, empty path parts, the classes root,
 * threads sharing one handle and two child processes writing at once.
 */
#include "platform/registry/Registry.h"

#include "platform/testing/TestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>
#include <functional>
#include <thread>
#include <vector>

using namespace registry;

namespace {

// Mixed-case path; tests also reach parts of it with other casings, such as "software\\TANDREL".
const QString kProduct = QStringLiteral("SOFTWARE\\Tandrel\\DE2000");

class Registry : public ::testing::Test {
protected:
    testing_support::TestEnvironment env;

    // Records a non-fatal failure naming the path and returns the handle anyway, still 0 if
    // creation failed, so the test goes on; access defaults to KEY_ALL_ACCESS.
    Hkey create(Hkey root, const QString& path, std::uint32_t access = KEY_ALL_ACCESS)
    {
        Hkey key = 0;
        EXPECT_EQ(createKey(root, path, access, &key), ERROR_SUCCESS) << path.toStdString();
        return key;
    }
    // Same as create, but opens only an existing key and the access must be given.
    Hkey open(Hkey root, const QString& path, std::uint32_t access)
    {
        Hkey key = 0;
        EXPECT_EQ(openKey(root, path, access, &key), ERROR_SUCCESS) << path.toStdString();
        return key;
    }
};

// One row of a step table: a label printed on mismatch, a call run only when its turn comes, and
// the result it must give; results that are not error numbers, such as a flag or a size, are cast
// to long so they are checked the same way.
struct Step {
    const char* what;
    std::function<long()> call;
    long expected;
};

// Runs every step once, in the given order; a failing step does not stop the rest, which then may
// see state the earlier step did not leave.
void runSteps(const std::vector<Step>& steps)
{
    for (const Step& step : steps)
        EXPECT_EQ(step.call(), step.expected) << step.what;
}

TEST_F(Registry, CallsAnswerWithWin32ErrorNumbers)
{
    Hkey key = 0;
    bool created = false;
    // The product key is created first so that the three handles below, each with different access
    // rights, all open one existing key.
    const Hkey product = create(HKEY_LOCAL_MACHINE, kProduct);
    const Hkey reader = open(HKEY_LOCAL_MACHINE, kProduct, KEY_READ);
    const Hkey writer = open(HKEY_LOCAL_MACHINE, kProduct, KEY_SET_VALUE);
    const Hkey queryOnly = open(HKEY_LOCAL_MACHINE, kProduct, KEY_QUERY_VALUE);
    // Eight bytes, enough for both the 2-byte and the 3-byte queries below.
    char buffer[8] = {};
    std::uint32_t size = 0;
    std::uint32_t type = 0;
    QString name;
    // Names match without regard to case, so "x" finds "X". An empty path through reader opens the
    // key itself and needs no KEY_CREATE_SUB_KEY. The root's single sub-key is SOFTWARE, 8
    // characters: a name buffer of 8 gives ERROR_MORE_DATA and one of 9 succeeds. Closing a handle
    // twice is refused, while closing a root succeeds.
    runSteps({
        {"open a missing key", [&] { return openKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nobody", KEY_READ, &key); }, ERROR_FILE_NOT_FOUND},
        {"open without a result", [&] { return openKey(HKEY_LOCAL_MACHINE, kProduct, KEY_READ, nullptr); }, ERROR_INVALID_PARAMETER},
        {"open under a bad handle", [&] { return openKey(0x4242, "", KEY_READ, &key); }, ERROR_INVALID_HANDLE},
        {"create an existing key", [&] { return createKey(HKEY_LOCAL_MACHINE, "software\\TANDREL", KEY_READ, &key, &created); }, ERROR_SUCCESS},
        {"  ... is not new", [&] { return long(created); }, 0},
        {"create a new key", [&] { return createKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tandrel\\New", KEY_READ, &key, &created); }, ERROR_SUCCESS},
        {"  ... is new", [&] { return long(created); }, 1},
        {"create under a key without KEY_CREATE_SUB_KEY", [&] { return createKey(reader, "Sub", KEY_READ, &key); }, ERROR_ACCESS_DENIED},
        {"  ... but opening an existing key through it works", [&] { return createKey(reader, "", KEY_READ, &key); }, ERROR_SUCCESS},
        {"set through a read handle", [&] { return setValue(reader, "X", REG_SZ, "1"); }, ERROR_ACCESS_DENIED},
        {"set through a write handle", [&] { return setValue(writer, "X", REG_SZ, "abc"); }, ERROR_SUCCESS},
        {"query through a write-only handle", [&] { return queryValue(writer, "X", &type, nullptr, &size); }, ERROR_ACCESS_DENIED},
        {"delete a value through a read handle", [&] { return deleteValue(reader, "X"); }, ERROR_ACCESS_DENIED},
        {"enumerate through a query-only handle", [&] { return enumKey(queryOnly, 0, &name); }, ERROR_ACCESS_DENIED},
        {"query the size only", [&] { size = 0; return queryValue(reader, "x", &type, nullptr, &size); }, ERROR_SUCCESS},
        {"  ... gives the length", [&] { return long(size); }, 3},
        {"query into a small buffer", [&] { size = 2; return queryValue(reader, "X", &type, buffer, &size); }, ERROR_MORE_DATA},
        {"  ... gives the length needed", [&] { return long(size); }, 3},
        {"query into an exact buffer", [&] { size = 3; return queryValue(reader, "X", &type, buffer, &size); }, ERROR_SUCCESS},
        {"  ... gives the type", [&] { return long(type); }, REG_SZ},
        {"query with a buffer but no size", [&] { return queryValue(reader, "X", &type, buffer, nullptr); }, ERROR_INVALID_PARAMETER},
        {"query a missing value", [&] { return queryValue(reader, "Y", &type, buffer, &size); }, ERROR_FILE_NOT_FOUND},
        {"delete a missing value", [&] { return deleteValue(product, "Y"); }, ERROR_FILE_NOT_FOUND},
        {"delete a value", [&] { return deleteValue(product, "x"); }, ERROR_SUCCESS},
        {"  ... it is gone", [&] { return queryValue(reader, "X", &type, nullptr, nullptr); }, ERROR_FILE_NOT_FOUND},
        {"delete a key that has sub-keys", [&] { return deleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tandrel"); }, ERROR_ACCESS_DENIED},
        {"delete a missing key", [&] { return deleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nobody"); }, ERROR_FILE_NOT_FOUND},
        {"delete a root", [&] { return deleteKey(HKEY_LOCAL_MACHINE, ""); }, ERROR_ACCESS_DENIED},
        {"delete the classes root", [&] { return deleteKey(HKEY_CLASSES_ROOT, "\\"); }, ERROR_ACCESS_DENIED},
        {"enumerate the first sub-key", [&] { return enumKey(HKEY_LOCAL_MACHINE, 0, &name); }, ERROR_SUCCESS},
        {"enumerate past the end", [&] { return enumKey(HKEY_LOCAL_MACHINE, 1, &name); }, ERROR_NO_MORE_ITEMS},
        {"enumerate into a short name buffer", [&] { return enumKey(HKEY_LOCAL_MACHINE, 0, &name, 8); }, ERROR_MORE_DATA},
        {"  ... a buffer one longer than the name fits", [&] { return enumKey(HKEY_LOCAL_MACHINE, 0, &name, 9); }, ERROR_SUCCESS},
        {"enumerate values past the end", [&] { return enumValue(product, 0, &name, &type, nullptr); }, ERROR_NO_MORE_ITEMS},
        {"delete a key without sub-keys", [&] { return deleteKey(HKEY_LOCAL_MACHINE, "software\\tandrel\\NEW"); }, ERROR_SUCCESS},
        {"close a handle", [&] { return closeKey(queryOnly); }, ERROR_SUCCESS},
        {"close it again", [&] { return closeKey(queryOnly); }, ERROR_INVALID_HANDLE},
        {"use a closed handle", [&] { return queryValue(queryOnly, "", &type, nullptr, nullptr); }, ERROR_INVALID_HANDLE},
        {"close a root", [&] { return closeKey(HKEY_LOCAL_MACHINE); }, ERROR_SUCCESS},
    });
    // Only three bytes are compared: the exact-buffer query had size 3 and wrote "abc".
    EXPECT_EQ(QByteArray(buffer, 3), QByteArray("abc"));
    // Expected to be the root's only sub-key, as enumerated above.
    EXPECT_EQ(name, QStringLiteral("SOFTWARE"));
}

// A handle stays bound to the key it opened: once that key is deleted, writes through it answer
// ERROR_KEY_DELETED.
TEST_F(Registry, HandleOfADeletedKey)
{
    const Hkey key = create(HKEY_CURRENT_USER, "Gone");
    ASSERT_EQ(deleteKey(HKEY_CURRENT_USER, "Gone"), ERROR_SUCCESS);
    EXPECT_EQ(setValue(key, "v", REG_SZ, "x"), ERROR_KEY_DELETED);
    create(HKEY_CURRENT_USER, "Gone");  // a new key of the same name is another key
    EXPECT_EQ(setValue(key, "v", REG_SZ, "x"), ERROR_KEY_DELETED);
}

// OpenKey holds a handle with exactly the access asked for and closes it when destroyed; a path it
// cannot open leaves it not open instead of raising.
TEST_F(Registry, OpenKeyClosesItsHandleWhenItGoes)
{
    create(HKEY_LOCAL_MACHINE, kProduct);
    Hkey handle = 0;
    {
        const OpenKey key(HKEY_LOCAL_MACHINE, kProduct, KEY_SET_VALUE);
        ASSERT_TRUE(key.isOpen());
        handle = key.handle();
        EXPECT_EQ(setValue(handle, "v", REG_SZ, "x"), ERROR_SUCCESS);
        // KEY_SET_VALUE alone grants no reading, so the query is refused.
        EXPECT_EQ(queryValue(handle, "v", nullptr, nullptr), ERROR_ACCESS_DENIED);
    }
    // The handle was closed when key left its scope, so it is no longer known.
    EXPECT_EQ(closeKey(handle), ERROR_INVALID_HANDLE);
    const OpenKey missing(HKEY_LOCAL_MACHINE, kProduct + "\\Missing", KEY_READ);
    EXPECT_FALSE(missing.isOpen());
}

// Every value comes back with its type and bytes unchanged: a trailing NUL, an empty value, all
// 256 byte values, and type 7, which has no constant here.
TEST_F(Registry, ValuesKeepTypeAndBytesExactly)
{
    const Hkey key = create(HKEY_LOCAL_MACHINE, kProduct);
    QByteArray every;
    for (int b = 0; b < 256; ++b)
        every.append(char(b));
    const struct {
        const char* name;
        std::uint32_t type;
        QByteArray data;
    } table[] = {
        {"", REG_SZ, QByteArray("default", 8)},  // with its NUL
        {"NoNul", REG_SZ, QByteArray("C:\\Tandrel\\")},
        {"Empty", REG_SZ, QByteArray()},
        {"Expand", REG_EXPAND_SZ, QByteArray("%TEMP%\\x", 9)},
        {"Binary", REG_BINARY, every},
        {"Dword", REG_DWORD, QByteArray("\xff\xff\xff\xff", 4)},
        {"OddType", 7, QByteArray("a\0b\0\0", 5)},
    };
    for (const auto& row : table)
        ASSERT_EQ(setValue(key, row.name, row.type, row.data), ERROR_SUCCESS) << row.name;
    for (const auto& row : table) {
        std::uint32_t type = 0;
        // Filled beforehand so that a query that left the array untouched would show up as a
        // mismatch.
        QByteArray data("stale");
        ASSERT_EQ(queryValue(key, row.name, &type, &data), ERROR_SUCCESS) << row.name;
        EXPECT_EQ(type, row.type) << row.name;
        EXPECT_EQ(data, row.data) << row.name;
    }
    // Rewriting a value changes its type and bytes but keeps the name as first written.
    ASSERT_EQ(setValue(key, "DWORD", REG_BINARY, QByteArray("\x01", 1)), ERROR_SUCCESS);
    QString name;
    std::uint32_t type = 0;
    QByteArray data;
    std::vector<QString> names;
    // Enumerates by rising index until the first non-success; the expected order is by name
    // without regard to case, with the unnamed value first.
    for (std::uint32_t i = 0; enumValue(key, i, &name, &type, &data) == ERROR_SUCCESS; ++i) {
        names.push_back(name);
        if (name == QStringLiteral("Dword")) {
            EXPECT_EQ(type, REG_BINARY);
            EXPECT_EQ(data, QByteArray("\x01", 1));
        }
    }
    // "Dword" keeps the case it was created with, although it was rewritten as "DWORD".
    EXPECT_EQ(names, (std::vector<QString>{"", "Binary", "Dword", "Empty", "Expand", "NoNul", "OddType"}));
}

TEST_F(Registry, NamesIgnoreCaseBeyondAsciiAndKeepTheirCase)
{
    // Ä and É differ from ä and é outside ASCII, so opening with the other case checks case
    // matching beyond ASCII.
    create(HKEY_LOCAL_MACHINE, QString::fromUtf16(u"SOFTWARE\\\u00c4pfel\\\u00c9t\u00e9"));
    const Hkey key = open(HKEY_LOCAL_MACHINE, QString::fromUtf16(u"software\\\u00e4PFEL\\\u00e9T\u00c9"), KEY_ALL_ACCESS);
    // keyName gives each part in the case it was created with, not the case used to open it.
    EXPECT_EQ(keyName(key), QString::fromUtf16(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\\u00c4pfel\\\u00c9t\u00e9"));
    ASSERT_EQ(setValue(key, QString::fromUtf16(u"Gr\u00f6\u00dfe"), REG_SZ, "1"), ERROR_SUCCESS);
    std::uint32_t type = 0;
    EXPECT_EQ(queryValue(key, QString::fromUtf16(u"GR\u00d6\u00dfE"), &type, nullptr, nullptr), ERROR_SUCCESS);
    // No expansion of one letter into two: the sharp s is not "SS".
    EXPECT_EQ(queryValue(key, QStringLiteral("GR\u00d6SSE"), &type, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    // Without a result pointer createKey is refused, even for a key that exists.
    EXPECT_EQ(createKey(HKEY_LOCAL_MACHINE, QString::fromUtf16(u"SOFTWARE\\\u00e4pfel"), KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    Hkey again = 0;
    // Starts true so that a call that never set it would fail the check.
    bool created = true;
    ASSERT_EQ(createKey(HKEY_LOCAL_MACHINE, QString::fromUtf16(u"SOFTWARE\\\u00e4pfel"), KEY_READ, &again, &created), ERROR_SUCCESS);
    EXPECT_FALSE(created);
}

// sameName says "one name" exactly where the store finds one key.
TEST_F(Registry, SameNameIsTheStoresOwnMatch)
{
    create(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Kub"));
    const struct {
        QString name;
        bool same;
    } cases[] = {{QStringLiteral("KUB"), true}, {QStringLiteral("kub"), true}, {QString::fromUtf16(u"\u212Aub"), false},
                 {QStringLiteral("Kub "), false}};
    // The Kelvin sign, whose lowercase form is k, is still another name here, and a trailing space
    // is not trimmed, so both find no key.
    for (const auto& [name, same] : cases) {
        EXPECT_EQ(sameName(QStringLiteral("Kub"), name), same) << name.toStdString();
        Hkey key = 0;
        EXPECT_EQ(openKey(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\") + name, KEY_READ, &key) == ERROR_SUCCESS, same)
            << name.toStdString();
        // Closes only a handle that openKey actually gave back.
        if (key)
            closeKey(key);
    }
}

TEST_F(Registry, SubKeysEnumerateInCaseInsensitiveOrder)
{
    const Hkey parent = create(HKEY_CURRENT_USER, "Parent");
    // Created in the order b, A, c, B2 and expected back sorted without regard to case as A, b,
    // B2, c.
    for (const char* child : {"b", "A", "c", "B2"})
        create(parent, child);
    std::vector<QString> names;
    QString name;
    for (std::uint32_t i = 0; enumKey(parent, i, &name) == ERROR_SUCCESS; ++i)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<QString>{"A", "b", "B2", "c"}));
}

TEST_F(Registry, ClassesRootIsTheMachinesSoftwareClasses)
{
    // HKEY_CLASSES_ROOT leads into HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes: a key made through one
    // is found through the other, and keyName names it from the root it was opened under.
    const Hkey viaRoot = create(HKEY_CLASSES_ROOT, "Tandrel.Thing\\CLSID");
    EXPECT_EQ(keyName(viaRoot), QStringLiteral("HKEY_CLASSES_ROOT\\Tandrel.Thing\\CLSID"));
    ASSERT_EQ(setValue(viaRoot, "", REG_SZ, "{1234}"), ERROR_SUCCESS);
    const Hkey viaMachine = open(HKEY_LOCAL_MACHINE, "Software\\Classes\\tandrel.thing\\clsid", KEY_READ);
    EXPECT_EQ(keyName(viaMachine), QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Tandrel.Thing\\CLSID"));
    QByteArray data;
    std::uint32_t type = 0;
    ASSERT_EQ(queryValue(viaMachine, "", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, QByteArray("{1234}"));
    EXPECT_EQ(keyName(HKEY_CLASSES_ROOT), QStringLiteral("HKEY_CLASSES_ROOT"));
    // A handle that names no key has an empty name.
    EXPECT_EQ(keyName(0x4242), QString());
}

// The depth counts from the store's root, through handles and the classes root alike; a key's
// name is read from the store, so a deleted key has none.
TEST_F(Registry, KeysNestAtMost512LevelsDeep)
{
    // levels(n) joins n parts "k" with backslashes, such as "k\\k\\k" for 3.
    const auto levels = [](int count) { return QStringList(count, QStringLiteral("k")).join(u'\\'); };
    Hkey key = 0;
    // One level past MaxKeyDepth is refused, and no part of the path is left behind, as the next
    // open shows.
    EXPECT_EQ(createKey(HKEY_LOCAL_MACHINE, levels(MaxKeyDepth + 1), KEY_ALL_ACCESS, &key), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(openKey(HKEY_LOCAL_MACHINE, QStringLiteral("k"), KEY_READ, &key), ERROR_FILE_NOT_FOUND);

    // Under SOFTWARE\\Classes, which adds two levels, this key lies MaxKeyDepth / 2 levels deep
    // from the store's root.
    const Hkey half = create(HKEY_CLASSES_ROOT, levels(MaxKeyDepth / 2 - 2));   // SOFTWARE\Classes counts
    // MaxKeyDepth / 2 + 1 more levels would end one level past the limit, so nothing is made.
    EXPECT_EQ(createKey(half, levels(MaxKeyDepth / 2 + 1), KEY_ALL_ACCESS, &key), ERROR_INVALID_PARAMETER);
    // Reaches exactly MaxKeyDepth levels; its name shows MaxKeyDepth - 2 parts after the classes
    // root, as the two Classes levels are not spelled in it.
    const Hkey deepest = create(half, levels(MaxKeyDepth / 2));
    EXPECT_EQ(keyName(deepest), QStringLiteral("HKEY_CLASSES_ROOT\\") + levels(MaxKeyDepth - 2));
    // The deepest allowed key can have no sub-key.
    EXPECT_EQ(createKey(deepest, QStringLiteral("k"), KEY_ALL_ACCESS, &key), ERROR_INVALID_PARAMETER);
    // An empty path opens the key of the handle itself, which sits at no extra depth.
    EXPECT_EQ(openKey(deepest, QString(), KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(keyName(key), keyName(deepest));

    // An empty path deletes the key of the handle itself.
    ASSERT_EQ(deleteKey(deepest, QString()), ERROR_SUCCESS);
    EXPECT_EQ(keyName(deepest), QString());
}

TEST_F(Registry, EmptyPathPartsAreIgnored)
{
    // The doubled and trailing backslashes make empty parts, which are dropped, so only
    // SOFTWARE\\Tandrel is made.
    create(HKEY_LOCAL_MACHINE, "SOFTWARE\\\\Tandrel\\");
    const Hkey key = open(HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Tandrel", KEY_READ);
    EXPECT_EQ(keyName(key), QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Tandrel"));
    QString name;
    // No sub-key with an empty name was made.
    EXPECT_EQ(enumKey(key, 0, &name), ERROR_NO_MORE_ITEMS);
}

constexpr int kThreads = 6;
constexpr int kValuesEach = 40;

TEST_F(Registry, HandlesAreSharedBetweenThreads)
{
    const Hkey shared = create(HKEY_LOCAL_MACHINE, kProduct);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread makes its own sub-key T<t> through the shared handle and writes values both
        // there and on the shared key; return codes are not checked here, only the stored values
        // after every thread has joined.
        threads.emplace_back([shared, t] {
            for (int i = 0; i < kValuesEach; ++i) {
                Hkey own = 0;
                const QString sub = QStringLiteral("T%1").arg(t);
                // For an existing key createKey opens it again, so each pass gets its own handle
                // and closes it at the end.
                createKey(shared, sub, KEY_ALL_ACCESS, &own);
                setValue(own, QString::number(i), REG_DWORD, QByteArray(4, char(i)));
                setValue(shared, sub + QString::number(i), REG_SZ, sub.toLatin1());
                closeKey(own);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kValuesEach; ++i) {
            Hkey own = open(shared, QStringLiteral("T%1").arg(t), KEY_READ);
            QByteArray data;
            std::uint32_t type = 0;
            ASSERT_EQ(queryValue(own, QString::number(i), &type, &data), ERROR_SUCCESS);
            EXPECT_EQ(data, QByteArray(4, char(i)));
            EXPECT_EQ(queryValue(shared, QStringLiteral("T%1%2").arg(t).arg(i), &type, &data), ERROR_SUCCESS);
            closeKey(own);
        }
    }
}

// Runs in a child process started by the test below: writes its own values and a shared
// counter key into the store named by the environment, each write its own transaction.
TEST(RegistryWriter, DISABLED_WritesValues)
{
    const QString writer = qEnvironmentVariable("TANDREL_TEST_WRITER");
    ASSERT_FALSE(writer.isEmpty());
    // i % 7 spreads the 200 writes over K0 to K6, so both writer processes keep creating and
    // writing the same seven keys.
    for (int i = 0; i < kValuesEach * 5; ++i) {
        Hkey key = 0;
        ASSERT_EQ(createKey(HKEY_LOCAL_MACHINE, kProduct + QStringLiteral("\\Shared\\K%1").arg(i % 7), KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        ASSERT_EQ(setValue(key, writer + QString::number(i), REG_SZ, writer.toLatin1() + QByteArray::number(i)), ERROR_SUCCESS);
        ASSERT_EQ(closeKey(key), ERROR_SUCCESS);
    }
}

TEST_F(Registry, TwoProcessesWritingAtOnceLoseNothing)
{
    // Starts this same test program twice, each child running only the disabled writer test under
    // its own TANDREL_TEST_WRITER name, then checks that every value of both is there.
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const char* name : {"a", "b"}) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TANDREL_TEST_WRITER", name);
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QCoreApplication::applicationFilePath(),
                       {"--gtest_also_run_disabled_tests", "--gtest_filter=RegistryWriter.DISABLED_WritesValues"});
        writers.push_back(std::move(process));
    }
    for (auto& process : writers) {
        // Waits at most 90 seconds for each child; a child that does not finish fails the test.
        ASSERT_TRUE(process->waitForFinished(90000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }
    QString name;
    QSet<QString> keys;
    const Hkey shared = open(HKEY_LOCAL_MACHINE, kProduct + "\\Shared", KEY_READ);
    for (std::uint32_t i = 0; enumKey(shared, i, &name) == ERROR_SUCCESS; ++i)
        keys.insert(name);
    // Exactly seven keys, K0 to K6, however the two writers interleaved.
    EXPECT_EQ(keys.size(), 7);
    for (const char* writer : {"a", "b"}) {
        for (int i = 0; i < kValuesEach * 5; ++i) {
            QByteArray data;
            std::uint32_t type = 0;
            const Hkey key = open(shared, QStringLiteral("K%1").arg(i % 7), KEY_READ);
            // Each writer's 200 values must all be present with their exact bytes, none lost to
            // the other's writes.
            ASSERT_EQ(queryValue(key, writer + QString::number(i), &type, &data), ERROR_SUCCESS) << writer << i;
            EXPECT_EQ(data, QByteArray(writer) + QByteArray::number(i));
            closeKey(key);
        }
    }
}

}  // namespace
