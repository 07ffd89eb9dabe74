#pragma once

#include <QRect>

class QWidget;

namespace scrivlet {

// The dialog font's base units: `x` is the average width of the letters "A" to "Z" and "a" to "z",
// rounded to whole pixels; `y` is the font's line height. A dialog unit is a quarter of `x` across
// and an eighth of `y` down.
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};

DialogBaseUnits dialogBaseUnits(const QWidget& dialog);

// A control's place given in dialog units, converted to the dialog's pixels (rounded to nearest).
QRect inDialogUnits(const QWidget& dialog, int left, int top, int width, int height);

// Makes every text control of `dialog` (labels, check boxes, radio buttons, push buttons) at least
// as large as its size hint, so that its whole text shows. A control that grows wider pushes the
// controls to its right in the same row along; one that grows taller pushes everything below it
// down; the dialog's fixed size grows by what its contents grew. Call once all controls are placed.
void fitTextControls(QWidget& dialog);

} // namespace scrivlet
