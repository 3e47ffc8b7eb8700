#pragma once

#include "State/Workspace/EditorQuickImportKind.h"

#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <optional>

class AppState;
class PaneChooserCard;
class PaneNavigationEntry;

// The layer of the quick-settings overlays that holds one editor content
// chooser (clipboard, file or PDF) in a box at the top centre of its parent,
// which it covers. The chooser slides in from the top edge with a fade and
// leaves the same way. A click beside the box closes the chooser; clicks in
// the box never get past it. Hidden while no chooser is open.
class EditorChooserLayer final : public QWidget {
    Q_OBJECT
public:
    static constexpr int animationMs = 180;
    static constexpr int topPadding = 52;
    // 52% of the area, held to 360…640 by 220…360.
    static QSizeF chooserBoxSize(const QSizeF &area);

    EditorChooserLayer(AppState *appState, QWidget *parent);

    // Replaces any open chooser with the one of `kind`.
    void launch(EditorQuickImportKind kind);
    // Closes the chooser, if one is open.
    void dismiss();

    std::optional<EditorQuickImportKind> openKind() const { return m_openKind; }
    PaneChooserCard *chooser() const { return m_chooser; }

signals:
    // Content chosen or imported in the open chooser.
    void entryChosen(const PaneNavigationEntry &entry);
    void openKindChanged();

protected:
    // Tab and Shift+Tab go round the open chooser alone, as in a popover.
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void placeChooser();

    QPointer<AppState> m_appState;
    PaneChooserCard *m_chooser = nullptr;
    std::optional<EditorQuickImportKind> m_openKind;
    // What had the keyboard when a chooser opened; it has it again once the
    // chooser closes.
    QPointer<QWidget> m_keyboardBefore;
};
