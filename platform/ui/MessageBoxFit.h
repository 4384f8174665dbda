#pragma once
// Message boxes that never grow beyond the screen, however long their text.

class QMessageBox;

namespace ui {

// Sizes the box as it will be shown. When it would be taller or wider than the screen can show
// (a title bar included), its text is cut to what fits, ending in "…", and the whole text goes to
// the box's details, which are open below it and scroll. A box that fits is left as it is.
void fitToScreen(QMessageBox& box);

}  // namespace ui
