#pragma once

#include <QSizeF>
#include <QWidget>

#include <functional>

class BrainMapSymbolButton;
class BrainMapViewModel;
class QLabel;
class QPushButton;

// The brain map's floating toolbar: the tag index switch, the title with the
// graph's counts and a link clearing a highlight, then settings, zoom,
// rebuild, the layout controls and hiding the toolbar. Holds no state: every
// button reads and changes the store.
class BrainMapToolbarPanel final : public QWidget {
    Q_OBJECT
public:
    explicit BrainMapToolbarPanel(BrainMapViewModel *vm, QWidget *parent = nullptr);

    // The canvas size Fit All fits to; the window keeps it current.
    void setCanvasSize(QSizeF size) { m_canvasSize = size; }
    QSizeF canvasSize() const { return m_canvasSize; }
    // No action leaves Rebuild Graph doing nothing.
    void setOnRebuild(std::function<void()> action) { m_onRebuild = std::move(action); }

    // The button with this help text, or none.
    BrainMapSymbolButton *button(const QString &tip) const;
    QLabel *nodeCountLabel() const { return m_nodeCount; }
    QLabel *edgeCountLabel() const { return m_edgeCount; }
    QPushButton *clearHighlightLink() const { return m_clearHighlight; }

private:
    BrainMapSymbolButton *makeButton(const QString &symbol, const QString &tip, const std::function<void()> &action);
    void refreshCounts();
    void refreshStates();

    BrainMapViewModel *m_vm;
    QSizeF m_canvasSize{1400, 900};
    std::function<void()> m_onRebuild;
    QList<BrainMapSymbolButton *> m_buttons;
    BrainMapSymbolButton *m_tagIndexButton = nullptr;
    BrainMapSymbolButton *m_settingsButton = nullptr;
    BrainMapSymbolButton *m_playButton = nullptr;
    QLabel *m_nodeCount = nullptr;
    QLabel *m_edgeCount = nullptr;
    QLabel *m_highlightDot = nullptr;
    QPushButton *m_clearHighlight = nullptr;
};
