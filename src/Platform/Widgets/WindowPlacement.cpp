#include "WindowPlacement.h"

#include "ScreenFit.h"
#include "WindowOrdering.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Places the window's inside, not its frame: while the frame is not known,
// Qt takes a new position of a shown window for its inside, and the title
// bar would be put above the place meant for it.
void setInside(QWidget *window, const QRect &inside)
{
    if (inside != window->geometry())
        window->setGeometry(inside);
}

// How long after its first showing a window is watched for the decoration
// the window manager gives it: on a loaded machine the frame can come
// seconds late, and a window framed later than this is held only as it grows.
constexpr int decorationWaitMs = 30000;

const QString keeperName = QStringLiteral("WindowPlacement.ScreenKeeper");

class ScreenKeeper final : public QObject {
public:
    explicit ScreenKeeper(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(keeperName);
        window->installEventFilter(this);
    }

    static ScreenKeeper *of(QWidget *window)
    {
        return static_cast<ScreenKeeper *>(window->findChild<QObject *>(keeperName, Qt::FindDirectChildrenOnly));
    }

    // The frame a placement meant while the window manager had not framed
    // the window yet, and the decoration it assumed.
    void placedBefore(const QRect &frame, const QMargins &decoration)
    {
        if (!m_shown || m_awaitingFrame)
            m_meant = Meant{frame, decoration};
    }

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
            if (m_awaitingFrame && ScreenFit::framedDecoration(m_window)) {
                // The estimate of the decoration was only that: once the window
                // manager has framed the window, the whole frame is held on screen.
                m_awaitingFrame = false;
                takeMeantFrame(*ScreenFit::framedDecoration(m_window));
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
        const QRect frame = m_window->geometry().marginsAdded(ScreenFit::framedDecoration(m_window).value_or(QMargins()));
        return screen && screen->availableGeometry().contains(
                             QRect(frame.topLeft(), frame.size() - resize.size() + resize.oldSize()));
    }

    // An estimated title bar taller than the real one left the frame low and
    // short of the place meant: it takes that place with the real decoration,
    // unless the window has moved since. It may have grown (a least size).
    void takeMeantFrame(const QMargins &decoration)
    {
        const std::optional<Meant> meant = std::exchange(m_meant, std::nullopt);
        if (meant && meant->decoration != decoration
            && m_window->geometry().topLeft() == meant->frame.marginsRemoved(meant->decoration).topLeft())
            setInside(m_window, meant->frame.marginsRemoved(decoration));
    }

    void holdFrameOnScreen()
    {
        WindowPlacement::holdOnScreen(m_window, ScreenFit::framedDecoration(m_window).value_or(QMargins()));
    }

    void place()
    {
        if (const std::optional<QMargins> own = ScreenFit::framedDecoration(m_window))
            takeMeantFrame(*own);
        QWidget *anchor = WindowOrdering::mainWindow();
        if (anchor == m_window || (anchor && !anchor->isVisible()))
            anchor = nullptr;
        const QScreen *screen = anchor ? anchor->screen() : m_window->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        // A window opened over another gets the decoration that one has; the
        // first window, with none framed yet, the one estimated for it.
        const QMargins decoration = anchor ? ScreenFit::framedDecoration(anchor).value_or(QMargins())
                                           : ScreenFit::decoration(m_window);
        const bool ownPosition = m_window->testAttribute(Qt::WA_Moved);
        const QRect current(ownPosition ? m_window->frameGeometry().topLeft() : QPoint(),
                            m_window->size().grownBy(decoration));
        const QRect frame = WindowPlacement::placedFrame(current, ownPosition ? current : (anchor ? anchor->frameGeometry() : QRect()),
                                                         screen->availableGeometry());
        setInside(m_window, frame.marginsRemoved(decoration));
        if (!ScreenFit::framedDecoration(m_window))
            placedBefore(frame, decoration);
    }

    struct Meant {
        QRect frame;
        QMargins decoration;
    };

    QPointer<QWidget> m_window;
    std::optional<Meant> m_meant;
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

void holdOnScreen(QWidget *window, const QMargins &decoration)
{
    const QScreen *screen = window->screen();
    if (!screen || window->isMaximized() || window->isFullScreen())
        return;
    const QRect frame = window->geometry().marginsAdded(decoration);
    // A frame the user spread over two screens stays where it is.
    QRegion available;
    for (const QScreen *each : QGuiApplication::screens())
        available += each->availableGeometry();
    if (available.intersected(frame) == QRegion(frame))
        return;
    const QRect inside = placedFrame(frame, frame, screen->availableGeometry()).marginsRemoved(decoration);
    // A least size set before the frame was known may not hold it.
    window->setMinimumSize(window->minimumSize().boundedTo(inside.size()));
    setInside(window, inside);
    if (ScreenKeeper *keeper = ScreenKeeper::of(window))
        keeper->placedBefore(inside.marginsAdded(decoration), decoration);
}

} // namespace WindowPlacement
