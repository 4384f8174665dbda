/*
 * Builds the modeless box with the document and printer names, a page label that SetPage rewrites,
 * and a Cancel button; cancelling only sets the flag IsCancelled reads.
 */
#include "forms_viewer/framework/CPrintingDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CPrintingDialog::CPrintingDialog(const QString& docName, const QString& printerName) : m_pPage(new QLabel(this))
{
    setObjectName(QStringLiteral("printing"));
    setWindowTitle(QStringLiteral("Printing"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(docName, this));
    layout->addWidget(new QLabel(QStringLiteral("on %1").arg(printerName), this));
    layout->addWidget(m_pPage);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, &CPrintingDialog::reject);
    layout->addWidget(cancel);
}

void CPrintingDialog::SetPage(unsigned page)
{
    m_pPage->setText(QStringLiteral("Page %1").arg(page));
}

void CPrintingDialog::reject()
{
    // QDialog::reject is not called, so the box stays open until its owner closes it.
    m_bCancelled = true;
}
