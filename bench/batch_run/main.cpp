// Speed and memory of a batch run: KVBatch takes a type-2 batch to PDF, TIF and text, and a floor
// program writes the same number of pages straight with QPdfWriter and libtiff, with no engine,
// converter or batch around them; the bench prints the cases per second of both and their
// ratio (goal: KVBatch at least 0.7 of the floor). Then KVBatch's peak memory at 1,000 and at
// 10,000 cases (goal: the larger batch needs no more than its larger input file plus 16 MiB
// beyond the smaller). Not a test.
//
//   batch_run_bench                    runs everything and prints the figures
//   batch_run_bench [CASES [OUTPUTS]]  OUTPUTS: "all" (PDF, TIF, text; the default) or "txt"
//   batch_run_bench kvbatch N OUTPUTS  one KVBatch run (internal): prints ms, peak KiB, input bytes
//   batch_run_bench floor N            the floor for N cases (internal): prints ms

#include "platform/com/Com.h"
#include "platform/registry/Registry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>
#include <tiffio.h>

namespace {

// Cover and two ledger pages of the basic illustration, at age 45 to 100: three pages a case.
constexpr int pagesPerCase = 3;
// Lines drawn on each page of the floor's PDF and TIF, and lines written for each page of its text
// file.
constexpr int linesPerPage = 50;
// Resolution of the floor's TIF pages: a letter page at 200 dpi is 1700 by 2200 pixels.
constexpr int dpi = 200;

// Values parsed from a child run. A -1 marks a value the child did not report, and main treats it
// as a failed run.
struct Figures {
    qint64 milliseconds = -1;
    long peakKiB = -1;
    qint64 inputBytes = -1;
};

// Opens the key with the Create flag, so the value can be written even though each process starts
// with a fresh registry file.
void setApplicationPath(const QString& path)
{
    const registry::OpenKey key(registry::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Tandrel\\DE2000"),
                                registry::KEY_ALL_ACCESS, registry::OpenKey::Create);
    registry::setValue(key.handle(), QStringLiteral("ApplicationPath"), registry::REG_SZ, path.toLatin1());
}

// One run of KVBatch over N cases in a world of its own; this process's only child is KVBatch,
// so its children's peak is KVBatch's.
int runKVBatch(int cases, const QString& outputs, const QString& world)
{
    const QString c = world + QStringLiteral("/c");
    QDir().mkpath(c + QStringLiteral("/App/Jub/xml"));
    QDir().mkpath(c + QStringLiteral("/In"));
    QDir().mkpath(c + QStringLiteral("/Out"));
    QDir().mkpath(world + QStringLiteral("/printers"));
    qputenv("TANDREL_DRIVES", ("C=" + c).toLocal8Bit());
    qputenv("TANDREL_PRINTERS_DIR", (world + QStringLiteral("/printers")).toLocal8Bit());
    com::registerLibrary(QStringLiteral(JUB_PRODUCT_LIBRARY), false);
    setApplicationPath(QStringLiteral("C:\\App"));
    QFile::copy(QStringLiteral(SAMPLE_BATCH_DIR "/templates/quorxml.xml"), c + QStringLiteral("/In/quorxml.xml"));

    QFile input(c + QStringLiteral("/In/cases.txt"));
    if (!input.open(QIODevice::WriteOnly))
        return 1;
    // One section per case, with a zero-padded six-digit policy number (case 42 gives
    // POLICY=B000042), CR LF line ends and Latin-1 bytes.
    for (int i = 1; i <= cases; ++i)
        input.write(QStringLiteral("[Illustration]\r\nPOLICY=B%1\r\nFIRSTNAME=Ann\r\nLASTNAME=Lee\r\nAGE=45\r\n"
                                   "PRODUCT=UL100\r\nFACEAMOUNT=250000\r\nPREMIUM=3200.00\r\n")
                        .arg(i, 6, 10, QLatin1Char('0'))
                        .toLatin1());
    input.close();
    // A txt run switches on only the text output; any other value switches on PDF, TIF and text.
    const QByteArray switches = outputs == QLatin1String("txt")
        ? QByteArray("<OUTPUTTXT>YES</OUTPUTTXT>")
        : QByteArray("<OUTPUTPDF>YES</OUTPUTPDF><OUTPUTTIF>YES</OUTPUTTIF><OUTPUTTXT>YES</OUTPUTTXT>");
    QFile config(c + QStringLiteral("/App/Jub/xml/batchconfig.xml"));
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    config.write("<BATCHCONFIG><BATCH><DESCRIPTION>bench</DESCRIPTION><INPUTPATH>C:\\In</INPUTPATH>"
                 "<INPUTFILE TC=\"2\">cases.txt</INPUTFILE><QUORXMLTEMPLATE>C:\\In\\quorxml.xml</QUORXMLTEMPLATE>"
                 "<OUTPUTPATH>C:\\Out</OUTPUTPATH>" + switches + "</BATCH></BATCHCONFIG>");
    config.close();

    // The timer covers only the child program, not the setup of folders, input and configuration.
    QElapsedTimer timer;
    timer.start();
    QProcess program;
    program.setWorkingDirectory(c);
    program.start(QStringLiteral(KVBATCH_PROGRAM), {});
    // A limit of -1 waits with no time limit. A crash or a nonzero exit prints the child's
    // standard error and fails this run.
    if (!program.waitForFinished(-1) || program.exitCode() != 0) {
        std::fprintf(stderr, "KVBatch failed: %s\n", program.readAllStandardError().constData());
        return 1;
    }
    const qint64 milliseconds = timer.elapsed();
    rusage usage {};
    // RUSAGE_CHILDREN gives the largest resident set of any waited-for child, and ru_maxrss is in
    // kilobytes on Linux.
    getrusage(RUSAGE_CHILDREN, &usage);
    // Three space-separated numbers in the order child() parses them: milliseconds, peak KiB and
    // input file bytes.
    std::printf("%lld %ld %lld\n", milliseconds, usage.ru_maxrss, QFileInfo(input).size());
    return 0;
}

void paintLines(QPainter& painter, int page, int lineHeight, int left, int top)
{
    for (int line = 0; line < linesPerPage; ++line)
        painter.drawText(left, top + line * lineHeight,
                         QStringLiteral("Year %1   Age %2   Premium 3,200.00   Cash value %3.00   Death benefit 250,000")
                             .arg(page * linesPerPage + line + 1)
                             .arg(45 + line)
                             .arg((line + 1) * 2917));
}

// Writes all pages into one multi-page TIF, one directory per page, at 1 bit per pixel with CCITT
// Group 4 compression.
bool writeFloorTif(const QString& path)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    // A letter page in pixels: 8.5 × 200 = 1700 wide and 11 × 200 = 2200 high. Grayscale allows
    // painting text before the 1-bit conversion.
    QImage image(int(8.5 * dpi), 11 * dpi, QImage::Format_Grayscale8);
    for (int page = 0; page < pagesPerCase; ++page) {
        // The same image is reused for each page, so the previous page's drawing is cleared first.
        image.fill(Qt::white);
        {
            // Scoped so the painter ends before the image is converted.
            QPainter painter(&image);
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
            paintLines(painter, page, 36, 150, 200);
        }
        // Qt's own 1-bit conversion; the colour table says which bit value is black.
        const QImage mono = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        // The photometric tag follows the colour table, so black stays black whichever bit value
        // Qt gave it.
        const bool zeroIsBlack = mono.color(0) == qRgb(0, 0, 0);
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(mono.width()));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(mono.height()));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, zeroIsBlack ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE);
        // One strip holds the whole page.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(mono.height()));
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(dpi));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(dpi));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        for (int y = 0; y < mono.height(); ++y)
            TIFFWriteScanline(tif, const_cast<uchar*>(mono.constScanLine(y)), uint32_t(y), 0);
        // Ends the current page, so the next fields start a new directory.
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return true;
}

// The same pages per case, written straight.
int runFloor(int cases, const QString& folder)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= cases; ++i) {
        const QString base = folder + QStringLiteral("/F%1").arg(i);
        {
            QPdfWriter pdf(base + QStringLiteral(".pdf"));
            pdf.setPageSize(QPageSize(QPageSize::Letter));
            QPainter painter(&pdf);
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
            for (int page = 0; page < pagesPerCase; ++page) {
                if (page > 0)
                    pdf.newPage();
                // A line height of 13 points and one-inch margins, turned into device units by the
                // writer's resolution.
                paintLines(painter, page, pdf.resolution() * 13 / 72, pdf.resolution(), pdf.resolution());
            }
        }
        if (!writeFloorTif(base + QStringLiteral(".tif")))
            return 1;
        QFile text(base + QStringLiteral(".txt"));
        if (!text.open(QIODevice::WriteOnly))
            return 1;
        for (int page = 0; page < pagesPerCase; ++page) {
            for (int line = 0; line < linesPerPage; ++line)
                text.write(QStringLiteral("Year %1   Age %2   Premium 3,200.00\r\n").arg(line + 1).arg(45 + line).toLatin1());
            // A form feed between pages and none after the last one.
            if (page + 1 < pagesPerCase)
                text.write("\f");
        }
    }
    std::printf("%lld\n", timer.elapsed());
    return 0;
}

// Runs this same executable with internal arguments and parses what it prints. The child's errors
// go straight to this console. A failed child leaves every field at -1, and empty output gives 0
// milliseconds, which main also counts as a failure.
Figures child(const QString& self, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(self, arguments);
    Figures figures;
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return figures;
    // simplified() drops the trailing newline, so the split gives one value for a floor run or
    // three for a batch run.
    const QList<QByteArray> values = process.readAllStandardOutput().simplified().split(' ');
    figures.milliseconds = values.value(0).toLongLong();
    if (values.size() == 3) {
        figures.peakKiB = values[1].toLong();
        figures.inputBytes = values[2].toLongLong();
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets QApplication and QPainter run with no display. Children inherit
    // the variables set here.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TANDREL_UI", "unattended");
    // Every process, parent or child, makes its own temporary folder and registry file, so runs
    // share no state. The folder is removed when main returns.
    QTemporaryDir world;
    qputenv("TANDREL_REGISTRY", (world.path() + QStringLiteral("/registry.db")).toLocal8Bit());
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    // Internal modes, used when the parent starts this program again through child().
    if (arguments.value(0) == QLatin1String("kvbatch"))
        return runKVBatch(arguments.value(1).toInt(), arguments.value(2), world.path());
    if (arguments.value(0) == QLatin1String("floor"))
        return runFloor(arguments.value(1).toInt(), world.path());

    const int cases = arguments.isEmpty() ? 1000 : arguments[0].toInt();
    const QString outputs = arguments.value(1, QStringLiteral("all"));
    const QString self = app.applicationFilePath();

    // The speed comparison always asks for all three outputs. The OUTPUTS argument applies only to
    // the memory runs below.
    const Figures batch = child(self, {QStringLiteral("kvbatch"), QString::number(cases), QStringLiteral("all")});
    const Figures floor = child(self, {QStringLiteral("floor"), QString::number(cases)});
    if (batch.milliseconds <= 0 || floor.milliseconds <= 0) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    // Cases per second: for example, 1000 cases in 25,000 ms gives 40.0. The ratio is the batch
    // rate divided by the floor rate.
    const double batchRate = cases * 1000.0 / double(batch.milliseconds);
    const double floorRate = cases * 1000.0 / double(floor.milliseconds);
    std::printf("%d cases to PDF, TIF and text (%d pages each): KVBatch %.1f cases/s (%lld ms), floor %.1f cases/s "
                "(%lld ms), ratio %.2f (goal >= 0.70)\n",
                cases, pagesPerCase, batchRate, batch.milliseconds, floorRate, floor.milliseconds, batchRate / floorRate);

    // Two more batch runs, with N and 10N cases, used only for peak memory.
    const Figures small = child(self, {QStringLiteral("kvbatch"), QString::number(cases), outputs});
    const Figures large = child(self, {QStringLiteral("kvbatch"), QString::number(cases * 10), outputs});
    // A peak of -1 means the child failed or did not print three values.
    if (small.peakKiB < 0 || large.peakKiB < 0) {
        std::fprintf(stderr, "a memory run failed\n");
        return 1;
    }
    // The larger input file in KiB plus 16 MiB (16,384 KiB). For example, a 2 MiB input allows
    // 18,432 KiB of growth between the two peaks.
    const long allowanceKiB = long(large.inputBytes / 1024) + 16 * 1024;
    std::printf("KVBatch peak memory (%s outputs): %d cases %ld KiB (input %lld KiB), %d cases %ld KiB (input %lld KiB); "
                "growth %ld KiB, allowance %ld KiB (larger input + 16 MiB): %s\n",
                qPrintable(outputs), cases, small.peakKiB, small.inputBytes / 1024, cases * 10, large.peakKiB,
                large.inputBytes / 1024, large.peakKiB - small.peakKiB, allowanceKiB,
                large.peakKiB - small.peakKiB <= allowanceKiB ? "within" : "OVER");
    return 0;
}
