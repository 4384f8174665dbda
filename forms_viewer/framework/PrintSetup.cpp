// Print Setup: the printer that later prints use, chosen among the machine's printers.

#include "forms_viewer/framework/CWinApp.h"
#include "forms_viewer/framework/ModalScope.h"
#include "forms_viewer/framework/PrintTexts.h"
#include "platform/print/PrinterDialog.h"
#include "platform/print/Printers.h"

void CWinApp::OnFilePrintSetup()
{
    const ModalScope modal;
    if (print::printers().isEmpty()) {
        AfxMessageBox(afx::noPrinterText());
        return;
    }
    if (const std::optional<QString> chosen = print::askPrinterSetup())
        print::setCurrentPrinter(*chosen);
}
