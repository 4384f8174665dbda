/*
 * Drives the library's C-style uf functions as a host program would. Each test creates a form
 * handle inside a shown host widget, opens files by folder and name, and reads state back through
 * out-parameters. Calls return 0 or -1, with the reason in ufGetLastError. Tests then reach into
 * the FormWindow child for clicks, keys, the field editor and the clipboard. They cover file
 * checks before reading, byte-exact resaves, the modified flag and undo, handle lifetimes, and
 * printing to a QPainter at the printer's resolution.
 */
#include "components/quorfil32/Quorfil32.h"

#include "components/quorfil32/FormPainter.h"
#include "components/quorfil32/FormWindow.h"
#include "components/quorfil32/ZdmFormat.h"
#include "platform/testing/TestEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Three pages, the last one empty. The Owner field holds "Jane Doe" with a max of 8, and the
// Smoker check is unchecked.
const QByteArray kForm =
    "<zdm version=\"1\" width=\"12240\" height=\"15840\">\n"
    "<page>\n"
    "  <label x=\"1440\" y=\"1080\" width=\"6000\" height=\"360\">Policy summary</label>\n"
    "  <box x=\"1440\" y=\"1800\" width=\"9360\" height=\"2400\"/>\n"
    "  <text name=\"Owner\" x=\"1800\" y=\"2000\" width=\"4320\" height=\"300\" max=\"8\">Jane Doe</text>\n"
    "  <check name=\"Smoker\" x=\"7000\" y=\"2000\" width=\"240\" height=\"240\"/>\n"
    "</page>\n"
    "<page>\n"
    "  <text name=\"Agent\" x=\"1800\" y=\"2000\" width=\"4320\" height=\"300\"/>\n"
    "</page>\n"
    "<page>\n"
    "</page>\n"
    "</zdm>\n";

class FormsLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_.resize(900, 700);
        host_.show();
        // The form is created inside the shown host, so window() can find the FormWindow among the
        // host's children.
        form_ = ufCreateForm(&host_);
        folder_ = env_.root() + "/forms";
        path_ = env_.writeFile(folder_ + "/Case.zdm", kForm);
    }
    void TearDown() override { ufDestroyForm(form_); }

    std::int32_t open(const QString& directory, const QString& name)
    {
        const QByteArray dir = QFile::encodeName(directory);
        const QByteArray file = QFile::encodeName(name);
        FormOpenInfo info;
        // Zeroing first leaves every FormOpenInfo field the test does not set at zero.
        std::memset(&info, 0, sizeof info);
        // dir and file stay alive until ufOpenForm returns, which is as long as these pointers are
        // used here.
        info.directory = dir.constData();
        info.fileName = file.constData();
        return ufOpenForm(form_, 0, &info);
    }
    std::uint16_t page() const
    {
        // 99 is a value no call here should give back, so a getter that writes nothing shows up in
        // the result.
        std::uint16_t page = 99;
        ufGetCurrentPage(form_, &page);
        return page;
    }
    std::uint16_t modified() const
    {
        std::uint16_t flag = 99;
        ufGetModified(form_, &flag);
        return flag;
    }
    quorfil::FormWindow& window() const { return *host_.findChild<quorfil::FormWindow*>(); }
    // A click on an item given in twips.
    void click(int x, int y)
    {
        // Converts twips to pixels at 15 twips a pixel, then moves two pixels in so the press
        // lands inside the item rather than on its edge.
        const QPointF at(x / 15.0 + 2, y / 15.0 + 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window().canvas(), &press);
    }

    testing_support::TestEnvironment env_;
    QWidget host_;
    UfForm form_ = 0;
    QString folder_;
    QString path_;
};

}  // namespace

TEST_F(FormsLibrary, AnOpenShowsPageOneUnmodified)
{
    EXPECT_EQ(page(), 0);
    ASSERT_EQ(open(folder_, "Case.zdm"), 0);
    // Pages are numbered from 1, and 0 means no form is open.
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(modified(), 0);
    std::uint16_t count = 0;
    ufGetPageCount(form_, &count);
    EXPECT_EQ(count, 3);
    double width = 0, height = 0;
    ufGetPageSize(form_, &width, &height);
    // The size is in inches: 12240 / 1440 is 8.5.
    EXPECT_DOUBLE_EQ(width, 8.5);
    EXPECT_DOUBLE_EQ(height, 11.0);
    UfRect rect{1, 1, 1, 1};
    ufGetPrintRect(form_, &rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 12240);
    // The bottom is negative, so y runs upward in this rectangle.
    EXPECT_EQ(rect.bottom, -15840);
    EXPECT_EQ(window().geometry(), host_.rect());
}

TEST_F(FormsLibrary, AFailedOpenKeepsTheFormAndTellsTheFileAndLine)
{
    ASSERT_EQ(open(folder_, "Case.zdm"), 0);
    // Moves to page 2 first, so the test can check that the failed open leaves the view where it
    // was.
    ufGotoPage(form_, 1, 2);
    const QString damaged = env_.writeFile(folder_ + "/damaged.zdm", "<zdm version=\"1\" width=\"12240\" height=\"15840\">\n<page>\n<box/>\n");
    EXPECT_EQ(open(folder_, "damaged.zdm"), -1);
    EXPECT_EQ(QFile::decodeName(ufGetLastError(form_)), damaged + ": line 3: attribute \"x\" missing");
    EXPECT_EQ(page(), 2);
    std::uint16_t count = 0;
    ufGetPageCount(form_, &count);
    EXPECT_EQ(count, 3);

    EXPECT_EQ(open(folder_, "missing.zdm"), -1);
    EXPECT_TRUE(QFile::decodeName(ufGetLastError(form_)).startsWith(folder_ + "/missing.zdm: ")) << ufGetLastError(form_);
}

TEST_F(FormsLibrary, AFileOver64MiBIsRefusedBeforeItIsRead)
{
    for (const char* name : {"Large.zdm", "Large.out"}) {
        QFile file(folder_ + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each file is one byte past 64 MiB. Both a form and an import are refused for size alone.
        ASSERT_TRUE(file.resize(64 * 1024 * 1024 + 1));  // sparse: costs no disk
        file.close();
        EXPECT_EQ(open(folder_, name), -1);
        EXPECT_EQ(QFile::decodeName(ufGetLastError(form_)), file.fileName() + ": larger than 64 MiB");
    }
    // At the limit the file is read, and judged by what it holds.
    QFile file(folder_ + "/Limit.out");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(64 * 1024 * 1024));
    file.close();
    // The file at exactly 64 MiB is all zero bytes with no line feed. Read as printer output it
    // forms one line, far over a label's length.
    EXPECT_EQ(open(folder_, "Limit.out"), -1);
    EXPECT_EQ(QFile::decodeName(ufGetLastError(form_)), file.fileName() + ": line 1 longer than 32767 characters");
}

enum class Special { NamedPipe, Folder, Device };

struct SpecialFile {
    const char* name;
    Special kind;
};

class NotARegularFile : public FormsLibrary, public ::testing::WithParamInterface<SpecialFile> {
protected:
    // The special file, named like a form.
    QString make()
    {
        const QString path = folder_ + "/Special.zdm";
        switch (GetParam().kind) {
        // Opening a pipe for reading blocks until a writer appears, so refusing it without waiting
        // keeps the test from hanging.
        case Special::NamedPipe: EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); return path;
        case Special::Folder: EXPECT_TRUE(QDir().mkpath(path)); return path;
        // /dev/zero never ends, so a reader that did not check the file type first would read
        // without stopping.
        case Special::Device: return QStringLiteral("/dev/zero");
        }
        return {};
    }
};

TEST_P(NotARegularFile, IsRefusedWithoutWaitingOnItAndTheFormStays)
{
    ASSERT_EQ(open(folder_, "Case.zdm"), 0);
    const QFileInfo special(make());
    EXPECT_EQ(open(special.path(), special.fileName()), -1);
    EXPECT_EQ(QFile::decodeName(ufGetLastError(form_)), special.filePath() + ": not a regular file");
    std::uint16_t count = 0;
    ufGetPageCount(form_, &count);
    // The three-page form from Case.zdm is still the open one.
    EXPECT_EQ(count, 3);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotARegularFile,
                         ::testing::Values(SpecialFile{"NamedPipe", Special::NamedPipe}, SpecialFile{"Folder", Special::Folder},
                                           SpecialFile{"Device", Special::Device}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormsLibrary, ALinkToAFormFileOpens)
{
    // A symbolic link to Case.zdm is followed and read like the file it points to.
    ASSERT_TRUE(QFile::link(path_, folder_ + "/Link.zdm"));
    EXPECT_EQ(open(folder_, "Link.zdm"), 0);
    std::uint16_t count = 0;
    ufGetPageCount(form_, &count);
    EXPECT_EQ(count, 3);
}

TEST_F(FormsLibrary, ImportsGoByTheNameInAnyCaseAndEverythingElseIsAForm)
{
    // The upper-case extension still selects the printer-output import, and the form feed makes
    // two pages.
    env_.writeFile(folder_ + "/Report.OUT", "line one\fline two");
    ASSERT_EQ(open(folder_, "Report.OUT"), 0);
    std::uint16_t count = 0;
    ufGetPageCount(form_, &count);
    EXPECT_EQ(count, 2);
    env_.writeFile(folder_ + "/Letter.Rtf", "{\\rtf1 Dear\\par}");
    EXPECT_EQ(open(folder_, "Letter.Rtf"), 0);
    env_.writeFile(folder_ + "/notes.txt", "plain words");
    EXPECT_EQ(open(folder_, "notes.txt"), -1);
    EXPECT_TRUE(QByteArray(ufGetLastError(form_)).contains("notes.txt: line 1:"));
    // A bare name is read from the current folder.
    QDir::setCurrent(folder_);
    // An empty directory means the name is taken relative to the current folder.
    EXPECT_EQ(open("", "Case.zdm"), 0);
}

TEST_F(FormsLibrary, AnUnchangedFormResavesToTheSameBytes)
{
    ASSERT_EQ(open(folder_, "Case.zdm"), 0);
    const QString copy = folder_ + "/Copy.zdm";
    ASSERT_EQ(ufSaveForm(form_, QFile::encodeName(copy).constData()), 0);
    // Nothing changed since the open, so the saved bytes are the file's own, not a rewrite.
    EXPECT_EQ(env_.readFile(copy), kForm);
}

TEST_F(FormsLibrary, AFormFileKeepsItsOwnBytesUntilTheFormChanges)
{
    // The XML declaration, the comment and checked="0" all survive a save only while the form is
    // unchanged.
    const QByteArray handWritten = "<?xml version=\"1.0\"?>\n<!-- by hand -->\n<zdm version=\"1\" width=\"1440\" height=\"1440\"><page>"
                                   "<check name=\"c\" x=\"0\" y=\"0\" width=\"240\" height=\"240\" checked=\"0\"/></page></zdm>";
    env_.writeFile(folder_ + "/Hand.zdm", handWritten);
    ASSERT_EQ(open(folder_, "Hand.zdm"), 0);
    const QString copy = folder_ + "/Copy.zdm";
    ASSERT_EQ(ufSaveForm(form_, QFile::encodeName(copy).constData()), 0);
    EXPECT_EQ(env_.readFile(copy), handWritten);
    ufClearInput(form_);  // nothing to clear: no change
    ASSERT_EQ(ufSaveForm(form_, QFile::encodeName(copy).constData()), 0);
    EXPECT_EQ(env_.readFile(copy), handWritten);
    // The click toggles the check, which is a change. The next save writes the canonical form,
    // without the declaration or comment and with checked="1".
    click(0, 0);
    ASSERT_EQ(ufSaveForm(form_, QFile::encodeName(copy).constData()), 0);
    EXPECT_EQ(env_.readFile(copy), "<zdm version=\"1\" width=\"1440\" height=\"1440\">\n<page>\n"
                                   "  <check name=\"c\" x=\"0\" y=\"0\" width=\"240\" height=\"240\" checked=\"1\"/>\n</page>\n</zdm>\n");
}

TEST_F(FormsLibrary, AFailedSaveLeavesTheOldFileAndTheFlag)
{
    ASSERT_EQ(open(folder_, "Case.zdm"), 0);
    // Clearing removes "Jane Doe", which sets the flag that the failed save must leave alone.
    ufClearInput(form_);
    ASSERT_EQ(modified(), 1);
    const QString intoMissingFolder = folder_ + "/no such folder/Case.zdm";
    EXPECT_EQ(ufSaveForm(form_, QFile::encodeName(intoMissingFolder).constData()), -1);
    EXPECT_TRUE(QByteArray(ufGetLastError(form_)).startsWith(QFile::encodeName(intoMissingFolder) + ": "));
    EXPECT_EQ(modified(), 1);

    // A form with nothing opened into it has no page to write.
    const UfForm empty = ufCreateForm(&host_);
    // Saving a form with no pages fails before the target is touched, so Case.zdm keeps its bytes.
    EXPECT_EQ(ufSaveForm(empty, QFile::encodeName(path_).constData()), -1);
    EXPECT_EQ(env_.readFile(path_), kForm);
    ufDestroyForm(empty);

    ASSERT_EQ(ufSaveForm(form_, QFile::encodeName(path_).constData()), 0);
    EXPECT_EQ(modified(), 0);
    // Only a successful save clears the flag. The cleared value is then gone from the file.
    EXPECT_FALSE(env_.readFile(path_).contains("Jane Doe"));
}

TEST_F(FormsLibrary, ZeroAndStaleHandlesDoNothingAndAreNeverReused)
{
    const UfForm stale = ufCreateForm(&host_);
    ufDestroyForm(stale);
    const UfForm next = ufCreateForm(&host_);
    // A destroyed handle's number is not given to the next form, so a stale handle cannot reach a
    // newer form.
    EXPECT_NE(next, stale);
    ufDestroyForm(next);
    for (UfForm handle : {UfForm(0), stale}) {
        std::uint16_t value = 7;
        ufGetCurrentPage(handle, &value);
        // Each getter writes zero for a zero or stale handle rather than leaving the caller's
        // value.
        EXPECT_EQ(value, 0);
        value = 7;
        ufGetPageCount(handle, &value);
        EXPECT_EQ(value, 0);
        value = 7;
        ufGetModified(handle, &value);
        EXPECT_EQ(value, 0);
        double width = 1, height = 1;
        ufGetPageSize(handle, &width, &height);
        EXPECT_EQ(width, 0.0);
        EXPECT_EQ(height, 0.0);
        UfRect rect{1, 1, 1, 1};
        ufGetPrintRect(handle, &rect);
        EXPECT_EQ(rect.right, 0);
        FormOpenInfo info{"", "x.zdm", {}};
        EXPECT_EQ(ufOpenForm(handle, 0, &info), -1);
        EXPECT_EQ(ufSaveForm(handle, "/tmp/x.zdm"), -1);
        // A failure on a bad handle returns -1 but leaves no error text.
        EXPECT_STREQ(ufGetLastError(handle), "");
        ufUndo(handle);
        ufClearInput(handle);
        ufGotoPage(handle, 1, 1);
        // Destroying an unknown handle, or the same one twice, does nothing.
        ufDestroyForm(handle);
    }
}

TEST_F(FormsLibrary, PagesOutsideTheFormAreIgnored)
{
    ASSERT_EQ(open(folder_, "Case.zdm"), 0);
    ufGotoPage(form_, 1, 3);
    EXPECT_EQ(page(), 3);
    // Page 0 and page 4 lie outside the three-page form, so both calls leave page 3 shown.
    ufGotoPage(form_, 1, 0);
    EXPECT_EQ(page(), 3);
    ufGotoPage(form_, 1, 4);
    EXPECT_EQ(page(), 3);
    ufGotoPage(form_, 1, 1);
    EXPECT_EQ(page(), 1);
}

TEST_F(FormsLibrary, TypingCountsOnceValidatedAndUndoTakesItBack)
{
    ASSERT_EQ(open(folder_, "Case.zdm"), 0);
    click(1800, 2000);
    QLineEdit* editor = window().editor();
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), "Jane Doe");
    // Typing into the editor is not an edit on its own. ufValidate commits it and sets the flag.
    editor->setText("Ann Roe");
    ufValidate(form_);
    EXPECT_EQ(modified(), 1);
    ASSERT_EQ(ufSaveForm(form_, QFile::encodeName(path_).constData()), 0);
    EXPECT_TRUE(env_.readFile(path_).contains(">Ann Roe</text>"));
    EXPECT_EQ(modified(), 0);

    editor->setText("Typed");
    // The uncommitted "Typed" is taken as its own edit, so it is the first thing undone. The
    // second undo returns the opened value.
    ufUndo(form_);  // the typing is an edit of its own, and the one undone
    EXPECT_EQ(editor->text(), "Ann Roe");
    ufUndo(form_);
    EXPECT_EQ(editor->text(), "Jane Doe");
    // The form was saved with "Ann Roe", so undoing back to "Jane Doe" is a change from the file.
    EXPECT_EQ(modified(), 1);
}

TEST_F(FormsLibrary, ChecksToggleByClickAndSpace)
{
    ASSERT_EQ(open(folder_, "Case.zdm"), 0);
    // Clicking the unchecked Smoker box checks it.
    click(7000, 2000);
    EXPECT_EQ(modified(), 1);
    const QString saved = folder_ + "/Checked.zdm";
    ASSERT_EQ(ufSaveForm(form_, QFile::encodeName(saved).constData()), 0);
    EXPECT_TRUE(env_.readFile(saved).contains("checked=\"1\""));
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(window().canvas(), &space);
    ASSERT_EQ(ufSaveForm(form_, QFile::encodeName(saved).constData()), 0);
    // Space toggles it back. An unchecked box is written with no checked attribute at all.
    EXPECT_FALSE(env_.readFile(saved).contains("checked="));
}

TEST_F(FormsLibrary, CutCopyAndPasteWorkOnTheFocusedFieldThroughTheClipboard)
{
    ASSERT_EQ(open(folder_, "Case.zdm"), 0);
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText("untouched");
    // Copy needs a field with the keyboard, so the clipboard keeps its text.
    ufCopy(form_, 1);
    EXPECT_EQ(clipboard->text(), "untouched") << "no field has the keyboard";

    click(1800, 2000);
    QLineEdit* editor = window().editor();
    editor->setSelection(0, 4);
    ufCopy(form_, 1);
    EXPECT_EQ(clipboard->text(), "Jane");
    // Copying changes nothing in the form, while the cut below does.
    EXPECT_EQ(modified(), 0);
    ufCut(form_);
    EXPECT_EQ(clipboard->text(), "Jane");
    EXPECT_EQ(editor->text(), " Doe");
    EXPECT_EQ(modified(), 1);

    clipboard->setText("0123456789");
    editor->setCursorPosition(0);
    // " Doe" is 4 characters and the max is 8, so only 4 of the 10 pasted digits fit.
    ufPaste(form_, 0);
    EXPECT_EQ(editor->text(), "0123 Doe") << "cut to the field's max of 8";
    const QString saved = folder_ + "/Pasted.zdm";
    ASSERT_EQ(ufSaveForm(form_, QFile::encodeName(saved).constData()), 0);
    EXPECT_TRUE(env_.readFile(saved).contains(">0123 Doe</text>"));
}

TEST_F(FormsLibrary, ViewActivatedGivesTheFormTheKeyboard)
{
    ASSERT_EQ(open(folder_, "Case.zdm"), 0);
    QLineEdit elsewhere(&host_);
    elsewhere.show();
    host_.activateWindow();
    QApplication::setActiveWindow(&host_);
    elsewhere.setFocus();
    ASSERT_TRUE(elsewhere.hasFocus());
    EXPECT_EQ(ufSendUserMessage(form_, UFM_VIEWACTIVATED, 1, 1), 0);
    EXPECT_TRUE(window().canvas()->hasFocus());
}

TEST_F(FormsLibrary, PrintingDrawsThePageAtThePrintersResolution)
{
    ASSERT_EQ(open(folder_, "Case.zdm"), 0);
    QImage printed(1224, 1584, QImage::Format_RGB32);  // 8.5 by 11 inches at 144 dots an inch
    printed.setDotsPerMeterX(qRound(144 / 0.0254));
    printed.setDotsPerMeterY(qRound(144 / 0.0254));
    // Red marks any dot the print does not paint, so white at (5, 5) shows that the page
    // background was drawn.
    printed.fill(Qt::red);
    QPainter painter(&printed);
    ufPrintPage(form_, &painter, 1);
    painter.end();
    EXPECT_EQ(printed.pixelColor(5, 5), QColor(Qt::white));
    // The box's left edge at 1440 twips is one inch in.
    EXPECT_EQ(printed.pixelColor(144, 200), QColor(Qt::black));
    EXPECT_EQ(printed.pixelColor(140, 200), QColor(Qt::white));
}

TEST_F(FormsLibrary, APrintedFieldShowsItsValueWithoutTheFrameTheScreenShows)
{
    ASSERT_EQ(open(folder_, "Case.zdm"), 0);
    QImage printed(1224, 1584, QImage::Format_RGB32);  // 144 dots an inch: a tenth of a dot a twip
    printed.setDotsPerMeterX(qRound(144 / 0.0254));
    printed.setDotsPerMeterY(qRound(144 / 0.0254));
    QImage screen = printed;
    QPainter printer(&printed);
    ufPrintPage(form_, &printer, 1);
    printer.end();
    QPainter onScreen(&screen);
    // The same form is painted for the screen at 0.1 dots a twip, matching the printer image dot
    // for dot.
    quorfil::paintPage(onScreen, *quorfil::readZdm(kForm).form, 0, 0.1, quorfil::Surface::Screen);
    onScreen.end();
    // The Owner field's left edge (x 1800, y 2000 to 2300 twips), beside its value.
    EXPECT_EQ(screen.pixelColor(180, 215), QColor(160, 160, 160));
    EXPECT_EQ(printed.pixelColor(180, 215), QColor(Qt::white));
    int inkedDots = 0;
    // The field spans 4320 twips, which is 432 dots, so dots 182 to 611 lie inside it, past its
    // left edge.
    for (int x = 182; x < 612; ++x)
        inkedDots += printed.pixelColor(x, 215) != QColor(Qt::white);
    EXPECT_GT(inkedDots, 0) << "the value Jane Doe is printed";
}
