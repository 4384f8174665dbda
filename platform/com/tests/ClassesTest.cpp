/*
 * Tests built-in class registration, the order in which createObject looks for a class, the store
 * entries written and removed, error 429 cases, and the server switches. Each test runs inside a
 * TestEnvironment, and TearDown drops the built-in Test.Thing by both of its ids so one test's
 * class does not reach the next. Store values are read back as raw bytes, so expected texts carry
 * their terminating NUL.
 */
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/testing/RegistryFixture.h"
#include "platform/testing/TestEnvironment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

using namespace registry;

// The class id shared by the tests; 38 characters with its braces.
const QString ThingId = QStringLiteral("{11111111-2222-3333-4444-555555555555}");

// objectName records which factory made the object, so a test can tell which registration
// createObject used.
class Named : public QObject {
    Q_OBJECT
public:
    explicit Named(QString name) { setObjectName(std::move(name)); }
};

com::ClassInfo namedClass(const QString& progId, const QString& clsid, const QString& name)
{
    // name is captured by value, so the factory stays valid after this call returns.
    return {progId, clsid, [name] { return new Named(name); }};
}

// The REG_SZ default value of a classes-root key as its raw bytes, or "missing".
QByteArray defaultValue(const QString& keyPath)
{
    const OpenKey key(HKEY_CLASSES_ROOT, keyPath, KEY_READ);
    if (!key.isOpen())
        return "missing";
    std::uint32_t type = REG_NONE;
    QByteArray data;
    // The raw bytes keep the trailing NUL, so "Test.Thing" (10 characters) is expected as 11
    // bytes.
    const long status = queryValue(key.handle(), QString(), &type, &data);
    // "not text" covers both a failed query and a non-REG_SZ type, kept apart from a key that is
    // "missing".
    return status == ERROR_SUCCESS && type == REG_SZ ? data : QByteArray("not text");
}

bool keyExists(const QString& keyPath)
{
    return testing_support::keyExists(HKEY_CLASSES_ROOT, keyPath);
}

// Returns the error createObject threw; an object made where failure was expected gives number 0,
// so a 429 check fails instead of the test throwing.
rt::RuntimeError creationError(const QString& id)
{
    try {
        com::createObject(id);
    } catch (const rt::RuntimeError& error) {
        return error;
    }
    return rt::RuntimeError(0, QStringLiteral("created"));
}

class ClassesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Both ids are removed; once the first call has dropped an entry holding both, the second
        // finds nothing and does nothing.
        com::unregisterBuiltinClass(QStringLiteral("Test.Thing"));
        com::unregisterBuiltinClass(ThingId);
    }
    testing_support::TestEnvironment environment;
};

TEST_F(ClassesTest, BuiltinClassesByProgIdOrClassIdInAnyCase)
{
    com::registerBuiltinClass(namedClass(QStringLiteral("Test.Thing"), ThingId, QStringLiteral("first")));
    // The ProgID and class id both match whatever their case.
    EXPECT_EQ(com::createObject(QStringLiteral("test.THING"))->objectName(), QStringLiteral("first"));
    EXPECT_EQ(com::createObject(ThingId.toLower())->objectName(), QStringLiteral("first"));
    const com::Object one = com::createObject(QStringLiteral("Test.Thing"));
    // Each call runs the factory again, so two calls give different pointers.
    EXPECT_NE(one, com::createObject(QStringLiteral("Test.Thing")));  // a new object each time

    // The ProgID differs only in case and the class id is the same, so this replaces "first"
    // instead of adding a class.
    com::registerBuiltinClass(namedClass(QStringLiteral("TEST.thing"), ThingId, QStringLiteral("second")));
    EXPECT_EQ(com::createObject(QStringLiteral("Test.Thing"))->objectName(), QStringLiteral("second"));

    // One entry holds both ids, so removing it by ProgID also makes the class id fail.
    com::unregisterBuiltinClass(QStringLiteral("test.thing"));
    EXPECT_EQ(creationError(QStringLiteral("Test.Thing")).number(), 429);
    EXPECT_EQ(creationError(ThingId).number(), 429);
}

TEST_F(ClassesTest, AnUnknownClassRaises429)
{
    // The empty id fails before any lookup, with the same number and description.
    for (const QString& id : {QStringLiteral("No.Such"), ThingId, QString()}) {
        const rt::RuntimeError error = creationError(id);
        EXPECT_EQ(error.number(), 429) << id.toStdString();
        EXPECT_EQ(error.description(), QStringLiteral("ActiveX component can't create object"));
    }
    // A factory that returns null makes no object and is also 429.
    com::registerBuiltinClass({QStringLiteral("Test.Thing"), ThingId, [] { return nullptr; }});
    EXPECT_EQ(creationError(QStringLiteral("Test.Thing")).number(), 429);
}

TEST_F(ClassesTest, StoreEntriesAreWrittenAndRemoved)
{
    const com::ClassInfo info = namedClass(QStringLiteral("Test.Thing"), ThingId, QString());
    com::registerInStore(info, QStringLiteral("/opt/lib/libthing.so"), false);
    // 38 characters of class id plus the NUL.
    EXPECT_EQ(defaultValue(QStringLiteral("Test.Thing\\CLSID")), ThingId.toLatin1() + '\0');
    EXPECT_EQ(defaultValue(QStringLiteral("CLSID\\") + ThingId + QStringLiteral("\\InprocServer32")),
              QByteArray("/opt/lib/libthing.so", 21));
    EXPECT_EQ(defaultValue(QStringLiteral("CLSID\\") + ThingId + QStringLiteral("\\ProgID")),
              QByteArray("Test.Thing", 11));
    // A library registration writes no LocalServer32 key.
    EXPECT_FALSE(keyExists(QStringLiteral("CLSID\\") + ThingId + QStringLiteral("\\LocalServer32")));

    com::unregisterFromStore(info);
    EXPECT_FALSE(keyExists(QStringLiteral("Test.Thing")));
    EXPECT_FALSE(keyExists(QStringLiteral("CLSID\\") + ThingId));
    // Removal stops at the class's own key; the shared CLSID parent stays.
    EXPECT_TRUE(keyExists(QStringLiteral("CLSID")));
    // Keys that are already gone are skipped, so a second removal does not throw.
    com::unregisterFromStore(info);  // nothing left to remove is no error
}

TEST_F(ClassesTest, ABuiltinClassComesBeforeTheStore)
{
    // The store points at a library that does not exist; the built-in is found first, so nothing
    // is loaded.
    com::registerInStore({QStringLiteral("Test.Thing"), ThingId, {}}, QStringLiteral("/no/such/lib.so"), false);
    com::registerBuiltinClass(namedClass(QStringLiteral("Test.Thing"), ThingId, QStringLiteral("builtin")));
    EXPECT_EQ(com::createObject(QStringLiteral("Test.Thing"))->objectName(), QStringLiteral("builtin"));
}

TEST_F(ClassesTest, AStoreProgIdMayNameABuiltinClassId)
{
    // The store maps "Other.Name" to ThingId, and the built-in is then found by that class id.
    com::registerInStore({QStringLiteral("Other.Name"), ThingId, {}}, QStringLiteral("/no/such/lib.so"), false);
    com::registerBuiltinClass(namedClass(QStringLiteral("Test.Thing"), ThingId, QStringLiteral("builtin")));
    EXPECT_EQ(com::createObject(QStringLiteral("Other.Name"))->objectName(), QStringLiteral("builtin"));
}

TEST_F(ClassesTest, ALibraryThatCannotBeLoadedRaises429NamingIt)
{
    const QString notALibrary = environment.writeFile(environment.root() + QStringLiteral("/notes.so"), "plain text");
    // One path does not exist and one is a text file; in both cases the 429 description must
    // contain the path.
    for (const QString& path : {environment.root() + QStringLiteral("/missing.so"), notALibrary}) {
        com::registerInStore({QStringLiteral("Test.Thing"), ThingId, {}}, path, false);
        for (const QString& id : {QStringLiteral("Test.Thing"), ThingId}) {
            const rt::RuntimeError error = creationError(id);
            EXPECT_EQ(error.number(), 429);
            EXPECT_TRUE(error.description().startsWith(QStringLiteral("ActiveX component can't create object")));
            EXPECT_TRUE(error.description().contains(path)) << error.description().toStdString();
        }
    }
}

TEST_F(ClassesTest, AProgramClassIsNotCreatedInProcess)
{
    // "/usr/bin/thing" is 14 characters, stored as 15 bytes with the NUL.
    com::registerInStore({QStringLiteral("Test.Thing"), ThingId, {}}, QStringLiteral("/usr/bin/thing"), true);
    EXPECT_EQ(defaultValue(QStringLiteral("CLSID\\") + ThingId + QStringLiteral("\\LocalServer32")),
              QByteArray("/usr/bin/thing", 15));
    // Creation reads only InprocServer32, so a class served by a program is not found in process.
    EXPECT_EQ(creationError(QStringLiteral("Test.Thing")).number(), 429);
}

TEST_F(ClassesTest, ServerSwitchesRecordAndRemoveTheProgramsClasses)
{
    const QList<com::ClassInfo> classes{{QStringLiteral("Test.Thing"), ThingId, {}},
                                        {QStringLiteral("Test.Other"), QStringLiteral("{A0000000-0000-0000-0000-00000000000B}"), {}}};
    // The expected LocalServer32 value is this test program's own path plus the NUL.
    const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit() + '\0';

    // "/Embedding" is not one of the two switches, so nothing is written and -1 comes back.
    EXPECT_EQ(com::handleServerSwitch({QStringLiteral("prog"), QStringLiteral("/Embedding")}, classes), -1);
    EXPECT_FALSE(keyExists(QStringLiteral("Test.Thing")));

    // A lower-case switch is accepted.
    EXPECT_EQ(com::handleServerSwitch({QStringLiteral("prog"), QStringLiteral("/regserver")}, classes), 0);
    EXPECT_EQ(defaultValue(QStringLiteral("CLSID\\") + ThingId + QStringLiteral("\\LocalServer32")), program);
    // 38 characters plus the NUL make 39 bytes.
    EXPECT_EQ(defaultValue(QStringLiteral("Test.Other\\CLSID")), QByteArray("{A0000000-0000-0000-0000-00000000000B}", 39));

    // The dash form in upper case removes both classes.
    EXPECT_EQ(com::handleServerSwitch({QStringLiteral("prog"), QStringLiteral("-UNREGSERVER")}, classes), 0);
    EXPECT_FALSE(keyExists(QStringLiteral("Test.Thing")));
    EXPECT_FALSE(keyExists(QStringLiteral("Test.Other")));
}

TEST_F(ClassesTest, WhatAServerRecordsBesideItsClassesComesAfterRegisteringOnly)
{
    const QList<com::ClassInfo> classes{{QStringLiteral("Test.Thing"), ThingId, {}}};
    int calls = 0;
    const auto count = [&] { ++calls; };
    // Unregistering never runs the callback.
    EXPECT_EQ(com::handleServerSwitch({QStringLiteral("prog"), QStringLiteral("/UnregServer")}, classes, count), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(com::handleServerSwitch({QStringLiteral("prog"), QStringLiteral("/RegServer")}, classes, count), 0);
    EXPECT_EQ(calls, 1);

    // A failure there is the switch's failure.
    const auto fail = [] { rt::raise(rt::err::PermissionDenied, QStringLiteral("key")); };
    // The callback throws after the classes are written, and the switch reports status 1.
    EXPECT_EQ(com::handleServerSwitch({QStringLiteral("prog"), QStringLiteral("/RegServer")}, classes, fail), 1);
}

}  // namespace

#include "ClassesTest.moc"
