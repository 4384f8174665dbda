/*
 * Builds the Print and Print Setup dialogs from the printer list and shows them modally through
 * ui::showModal. It then reads the controls back into a PrinterChoice or a device name.
 * flagsWithChoice folds a choice back into print dialog flags. Every widget is given the dialog as
 * parent, so all of them go with the dialog on the stack.
 */
#include "platform/print/PrinterDialog.h"

#include "platform/print/Printers.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace print {

namespace {

// Pages are counted in 32 bits by the callers; an unknown count leaves the range open that far.
constexpr int unknownPageCountLimit = 9999;

// Names the widget so a test can find it, and parents it to the dialog, which then owns it; the
// layout only places it.
template <typename Widget>
Widget* named(QDialog& dialog, Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setParent(&dialog);
    return widget;
}

// The printer list with `deviceName` chosen (empty: the current printer).
QComboBox* printerBox(QDialog& dialog, const QList<Printer>& list, const QString& deviceName)
{
    auto* printer = named(dialog, new QComboBox, "printer");
    for (const Printer& each : list)
        printer->addItem(each.deviceName);
    // findText gives -1 for a name not in the list, and max with 0 then picks the first printer,
    // for example when a preselected printer has gone.
    printer->setCurrentIndex(std::max(printer->findText(deviceName.isEmpty() ? currentPrinterName() : deviceName), 0));
    return printer;
}

// OK (the default button) and Cancel.
QDialogButtonBox* okCancel(QDialog& dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // Being the default button, OK is pressed by Enter.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

qint32 flagsWithChoice(qint32 dialogFlags, const PrinterChoice& choice)
{
    // Sets or clears one bit and leaves the rest. For example, flags 0x30 with all pages, no
    // collate and to file give 0x20: PageNumbers 0x2 cleared, Collate 0x10 cleared, PrintToFile
    // 0x20 set. NoPageNumbers is never touched.
    const auto withBit = [](qint32 value, qint32 bit, bool set) { return set ? value | bit : value & ~bit; };
    dialogFlags = withBit(dialogFlags, flags::PageNumbers, !choice.allPages);
    dialogFlags = withBit(dialogFlags, flags::Collate, choice.collate);
    return withBit(dialogFlags, flags::PrintToFile, choice.toFile);
}

std::optional<PrinterChoice> askPrinter(const PrinterChoice& initial, int pageCount, bool pageRangeAllowed)
{
    const QList<Printer> list = printers();
    // With no printer there is no dialog, and the caller gets nothing, as on cancel.
    if (list.isEmpty())
        return std::nullopt;
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Print"));
    QComboBox* printer = printerBox(dialog, list, initial.deviceName);
    auto* allPages = named(dialog, new QRadioButton(QStringLiteral("All pages")), "allPages");
    auto* pageRange = named(dialog, new QRadioButton(QStringLiteral("Pages")), "pageRange");
    // For an unknown count, 0 or less, both spin boxes run from 1 to 9999.
    const int lastPage = pageCount > 0 ? pageCount : unknownPageCountLimit;
    auto* fromPage = named(dialog, new QSpinBox, "fromPage");
    auto* toPage = named(dialog, new QSpinBox, "toPage");
    for (QSpinBox* box : {fromPage, toPage})
        box->setRange(1, lastPage);
    // QSpinBox clamps a value outside its range, so an initial page of 0 shows as 1.
    fromPage->setValue(initial.fromPage);
    // With a known count and all pages chosen, To shows the last page, for example 12 for a
    // 12-page document.
    toPage->setValue(pageCount > 0 && initial.allPages ? pageCount : initial.toPage);
    (initial.allPages || !pageRangeAllowed ? allPages : pageRange)->setChecked(true);
    for (QWidget* widget : {static_cast<QWidget*>(pageRange), static_cast<QWidget*>(fromPage), static_cast<QWidget*>(toPage)})
        widget->setEnabled(pageRangeAllowed);
    auto* copies = named(dialog, new QSpinBox, "copies");
    copies->setRange(1, 9999);
    // Copies are at least 1 even when initial gives 0 or less.
    copies->setValue(std::max(initial.copies, 1));
    auto* collate = named(dialog, new QCheckBox(QStringLiteral("Collate")), "collate");
    collate->setChecked(initial.collate);
    auto* toFile = named(dialog, new QCheckBox(QStringLiteral("Print to file")), "printToFile");
    toFile->setChecked(initial.toFile);
    QDialogButtonBox* buttons = okCancel(dialog);
    auto* layout = new QFormLayout(&dialog);
    layout->addRow(QStringLiteral("Printer"), printer);
    layout->addRow(allPages);
    layout->addRow(pageRange);
    layout->addRow(QStringLiteral("From"), fromPage);
    layout->addRow(QStringLiteral("To"), toPage);
    layout->addRow(QStringLiteral("Copies"), copies);
    layout->addRow(collate);
    layout->addRow(toFile);
    layout->addRow(buttons);
    // Anything but OK gives nothing. On OK every control is read, even when the range controls
    // were disabled.
    if (ui::showModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    PrinterChoice choice;
    choice.deviceName = printer->currentText();
    choice.allPages = allPages->isChecked();
    choice.fromPage = fromPage->value();
    choice.toPage = toPage->value();
    choice.copies = copies->value();
    choice.collate = collate->isChecked();
    choice.toFile = toFile->isChecked();
    return choice;
}

std::optional<QString> askPrinterSetup()
{
    const QList<Printer> list = printers();
    if (list.isEmpty())
        return std::nullopt;
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    // An empty name makes printerBox preselect the current printer.
    QComboBox* printer = printerBox(dialog, list, {});
    auto* layout = new QFormLayout(&dialog);
    layout->addRow(QStringLiteral("Printer"), printer);
    layout->addRow(okCancel(dialog));
    if (ui::showModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return printer->currentText();
}

}  // namespace print
