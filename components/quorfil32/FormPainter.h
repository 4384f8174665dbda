#pragma once
// The one painting routine of a form page, for the screen and for printed pages alike.

#include "components/quorfil32/Form.h"

#include <QFont>

class QPainter;

namespace quorfil {

inline constexpr int TwipsPerPoint = 20;
inline constexpr int FontPoints = 10;

// The font of labels and field values at a scale (DejaVu Sans 10 pt, or DejaVu Sans Mono for
// the labels of imported text).
QFont formFont(bool monospace, double pixelsPerTwip);
// A rectangle in twips at a scale.
QRectF toDevice(const QRect& twips, double pixelsPerTwip);
// Where a page is drawn: on paper a text field shows only its value, without the frame that
// marks it on the screen.
enum class Surface { Screen, Paper };

// Draws the page (0-based) of the form with its device's origin at the page's top left corner.
void paintPage(QPainter& painter, const FormData& form, int page, double pixelsPerTwip, Surface surface);

}  // namespace quorfil
