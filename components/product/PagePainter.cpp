/*
 * Lays a page's lines out top to bottom from the top margin. Each line's style picks its font and
 * its advance from the previous baseline. Positions are kept in points and multiplied by the
 * device's pixels per point when drawn. A line too wide for the text width is shortened only
 * within its marked stretch.
 */
#include "PagePainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>

#include <algorithm>

namespace {

struct LineLook {
    const char* family;
    double pointSize;
    bool bold;
    double advance;   // points from the previous baseline
};

constexpr double margin = 54;   // points: three quarters of an inch

LineLook lookOf(ReportLine::Style style)
{
    switch (style) {
    // A heading's advance of 9 plus the 5 added after its rule spaces it like body text (14).
    case ReportLine::Style::Heading: return {"DejaVu Sans", 9, false, 9};
    case ReportLine::Style::Title: return {"DejaVu Sans", 14, true, 30};
    case ReportLine::Style::Text: return {"DejaVu Sans", 10, false, 14};
    case ReportLine::Style::Table: return {"DejaVu Sans Mono", 8, false, 11};
    }
    // Used for a style value outside the listed enumerators.
    return {"DejaVu Sans", 10, false, 14};
}

// The line's text as it fits `width`: its shrinkable stretch cut short first.
QString fitted(const ReportLine& line, const QFontMetricsF& metrics, double width)
{
    // A line without a shrinkable stretch is drawn whole even if it overruns the width.
    if (line.shrinkLength == 0 || metrics.horizontalAdvance(line.text) <= width)
        return line.text;
    const QString before = line.text.left(line.shrinkStart);
    const QString after = line.text.mid(line.shrinkStart + line.shrinkLength);
    // `room` is the width left for the stretch once the fixed text around it is measured. It is
    // clamped at 0 when that fixed text alone is wider than the line.
    const double room = std::max(0.0, width - metrics.horizontalAdvance(before + after));
    return before + metrics.elidedText(line.text.mid(line.shrinkStart, line.shrinkLength), Qt::ElideRight, room) + after;
}

}  // namespace

void paintPage(QPainter& painter, const ReportPage& page)
{
    // At a logical resolution of 300 dpi this is 300 / 72 ≈ 4.17 pixels per point.
    const double pixelsPerPoint = painter.device()->logicalDpiY() / 72.0;
    // 8.5 × 72 − 54 = 558 points, leaving a text width of 558 − 54 = 504 points.
    const double right = letterInches.width() * 72 - margin;
    painter.setPen(QPen(Qt::black, pixelsPerPoint * 0.75));
    double baseline = margin;
    for (const ReportLine& line : page) {
        const LineLook look = lookOf(line.style);
        QFont font(QString::fromLatin1(look.family));
        font.setStyleHint(line.style == ReportLine::Style::Table ? QFont::TypeWriter : QFont::SansSerif);
        font.setPointSizeF(look.pointSize);
        font.setBold(look.bold);
        painter.setFont(font);
        // The baseline moves before drawing, so a Title opening the page sits at 54 + 30 = 84
        // points.
        baseline += look.advance;
        // Metrics bound to the device measure in device pixels, matching the width that is scaled
        // by pixelsPerPoint.
        const QFontMetricsF metrics(font, painter.device());
        const QString text = fitted(line, metrics, (right - margin) * pixelsPerPoint);
        painter.drawText(QPointF(margin * pixelsPerPoint, baseline * pixelsPerPoint), text);
        if (line.style == ReportLine::Style::Heading) {
            // The rule goes 5 points below the baseline, and the next line's advance is counted
            // from the rule.
            const double ruleY = (baseline + 5) * pixelsPerPoint;
            painter.drawLine(QPointF(margin * pixelsPerPoint, ruleY), QPointF(right * pixelsPerPoint, ruleY));
            baseline += 5;
        }
    }
}
