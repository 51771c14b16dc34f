#pragma once

#include <QColor>

// Text colours that stay readable whatever the desktop theme: a window that fixes a background
// of its own (white, beige) cannot take its text colour from a theme made for another background.
namespace readablecolour {

// The contrast of two colours as screen-reading guidelines measure it: 1 (the same) to 21
// (black on white). Body text wants 4.5 at least.
double contrast(const QColor& first, const QColor& second);

inline constexpr double MinimumContrast = 4.5;

// wanted when it reads well on background; otherwise the same hue made lighter on a dark
// background or darker on a light one until it does (black or white at worst).
QColor readableOn(const QColor& wanted, const QColor& background);

} // namespace readablecolour
