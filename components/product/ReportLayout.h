#pragma once
// The pages of a calculated case's reports, as lines of text with a style each: the one layout
// that the PDF, TIF and text outputs all render.

#include "IllustrationCase.h"
#include "Projection.h"

#include <QList>
#include <QString>
#include <optional>

struct ReportLine {
    enum class Style { Heading, Title, Text, Table };
    Style style;
    QString text;
    // The stretch of the text that a page too narrow for the whole line shortens (ending it in
    // an ellipsis) so that the rest still shows; none when the length is 0.
    qsizetype shrinkStart = 0;
    qsizetype shrinkLength = 0;
};
using ReportPage = QList<ReportLine>;

struct CalculatedCase {
    IllustrationCase facts;
    Projection projection;
};

// The listed reports one after another, each from a new page; every page begins with a heading
// line holding the policy number, the full name, the product and "Page n of m" (counted over the
// whole list), of which the policy number and the name may be shortened to fit the page. Code 0
// names no report. Nothing when a code is unknown or no report is named.
std::optional<QList<ReportPage>> layOutReports(const CalculatedCase& calculated, const QList<qint32>& codes);

// The number of pages of one report; 0 for an unknown code.
int reportPageCount(const CalculatedCase& calculated, qint32 code);
