// The fonts of the two windows.
#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QString>

namespace Fonts {

inline QFont Arial(qreal points, QFont::Weight weight = QFont::Normal) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

// MS Sans Serif is found on Windows only. Elsewhere Arial (or its metric-compatible
// twin) stands in, so the captions keep their widths instead of taking whatever wider
// face the font matcher would offer.
inline QFont MsSansSerif(qreal points) {
    const QString family = QStringLiteral("MS Sans Serif");
    if (!QFontDatabase::hasFamily(family)) {
        return Arial(points);
    }
    QFont font(family);
    font.setPointSizeF(points);
    return font;
}

}  // namespace Fonts
