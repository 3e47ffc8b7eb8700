#pragma once

#include "State/Workspace/EditorQuickImportKind.h"
#include "State/QuickSettings/QuickSettingsPane.h"

#include <QPointer>
#include <QRect>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class EditorChooserLayer;
class PaneChooserCard;
class PaneNavigationEntry;
class PaneQuickSettingsPanel;
class QShortcut;
class QuickSettingsController;
class SplitPaneLayoutModel;

// The main window's quick-settings layer over the three-pane workspace. It
// shows the panel of the pane the controller has open, as a card at the top of
// that pane's column, and the editor's content choosers, opened from the
// editor panel's launcher bubbles or by "Quillstead.OpenEditorImport". A
// chosen note opens in the main editor. While nothing is open every click
// passes through to the workspace; otherwise a click outside the card or the
// chooser closes it. The layer only ever closes panels; the toolbar opens them.
class QuickSettingsOverlay final : public QWidget {
    Q_OBJECT
public:
    struct ColumnWidths {
        double binder = 0;
        double editor = 0;
        double inspector = 0;
        bool operator==(const ColumnWidths &) const = default;
    };
    // The side columns take the layout's widths when above 1, else 24% of the
    // overlay; the editor the rest, never under 320. Together at least as
    // wide as the overlay.
    static ColumnWidths columnWidths(double overlayWidth, double binderWidth, double inspectorWidth);
    // The panel's width in a column: 16 less, at least 220.
    static double panelWidth(double columnWidth);
    // "clipboard" and "pdf" (exactly) name those choosers; anything else,
    // including no user info or a value that is not a string, the file chooser.
    static EditorQuickImportKind importKind(const QVariantMap &userInfo);

    QuickSettingsOverlay(AppState *appState, SplitPaneLayoutModel *paneLayout, QuickSettingsController *quickSettings,
                         QWidget *parent = nullptr);
    ~QuickSettingsOverlay() override;

    // When set, chosen content goes here instead of the main editor.
    void setOnOpenEditorEntry(std::function<void(const PaneNavigationEntry &)> callback);

    // Replaces any open chooser with the one of `kind`.
    void launchEditorChooser(EditorQuickImportKind kind);
    void dismissEditorChooser();
    void openEditorEntry(const PaneNavigationEntry &entry);

    bool isEditorChooserOpen() const;
    std::optional<EditorQuickImportKind> openChooser() const;
    PaneChooserCard *chooser() const;
    PaneQuickSettingsPanel *panel() const { return m_panel; }
    // Where each pane's column lies, in the overlay's coordinates.
    QRect columnRect(QuickSettingsPane pane) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void syncPanel();
    void placePanel();
    void updateHitTesting();
    void refreshPanel();

    QPointer<AppState> m_appState;
    QPointer<SplitPaneLayoutModel> m_paneLayout;
    QPointer<QuickSettingsController> m_quickSettings;
    std::function<void(const PaneNavigationEntry &)> m_onOpenEditorEntry;
    PaneQuickSettingsPanel *m_panel = nullptr;
    // What had the keyboard when a panel opened; it has it again once the
    // panels close.
    QPointer<QWidget> m_keyboardBeforePanel;
    std::optional<QuickSettingsPane> m_panelPane;
    // Above the columns: its backdrop closes the chooser, never the panel.
    EditorChooserLayer *m_chooserLayer = nullptr;
    QShortcut *m_escape = nullptr;
};
