#pragma once
// Draws one report page, US Letter portrait, on a painter whose device gives the scale through
// its logical resolution: the PDF writer and the TIF page image share this drawing.

#include "ReportLayout.h"

#include <QPainter>
#include <QSizeF>

inline constexpr QSizeF letterInches {8.5, 11.0};

void paintPage(QPainter& painter, const ReportPage& page);
