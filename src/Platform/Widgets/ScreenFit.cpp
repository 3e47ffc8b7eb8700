#include "ScreenFit.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QtMath>

namespace ScreenFit {

std::optional<QMargins> framedDecoration(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                           frame.bottom() - inner.bottom());
    // Before the window manager reparents a window, Qt measures its "frame"
    // against the window system's idea of its size, which a pending resize
    // leaves behind; a frame never lies inside its window.
    if (margins.isNull() || margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0)
        return std::nullopt;
    return margins;
}

QMargins decoration(const QWidget *window)
{
    if (!window || !window->isWindow())
        return {};
    if (const std::optional<QMargins> own = framedDecoration(window))
        return *own;
    // Until the window manager frames a window, Qt takes its frame to be
    // its inside; a window sized to the whole screen then runs past it.
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || other->windowType() != Qt::Window)
            continue;
        if (const std::optional<QMargins> framed = framedDecoration(other))
            return *framed;
    }
    // The window manager draws its decoration in the screen's pixels, unscaled.
    const QStyle *style = window->style();
    const qreal ratio = window->devicePixelRatioF();
    const int border = qCeil(style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window) / ratio);
    const int titleBar = qCeil(style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window) / ratio);
    return QMargins(border, titleBar + border, border, border);
}

QSize withinAvailableScreen(const QWidget *window, QSize wanted)
{
    const QScreen *screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return wanted;
    return wanted.boundedTo(screen->availableGeometry().size().shrunkBy(decoration(window)));
}

void setMinimumSize(QWidget *window, QSize wanted)
{
    window->setMinimumSize(withinAvailableScreen(window, wanted));
}

} // namespace ScreenFit
