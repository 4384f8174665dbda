// A document shown in a host's window, as a host drives it: the in-place frame with its menu
// and toolbar in the host, Escape, the end of the activation, failures, the host's commands, and
// the item a host embeds.

#include "forms_viewer/CInPlaceFrame.h"
#include "forms_viewer/CZoViewerSvrSrvrItem.h"
#include "forms_viewer/Resources.h"
#include "forms_viewer/framework/CArchive.h"
#include "forms_viewer/framework/CDC.h"
#include "forms_viewer/framework/CDocObjectServer.h"
#include "forms_viewer/framework/CommandIds.h"
#include "forms_viewer/tests/RecordingFormsLibrary.h"
#include "forms_viewer/tests/RecordingPrinterDC.h"
#include "forms_viewer/tests/ViewerFixture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QToolBar>
#include <map>

namespace {

using namespace afx;

// A host: its frame window with a menu of its own, the window the document is shown in, and the
// in-place menu the document gives it.
class TestContainer : public IOleInPlaceSite {
public:
    // Members are built in declaration order, so frame_ exists before ownPopup_ is added to its
    // menu bar. documentWindow_ is created here without a parent and then given to frame_.
    TestContainer() : documentWindow_(new QWidget), ownPopup_(frame_.menuBar()->addMenu("&Container"))
    {
        // The main window takes ownership of documentWindow_ and deletes it with itself, so the
        // raw pointer needs no delete of its own.
        frame_.setCentralWidget(documentWindow_);
        // A command the viewer would enable, left disabled by the host.
        QAction* cut = ownPopup_->addAction("Host cut");
        // The action carries the viewer's own cut command id, so a frame that updated every popup
        // it was shown would enable it. openOwnPopup reports whether that happened.
        cut->setData(ID_EDIT_CUT);
        cut->setEnabled(false);
    }

    // With the flag cleared the host reports no frame window, so an activation has nowhere to put
    // its toolbar; the failure test relies on this.
    QMainWindow* GetFrameWindow() override { return hasFrameWindow_ ? &frame_ : nullptr; }
    QWidget* GetDocumentWindow() override { return hasDocumentWindow_ ? documentWindow_ : nullptr; }
    // Tests read the last menu given: the in-place menu while the interface is shown, and nullptr
    // after Escape or the end of the activation.
    void SetMenu(QMenu* inPlaceMenu) override { shownMenu_ = inPlaceMenu; }

    // The first toolbar found among the frame's children is the one an activation placed in the
    // host; nullptr until one was made.
    QToolBar* toolBar() const { return frame_.findChild<QToolBar*>(); }
    // The host's popup opened as a host opens it: the object's frame sees it first.
    bool openOwnPopup(COleDocIPFrameWnd& frame)
    {
        // The object's frame is handed the host's own popup at index 0. The result is whether the
        // disabled cut action came back enabled, that is, whether the frame changed the host's
        // popup.
        frame.OnInitMenuPopup(ownPopup_, 0, false);
        return ownPopup_->actions().front()->isEnabled();
    }

    // Declared first because documentWindow_ and ownPopup_ are made from it.
    QMainWindow frame_;
    QWidget* documentWindow_;
    QMenu* ownPopup_;
    QMenu* shownMenu_ = nullptr;
    bool hasFrameWindow_ = true;
    bool hasDocumentWindow_ = true;
};

// A picture a host asks the item to draw.
class PictureDC : public CDC {
public:
    // A white 300×300 image, so a drawing that paints nothing compares equal to a plain white
    // image of the same size.
    PictureDC() : picture_(300, 300, QImage::Format_RGB32)
    {
        picture_.fill(Qt::white);
        // picture_ is declared before painter_, so the image exists before painting starts, and
        // painter_ is destroyed first.
        painter_.begin(&picture_);
    }
    // The document calls on a device context are stubbed to succeed; only the painter and the
    // mapping matter to the item tests.
    QString GetDeviceName() const override { return {}; }
    bool ResetDC(QPageLayout::Orientation) override { return true; }
    bool StartDoc(const QString&, const QString&) override { return true; }
    bool StartPage() override { return true; }
    bool EndPage() override { return true; }
    bool EndDoc() override { return true; }
    void AbortDoc() override {}
    QString GetJobError() const override { return {}; }
    QPainter* GetPainter() override { return &painter_; }
    QImage picture()
    {
        // Ends the painter so the image is complete before it is copied. Call this once, at the
        // end: the painter is inactive afterwards.
        painter_.end();
        return picture_;
    }

private:
    QImage picture_;
    QPainter painter_;
};

class InPlace : public ViewerFixture {
protected:
    // A host ends the activation before it goes.
    void TearDown() override
    {
        // Documents close while the container and the server are still alive. Members are
        // destroyed only after TearDown.
        app_.CloseAllDocuments();
        ViewerFixture::TearDown();
    }
    // Opens a form on the desktop and lets the container hold it as an ActiveX document.
    CZoViewerSvrDoc* activateAsDocObject()
    {
        CZoViewerSvrDoc* document = open("/forms/Case.zdm");
        // The server stays in the fixture so tests can call ActivateMe and Exec on it again after
        // the first activation.
        server_ = document->GetDocObjectServer(&container_);
        // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions that
        // return void.
        EXPECT_EQ(server_->ActivateMe(), S_OK);
        return document;
    }
    // Separators appear as "-" so that a menu's or toolbar's layout compares as one list of
    // strings.
    static QStringList titles(const QWidget* menu)
    {
        QStringList shown;
        for (const QAction* action : menu->actions())
            shown.append(action->isSeparator() ? "-" : action->text());
        return shown;
    }

    // Declared first, so the recording library outlives the container and the server that use it.
    RecordingFormsLibrary library_;
    TestContainer container_;
    std::unique_ptr<CDocObjectServer> server_;
};

class InPlacePrinting : public InPlace {
protected:
    // One printer, "Office", for the host's print command.
    RecordingPrinters printers_{env_, library_, {"Office"}};
};

}  // namespace

// A null parent counts as a match. A menu is not its own submenu, and the relation is not checked
// upwards.
TEST(IsSubMenu, FindsSubmenusAtAnyDepthAndTakesAMissingParentForOne)
{
    QMenu root;
    QMenu* edit = root.addMenu("&Edit");
    QMenu* nested = edit->addMenu("&Nested");
    QMenu empty;
    QMenu other;
    const struct {
        const char* name;
        const QMenu* menu;
        const QMenu* parent;
        bool expected;
    } cases[] = {{"child", edit, &root, true},         {"grandchild", nested, &root, true}, {"parent itself", &root, &root, false},
                 {"unrelated", &other, &root, false},  {"empty parent", edit, &empty, false}, {"missing parent", &other, nullptr, true},
                 {"upwards", &root, nested, false}};
    // The case name is printed with each failure, so a failing row can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(IsSubMenu(c.menu, c.parent), c.expected) << c.name;
}

TEST_F(InPlace, TheHostShowsTheInPlaceMenuAndToolbarWhoseCommandsReachTheView)
{
    CZoViewerSvrDoc* document = activateAsDocObject();
    COleDocIPFrameWnd* frame = document->GetInPlaceFrame();
    ASSERT_NE(frame, nullptr);
    // The in-place frame is a child of the host's document window, not a top-level window.
    EXPECT_EQ(frame->parentWidget(), container_.documentWindow_);
    EXPECT_EQ(frame->GetActiveDocument(), document);
    EXPECT_NE(frame->findChild<QWidget*>("resizeBar"), nullptr);

    // ASSERT, because titles() below dereferences the shown menu.
    ASSERT_EQ(container_.shownMenu_, frame->GetInPlaceMenu());
    EXPECT_EQ(titles(container_.shownMenu_), QStringList({"&Edit", "&View", "-", "-", "&Help"}));

    QToolBar* toolBar = container_.toolBar();
    ASSERT_NE(toolBar, nullptr);
    EXPECT_EQ(titles(toolBar), QStringList({"Cut", "Copy", "Paste", "-", "Print", "About", "Previous page", "Next page"}));
    // Drops the calls recorded during the activation, so the next take() holds only the command's
    // own calls.
    library_.take();
    // With three pages, the form can go forward from page 1; this is what the Next page assertion
    // relies on.
    library_.pageCount = 3;
    // The first action is Cut.
    toolBar->actions().front()->trigger();
    // The form of the in-place view, the newest of the document's two views.
    EXPECT_EQ(library_.take().value(0), "ufCut 101");
    // The bar's states follow each command.
    EXPECT_FALSE(toolBar->actions()[6]->isEnabled());
    // Index 6 is Previous page and index 7 is Next page. On the first page only Next page is
    // enabled, and it moves the form from page 1 to page 2.
    ASSERT_TRUE(toolBar->actions()[7]->isEnabled());
    toolBar->actions()[7]->trigger();
    EXPECT_TRUE(library_.take().contains("ufGotoPage 101 1 2"));
}

TEST_F(InPlace, TheInPlaceMenusCommandsReachTheirHandlersOrAreDisabled)
{
    COleDocIPFrameWnd* frame = activateAsDocObject()->GetInPlaceFrame();
    std::map<QString, QAction*> shown;
    // Entries without a submenu, such as separators, are skipped.
    for (QAction* popup : frame->GetInPlaceMenu()->actions()) {
        if (!popup->menu())
            continue;
        // Opening each popup first refreshes its items' states, so isEnabled reflects the viewer's
        // handlers.
        frame->OnInitMenuPopup(popup->menu(), 0, false);
        for (QAction* item : popup->menu()->actions()) {
            // Keys join the popup's text and the item's text, including the tab and shortcut part,
            // so a changed shortcut shows up as a missing key.
            if (!item->isSeparator())
                shown[popup->text() + '/' + item->text()] = item;
        }
    }
    const std::vector<std::pair<const char*, bool>> expected = {
        {"&Edit/&Undo\tCtrl+Z", true},    {"&Edit/C&lear\tCtrl+E", true}, {"&Edit/Cu&t\tCtrl+X", true},
        {"&Edit/&Copy\tCtrl+C", true},    {"&Edit/&Paste\tCtrl+V", true}, {"&View/&Toolbar", true},
        {"&Help/&Help Topics", false}, {"&Help/&About ZoViewerSvr...", true}};
    // Equal sizes together with the lookups below mean there are no items beyond the expected
    // ones.
    ASSERT_EQ(shown.size(), expected.size());
    for (const auto& [text, enabled] : expected) {
        ASSERT_EQ(shown.count(text), 1u) << text;
        EXPECT_EQ(shown[text]->isEnabled(), enabled) << text;
    }

    library_.take();
    shown["&Edit/C&lear\tCtrl+E"]->trigger();
    EXPECT_EQ(library_.take().value(0), "ufClearInput 101");
    // The View menu's Toolbar shows and hides the toolbar in the host.
    EXPECT_TRUE(shown["&View/&Toolbar"]->isChecked());
    // Toggles the toolbar off in the host.
    shown["&View/&Toolbar"]->trigger();
    EXPECT_TRUE(container_.toolBar()->isHidden());
    // The check mark is refreshed only when its popup is opened again. The action's parent is the
    // View popup, opened here at index 1.
    frame->OnInitMenuPopup(qobject_cast<QMenu*>(shown["&View/&Toolbar"]->parent()), 1, false);
    EXPECT_FALSE(shown["&View/&Toolbar"]->isChecked());
}

TEST_F(InPlace, TheFrameRefusesEveryDrop)
{
    COleDocIPFrameWnd* frame = activateAsDocObject()->GetInPlaceFrame();
    // Drops stay switched on for the frame. The refusal therefore comes from its handling of the
    // drag enter, which is sent to it directly.
    EXPECT_TRUE(frame->acceptDrops());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/forms/Other.zdm")});
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(InPlace, AHostsOwnPopupGetsNoCommandStatesWhileTheDocumentIsAnActiveXDocument)
{
    COleDocIPFrameWnd* frame = activateAsDocObject()->GetInPlaceFrame();
    // While the document is an ActiveX document, the host's cut action keeps the disabled state
    // the host gave it.
    EXPECT_FALSE(container_.openOwnPopup(*frame));
    QMenu* edit = frame->GetInPlaceMenu()->actions().front()->menu();
    // The viewer's first Edit item is disabled by hand, so only the popup update can enable it
    // again.
    edit->actions().front()->setEnabled(false);
    frame->OnInitMenuPopup(edit, 0, false);
    EXPECT_TRUE(edit->actions().front()->isEnabled()) << "the viewer's own popup is updated";
}

TEST_F(InPlace, APopupOfADocumentOnlyInPlaceIsUpdatedWhoseverItIs)
{
    CZoViewerSvrDoc* document = open("/forms/Case.zdm");
    // A plain in-place activation, without the document-object server. Here the frame also updates
    // the host's own popup.
    ASSERT_TRUE(document->ActivateInPlace(&container_));
    EXPECT_TRUE(container_.openOwnPopup(*document->GetInPlaceFrame()));
}

TEST_F(InPlace, AnActivationThatCannotMakeItsFrameOrToolbarFailsAndLeavesTheDocumentOnTheDesktop)
{
    const struct {
        const char* name;
        const char* file;
        bool documentWindow;
        bool frameWindow;
    } cases[] = {{"no window to sit in", "/forms/A.zdm", false, true}, {"no frame window for the toolbar", "/forms/B.zdm", true, false}};
    for (const auto& c : cases) {
        // A new container for each case, so neither flag carries over to the next case.
        TestContainer container;
        container.hasDocumentWindow_ = c.documentWindow;
        container.hasFrameWindow_ = c.frameWindow;
        CZoViewerSvrDoc* document = open(c.file);
        const std::unique_ptr<CDocObjectServer> server = document->GetDocObjectServer(&container);
        EXPECT_EQ(server->ActivateMe(), E_FAIL) << c.name;
        EXPECT_EQ(document->GetInPlaceFrame(), nullptr) << c.name;
        EXPECT_EQ(container.shownMenu_, nullptr) << c.name;
        EXPECT_EQ(container.toolBar(), nullptr) << c.name;
        // The failed activation leaves no in-place view behind.
        EXPECT_EQ(document->GetViews().size(), 1u) << c.name << ": only the desktop's view";
        // The desktop's active child window still shows the document.
        EXPECT_EQ(app_.m_pMainWnd->MDIGetActive()->GetActiveDocument(), document) << c.name;
    }
}

TEST_F(InPlace, EscapeOnlyRemovesTheInPlaceUserInterface)
{
    CZoViewerSvrDoc* document = activateAsDocObject();
    COleDocIPFrameWnd* frame = document->GetInPlaceFrame();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &escape);
    // Escape takes the menu back from the host and hides the toolbar, but keeps the frame.
    EXPECT_EQ(container_.shownMenu_, nullptr);
    EXPECT_TRUE(container_.toolBar()->isHidden());
    EXPECT_EQ(document->GetInPlaceFrame(), frame) << "the document is still shown in place";

    // Activating again gives the host the same menu and shows the toolbar again.
    EXPECT_EQ(server_->ActivateMe(), S_OK);
    EXPECT_EQ(container_.shownMenu_, frame->GetInPlaceMenu());
    EXPECT_FALSE(container_.toolBar()->isHidden());

    // A toolbar the user hid stays hidden when the interface comes back.
    RouteCommand(*frame, ID_VIEW_TOOLBAR);
    // The toolbar is hidden by the user's command before Escape, so the next activation must keep
    // it hidden.
    QCoreApplication::sendEvent(frame, &escape);
    EXPECT_EQ(server_->ActivateMe(), S_OK);
    EXPECT_TRUE(container_.toolBar()->isHidden());
}

TEST_F(InPlace, CloseFromTheInPlaceFrameDoesNothing)
{
    CZoViewerSvrDoc* document = activateAsDocObject();
    // The command counts as handled, yet the document and its in-place frame stay.
    EXPECT_TRUE(RouteCommand(*document->GetInPlaceFrame(), ID_FILE_CLOSE));
    EXPECT_EQ(docTemplate().GetDocuments().size(), 1u);
    EXPECT_NE(document->GetInPlaceFrame(), nullptr);
}

TEST_F(InPlace, TheEndOfTheActivationEndsTheProgramAlsoWithOtherDocumentsOpen)
{
    // A second document is open, so an exit caused by closing the last document cannot explain the
    // result.
    ASSERT_NE(open("/forms/Other.zdm"), nullptr);
    CZoViewerSvrDoc* document = activateAsDocObject();
    // The timers go with the test: neither may fire in a later test's event loop.
    QObject scope;
    // The deactivation is queued with a zero delay, so it runs inside the event loop started
    // below. Status 0 then means the loop was ended by the deactivation.
    QTimer::singleShot(0, &scope, [this] { server_->InPlaceDeactivate(); });
    // Bounded: a loop that did not end gives a status of its own.
    QTimer::singleShot(60'000, &scope, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(document->GetInPlaceFrame(), nullptr);
    EXPECT_EQ(container_.shownMenu_, nullptr);
}

TEST_F(InPlace, TheHostsCommandsGoThroughTheDocument)
{
    activateAsDocObject();
    const QString saved = env_.root() + "/Saved.zdm";
    // The save dialog will answer with this path.
    answerFiles({saved});
    // A null command group is the standard group, whose Save As saves the form of the in-place
    // view under the chosen name.
    EXPECT_EQ(server_->Exec(nullptr, OLECMDID_SAVEAS, 0, nullptr, nullptr), S_OK);
    EXPECT_TRUE(library_.take().contains("ufSaveForm 101 " + saved));
    // A group other than the standard one refuses even a command id the standard group knows.
    const QUuid otherGroup("{00000000-0000-0000-0000-000000000001}");
    EXPECT_EQ(server_->Exec(nullptr, 99, 0, nullptr, nullptr), OLECMDERR_E_NOTSUPPORTED);
    EXPECT_EQ(server_->Exec(&otherGroup, OLECMDID_PRINT, 0, nullptr, nullptr), OLECMDERR_E_NOTSUPPORTED);
}

TEST_F(InPlacePrinting, TheHostsPrintKeepsTheInPlaceFrameDisabledWhileThePagesPrint)
{
    CZoViewerSvrDoc* document = activateAsDocObject();
    QWidget* frame = document->GetInPlaceFrame();
    std::vector<bool> enabledWhilePrinting;
    // Records, while a page prints, whether the in-place frame and the desktop's main window are
    // enabled.
    library_.onPrintPage = [&](std::uint32_t) { enabledWhilePrinting = {frame->isEnabled(), app_.m_pMainWnd->isEnabled()}; };
    // The print dialog is accepted with Enter.
    answerForms({[](QDialog& dialog) { ui::pressEnter(dialog); }});
    EXPECT_EQ(server_->Exec(nullptr, OLECMDID_PRINT, 0, nullptr, nullptr), S_OK);
    EXPECT_EQ(enabledWhilePrinting, (std::vector<bool>{false, true})) << "the in-place frame, not the desktop's window";
    // The frame is enabled again once printing ends.
    EXPECT_TRUE(frame->isEnabled());
}

TEST_F(InPlace, TheEmbeddedItemIsThreeThousandHimetricSquareDrawsNothingAndStoresNothing)
{
    CZoViewerSvrDoc* document = open("/forms/Case.zdm");
    COleServerItem* item = document->GetEmbeddedItem();
    // The embedded item is the viewer's own item class.
    ASSERT_NE(dynamic_cast<CZoViewerSvrSrvrItem*>(item), nullptr);
    EXPECT_EQ(document->GetEmbeddedItem(), item) << "made once, then kept";
    EXPECT_FALSE(item->IsLinkedItem());

    QSize size;
    // The content aspect reports a 3000×3000 extent.
    EXPECT_TRUE(item->OnGetExtent(DVASPECT_CONTENT, size));
    EXPECT_EQ(size, QSize(3000, 3000));
    const std::uint32_t thumbnail = 2;
    // Aspects other than content are refused.
    EXPECT_FALSE(item->OnGetExtent(thumbnail, size));

    PictureDC dc;
    QSize drawn(300, 300);
    EXPECT_TRUE(item->OnDraw(&dc, drawn));
    // The item sets an anisotropic mapping whose window spans its whole 3000×3000 extent from the
    // origin.
    EXPECT_EQ(dc.GetMapMode(), MM_ANISOTROPIC);
    EXPECT_EQ(dc.GetWindowOrg(), QPoint(0, 0));
    EXPECT_EQ(dc.GetWindowExt(), QSize(3000, 3000));
    QImage white(300, 300, QImage::Format_RGB32);
    white.fill(Qt::white);
    // The picture is still plain white: the item paints nothing.
    EXPECT_EQ(dc.picture(), white);

    QBuffer stored;
    stored.open(QIODevice::WriteOnly);
    CArchive archive(&stored, CArchive::store);
    item->Serialize(archive);
    // Storing the item writes no bytes.
    EXPECT_TRUE(stored.data().isEmpty());
}
