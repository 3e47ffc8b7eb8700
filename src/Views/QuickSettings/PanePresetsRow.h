#pragma once

#include "State/Appearance/PanePresetCollection.h"

#include <QWidget>

class PanePresetBubble;
class QHBoxLayout;
class QMenu;

// The presets of one pane as a row of bubbles, in list order, the active one
// enlarged. A click asks to apply the preset; each bubble's menu asks to edit,
// rename or reset it. The row only reports positions; its owner acts.
class PanePresetsRow final : public QWidget {
    Q_OBJECT
public:
    explicit PanePresetsRow(QWidget *parent = nullptr);

    void setCollection(const PanePresetCollection &collection);
    QList<PanePresetBubble *> bubbles() const { return m_bubbles; }
    // The bubble's menu: "Edit Preset…", "Rename", "Reset to Default".
    QMenu *menuFor(qint64 position, QWidget *parent);

signals:
    void applyRequested(qint64 position);
    void editRequested(qint64 position, bool focusName);
    void resetRequested(qint64 position);

private:
    QHBoxLayout *m_layout;
    QList<PanePresetBubble *> m_bubbles;
};
