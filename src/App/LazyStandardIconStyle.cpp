/*
 * Gives the two toolbar extension arrows a placeholder icon and passes other standard icons on to
 * the proxied style. The placeholder's engine remembers the style, the icon wanted and the
 * direction. The first call that needs the image loads the real icon through icon(), and later
 * calls reuse it.
 */
#include "LazyStandardIconStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

namespace {

// Stands for the icon the base style would give, made on first use.
class DeferredStandardIconEngine final : public QIconEngine {
public:
    DeferredStandardIconEngine(const QStyle *style, QStyle::StandardPixmap standardIcon, bool rightToLeft)
        : m_style(style), m_standardIcon(standardIcon), m_rightToLeft(rightToLeft)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The rect is in logical units and the pixmap in device pixels: a 16 by 16 rect at ratio 2
        // asks for 32 by 32 pixels, drawn back into the 16 by 16 rect.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, 1.0));
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // A ratio of 1.0 keeps the size from being scaled a second time.
        return icon().pixmap(size, 1.0, mode, state);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // QIcon asks for device pixels and sets the ratio on what it gets.
        Q_UNUSED(scale);
        return icon().pixmap(size, 1.0, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }

    // Answering this loads the icon too, as only the style knows whether it has one.
    bool isNull() override { return icon().isNull(); }

    QString key() const override { return QStringLiteral("DeferredStandardIconEngine"); }

    // The copy includes the loaded state, so a clone of a loaded engine does not ask the style
    // again.
    QIconEngine *clone() const override { return new DeferredStandardIconEngine(*this); }

private:
    const QIcon &icon()
    {
        if (!m_loaded) {
            // Set before the attempt, so a missing style or a null icon is not tried again on
            // every paint.
            m_loaded = true;
            if (m_style) {
                QStyleOption option;
                option.direction = m_rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
                m_icon = m_style->standardIcon(m_standardIcon, &option);
            }
        }
        return m_icon;
    }

    // Turns null when the style is destroyed; an icon not loaded by then stays empty.
    QPointer<const QStyle> m_style;
    QStyle::StandardPixmap m_standardIcon;
    bool m_rightToLeft;
    bool m_loaded = false;
    QIcon m_icon;
};

bool isOverflowArrow(QStyle::StandardPixmap standardIcon)
{
    return standardIcon == QStyle::SP_ToolBarHorizontalExtensionButton
        || standardIcon == QStyle::SP_ToolBarVerticalExtensionButton;
}

} // namespace

LazyStandardIconStyle::LazyStandardIconStyle(const QString &baseStyleName) : QProxyStyle(baseStyleName) {}

void LazyStandardIconStyle::installOnApplication()
{
    if (qobject_cast<LazyStandardIconStyle *>(QApplication::style()))
        return;
    // Passing the name gives the proxy its own base instance, independent of the current style,
    // which setStyle() replaces and may delete.
    QApplication::setStyle(new LazyStandardIconStyle(QApplication::style()->name()));
}

QIcon LazyStandardIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                          const QWidget *widget) const
{
    if (!isOverflowArrow(standardIcon))
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // The base style mirrors the arrow by the direction asked for now.
    const bool rightToLeft = option ? option->direction == Qt::RightToLeft
                                    : QGuiApplication::layoutDirection() == Qt::RightToLeft;
    // The engine gets the base style and not this one, or its later standardIcon() call would only
    // return another deferred icon.
    return QIcon(new DeferredStandardIconEngine(baseStyle(), standardIcon, rightToLeft));
}
