#include "BinderAppearance.h"

#include "Models/BinderSortOrder.h"
#include "Platform/UserDefaults.h"
#include "Utilities/ChromeIconTint.h"

#include <QPalette>

#include <algorithm>

namespace BinderAppearance {

namespace {

bool customTextEnabled()
{
    return UserDefaults::standard().boolValue(textEnabledKey, false);
}

} // namespace

bool affectsBinder(const QString &key)
{
    return key == BinderSortOrders::preferenceKey || key == tagsVisibleKey || key == textEnabledKey || key == textRedKey
           || key == textGreenKey || key == textBlueKey || key == textAlphaKey || ChromeIconTint::isChromeIconKey(key);
}

QColor binderPrimaryTextColor(const QPalette &palette)
{
    if (!customTextEnabled())
        return palette.color(QPalette::Text);
    const UserDefaults &defaults = UserDefaults::standard();
    const auto component = [&defaults](const QString &key) {
        return float(std::clamp(defaults.doubleValue(key, 1.0), 0.0, 1.0));
    };
    return QColor::fromRgbF(component(textRedKey), component(textGreenKey), component(textBlueKey), component(textAlphaKey));
}

QColor binderSecondaryTextColor(const QPalette &palette)
{
    QColor color = binderPrimaryTextColor(palette);
    if (customTextEnabled())
        color.setAlphaF(color.alphaF() * 0.72f);
    return color;
}

QColor binderTint()
{
    return QColor::fromRgbF(0.95f, 0.79f, 0.2f, 1.0f);
}

} // namespace BinderAppearance
