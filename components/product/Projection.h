#pragma once
// The illustration model: products, the mortality table and the year-by-year projection of a case.

#include "IllustrationCase.h"

#include <QList>
#include <QString>
#include <optional>

struct Product {
    const char* id;                 // PRODUCTID
    const char* title;
    int termYears;                  // 0: the policy runs to age 100
    double creditedInterest;        // on the account, yearly
    double premiumLoad;             // share of each premium kept as expense
    int surrenderChargeYears;       // the charge falls to nothing over these years
    bool buildsCash;                // false: the premium only pays for cover
};

// The product of that id (exact), or null.
const Product* findProduct(const QString& productId);
// Why a product id names no product ("PRODUCTID "X" is not one of UL100, ..."); empty text
// when it names one.
QString productRefusal(const QString& productId);

// Yearly probability of death at an age, from our own mortality table (at most 1).
double mortalityRate(int age);

struct PolicyYear {
    int year = 0;          // 1 for the first policy year
    int age = 0;           // attained age at the start of the year
    double premium = 0;
    double costOfInsurance = 0;
    double interest = 0;
    double cashValue = 0;        // at the end of the year
    double surrenderValue = 0;   // the cash value less the surrender charge
    double deathBenefit = 0;
};

struct Projection {
    const Product* product = nullptr;
    int issueAge = 0;
    qint64 faceAmount = 0;
    double premium = 0;          // annual
    QList<PolicyYear> years;
};

// The largest amounts whose projections every report column can show: a value of any year
// (an account grown for 100 years included) stays narrower than its column.
inline constexpr qint64 largestFaceAmount = 50'000'000;
inline constexpr double largestPremium = 500'000;

// Projects a case from its issue age to age 100 (a term product: for its term). Nothing, with
// `refusal` saying which value or bound, when the product is unknown, AGE is not a whole number
// from 0 to 85, FACEAMOUNT not a whole number from 1 to largestFaceAmount, PREMIUM not a number
// from 0 to largestPremium, or a value of the projection is not a finite number. A whole number
// is what text::readInt64 reads, for the converter as for the model.
std::optional<Projection> project(const IllustrationCase& facts, QString& refusal);
