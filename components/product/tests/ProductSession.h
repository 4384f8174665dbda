#pragma once
// For the product component tests: the component library registered in the test's store and its
// classes created and called as the batch does, late-bound by name.

#include "platform/com/Com.h"
#include "platform/testing/Tools.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>

namespace product_testing {

struct CaseFacts {
    QString policy = QStringLiteral("P1");
    QString firstName = QStringLiteral("Ann");
    QString middleInitial = QStringLiteral("B");
    QString lastName = QStringLiteral("Lee");
    QString age = QStringLiteral("35");
    QString product = QStringLiteral("UL100");
    QString faceAmount = QStringLiteral("250000");
    QString premium = QStringLiteral("2400.00");
    QList<int> reports {3, 5};
};

// A case document with those facts, in the shape of a type-1 case.
QString caseDocument(const CaseFacts& facts);

// Registers the library (JUB_PRODUCT_LIBRARY) in the test's store.
void registerProduct();
com::Object createEngine();     // set up as the batch sets it up
com::Object createConverter();

// The failure flag of ImportCase, of CalculateCase after it, and the report object when both
// succeeded (null otherwise).
struct Calculation {
    int importFlag = -1;
    int calculateFlag = -1;
    com::Object reportObject;
};
Calculation calculate(QObject* engine, const QString& caseText);

// A report object's save by name (SaveMultiToPDFFile, SaveMultiToTIFFile, SaveMultiToTxtFile).
bool savePdf(QObject* report, const QString& path, const QStringList& reports);
bool saveTif(QObject* report, const QString& path, const QStringList& reports, int dpi = 200);
bool saveText(QObject* report, const QString& path, const QStringList& reports);

using testing_support::pdfPageCount;
using testing_support::runTool;

// One page of a TIF file as libtiff reads it, with the number of rows holding a black dot.
struct TifPage {
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, compression = 0, unit = 0;
    float xResolution = 0, yResolution = 0;
    int blackRows = 0;
};
QList<TifPage> readTif(const QString& hostPath);

}  // namespace product_testing
