#include "PagePainter.h"

#include <QFont>
#include <QPaintDevice>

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
    case ReportLine::Style::Heading: return {"DejaVu Sans", 9, false, 9};
    case ReportLine::Style::Title: return {"DejaVu Sans", 14, true, 30};
    case ReportLine::Style::Text: return {"DejaVu Sans", 10, false, 14};
    case ReportLine::Style::Table: return {"DejaVu Sans Mono", 8, false, 11};
    }
    return {"DejaVu Sans", 10, false, 14};
}

}  // namespace

void paintPage(QPainter& painter, const ReportPage& page)
{
    const double pixelsPerPoint = painter.device()->logicalDpiY() / 72.0;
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
        baseline += look.advance;
        painter.drawText(QPointF(margin * pixelsPerPoint, baseline * pixelsPerPoint), line.text);
        if (line.style == ReportLine::Style::Heading) {
            const double ruleY = (baseline + 5) * pixelsPerPoint;
            painter.drawLine(QPointF(margin * pixelsPerPoint, ruleY), QPointF(right * pixelsPerPoint, ruleY));
            baseline += 5;
        }
    }
}
