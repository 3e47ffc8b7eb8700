/*
 * Sizes a window once, from its saved frame if that can be restored and otherwise from a preferred
 * size held within limits.
 */
#include "RogueEditorWindowConfigurator.h"

#include "Views/Window/WindowFrameAutosave.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

RogueEditorWindowConfigurator::RogueEditorWindowConfigurator(QObject *parent) : QObject(parent) {}

QString RogueEditorWindowConfigurator::frameAutosaveName(const QString &windowID)
{
    return QStringLiteral("Quillstead.RogueEditor.") + windowID;
}

QSize RogueEditorWindowConfigurator::initialSize(const QSizeF &preferredSize)
{
    const auto side = [](double value, int minimum) {
        // Clamped before rounding so the value fits an int: 400 becomes 520 for a width, 20000
        // becomes 16384, and infinity or NaN falls back to the minimum.
        return std::isfinite(value) ? int(std::lround(std::clamp(value, double(minimum), 16384.0))) : minimum;
    };
    return {side(preferredSize.width(), 520), side(preferredSize.height(), 560)};
}

void RogueEditorWindowConfigurator::applyInitialSizeIfNeeded(QWidget *window, const QString &windowID,
                                                             const QSizeF &preferredSize)
{
    if (m_didApplyInitialSize || !window)
        return;
    m_autosave = WindowFrameAutosave::claim(window, frameAutosaveName(windowID));
    if (!m_autosave || !m_autosave->restore(WindowFrameAutosave::OffScreen::ignore))
        window->resize(initialSize(preferredSize));
    // Set at the end, so a call without a window leaves the work for a later one.
    m_didApplyInitialSize = true;
}
