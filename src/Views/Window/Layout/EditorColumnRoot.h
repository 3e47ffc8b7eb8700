#pragma once

#include <QPointer>
#include <QSizeF>
#include <QWidget>

class AppState;
class EditorPaneView;
class FormattingToolbar;
class TeleprompterController;

// The middle pane of the workspace: the formatting toolbar, when its rule
// allows, above the one editor pane, which edits the selected note. The
// column reports its size for new floating editor windows.
class EditorColumnRoot final : public QWidget {
    Q_OBJECT
public:
    explicit EditorColumnRoot(AppState *appState, TeleprompterController *teleprompter = nullptr,
                              QWidget *parent = nullptr);
    ~EditorColumnRoot() override;

    EditorPaneView *editorPane() const { return m_editorPane; }
    FormattingToolbar *formattingToolbar() const { return m_toolbar; }

    // The toolbar shows when it is switched on, the editor mode is exactly
    // "Rich Text", and the selected note (if any) is not a PDF.
    bool shouldShowFormattingToolbar() const;
    // Keeps the floating editor's preferred size within a point of the column's.
    void syncRogueEditorPreferredSize(const QSizeF &size);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateToolbarVisibility();
    void layoutChildren();

    QPointer<AppState> m_appState;
    FormattingToolbar *m_toolbar = nullptr;
    EditorPaneView *m_editorPane = nullptr;
};
