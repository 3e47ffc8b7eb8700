/*
 * Keeps a row of bubbles in step with a preset collection and turns clicks and menu choices into
 * position signals. setCollection() first matches the number of bubbles to the presets, then gives
 * each bubble its name, tint and active state. A bubble's position is fixed in its connections
 * when it is made, which stays right because bubbles are added and removed at the end only.
 */
#include "PanePresetsRow.h"

#include "PanePresetBubble.h"

#include <QHBoxLayout>
#include <QMenu>

PanePresetsRow::PanePresetsRow(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(tr("Presets"));
    m_layout = new QHBoxLayout(this);
    // The bubbles keep room around their circles; 10 points between circles.
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Neighbouring items already leave 32 - 24 = 8 points between their circles, so a spacing of
    // 10 - 8 = 2 completes the 10.
    m_layout->setSpacing(10 - (PanePresetBubble::itemSide - int(PanePresetBubble::bubbleSide)));
    m_layout->addStretch(1);
}

void PanePresetsRow::setCollection(const PanePresetCollection &collection)
{
    const qsizetype count = collection.presets.size();
    // Bubbles are reused by position; a surplus one may be the sender of the
    // click that led here, so it goes later.
    while (m_bubbles.size() > count) {
        PanePresetBubble *bubble = m_bubbles.takeLast();
        m_layout->removeWidget(bubble);
        bubble->hide();
        bubble->deleteLater();
    }
    while (m_bubbles.size() < count) {
        const qint64 position = m_bubbles.size();
        auto *bubble = new PanePresetBubble(this);
        connect(bubble, &PanePresetBubble::clicked, this, [this, position] { emit applyRequested(position); });
        connect(bubble, &PanePresetBubble::contextMenuRequested, this, [this, position](const QPoint &global) {
            QMenu *menu = menuFor(position, this);
            // popup() returns at once, so the menu has to delete itself; otherwise each right
            // click would leave one more child on the row.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(global);
        });
        // The last layout item is the stretch from the constructor; inserting before it keeps the
        // bubbles packed at the leading edge.
        m_layout->insertWidget(m_layout->count() - 1, bubble);
        bubble->show();
        m_bubbles.append(bubble);
    }
    for (qsizetype index = 0; index < count; ++index) {
        const PaneAppearancePreset &preset = collection.presets.at(index);
        m_bubbles.at(index)->setPreset(preset.name, preset.bubbleTint, collection.activeIndex == qint64(index));
    }
}

// The parent decides how long the menu lives, while the signals come from this row whichever
// parent is given. Edit and Rename differ only in the focusName flag.
QMenu *PanePresetsRow::menuFor(qint64 position, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    connect(menu->addAction(tr("Edit Preset…")), &QAction::triggered, this,
            [this, position] { emit editRequested(position, false); });
    connect(menu->addAction(tr("Rename")), &QAction::triggered, this,
            [this, position] { emit editRequested(position, true); });
    connect(menu->addAction(tr("Reset to Default")), &QAction::triggered, this,
            [this, position] { emit resetRequested(position); });
    return menu;
}
