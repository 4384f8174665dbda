#include "PagePainter.h"
#include "ReportOutput.h"

#include "platform/error/RuntimeError.h"
#include "platform/print/DeviceContexts.h"

namespace {

// The page numbers (from 1) to draw, in order: the range clipped to the pages there are (0 for
// either end means that end of the list), each page `copies` times, the copies one after
// another when collated, each page's copies together otherwise.
QList<int> pageOrder(int pageCount, int firstPage, int lastPage, int copies, bool collate)
{
    const int first = std::max(firstPage, 1);
    const int last = lastPage <= 0 ? pageCount : std::min(lastPage, pageCount);
    QList<int> order;
    for (int outer = collate ? 1 : first; outer <= (collate ? copies : last); ++outer) {
        for (int inner = collate ? first : 1; inner <= (collate ? last : copies); ++inner)
            order.append(collate ? inner : outer);
    }
    return order;
}

}  // namespace

void printPages(const QList<ReportPage>& pages, qint32 hdc, int firstPage, int lastPage, int copies, bool collate)
{
    const QList<int> order = pageOrder(int(pages.size()), firstPage, lastPage, std::max(copies, 1), collate);
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (i > 0 && !print::newPage(hdc))
            rt::raise(rt::err::DeviceUnavailable, QStringLiteral("printer page"));
        QPainter* painter = print::painterOf(hdc);
        if (!painter)
            rt::raise(rt::err::InvalidProcedureCall, QStringLiteral("no print job on the device context"));
        paintPage(*painter, pages[order[i] - 1]);
    }
}
