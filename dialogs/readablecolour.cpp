/*
 * Measures the contrast of two colours and shifts a text colour's lightness in steps until it
 * reads on its background. Each step is measured afresh from the luminance of both colours; alpha
 * plays no part in the measure.
 */
#include "dialogs/readablecolour.h"

#include <algorithm>
#include <cmath>

namespace readablecolour {

namespace {

double luminance(const QColor& colour) {
    const auto linear = [](float channel) {
        return channel <= 0.03928f ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

} // namespace

double contrast(const QColor& first, const QColor& second) {
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor readableOn(const QColor& wanted, const QColor& background) {
    if (contrast(wanted, background) >= MinimumContrast)
        return wanted;
    // Away from the background's side: lighter text on a dark background, darker on a light one.
    const bool darkBackground = luminance(background) < 0.18;
    QColor shade = wanted.toHsl();
    // Twenty steps of 16 make 320, more than the 0 to 255 range, so every starting lightness can
    // reach its end.
    for (int step = 0; step < 20; ++step) {
        const int lightness = darkBackground ? std::min(255, shade.lightness() + 16)
                                             : std::max(0, shade.lightness() - 16);
        shade.setHsl(shade.hslHue(), shade.hslSaturation(), lightness, shade.alpha());
        if (contrast(shade, background) >= MinimumContrast)
            return shade.toRgb();
    }
    // At the 0.18 limit both ends still pass 4.5: white gives 1.05 / 0.23, about 4.57, and black
    // 0.23 / 0.05, or 4.6.
    return darkBackground ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace readablecolour
