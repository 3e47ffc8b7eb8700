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
                            defaults.doubleValue(QStringLiteral("settings.appearance.quill.opacity.") + m_pane, 0.65));
        return;
    }
    const QString background = QStringLiteral("settings.appearance.%1.background.").arg(m_pane);
    if (!defaults.boolValue(background + QStringLiteral("enabled"), true))
        return;
    const QColor window = palette().color(QPalette::Window);
    painter.fillPath(shape, QColor::fromRgbF(
                                static_cast<float>(defaults.doubleValue(background + QStringLiteral("red"), window.redF())),
                                static_cast<float>(defaults.doubleValue(background + QStringLiteral("green"), window.greenF())),
                                static_cast<float>(defaults.doubleValue(background + QStringLiteral("blue"), window.blueF())),
                                static_cast<float>(defaults.doubleValue(background + QStringLiteral("alpha"), 1.0))));
}
