#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// Whether the widget, drawn as it is now, shows strong red anywhere. Texts
// read as markup would paint the red of a style or a font tag; plain texts of
// the program's tables and labels are black or white on light grounds.
inline bool paintsRed(QWidget &widget)
{
    const QImage image = widget.grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
                return true;
        }
    }
    return false;
}
