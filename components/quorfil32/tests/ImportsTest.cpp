/*
 * Tests the two imports, importOut for plain printer output and importRtf for rich text. Each
 * turns text into a Letter-size form of monospace labels, one label per non-empty line. Pages end
 * at a form feed, at sixty lines or, for rich text, at \page. The tests check the line each label
 * lands on, how pages are counted and which characters survive. They also check the refusals for
 * an over-long line or a file that is not rich text.
 */
#include "components/quorfil32/Imports.h"
#include "platform/testing/CaseName.h"

#include <gtest/gtest.h>

using namespace quorfil;

namespace {

// Each page's label texts, with the line (0-based) each stands on.
std::vector<std::vector<std::pair<int, QString>>> linesOf(const FormData& form)
{
    std::vector<std::vector<std::pair<int, QString>>> pages;
    for (const Page& page : form.pages) {
        pages.emplace_back();
        for (const Item& item : page.items) {
            EXPECT_EQ(item.kind, ItemKind::Label);
            EXPECT_TRUE(item.monospace);
            // Labels stack from a one-inch top margin of 1440 twips, each one label-height apart.
            // A label at y 1872 with height 216 is line (1872 - 1440) / 216 = 2.
            pages.back().emplace_back((item.rect.y() - 1440) / item.rect.height(), item.text);
        }
    }
    return pages;
}

using Lines = std::vector<std::vector<std::pair<int, QString>>>;

}  // namespace

TEST(OutImport, LetterPortraitPagesOfOneLabelALine)
{
    const ReadResult result = importOut("first\r\n\r\nthird \xE9\x80\n");
    ASSERT_TRUE(result.form) << result.error.toStdString();
    // 12240 by 15840 twips is 8.5 by 11 inches at 1440 twips an inch.
    EXPECT_EQ(result.form->width, 12240);
    EXPECT_EQ(result.form->height, 15840);
    EXPECT_EQ(linesOf(*result.form), (Lines{{{0, "first"}, {2, QString::fromUtf8("third \u00E9\u20AC")}}}));
    // 9360 is the 12240-twip width less a one-inch margin on each side.
    EXPECT_EQ(result.form->pages[0].items[0].rect, QRect(1440, 1440, 9360, 216));
}

struct PagingCase {
    const char* what;
    QByteArray text;
    std::vector<int> linesPerPage;  // labels on each page
};

// Lets gtest name a failing case by its description instead of dumping its bytes.
void PrintTo(const PagingCase& paging, std::ostream* os) { *os << paging.what; }

class OutPaging : public ::testing::TestWithParam<PagingCase> {};

TEST_P(OutPaging, PagesEndAtAFormFeedOrAfterSixtyLines)
{
    const ReadResult result = importOut(GetParam().text);
    ASSERT_TRUE(result.form) << result.error.toStdString();
    std::vector<int> counts;
    for (const Page& page : result.form->pages)
        counts.push_back(int(page.items.size()));
    EXPECT_EQ(counts, GetParam().linesPerPage) << GetParam().what;
}

QByteArray numberedLines(int count)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += QByteArray::number(i) + "\r\n";
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, OutPaging,
    ::testing::Values(PagingCase{"empty file", "", {0}},
                      PagingCase{"form feed between pages", "a\r\nb\r\n\fc\r\n", {2, 1}},
                      PagingCase{"form feed inside a line", "a\fb", {1, 1}},
                      PagingCase{"no page after the last form feed", "a\r\n\f", {1}},
                      PagingCase{"two form feeds leave an empty page", "a\f\fb", {1, 0, 1}},
                      PagingCase{"sixty lines fill a page", numberedLines(60), {60}},
                      PagingCase{"the sixty-first line starts a page", numberedLines(61), {60, 1}},
                      PagingCase{"a form feed after sixty lines adds no page", numberedLines(60) + "\f" + "x", {60, 1}}),
    [](const auto& info) { return testing_support::caseName(info.param.what); });

TEST(OutImport, ALineLongerThanALabelIsRefused)
{
    // 32767 characters, the longest a label holds, is accepted. One more is refused, and the error
    // gives the 1-based line number.
    EXPECT_TRUE(importOut(QByteArray(32767, 'x')).form);
    const ReadResult result = importOut("short\n" + QByteArray(32768, 'x'));
    EXPECT_FALSE(result.form);
    EXPECT_EQ(result.error, "line 2 longer than 32767 characters");
}

TEST(RtfImport, TextWithParagraphAndPageBreaks)
{
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}}{\\colortbl;\\red0\\green0\\blue0;}\r\n"
        "{\\*\\generator Writer;}{\\info{\\title Hidden}}\r\n"
        "\\pard\\f0\\fs20 Caf\\'e9 \\{x\\} back\\\\slash\\par\r\n"
        "{\\b bold} and \\u8364?uro\\line next\\par\r\n"
        "\\page second\\tab page\\par}";
    const ReadResult result = importRtf(rtf);
    ASSERT_TRUE(result.form) << result.error.toStdString();
    EXPECT_EQ(linesOf(*result.form),
              (Lines{{{0, QString::fromUtf8("Caf\u00E9 {x} back\\slash")}, {1, QString::fromUtf8("bold and \u20ACuro")}, {2, "next"}},
                     {{0, "second\tpage"}}}));
}

TEST(RtfImport, UnicodeFallbacksAndNegativeCodesAreRead)
{
    const ReadResult result = importRtf("{\\rtf1\\uc2 \\u-4064ab c\\uc0 \\u233 d}");
    ASSERT_TRUE(result.form) << result.error.toStdString();
    EXPECT_EQ(linesOf(*result.form), (Lines{{{0, QString::fromUtf8("\uF020 c\u00E9d")}}}));
}

TEST(RtfImport, ASurrogateOutOfItsPairIsDroppedAndAPairKept)
{
    // -10179 is 0xD83D, a high surrogate. With no low surrogate after it, it is dropped. Followed
    // by -8704 (0xDE00), the pair makes U+1F600.
    const ReadResult result = importRtf("{\\rtf1 lone \\u-10179?end\\par pair \\u-10179?\\u-8704?end\\par}");
    ASSERT_TRUE(result.form) << result.error.toStdString();
    EXPECT_EQ(linesOf(*result.form), (Lines{{{0, "lone end"}, {1, QString::fromUtf8("pair \U0001F600end")}}}));
}

TEST(OutImport, ControlCharactersOtherThanTabAreDropped)
{
    // ESC and BEL are dropped, but the rest of the escape sequence stays as ordinary text.
    const ReadResult result = importOut("\x1b(s0p12H\tTOTAL\x07\r\n");
    ASSERT_TRUE(result.form) << result.error.toStdString();
    EXPECT_EQ(linesOf(*result.form), (Lines{{{0, "(s0p12H\tTOTAL"}}}));
}

TEST(RtfImport, AFileNotBeginningAsRichTextIsRefused)
{
    // The leading space alone makes the file fail the {\rtf test.
    const ReadResult result = importRtf(" {\\rtf1 text}");
    EXPECT_FALSE(result.form);
    EXPECT_EQ(result.error, "not rich text: it does not begin with {\\rtf");
}
