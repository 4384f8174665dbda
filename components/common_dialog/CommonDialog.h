#pragma once
// The common dialog component MSComDlg.CommonDialog: the fallback printer and save-file dialogs as
// a class that callers create by ProgID and drive through its properties. A cancelled dialog raises 32755 when
// CancelError is set. The printer dialog's device context belongs to the object and lives until
// the next printer dialog or the object's end.

#include <QObject>
#include <QString>

class CommonDialog : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool CancelError MEMBER cancelError_)
    Q_PROPERTY(qint32 Flags MEMBER flags_)
    Q_PROPERTY(qint32 Copies MEMBER copies_)
    Q_PROPERTY(bool PrinterDefault MEMBER printerDefault_)
    Q_PROPERTY(qint32 FromPage MEMBER fromPage_)
    Q_PROPERTY(qint32 ToPage MEMBER toPage_)
    Q_PROPERTY(qint32 hdc READ hdc)
    Q_PROPERTY(QString fileName MEMBER fileName_)
    Q_PROPERTY(QString DefaultExt MEMBER defaultExt_)
    Q_PROPERTY(QString DialogTitle MEMBER dialogTitle_)
    Q_PROPERTY(QString Filter MEMBER filter_)

public:
    static inline const QString ProgId = QStringLiteral("MSComDlg.CommonDialog");
    static inline const QString ClassId = QStringLiteral("{2B33BEF0-B1BA-4FAE-A56C-39B535D80C81}");

    // Makes the class one of the program's built-in classes.
    static void registerBuiltin();

    ~CommonDialog() override;
    qint32 hdc() const { return hdc_; }
    Q_INVOKABLE void ShowPrinter();
    Q_INVOKABLE void ShowSave();

private:
    [[noreturn]] void raiseCancel() const;

    bool cancelError_ = false;
    qint32 flags_ = 0;
    qint32 copies_ = 1;
    bool printerDefault_ = true;
    qint32 fromPage_ = 0;
    qint32 toPage_ = 0;
    qint32 hdc_ = 0;
    QString fileName_;
    QString defaultExt_;
    QString dialogTitle_;
    QString filter_;
};
