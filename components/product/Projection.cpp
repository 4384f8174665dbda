#include "Projection.h"

#include "platform/error/RuntimeError.h"
#include "platform/text/VbString.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Product products[] = {
    {"UL100", "Universal Life to Age 100", 0, 0.04, 0.06, 10, true},
    {"WL100", "Whole Life to Age 100", 0, 0.035, 0.08, 15, true},
    {"TERM20", "20-Year Level Term", 20, 0.0, 0.10, 0, false},
};

constexpr int maturityAge = 100;
constexpr int oldestIssueAge = 85;
// The surrender charge in the first year, as a share of the cash value.
constexpr double firstYearSurrenderCharge = 0.10;

template <typename Convert>
auto parsed(const QString& value, Convert convert) -> std::optional<decltype(convert(value))>
{
    try {
        return convert(value);
    } catch (const rt::RuntimeError&) {
        return std::nullopt;
    }
}

double surrenderCharge(const Product& product, int year, double cashValue)
{
    if (year > product.surrenderChargeYears)
        return 0;
    const double remaining = double(product.surrenderChargeYears - year + 1) / product.surrenderChargeYears;
    return cashValue * firstYearSurrenderCharge * remaining;
}

}  // namespace

const Product* findProduct(const QString& productId)
{
    for (const Product& product : products) {
        if (productId == QLatin1StringView(product.id))
            return &product;
    }
    return nullptr;
}

double mortalityRate(int age)
{
    // Gompertz-Makeham with constants of our own: about 1.3 per thousand at 35, 23 at 70.
    return std::min(1.0, 0.0006 + 0.00004 * std::exp(0.092 * age));
}

std::optional<Projection> project(const IllustrationCase& facts)
{
    const Product* product = findProduct(facts.productId);
    const auto age = parsed(facts.issueAge, [](const QString& s) { return text::toInt32(s); });
    const auto face = parsed(facts.faceAmount, [](const QString& s) { return text::toInt64(s); });
    const auto premium = parsed(facts.premium, [](const QString& s) { return text::toDouble(s); });
    if (!product || !age || *age < 0 || *age > oldestIssueAge || !face || *face <= 0 || !premium || *premium < 0)
        return std::nullopt;

    Projection projection {product, *age, *face, *premium, {}};
    const int years = product->termYears > 0 ? product->termYears : maturityAge - *age;
    double account = 0;
    for (int year = 1; year <= years; ++year) {
        PolicyYear row;
        row.year = year;
        row.age = *age + year - 1;
        row.premium = *premium;
        const double rate = mortalityRate(row.age);
        if (product->buildsCash) {
            const double start = account + row.premium * (1 - product->premiumLoad);
            row.costOfInsurance = std::max(0.0, double(*face) - start) * rate;
            row.interest = std::max(0.0, start - row.costOfInsurance) * product->creditedInterest;
            account = std::max(0.0, start - row.costOfInsurance + row.interest);
        } else {
            row.costOfInsurance = double(*face) * rate;
        }
        row.cashValue = account;
        row.surrenderValue = account - surrenderCharge(*product, year, account);
        row.deathBenefit = std::max(double(*face), account);
        projection.years.append(row);
    }
    return projection;
}
