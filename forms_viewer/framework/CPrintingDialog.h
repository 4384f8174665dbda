#pragma once
// The modeless box that stands while a document prints: what prints where, the page, and Cancel,
// which stops the job after the page being printed.

#include <QDialog>

class QLabel;

class CPrintingDialog : public QDialog {
    Q_OBJECT
public:
    CPrintingDialog(const QString& docName, const QString& printerName);

    void SetPage(unsigned page);
    bool IsCancelled() const { return m_bCancelled; }

protected:
    // Closing the box asks for the same as Cancel.
    void reject() override;

private:
    QLabel* m_pPage;
    bool m_bCancelled = false;
};
