/*
 * Saves and restores one window's geometry under a name, through an object that lives as a child
 * of that window. claim() is the only way to make one, and it reserves the name until the object
 * is destroyed. Moves and resizes restart a timer that ends in save(), while closing saves
 * directly. restore() checks the stored rectangle against the present screens before it touches
 * the window.
 */
#include "WindowFrameAutosave.h"

#include "Platform/SceneStorage.h"
#include "Platform/Widgets/ScreenFit.h"
#include "Platform/Widgets/WindowPlacement.h"

#include <QDataStream>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// Frames are stored by autosave name, outside any one scene's values.
const SceneStorage frames(QStringLiteral("frames"));

// A static inside the function is built on first use, so it is ready whenever the first claim
// comes.
QSet<QString> &claimedNames()
{
    static QSet<QString> names;
    return names;
}

} // namespace

// Also null for a missing window or an empty name. The window owns the result, so callers must not
// keep it longer than the window.
WindowFrameAutosave *WindowFrameAutosave::claim(QWidget *window, const QString &name)
{
    if (!window || name.isEmpty() || claimedNames().contains(name))
        return nullptr;
    return new WindowFrameAutosave(window, name);
}

WindowFrameAutosave::WindowFrameAutosave(QWidget *window, const QString &name)
    : QObject(window), m_window(window), m_name(name)
{
    claimedNames().insert(m_name);
    m_saveTimer = new QTimer(this);
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(saveDelayMs);
    connect(m_saveTimer, &QTimer::timeout, this, &WindowFrameAutosave::save);
    window->installEventFilter(this);
}

WindowFrameAutosave::~WindowFrameAutosave()
{
    claimedNames().remove(m_name);
}

// Walks the fields in the order they were written; the two version numbers are read only to reach
// the rectangle. Short bytes leave the stream in a failed state, and an empty rectangle is refused
// too.
std::optional<QRect> WindowFrameAutosave::savedFrame(const QByteArray &bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    stream >> magic >> major >> minor >> frame;
    if (stream.status() != QDataStream::Ok || magic != 0x1D9D0CB || frame.isEmpty())
        return std::nullopt;
    return frame;
}

// Any overlap is enough, so a frame with just a corner on a screen counts as on it.
bool WindowFrameAutosave::isOnSomeScreen(const QRect &frame)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&frame](const QScreen *screen) { return screen->availableGeometry().intersects(frame); });
}

bool WindowFrameAutosave::restore(OffScreen offScreen)
{
    const std::optional<QByteArray> stored = frames.dataValue(m_name);
    if (!stored || !m_window)
        return false;
    // Read first: restoring would itself pull a frame off every screen onto one.
    const std::optional<QRect> frame = savedFrame(*stored);
    if (!frame)
        return false;
    const bool onScreen = isOnSomeScreen(*frame);
    if (!onScreen && offScreen == OffScreen::ignore)
        return false;
    if (!m_window->restoreGeometry(*stored))
        return false;
    // Looks again at where the window really landed, since restoreGeometry() may already have
    // moved it.
    QScreen *primary = QGuiApplication::primaryScreen();
    if (primary && !isOnSomeScreen(m_window->frameGeometry())) {
        const QRect available = primary->availableGeometry();
        QRect moved = m_window->frameGeometry();
        moved.moveCenter(available.center());
        // A frame larger than the area would be centred with its top left outside: 2400 wide on
        // 1920 starts about 240 too far left. The maximum pulls it back to the area's edge.
        moved.moveTopLeft(QPoint(std::max(moved.left(), available.left()), std::max(moved.top(), available.top())));
        m_window->move(moved.topLeft());
    }
    // Restored before the window manager frames it, the inside lands where
    // Qt guesses; a frame that filled the screen then runs past its bottom.
    WindowPlacement::holdOnScreen(m_window, ScreenFit::decoration(m_window));
    return true;
}

void WindowFrameAutosave::save()
{
    // Drops a pending timed save, which would only write the same frame again.
    m_saveTimer->stop();
    if (m_window)
        frames.setData(m_name, m_window->saveGeometry());
}

bool WindowFrameAutosave::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        // Starting a running timer restarts it, so a drag writes once, 300 ms after its last step.
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            m_saveTimer->start();
        else if (event->type() == QEvent::Close)
            save();
    }
    return QObject::eventFilter(watched, event);
}
