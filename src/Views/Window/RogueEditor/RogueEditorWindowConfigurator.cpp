#include "RogueEditorWindowConfigurator.h"

#include "Platform/SceneStorage.h"

#include <QDataStream>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Frames are stored by autosave name, outside any one scene's values.
const SceneStorage frames(QStringLiteral("frames"));

// The frame a saved geometry holds, read from its header; absent for bytes
// that are not a saved geometry. Read first because restoring moves a frame
// that lies off every screen onto one instead of refusing it.
std::optional<QRect> savedFrame(const QByteArray &bytes)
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

bool isOnSomeScreen(const QRect &frame)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&frame](const QScreen *screen) { return screen->availableGeometry().intersects(frame); });
}

} // namespace

RogueEditorWindowConfigurator::RogueEditorWindowConfigurator(QObject *parent) : QObject(parent)
{
    m_saveTimer = new QTimer(this);
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(saveDelayMs);
    connect(m_saveTimer, &QTimer::timeout, this, &RogueEditorWindowConfigurator::saveFrame);
}

QString RogueEditorWindowConfigurator::frameAutosaveName(const QString &windowID)
{
    return QStringLiteral("Quillstead.RogueEditor.") + windowID;
}

QSize RogueEditorWindowConfigurator::initialSize(const QSizeF &preferredSize)
{
    const auto side = [](double value, int minimum) {
        return std::isfinite(value) ? int(std::lround(std::clamp(value, double(minimum), 16384.0))) : minimum;
    };
    return {side(preferredSize.width(), 520), side(preferredSize.height(), 560)};
}

void RogueEditorWindowConfigurator::applyInitialSizeIfNeeded(QWidget *window, const QString &windowID,
                                                             const QSizeF &preferredSize)
{
    if (m_didApplyInitialSize || !window)
        return;
    m_window = window;
    m_autosaveName = frameAutosaveName(windowID);
    if (!restoreFrame())
        window->resize(initialSize(preferredSize));
    window->installEventFilter(this);
    m_didApplyInitialSize = true;
}

bool RogueEditorWindowConfigurator::restoreFrame()
{
    const std::optional<QByteArray> stored = frames.dataValue(m_autosaveName);
    if (!stored)
        return false;
    const std::optional<QRect> frame = savedFrame(*stored);
    return frame && isOnSomeScreen(*frame) && m_window->restoreGeometry(*stored);
}

void RogueEditorWindowConfigurator::saveFrame()
{
    m_saveTimer->stop();
    if (m_window && !m_autosaveName.isEmpty())
        frames.setData(m_autosaveName, m_window->saveGeometry());
}

bool RogueEditorWindowConfigurator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            m_saveTimer->start();
        else if (event->type() == QEvent::Close)
            saveFrame();
    }
    return QObject::eventFilter(watched, event);
}
