/*
 * Draws a rail bubble with its fixed icon and the accent colour, looked up on each call; hovering
 * raises all four figures so that the bubble stands out.
 */
#include "PaneLauncherBubble.h"

#include "Views/Window/SidePanes/PaneChromePainting.h"

PaneLauncherBubble::PaneLauncherBubble(const QString &title, const QString &iconSystemName, QWidget *parent)
    : PaneBubbleButton(title, parent), m_iconSystemName(iconSystemName)
{
}

PaneBubbleButton::Look PaneLauncherBubble::look(bool hovering) const
{
    const QColor accent = PaneChromePainting::accentColor(this);
    if (hovering)
        return {m_iconSystemName, accent, 0.16, 0.75, 1.8, 0.30};
    return {m_iconSystemName, accent, 0.09, 0.45, 1.1, 0.20};
}
