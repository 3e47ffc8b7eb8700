#pragma once

#include "MainToolbarMenus.h"

#include "Models/Commands/MainToolbarConfiguration.h"
#include "State/QuickSettings/QuickSettingsPane.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class AppState;
class MainToolbarCustomizationView;
class MainToolbarStore;
class MenuToolbarButton;
class QAction;
class QDialog;
class QMainWindow;
class QMenu;
class QToolBar;
class QuickSettingsController;
class QuillsteadToolbarActionTarget;
class TeleprompterController;
class ToolbarQuickSettingsBubble;

// Puts the configurable main toolbar on a main window and keeps it in step
// with the toolbar store, the selection and history, the open quick-settings
// pane, the teleprompter and dictation states and the chrome icon tint. The
// items are rebuilt only when the configuration's signature changes; every
// other change refreshes enabled states, icons, bubbles and menus in place.
// It also answers a right click on or just below the toolbar with the
// toolbar's context menu, and opens the customisation sheet on request.
// Destroying it takes the toolbar off the window.
class QuillsteadToolbarConfigurator final : public QObject {
    Q_OBJECT
public:
    struct Stores {
        AppState *appState = nullptr;
        MainToolbarStore *toolbarStore = nullptr;
        QuickSettingsController *quickSettings = nullptr;
        TeleprompterController *teleprompter = nullptr;
    };

    static inline const QString toolbarIdentifier = QStringLiteral("Quillstead.MainToolbar");
    static inline const QString itemPrefix = QStringLiteral("Quillstead.MainToolbar.");
    static inline const QString dividerPrefix = QStringLiteral("Quillstead.MainToolbar.Divider.");
    // The toolbar's own gaps, which read back as no item.
    static inline const QString flexibleSpaceIdentifier = QStringLiteral("ToolbarFlexibleSpace");
    static inline const QString fixedSpaceIdentifier = QStringLiteral("ToolbarSpace");
    // How far below the toolbar a right click still asks for its menu.
    static constexpr int contextBandDepth = 12;
    static constexpr int fixedSpaceWidth = 8;
    // Marks an item whose mode is on: dictation running, teleprompter active.
    static QColor activeToolbarIconColor();

    // The app state and the toolbar store are required.
    explicit QuillsteadToolbarConfigurator(Stores stores, QObject *parent = nullptr);
    ~QuillsteadToolbarConfigurator() override;

    // Installs the toolbar the first time; later calls only sync.
    void attachToolbarIfNeeded(QMainWindow *window);
    void syncToolbarState();

    QToolBar *toolbar() const;
    QMainWindow *hostWindow() const;
    QuillsteadToolbarActionTarget *actionTarget() const { return m_target; }
    const MainToolbarMenus &menus() const { return *m_menus; }
    QMenu *importMenu() const;
    QMenu *shareExportMenu() const;
    // The context menu shown last, while it exists.
    QMenu *contextMenu() const;
    MainToolbarCustomizationView *customizationSheet() const;
    ToolbarQuickSettingsBubble *bubble(QuickSettingsPane pane) const;

    static QString toolbarSignature(const MainToolbarConfiguration &configuration);
    static QStringList toolbarIdentifiers(const MainToolbarConfiguration &configuration);
    static std::optional<MainToolbarItemID> toolbarItemID(const QString &identifier);
    static Qt::ToolButtonStyle toolButtonStyle(MainToolbarDisplayMode mode);
    // `y` in window coordinates; the band runs from the window's top to
    // `contextBandDepth` below the toolbar, or is the top 92 points without one.
    static bool isInToolbarBand(int y, const QRect &toolbarGeometry);
    static QString bubbleTitle(QuickSettingsPane pane);
    // The symbol in the middle of the pane's bubble.
    static QString bubbleSymbol(QuickSettingsPane pane);

    bool isToolbarItemEnabled(MainToolbarItemID id) const;
    // The toolbar action of an identifier, or null.
    QAction *action(const QString &identifier) const;
    // The colour an item's icon was last painted with; invalid for a
    // template icon that follows the palette.
    QColor appliedTint(MainToolbarItemID id) const;

    // The unlisted Drive item: a menu button over the Drive menu.
    QAction *makeGoogleDriveItem(const QString &identifier);

    void showToolbarContextMenu(const QPoint &globalPosition);
    void presentCustomizationSheet();
    // Sizes the gaps before the editor's bubble so that it sits at the
    // window's centre when there is room; otherwise the gaps share equally.
    void centreEditorBubble();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleSync();
    void scheduleCentring();
    void installObservers();
    void rebuildToolbarIfNeeded();
    void syncToolbarItemEnabledStates();
    void syncToolbarItemAppearance();
    void syncMenus();
    QList<QAction *> makeItems(const QString &identifier);
    QAction *makeActionItem(const QString &identifier, MainToolbarItemID id);
    QAction *makeMenuItem(const QString &identifier, MainToolbarItemID id);
    QAction *makeDividerItem(const QString &identifier);
    QAction *makeSpaceItem(const QString &identifier, bool flexible);
    QAction *bubbleToolbarItem(const QString &identifier, QuickSettingsPane pane);
    QColor chromeTint() const;
    QIcon itemIcon(const QString &symbol, const QColor &tint) const;
    bool contextMenuRequested(QObject *watched, QEvent *event);

    Stores m_stores;
    QPointer<QMainWindow> m_hostWindow;
    QPointer<QToolBar> m_toolbar;
    QuillsteadToolbarActionTarget *m_target = nullptr;
    std::unique_ptr<MainToolbarMenus> m_menus;
    QString m_appliedToolbarSignature;
    QPointer<QMenu> m_importMenu;
    QPointer<QMenu> m_shareExportMenu;
    QPointer<MenuToolbarButton> m_googleDriveButton;
    QPointer<QMenu> m_contextMenu;
    QPointer<ToolbarQuickSettingsBubble> m_editorBubble;
    QPointer<MainToolbarCustomizationView> m_sheet;
    bool m_syncScheduled = false;
    bool m_centringScheduled = false;
};
