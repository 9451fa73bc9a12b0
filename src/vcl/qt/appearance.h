// The class library's fonts and colours as Qt fonts and colours.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

#include "vcl/controls.h"

namespace vcl::qt {

// The font of `font`'s name, style and height. A negative height is the
// character height in pixels, used as the pixel size; pixel sizes keep the
// design metrics whatever the screen's resolution.
QFont ToQFont(const TFont& font);

// A colour: RGB values as they are, system colours as the palette's colour
// for the same role (button face, window, window text...).
QColor ToQColor(TColor color, const QPalette& palette);

// A control that does not take its parent's colour fills its own
// background with its colour.
void ApplyColor(const TControl& control, QWidget& widget);

// Makes the faces the form descriptions name, which Linux does not have,
// resolve to installed metric-compatible ones, so Japanese text never shows
// as boxes.
void InstallFontSubstitutions();

}  // namespace vcl::qt
