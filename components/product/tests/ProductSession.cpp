/*
 * Shared helpers for the product tests. They build case texts, register the library, create and
 * open the engine and converter, and run the import–calculate–report sequence. They also call a
 * report object's save members and read a saved TIF file back with libtiff. Each component call
 * goes through com::call with a QVariantList whose output slots are read back afterwards.
 */
#include "ProductSession.h"

#include <algorithm>
#include <tiffio.h>
#include <vector>

namespace product_testing {

// Multi-argument arg() fills %1 to %9 in one pass, so a value holding "%2" is not filled again.
// Values are inserted as they are, so facts must hold no markup characters. An empty reports list
// gives no IEWREPORT element.
QString caseDocument(const CaseFacts& facts)
{
    QString reports;
    for (int code : facts.reports)
        reports += QStringLiteral("<IEWREPORT CODE=\"%1\"/>").arg(code);
    return QStringLiteral("<TANDREL VERSION=\"1.00\"><DATA><SCENEPOINTERS PROSPECTID=\"1\"/>"
                          "<PERSON PERSONID=\"1\" FIRSTNAME=\"%1\" MIDDLEINITIAL=\"%2\" LASTNAME=\"%3\" AGE=\"%4\"/>"
                          "<IEWSCENE POLICYNUMBER=\"%5\"><NAMEDVALUES/></IEWSCENE>"
                          "<COMMONSCENE PRODUCTID=\"%6\" FACEAMOUNT=\"%7\" PREMIUM=\"%8\"/>%9</DATA></TANDREL>")
        .arg(facts.firstName, facts.middleInitial, facts.lastName, facts.age, facts.policy, facts.product,
             facts.faceAmount, facts.premium, reports);
}

void registerProduct()
{
    com::registerLibrary(QStringLiteral(JUB_PRODUCT_LIBRARY), false);
}

com::Object createEngine()
{
    com::Object engine = com::createObject(QStringLiteral("JubControlObject2.CApplication"));
    QVariantList open {QVariant(), QString(), QStringLiteral("Jub"), 0};
    com::call(engine.get(), QStringLiteral("OpenEngine"), open);
    // OpenEngine's status slot is passed on as SetOptionEx's second argument.
    QVariantList optionEx {1, open[3]};
    com::call(engine.get(), QStringLiteral("SetOptionEx"), optionEx);
    com::call(engine.get(), QStringLiteral("SetOption"), QVariantList {1});
    return engine;
}

com::Object createConverter()
{
    return com::createObject(QStringLiteral("JubConvert.cConvertData"));
}

Calculation calculate(QObject* engine, const QString& caseText)
{
    Calculation result;
    // ImportCase's second slot goes on to CalculateCase. CalculateCase runs even after a failed
    // import, so both flags are always recorded.
    QVariantList import {caseText, 0, 268435456, 0};
    com::call(engine, QStringLiteral("ImportCase"), import);
    result.importFlag = import[3].toInt();
    QVariantList calculation {1, QVariant(), import[1]};
    com::call(engine, QStringLiteral("CalculateCase"), calculation);
    result.calculateFlag = calculation[2].toInt();
    QVariantList get {1, QVariant(), 0, 0, 0, 0};
    com::call(engine, QStringLiteral("GetReportObject"), get);
    // The report object is taken only when GetReportObject's flag in slot 5 is 0; otherwise it
    // stays null.
    if (get[5].toInt() == 0)
        result.reportObject = get[1].value<com::Object>();
    return result;
}

bool savePdf(QObject* report, const QString& path, const QStringList& reports)
{
    QVariantList args {path, reports, qint16(1), QString()};
    // Success is the call's return value converted to bool.
    return com::call(report, QStringLiteral("SaveMultiToPDFFile"), args).toBool();
}

bool saveTif(QObject* report, const QString& path, const QStringList& reports, int dpi)
{
    QVariantList args {path, reports, qint16(1), dpi, QString()};
    return com::call(report, QStringLiteral("SaveMultiToTIFFile"), args).toBool();
}

bool saveText(QObject* report, const QString& path, const QStringList& reports)
{
    QVariantList args {path, reports, qint16(1)};
    return com::call(report, QStringLiteral("SaveMultiToTxtFile"), args).toBool();
}

QList<TifPage> readTif(const QString& hostPath)
{
    QList<TifPage> pages;
    // A file that cannot be opened gives an empty list.
    TIFF* tif = TIFFOpen(hostPath.toLocal8Bit().constData(), "r");
    if (!tif)
        return pages;
    do {
        TifPage page;
        // A tag missing from the page leaves its field at the zero default.
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page.width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.height);
        TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &page.bits);
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &page.compression);
        TIFFGetField(tif, TIFFTAG_XRESOLUTION, &page.xResolution);
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, &page.yResolution);
        TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &page.unit);
        // A row counts as black when any of its bytes is nonzero. Reading a page stops at its
        // first scanline that fails, and TIFFReadDirectory moves on to the next page.
        std::vector<uint8_t> row(size_t(TIFFScanlineSize(tif)));
        for (uint32_t y = 0; y < page.height; ++y) {
            if (TIFFReadScanline(tif, row.data(), y, 0) < 0)
                break;
            if (std::any_of(row.begin(), row.end(), [](uint8_t bits) { return bits != 0; }))
                ++page.blackRows;
        }
        pages.append(page);
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

}  // namespace product_testing
