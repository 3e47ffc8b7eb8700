/*
 * Works out the binder's text colours and tint, tells which preference keys matter to the binder,
 * and draws its disclosure chevron. Colours are read from the settings on each call and nothing is
 * cached, so a caller sees a changed preference the next time it asks.
 */
#include "BinderAppearance.h"

#include "Models/Binder/BinderSortOrder.h"
#include "State/Settings/SettingsKeyRegistry.h"
#include "Utilities/Painting/ChromeIconTint.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace BinderAppearance {

namespace {

bool customTextEnabled()
{
    return SettingsKeyRegistry::boolValue(textEnabledKey);
}

} // namespace

bool isTextColorKey(const QString &key)
{
    return key == textEnabledKey || key == textRedKey || key == textGreenKey || key == textBlueKey || key == textAlphaKey;
}

bool affectsBinder(const QString &key)
{
    return key == BinderSortOrders::preferenceKey || key == tagsVisibleKey || isTextColorKey(key)
           || ChromeIconTint::isChromeIconKey(key);
}

QColor binderPrimaryTextColor(const QPalette &palette)
{
    // The four component keys count only while the switch is on; with it off their stored values
    // are ignored.
    if (!customTextEnabled())
        return palette.color(QPalette::Text);
    const auto component = [](const QString &key) { return float(SettingsKeyRegistry::boundedDoubleValue(key)); };
    return QColor::fromRgbF(component(textRedKey), component(textGreenKey), component(textBlueKey), component(textAlphaKey));
}

QColor binderSecondaryTextColor(const QPalette &palette)
{
    QColor color = binderPrimaryTextColor(palette);
    // The factor multiplies the alpha already chosen instead of replacing it: a custom alpha of
    // 0.5 gives 0.36.
    if (customTextEnabled())
        color.setAlphaF(color.alphaF() * 0.72f);
    return color;
}

QColor binderTint()
{
    return QColor::fromRgbF(0.95f, 0.79f, 0.2f, 1.0f);
}

void paintDisclosureChevron(QPainter &painter, const QPointF &c, bool expanded, const QColor &color)
{
    QPainterPath path;
    // Both shapes are centred on `c`: expanded is 7 wide and 3.5 high, collapsed swaps the two and
    // points right.
    if (expanded) {
        path.moveTo(c.x() - 3.5, c.y() - 1.75);
        path.lineTo(c.x(), c.y() + 1.75);
        path.lineTo(c.x() + 3.5, c.y() - 1.75);
    } else {
        path.moveTo(c.x() - 1.75, c.y() - 3.5);
        path.lineTo(c.x() + 1.75, c.y());
        path.lineTo(c.x() - 1.75, c.y() + 3.5);
    }
    // Saved and restored so that the pen, brush and antialiasing set here don't carry over into
    // the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

} // namespace BinderAppearance
