/*
 * Tests FormSession, which holds one open form, the file bytes it came from, a modified flag and
 * an undo history. Only a real change counts as an edit: it drops the kept source bytes, sets the
 * flag and can be undone, while setting an equal value does nothing. Values are cut to each
 * field's max and lose characters a form file cannot carry. replaceForm starts afresh with the
 * flag cleared and no undo history.
 */
#include "components/quorfil32/FormSession.h"

#include <gtest/gtest.h>

using namespace quorfil;

namespace {

FormData twoPages()
{
    FormData form;
    Item name{ItemKind::Text, QRect(0, 0, 100, 100), {}, QStringLiteral("Name"), QStringLiteral("Ann"), 5};
    Item check{ItemKind::Check, QRect(0, 0, 100, 100), {}, QStringLiteral("Yes"), {}, 255, true};
    Item other{ItemKind::Text, QRect(0, 0, 100, 100), {}, QStringLiteral("Other"), {}, 255};
    Item label{ItemKind::Label, QRect(0, 0, 100, 100), {}, {}, QStringLiteral("kept")};
    form.pages = {Page{{label, name, check}}, Page{{other}}};
    return form;
}

// Page index, then item index within that page: the label sits at index 0, so the text field is at
// 1.
constexpr ItemRef kName{0, 1};
constexpr ItemRef kCheck{0, 2};
constexpr ItemRef kOther{1, 0};

}  // namespace

TEST(FormSession, AValueChangeSetsTheModifiedFlagAndASameValueDoesNot)
{
    FormSession session;
    session.replaceForm(twoPages(), "file bytes");
    EXPECT_EQ(session.source(), "file bytes");
    EXPECT_FALSE(session.modified());
    // Both calls set the value the item already holds, so neither counts as an edit.
    session.setValue(kName, QStringLiteral("Ann"));
    session.setChecked(kCheck, true);
    EXPECT_FALSE(session.modified());
    EXPECT_EQ(session.source(), "file bytes");
    session.setValue(kName, QStringLiteral("Bob"));
    EXPECT_TRUE(session.modified());
    EXPECT_TRUE(session.source().isEmpty()) << "the file no longer holds the form";
    session.replaceForm(twoPages());
    EXPECT_FALSE(session.modified());
    EXPECT_FALSE(session.undo()) << "an open leaves nothing to undo";
}

TEST(FormSession, ValuesAreCutToMaxAndKeepOnlyCharactersAFileCarries)
{
    FormSession session;
    session.replaceForm(twoPages());
    // \x01 and \r are dropped, leaving "a\tb\ncdefgh" of 10 units. The max of 5 keeps "a\tb\nc".
    session.setValue(kName, QStringLiteral("a\x01\tb\r\ncdefgh"));
    EXPECT_EQ(session.item(kName).text, QStringLiteral("a\tb\nc"));
    // "abcd" plus the emoji is 6 UTF-16 units. Cutting at 5 would split the pair, so the value
    // keeps only 4.
    session.setValue(kName, QString::fromUtf8("abcd\U0001F600"));
    EXPECT_EQ(session.item(kName).text, "abcd") << "a surrogate pair is never split by the max";
}

TEST(FormSession, UndoStepsBackThroughEveryEditWithClearInputAsOne)
{
    FormSession session;
    session.replaceForm(twoPages());
    session.setValue(kName, QStringLiteral("Bob"));
    session.setValue(kOther, QStringLiteral("x"));
    session.clearInput();
    EXPECT_EQ(session.item(kName).text, "");
    EXPECT_FALSE(session.item(kCheck).checked);
    EXPECT_EQ(session.item(kOther).text, "");
    EXPECT_EQ(session.form().pages[0].items[0].text, "kept");

    // clearInput undoes in one step, restoring all three values together. The earlier edits then
    // undo in reverse order.
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(session.item(kName).text, "Bob");
    EXPECT_TRUE(session.item(kCheck).checked);
    EXPECT_EQ(session.item(kOther).text, "x");
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(session.item(kOther).text, "");
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(session.item(kName).text, "Ann");
    EXPECT_FALSE(session.undo());
    // Undoing back to the opened values does not clear the flag.
    EXPECT_TRUE(session.modified());
}

TEST(FormSession, ClearingAnEmptyFormIsNoEdit)
{
    FormSession session;
    session.replaceForm(twoPages());
    // This clear empties "Ann" and the check, so it is an edit. After saved(), the second clear
    // finds nothing to empty, so it adds no undo step.
    session.clearInput();
    session.saved("<zdm/>");
    session.clearInput();
    EXPECT_FALSE(session.modified());
    ASSERT_TRUE(session.undo());
    EXPECT_FALSE(session.undo());
}
