// Memory of the report object's multi-page TIF: one process writes a short file and another a
// long one (the same report list repeated), each reporting its peak resident size; the growth
// from short to long is set beside the floor that one page image costs. The pages are written
// one at a time, so the growth should stay a small part of one page image. Not a test.
//
//   report_tif_bench            runs both sizes and prints the figures
//   report_tif_bench COPIES     writes one file of COPIES times the list, prints its peak in KiB

#include "components/product/CApplication.h"
#include "platform/com/Com.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

const QString caseText = QStringLiteral(
    "<TANDREL VERSION=\"1.00\"><DATA><SCENEPOINTERS PROSPECTID=\"1\"/>"
    "<PERSON PERSONID=\"1\" FIRSTNAME=\"Ann\" LASTNAME=\"Lee\" AGE=\"0\"/><IEWSCENE POLICYNUMBER=\"B1\"/>"
    "<COMMONSCENE PRODUCTID=\"UL100\" FACEAMOUNT=\"250000\" PREMIUM=\"900\"/></DATA></TANDREL>");
// Cover and three ledger pages, and three pages of premiums: 7 pages a copy.
constexpr int pagesPerCopy = 7;
constexpr int dpi = 200;

long peakKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int writeCopies(int copies, const QString& folder)
{
    com::registerLibrary(QStringLiteral(JUB_PRODUCT_LIBRARY), false);
    com::Object engine = com::createObject(CApplication::ProgId);
    QVariantList import {caseText, 0, 268435456, 0};
    com::call(engine.get(), QStringLiteral("ImportCase"), import);
    QVariantList calculation {1, QVariant(), 0};
    com::call(engine.get(), QStringLiteral("CalculateCase"), calculation);
    QVariantList get {1, QVariant(), 0, 0, 0, 0};
    com::call(engine.get(), QStringLiteral("GetReportObject"), get);
    com::Object report = get[1].value<com::Object>();
    if (!report)
        return 1;
    QStringList reports;
    for (int i = 0; i < copies; ++i)
        reports << QStringLiteral("3;Basic Illustration") << QStringLiteral("7;Premium Schedule");
    QVariantList save {folder + QStringLiteral("/bench.tif"), reports, qint16(1), dpi, QString()};
    if (!com::call(report.get(), QStringLiteral("SaveMultiToTIFFile"), save).toBool())
        return 1;
    std::printf("%ld\n", peakKiB());
    return 0;
}

struct Run {
    long peakKiB = -1;
    qint64 milliseconds = 0;
};

Run runChild(const QString& self, int copies)
{
    QElapsedTimer timer;
    timer.start();
    QProcess child;
    child.start(self, {QString::number(copies)});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return {};
    return {child.readAllStandardOutput().trimmed().toLong(), timer.elapsed()};
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    qputenv("TANDREL_REGISTRY", (folder.path() + QStringLiteral("/registry.db")).toLocal8Bit());
    QApplication app(argc, argv);
    if (argc > 1)
        return writeCopies(QByteArray(argv[1]).toInt(), folder.path());

    const Run shortFile = runChild(app.applicationFilePath(), 1);
    const Run longFile = runChild(app.applicationFilePath(), 20);
    if (shortFile.peakKiB < 0 || longFile.peakKiB < 0) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    const double pageImageKiB = (8.5 * dpi) * (11.0 * dpi) / 1024.0;
    const double growth = double(longFile.peakKiB - shortFile.peakKiB);
    std::printf("TIF at %d dpi: %d pages peak %ld KiB (%lld ms), %d pages peak %ld KiB (%lld ms)\n", dpi,
                pagesPerCopy, shortFile.peakKiB, shortFile.milliseconds, 20 * pagesPerCopy, longFile.peakKiB,
                longFile.milliseconds);
    std::printf("growth for %d more pages: %.0f KiB = %.2f page images (one page image: %.0f KiB)\n",
                19 * pagesPerCopy, growth, growth / pageImageKiB, pageImageKiB);
    return 0;
}
