#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QWidget>

#include <optional>

// What a person sees of a widget's text: its picture as drawn, its background (the commonest
// colour there) and its text (the commonest colour clearly unlike the background; the background
// again when there is none, as for white text on white).
struct ShownColours {
    QColor background;
    QColor text;
};

inline ShownColours shownColours(QWidget* widget) {
    const QImage picture = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y)];
    const auto commonest = [&counts](const auto& accepted) {
        QRgb found = 0;
        int most = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > most && accepted(it.key())) {
                most = it.value();
                found = it.key();
            }
        return most < 0 ? std::optional<QRgb>() : std::optional<QRgb>(found);
    };
    const QRgb background = *commonest([](QRgb) { return true; });
    const auto distance = [background](QRgb colour) {
        return qAbs(qRed(colour) - qRed(background)) + qAbs(qGreen(colour) - qGreen(background)) +
               qAbs(qBlue(colour) - qBlue(background));
    };
    const auto text = commonest([&distance](QRgb colour) { return distance(colour) > 150; });
    return {QColor(background), QColor(text.value_or(background))};
}
