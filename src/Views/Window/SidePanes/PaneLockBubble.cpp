/*
 * Supplies the shared bubble with the symbol, tint and strengths of a pane's locked and unlocked
 * states.
 */
#include "PaneLockBubble.h"

#include "PaneChromePainting.h"

namespace {

// The system's red.
const QColor systemRed(255, 59, 48);

} // namespace

PaneLockBubble::PaneLockBubble(const QString &title, bool isLocked, QWidget *parent)
    : PaneBubbleButton(title, parent), m_isLocked(isLocked)
{
}

void PaneLockBubble::setLocked(bool locked, const QString &title)
{
    // Set before the early return, so a new title is taken over even when the lock state stays the
    // same.
    setTitle(title);
    if (m_isLocked == locked)
        return;
    m_isLocked = locked;
    update();
}

PaneBubbleButton::Look PaneLockBubble::look(bool hovering) const
{
    // Locked looks stronger at rest, with a fill of 0.14 against 0.09 and a ring of 0.70 against
    // 0.45. Under the pointer the rings match and only fill, tint and symbol differ.
    if (m_isLocked) {
        if (hovering)
            return {QStringLiteral("lock.fill"), systemRed, 0.22, 0.88, 1.8, 0.36};
        return {QStringLiteral("lock.fill"), systemRed, 0.14, 0.70, 1.1, 0.30};
    }
    const QColor accent = PaneChromePainting::accentColor(this);
    if (hovering)
        return {QStringLiteral("lock.open"), accent, 0.16, 0.88, 1.8, 0.36};
    return {QStringLiteral("lock.open"), accent, 0.09, 0.45, 1.1, 0.20};
}

QColor PaneLockBubble::innerFill(bool hovering) const
{
    const Look current = look(hovering);
    return PaneChromePainting::withOpacity(current.tint, current.innerFillOpacity);
}
