/*
 * Builds the text lines of each report page from a calculated case, then numbers the pages across
 * all requested reports. layOutReports asks reportPages for each nonzero code, and reportPages
 * hands the work to one builder per report. The builders share caseFacts for the description of
 * the case and tablePages for cutting long tables into pages with the title and headings repeated.
 * Every page then gets a heading line, and the stretch holding the policy number and name is
 * marked as shrinkable. reportPageCount uses the same builders, so its count matches what is laid
 * out.
 */
#include "ReportLayout.h"

#include "ReportCatalog.h"

#include <QLocale>
#include <algorithm>

namespace {

using Style = ReportLine::Style;

// Rows per table page; a 50-year ledger gives pages of 45 and 5 rows.
constexpr int tableRowsPerPage = 45;
// The age whose policy year the summary shows besides its fixed years.
constexpr int retirementAge = 65;

// Uses US English grouping, so 250000 becomes "250,000" and 1234.5 with 2 decimals becomes
// "1,234.50". The locale is built once.
QString amount(double value, int decimals = 0)
{
    static const QLocale usage(QLocale::English, QLocale::UnitedStates);
    return usage.toString(value, 'f', decimals);
}

// Pads on the left to the width. A longer value is not cut, so it pushes the later columns to the
// right.
QString cell(const QString& value, int width) { return value.rightJustified(width); }

ReportLine title(const QString& text) { return {Style::Title, text}; }
ReportLine textLine(const QString& text = {}) { return {Style::Text, text}; }
ReportLine tableLine(const QString& text) { return {Style::Table, text}; }

QString reportTitle(qint32 code)
{
    const ReportInfo* report = findReport(code);
    // Any code without a catalog entry shows as "Unknown report" here.
    return report ? QString::fromLatin1(report->title) : QStringLiteral("Unknown report");
}

QList<ReportLine> caseFacts(const CalculatedCase& calculated)
{
    const Projection& p = calculated.projection;
    // constLast needs at least one projected year, and p.product must point to a product. The last
    // year's age closes the range of ages shown.
    const PolicyYear& last = p.years.constLast();
    return {
        textLine(QStringLiteral("Prepared for: %1").arg(calculated.facts.fullName)),
        textLine(QStringLiteral("Policy number: %1").arg(calculated.facts.policyNumber)),
        textLine(QStringLiteral("Product: %1 - %2").arg(QLatin1StringView(p.product->id), QLatin1StringView(p.product->title))),
        textLine(QStringLiteral("Issue age: %1").arg(p.issueAge)),
        textLine(QStringLiteral("Face amount: %1").arg(amount(double(p.faceAmount)))),
        textLine(QStringLiteral("Annual premium: %1").arg(amount(p.premium, 2))),
        textLine(QStringLiteral("Illustrated years: %1 (ages %2 to %3)").arg(p.years.size()).arg(p.issueAge).arg(last.age)),
    };
}

// A table cut into pages of at most tableRowsPerPage rows, each page with the report's title and
// the column headings.
QList<QList<ReportLine>> tablePages(const QString& pageTitle, const QString& columns, const QStringList& rows)
{
    QList<QList<ReportLine>> pages;
    // Each step starts a new page at row first. No rows give no pages at all, so an empty table
    // adds nothing to the page count.
    for (qsizetype first = 0; first < rows.size(); first += tableRowsPerPage) {
        QList<ReportLine> page {title(pageTitle), textLine(), tableLine(columns)};
        // std::min stops the last page at the final row; for 50 rows the second page holds rows 45
        // to 49.
        for (qsizetype i = first; i < std::min(rows.size(), first + tableRowsPerPage); ++i)
            page.append(tableLine(rows[i]));
        pages.append(page);
    }
    return pages;
}

QString valuesRow(const PolicyYear& row)
{
    // The widths must match the headings built in basicIllustration: 4+5+11+11+11+12+12+14 = 80
    // characters.
    return cell(QString::number(row.year), 4) + cell(QString::number(row.age), 5) + cell(amount(row.premium), 11)
        + cell(amount(row.costOfInsurance), 11) + cell(amount(row.interest), 11) + cell(amount(row.cashValue), 12)
        + cell(amount(row.surrenderValue), 12) + cell(amount(row.deathBenefit), 14);
}

QList<QList<ReportLine>> basicIllustration(const CalculatedCase& calculated)
{
    // The cover is this report's first page. It is built whole and never split, however many
    // requested codes are listed.
    QList<ReportLine> cover {title(reportTitle(3)), textLine()};
    cover += caseFacts(calculated);
    QStringList requested;
    // Lists the case's own facts.reportCodes, not the codes being laid out in this call.
    for (qint32 code : calculated.facts.reportCodes)
        requested.append(QStringLiteral("%1 %2").arg(code).arg(reportTitle(code)));
    cover += {textLine(QStringLiteral("Reports requested: %1").arg(requested.join(QStringLiteral(", ")))), textLine(),
              textLine(QStringLiteral("The values shown are a projection on the assumptions of this illustration;")),
              textLine(QStringLiteral("they are not guaranteed."))};

    QStringList rows;
    for (const PolicyYear& row : calculated.projection.years)
        rows.append(valuesRow(row));
    const QString columns = cell(QStringLiteral("Year"), 4) + cell(QStringLiteral("Age"), 5) + cell(QStringLiteral("Premium"), 11)
        + cell(QStringLiteral("COI"), 11) + cell(QStringLiteral("Interest"), 11) + cell(QStringLiteral("Cash Value"), 12)
        + cell(QStringLiteral("Surrender"), 12) + cell(QStringLiteral("Death Benefit"), 14);
    // The cover comes first, then the ledger pages, so a 50-year case gives 1 + 2 = 3 pages.
    return QList<QList<ReportLine>> {cover} + tablePages(reportTitle(3) + QStringLiteral(" - Ledger"), columns, rows);
}

// The years a summary shows: the first, the 5th, 10th and 20th, the one starting at 65, the last.
QList<PolicyYear> summaryYears(const Projection& projection)
{
    QList<PolicyYear> chosen;
    for (const PolicyYear& row : projection.years) {
        // A row is added once even when several tests match. The last test takes the row count as
        // the final year's number, so years are expected to be numbered 1 to n.
        if (row.year == 1 || row.year == 5 || row.year == 10 || row.year == 20 || row.age == retirementAge
            || row.year == projection.years.size())
            chosen.append(row);
    }
    return chosen;
}

QList<QList<ReportLine>> policySummary(const CalculatedCase& calculated)
{
    QList<ReportLine> page {title(reportTitle(5)), textLine()};
    page += caseFacts(calculated);
    page += {textLine(), tableLine(cell(QStringLiteral("Year"), 4) + cell(QStringLiteral("Age"), 5)
                                   + cell(QStringLiteral("Paid to Date"), 14) + cell(QStringLiteral("Cash Value"), 12)
                                   + cell(QStringLiteral("Surrender"), 12) + cell(QStringLiteral("Death Benefit"), 14))};
    for (const PolicyYear& row : summaryYears(calculated.projection)) {
        // Paid to Date is the row's premium times its year number: a premium of 1,200 in year 10
        // shows 12,000.
        page.append(tableLine(cell(QString::number(row.year), 4) + cell(QString::number(row.age), 5)
                              + cell(amount(row.premium * row.year), 14) + cell(amount(row.cashValue), 12)
                              + cell(amount(row.surrenderValue), 12) + cell(amount(row.deathBenefit), 14)));
    }
    // The summary is always a single page, whatever the number of chosen years.
    return {page};
}

QList<QList<ReportLine>> premiumSchedule(const CalculatedCase& calculated)
{
    QStringList rows;
    // A running total of the premiums up to and including each row's year.
    double paid = 0;
    for (const PolicyYear& row : calculated.projection.years) {
        paid += row.premium;
        rows.append(cell(QString::number(row.year), 4) + cell(QString::number(row.age), 5) + cell(amount(row.premium, 2), 14)
                    + cell(amount(paid, 2), 16));
    }
    const QString columns = cell(QStringLiteral("Year"), 4) + cell(QStringLiteral("Age"), 5) + cell(QStringLiteral("Premium"), 14)
        + cell(QStringLiteral("Paid to Date"), 16);
    // There is no cover page, only table pages, and there are no pages at all when there are no
    // years.
    return tablePages(reportTitle(7), columns, rows);
}

// The body pages of one report; nothing for an unknown code.
std::optional<QList<QList<ReportLine>>> reportPages(const CalculatedCase& calculated, qint32 code)
{
    // These cases must agree with the codes in the catalog. A catalog code that has no case here
    // is refused.
    switch (code) {
    case 3: return basicIllustration(calculated);
    case 5: return policySummary(calculated);
    case 7: return premiumSchedule(calculated);
    default: return std::nullopt;
    }
}

}  // namespace

std::optional<QList<ReportPage>> layOutReports(const CalculatedCase& calculated, const QList<qint32>& codes)
{
    QList<QList<ReportLine>> bodies;
    for (qint32 code : codes) {
        // Code 0 is skipped, so a list holding only "0" ends with no bodies and gives nothing.
        if (code == 0)
            continue;
        const auto pages = reportPages(calculated, code);
        // One unknown code fails the whole list, and no partial layout is returned.
        if (!pages)
            return std::nullopt;
        bodies += *pages;
    }
    if (bodies.isEmpty())
        return std::nullopt;

    const IllustrationCase& facts = calculated.facts;
    QList<ReportPage> pages;
    const QString lead = QStringLiteral("Policy ");
    const QString who = facts.policyNumber + QStringLiteral(" - ") + facts.fullName;
    // bodies.size() counts the pages of all the reports together. A 3-page illustration and a
    // 1-page summary therefore number their pages 1 to 4 of 4.
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        // Case data is joined as it stands: a "%1" in a name is text, never a place for a value.
        const QString pagePart = QStringLiteral(" - %1 - Page %2 of %3")
                                     .arg(facts.productId, QString::number(i + 1), QString::number(bodies.size()));
        // The shrink range starts after "Policy " (7 characters) and covers the number, " - " and
        // the name. The product and the page number stay whole.
        ReportPage page {{Style::Heading, lead + who + pagePart, lead.size(), who.size()}};
        page += bodies[i];
        pages.append(page);
    }
    return pages;
}

int reportPageCount(const CalculatedCase& calculated, qint32 code)
{
    const auto pages = reportPages(calculated, code);
    // Builds the report's pages only to count them. An unknown code, or code 0, gives 0.
    return pages ? int(pages->size()) : 0;
}
