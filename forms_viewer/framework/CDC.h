#pragma once
// A printer's device context as the print loop uses it: the orientation of the pages to come, a
// document (job) of pages, and the painter of the page being drawn. The program's contexts are
// those of platform/print; a test may make them itself.

#include <QPageLayout>
#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

class QPainter;

// A mapping mode in which the window's extent maps onto the viewport's, each axis on its own.
inline constexpr int MM_ANISOTROPIC = 8;
inline constexpr int MM_TEXT = 1;

class CDC {
public:
    virtual ~CDC() = default;

    // The logical coordinates drawing takes: in MM_ANISOTROPIC the window (origin and extent)
    // spans the painter's whole device. The previous mode, origin or extent comes back.
    int SetMapMode(int mapMode);
    QPoint SetWindowOrg(QPoint origin);
    QSize SetWindowExt(QSize extent);
    int GetMapMode() const { return m_nMapMode; }
    QPoint GetWindowOrg() const { return m_windowOrg; }
    QSize GetWindowExt() const { return m_windowExt; }

    virtual QString GetDeviceName() const = 0;
    // The orientation of the document's pages; taken until its first page starts.
    virtual bool ResetDC(QPageLayout::Orientation orientation) = 0;
    // Starts a document on the printer, or into `outputFile` when that is not empty.
    virtual bool StartDoc(const QString& docName, const QString& outputFile) = 0;
    virtual bool StartPage() = 0;
    virtual bool EndPage() = 0;
    // True when the document was delivered whole; one that was not leaves nothing behind.
    virtual bool EndDoc() = 0;
    // Drops the document and everything drawn for it.
    virtual void AbortDoc() = 0;
    // Why the last document did not start or was not delivered: the file and the system's
    // reason; empty when no file was at fault.
    virtual QString GetJobError() const = 0;
    // The painter of the page being drawn (null outside a page): its device's resolution gives
    // the scale, its origin is the paper's top left corner.
    virtual QPainter* GetPainter() = 0;

private:
    // Applies the mapping to the painter of the page being drawn.
    void ApplyMapping();

    int m_nMapMode = MM_TEXT;
    QPoint m_windowOrg;
    QSize m_windowExt{1, 1};
};

// A new context for the printer of that device name; null when there is no such printer.
std::unique_ptr<CDC> CreatePrinterDC(const QString& deviceName);

using PrinterDCFactory = std::function<std::unique_ptr<CDC>(const QString& deviceName)>;
// Makes the contexts that CreatePrinterDC gives (an empty factory: platform/print's again).
void SetPrinterDCFactory(PrinterDCFactory factory);
