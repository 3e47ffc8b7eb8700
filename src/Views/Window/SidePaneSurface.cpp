#include "SidePaneSurface.h"

#include "GlassPainter.h"

#include "Platform/UserDefaults.h"

#include <QPainter>
#include <QPainterPath>

SidePaneSurface::SidePaneSurface(const QString &pane, QWidget *parent) : QWidget(parent), m_pane(pane)
{
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key.startsWith(QLatin1String("settings.appearance.")))
            update();
    });
}

void SidePaneSurface::paintEvent(QPaintEvent *)
{
    const UserDefaults &defaults = UserDefaults::standard();
    QPainter painter(this);
    QPainterPath shape;
    shape.addRect(QRectF(rect()));
    const bool glass = defaults.boolValue(QStringLiteral("settings.appearance.quill.enabled"), true)
                    && defaults.boolValue(QStringLiteral("settings.appearance.quill.") + m_pane, true);
    if (glass) {
        GlassPainter::paint(painter, shape, palette(),
                            defaults.boundedDouble(QStringLiteral("settings.appearance.quill.opacity.") + m_pane, 0.65, 0, 1));
        return;
    }
    const QString background = QStringLiteral("settings.appearance.%1.background.").arg(m_pane);
    if (!defaults.boolValue(background + QStringLiteral("enabled"), true))
        return;
    const QColor window = palette().color(QPalette::Window);
    const auto component = [&](const char *name, double fallback) {
        return static_cast<float>(defaults.boundedDouble(background + QLatin1String(name), fallback, 0, 1));
    };
    painter.fillPath(shape, QColor::fromRgbF(component("red", window.redF()), component("green", window.greenF()),
                                             component("blue", window.blueF()), component("alpha", 1.0)));
}
