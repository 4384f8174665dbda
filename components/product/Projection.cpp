/*
 * Holds the product table and the mortality rate, checks a case's values and projects it year by
 * year. project tests product, AGE, FACEAMOUNT and PREMIUM in that order and reports only the
 * first failure. A cash-building product carries an account forward from year to year. TERM20
 * keeps the account at 0, so its cash and surrender values stay 0 and its death benefit is the
 * face amount.
 */
#include "Projection.h"

#include "platform/text/Numbers.h"

#include <algorithm>
#include <cmath>

namespace {

// Fields follow Product's order: id, title, term, credited interest, premium load, surrender
// charge years, builds cash.
constexpr Product products[] = {
    {"UL100", "Universal Life to Age 100", 0, 0.04, 0.06, 10, true},
    {"WL100", "Whole Life to Age 100", 0, 0.035, 0.08, 15, true},
    {"TERM20", "20-Year Level Term", 20, 0.0, 0.10, 0, false},
};

constexpr int maturityAge = 100;
constexpr int oldestIssueAge = 85;
// The surrender charge in the first year, as a share of the cash value.
constexpr double firstYearSurrenderCharge = 0.10;

double surrenderCharge(const Product& product, int year, double cashValue)
{
    // Past the charge years the charge is 0. TERM20 has 0 charge years, so it returns here for
    // every year before the division.
    if (year > product.surrenderChargeYears)
        return 0;
    // UL100 in year 1: 10/10 = 1, a 10% charge; year 10: 1/10, a 1% charge; year 11: none.
    const double remaining = double(product.surrenderChargeYears - year + 1) / product.surrenderChargeYears;
    return cashValue * firstYearSurrenderCharge * remaining;
}

QString notOneOf(const char* name, const QString& value, const QString& allowed)
{
    // For example: AGE "90" is not a whole number from 0 to 85.
    return QStringLiteral("%1 \"%2\" is not %3").arg(QLatin1StringView(name), value, allowed);
}

bool isFinite(const PolicyYear& row)
{
    return std::isfinite(row.premium) && std::isfinite(row.costOfInsurance) && std::isfinite(row.interest)
        && std::isfinite(row.cashValue) && std::isfinite(row.surrenderValue) && std::isfinite(row.deathBenefit);
}

}  // namespace

const Product* findProduct(const QString& productId)
{
    for (const Product& product : products) {
        // The match is case-sensitive, so "ul100" names no product.
        if (productId == QLatin1StringView(product.id))
            return &product;
    }
    return nullptr;
}

QString productRefusal(const QString& productId)
{
    if (findProduct(productId))
        return {};
    QStringList ids;
    for (const Product& product : products)
        ids << QLatin1StringView(product.id);
    // For example: PRODUCTID "X" is not one of UL100, WL100, TERM20.
    return notOneOf("PRODUCTID", productId, QLatin1String("one of ") + ids.join(QLatin1String(", ")));
}

// The cap at 1 takes effect only past age 110, above any age a projection reaches (at most 104,
// for TERM20 issued at 85).
double mortalityRate(int age)
{
    // Gompertz-Makeham with constants of our own: about 1.3 per thousand at 35, 23 at 70.
    return std::min(1.0, 0.0006 + 0.00004 * std::exp(0.092 * age));
}

std::optional<Projection> project(const IllustrationCase& facts, QString& refusal)
{
    const Product* product = findProduct(facts.productId);
    const text::WholeNumber age = text::readInt64(facts.issueAge);
    const text::WholeNumber face = text::readInt64(facts.faceAmount);
    const std::optional<double> premium = text::doubleOf(facts.premium);
    // The premium test is negated so that a NaN premium fails it as well.
    if (!product)
        refusal = productRefusal(facts.productId);
    else if (age.error != 0 || age.value < 0 || age.value > oldestIssueAge)
        refusal = notOneOf("AGE", facts.issueAge, QStringLiteral("a whole number from 0 to %1").arg(oldestIssueAge));
    else if (face.error != 0 || face.value <= 0 || face.value > largestFaceAmount)
        refusal = notOneOf("FACEAMOUNT", facts.faceAmount, QStringLiteral("a whole number from 1 to %1").arg(largestFaceAmount));
    else if (!premium || !(*premium >= 0 && *premium <= largestPremium))
        refusal = notOneOf("PREMIUM", facts.premium, QStringLiteral("a number from 0 to %1").arg(largestPremium));
    else
        refusal.clear();
    // Reaching this point with empty text means every value passed, so product, age, face and
    // premium are known to be valid below.
    if (!refusal.isEmpty())
        return std::nullopt;

    const int issueAge = int(age.value);
    Projection projection {product, issueAge, face.value, *premium, {}};
    // UL100 issued at 35 runs 65 years, ages 35 to 99; TERM20 always runs 20 years.
    const int years = product->termYears > 0 ? product->termYears : maturityAge - issueAge;
    double account = 0;
    for (int year = 1; year <= years; ++year) {
        PolicyYear row;
        row.year = year;
        row.age = issueAge + year - 1;
        row.premium = *premium;
        const double rate = mortalityRate(row.age);
        if (product->buildsCash) {
            // UL100, face 100000, age 35, premium 1000: start 940; rate ≈ 0.0016; cost ≈ 99060 ×
            // 0.0016 ≈ 158.6; interest ≈ 781.4 × 0.04 ≈ 31.3; account ≈ 812.7. The surrender value
            // is then ≈ 812.7 − 81.3 = 731.4.
            const double start = account + row.premium * (1 - product->premiumLoad);
            // The cost is charged only on the amount at risk, so it falls to 0 once the account
            // reaches the face amount.
            row.costOfInsurance = std::max(0.0, double(face.value) - start) * rate;
            row.interest = std::max(0.0, start - row.costOfInsurance) * product->creditedInterest;
            account = std::max(0.0, start - row.costOfInsurance + row.interest);
        } else {
            // Without cash the whole face amount is at risk every year.
            row.costOfInsurance = double(face.value) * rate;
        }
        row.cashValue = account;
        row.surrenderValue = account - surrenderCharge(*product, year, account);
        // The death benefit is the face amount, or the account once the account exceeds it.
        row.deathBenefit = std::max(double(face.value), account);
        // The projection stops at the first year holding a NaN or an infinity, and no partial
        // projection is returned.
        if (!isFinite(row)) {
            refusal = QStringLiteral("a value of policy year %1 is not a finite number").arg(year);
            return std::nullopt;
        }
        projection.years.append(row);
    }
    return projection;
}
