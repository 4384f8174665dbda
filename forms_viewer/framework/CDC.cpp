/*
 * Gives CDC its mapping state and wraps the contexts of platform/print. CreatePrinterDC calls
 * whichever factory is current, by default platformPrinterDC, which wraps a handle from
 * print::createDC in a CPrinterDC. SetPrinterDCFactory replaces that factory, and an empty one
 * restores the default. Each mapping setter stores its value and reapplies the mapping, but only
 * to a painter that exists at the time of the call.
 */
#include "forms_viewer/framework/CDC.h"

#include "platform/fs/Drives.h"
#include "platform/print/DeviceContexts.h"

#include <QPainter>

namespace {

// A context of platform/print, deleted with this object (a job still running is dropped).
class CPrinterDC : public CDC {
public:
    explicit CPrinterDC(qint32 hdc) : m_hDC(hdc) {}
    // The handle belongs to this object and is released only here.
    ~CPrinterDC() override { print::deleteDC(m_hDC); }

    QString GetDeviceName() const override { return print::deviceNameOf(m_hDC); }
    bool ResetDC(QPageLayout::Orientation orientation) override { return print::setOrientation(m_hDC, orientation); }
    bool StartDoc(const QString& docName, const QString& outputFile) override
    {
        // Resets the page count so that the next StartPage is treated as the job's first page.
        m_nPagesStarted = 0;
        // The program's file names are host paths; a job's output file is named as on Windows.
        return print::startJob(m_hDC, docName, outputFile.isEmpty() ? QString() : fs::toWindowsPath(outputFile)) != 0;
    }
    // A job begins with its first page open.
    bool StartPage() override { return ++m_nPagesStarted == 1 ? print::painterOf(m_hDC) != nullptr : print::newPage(m_hDC); }
    // Does not close the page: success only means the job still has a painter, and the next
    // StartPage calls newPage.
    bool EndPage() override { return print::painterOf(m_hDC) != nullptr; }
    bool EndDoc() override { return print::endJob(m_hDC); }
    void AbortDoc() override { print::abortJob(m_hDC); }
    QString GetJobError() const override { return print::jobError(m_hDC); }
    QPainter* GetPainter() override { return print::painterOf(m_hDC); }

private:
    qint32 m_hDC;
    int m_nPagesStarted = 0;
};

std::unique_ptr<CDC> platformPrinterDC(const QString& deviceName)
{
    const qint32 hdc = print::createDC(deviceName);
    // A handle of 0 means no context was made, so null is returned.
    return hdc == 0 ? nullptr : std::make_unique<CPrinterDC>(hdc);
}

PrinterDCFactory& factory()
{
    // A function-local static, built on first use and shared by every later CreatePrinterDC and
    // SetPrinterDCFactory.
    static PrinterDCFactory current = platformPrinterDC;
    return current;
}

}  // namespace

std::unique_ptr<CDC> CreatePrinterDC(const QString& deviceName)
{
    return factory()(deviceName);
}

void SetPrinterDCFactory(PrinterDCFactory replacement)
{
    factory() = replacement ? std::move(replacement) : PrinterDCFactory(platformPrinterDC);
}

int CDC::SetMapMode(int mapMode)
{
    // Each setter returns the old value, so a caller can restore it later.
    const int previous = m_nMapMode;
    m_nMapMode = mapMode;
    ApplyMapping();
    return previous;
}

QPoint CDC::SetWindowOrg(QPoint origin)
{
    const QPoint previous = m_windowOrg;
    m_windowOrg = origin;
    ApplyMapping();
    return previous;
}

QSize CDC::SetWindowExt(QSize extent)
{
    const QSize previous = m_windowExt;
    m_windowExt = extent;
    ApplyMapping();
    return previous;
}

void CDC::ApplyMapping()
{
    QPainter* painter = GetPainter();
    // In any other mode the painter's window is left alone. With origin (0,0) and extent
    // (850,1100), those logical units span the painter's whole device.
    if (painter && m_nMapMode == MM_ANISOTROPIC)
        painter->setWindow(QRect(m_windowOrg, m_windowExt));
}
