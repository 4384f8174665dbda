#include "platform/ui/MessageBoxFit.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

namespace ui {

namespace {

// The box lays itself out only while shown: it is shown where nobody sees it.
class Measuring {
public:
    explicit Measuring(QMessageBox& box) : box_(box)
    {
        box_.setAttribute(Qt::WA_DontShowOnScreen, true);
        box_.show();
    }
    ~Measuring()
    {
        box_.hide();
        box_.setAttribute(Qt::WA_DontShowOnScreen, false);
    }
    Measuring(const Measuring&) = delete;
    Measuring& operator=(const Measuring&) = delete;

private:
    QMessageBox& box_;
};

void openDetails(QMessageBox& box)
{
    for (QAbstractButton* button : box.buttons()) {
        if (box.buttonRole(button) == QMessageBox::ActionRole)
            button->click();
    }
}

}  // namespace

void fitToScreen(QMessageBox& box)
{
    const QScreen* screen = box.screen();
    if (!screen)
        return;
    const int titleBar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    const QSize room = screen->availableGeometry().size() - QSize(0, titleBar);
    const auto fits = [&] { return box.width() <= room.width() && box.height() <= room.height(); };
    const Measuring measuring(box);
    if (fits())
        return;
    const QString text = box.text();
    box.setDetailedText(text);
    openDetails(box);
    // The longest beginning of the text that fits.
    qsizetype shown = 0;
    qsizetype tooLong = text.size();
    while (tooLong - shown > 1) {
        const qsizetype tried = (shown + tooLong) / 2;
        box.setText(text.left(tried) + QChar(0x2026));
        (fits() ? shown : tooLong) = tried;
    }
    box.setText(text.left(shown) + QChar(0x2026));
}

}  // namespace ui
