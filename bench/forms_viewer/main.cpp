// Forms viewer benchmark: a form of 1,000 pages of 50 items is opened in a view, paged through
// with every page painted, saved, and printed by the viewer's direct print to a printer of a
// printers folder; beside it, in the same run, a floor that reads the same file with
// QXmlStreamReader and paints the same items with QPainter on an image and on a QPdfWriter, and a
// plain write of the saved bytes. Prints each time, the ratios, the PDF's size and the peak memory.
//
//   forms_viewer_bench [PAGES]     (default 1000)

#include "components/quorfil32/FormWindow.h"
#include "components/quorfil32/Quorfil32.h"
#include "forms_viewer/CZoViewerSvrApp.h"
#include "forms_viewer/framework/CDocument.h"
#include "forms_viewer/framework/CView.h"
#include "forms_viewer/framework/CommandIds.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ItemsPerPage = 50;
constexpr int Runs = 5;

QByteArray makeForm(int pages)
{
    QByteArray file = "<zdm version=\"1\" width=\"12240\" height=\"15840\">\n";
    for (int page = 0; page < pages; ++page) {
        file += "<page>\n";
        for (int row = 0; row < ItemsPerPage / 5; ++row) {
            const QByteArray y = QByteArray::number(1440 + row * 1200);
            const QByteArray id = QByteArray::number(page) + "_" + QByteArray::number(row);
            file += "  <label x=\"1440\" y=\"" + y + "\" width=\"3000\" height=\"300\">Question " + id + "</label>\n";
            file += "  <line x1=\"1440\" y1=\"" + y + "\" x2=\"10800\" y2=\"" + y + "\"/>\n";
            file += "  <box x=\"1440\" y=\"" + y + "\" width=\"9360\" height=\"1000\"/>\n";
            file += "  <text name=\"t" + id + "\" x=\"4800\" y=\"" + y + "\" width=\"4000\" height=\"300\">Answer " + id + "</text>\n";
            file += "  <check name=\"c" + id + "\" x=\"9000\" y=\"" + y + "\" width=\"240\" height=\"240\" checked=\"" +
                    QByteArray::number(row % 2) + "\"/>\n";
        }
        file += "</page>\n";
    }
    return file + "</zdm>\n";
}

// The floor's own reading: every item's numbers and text, as a plain list per page.
struct FloorItem {
    QStringView kind;
    int a = 0, b = 0, c = 0, d = 0;
    QString text;
    bool checked = false;
};

std::vector<std::vector<FloorItem>> floorRead(const QByteArray& data)
{
    std::vector<std::vector<FloorItem>> pages;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == u"page") {
            pages.emplace_back();
        } else if (name != u"zdm") {
            const QXmlStreamAttributes attributes = xml.attributes();
            FloorItem item;
            const bool line = name == u"line";
            item.kind = name == u"label" ? u"label" : name == u"line" ? u"line" : name == u"box" ? u"box" : name == u"text" ? u"text" : u"check";
            item.a = attributes.value(QLatin1String(line ? "x1" : "x")).toInt();
            item.b = attributes.value(QLatin1String(line ? "y1" : "y")).toInt();
            item.c = attributes.value(QLatin1String(line ? "x2" : "width")).toInt();
            item.d = attributes.value(QLatin1String(line ? "y2" : "height")).toInt();
            item.checked = attributes.value(QLatin1String("checked")) == u"1";
            if (name == u"label" || name == u"text")
                item.text = xml.readElementText();
            pages.back().push_back(std::move(item));
        }
    }
    return pages;
}

// The floor's drawing of a page's items at a scale; on paper a field has no frame.
void floorPaint(QPainter& painter, const std::vector<FloorItem>& items, double s, bool fieldFrames)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(1, qRound(200 * s)));
    painter.setFont(font);
    painter.setPen(QPen(Qt::black, 0));
    for (const FloorItem& item : items) {
        const QRectF rect(item.a * s, item.b * s, item.c * s, item.d * s);
        if (item.kind == u"line") {
            painter.drawLine(QLineF(item.a * s, item.b * s, item.c * s, item.d * s));
        } else if (item.kind == u"label" || item.kind == u"text") {
            if (item.kind == u"text" && fieldFrames)
                painter.drawRect(rect);
            painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop, item.text);
        } else {
            painter.drawRect(rect);
            if (item.checked)
                painter.drawLine(rect.topLeft(), rect.bottomRight());
        }
    }
}

void floorPaint(QImage& image, const std::vector<FloorItem>& items)
{
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    floorPaint(painter, items, 1.0 / 15, true);
}

// The floor's print: every page straight onto a PDF writer of the same paper and resolution.
void floorPrint(const QString& path, const std::vector<std::vector<FloorItem>>& pages)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    QPdfWriter writer(&file);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    const double scale = writer.logicalDpiX() / 1440.0;
    for (std::size_t page = 0; page < pages.size(); ++page) {
        if (page > 0)
            writer.newPage();
        painter.fillRect(QRectF(0, 0, 12240 * scale, 15840 * scale), Qt::white);
        floorPaint(painter, pages[page], scale, false);
    }
}

// The shortest of several runs of each of two rivals, run in turns so that both meet the same
// load on a shared machine.
std::pair<double, double> bestOfBoth(const std::function<void()>& first, const std::function<void()>& second)
{
    double bestFirst = 1e300;
    double bestSecond = 1e300;
    for (int i = 0; i < Runs; ++i) {
        for (auto [run, best] : {std::pair{&first, &bestFirst}, std::pair{&second, &bestSecond}}) {
            QElapsedTimer timer;
            timer.start();
            (*run)();
            *best = std::min(*best, timer.nsecsElapsed() / 1e9);
        }
    }
    return {bestFirst, bestSecond};
}

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

qint64 fileSize(const QString& path)
{
    return QFileInfo(path).size();
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    // The viewer keeps its settings in a registry of the run's own, and prints to a folder printer.
    qputenv("TANDREL_REGISTRY", QFile::encodeName(dir.filePath(QStringLiteral("registry.db"))));
    qputenv("TANDREL_PRINTERS_DIR", QFile::encodeName(dir.filePath(QStringLiteral("printers"))));
    QDir(dir.path()).mkpath(QStringLiteral("printers/Bench"));
    ui::initApplication(argc, argv);
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const QString source = dir.filePath(QStringLiteral("bench.zdm"));
    const QByteArray bytes = makeForm(pages);
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 2;
    }
    std::printf("form: %d pages of %d items, %.1f MB\n", pages, ItemsPerPage, bytes.size() / 1e6);

    // The viewer: a view window with the form's window in it.
    QWidget view;
    view.resize(900, 1100);
    view.show();
    const UfForm form = ufCreateForm(&view);
    const QByteArray folder = QFile::encodeName(dir.path());
    FormOpenInfo info;
    std::memset(&info, 0, sizeof info);
    info.directory = folder.constData();
    info.fileName = "bench.zdm";
    QWidget* canvas = view.findChild<quorfil::FormWindow*>()->canvas();
    QImage screen(canvas->size(), QImage::Format_RGB32);
    // The floor reads the same file and paints the same items on an image of the same size.
    std::vector<std::vector<FloorItem>> floorPages;

    const auto [viewerOpen, floorOpen] = bestOfBoth(
        [&] {
            if (ufOpenForm(form, 0, &info) != 0)
                std::abort();
        },
        [&] {
            QFile file(source);
            if (!file.open(QIODevice::ReadOnly))
                std::abort();
            floorPages = floorRead(file.readAll());
        });
    const auto [viewerPaging, floorPaging] = bestOfBoth(
        [&] {
            for (int page = 1; page <= pages; ++page) {
                ufGotoPage(form, 1, std::uint32_t(page));
                canvas->render(&screen);
            }
        },
        [&] {
            for (const std::vector<FloorItem>& items : floorPages)
                floorPaint(screen, items);
        });
    // The viewer's save replaces the file only once every byte is on the disk; the floor is a
    // plain write of the same bytes, once as it stands and once made durable too.
    const QByteArray saved = QFile::encodeName(dir.filePath(QStringLiteral("saved.zdm")));
    const auto plainWrite = [&](bool durable) {
        QFile file(dir.filePath(QStringLiteral("plain.zdm")));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()
            || (durable && ::fsync(file.handle()) != 0))
            std::abort();
    };
    const auto [viewerSave, plain] = bestOfBoth(
        [&] {
            if (ufSaveForm(form, saved.constData()) != 0)
                std::abort();
        },
        [&] { plainWrite(false); });
    const auto [viewerSaveAgain, plainDurable] = bestOfBoth(
        [&] {
            if (ufSaveForm(form, saved.constData()) != 0)
                std::abort();
        },
        [&] { plainWrite(true); });

    // Printing: the viewer's document printed by its direct print (every page, one PDF a run in
    // the printer's folder); the floor draws the same pages straight onto a QPdfWriter.
    CZoViewerSvrApp app{QStringList()};
    if (!app.InitInstance())
        return 2;
    CDocument* document = app.OpenDocumentFile(source);
    if (!document)
        return 2;
    CView& printingView = *document->GetViews().front();
    const QString printerFolder = dir.filePath(QStringLiteral("printers/Bench"));
    const QString floorPdf = dir.filePath(QStringLiteral("floor.pdf"));
    const auto [viewerPrint, floorPrinting] = bestOfBoth(
        [&] {
            if (!RouteCommand(printingView, afx::ID_FILE_PRINT_DIRECT))
                std::abort();
        },
        [&] { floorPrint(floorPdf, floorPages); });
    const QString printed = QDir(printerFolder).filePath(QStringLiteral("bench.zdm.pdf"));
    if (!QFileInfo::exists(printed))
        return 2;
    const long peak = peakMegabytes();

    std::printf("%-8s %12s %12s %8s %s\n", "step", "viewer (s)", "floor (s)", "ratio", "goal");
    std::printf("%-8s %12.4f %12.4f %8.2f %s\n", "open", viewerOpen, floorOpen, viewerOpen / floorOpen, "<= 2");
    std::printf("%-8s %12.4f %12.4f %8.2f %s\n", "paging", viewerPaging, floorPaging, viewerPaging / floorPaging, "<= 2");
    std::printf("%-8s %12.4f %12.4f %8.2f %s\n", "save", viewerSave, plain, viewerSave / plain, "<= 2 (floor: plain write)");
    const double durableSave = std::min(viewerSave, viewerSaveAgain);
    std::printf("%-8s %12.4f %12.4f %8.2f %s\n", "save", durableSave, plainDurable, durableSave / plainDurable,
                "<= 2 (floor: plain write and fsync)");
    std::printf("%-8s %12.4f %12.4f %8.2f %s\n", "print", viewerPrint, floorPrinting, viewerPrint / floorPrinting,
                "<= 1.5 (floor: the items drawn on a QPdfWriter)");
    std::printf("PDF: viewer %.1f MB, floor %.1f MB\n", fileSize(printed) / 1e6, fileSize(floorPdf) / 1e6);
    std::printf("peak memory: %ld MB (goal <= 150; <= 200 with printing)\n", peak);
    ufDestroyForm(form);
    return 0;
}
