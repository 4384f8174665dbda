/*
 * Writes the pages as one Letter-size portrait PDF through saveWhole, drawing each page with
 * paintPage. A false result from the callback reports failure to saveWhole.
 */
#include "PagePainter.h"
#include "ReportOutput.h"

#include <QPageLayout>
#include <QPdfWriter>

QString writePdf(const QList<ReportPage>& pages, const QString& hostPath)
{
    return saveWhole(hostPath, [&pages](QIODevice& device) {
        QPdfWriter writer(&device);
        // Zero margins put the painter's origin at the page corner, so paintPage's own margin
        // places the text.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            // New pages are started only between pages, so n pages make n − 1 calls.
            if (i > 0 && !writer.newPage())
                return false;
            paintPage(painter, pages[i]);
        }
        return painter.end();
    });
}
