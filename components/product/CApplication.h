#pragma once
// The product's calculation engine (JubControlObject2.CApplication): a small deterministic
// illustration model. It imports a case document, projects it year by year and hands out a
// report object for the case it calculated last. Failure flags are 0 on success, 1 on failure.

#include "IllustrationCase.h"
#include "ReportLayout.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

class CApplication : public QObject {
    Q_OBJECT
    // Why the last import or calculation failed (which value, which bound); empty text after one
    // that succeeded.
    Q_PROPERTY(QString FailureReason READ FailureReason)

public:
    static inline const QString ProgId = QStringLiteral("JubControlObject2.CApplication");
    static inline const QString ClassId = QStringLiteral("{C584ECE4-B8CD-4E7C-BE9C-75D1C35AEB8F}");

    // Set-up: each sets its status to 0.
    Q_INVOKABLE void OpenEngine(QVariant& engine, QString reserved, QString clientCode, qint32& status);
    Q_INVOKABLE void SetOptionEx(qint32 option, qint32& status);
    Q_INVOKABLE void SetOption(qint32 option);
    // Forgets the imported and the calculated case.
    Q_INVOKABLE void CloseEngine();

    // `result` becomes one [code, short name, title] list per code in `reportCodes` (a list of
    // codes, or one code); an unknown code gets the title "Unknown report".
    Q_INVOKABLE void LookupReports(QVariant& reportCodes, QVariant& reportSet, qint32 mode, QVariant& result);
    // Imports a case document, forgetting the previous case and its calculation. Fails for a text
    // that is not well formed and for an unknown product. `value` is left as it is.
    Q_INVOKABLE void ImportCase(QString& caseText, qint32& value, qint32 options, qint32& failed);
    // Calculates the imported case; fails when there is none or its values are out of range.
    Q_INVOKABLE void CalculateCase(qint32 mode, QVariant reserved, qint32& failed);
    // A new report object for the case calculated last; fails when none was calculated.
    Q_INVOKABLE void GetReportObject(qint32 mode, QVariant& reportObject, qint32 reserved1, qint32 reserved2,
                                     qint32& value, qint32& failed);

    QString FailureReason() const { return failureReason_; }

private:
    std::optional<IllustrationCase> imported_;
    std::optional<CalculatedCase> calculated_;
    QString failureReason_;
};
