/*
 * Paints one page of a form, in twips scaled by pixelsPerTwip, onto any QPainter, for the form
 * window and for printed pages alike. The page is first filled white, and then its items are drawn
 * in their stored order, so a later item covers an earlier one. The Surface argument only decides
 * whether text fields get a grey frame. formFont and toDevice are also used by the window, to
 * place and size its field editor exactly over a drawn field.
 */
#include "components/quorfil32/FormPainter.h"

#include <QPainter>

namespace quorfil {

// Example: at 300 dpi a twip is 300/1440 pixel, so 10 pt × 20 twips per point = 200 twips, which
// is about 41.7 and rounds to 42 pixels. The max keeps the size at least 1 at tiny scales.
QFont formFont(bool monospace, double pixelsPerTwip)
{
    QFont font(monospace ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"));
    // Sized in device pixels so that the screen and a printer of any resolution show one layout.
    font.setPixelSize(std::max(1, qRound(FontPoints * TwipsPerPoint * pixelsPerTwip)));
    return font;
}

QRectF toDevice(const QRect& twips, double pixelsPerTwip)
{
    return {twips.x() * pixelsPerTwip, twips.y() * pixelsPerTwip, twips.width() * pixelsPerTwip,
            twips.height() * pixelsPerTwip};
}

void paintPage(QPainter& painter, const FormData& form, int page, double pixelsPerTwip, Surface surface)
{
    // The painter's pen, brush and font are put back on every return, so a caller can paint
    // further pages or overlays unchanged.
    painter.save();
    // The paper is filled before the page number is checked, so an out-of-range page, such as -1
    // for a form without pages, shows blank white paper.
    painter.fillRect(QRectF(0, 0, form.width * pixelsPerTwip, form.height * pixelsPerTwip), Qt::white);
    if (page < 0 || page >= int(form.pages.size())) {
        painter.restore();
        return;
    }
    const QFont font = formFont(false, pixelsPerTwip);
    const QFont monospaceFont = formFont(true, pixelsPerTwip);
    // Width 0 is Qt's cosmetic pen, one device pixel wide at every scale.
    const QPen ink(Qt::black, 0);
    const QPen fieldFrame(QColor(160, 160, 160), 0);
    painter.setBrush(Qt::NoBrush);
    for (const Item& item : form.pages[std::size_t(page)].items) {
        const QRectF rect = toDevice(item.rect, pixelsPerTwip);
        switch (item.kind) {
        case ItemKind::Label:
            painter.setPen(ink);
            painter.setFont(item.monospace ? monospaceFont : font);
            painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs, item.text);
            break;
        case ItemKind::Line:
            painter.setPen(ink);
            painter.drawLine(QLineF(item.line.x1() * pixelsPerTwip, item.line.y1() * pixelsPerTwip,
                                    item.line.x2() * pixelsPerTwip, item.line.y2() * pixelsPerTwip));
            break;
        case ItemKind::Box:
            painter.setPen(ink);
            painter.drawRect(rect);
            break;
        case ItemKind::Text:
            if (surface == Surface::Screen) {
                painter.setPen(fieldFrame);
                painter.drawRect(rect);
            }
            painter.setPen(ink);
            painter.setFont(font);
            // The value is inset 2 device pixels on each side, so it does not touch the frame
            // drawn on the screen.
            painter.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, item.text);
            break;
        case ItemKind::Check:
            painter.setPen(ink);
            painter.drawRect(rect);
            if (item.checked) {
                // The cross is inset by a fifth of the box on every side. On a 100-pixel box, it
                // runs from 20 to 80 both ways.
                const QRectF mark = rect.adjusted(rect.width() / 5, rect.height() / 5, -rect.width() / 5, -rect.height() / 5);
                painter.drawLine(mark.topLeft(), mark.bottomRight());
                painter.drawLine(mark.topRight(), mark.bottomLeft());
            }
            break;
        }
    }
    painter.restore();
}

}  // namespace quorfil
