/*
 * Renders report pages to a multi-page 1-bit TIF. Each page is painted onto one reused grayscale
 * image and turned into black-and-white rows. libtiff then writes each page as a Group 4 page with
 * its own directory. libtiff writes through callbacks over a QIODevice, first into a scratch
 * temporary file that it can seek in and read back. saveWhole then copies the finished scratch
 * file into the target.
 */
#include "PagePainter.h"
#include "ReportOutput.h"

#include "platform/fs/Files.h"

#include <QImage>
#include <QTemporaryFile>
#include <tiffio.h>
#include <vector>

namespace {

// libtiff's file calls, over the device of the file being written.
QIODevice* deviceOf(thandle_t handle) { return static_cast<QIODevice*>(handle); }

tsize_t readDevice(thandle_t handle, tdata_t data, tsize_t size)
{
    return deviceOf(handle)->read(static_cast<char*>(data), size);
}

tsize_t writeDevice(thandle_t handle, tdata_t data, tsize_t size)
{
    // QIODevice's count, or -1 on failure, is handed to libtiff unchanged.
    return deviceOf(handle)->write(static_cast<const char*>(data), size);
}

toff_t seekDevice(thandle_t handle, toff_t offset, int whence)
{
    QIODevice* device = deviceOf(handle);
    // The offset is taken from the start, the current position or the end, as with fseek; SEEK_END
    // with 0 gives the device size.
    qint64 position = qint64(offset);
    if (whence == SEEK_CUR)
        position += device->pos();
    else if (whence == SEEK_END)
        position += device->size();
    // A failed seek gives -1 cast to toff_t.
    return device->seek(position) ? toff_t(position) : toff_t(-1);
}

// Does nothing, so the scratch file stays open after TIFFClose and can still be copied.
int closeDevice(thandle_t) { return 0; }
toff_t sizeOfDevice(thandle_t handle) { return toff_t(deviceOf(handle)->size()); }
// No memory mapping is offered; returning 0 leaves libtiff to the read and seek calls.
int mapNothing(thandle_t, tdata_t*, toff_t*) { return 0; }
void unmapNothing(thandle_t, tdata_t, toff_t) {}

// Far above any printer's resolution; it bounds the page image held in memory.
constexpr int highestDpi = 1200;

bool setPageTags(TIFF* tif, const QImage& image, int dpi, int pageIndex, int pageCount)
{
    // Width, height and resolution come from the painted image. PAGENUMBER holds the 0-based index
    // and the page total, so the first of four pages gets 0 and 4. ROWSPERSTRIP set to the height
    // makes each page one strip.
    return TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE)
        && TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()))
        && TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(image.height()))
        && TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(1))
        && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1))
        && TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4)
        && TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE)
        && TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB)
        && TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)
        && TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT)
        && TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(image.height()))
        && TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(dpi))
        && TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(dpi))
        && TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH)
        && TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(pageIndex), uint16_t(pageCount));
}

// One page as 1-bit rows, a set bit for black.
bool writePageRows(TIFF* tif, const QImage& image)
{
    // Bytes per row round up: a 2550-pixel row needs (2550+7)/8 = 319 bytes.
    std::vector<uint8_t> row(size_t(image.width() + 7) / 8);
    for (int y = 0; y < image.height(); ++y) {
        // Cleared for each row, so the padding bits and white pixels stay 0, which is white under
        // MINISWHITE.
        std::fill(row.begin(), row.end(), 0);
        const uchar* gray = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            // Gray below 128 is black, and the leftmost pixel goes in the high bit: x = 10 sets
            // 0x20 in byte 1.
            if (gray[x] < 128)
                row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
        }
        if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) < 0)
            return false;
    }
    return true;
}

bool writePages(QIODevice& device, const QList<ReportPage>& pages, int dpi)
{
    TIFF* tif = TIFFClientOpen("report.tif", "w", &device, readDevice, writeDevice, seekDevice, closeDevice,
                               sizeOfDevice, mapNothing, unmapNothing);
    if (!tif)
        return false;
    // The image is letterInches scaled by dpi and rounded; highestDpi keeps its size bounded.
    QImage image(qRound(letterInches.width() * dpi), qRound(letterInches.height() * dpi), QImage::Format_Grayscale8);
    // A null image, for example when memory runs out, fails the write before any page is written.
    bool written = !image.isNull();
    if (written) {
        // Records dpi on the image for anything that reads its resolution: 300 dpi gives 11811
        // dots per meter.
        const int dotsPerMeter = qRound(dpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
    }
    for (qsizetype i = 0; written && i < pages.size(); ++i) {
        // The image is reused, so each page starts by wiping the one before it.
        image.fill(Qt::white);
        {
            // The painter ends at the closing brace, before the image is read for the rows.
            QPainter painter(&image);
            // Glyphs drawn in black and white, as the page is stored.
            painter.setRenderHint(QPainter::TextAntialiasing, false);
            paintPage(painter, pages[i]);
        }
        // Each page's directory is written before the next page begins. The first failure stops
        // the loop, but TIFFClose still runs.
        written = setPageTags(tif, image, dpi, int(i), int(pages.size())) && writePageRows(tif, image)
            && TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return written;
}

bool copyAll(QIODevice& from, QIODevice& to)
{
    // Rewinds the scratch file, which stands at its end after writing.
    if (!from.seek(0))
        return false;
    char buffer[64 * 1024];
    qint64 count = 0;
    while ((count = from.read(buffer, sizeof buffer)) > 0) {
        if (to.write(buffer, count) != count)
            return false;
    }
    // A read error gives -1 and so false; only a clean end of data gives true.
    return count == 0;
}

}  // namespace

QString writeTif(const QList<ReportPage>& pages, const QString& hostPath, int dpi)
{
    // Checked before any file is touched, so a bad resolution leaves the target as it was.
    if (dpi < 1 || dpi > highestDpi)
        return QStringLiteral("the resolution %1 is not one from 1 to %2 dpi").arg(dpi).arg(highestDpi);
    // libtiff reads back what it wrote when it links the pages, which the target's write-only
    // save file cannot give: the pages go to a scratch file first.
    QTemporaryFile scratch;
    if (!scratch.open())
        return QStringLiteral("scratch file: ") + scratch.errorString();
    // A failure in libtiff or in flushing is reported as a failure of the scratch file, not of the
    // target.
    if (!writePages(scratch, pages, dpi) || !scratch.flush())
        return QStringLiteral("scratch file: ") + fs::writeFailureOf(scratch);
    // The scratch file is deleted when it goes out of scope, after the copy.
    return saveWhole(hostPath, [&scratch](QIODevice& device) { return copyAll(scratch, device); });
}
