// What a first start registers (the file type, the server's class, the desktop's files), the
// registration switch, a start to serve objects, and unregistration.

#include "forms_viewer/CZoViewerSvrApp.h"
#include "forms_viewer/tests/ViewerFixture.h"
#include "platform/registry/Registry.h"
#include "platform/registry/TextValues.h"
#include "platform/testing/RegistryFixture.h"

#include <QCoreApplication>

namespace {

// Checks what the viewer program object writes to and removes from its registry store and desktop
// data folders, driven only by its command-line switches. Each test builds a CZoViewerSvrApp with
// a switch list, runs InitInstance and ExitInstance, then reads the results back through
// classesDefault and the fixture's files. A false InitInstance means the start ends there, and
// ExitInstance's value is the program's exit status. kClass is the class key's path under
// HKEY_CLASSES_ROOT. Tests that share one fixture see each other's registry writes, so each test
// arranges its own starting state first.
const QString kClass = QStringLiteral("CLSID\\{C334E0F3-7541-11D5-86A2-00C0F0484690}");

// The default value of a key under HKEY_CLASSES_ROOT; "(none)" when the key is not there.
QString classesDefault(const QString& keyPath)
{
    // The key is opened for querying only, and "(none)" is returned only when the key itself is
    // missing. An existing key yields whatever queryString put into text, so the asserts tell a
    // missing key apart from one holding another value.
    const registry::OpenKey key(registry::HKEY_CLASSES_ROOT, keyPath, registry::KEY_QUERY_VALUE);
    std::uint32_t type = 0;
    QString text;
    if (!key.isOpen())
        return QStringLiteral("(none)");
    registry::queryString(key.handle(), QString(), &type, &text);
    return text;
}

void setClassesDefault(const QString& keyPath, const QString& value)
{
    // The appended NUL makes the stored bytes end with a terminator, as REG_SZ data does, so
    // classesDefault reads back exactly value.
    testing_support::storeText(registry::HKEY_CLASSES_ROOT, keyPath, QString(), registry::REG_SZ, value + QChar(u'\0'));
}

class Registration : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keeps this test's instance lock and socket out of any folder another running viewer
        // could share.
        usePrivateRuntimeFolder(env_);
        // Every dialog is answered None at once, so no start blocks on a box; the boxes shown are
        // still checked afterwards through ui::transcript.
        ui::installTestAnswerer([](const ui::DialogEvent&) { return ui::Button::None; });
    }
    void TearDown() override { ui::removeTestAnswerer(); }

    QString dataFile(const QString& place) const { return env_.root() + "/xdg/" + place; }
    QString program() const { return QCoreApplication::applicationFilePath(); }
    QString form() const
    {
        return env_.writeFile(env_.root() + "/a.zdm", "<zdm version=\"1\" width=\"12240\" height=\"15840\">\n<page>\n</page>\n</zdm>\n");
    }
    // Counts only the first template's open documents.
    static std::size_t documents(CZoViewerSvrApp& app) { return app.GetDocTemplates().front()->GetDocuments().size(); }

    testing_support::TestEnvironment env_;
};

}  // namespace

TEST_F(Registration, RegSwitchRegistersShowsTheEmptyWindowAndEnds)
{
    // /reg alone makes InitInstance return false, which ends the start, yet the main window has
    // been shown and no document is open.
    CZoViewerSvrApp app({"/reg"});
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_TRUE(app.m_pMainWnd->isVisible());
    EXPECT_EQ(documents(app), 0u);

    // Open and print both start the program by its quoted path with /dde; the file name reaches it
    // through the ddeexec strings, whose %1 placeholder the shell fills.
    const QString command = '"' + program() + "\" /dde";
    EXPECT_EQ(classesDefault(".zdm"), "ZoViewerSvr.Document");
    EXPECT_EQ(classesDefault("ZoViewerSvr.Document"), "ZoView Document");
    EXPECT_EQ(classesDefault("ZoViewerSvr.Document\\DefaultIcon"), program() + ",1");
    EXPECT_EQ(classesDefault("ZoViewerSvr.Document\\shell\\open\\command"), command);
    EXPECT_EQ(classesDefault("ZoViewerSvr.Document\\shell\\print\\command"), command);
    EXPECT_EQ(classesDefault("ZoViewerSvr.Document\\shell\\open\\ddeexec"), "[open(\"%1\")]");
    EXPECT_EQ(classesDefault("ZoViewerSvr.Document\\shell\\print\\ddeexec"), "[print(\"%1\")]");
    EXPECT_EQ(classesDefault("ZoViewerSvr.Document\\shell\\printto\\ddeexec"), "[printto(\"%1\",\"%2\",\"%3\",\"%4\")]");
    EXPECT_EQ(classesDefault("ZoViewerSvr.Document\\CLSID"), "{C334E0F3-7541-11D5-86A2-00C0F0484690}");
    EXPECT_EQ(classesDefault(kClass), "ZoView Document");
    EXPECT_EQ(classesDefault(kClass + "\\ProgID"), "ZoViewerSvr.Document");
    EXPECT_EQ(classesDefault(kClass + "\\LocalServer32"), program());
    // Only the DocObject key's presence is checked, not its value.
    EXPECT_NE(classesDefault(kClass + "\\DocObject"), "(none)");

    // The desktop side is written under the fixture's xdg folder: one Exec line for opening and
    // one with /p for printing, both taking the file as %f.
    const QByteArray entry = env_.readFile(dataFile("applications/ZoViewerSvr.desktop"));
    EXPECT_TRUE(entry.contains("\nExec=\"" + program().toUtf8() + "\" /dde %f\n")) << entry.constData();
    EXPECT_TRUE(entry.contains("\nExec=\"" + program().toUtf8() + "\" /dde /p %f\n"));
    EXPECT_TRUE(entry.contains("\nMimeType=application/x-zoview-document;\n"));
    EXPECT_TRUE(env_.readFile(dataFile("mime/packages/ZoViewerSvr.xml")).contains("<glob pattern=\"*.zdm\"/>"));
    // The icons are checked only for the PNG signature.
    EXPECT_TRUE(env_.readFile(dataFile("icons/hicolor/32x32/apps/ZoViewerSvr.png")).startsWith("\x89PNG"));
    EXPECT_TRUE(env_.readFile(dataFile("icons/hicolor/32x32/mimetypes/application-x-zoview-document.png")).startsWith("\x89PNG"));
}

TEST_F(Registration, OnlyARegSwitchGivenLastEndsTheStart)
{
    {
        // With /reg given after the file, the start ends before the file is opened.
        CZoViewerSvrApp app({form(), "/reg"});
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(documents(app), 0u) << "the file is not opened";
        app.ExitInstance();
    }
    // With /reg given first, the start goes on: the form opens and the window shows.
    CZoViewerSvrApp app({"/reg", form()});
    EXPECT_TRUE(app.InitInstance());
    EXPECT_EQ(documents(app), 1u);
    EXPECT_TRUE(app.m_pMainWnd->isVisible());
    app.ExitInstance();
}

TEST_F(Registration, AStartToServeObjectsStaysHiddenRegistersNoServerAndEnds)
{
    // Both switches end the start hidden and open no document, even with a form named. The loop
    // shares one fixture, so the second pass sees the first pass's registry.
    for (const char* flag : {"/Embedding", "-automation"}) {
        CZoViewerSvrApp app({flag, form()});
        EXPECT_FALSE(app.InitInstance()) << flag;
        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_FALSE(app.m_pMainWnd->isVisible());
        EXPECT_EQ(documents(app), 0u);
        // The file type is still registered on such a start, but the class key is never written.
        EXPECT_EQ(classesDefault(".zdm"), "ZoViewerSvr.Document");
        EXPECT_EQ(classesDefault(kClass), "(none)") << "the server's registration is not updated";
    }
}

TEST_F(Registration, AnExtensionOfAnotherTypeIsNeitherTakenNorRemoved)
{
    // The extension is first given to another type, as another program would leave it.
    setClassesDefault(".zdm", "Other.Document");
    {
        CZoViewerSvrApp app({});
        EXPECT_TRUE(app.InitInstance());
        app.ExitInstance();
    }
    // A plain start must not take the extension over.
    EXPECT_EQ(classesDefault(".zdm"), "Other.Document");
    // Unregistering must not remove an extension that names another type.
    CZoViewerSvrApp app({"/Unregister"});
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(classesDefault(".zdm"), "Other.Document");
}

TEST_F(Registration, UnregisterRemovesAllAndSaysSo)
{
    // Only the switch's spelling differs from /Unregister here.
    CZoViewerSvrApp app({"/unregserver"});
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(ui::transcript(),
              QStringList{"ZoViewerSvr: System registry entries have been removed and the INI file (if any) was deleted. -> OK"});
    // Each of the three top keys is gone entirely, not just emptied.
    for (const QString& key : {QString(".zdm"), QString("ZoViewerSvr.Document"), kClass})
        EXPECT_EQ(classesDefault(key), "(none)") << qPrintable(key);
    EXPECT_FALSE(QFileInfo::exists(dataFile("applications/ZoViewerSvr.desktop")));
    EXPECT_FALSE(QFileInfo::exists(dataFile("mime/packages/ZoViewerSvr.xml")));
    EXPECT_FALSE(QFileInfo::exists(dataFile("icons/hicolor/32x32/apps/ZoViewerSvr.png")));
    EXPECT_FALSE(app.m_pMainWnd->isVisible());
}

TEST_F(Registration, AnUnregisterThatCannotRemoveAllSaysSoAndEndsWithOne)
{
    // A subkey the program never wrote keeps the ProgID key from being removed whole, so removal
    // is incomplete and the status becomes 1.
    setClassesDefault("ZoViewerSvr.Document\\Foreign", "someone else's");
    {
        CZoViewerSvrApp app({"/Unregister"});
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(app.ExitInstance(), 1);
    }
    EXPECT_EQ(ui::transcript(), QStringList{"ZoViewerSvr: Not all of the system registry entries (or INI file) were removed. -> OK"});
    EXPECT_EQ(classesDefault("ZoViewerSvr.Document\\Foreign"), "someone else's");

    // The same incomplete removal shows no second box when /Embedding is also given; the
    // transcript still holds only the earlier line.
    CZoViewerSvrApp embedded({"/Unregister", "/Embedding"});
    EXPECT_FALSE(embedded.InitInstance());
    EXPECT_EQ(ui::transcript().size(), 1) << "no message when serving objects";
}
