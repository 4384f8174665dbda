// The main frame on the offscreen platform: its menus, toolbar and status bar, the window list,
// the About box, and a picture of the window with the sample form open.

#include "forms_viewer/Resources.h"
#include "forms_viewer/framework/CommandIds.h"
#include "forms_viewer/tests/ViewerFixture.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolBar>

namespace {

using namespace afx;

// TANDREL_SOURCE_DIR comes from the build, so the sample is read from the source tree.
const QString kSample = QStringLiteral(TANDREL_SOURCE_DIR "/examples/sample-form.zdm");

class Frames : public ViewerFixture {
protected:
    // Every action the menu bar and the toolbar show, by its text.
    std::map<QString, QAction*> actions()
    {
        // Refreshes the enabled and checked states before they are read.
        app_.m_pMainWnd->UpdateCommandUI();
        std::map<QString, QAction*> found;
        // Keys are "menu title/action text". findChildren also finds nested popups, and a later
        // equal key overwrites an earlier one.
        for (QMenu* menu : app_.m_pMainWnd->menuBar()->findChildren<QMenu*>()) {
            for (QAction* action : menu->actions())
                found[menu->title() + '/' + action->text()] = action;
        }
        for (QAction* action : app_.m_pMainWnd->GetToolBar()->actions())
            found["toolbar/" + action->text()] = action;
        return found;
    }
};

}  // namespace

TEST_F(Frames, MenusAndToolbarReachTheirHandlersOrAreDisabled)
{
    ASSERT_NE(open(kSample), nullptr);
    auto shown = actions();
    // A false entry is a command shown but with no handler reachable.
    const std::vector<std::pair<const char*, bool>> expected = {
        {"&File/&Open...\tCtrl+O", true},  {"&File/&Close", true},         {"&File/&Save\tCtrl+S", true},
        {"&File/E&xit", true},              {"&Edit/C&lear\tCtrl+E", true}, {"&View/&Toolbar", true},
        {"&View/&Status Bar", true},        {"&Window/&New Window", false}, {"&Window/&Cascade", true},
        {"&Window/&Tile", true},            {"&Window/&Arrange Icons", true}, {"&Help/&Help Topics", false},
        {"&Help/&About ZoViewerSvr...", true}, {"toolbar/New", true},       {"toolbar/Previous page", false},
        {"toolbar/Next page", true},        {"toolbar/About", true}};
    // The count is asserted first because shown[text] on a missing key would insert a null action.
    for (const auto& [text, enabled] : expected) {
        ASSERT_EQ(shown.count(text), 1u) << text;
        EXPECT_EQ(shown[text]->isEnabled(), enabled) << text;
    }
    EXPECT_EQ(shown["toolbar/Next page"]->toolTip(), "Next page");
    EXPECT_EQ(shown["&Edit/C&lear\tCtrl+E"]->statusTip(), "Clear all user-input data");
    EXPECT_FALSE(shown["toolbar/Open"]->icon().isNull()) << "buttons carry their images";

    // The View menu's bars toggle and show their state as a check.
    EXPECT_TRUE(shown["&View/&Toolbar"]->isChecked());
    // actions() is called again after each trigger so the check state is refreshed before it is
    // read.
    shown["&View/&Toolbar"]->trigger();
    EXPECT_TRUE(app_.m_pMainWnd->GetToolBar()->isHidden());
    EXPECT_FALSE(actions()["&View/&Toolbar"]->isChecked());
    actions()["&View/&Status Bar"]->trigger();
    EXPECT_TRUE(app_.m_pMainWnd->statusBar()->isHidden());

    // A page command from the toolbar reaches the view.
    actions()["toolbar/Next page"]->trigger();
    EXPECT_TRUE(actions()["toolbar/Previous page"]->isEnabled());
}

TEST_F(Frames, TheWindowMenuListsTheDocumentWindows)
{
    ASSERT_NE(open(kSample), nullptr);
    // A copy of the sample under another name gives a second window with a distinct title.
    const QString second = env_.writeFile(env_.root() + "/Second.zdm", env_.readFile(kSample));
    ASSERT_NE(open(second), nullptr);
    QStringList listed;
    // mid(8) drops "&Window/", which is eight characters, leaving "&1 name". The check mark shows
    // the active window.
    for (const auto& [text, action] : actions()) {
        if (text.startsWith("&Window/&1 ") || text.startsWith("&Window/&2 "))
            listed.append(text.mid(8) + (action->isChecked() ? " (active)" : ""));
    }
    listed.sort();
    EXPECT_EQ(listed, QStringList({"&1 sample-form.zdm", "&2 Second.zdm (active)"}));
    // Activating the first window through its list entry makes it the active one.
    actions()["&Window/&1 sample-form.zdm"]->trigger();
    EXPECT_EQ(app_.m_pMainWnd->MDIGetActive()->windowTitle(), "sample-form.zdm");
}

TEST_F(Frames, TheMainWindowsTitleNamesTheActiveDocument)
{
    QMainWindow& main = *app_.m_pMainWnd;
    EXPECT_EQ(main.windowTitle(), "ZoViewerSvr");
    CZoViewerSvrDoc* sample = open(kSample);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(main.windowTitle(), "ZoViewerSvr - sample-form.zdm");
    CZoViewerSvrDoc* second = open(env_.writeFile(env_.root() + "/Second.zdm", env_.readFile(kSample)));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(main.windowTitle(), "ZoViewerSvr - Second.zdm");
    app_.m_pMainWnd->MDIActivate(viewOf(sample)->GetParentFrame());
    EXPECT_EQ(main.windowTitle(), "ZoViewerSvr - sample-form.zdm");

    // A maximized document window's title is shown once, by the area.
    viewOf(sample)->GetParentFrame()->showMaximized();
    EXPECT_EQ(main.windowTitle().count("sample-form.zdm"), 1) << main.windowTitle().toStdString();
    viewOf(sample)->GetParentFrame()->showNormal();
    EXPECT_EQ(main.windowTitle(), "ZoViewerSvr - sample-form.zdm");

    // A document saved under another name.
    const QString renamed = env_.root() + "/Renamed.zdm";
    // answerFiles supplies the path that the Save As dialog returns.
    answerFiles({renamed});
    ASSERT_TRUE(RouteCommand(*viewOf(sample), ID_FILE_SAVE_AS));
    EXPECT_EQ(main.windowTitle(), "ZoViewerSvr - Renamed.zdm");

    app_.CloseAllDocuments();
    EXPECT_EQ(main.windowTitle(), "ZoViewerSvr");
}

namespace {

// A page small enough to show whole inside a 1000 by 800 frame.
const QByteArray kSmallForm = "<zdm version=\"1\" width=\"2880\" height=\"2880\">\n<page>\n</page>\n</zdm>\n";

// Each document window lies inside the area, at its size hint as far as the area lets it from
// where it stands: a page shown whole when it fits, never a window shrunk to its title bar.
void expectReadableInsideTheArea(const QMdiArea& area, const char* step)
{
    // The viewport rectangle, in area coordinates, is the space windows must stay inside.
    const QRect inside = area.viewport()->rect();
    for (const QMdiSubWindow* window : area.subWindowList()) {
        const QString title = window->windowTitle();
        EXPECT_TRUE(inside.contains(window->geometry())) << step << ": " << title.toStdString();
        // room runs from the window's top-left to the viewport's bottom-right. For example, a
        // window at (40, 30) in a 980 by 700 viewport has room 940 by 670, so a hint of 816 by
        // 1056 expects a size of 816 by 670.
        const QSize room = inside.size() - QSize(window->x(), window->y());
        EXPECT_EQ(window->size(), window->sizeHint().boundedTo(room)) << step << ": " << title.toStdString();
    }
}

}  // namespace

TEST_F(Frames, DocumentWindowsOpenAndCascadeAtTheirPagesSizeInsideTheArea)
{
    // A fixed size makes the expected geometry independent of the platform's default.
    app_.m_pMainWnd->resize(1000, 800);
    const QMdiArea& area = *app_.m_pMainWnd->GetMdiArea();
    CZoViewerSvrDoc* small = open(env_.writeFile(env_.root() + "/Small.zdm", kSmallForm));
    ASSERT_NE(small, nullptr);
    ASSERT_NE(open(kSample), nullptr);
    ASSERT_NE(open(env_.writeFile(env_.root() + "/Second.zdm", env_.readFile(kSample))), nullptr);
    expectReadableInsideTheArea(area, "opened");
    // A two-inch page shows whole: 192 pixels and the frames around it.
    const QSize page = viewOf(small)->size();
    EXPECT_GE(page.width(), 192);
    EXPECT_GE(page.height(), 192);

    ASSERT_TRUE(RouteCommand(*app_.m_pMainWnd, ID_WINDOW_CASCADE));
    expectReadableInsideTheArea(area, "cascaded");
    // Cascading moves the small window but does not resize it.
    EXPECT_EQ(viewOf(small)->size(), page);
    // The letter pages are higher than the area: their windows fill it from where they stand.
    for (const QMdiSubWindow* window : area.subWindowList()) {
        if (window != viewOf(small)->GetParentFrame()) {
            EXPECT_EQ(window->geometry().bottom(), area.viewport()->rect().bottom()) << window->windowTitle().toStdString();
        }
    }
}

TEST_F(Frames, EveryNewDocumentWindowLiesWhollyInsideTheAreaAtItsPagesSizeCutToTheArea)
{
    app_.m_pMainWnd->resize(1000, 800);
    const QMdiArea& area = *app_.m_pMainWnd->GetMdiArea();
    const QRect inside = area.viewport()->rect();
    // Small pages, then letter pages higher than the area.
    const QByteArray letter = env_.readFile(kSample);
    const std::vector<std::pair<const char*, QByteArray>> forms = {
        {"/First.zdm", kSmallForm}, {"/Second.zdm", kSmallForm}, {"/Third.zdm", kSmallForm}, {"/Fourth.zdm", letter}, {"/Fifth.zdm", letter}};
    for (const auto& [name, form] : forms) {
        CZoViewerSvrDoc* document = open(env_.writeFile(env_.root() + name, form));
        ASSERT_NE(document, nullptr);
        const QMdiSubWindow& window = *viewOf(document)->GetParentFrame();
        // Each window is checked as soon as it opens, against the whole area rather than the room
        // left from its position.
        EXPECT_TRUE(inside.contains(window.geometry())) << name;
        EXPECT_EQ(window.size(), window.sizeHint().boundedTo(inside.size())) << name;
    }
}

TEST(FirstStart, AFileNamedAtTheStartOpensInsideTheAreaAtItsPagesSize)
{
    testing_support::TestEnvironment env;
    usePrivateRuntimeFolder(env);
    CZoViewerSvrApp app({kSample});
    ASSERT_TRUE(app.InitInstance()) << "opened before the main window shows";
    ASSERT_EQ(app.GetDocTemplates().front()->GetDocuments().size(), 1u);
    expectReadableInsideTheArea(*app.m_pMainWnd->GetMdiArea(), "at the start");
    // ExitInstance closes what InitInstance opened before the application goes out of scope.
    app.ExitInstance();
}

TEST_F(Frames, TileLaysTheWindowsSideBySideAndArrangeIconsMovesOnlyTheMinimisedOnes)
{
    app_.m_pMainWnd->resize(1000, 800);
    const QMdiArea& area = *app_.m_pMainWnd->GetMdiArea();
    std::vector<QMdiSubWindow*> windows;
    for (const char* name : {"/A.zdm", "/B.zdm", "/C.zdm"}) {
        CZoViewerSvrDoc* document = open(env_.writeFile(env_.root() + name, env_.readFile(kSample)));
        ASSERT_NE(document, nullptr);
        windows.push_back(viewOf(document)->GetParentFrame());
    }
    ASSERT_TRUE(RouteCommand(*app_.m_pMainWnd, ID_WINDOW_TILE_HORZ));
    const QRect inside = area.viewport()->rect();
    for (const QMdiSubWindow* window : windows) {
        EXPECT_TRUE(inside.contains(window->geometry()));
        // Any layout of three windows passes, as long as each window gets at least a third of the
        // area in each direction.
        EXPECT_GE(window->width(), inside.width() / 3);
        EXPECT_GE(window->height(), inside.height() / 3);
    }

    // Both windows are minimised and scattered, so Arrange has something to move. windows[2] stays
    // normal as the control.
    windows[0]->showMinimized();
    windows[1]->showMinimized();
    windows[0]->move(300, 300);
    windows[1]->move(10, 20);
    const QRect standing = windows[2]->geometry();
    ASSERT_TRUE(RouteCommand(*app_.m_pMainWnd, ID_WINDOW_ARRANGE));
    // The first minimised window goes to the bottom-left corner, and the second goes one pixel to
    // the right of its top-right corner.
    EXPECT_EQ(windows[0]->geometry().bottomLeft(), inside.bottomLeft());
    EXPECT_EQ(windows[1]->pos(), windows[0]->geometry().topRight() + QPoint(1, 0));
    EXPECT_EQ(windows[2]->geometry(), standing) << "a window that is not minimised stays";
}

TEST_F(Frames, TheStatusBarHasTheMessagePaneAndThreeEmptyLockKeyPanes)
{
    // The panes are found by object names that begin with "indicator".
    const QList<QLabel*> panes = app_.m_pMainWnd->statusBar()->findChildren<QLabel*>(QRegularExpression("^indicator"));
    ASSERT_EQ(panes.size(), 3);
    for (const QLabel* pane : panes)
        EXPECT_TRUE(pane->text().isEmpty());
    // The first entry is 0 and three ids follow, compared exactly.
    EXPECT_EQ(res::indicators(), (std::vector<unsigned>{0, 0xE701, 0xE702, 0xE703}));
}

TEST_F(Frames, TheAboutBoxShowsTheIconNameAndVersion)
{
    QString version;
    bool hasIcon = false;
    // Reads the label named "version", records whether any label carries a pixmap, and closes the
    // form with Enter.
    ui::installTestAnswerer([&](const ui::DialogEvent& event) {
        if (auto* label = event.form->findChild<QLabel*>("version"))
            version = label->text();
        for (const QLabel* label : event.form->findChildren<QLabel*>())
            hasIcon = hasIcon || !label->pixmap().isNull();
        ui::pressEnter(*event.form);
        return ui::Button::None;
    });
    ASSERT_TRUE(RouteCommand(*app_.m_pMainWnd, ID_APP_ABOUT));
    EXPECT_EQ(ui::transcript(), QStringList{"form About ZoViewerSvr"});
    EXPECT_EQ(version, "ZoViewerSvr Version 1.0");
    EXPECT_TRUE(hasIcon);
}

TEST_F(Frames, LocalFilesDroppedOnTheMainFrameOpen)
{
    QMimeData data;
    // The drag mixes a remote URL with a local file. The enter is accepted because one URL is
    // local, and only the local file opens.
    data.setUrls({QUrl("https://example.invalid/remote.zdm"), QUrl::fromLocalFile(kSample)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(app_.m_pMainWnd, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(app_.m_pMainWnd, &drop);
    ASSERT_EQ(docTemplate().GetDocuments().size(), 1u);
    EXPECT_EQ(docTemplate().GetDocuments().front()->GetPathName(), kSample);

    // A drag with only remote URLs is refused at the enter stage.
    QMimeData remoteOnly;
    remoteOnly.setUrls({QUrl("https://example.invalid/remote.zdm")});
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &remoteOnly, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(app_.m_pMainWnd, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

struct AcceleratorCase {
    unsigned table;
    QKeySequence key;
    unsigned command;  // 0: not in the table
};

void PrintTo(const AcceleratorCase& c, std::ostream* os) { *os << "table " << c.table << ", " << c.key.toString().toStdString(); }

class AcceleratorTables : public ::testing::TestWithParam<AcceleratorCase> {};

// Scans the whole table, so the last matching entry wins, and command stays 0 when no entry has
// the key.
TEST_P(AcceleratorTables, MapKeysToCommands)
{
    unsigned command = 0;
    for (const Accelerator& accelerator : res::accelerators(GetParam().table)) {
        if (accelerator.key == GetParam().key)
            command = accelerator.id;
    }
    EXPECT_EQ(command, GetParam().command);
}

// The same key can map to different commands, or to none, depending on the table, as Ctrl+S and
// Escape show.
INSTANTIATE_TEST_SUITE_P(
    Keys, AcceleratorTables,
    ::testing::Values(AcceleratorCase{4, QKeySequence(Qt::Key_Escape), 32769}, AcceleratorCase{4, QKeySequence(Qt::CTRL | Qt::Key_S), 0},
                      AcceleratorCase{4, QKeySequence(Qt::SHIFT | Qt::Key_Delete), ID_EDIT_CUT},
                      AcceleratorCase{5, QKeySequence(Qt::CTRL | Qt::Key_S), ID_FILE_UPDATE},
                      AcceleratorCase{5, QKeySequence(Qt::Key_Escape), 0}, AcceleratorCase{5, QKeySequence(Qt::Key_F6), ID_NEXT_PANE},
                      AcceleratorCase{128, QKeySequence(Qt::CTRL | Qt::Key_S), ID_FILE_SAVE},
                      AcceleratorCase{128, QKeySequence(Qt::SHIFT | Qt::Key_F1), ID_CONTEXT_HELP},
                      AcceleratorCase{128, QKeySequence(Qt::ALT | Qt::Key_Backspace), ID_EDIT_UNDO}),
    [](const auto& info) {
        // '+' is replaced because gtest test names take only letters, digits and underscores,
        // giving names such as table5_Ctrl_S.
        return "table" + std::to_string(info.param.table) + "_" + info.param.key.toString().replace(u'+', u'_').toStdString();
    });

// What a person sees: the sample's page painted inside its document window, in a picture of the
// main window saved and read back.
TEST_F(Frames, APictureOfTheMainWindowShowsTheOpenFormsPageInItsDocumentWindow)
{
    CZoViewerSvrDoc* document = open(kSample);
    ASSERT_NE(document, nullptr);
    app_.m_pMainWnd->resize(1000, 800);
    const QString picture = env_.root() + "/main-window.png";
    // The grab is saved as a PNG and read back, so the check covers the written file rather than
    // the grab in memory.
    ASSERT_TRUE(app_.m_pMainWnd->grab().save(picture));
    // Converting to RGB32 gives one known pixel format for qGray to read.
    const QImage image = QImage(picture).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(1000, 800));

    const CView* view = viewOf(document);
    // The view's rectangle in main-window coordinates, clipped to the image so that every pixel
    // read lies inside it.
    const QRect shown = QRect(view->mapTo(app_.m_pMainWnd, QPoint(0, 0)), view->size()) & image.rect();
    ASSERT_FALSE(shown.isEmpty());
    qint64 paper = 0;
    qint64 ink = 0;
    for (int y = shown.top(); y <= shown.bottom(); ++y) {
        for (int x = shown.left(); x <= shown.right(); ++x) {
            // Pure white counts as paper, and gray below 96 counts as ink; the tones in between
            // count as neither.
            const int gray = qGray(image.pixel(x, y));
            paper += gray == 255 ? 1 : 0;
            ink += gray < 96 ? 1 : 0;
        }
    }
    const qint64 all = qint64(shown.width()) * shown.height();
    // More than half of the area must be paper, and ink must be present but below a quarter, which
    // rules out an area painted all dark.
    EXPECT_GT(paper, all / 2) << "the page is white";
    EXPECT_GT(ink, 0) << "its texts and lines are drawn";
    EXPECT_LT(ink, all / 4);
}
