// The viewer with the real forms library: opening, editing, saving, recent files, and the
// program's command line and exit status.

#include "components/quorfil32/FormWindow.h"
#include "forms_viewer/framework/CommandIds.h"
#include "forms_viewer/framework/RecentFileList.h"
#include "forms_viewer/tests/ViewerFixture.h"
#include "forms_viewer/tests/ViewerProcess.h"
#include "platform/print/FileNames.h"
#include "platform/registry/Registry.h"
#include "platform/testing/Tools.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <sys/stat.h>

namespace {

// Runs the viewer with its real forms library, in process through ViewerFixture and as a separate
// program through QProcess and runViewer. kForm is a letter-size, two-page form whose first page
// holds one text field. In-process tests open files, route menu commands to a view, and queue
// answers to the dialogs those commands raise. They then check files on disk, raw registry bytes
// of the recent-file list, PDFs read back with the poppler tools, and ui::transcript.
// Separate-process tests check the exit status and output streams for command lines and unusable
// stores.
const QByteArray kForm =
    "<zdm version=\"1\" width=\"12240\" height=\"15840\">\n"
    "<page>\n"
    "  <text name=\"Owner\" x=\"1800\" y=\"2000\" width=\"4320\" height=\"300\">Jane Doe</text>\n"
    "</page>\n"
    "<page>\n"
    "</page>\n"
    "</zdm>\n";

// The recent-file list lives under HKEY_CURRENT_USER at this key, one value per entry named File1,
// File2 and so on.
const QString kRecentFiles = QStringLiteral("Software\\Local AppWizard-Generated Applications\\ZoViewerSvr\\Recent File List");

// Returns the raw bytes of entry number, including the terminating NUL. Returns "(none)" when the
// key or value is missing and "(not REG_SZ)" for any other value type.
QByteArray recentFile(int number)
{
    const registry::OpenKey key(registry::HKEY_CURRENT_USER, kRecentFiles, registry::KEY_QUERY_VALUE);
    std::uint32_t type = 0;
    QByteArray data;
    if (!key.isOpen() || registry::queryValue(key.handle(), QStringLiteral("File%1").arg(number), &type, &data) != 0)
        return "(none)";
    return type == registry::REG_SZ ? data : "(not REG_SZ)";
}

class Viewer : public ViewerFixture {
protected:
    // Opens an imported document, saves it as `form` through Save and its Save As dialog, closes
    // it, and opens the form it became: that document, or null.
    CZoViewerSvrDoc* saveImportAndReopen(const QString& import, const QString& form)
    {
        // Saving an import raises Save As, so the queued path answers that dialog; the document
        // must then carry the form's path before it is closed and reopened.
        CZoViewerSvrDoc* imported = open(import);
        if (!imported)
            return nullptr;
        answerFiles({form});
        RouteCommand(*viewOf(imported), afx::ID_FILE_SAVE);
        EXPECT_EQ(imported->GetPathName(), form);
        imported->OnCloseDocument();
        return open(form);
    }
};

}  // namespace

TEST_F(Viewer, AFormOpensPagesEditsAndSaves)
{
    const QString path = env_.writeFile(env_.root() + "/forms/Case.zdm", kForm);
    CZoViewerSvrDoc* document = open(path);
    ASSERT_NE(document, nullptr);
    CZoViewerSvrView& view = *viewOf(document);
    // The test relies only on how these two numbered commands enable each other: routing 32774
    // enables 32773 and disables 32774 itself.
    EXPECT_FALSE(IsCommandEnabled(view, 32773));
    ASSERT_TRUE(RouteCommand(view, 32774));
    EXPECT_TRUE(IsCommandEnabled(view, 32773));
    EXPECT_FALSE(IsCommandEnabled(view, 32774));
    RouteCommand(view, 32773);

    // Clearing the field marks the document modified. Save then writes the file without the
    // field's text and clears the flag, with no message shown.
    RouteCommand(view, afx::ID_EDIT_CLEAR);
    EXPECT_TRUE(document->IsModified());
    ASSERT_TRUE(RouteCommand(view, afx::ID_FILE_SAVE));
    EXPECT_FALSE(env_.readFile(path).contains("Jane Doe"));
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(ui::transcript().isEmpty());
}

TEST_F(Viewer, RecentFilesAreKeptNewestFirstAsAnsiText)
{
    // With an empty list, even the first recent-file command is disabled.
    EXPECT_FALSE(IsCommandEnabled(*app_.m_pMainWnd, afx::ID_FILE_MRU_FILE1)) << "no recent file to open";
    QStringList paths;
    // Six opens of five files: b.zdm is written twice with the same content and opened twice.
    for (const char* name : {"a.zdm", "b.zdm", "c.zdm", "d.zdm", "e.zdm", "b.zdm"})
        paths.append(env_.writeFile(env_.root() + "/Caf\u00E9/" + name, kForm));
    for (const QString& path : paths)
        ASSERT_NE(open(path), nullptr);
    // The expected bytes hold the folder's non-ASCII character as its single code-page byte, not
    // as UTF-8, because the list is stored as ANSI text.
    const QByteArray folder = env_.root().toUtf8() + "/Caf\xE9/";
    // Opening b.zdm again only activates its window.
    EXPECT_EQ(recentFile(1), folder + "e.zdm" + '\0');
    EXPECT_EQ(recentFile(2), folder + "d.zdm" + '\0');
    EXPECT_EQ(recentFile(3), folder + "c.zdm" + '\0');
    EXPECT_EQ(recentFile(4), folder + "b.zdm" + '\0');
    EXPECT_EQ(recentFile(5), "(none)");

    // The fourth recent-file command is enabled and a fifth is not.
    EXPECT_TRUE(IsCommandEnabled(*app_.m_pMainWnd, afx::ID_FILE_MRU_FILE1 + 3));
    EXPECT_FALSE(IsCommandEnabled(*app_.m_pMainWnd, afx::ID_FILE_MRU_FILE1 + 4));

    // Reading the bytes back through CRecentFileList must give the same QString path; entry 0 is
    // e.zdm, which is paths[4].
    CRecentFileList reread(kRecentFiles, 4);
    reread.ReadList();
    ASSERT_EQ(reread.GetSize(), 4);
    EXPECT_EQ(reread[0], paths[4]);
}

namespace {

// name only labels the test instance; folder is the non-ASCII folder name the form is written
// under.
struct NamedFolder {
    const char* name;
    QString folder;
};

class RecentFilesOutsideTheCodePage : public ViewerFixture, public ::testing::WithParamInterface<NamedFolder> {};

}  // namespace

TEST_P(RecentFilesOutsideTheCodePage, AreListedAndReadBackWhole)
{
    // The path contains characters that cannot be written one byte each in a single-byte code
    // page.
    const QString path = env_.writeFile(env_.root() + u'/' + GetParam().folder + QStringLiteral("/Case.zdm"), kForm);
    ASSERT_NE(open(path), nullptr);
    CRecentFileList reread(kRecentFiles, 4);
    reread.ReadList();
    // The entry is read back whole: one entry, equal to the original path.
    ASSERT_EQ(reread.GetSize(), 1);
    EXPECT_EQ(reread[0], path);
    // Its bytes are those of the code page, one for each character.
    EXPECT_EQ(recentFile(1).size(), path.size() + 1);
}

// One Cyrillic and one CJK folder name. All of their characters are single UTF-16 units, so
// path.size() counts characters.
INSTANTIATE_TEST_SUITE_P(Folders, RecentFilesOutsideTheCodePage,
                         ::testing::Values(NamedFolder{"Cyrillic", QStringLiteral(u"\u0418\u0432\u0430\u043d")},
                                           NamedFolder{"Cjk", QStringLiteral(u"\u7a0b\u5e8f")}),
                         [](const ::testing::TestParamInfo<NamedFolder>& info) { return std::string(info.param.name); });

TEST_F(Viewer, AStoreThatFailsWhileRunningLeavesTheOpenedFormInTheRecentFilesOfThisRun)
{
    registry::reconnect();   // closed first, so that nothing of the store stays in its write-ahead log
    // The store file is replaced by 5000 bytes that are not a store. The open must still succeed
    // and add the form to this run's in-memory recent list.
    env_.writeFile(env_.registryFile(), QByteArray(5000, 'x'));
    ASSERT_NE(open(env_.writeFile(env_.root() + "/a.zdm", kForm)), nullptr);
    EXPECT_TRUE(IsCommandEnabled(*app_.m_pMainWnd, afx::ID_FILE_MRU_FILE1));
    EXPECT_EQ(env_.readFile(env_.registryFile()), QByteArray(5000, 'x')) << "a damaged store is never replaced";
}

TEST_F(Viewer, ADamagedFormDoesNotOpenAndItsFileAndRecentFilesStay)
{
    const QByteArray damaged = "<zdm version=\"1\" width=\"12240\" height=\"15840\">\n<page>\n<box/>\n";
    const QString path = env_.writeFile(env_.root() + "/damaged.zdm", damaged);
    // The path is put in the recent list before the failed open, to show the open neither removes
    // it nor adds a second entry.
    app_.AddToRecentFileList(path);
    EXPECT_EQ(open(path), nullptr);
    EXPECT_EQ(ui::transcript(), QStringList{"ZoViewerSvr: Error opening form.\\n" + path + ": line 3: attribute \"x\" missing -> OK"});
    EXPECT_EQ(env_.readFile(path), damaged);
    EXPECT_EQ(recentFile(1), path.toUtf8() + '\0');
    EXPECT_EQ(recentFile(2), "(none)");
    EXPECT_TRUE(docTemplate().GetDocuments().empty());
}

TEST_F(Viewer, AFailedSaveGivesTheFileAndTheSystemsReasonAfterItsFirstLine)
{
    CZoViewerSvrDoc* document = open(env_.writeFile(env_.root() + "/Case.zdm", kForm));
    ASSERT_NE(document, nullptr);
    // The folder does not exist, so OnSaveDocument fails and the system's reason follows the
    // file's name.
    const QString target = env_.root() + "/missing/Case.zdm";
    EXPECT_FALSE(document->OnSaveDocument(target));
    EXPECT_EQ(ui::transcript(), QStringList{"ZoViewerSvr: Error saving form.\\n" + target + ": No such file or directory -> OK"});
}

TEST_F(Viewer, AnImportedDocumentIsSavedAsAFormBesideIt)
{
    const QByteArray rtf = "{\\rtf1 Dear reader\\par}";
    // The RTF file is opened by import, not as a form.
    const QString path = env_.writeFile(env_.root() + "/Letter.rtf", rtf);
    CZoViewerSvrDoc* document = open(path);
    ASSERT_NE(document, nullptr);
    const QString form = env_.root() + "/Letter.zdm";
    answerFiles({form});
    RouteCommand(*viewOf(document), afx::ID_FILE_SAVE);
    // The Save As dialog proposed the same base name with .zdm beside the import, and the import
    // itself stays byte for byte.
    EXPECT_EQ(proposals(), QStringList{form});
    EXPECT_EQ(env_.readFile(path), rtf);
    EXPECT_TRUE(env_.readFile(form).contains(">Dear reader</label>"));
    EXPECT_EQ(document->GetPathName(), form);
}

TEST_F(Viewer, AnImportWithALoneSurrogateSavesAFormThatOpensAgain)
{
    const QString path = env_.writeFile(env_.root() + "/Letter.rtf", "{\\rtf1 Dear \\u-10179?reader\\par}");
    const QString form = env_.root() + "/Letter.zdm";
    ASSERT_NE(saveImportAndReopen(path, form), nullptr);
    EXPECT_TRUE(env_.readFile(form).contains(">Dear reader</label>"));
    // The only transcript line is the Save As dialog itself; no error box was raised.
    EXPECT_EQ(ui::transcript(), QStringList{"form Save As"}) << "no error opening or saving";
}

TEST_F(Viewer, TypingInTheFormCountsAsAChangeWhenTheWindowCloses)
{
    const QString path = env_.writeFile(env_.root() + "/Case.zdm", kForm);
    CZoViewerSvrDoc* document = open(path);
    auto* window = viewOf(document)->findChild<quorfil::FormWindow*>();
    ASSERT_NE(window, nullptr);
    // Dividing twips by 15 gives (1800/15 + 2, 2000/15 + 2) = (122, 135) in integer arithmetic, a
    // point just inside the field's top-left corner, so the click lands in the field.
    const QPointF field(1800 / 15 + 2, 2000 / 15 + 2);
    QMouseEvent click(QEvent::MouseButtonPress, field, field, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->canvas(), &click);
    window->editor()->setText("typed");  // typed into the field, not yet stored
    // Closing the frame must ask to save the typed text, even though it was never stored into the
    // form; Yes is answered and the document closes.
    answerBoxes({ui::Button::Yes});
    viewOf(document)->GetParentFrame()->close();
    EXPECT_EQ(ui::transcript(), QStringList{"ZoViewerSvr: Save changes to " + path + "? -> Yes"});
    EXPECT_TRUE(docTemplate().GetDocuments().empty());
}

TEST_F(Viewer, AReportSavedAsAFormKeepsItsColumnsInTheFixedWidthFontWhenItPrintsAfterwards)
{
    const QString office = env_.printersFolder() + "/Office";
    ASSERT_TRUE(QDir().mkpath(office));
    // Columns in the report are lined up by spaces, so they stay aligned only in a fixed-width
    // font.
    const QString report = env_.writeFile(env_.root() + "/Report.out", "POLICY    AMOUNT\r\n1002      12.50\r\n");
    const QString form = env_.root() + "/Report.zdm";
    CZoViewerSvrDoc* reopened = saveImportAndReopen(report, form);
    ASSERT_NE(reopened, nullptr);
    // The saved form marks the label as monospace.
    EXPECT_TRUE(env_.readFile(form).contains(" monospace=\"1\">POLICY    AMOUNT</label>"));
    ASSERT_TRUE(RouteCommand(*viewOf(reopened), afx::ID_FILE_PRINT_DIRECT));
    const QString pdf = office + "/Report.zdm.pdf";
    // pdffonts prints two header lines before its font rows, hence mid(2). endsWith allows a
    // prefix before the font's name in the first column.
    const QStringList fonts = testing_support::runTool("pdffonts", {pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& font : fonts)
        EXPECT_TRUE(font.section(u' ', 0, 0).endsWith("DejaVuSansMono")) << font.toStdString();
    // The second column starts at one place on both lines.
    const QString boxes = testing_support::runTool("pdftotext", {"-bbox", pdf, "-"});
    // Returns the xMin of the first word box whose text is exactly word, or -1 when there is none.
    const auto startOf = [&boxes](const QString& word) {
        const QRegularExpression box("xMin=\"([0-9.]+)\"[^>]*>" + QRegularExpression::escape(word) + "<");
        const QRegularExpressionMatch found = box.match(boxes);
        return found.hasMatch() ? found.captured(1).toDouble() : -1.0;
    };
    ASSERT_GT(startOf("AMOUNT"), 0);
    // Both words must start within half a point of each other.
    EXPECT_NEAR(startOf("AMOUNT"), startOf("12.50"), 0.5);
}

TEST_F(Viewer, DirectPrintingPutsTheFormInThePrintersFolderAsOnePdfAtTrueSize)
{
    const QString office = env_.printersFolder() + "/Office";
    ASSERT_TRUE(QDir().mkpath(office));
    CZoViewerSvrDoc* tall = open(env_.writeFile(env_.root() + "/Tall.zdm", kForm));
    QByteArray wideForm = kForm;
    // The width and height are swapped: 15840 by 12240 twips, which at 20 twips a point is 792 by
    // 612 points.
    wideForm.replace("width=\"12240\" height=\"15840\"", "width=\"15840\" height=\"12240\"");
    CZoViewerSvrDoc* wide = open(env_.writeFile(env_.root() + "/Wide.zdm", wideForm));
    ASSERT_NE(tall, nullptr);
    ASSERT_NE(wide, nullptr);
    ASSERT_TRUE(RouteCommand(*viewOf(tall), afx::ID_FILE_PRINT_DIRECT));
    ASSERT_TRUE(RouteCommand(*viewOf(wide), afx::ID_FILE_PRINT_DIRECT));
    // Hidden files are listed too, so only these two PDFs may be left in the folder.
    EXPECT_EQ(QDir(office).entryList(QDir::Files | QDir::Hidden), (QStringList{"Tall.zdm.pdf", "Wide.zdm.pdf"}));
    // kForm has two pages, so the PDF has two.
    EXPECT_EQ(testing_support::pdfPageCount(office + "/Tall.zdm.pdf"), 2);
    // 12240 and 15840 twips divided by 20 give 612 by 792 points.
    EXPECT_EQ(testing_support::pdfPageSize(office + "/Tall.zdm.pdf"), "612 x 792");
    EXPECT_EQ(testing_support::pdfPageSize(office + "/Wide.zdm.pdf"), "792 x 612");
    // pdfText separates pages with form feeds; only the first page holds the field.
    const QStringList pages = testing_support::pdfText(office + "/Tall.zdm.pdf").split(u'\f');
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("Jane Doe"));
    EXPECT_FALSE(pages[1].contains("Jane Doe"));
    // At true size from the paper's corner: the field's value starts 1800 twips (90 points) in,
    // its box 2000 to 2300 twips (100 to 115 points) down.
    static const QRegularExpression jane(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">Jane<"));
    // Captures 1, 2 and 3 are the first word's xMin, yMin and yMax in points.
    const QRegularExpressionMatch word = jane.match(testing_support::runTool("pdftotext", {"-bbox", office + "/Tall.zdm.pdf", "-"}));
    ASSERT_TRUE(word.hasMatch());
    EXPECT_NEAR(word.captured(1).toDouble(), 90, 1.0);
    EXPECT_GE(word.captured(2).toDouble(), 100);
    EXPECT_LE(word.captured(3).toDouble(), 115);
    EXPECT_TRUE(ui::transcript().isEmpty());
}

TEST_F(Viewer, AFormWhoseNameFillsTheFileSystemsLimitPrintsToAPrintersFolderUnderAShortenedName)
{
    const QString office = env_.printersFolder() + "/Office";
    ASSERT_TRUE(QDir().mkpath(office));
    // A 254-character name; adding ".pdf" would make it 258 characters.
    const QString name = QString(250, u'n') + ".zdm";
    CZoViewerSvrDoc* document = open(env_.writeFile(env_.root() + "/" + name, kForm));
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(RouteCommand(*viewOf(document), afx::ID_FILE_PRINT_DIRECT));
    EXPECT_TRUE(ui::transcript().isEmpty());
    // The single file must carry the shortened name print::fileNameFor gives for that name and
    // folder.
    EXPECT_EQ(QDir(office).entryList(QDir::Files | QDir::Hidden), QStringList{print::fileNameFor(name, "pdf", office)});
}

TEST_F(Viewer, PrintingToAFileInAMissingFolderNamesThatFileAndTheSystemsReason)
{
    ASSERT_TRUE(QDir().mkpath(env_.printersFolder() + "/Office"));
    CZoViewerSvrDoc* document = open(env_.writeFile(env_.root() + "/Case.zdm", kForm));
    ASSERT_NE(document, nullptr);
    // On a drive other than the host's root, as the program's drives may be mapped.
    const QString file = env_.drive('C') + "/missing/case.pdf";
    // Queues the print form's answer, which ticks printToFile and presses Enter, and the file
    // dialog's answer. It then routes Print, so both answers are used by that one command.
    const auto printToFile = [&] {
        answerForms({[](QDialog& dialog) {
            dialog.findChild<QCheckBox*>("printToFile")->setChecked(true);
            ui::pressEnter(dialog);
        }});
        answerFiles({file});
        RouteCommand(*viewOf(document), afx::ID_FILE_PRINT);
    };
    printToFile();
    // filter keeps only the failure line among the dialogs recorded.
    EXPECT_EQ(ui::transcript().filter("failed"),
              QStringList{"ZoViewerSvr: Printing on \"Office\" failed; nothing was printed.\\n" + file + ": No such file or directory -> OK"});

    // Once the folder exists, the same two answers must print both pages into the chosen file.
    QDir().mkpath(env_.drive('C') + "/missing");
    printToFile();
    EXPECT_EQ(testing_support::pdfPageCount(file), 2) << "the file chosen, wherever its drive lies";
}

struct UnopenableFile {
    const char* name;
    bool namedPipe;       // else a file of these bytes
    const char* reason;   // after the file's name
};

class ViewerProgramOpening : public ::testing::TestWithParam<UnopenableFile> {};

TEST_P(ViewerProgramOpening, AFileThatDoesNotOpenEndsTheProgramWithStatusOne)
{
    // A separate environment rather than the fixture, since the program runs as its own process.
    testing_support::TestEnvironment env;
    usePrivateRuntimeFolder(env);
    const QString path = env.root() + "/damaged.zdm";
    // A named pipe has a path but is not a regular file, so opening fails before any reading.
    if (GetParam().namedPipe)
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        env.writeFile(path, "not a form");
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The test reads the failure message from standard error rather than answering a box.
    environment.insert("TANDREL_UI", "unattended");
    program.setProcessEnvironment(environment);
    program.start(testing_support::TestEnvironment::builtProgram("ZoViewerSvr"), {"-x", path});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    const QByteArray errors = program.readAllStandardError();
    // The reason follows the file's name, as the parameter's reason field gives it.
    EXPECT_TRUE(errors.contains("ZoViewerSvr: Error opening form.\\n" + path.toUtf8() + ": " + GetParam().reason)) << errors.constData();
}

INSTANTIATE_TEST_SUITE_P(Files, ViewerProgramOpening,
                         ::testing::Values(UnopenableFile{"NotAForm", false, "line 1: "},
                                           UnopenableFile{"NamedPipe", true, "not a regular file"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ViewerProgram, AStoreThatCannotBeUsedEndsTheStartWithStatusOneNamingIt)
{
    testing_support::TestEnvironment env;
    usePrivateRuntimeFolder(env);
    // The store is closed before it is overwritten, as in the in-process store test.
    registry::reconnect();
    env.writeFile(env.registryFile(), QByteArray(5000, 'x'));
    // runViewer waits at most a minute, and a status of -1 would mean the program did not end
    // normally or in time.
    const Finished run = runViewer({QStringLiteral("/Unregister")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.errors.startsWith("ZoViewerSvr: ")) << run.errors.toStdString();
    // The error names the store's file, so the user can find what could not be used.
    EXPECT_TRUE(run.errors.contains(env.registryFile().toUtf8())) << run.errors.toStdString();
}

TEST(ViewerProgram, HelpPrintsTheUsageOnStandardOutputAndEndsWithZeroStartingNothing)
{
    testing_support::TestEnvironment env;
    const QString runtime = usePrivateRuntimeFolder(env);
    QProcess program;
    // --help must print usage and end without starting an instance.
    program.start(testing_support::TestEnvironment::builtProgram("ZoViewerSvr"), {"--help"});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QByteArray usage = program.readAllStandardOutput();
    EXPECT_TRUE(usage.startsWith("Usage: ZoViewerSvr [FILE] [switches]\n")) << usage.constData();
    // Each switch's line must appear, each with a space after its text.
    for (const char* line : {"/p FILE ", "/pt FILE PRINTER DRIVER PORT ", "/reg (last) ", "/Unregister, /Unregserver ", "/Embedding, /Automation "})
        EXPECT_TRUE(usage.contains(line)) << line;
    EXPECT_EQ(program.readAllStandardError(), QByteArray());
    // No instance lock is created in this test's runtime folder, so no instance was started.
    EXPECT_FALSE(QFileInfo::exists(runtime + "/ZoViewerSvrClass.lock")) << "no instance was started";
}
