// A message box never grows beyond the screen: a text too long for it is cut, and the whole text
// is in the box's details, which scroll.

#include "platform/ui/MessageBoxFit.h"

#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <gtest/gtest.h>

namespace {

struct LongText {
    const char* name;
    QString text;
    friend void PrintTo(const LongText& t, std::ostream* os) { *os << t.name; }
};

class MessageBoxFit : public ::testing::TestWithParam<LongText> {};

// The box as it is shown: its size and the place of its OK button.
struct Shown {
    QSize size;
    QRect okButton;
};

Shown show(QMessageBox& box)
{
    box.setAttribute(Qt::WA_DontShowOnScreen, true);
    box.show();
    const QAbstractButton* ok = box.button(QMessageBox::Ok);
    const Shown shown{box.size(), QRect(ok->mapTo(&box, QPoint(0, 0)), ok->size())};
    box.hide();
    return shown;
}

TEST_P(MessageBoxFit, StaysOnTheScreenWithTheWholeTextInItsDetails)
{
    const QString text = GetParam().text;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tandrel Script Language"), text, QMessageBox::Ok);
    ui::fitToScreen(box);

    const QScreen* screen = box.screen();
    ASSERT_NE(screen, nullptr);
    const int titleBar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    const Shown shown = show(box);
    EXPECT_LE(shown.size.height() + titleBar, screen->availableGeometry().height());
    EXPECT_LE(shown.size.width(), screen->availableGeometry().width());
    EXPECT_TRUE(QRect(QPoint(0, 0), shown.size).contains(shown.okButton));
    EXPECT_EQ(box.detailedText(), text);
    ASSERT_TRUE(box.text().endsWith(QChar(0x2026)));
    const QString cut = box.text().chopped(1);
    EXPECT_TRUE(text.startsWith(cut));
    EXPECT_GT(cut.size(), 20);
}

QString words(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("word%1 ").arg(i);
    return text;
}

INSTANTIATE_TEST_SUITE_P(Table, MessageBoxFit, ::testing::Values(
    LongText{"six_hundred_words", words(600)},
    LongText{"many_short_lines", QStringLiteral("line\n").repeated(400)}),
    [](const ::testing::TestParamInfo<LongText>& info) { return std::string(info.param.name); });

// A text that fits stays as it is, without details.
TEST(MessageBoxFitShort, LeavesAShortTextAlone)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error "), QStringLiteral("C:\\x does not exist."),
                    QMessageBox::Ok | QMessageBox::Cancel);
    ui::fitToScreen(box);
    EXPECT_EQ(box.text(), QStringLiteral("C:\\x does not exist."));
    EXPECT_EQ(box.detailedText(), QString());
    EXPECT_FALSE(box.isVisible());
}

}  // namespace
