// A component library end to end: registered through the built tandrel-regsvr into the test's
// own store, created by ProgID and class id, called by name, unregistered.

#include "platform/com/Com.h"
#include "platform/com/tests/RegsvrRun.h"
#include "platform/registry/TextValues.h"
#include "platform/testing/RegistryFixture.h"
#include "platform/testing/ErrorNumber.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// ProgId and ClassId both name the Thing class that the test component's classes() lists, so
// either one reaches the same factory.
const QString ProgId = QStringLiteral("TandrelTest.Thing");
const QString ClassId = QStringLiteral("{0E6D2C1A-5B7F-4C39-9A21-7D3E8F41B2C6}");

// A class built into the program (here: the test program).
class HostThing : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ name CONSTANT)

public:
    // The value that the registry-handles test expects back through the component's PropertyOfNew,
    // showing that the object came from this program's factory and not from the library.
    QString name() const { return QStringLiteral("made by the host"); }
};

// The error number that creating `id` raises, as errorOf reports it; a created object is dropped
// at once.
int creationErrorNumber(const QString& id)
{
    return testing_support::errorOf([&] { com::createObject(id); });
}

bool loaded(const QString& hostPath)
{
    // RTLD_NOLOAD never maps the file; dlopen gives a handle only when the library is already in
    // the process, and dlclose gives back the reference that this handle took.
    void* handle = dlopen(QFile::encodeName(hostPath).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

class ComponentTest : public ::testing::Test {
protected:
    // Each test starts with the component registered by the built tool in silent mode. A nonzero
    // exit stops the test before it works with an unregistered class, and /s is expected to leave
    // both output streams empty.
    void SetUp() override
    {
        const RegsvrRun run = runRegsvr({QStringLiteral("/s"), QStringLiteral(TEST_COMPONENT)});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out + run.err, QByteArray());
    }
    // A copy of the test component as `file` in `folder` under this test's root.
    QString copyOfTheComponentAt(const QString& folder, const QString& file) const
    {
        const QString into = environment.root() + u'/' + folder;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the function and
        // need a void one; a failed step lets the test fail on its later checks.
        EXPECT_TRUE(QDir().mkpath(into));
        const QString copy = into + u'/' + file;
        EXPECT_TRUE(QFile::copy(QStringLiteral(TEST_COMPONENT), copy));
        return copy;
    }
    // The key whose default value holds the library path of the Thing class; tests overwrite it or
    // read it back.
    static QString serverKey() { return QStringLiteral("CLSID\\") + ClassId + QStringLiteral("\\InprocServer32"); }
    // Records `path`, as bytes, as the library of the test component's class.
    static void recordLibraryPath(const QByteArray& path)
    {
        // The empty value name addresses the key's default value. A NUL is appended so that the
        // stored bytes end as a registry string does, and writing directly bypasses the tool, so
        // the path is exactly these bytes.
        testing_support::storeValue(registry::HKEY_CLASSES_ROOT, serverKey(), QString(), registry::REG_SZ, path + '\0');
    }
    testing_support::TestEnvironment environment;
};

TEST_F(ComponentTest, CreatedByProgIdAndByClassIdAndCalledByName)
{
    const com::Object byProgId = com::createObject(ProgId);
    QVariantList args{10, QStringLiteral("5")};
    // AddTo takes its total by reference: the string "5" converts to 5, 10 + 5 = 15 is returned
    // and written back into args[0], while the by-value args[1] keeps its string.
    EXPECT_EQ(com::call(byProgId.get(), QStringLiteral("addto"), args), QVariant(15));
    EXPECT_EQ(args[0], QVariant(15));
    EXPECT_EQ(args[1], QVariant(QStringLiteral("5")));
    EXPECT_EQ(com::getProperty(byProgId.get(), QStringLiteral("Count")), QVariant(1));

    // A lower-case class id still finds the class, and the second object has its own Count,
    // starting at 0, whatever the first object did.
    const com::Object byClassId = com::createObject(ClassId.toLower());
    EXPECT_EQ(com::getProperty(byClassId.get(), QStringLiteral("count")), QVariant(0));
    com::setProperty(byClassId.get(), QStringLiteral("Count"), 41);
    // The empty first argument converts to 0, so AddTo gives 0 + 2 = 2, and Count goes from the 41
    // just set to 42.
    QVariantList more{QVariant(), 2};
    com::call(byClassId.get(), QStringLiteral("AddTo"), more);
    EXPECT_EQ(more[0], QVariant(2));
    EXPECT_EQ(com::getProperty(byClassId.get(), QStringLiteral("Count")), QVariant(42));
}

TEST_F(ComponentTest, ARuntimeErrorRaisedInTheComponentReachesTheCaller)
{
    const com::Object thing = com::createObject(ProgId);
    try {
        // The error is thrown inside the library and must arrive with the number, description and
        // source that Fail gave it.
        com::call(thing.get(), QStringLiteral("Fail"), {QStringLiteral("out of order")});
        FAIL() << "no error";
    } catch (const rt::RuntimeError& error) {
        EXPECT_EQ(error.number(), 5);
        EXPECT_EQ(error.description(), QStringLiteral("out of order"));
        EXPECT_EQ(error.source(), ProgId);
    }
}

TEST_F(ComponentTest, AnUnknownProgIdRaises429)
{
    // An unknown ProgID and an unknown class id fail the same way, as CantCreateObject.
    EXPECT_EQ(creationErrorNumber(QStringLiteral("TandrelTest.Nothing")), 429);
    EXPECT_EQ(creationErrorNumber(QStringLiteral("{0E6D2C1A-5B7F-4C39-9A21-000000000000}")), 429);
}

// A factory that throws inside the library makes no object: creation raises 429 as for a class
// that is not there, and the exception never crosses the library's C export.
class FailingFactoryTest : public ComponentTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FailingFactoryTest, CreationRaises429)
{
    EXPECT_EQ(creationErrorNumber(QString::fromLatin1(GetParam())), 429);
    // After a factory has thrown, the same library still creates a working Thing, and that new
    // object's Count is 0.
    EXPECT_EQ(com::getProperty(com::createObject(ProgId).get(), QStringLiteral("Count")), QVariant(0));
}

INSTANTIATE_TEST_SUITE_P(Factories, FailingFactoryTest,
                         ::testing::Values("TandrelTest.FailsWithRuntimeError", "TandrelTest.FailsWithBadAlloc"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // The test names take the ProgID without its prefix, e.g.
                             // FailsWithBadAlloc, since gtest accepts only letters, digits and
                             // underscores in names.
                             return std::string(info.param).substr(std::string("TandrelTest.").size());
                         });

TEST_F(ComponentTest, UnregisteredItRaises429Again)
{
    EXPECT_NE(com::createObject(ProgId), nullptr);
    // With /u the tool removes the registration, so after it neither the ProgID nor the class id
    // resolves.
    const RegsvrRun run = runRegsvr({QStringLiteral("/u"), QStringLiteral("/s"), QStringLiteral(TEST_COMPONENT)});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(creationErrorNumber(ProgId), 429);
    EXPECT_EQ(creationErrorNumber(ClassId), 429);
}

// Texts and errors that a component made (a literal among them) stay readable after its last
// object is gone: its library is never unloaded.
TEST_F(ComponentTest, TheLibraryStaysLoadedAfterItsObjectsAreGone)
{
    QString description;
    {
        const com::Object thing = com::createObject(ProgId);
        try {
            // Key 0 is expected to make the registry read fail, so ValueThrough throws with its
            // literal description, a QStringLiteral whose characters stay in the library's own
            // static data.
            com::call(thing.get(), QStringLiteral("ValueThrough"), {qulonglong(0), QStringLiteral("Missing")});
        } catch (const rt::RuntimeError& error) {
            description = error.description();
        }
    }
    // The object was destroyed at the end of the block, yet the library must still be mapped and
    // the description must still be readable.
    EXPECT_TRUE(loaded(QStringLiteral(TEST_COMPONENT)));
    EXPECT_EQ(description, QStringLiteral("registry error"));
}

TEST_F(ComponentTest, RegisteredInProcessThroughItsExports)
{
    // With true the library's own exports remove its classes, as the following 429 shows; false
    // puts them back within this process, without the tool.
    com::registerLibrary(QStringLiteral(TEST_COMPONENT), true);
    EXPECT_EQ(creationErrorNumber(ProgId), 429);
    com::registerLibrary(QStringLiteral(TEST_COMPONENT), false);
    EXPECT_NE(com::createObject(ProgId), nullptr);
}

// A library that someone else could replace is neither registered nor loaded; nor is one that
// the creating caller refuses.
TEST_F(ComponentTest, ALibraryOthersMayChangeOrTheCallerRefusesIsNotLoaded)
{
    const QString copy = copyOfTheComponentAt(QStringLiteral("shared"), QStringLiteral("thing.so"));
    const QString folder = QFileInfo(copy).path();
    // The class now points at the copy, so every creation below checks and loads that file.
    recordLibraryPath(QFile::encodeName(copy));

    QStringList checked;
    const auto refuse = [&checked](const QString& path) {
        checked.append(path);
        return QStringLiteral("not as signed");
    };
    // The checker gets the library path before loading, and any nonempty reason refuses it; it is
    // called exactly once, with the copy's path.
    EXPECT_EQ(testing_support::errorOf([&] { com::createObject(ProgId, refuse); }), 429);
    EXPECT_EQ(checked, QStringList{copy});
    // Without a checker the same copy loads and serves: 1 + 2 = 3.
    EXPECT_EQ(com::call(com::createObject(ProgId).get(), QStringLiteral("AddTo"), {1, 2}), QVariant(3));

    // The expected mode assumes that the folder was made 0755; adding the others' write bit gives
    // 0757.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::permissions(folder) | QFile::WriteOther));
    try {
        com::createObject(ProgId);
        ADD_FAILURE() << "created from a library in a folder that everyone may write";
    } catch (const rt::RuntimeError& error) {
        EXPECT_EQ(error.number(), 429);
        EXPECT_TRUE(error.description().endsWith(copy + QStringLiteral(" is not loaded: ") + folder
                                                 + QStringLiteral(" may be written by others (mode 0757)")))
            << error.description().toStdString();
    }
    // Registering a library from that folder raises PathFileAccessError, not CantCreateObject.
    EXPECT_EQ(testing_support::errorOf([&] { com::registerLibrary(copy, false); }), 75);
}

// A library recorded by a name without its folder is checked and loaded as one file: the one
// that the name gives in the current folder, never one that the loader finds elsewhere.
TEST_F(ComponentTest, ALibraryRecordedByARelativeNameIsCheckedAndLoadedAsOneFile)
{
    const QString copy = copyOfTheComponentAt(QStringLiteral("own"), QStringLiteral("relative-thing.so"));
    const QString folder = QFileInfo(copy).path();
    // Only the bare file name is recorded, so it resolves against whatever folder is current at
    // creation.
    recordLibraryPath("relative-thing.so");

    QStringList checked;
    const auto record = [&checked](const QString& path) {
        checked.append(path);
        // An empty reason accepts the library; the list only records which path was checked.
        return QString();
    };
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    const int error = testing_support::errorOf([&] { com::createObject(ProgId, record); });
    // The old folder is restored before any check, because errorOf returns the error instead of
    // throwing it.
    QDir::setCurrent(before);
    EXPECT_EQ(error, 0);
    // The checker saw the absolute path of the copy, so the relative name was turned into one file
    // before it was checked.
    EXPECT_EQ(checked, QStringList{copy});
    EXPECT_TRUE(loaded(copy));
}

// One parameter: name is the gtest name suffix; folder and file are non-ASCII names under the
// test's root.
struct NamedFolder {
    const char* name;
    QString folder;
    QString file;
};

class ComponentInFolder : public ComponentTest, public ::testing::WithParamInterface<NamedFolder> {
protected:
    QString copyOfTheComponent() const { return copyOfTheComponentAt(GetParam().folder, GetParam().file); }
    // loaded(copy) shows that this copy, and not the component built by the tests, was mapped to
    // serve the object.
    static void expectTheCopyServes(const QString& copy)
    {
        const com::Object thing = com::createObject(ProgId);
        EXPECT_EQ(com::call(thing.get(), QStringLiteral("AddTo"), {1, 2}), QVariant(3));
        EXPECT_TRUE(loaded(copy));
    }
};

TEST_P(ComponentInFolder, IsRecordedWithEveryCharacterAndLoaded)
{
    const QString copy = copyOfTheComponent();
    // Registering the copy overwrites the class's path with the copy's path.
    const RegsvrRun run = runRegsvr({QStringLiteral("/s"), copy});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    const registry::OpenKey key(registry::HKEY_CLASSES_ROOT, serverKey(), registry::KEY_READ);
    QString path;
    ASSERT_EQ(registry::queryString(key.handle(), QString(), nullptr, &path), registry::ERROR_SUCCESS);
    // The stored path must match the copy character for character, so no non-ASCII character is
    // lost on the way into the registry.
    EXPECT_EQ(path, copy);
    expectTheCopyServes(copy);
}

// Earlier builds kept the path as bytes in the file system's encoding.
TEST_P(ComponentInFolder, IsLoadedFromAPathKeptAsFileSystemBytes)
{
    const QString copy = copyOfTheComponent();
    // The path is written as raw file-system bytes instead of through the tool, and loading must
    // still find the copy.
    recordLibraryPath(QFile::encodeName(copy));
    expectTheCopyServes(copy);
}

INSTANTIATE_TEST_SUITE_P(Folders, ComponentInFolder,
                         ::testing::Values(NamedFolder{"Cyrillic", QStringLiteral(u"\u0416\u043b\u0438\u0431"),
                                                       QStringLiteral(u"\u0431\u0438\u0431\u043b\u0438\u043e\u0442\u0435\u043a\u0430.so")},
                                           NamedFolder{"Cjk", QStringLiteral(u"\u7a0b\u5e8f"), QStringLiteral(u"\u5e93.so")}),
                         [](const ::testing::TestParamInfo<NamedFolder>& info) { return std::string(info.param.name); });

TEST_F(ComponentTest, TheComponentSeesTheProgramsBuiltInClassesAndRegistryHandles)
{
    const QString hostProgId = QStringLiteral("TandrelTest.HostThing");
    // The factory makes a HostThing, so creation by this ProgID inside the library can only
    // succeed through the program's own table of built-in classes.
    com::registerBuiltinClass({hostProgId, QStringLiteral("{5A0C7E21-93D4-4B6F-8E12-C4A9F0D3B771}"),
                               [] { return new HostThing; }});
    const registry::OpenKey key(registry::HKEY_CURRENT_USER, QStringLiteral("Software\\Host"), registry::KEY_ALL_ACCESS,
                                registry::OpenKey::Create);
    ASSERT_TRUE(key.isOpen());
    // Owner is written through the host's handle; the component reads it back through the same
    // handle passed as an integer.
    ASSERT_EQ(registry::setValue(key.handle(), QStringLiteral("Owner"), registry::REG_SZ, "host"), registry::ERROR_SUCCESS);

    const com::Object thing = com::createObject(ProgId);
    EXPECT_EQ(com::call(thing.get(), QStringLiteral("PropertyOfNew"), {hostProgId, QStringLiteral("Name")}),
              QVariant(QStringLiteral("made by the host")));
    EXPECT_EQ(com::call(thing.get(), QStringLiteral("ValueThrough"), {qulonglong(key.handle()), QStringLiteral("Owner")}),
              QVariant(QStringLiteral("host")));

    // The built-in class is removed again so that it does not outlive this test.
    com::unregisterBuiltinClass(hostProgId);
}

}  // namespace

#include "ComponentTest.moc"
