/*
 * Checks the form reader and writer from outside. readZdm turns bytes into a ReadResult that holds
 * either a FormData (page size, pages and their items) or an error text, and writeZdm turns a
 * FormData back into bytes, or gives nullopt when the text could not be read back. Tests trace
 * bytes through a read, an edit and a write, then compare either the bytes or the items. A
 * parameterized table checks both sides of each limit of the format, expecting a form at the limit
 * and the named reason just past it. storableText is checked as the filter that turns text the
 * writer refuses into text it writes.
 */
#include "components/quorfil32/ZdmFormat.h"
#include "platform/testing/CaseName.h"

#include <QFile>
#include <gtest/gtest.h>
#include <set>

using namespace quorfil;

namespace {

// One page holding one item of each of the five kinds. It is laid out the way writeZdm lays out a
// form (two-space indent, this attribute order, trailing newline), because the round-trip test
// compares bytes. Changing its spacing or attribute order breaks that test even though the reader
// would still accept it.
const QByteArray kSample =
    "<zdm version=\"1\" width=\"12240\" height=\"15840\">\n"
    "<page>\n"
    "  <label x=\"1440\" y=\"1080\" width=\"6000\" height=\"360\">Policy summary</label>\n"
    "  <line x1=\"1440\" y1=\"1500\" x2=\"10800\" y2=\"1500\"/>\n"
    "  <box x=\"1440\" y=\"1800\" width=\"9360\" height=\"2400\"/>\n"
    "  <text name=\"Owner\" x=\"1800\" y=\"2000\" width=\"4320\" height=\"300\" max=\"60\">Jane Doe</text>\n"
    "  <check name=\"Smoker\" x=\"7000\" y=\"2000\" width=\"240\" height=\"240\" checked=\"1\"/>\n"
    "</page>\n"
    "</zdm>\n";

// Wraps item markup in a root and a single page. The default root text gives a 12240 by 15840
// page. A caller that passes its own root text replaces all three default attributes, which is how
// the root rows leave out version or add an unknown attribute.
QByteArray onePage(const QByteArray& items, const QByteArray& root = "version=\"1\" width=\"12240\" height=\"15840\"")
{
    return "<zdm " + root + ">\n<page>\n" + items + "\n</page>\n</zdm>\n";
}

}  // namespace

// Items stay in file order, so each index matches a line of kSample. A label keeps x, y, width and
// height as a QRect (1440, 1080, 6000, 360) and keeps its text. A line keeps its two end points as
// a QLine. A field keeps its name, max and value, and checked="1" reads as true.
TEST(ZdmFormat, ReadsEveryItemKind)
{
    const ReadResult result = readZdm(kSample);
    ASSERT_TRUE(result.form) << result.error.toStdString();
    const FormData& form = *result.form;
    EXPECT_EQ(form.width, 12240);
    EXPECT_EQ(form.height, 15840);
    ASSERT_EQ(form.pages.size(), 1u);
    const std::vector<Item>& items = form.pages[0].items;
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].kind, ItemKind::Label);
    EXPECT_EQ(items[0].rect, QRect(1440, 1080, 6000, 360));
    EXPECT_EQ(items[0].text, "Policy summary");
    EXPECT_EQ(items[1].kind, ItemKind::Line);
    EXPECT_EQ(items[1].line, QLine(1440, 1500, 10800, 1500));
    EXPECT_EQ(items[2].kind, ItemKind::Box);
    EXPECT_EQ(items[3].kind, ItemKind::Text);
    EXPECT_EQ(items[3].name, "Owner");
    EXPECT_EQ(items[3].max, 60);
    EXPECT_EQ(items[3].text, "Jane Doe");
    EXPECT_EQ(items[4].kind, ItemKind::Check);
    EXPECT_TRUE(items[4].checked);
}

TEST(ZdmFormat, AnUnchangedFormWritesTheSameBytes)
{
    // With no edit, the written bytes equal kSample exactly. The optional that writeZdm gives
    // compares directly with the QByteArray.
    EXPECT_EQ(writeZdm(*readZdm(kSample).form), kSample);
}

TEST(ZdmFormat, TextKeepsLineBreaksAndMarkupCharactersAcrossAWrite)
{
    // The XML comment is dropped and the entities decode. The line break inside the label stays,
    // and the blanks around the field value are kept rather than trimmed.
    const QByteArray valid = onePage(
        "<!-- a comment -->\n"
        "<label x=\"0\" y=\"0\" width=\"100\" height=\"100\">a &lt;b&gt; &amp; \"c\"\nsecond line</label>\n"
        "<text name=\"t\" x=\"0\" y=\"0\" width=\"100\" height=\"100\">  x &amp; y  </text>");
    const ReadResult result = readZdm(valid);
    ASSERT_TRUE(result.form) << result.error.toStdString();
    EXPECT_EQ(result.form->pages[0].items[0].text, "a <b> & \"c\"\nsecond line");
    EXPECT_EQ(result.form->pages[0].items[1].text, "  x & y  ");
    FormData changed = *result.form;
    // A tab and a line feed are both text that storableText keeps, so this write must succeed.
    // value() would throw if writeZdm gave nullopt.
    changed.pages[0].items[0].text = "tab\tand\nbreak";
    const ReadResult again = readZdm(writeZdm(changed).value());
    ASSERT_TRUE(again.form) << again.error.toStdString();
    EXPECT_EQ(again.form->pages[0].items[0].text, "tab\tand\nbreak");
    EXPECT_EQ(again.form->pages[0].items[1].text, "  x & y  ");
    // A second write of the reread form equals the first write, so a written form is a fixed point
    // of read and write.
    EXPECT_EQ(writeZdm(*again.form), writeZdm(changed));
}

TEST(ZdmFormat, ALabelKeepsItsFixedWidthFontAcrossAWriteAndAFileWithoutTheAttributeHasNone)
{
    // monospace="1" reads as true. A label without the attribute reads as false and is written
    // back without it, as the byte comparison after the write shows.
    const QByteArray file = onePage("  <label x=\"0\" y=\"0\" width=\"100\" height=\"100\" monospace=\"1\">TOTAL    12</label>\n"
                                    "  <label x=\"0\" y=\"0\" width=\"100\" height=\"100\">Total</label>");
    const ReadResult result = readZdm(file);
    ASSERT_TRUE(result.form) << result.error.toStdString();
    EXPECT_TRUE(result.form->pages[0].items[0].monospace);
    EXPECT_FALSE(result.form->pages[0].items[1].monospace);
    EXPECT_EQ(writeZdm(*result.form), file);
}

// One row of the parameterized test: text holding characters a form file cannot carry, and what
// storableText keeps of it.
struct UncarriedText {
    const char* name;
    QString text;
    QString storable;  // what a form file keeps of it
};

class TextAFormFileCannotCarry : public ::testing::TestWithParam<UncarriedText> {};

// The text goes into the sample's first item, the label. storableText must remove the characters,
// and writeZdm must refuse the unfiltered text rather than write bytes that would not read back.
// The filtered text must then write and read back as it is.
TEST_P(TextAFormFileCannotCarry, IsLeftOutOfStorableTextAndFailsAWrite)
{
    EXPECT_EQ(storableText(GetParam().text), GetParam().storable);
    FormData form = *readZdm(kSample).form;
    form.pages[0].items[0].text = GetParam().text;
    EXPECT_EQ(writeZdm(form), std::nullopt) << "never a file that does not read back";
    form.pages[0].items[0].text = storableText(GetParam().text);
    const std::optional<QByteArray> written = writeZdm(form);
    ASSERT_TRUE(written);
    const ReadResult again = readZdm(*written);
    ASSERT_TRUE(again.form) << again.error.toStdString();
    EXPECT_EQ(again.form->pages[0].items[0].text, GetParam().storable);
}

// The rows are: a high or a low surrogate with no partner; a low then high pair in the wrong
// order, of which both halves go; the escape and form-feed control characters; and U+FFFE. In the
// escape row only the two control characters go and the printable rest stays, giving "[1mbold".
// Each row's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Characters, TextAFormFileCannotCarry,
    ::testing::Values(UncarriedText{"LoneHighSurrogate", QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b"), QStringLiteral("ab")},
                      UncarriedText{"LoneLowSurrogate", QChar(0xDE00) + QStringLiteral("b"), QStringLiteral("b")},
                      UncarriedText{"SwappedPair", QStringLiteral("x") + QChar(0xDE00) + QChar(0xD83D), QStringLiteral("x")},
                      UncarriedText{"EscapeAndFormFeed", QStringLiteral("\x1b[1mbold\f"), QStringLiteral("[1mbold")},
                      UncarriedText{"NonCharacter", QStringLiteral("a") + QChar(0xFFFE), QStringLiteral("a")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZdmFormat, StorableTextKeepsPairsTabsAndLineFeeds)
{
    // The counterpart of the rows above. A surrogate pair (an emoji), a tab, a line feed and an
    // accented letter all pass through unchanged, and the untouched sample still writes.
    const QString kept = QString::fromUtf8("\U0001F600 tab\tline\nend \u00E9");
    EXPECT_EQ(storableText(kept), kept);
    EXPECT_TRUE(writeZdm(*readZdm(kSample).form));
}

// A row of the limits table: a file, plus either nullptr when the file must read, or a part of the
// expected error text.
struct LimitCase {
    const char* what;
    QByteArray file;
    const char* error;  // nullptr: read
};

// Prints only the description, so a failing row is named by it and not by its file bytes, some of
// which run to tens of thousands of characters.
void PrintTo(const LimitCase& limit, std::ostream* os) { *os << limit.what; }

class ZdmLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ZdmLimits, AtTheLimitReadsAndPastItIsRefusedWithTheReason)
{
    const LimitCase& row = GetParam();
    const ReadResult result = readZdm(row.file);
    if (!row.error) {
        EXPECT_TRUE(result.form) << row.what << ": " << result.error.toStdString();
        return;
    }
    EXPECT_FALSE(result.form) << row.what;
    // Matched by containment, so a row may give only the telling part of the message. Examples are
    // "is not a decimal integer" without the attribute name, or just "line" for a file cut short.
    EXPECT_TRUE(result.error.contains(QLatin1String(row.error))) << row.what << ": " << result.error.toStdString();
}

// A 100 by 100 label at the origin around raw text; callers put markup in the text to test what a
// label refuses.
QByteArray label(const QByteArray& text) { return "<label x=\"0\" y=\"0\" width=\"100\" height=\"100\">" + text + "</label>"; }
// A text field with the given attributes placed before its position and size, and an optional
// value. An empty attributes string leaves out the name, for the missing-name row.
QByteArray field(const QByteArray& attributes, const QByteArray& value = {})
{
    return "<text " + attributes + " x=\"0\" y=\"0\" width=\"100\" height=\"100\">" + value + "</text>";
}
// A 1440 by 1440 root with count empty pages and no line breaks, used for the 65535-page limit.
QByteArray pages(int count)
{
    QByteArray file = "<zdm version=\"1\" width=\"1440\" height=\"1440\">";
    for (int i = 0; i < count; ++i)
        file += "<page/>";
    return file + "</zdm>";
}
// One page of count 10 by 10 boxes, used for the 10000-item limit.
QByteArray items(int count)
{
    QByteArray list;
    for (int i = 0; i < count; ++i)
        list += "<box x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>";
    return onePage(list);
}

// Page sides run 1440..31680. A number must be bare decimal digits: no blank, sign or hex. A value
// too big for any integer reads as not decimal, while one that fits reads as out of range. An item
// must fit on its page. On the 12240-wide page an item at x 12000 may be at most 240 wide (12000 +
// 240 = 12240), and one at y 15000 at most 840 high on the 15840-high page. A field's max runs
// 1..32767, and 255 applies when it is absent. A value may be as long as its max but no longer. An
// XML declaration is allowed, while DOCTYPE and processing instructions are not.
INSTANTIATE_TEST_SUITE_P(
    Rules, ZdmLimits,
    ::testing::Values(
        LimitCase{"smallest page", onePage("", "version=\"1\" width=\"1440\" height=\"1440\""), nullptr},
        LimitCase{"largest page", onePage("", "version=\"1\" width=\"31680\" height=\"31680\""), nullptr},
        LimitCase{"page too narrow", onePage("", "version=\"1\" width=\"1439\" height=\"1440\""), "attribute \"width\" outside 1440..31680"},
        LimitCase{"page too tall", onePage("", "version=\"1\" width=\"1440\" height=\"31681\""), "attribute \"height\" outside 1440..31680"},
        LimitCase{"not decimal", onePage("", "version=\"1\" width=\"0x5A0\" height=\"1440\""), "attribute \"width\" is not a decimal integer"},
        LimitCase{"blank in a number", onePage("", "version=\"1\" width=\" 1440\" height=\"1440\""), "is not a decimal integer"},
        LimitCase{"blank after a number", onePage("", "version=\"1\" width=\"1440 \" height=\"1440\""), "is not a decimal integer"},
        LimitCase{"plus sign", onePage("", "version=\"1\" width=\"+1440\" height=\"1440\""), "is not a decimal integer"},
        LimitCase{"empty number", onePage("", "version=\"1\" width=\"\" height=\"1440\""), "is not a decimal integer"},
        LimitCase{"beyond every number", onePage("", "version=\"1\" width=\"99999999999\" height=\"1440\""), "is not a decimal integer"},
        LimitCase{"beyond the largest page", onePage("", "version=\"1\" width=\"1000000000\" height=\"1440\""), "attribute \"width\" outside 1440..31680"},
        LimitCase{"another version", onePage("", "version=\"2\" width=\"1440\" height=\"1440\""), "not version 1"},
        LimitCase{"version missing", onePage("", "width=\"1440\" height=\"1440\""), "attribute \"version\" missing"},
        LimitCase{"unknown root attribute", onePage("", "version=\"1\" width=\"1440\" height=\"1440\" zoom=\"2\""), "unknown attribute \"zoom\""},
        LimitCase{"another root", "<form version=\"1\"/>", "the root element is not \"zdm\""},
        LimitCase{"no page", "<zdm version=\"1\" width=\"1440\" height=\"1440\"/>", "no page"},
        LimitCase{"most pages", pages(65535), nullptr},
        LimitCase{"too many pages", pages(65536), "more than 65535 pages"},
        LimitCase{"most items", items(10000), nullptr},
        LimitCase{"too many items", items(10001), "more than 10000 items on a page"},
        LimitCase{"unknown element", onePage("<circle/>"), "unknown element \"circle\""},
        LimitCase{"unknown item attribute", onePage("<box x=\"0\" y=\"0\" width=\"10\" height=\"10\" color=\"red\"/>"), "unknown attribute \"color\""},
        LimitCase{"fixed-width font neither 0 nor 1", onePage("<label x=\"0\" y=\"0\" width=\"10\" height=\"10\" monospace=\"2\"/>"),
                  "attribute \"monospace\" outside 0..1"},
        LimitCase{"fixed-width font on a field", onePage(field("name=\"f\" monospace=\"1\"")), "unknown attribute \"monospace\""},
        LimitCase{"item attribute missing", onePage("<box x=\"0\" y=\"0\" width=\"10\"/>"), "attribute \"height\" missing"},
        LimitCase{"item at the page's edge", onePage("<box x=\"12000\" y=\"15000\" width=\"240\" height=\"840\"/>"), nullptr},
        LimitCase{"item past the page's edge", onePage("<box x=\"12000\" y=\"0\" width=\"241\" height=\"10\"/>"), "attribute \"width\" outside 1..240"},
        LimitCase{"negative position", onePage("<box x=\"-1\" y=\"0\" width=\"10\" height=\"10\"/>"), "attribute \"x\" outside"},
        LimitCase{"line to the corner", onePage("<line x1=\"0\" y1=\"0\" x2=\"12240\" y2=\"15840\"/>"), nullptr},
        LimitCase{"line off the page", onePage("<line x1=\"0\" y1=\"0\" x2=\"12241\" y2=\"0\"/>"), "attribute \"x2\" outside 0..12240"},
        LimitCase{"longest name", onePage(field("name=\"" + QByteArray(64, 'n') + "\"")), nullptr},
        LimitCase{"name too long", onePage(field("name=\"" + QByteArray(65, 'n') + "\"")), "is not 1 to 64 of"},
        LimitCase{"every name character", onePage(field("name=\"Az09_.-\"")), nullptr},
        LimitCase{"name with a blank", onePage(field("name=\"a b\"")), "is not 1 to 64 of"},
        LimitCase{"empty name", onePage(field("name=\"\"")), "is not 1 to 64 of"},
        LimitCase{"name missing", onePage(field("")), "attribute \"name\" missing"},
        LimitCase{"name used twice", onePage(field("name=\"a\"") + "<check name=\"a\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"), "name \"a\" used twice"},
        LimitCase{"largest max", onePage(field("name=\"a\" max=\"32767\"")), nullptr},
        LimitCase{"max too large", onePage(field("name=\"a\" max=\"32768\"")), "attribute \"max\" outside 1..32767"},
        LimitCase{"max zero", onePage(field("name=\"a\" max=\"0\"")), "attribute \"max\" outside 1..32767"},
        LimitCase{"value as long as max", onePage(field("name=\"a\" max=\"3\"", "abc")), nullptr},
        LimitCase{"value longer than max", onePage(field("name=\"a\" max=\"3\"", "abcd")), "value of \"a\" longer than its max 3"},
        LimitCase{"value longer than the default max", onePage(field("name=\"a\"", QByteArray(256, 'v'))), "longer than its max 255"},
        LimitCase{"checked 2", onePage("<check name=\"c\" x=\"0\" y=\"0\" width=\"10\" height=\"10\" checked=\"2\"/>"), "attribute \"checked\" outside 0..1"},
        LimitCase{"longest label", onePage(label(QByteArray(32767, 'l'))), nullptr},
        LimitCase{"label too long", onePage(label(QByteArray(32768, 'l'))), "label longer than 32767 characters"},
        LimitCase{"element inside a label", onePage(label("a<b/>")), "Expected character data"},
        LimitCase{"text inside a page", onePage("loose words"), "unexpected text"},
        LimitCase{"content inside a box", onePage("<box x=\"0\" y=\"0\" width=\"10\" height=\"10\"><box/></box>"), "unexpected element \"box\""},
        LimitCase{"DOCTYPE", "<!DOCTYPE zdm>\n" + onePage(""), "DOCTYPE is not allowed"},
        LimitCase{"processing instruction", "<?style x?>\n" + onePage(""), "processing instruction is not allowed"},
        LimitCase{"XML declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + onePage(""), nullptr},
        LimitCase{"not XML", "PK\x03\x04 binary", "line 1:"},
        LimitCase{"cut short", onePage("<box x=\"0\"").left(60), "line"}),
    [](const auto& info) { return testing_support::caseName(info.param.what); });

TEST(ZdmFormat, EveryLineBreakReadsAsALineFeed)
{
    // The character references for CR LF, a lone CR reference and a literal CR LF each read as one
    // line feed. The label's four pieces become four lines: a, b, c, d.
    const ReadResult result = readZdm(onePage(label("a&#13;&#10;b&#13;c\r\nd")));
    ASSERT_TRUE(result.form) << result.error.toStdString();
    EXPECT_EQ(result.form->pages[0].items[0].text, "a\nb\nc\nd");
}

TEST(ZdmFormat, AFormatErrorNamesItsLine)
{
    const ReadResult result = readZdm(onePage("<box x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>\n<box x=\"0\"/>"));
    ASSERT_FALSE(result.form);
    EXPECT_EQ(result.error, "line 4: attribute \"y\" missing");
}

TEST(ZdmFormat, TheExampleFormReadsAndResavesUnchanged)
{
    // Reads the example form from the source tree, which has three pages using all five item
    // kinds. Resaving it must give the file's own bytes, so the example has to stay in the
    // writer's layout.
    QFile file(QStringLiteral(TANDREL_SOURCE_DIR "/examples/sample-form.zdm"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const ReadResult result = readZdm(bytes);
    ASSERT_TRUE(result.form) << result.error.toStdString();
    EXPECT_EQ(result.form->pages.size(), 3u);
    std::set<ItemKind> kinds;
    for (const Page& page : result.form->pages)
        for (const Item& item : page.items)
            kinds.insert(item.kind);
    EXPECT_EQ(kinds.size(), 5u);
    EXPECT_EQ(writeZdm(*result.form), bytes);
}
