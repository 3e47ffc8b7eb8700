#include "SemanticFont.h"

#include <QGuiApplication>

namespace SemanticFont {

namespace {

// Point sizes of the styles at a 13-point body text.
qreal referenceSize(Role role)
{
    switch (role) {
    case Role::body:
        return 13;
    case Role::callout:
        return 12;
    case Role::subheadline:
        return 11;
    case Role::caption:
        return 10;
    case Role::caption2:
        return 9.5;
    case Role::title2:
        return 17;
    }
    return 13;
}

} // namespace

QFont font(Role role, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    // The application font plays the body's part; a small floor keeps the
    // captions legible at small base sizes.
    font.setPointSizeF(qMax(7.0, base * referenceSize(role) / 13.0));
    font.setWeight(weight);
    return font;
}

} // namespace SemanticFont
