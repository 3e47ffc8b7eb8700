/*
 * Paints the backdrop of a side pane from the appearance preferences stored under the pane's name.
 * No preference is cached: a paint reads the defaults afresh, so a change in the settings only has
 * to trigger a repaint. The paint handler gathers the glass switches, the opacity and the fallback
 * colour into one settings value and hands it to the shared surface painter.
 */
#include "SidePaneSurface.h"

#include "Platform/UserDefaults.h"
#include "Utilities/QuillPaneChrome.h"

#include <QPainter>

SidePaneSurface::SidePaneSurface(const QString &pane, QWidget *parent) : QWidget(parent), m_pane(pane)
{
    // The prefix covers the whole appearance group, so another pane's setting repaints this one
    // too. With `this` as context, the connection ends with the widget.
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key.startsWith(QLatin1String("settings.appearance.")))
            update();
    });
}

std::optional<QColor> SidePaneSurface::solidFallbackColor() const
{
    const UserDefaults &defaults = UserDefaults::standard();
    const QString background = QStringLiteral("settings.appearance.%1.background.").arg(m_pane);
    if (!defaults.boolValue(background + QStringLiteral("enabled"), true))
        return std::nullopt;
    const QColor window = palette().color(QPalette::Window);
    // A missing red, green or blue falls back to the window colour's own and a missing alpha to 1,
    // so a pane with no stored colour gets the opaque window colour.
    const auto component = [&](const char *name, double fallback) {
        return float(defaults.boundedDouble(background + QLatin1String(name), fallback, 0, 1));
    };
    return QColor::fromRgbF(component("red", window.redF()), component("green", window.greenF()),
                            component("blue", window.blueF()), component("alpha", 1.0));
}

void SidePaneSurface::paintEvent(QPaintEvent *)
{
    const UserDefaults &defaults = UserDefaults::standard();
    QuillPaneSurface::Settings settings;
    settings.quillEnabled = defaults.boolValue(QStringLiteral("settings.appearance.quill.enabled"), true);
    settings.paneQuillAllowed = defaults.boolValue(QStringLiteral("settings.appearance.quill.") + m_pane, true);
    settings.paneOpacity = defaults.doubleValue(QStringLiteral("settings.appearance.quill.opacity.") + m_pane, 0.65);
    settings.cornerRadius = cornerRadius;
    settings.solidFallbackColor = solidFallbackColor();
    // A rail sits under the pane, so only the top corners are rounded.
    settings.roundsBottomCorners = false;
    QPainter painter(this);
    QuillPaneSurface::paint(painter, QRectF(rect()), palette(), settings);
}
