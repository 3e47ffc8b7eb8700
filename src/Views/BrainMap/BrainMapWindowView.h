#pragma once

#include <QColor>
#include <QWidget>

class AppState;
class BrainMapGraphView;
class BrainMapViewModel;

// The brain map window's root: one store of its own, kept in step with the
// workspace's notes and tag colours, and the graph canvas over a plain
// background.
class BrainMapWindowView final : public QWidget {
    Q_OBJECT
public:
    explicit BrainMapWindowView(AppState *appState, QWidget *parent = nullptr);
    ~BrainMapWindowView() override;

    BrainMapViewModel *viewModel() const { return m_vm; }
    BrainMapGraphView *graphView() const { return m_graphView; }
    // The user's colour for the lower-cased tag, else its automatic colour.
    static QColor tagColor(const AppState &appState, const QString &tagName);
    void rebuildGraph();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void notesChanged();

    // Made before any window and kept until quit.
    AppState *m_appState;
    BrainMapViewModel *m_vm;
    BrainMapGraphView *m_graphView;
};
