#include "WindowPlacement.h"

#include "WindowOrdering.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// How long after its first showing a window is watched for the decoration
// the window manager gives it: on a loaded machine the frame can come
// seconds late, and a window framed later than this is held only as it grows.
constexpr int decorationWaitMs = 30000;

class ScreenKeeper final : public QObject {
public:
    explicit ScreenKeeper(QWidget *window) : QObject(window), m_window(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::Show && !m_shown) {
            m_shown = true;
            m_awaitingFrame = true;
            place();
            QTimer::singleShot(decorationWaitMs, this, [this] { m_awaitingFrame = false; });
        } else if (m_shown && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            if (m_awaitingFrame && m_window->frameGeometry() != m_window->geometry()) {
                // The estimate of the decoration was only that: once the window
                // manager has framed the window, the whole frame is held on screen.
                m_awaitingFrame = false;
                holdFrameOnScreen();
            } else if (event->type() == QEvent::Resize && !event->spontaneous()
                       && wasOnScreen(*static_cast<const QResizeEvent *>(event))) {
                // Grown by the application (a larger least size, a bar shown):
                // a frame that was on screen stays there. What the user or the
                // window manager does comes from the window system and is left be.
                holdFrameOnScreen();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Whether the frame lay wholly in the screen's free area before `resize`.
    bool wasOnScreen(const QResizeEvent &resize) const
    {
        const QScreen *screen = m_window->screen();
        const QRect frame = m_window->frameGeometry();
        return screen && screen->availableGeometry().contains(
                             QRect(frame.topLeft(), frame.size() - resize.size() + resize.oldSize()));
    }

    void holdFrameOnScreen()
    {
        const QScreen *screen = m_window->screen();
        if (!screen || m_window->isMaximized() || m_window->isFullScreen())
            return;
        const QRect available = screen->availableGeometry();
        const QRect frame = m_window->frameGeometry();
        if (available.contains(frame))
            return;
        const QSize decoration = frame.size() - m_window->size();
        const QRect fitted = WindowPlacement::placedFrame(frame, frame, available);
        const QSize size = fitted.size() - decoration;
        // A least size set before the frame was known may not hold it.
        m_window->setMinimumSize(m_window->minimumSize().boundedTo(size));
        if (size != m_window->size())
            m_window->resize(size);
        m_window->move(fitted.topLeft());
    }

    void place()
    {
        QWidget *anchor = WindowOrdering::mainWindow();
        if (anchor == m_window || (anchor && !anchor->isVisible()))
            anchor = nullptr;
        const QScreen *screen = anchor ? anchor->screen() : m_window->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        // The decoration a window gets here, read off the main window once it has one.
        QMargins decoration;
        if (anchor && anchor->frameGeometry() != anchor->geometry()) {
            const QRect frame = anchor->frameGeometry();
            const QRect inner = anchor->geometry();
            decoration = QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                                  frame.bottom() - inner.bottom());
        }
        const bool ownPosition = m_window->testAttribute(Qt::WA_Moved);
        const QRect current(ownPosition ? m_window->frameGeometry().topLeft() : QPoint(),
                            m_window->size().grownBy(decoration));
        const QRect frame = WindowPlacement::placedFrame(current, ownPosition ? current : (anchor ? anchor->frameGeometry() : QRect()),
                                                         screen->availableGeometry());
        const QSize size = frame.size().shrunkBy(decoration);
        if (size != m_window->size())
            m_window->resize(size);
        m_window->move(frame.topLeft());
    }

    QPointer<QWidget> m_window;
    bool m_shown = false;
    bool m_awaitingFrame = false;
};

} // namespace

namespace WindowPlacement {

QRect placedFrame(QRect frame, const QRect &anchor, const QRect &available)
{
    if (!available.isValid())
        return frame;
    frame.setSize(frame.size().boundedTo(available.size()));
    frame.moveCenter(anchor.isValid() ? anchor.center() : available.center());
    frame.moveLeft(std::clamp(frame.left(), available.left(), available.right() + 1 - frame.width()));
    frame.moveTop(std::clamp(frame.top(), available.top(), available.bottom() + 1 - frame.height()));
    return frame;
}

void placeAndKeepOnScreen(QWidget *window)
{
    if (window)
        new ScreenKeeper(window);
}

} // namespace WindowPlacement
