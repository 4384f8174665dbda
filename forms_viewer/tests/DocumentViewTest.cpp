// The document and view against a recording forms library: the calls they make and in which
// order, the prompts they show and how their answers are followed.

#include "forms_viewer/Resources.h"
#include "forms_viewer/framework/CommandIds.h"
#include "forms_viewer/tests/RecordingFormsLibrary.h"
#include "forms_viewer/tests/ViewerFixture.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// The recording library logs each forms-library call as text. take() hands back what was logged
// since the last take, which lets each test look at one step at a time.
class DocumentView : public ViewerFixture {
protected:
    RecordingFormsLibrary library_;
};

// A moniker that answers with a fixed display name and result code, so tests can load both good
// and failing names.
class TestMoniker : public IMoniker {
public:
    explicit TestMoniker(QString name, HRESULT result = S_OK) : name_(std::move(name)), result_(result) {}
    HRESULT GetDisplayName(IBindCtx*, IMoniker*, QString* displayName) override
    {
        *displayName = name_;
        // The name is filled in even when result is a failure; PersistMonikerAnswers checks that
        // the code under test goes by the result.
        return result_;
    }

private:
    QString name_;
    HRESULT result_;
};

}  // namespace

// The form is created and post-created before it is opened, and the path is split into folder and
// file name. A file at the root gets / as its folder. The recording library hands out form handles
// 100, then 101.
TEST_F(DocumentView, OpeningMakesTheFormFirstAndLoadsItByFolderAndName)
{
    CZoViewerSvrDoc* document = open("/forms/sub/Case.zdm");
    ASSERT_NE(document, nullptr);
    const QStringList calls = library_.take();
    // Only the first two positions are fixed; the open just has to come after ufPostCreate.
    ASSERT_GE(calls.size(), 3);
    EXPECT_EQ(calls[0], "ufCreateForm 100");
    EXPECT_EQ(calls[1], "ufPostCreate 100 0");
    EXPECT_TRUE(calls.contains("ufOpenForm 100 0 [/forms/sub] [Case.zdm]")) << calls.join('\n').toStdString();
    EXPECT_LT(calls.indexOf("ufPostCreate 100 0"), calls.indexOf("ufOpenForm 100 0 [/forms/sub] [Case.zdm]"));
    EXPECT_EQ(document->m_hForm, 100u);
    EXPECT_EQ(document->GetPathName(), "/forms/sub/Case.zdm");
    EXPECT_FALSE(document->m_bModified);

    ASSERT_NE(open("/Root.zdm"), nullptr);
    EXPECT_TRUE(library_.take().contains("ufOpenForm 101 0 [/] [Root.zdm]"));
}

// A second open of the same path returns the same document and makes no ufOpenForm call.
TEST_F(DocumentView, AnOpenDocumentIsActivatedAgainInsteadOfOpenedTwice)
{
    CZoViewerSvrDoc* document = open("/forms/Case.zdm");
    library_.take();
    EXPECT_EQ(open("/forms/Case.zdm"), document);
    EXPECT_FALSE(library_.take().join('\n').contains("ufOpenForm"));
}

TEST_F(DocumentView, AFailedLoadFailsTheOpenAndRemovesFrameAndView)
{
    // Left alone, the empty form would open and a later save would write it over the file.
    library_.openResult = -1;
    // The library's error text is shown after the fixed message. In the transcript the line break
    // appears as a literal \n and the pressed button follows ->.
    library_.lastError = "/forms/Case.zdm: line 3: attribute \"x\" missing";
    app_.AddToRecentFileList("/forms/Case.zdm");
    EXPECT_EQ(open("/forms/Case.zdm"), nullptr);
    EXPECT_EQ(ui::transcript(),
              QStringList{"ZoViewerSvr: Error opening form.\\n/forms/Case.zdm: line 3: attribute \"x\" missing -> OK"});
    // The form made for the failed load is destroyed, no document stays with the template, and no
    // child window is active.
    EXPECT_TRUE(library_.take().contains("ufDestroyForm 100"));
    EXPECT_TRUE(docTemplate().GetDocuments().empty());
    EXPECT_EQ(app_.m_pMainWnd->MDIGetActive(), nullptr);
}

// m_bRemember is cleared first to show that a successful save sets it again. The save validates
// the form before writing it to the document's own path.
TEST_F(DocumentView, ASavedDocumentIsRememberedAndUnmodified)
{
    CZoViewerSvrDoc* document = open("/forms/Case.zdm");
    document->SetModifiedFlag(true);
    document->m_bRemember = false;
    library_.take();
    ASSERT_TRUE(RouteCommand(*viewOf(document), afx::ID_FILE_SAVE));
    EXPECT_EQ(library_.take(), (QStringList{"ufValidate 100", "ufSaveForm 100 /forms/Case.zdm"}));
    EXPECT_FALSE(document->m_bModified);
    EXPECT_TRUE(document->m_bRemember);
    EXPECT_TRUE(ui::transcript().isEmpty());
}

TEST_F(DocumentView, AFailedSaveSaysSoAndKeepsTheModifiedFlag)
{
    CZoViewerSvrDoc* document = open("/forms/Case.zdm");
    document->SetModifiedFlag(true);
    // saveResult -1 makes ufSaveForm fail, so OnSaveDocument returns false and the modified flag
    // survives for a later close to ask about.
    library_.saveResult = -1;
    EXPECT_FALSE(document->OnSaveDocument("/forms/Case.zdm"));
    EXPECT_EQ(ui::transcript(), QStringList{"ZoViewerSvr: Error saving form.\\nthe reason -> OK"});
    EXPECT_TRUE(document->m_bModified);
}

// Once the form has reported a change, the document stays modified even after the form says 0.
TEST_F(DocumentView, TheModifiedFlagIsRaisedFromTheFormAndNeverLoweredByIt)
{
    CZoViewerSvrDoc* document = open("/forms/Case.zdm");
    library_.take();
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(library_.take(), (QStringList{"ufValidate 100", "ufGetModified 100"}));
    library_.modified = 1;
    EXPECT_TRUE(document->IsModified());
    library_.modified = 0;
    EXPECT_TRUE(document->IsModified());
}

TEST_F(DocumentView, CloseAsksToSaveChangesAndFollowsTheAnswer)
{
    // The %1 in the path shows that the prompt text gets no argument substitution: it appears as
    // /forms/100%1.zdm.
    CZoViewerSvrDoc* document = open("/forms/100%1.zdm");
    library_.modified = 1;
    library_.take();
    answerBoxes({ui::Button::Cancel});
    EXPECT_FALSE(document->CanCloseFrame(nullptr));
    // Cancel keeps the frame. The prompt reads the modified state once, then IsModified validates
    // and reads it again.
    EXPECT_EQ(library_.take(), (QStringList{"ufGetModified 100", "ufValidate 100", "ufGetModified 100"}));
    answerBoxes({ui::Button::No});
    EXPECT_TRUE(document->CanCloseFrame(nullptr));
    answerBoxes({ui::Button::Yes});
    EXPECT_TRUE(document->CanCloseFrame(nullptr));
    EXPECT_TRUE(library_.take().contains("ufSaveForm 100 /forms/100%1.zdm"));
    // Yes followed by a failed save also keeps the frame open.
    library_.saveResult = -1;
    answerBoxes({ui::Button::Yes});
    EXPECT_FALSE(document->CanCloseFrame(nullptr));
    EXPECT_EQ(ui::transcript().first(), "ZoViewerSvr: Save changes to /forms/100%1.zdm? -> Cancel");
}

// An imported file and the .zdm path the save dialog must propose for it, both relative to the
// test root.
struct ImportedCase {
    const char* path;
    const char* proposal;
};

// Failure messages name the case by its path.
void PrintTo(const ImportedCase& c, std::ostream* os) { *os << c.path; }

class ImportedDocument : public DocumentView, public ::testing::WithParamInterface<ImportedCase> {};

// An .rtf or .out document is never written back. Save, closing the window and ending the program
// each open a Save As that proposes the same name ending in .zdm.
TEST_P(ImportedDocument, EverySaveProposesAFormFileAndNeverWritesTheImport)
{
    const QString path = env_.root() + GetParam().path;
    const QString proposal = env_.root() + GetParam().proposal;
    CZoViewerSvrDoc* document = open(path);
    library_.modified = 1;

    // Save, Yes when the window closes, Yes when the program ends: each a Save As, cancelled.
    answerFiles({QString(), QString(), QString()});
    answerBoxes({ui::Button::Yes, ui::Button::Yes});
    RouteCommand(*viewOf(document), afx::ID_FILE_SAVE);
    EXPECT_FALSE(document->CanCloseFrame(viewOf(document)->GetParentFrame()));
    EXPECT_FALSE(app_.SaveAllModified());
    // All three proposals are the same, so a cancelled dialog does not change the next proposal.
    EXPECT_EQ(proposals(), (QStringList{proposal, proposal, proposal}));
    EXPECT_EQ(document->GetPathName(), path) << "a cancelled Save As keeps the name";
    EXPECT_FALSE(library_.take().join('\n').contains("ufSaveForm"));

    // Accepting the proposal saves the form there and renames the document.
    answerFiles({proposal});
    RouteCommand(*viewOf(document), afx::ID_FILE_SAVE);
    EXPECT_TRUE(library_.take().contains("ufSaveForm 100 " + proposal));
    EXPECT_EQ(document->GetPathName(), proposal);
}

// .OUT and .Rtf show that the extension is matched in any case.
INSTANTIATE_TEST_SUITE_P(Extensions, ImportedDocument,
                         ::testing::Values(ImportedCase{"/Case.rtf", "/Case.zdm"}, ImportedCase{"/Report.OUT", "/Report.zdm"},
                                           ImportedCase{"/Mixed.Rtf", "/Mixed.zdm"}),
    [](const auto& info) {
        // The test name is the text after the last dot, e.g. Case.rtf gives rtf.
        const std::string path = info.param.path;
        return path.substr(path.rfind('.') + 1);
    });

TEST_F(DocumentView, AMonikerDocumentProposesThePersonalFolderOnceAndACancelUndoesIt)
{
    qputenv("HOME", env_.root().toUtf8());
    const QString path = env_.writeFile(env_.root() + "/forms/Case.zdm", "");
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    CZoViewerSvrDoc* document = open(path);
    TestMoniker moniker(QStringLiteral("http://host/forms/Case.zdm"));
    EXPECT_EQ(document->m_xPersistMoniker.Load(true, &moniker, nullptr, 0), E_FAIL);
    EXPECT_EQ(document->m_strDataURL, "http://host/forms/Case.zdm");
    const QString personal = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Case.zdm";

    answerFiles({QString()});
    RouteCommand(*viewOf(document), afx::ID_FILE_SAVE_AS);
    EXPECT_EQ(proposals(), QStringList{personal});
    EXPECT_TRUE(document->m_bSaveAsFolderSet);
    // Left at the proposal, this save would have gone to the personal folder.
    library_.take();
    RouteCommand(*viewOf(document), afx::ID_FILE_SAVE);
    EXPECT_TRUE(library_.take().contains("ufSaveForm 100 " + path));

    // The second Save As proposes the original path again, so the personal folder is offered only
    // once.
    answerFiles({QString()});
    RouteCommand(*viewOf(document), afx::ID_FILE_SAVE_AS);
    EXPECT_EQ(proposals().last(), path) << "proposed once only";
}

// A file: URL gets no personal-folder proposal. Its URL is kept, and ufSetDataURL passes it on as
// the first call of the next load.
TEST_F(DocumentView, AFileMonikerGetsNoPersonalFolderAndItsUrlGoesToTheNextOpen)
{
    const QString path = env_.writeFile(env_.root() + "/forms/Case.zdm", "");
    CZoViewerSvrDoc* document = open(path);
    TestMoniker moniker(QStringLiteral("file:///srv/forms/Case.zdm"));
    document->m_xPersistMoniker.Load(true, &moniker, nullptr, 0);
    answerFiles({QString()});
    document->OnFileSaveAs();
    EXPECT_EQ(proposals(), QStringList{path});
    EXPECT_FALSE(document->m_bSaveAsFolderSet);
    library_.take();
    document->OnOpenDocument(path);
    EXPECT_EQ(library_.take().first(), "ufSetDataURL 100 file:///srv/forms/Case.zdm");
}

// Load answers E_FAIL without a moniker. With a false first argument it answers S_FALSE and
// records nothing. With a URL it answers E_FAIL but records it, and a failing display name clears
// the recorded URL again.
TEST_F(DocumentView, PersistMonikerAnswers)
{
    CZoViewerSvrDoc* document = open("/forms/Case.zdm");
    CZoViewerSvrDoc::XPersistMoniker& persist = document->m_xPersistMoniker;
    TestMoniker moniker(QString::fromUtf8("http://host/Caf\u00E9.zdm"));
    EXPECT_EQ(persist.Load(true, nullptr, nullptr, 0), E_FAIL);
    EXPECT_EQ(persist.Load(false, &moniker, nullptr, 0), S_FALSE);
    EXPECT_TRUE(document->m_strDataURL.isEmpty());
    EXPECT_EQ(persist.Load(true, &moniker, nullptr, 0), E_FAIL);
    EXPECT_EQ(document->m_strDataURL, "http://host/Caf\xE9.zdm") << "kept in the ANSI code page";
    TestMoniker failing(QStringLiteral("ignored"), E_FAIL);
    persist.Load(true, &failing, nullptr, 0);
    EXPECT_TRUE(document->m_strDataURL.isEmpty());

    // A document made directly rather than through the template gets E_FAIL and a null id from
    // GetClassID.
    QUuid classId;
    EXPECT_EQ(persist.GetClassID(&classId), S_OK);
    EXPECT_EQ(classId, res::documentClassId());
    CZoViewerSvrDoc loose;
    EXPECT_EQ(loose.m_xPersistMoniker.GetClassID(&classId), E_FAIL);
    EXPECT_TRUE(classId.isNull());
    EXPECT_EQ(persist.IsDirty(), S_OK);
    EXPECT_EQ(persist.Save(&moniker, nullptr, true), S_OK);
    EXPECT_EQ(persist.SaveCompleted(&moniker, nullptr), S_OK);
    // current starts non-null to show that GetCurMoniker sets it to null.
    IMoniker* current = &moniker;
    EXPECT_EQ(persist.GetCurMoniker(&current), S_OK);
    EXPECT_EQ(current, nullptr);
}

// For OLECMDID_SAVEAS, a cancelled dialog gives E_ABORT and a chosen name saves and clears the
// flag. Another id, here 5, gets OLECMDERR_E_NOTSUPPORTED.
TEST_F(DocumentView, SaveAsFromTheHostTellsWhetherTheDocumentIsStillModified)
{
    CZoViewerSvrDoc* document = open("/forms/Case.zdm");
    document->SetModifiedFlag(true);
    answerFiles({QString()});
    EXPECT_EQ(document->ExecOleCommand(nullptr, OLECMDID_SAVEAS, 0, nullptr, nullptr), E_ABORT);
    answerFiles({env_.root() + "/Saved.zdm"});
    EXPECT_EQ(document->ExecOleCommand(nullptr, OLECMDID_SAVEAS, 0, nullptr, nullptr), S_OK);
    EXPECT_FALSE(document->m_bModified);
    EXPECT_EQ(document->ExecOleCommand(nullptr, 5, 0, nullptr, nullptr), OLECMDERR_E_NOTSUPPORTED);
}

// A close from the host leaves the one document registered with the template.
TEST_F(DocumentView, AHostsCloseLeavesTheDocumentOpen)
{
    CZoViewerSvrDoc* document = open("/forms/Case.zdm");
    document->OnClose(0);
    EXPECT_EQ(docTemplate().GetDocuments().size(), 1u);
}

TEST_F(DocumentView, EditCommandsCallTheLibraryWithTheDocumentsForm)
{
    CZoViewerSvrDoc* document = open("/forms/Case.zdm");
    CZoViewerSvrView& view = *viewOf(document);
    library_.take();
    for (unsigned id : {afx::ID_EDIT_CLEAR, afx::ID_EDIT_UNDO, afx::ID_EDIT_CUT, afx::ID_EDIT_COPY, afx::ID_EDIT_PASTE})
        EXPECT_TRUE(RouteCommand(view, id)) << id;
    // Each edit command makes one call on form 100. Copy and paste carry the second arguments 1
    // and 0 as recorded.
    EXPECT_EQ(library_.take(), (QStringList{"ufClearInput 100", "ufUndo 100", "ufCut 100", "ufCopy 100 1", "ufPaste 100 0"}));
    EXPECT_EQ(view.SendFormMessage(7, 8, 9), 0);
    EXPECT_EQ(library_.take(), QStringList{"ufSendUserMessage 100 7 8 9"});
    view.OnActivateView(true, &view, nullptr);
    view.OnActivateView(false, nullptr, &view);
    // Only the activating call sends a user message; deactivating sends none.
    EXPECT_EQ(library_.take(), QStringList{"ufSendUserMessage 100 2053 1 1"});
    view.resize(300, 200);
    EXPECT_TRUE(library_.take().contains("ufResizeForm 100"));
}

// The current page and page count as the library reports them, and whether Previous and Next
// should be enabled.
struct PagingCase {
    std::uint16_t page;
    std::uint16_t count;
    bool previous;
    bool next;
};

void PrintTo(const PagingCase& c, std::ostream* os) { *os << "page " << c.page << " of " << c.count; }

class Paging : public DocumentView, public ::testing::WithParamInterface<PagingCase> {};

// Previous needs a page above 1 and Next a page below count. Page 1 of 0 enables neither, and page
// 0 of 3 enables only Next.
TEST_P(Paging, PreviousAndNextAreEnabledByUnsignedComparison)
{
    CZoViewerSvrDoc* document = open("/forms/Case.zdm");
    library_.currentPage = GetParam().page;
    library_.pageCount = GetParam().count;
    EXPECT_EQ(IsCommandEnabled(*viewOf(document), res::ID_PAGE_PREVIOUS), GetParam().previous);
    EXPECT_EQ(IsCommandEnabled(*viewOf(document), res::ID_PAGE_NEXT), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(PageAndCount, Paging,
                         ::testing::Values(PagingCase{0, 3, false, true}, PagingCase{1, 1, false, false},
                                           PagingCase{1, 0, false, false}, PagingCase{2, 3, true, true},
                                           PagingCase{3, 3, true, false}),
    [](const auto& info) {
        // Gives names such as page2_of_3.
        return "page" + std::to_string(info.param.page) + "_of_" + std::to_string(info.param.count);
    });

// Each command first reads the current page. The step wraps without a check: Previous from 0 goes
// to 65535, and Next from 65535 goes to 0.
TEST_F(DocumentView, PagingStepsFromTheCurrentPageWithoutARangeTest)
{
    CZoViewerSvrDoc* document = open("/forms/Case.zdm");
    CZoViewerSvrView& view = *viewOf(document);
    library_.currentPage = 0;
    library_.take();
    view.OnCmdMsg(res::ID_PAGE_PREVIOUS, nullptr);
    library_.currentPage = 65535;
    view.OnCmdMsg(res::ID_PAGE_NEXT, nullptr);
    EXPECT_EQ(library_.take(),
              (QStringList{"ufGetCurrentPage 100", "ufGotoPage 100 1 65535", "ufGetCurrentPage 100", "ufGotoPage 100 1 0"}));
}

// New Window is disabled. A second frame for the same document makes its own form 101, and
// destroying the first frame destroys only form 100.
TEST_F(DocumentView, EachViewDestroysOnlyItsOwnFormAndNewWindowIsDisabled)
{
    CZoViewerSvrDoc* document = open("/forms/Case.zdm");
    EXPECT_FALSE(IsCommandEnabled(*app_.m_pMainWnd, afx::ID_WINDOW_NEW));
    CMDIChildWnd* first = viewOf(document)->GetParentFrame();
    ASSERT_NE(docTemplate().CreateNewFrame(document), nullptr);
    EXPECT_EQ(document->m_hForm, 101u);
    library_.take();
    first->DestroyFrame();
    EXPECT_EQ(library_.take(), QStringList{"ufDestroyForm 100"});
}
