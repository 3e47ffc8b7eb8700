/*
 * Keeps a QToolBar in step with the stored configuration and the app state. Signals from the
 * stores end in scheduleSync, which folds a burst into one queued syncToolbarState; that rebuilds
 * the items only when the configuration's signature changed, then refreshes enabled states, icons,
 * bubbles and menus. Items are found again by the object name derived from their id, so names and
 * ids must keep converting both ways. An application-wide event filter watches for layout changes,
 * which recentre the editor bubble, and for context-menu requests near the toolbar. Call
 * attachToolbarIfNeeded first, as syncing does nothing without a toolbar.
 */
#include "QuillsteadToolbarConfigurator.h"

#include "MainToolbarCustomizationView.h"
#include "MenuToolbarButton.h"
#include "QuillsteadToolbarActionTarget.h"

#include "Models/Commands/MainToolbarRegistry.h"
#include "Platform/NotificationCenter.h"
#include "Platform/SystemSymbolIcons.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "State/Commands/MainToolbarStore.h"
#include "State/QuickSettings/QuickSettingsController.h"
#include "State/Teleprompter/TeleprompterController.h"
#include "Utilities/Painting/ChromeIconTint.h"
#include "Views/Projects/WindowCommandDeduplicator.h"
#include "Views/QuickSettings/ToolbarQuickSettingsBubble.h"
#include "Views/Window/SignalColors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

constexpr int iconSide = 18;
// Name of the dynamic property that remembers which tint an item's icon was last drawn with, so an
// unchanged icon is not drawn again.
const char *tintProperty = "quillsteadIconTint";

// Doubles as the test for a quick-settings item: no value means that the id is not shown as a
// bubble.
std::optional<QuickSettingsPane> bubblePane(MainToolbarItemID id)
{
    switch (id) {
    case MainToolbarItemID::binderQuickSettings: return QuickSettingsPane::binder;
    case MainToolbarItemID::editorQuickSettings: return QuickSettingsPane::editor;
    case MainToolbarItemID::inspectorQuickSettings: return QuickSettingsPane::inspector;
    default: return std::nullopt;
    }
}

// The inverse of toolbarItemID for items other than dividers and spaces, which get their names in
// toolbarIdentifiers.
QString identifierFor(MainToolbarItemID id)
{
    return QuillsteadToolbarConfigurator::itemPrefix + MainToolbarItemIDs::rawValue(id);
}

} // namespace

// The starting colour for items that are on. syncToolbarItemAppearance adjusts it for contrast
// with the window colour before use.
QColor QuillsteadToolbarConfigurator::activeToolbarIconColor()
{
    return QColor::fromRgbF(0.25f, 0.88f, 0.42f, 1.0f);
}

QuillsteadToolbarConfigurator::QuillsteadToolbarConfigurator(Stores stores, QObject *parent)
    : QObject(parent), m_stores(stores)
{
    Q_ASSERT(m_stores.appState && m_stores.toolbarStore);
    // The target has to exist before the menus, which keep a reference to it. Its callback syncs
    // at once instead of queueing, so the dictation icon changes within the click.
    m_target = new QuillsteadToolbarActionTarget(this);
    m_target->onToolbarStateChanged = [this] { syncToolbarState(); };
    m_menus = std::make_unique<MainToolbarMenus>(*m_stores.appState, m_stores.teleprompter, *m_stores.toolbarStore,
                                                 *m_target);

    connect(m_stores.toolbarStore, &MainToolbarStore::configurationChanged, this, &QuillsteadToolbarConfigurator::scheduleSync);
    AppState *appState = m_stores.appState;
    connect(appState, &AppState::selectedNoteIDChanged, this, &QuillsteadToolbarConfigurator::scheduleSync);
    connect(appState, &AppState::notesChanged, this, &QuillsteadToolbarConfigurator::scheduleSync);
    connect(appState, &AppState::canNavigateMainEditorBackChanged, this, &QuillsteadToolbarConfigurator::scheduleSync);
    connect(appState, &AppState::canNavigateMainEditorForwardChanged, this, &QuillsteadToolbarConfigurator::scheduleSync);
    if (m_stores.quickSettings)
        connect(m_stores.quickSettings, &QuickSettingsController::openPaneChanged, this,
                &QuillsteadToolbarConfigurator::scheduleSync);
    if (m_stores.teleprompter) {
        connect(m_stores.teleprompter, &TeleprompterController::isActiveChanged, this,
                &QuillsteadToolbarConfigurator::scheduleSync);
        connect(m_stores.teleprompter, &TeleprompterController::libraryChanged, this,
                &QuillsteadToolbarConfigurator::scheduleSync);
    }
    // Preferences are watched only for the icon tint. The Google Drive menu needs no such signal
    // because it reads its preferences when it is opened.
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (ChromeIconTint::isChromeIconKey(key))
            scheduleSync();
    });
    // The menu's Dictation does what the item does, in the window in front,
    // once the menu's call has returned: its first use shows a tip.
    NotificationCenter::defaultCenter().addObserver(AppCommandEvents::toggleDictation, this, [this](const Notification &) {
        if (!m_hostWindow || !m_hostWindow->isActiveWindow())
            return;
        // The target is the context of the queued call, so the call is dropped if the target is
        // destroyed first.
        QMetaObject::invokeMethod(m_target, [target = m_target] { target->perform(MainToolbarItemID::dictation); },
                                  Qt::QueuedConnection);
    });
}

QuillsteadToolbarConfigurator::~QuillsteadToolbarConfigurator()
{
    // An open sheet puts the opening configuration back, as on Cancel; the
    // menus and the sheet reach back into this object, so they go first.
    if (m_sheet)
        m_sheet->reject();
    delete m_sheet;
    // The actions and the import and export menus are children of the toolbar and go with it.
    delete m_toolbar;
}

QToolBar *QuillsteadToolbarConfigurator::toolbar() const
{
    return m_toolbar;
}

QMainWindow *QuillsteadToolbarConfigurator::hostWindow() const
{
    return m_hostWindow;
}

QMenu *QuillsteadToolbarConfigurator::importMenu() const
{
    return m_importMenu;
}

QMenu *QuillsteadToolbarConfigurator::shareExportMenu() const
{
    return m_shareExportMenu;
}

QMenu *QuillsteadToolbarConfigurator::contextMenu() const
{
    return m_contextMenu;
}

MainToolbarCustomizationView *QuillsteadToolbarConfigurator::customizationSheet() const
{
    return m_sheet;
}

void QuillsteadToolbarConfigurator::attachToolbarIfNeeded(QMainWindow *window)
{
    if (!window)
        return;
    // The host is updated on every call, but the toolbar is made once. The early return below also
    // keeps the event filter and the observer from being installed a second time.
    m_hostWindow = window;
    if (m_toolbar)
        return;
    auto *toolbar = new QToolBar(QStringLiteral("Toolbar"), window);
    toolbar->setObjectName(toolbarIdentifier);
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setIconSize({iconSide, iconSide});
    // Qt's own toolbar menu is kept away here; contextMenuRequested supplies the menu instead.
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    toolbar->setToolButtonStyle(toolButtonStyle(m_stores.toolbarStore->configuration().displayMode));
    window->addToolBar(Qt::TopToolBarArea, toolbar);
    // Set before the first sync, which returns at once while there is no toolbar.
    m_toolbar = toolbar;
    qApp->installEventFilter(this);
    installObservers();
    syncToolbarState();
}

void QuillsteadToolbarConfigurator::installObservers()
{
    // The Teleprompter item and its menu only post: the teleprompter's
    // commands are answered where the workspace observes them.
    auto &center = NotificationCenter::defaultCenter();
    center.addObserver(AppCommandEvents::customizeMainToolbar, this, [this](const Notification &) {
        // One main window answers each request.
        if (!WindowCommandDeduplicator::claim(AppCommandEvents::customizeMainToolbar, WindowCommandDeduplicator::now()))
            return;
        // Queued so that the sheet opens after the post has returned, for instance once the menu
        // entry that asked for it has finished its handler.
        QMetaObject::invokeMethod(this, &QuillsteadToolbarConfigurator::presentCustomizationSheet, Qt::QueuedConnection);
    });
}

// Several changes in one turn of the event loop lead to a single sync: a new selection that also
// changes both navigation states sends three signals but queues one call.
void QuillsteadToolbarConfigurator::scheduleSync()
{
    if (m_syncScheduled)
        return;
    m_syncScheduled = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the sync runs, so that a change made during it can queue another.
        m_syncScheduled = false;
        syncToolbarState();
    }, Qt::QueuedConnection);
}

void QuillsteadToolbarConfigurator::syncToolbarState()
{
    if (!m_toolbar)
        return;
    // The order matters. The button style comes first because a rebuilt bubble reads it to decide
    // whether its label shows, and the rebuild comes before the later steps because new items
    // start without an icon or a proper enabled state.
    m_toolbar->setToolButtonStyle(toolButtonStyle(m_stores.toolbarStore->configuration().displayMode));
    rebuildToolbarIfNeeded();
    syncToolbarItemEnabledStates();
    syncToolbarItemAppearance();
    const std::optional<QuickSettingsPane> open =
        m_stores.quickSettings ? m_stores.quickSettings->openPane() : std::nullopt;
    // A pane whose item is not in the toolbar has no bubble and is skipped. At most one bubble is
    // set open, as there is one open pane.
    for (QuickSettingsPane pane : QuickSettingsPanes::allCases) {
        if (ToolbarQuickSettingsBubble *shown = bubble(pane))
            shown->setOpen(open == pane);
    }
    syncMenus();
}

// The menus are snapshots, so both are built anew on each sync to pick up the selection of the
// moment.
void QuillsteadToolbarConfigurator::syncMenus()
{
    const auto replace = [this](MainToolbarItemID id, QPointer<QMenu> &menu, QMenu *fresh) {
        // Deleting a null pointer is harmless, which covers the first call. If the item is not in
        // the toolbar, the fresh menu is deleted too and the guarded pointer reads null again, so
        // importMenu and shareExportMenu return null.
        delete menu;
        menu = fresh;
        if (QAction *item = action(identifierFor(id)))
            item->setMenu(fresh);
        else
            delete fresh;
    };
    replace(MainToolbarItemID::importContent, m_importMenu, m_menus->buildImportMenu(m_toolbar));
    replace(MainToolbarItemID::shareExport, m_shareExportMenu, m_menus->buildShareExportMenu(m_toolbar));
}

// Validating first makes two configurations that validate to the same result compare equal. The
// display mode is part of the text because the bubbles' labels are shown or hidden only when they
// are built. Three items give five fields joined by bars: mode, icon style, then the items in
// order.
QString QuillsteadToolbarConfigurator::toolbarSignature(const MainToolbarConfiguration &configuration)
{
    const MainToolbarConfiguration valid = MainToolbarRegistry::validatedConfiguration(configuration);
    QStringList fields{MainToolbarDisplayModes::rawValue(valid.displayMode), MainToolbarIconStyles::rawValue(valid.iconStyle)};
    for (MainToolbarItemID id : valid.items)
        fields.append(MainToolbarItemIDs::rawValue(id));
    return fields.join(QLatin1Char('|'));
}

// Gives the object names of the actions in order. For Import, a divider and a fixed space the
// result has seven names: one for Import, the divider prefix followed by 1 for its position, and
// the fixed-space name five times.
QStringList QuillsteadToolbarConfigurator::toolbarIdentifiers(const MainToolbarConfiguration &configuration)
{
    const MainToolbarConfiguration valid = MainToolbarRegistry::validatedConfiguration(configuration);
    QStringList identifiers;
    for (qsizetype n = 0; n < valid.items.size(); ++n) {
        switch (valid.items.at(n)) {
        // The position keeps the names of several dividers apart. Spaces share one name each, so
        // looking one up by name finds only the first.
        case MainToolbarItemID::divider: identifiers.append(dividerPrefix + QString::number(n)); break;
        case MainToolbarItemID::flexibleSpace: identifiers.append(flexibleSpaceIdentifier); break;
        case MainToolbarItemID::fixedSpace:
            // One fixed space in the configuration becomes five narrow gaps, each fixedSpaceWidth
            // wide.
            for (int i = 0; i < 5; ++i)
                identifiers.append(fixedSpaceIdentifier);
            break;
        default: identifiers.append(identifierFor(valid.items.at(n)));
        }
    }
    return identifiers;
}

std::optional<MainToolbarItemID> QuillsteadToolbarConfigurator::toolbarItemID(const QString &identifier)
{
    // A divider's suffix is a position, not a raw value, so the prefix alone decides. A name with
    // neither prefix yields no id, and the sync loops pass over such items.
    if (identifier.startsWith(dividerPrefix))
        return MainToolbarItemID::divider;
    if (identifier.startsWith(itemPrefix))
        return MainToolbarItemIDs::fromRawValue(identifier.mid(itemPrefix.size()));
    return std::nullopt;
}

Qt::ToolButtonStyle QuillsteadToolbarConfigurator::toolButtonStyle(MainToolbarDisplayMode mode)
{
    switch (mode) {
    case MainToolbarDisplayMode::iconOnly: return Qt::ToolButtonIconOnly;
    case MainToolbarDisplayMode::iconAndText: return Qt::ToolButtonTextUnderIcon;
    case MainToolbarDisplayMode::textOnly: return Qt::ToolButtonTextOnly;
    }
    // Reached only by a value outside the enumeration; the switch covers the named modes.
    return Qt::ToolButtonIconOnly;
}

bool QuillsteadToolbarConfigurator::isInToolbarBand(int y, const QRect &toolbarGeometry)
{
    // The height is a row in window coordinates. A toolbar starting at row 28 and 40 high has its
    // bottom at 67, so rows up to 67 plus contextBandDepth count. Without a usable geometry, as
    // for a hidden toolbar, rows up to 91 count. Rows above the window are for the caller to rule
    // out.
    if (toolbarGeometry.isValid() && toolbarGeometry.height() > 0)
        return y <= toolbarGeometry.bottom() + contextBandDepth;
    return y < 92;
}

QString QuillsteadToolbarConfigurator::bubbleTitle(QuickSettingsPane pane)
{
    switch (pane) {
    case QuickSettingsPane::binder: return QStringLiteral("Binder Quick Settings");
    case QuickSettingsPane::editor: return QStringLiteral("Main Editor Quick Settings");
    case QuickSettingsPane::inspector: return QStringLiteral("Inspector Quick Settings");
    }
    return {};
}

QString QuillsteadToolbarConfigurator::bubbleSymbol(QuickSettingsPane pane)
{
    switch (pane) {
    case QuickSettingsPane::binder: return QStringLiteral("sidebar.left");
    case QuickSettingsPane::editor: return QStringLiteral("doc.text");
    case QuickSettingsPane::inspector: return QStringLiteral("sidebar.right");
    }
    return {};
}

bool QuillsteadToolbarConfigurator::isToolbarItemEnabled(MainToolbarItemID id) const
{
    // Menu items and bubbles stay on whatever the selection, since the entries inside a menu carry
    // their own states.
    switch (id) {
    case MainToolbarItemID::print:
    case MainToolbarItemID::exportPDF:
    case MainToolbarItemID::exportMarkdown:
    case MainToolbarItemID::exportPlainText: return m_stores.appState->selectedNote().has_value();
    case MainToolbarItemID::mainBack: return m_stores.appState->canNavigateMainEditorBack();
    case MainToolbarItemID::mainForward: return m_stores.appState->canNavigateMainEditorForward();
    default: return true;
    }
}

QAction *QuillsteadToolbarConfigurator::action(const QString &identifier) const
{
    if (!m_toolbar)
        return nullptr;
    for (QAction *item : m_toolbar->actions()) {
        if (item->objectName() == identifier)
            return item;
    }
    return nullptr;
}

// Gives an invalid colour when the item is missing or has no recorded tint.
QColor QuillsteadToolbarConfigurator::appliedTint(MainToolbarItemID id) const
{
    const QAction *item = action(identifierFor(id));
    return item ? item->property(tintProperty).value<QColor>() : QColor();
}

ToolbarQuickSettingsBubble *QuillsteadToolbarConfigurator::bubble(QuickSettingsPane pane) const
{
    // Indexed by the pane's numeric value, so the order here must match the order of
    // QuickSettingsPane.
    static const MainToolbarItemID ids[] = {MainToolbarItemID::binderQuickSettings, MainToolbarItemID::editorQuickSettings,
                                            MainToolbarItemID::inspectorQuickSettings};
    auto *item = qobject_cast<QWidgetAction *>(action(identifierFor(ids[int(pane)])));
    // The bubble sits inside a holder widget together with its label, hence the search among the
    // children.
    return item && item->defaultWidget() ? item->defaultWidget()->findChild<ToolbarQuickSettingsBubble *>() : nullptr;
}

void QuillsteadToolbarConfigurator::rebuildToolbarIfNeeded()
{
    const MainToolbarConfiguration &configuration = m_stores.toolbarStore->configuration();
    const QString signature = toolbarSignature(configuration);
    // Selection or navigation changes leave the signature alone, so the items and their widgets
    // survive and only their states are refreshed.
    if (signature == m_appliedToolbarSignature)
        return;
    m_appliedToolbarSignature = signature;
    // A copy of the list is walked, because removing actions changes the toolbar's own. Deleting a
    // widget action also deletes the widget that it hosts.
    const QList<QAction *> old = m_toolbar->actions();
    for (QAction *item : old) {
        m_toolbar->removeAction(item);
        delete item;
    }
    for (const QString &identifier : toolbarIdentifiers(configuration)) {
        for (QAction *item : makeItems(identifier)) {
            m_toolbar->addAction(item);
            // Toolbar buttons are reached by Tab, and a click never takes the
            // keyboard from the editor; spaces, dividers and the holders of
            // hosted buttons take no focus at all.
            if (QWidget *shown = m_toolbar->widgetForAction(item))
                shown->setFocusPolicy(qobject_cast<QAbstractButton *>(shown) ? Qt::TabFocus : Qt::NoFocus);
            if (item->menu()) {
                if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(item))) {
                    // With Qt's default delayed mode a quick click would only trigger the action,
                    // which does nothing for menu items. The arrow is hidden through the style
                    // sheet so that the button looks like the others.
                    button->setPopupMode(QToolButton::InstantPopup);
                    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
                }
            }
        }
    }
    // New items have no final positions until the toolbar has laid them out, so centring waits for
    // a later turn of the event loop.
    scheduleCentring();
}

QList<QAction *> QuillsteadToolbarConfigurator::makeItems(const QString &identifier)
{
    // Spaces are handled first because toolbarItemID is meant for items and dividers.
    if (identifier == flexibleSpaceIdentifier || identifier == fixedSpaceIdentifier)
        return {makeSpaceItem(identifier, identifier == flexibleSpaceIdentifier)};
    const std::optional<MainToolbarItemID> id = toolbarItemID(identifier);
    // makeActionItem dereferences the definition, and this check is what guarantees that there is
    // one.
    if (!id || !MainToolbarRegistry::definition(*id))
        return {};
    switch (*id) {
    case MainToolbarItemID::googleDrive: return {makeGoogleDriveItem(identifier)};
    case MainToolbarItemID::shareExport:
    case MainToolbarItemID::importContent: return {makeMenuItem(identifier, *id)};
    case MainToolbarItemID::divider: return {makeDividerItem(identifier)};
    default: break;
    }
    if (const std::optional<QuickSettingsPane> pane = bubblePane(*id))
        return {bubbleToolbarItem(identifier, *pane)};
    return {makeActionItem(identifier, *id)};
}

// Makes a plain action without an icon; syncToolbarItemAppearance draws it in the same sync.
QAction *QuillsteadToolbarConfigurator::makeActionItem(const QString &identifier, MainToolbarItemID id)
{
    const MainToolbarItemDefinition definition = *MainToolbarRegistry::definition(id);
    auto *item = new QAction(definition.label, m_toolbar);
    item->setObjectName(identifier);
    item->setToolTip(definition.tooltip);
    connect(item, &QAction::triggered, m_target, [target = m_target, id] { target->perform(id); });
    return item;
}

QAction *QuillsteadToolbarConfigurator::makeMenuItem(const QString &identifier, MainToolbarItemID id)
{
    QAction *item = makeActionItem(identifier, id);
    // The menu opens on press; the item itself posts nothing.
    disconnect(item, &QAction::triggered, nullptr, nullptr);
    QMenu *menu = id == MainToolbarItemID::importContent ? m_menus->buildImportMenu(m_toolbar)
                                                         : m_menus->buildShareExportMenu(m_toolbar);
    // rebuildToolbarIfNeeded looks for this menu to choose the popup mode, so it has to be set
    // here even though syncMenus puts a newer one in its place.
    item->setMenu(menu);
    (id == MainToolbarItemID::importContent ? m_importMenu : m_shareExportMenu) = menu;
    return item;
}

QAction *QuillsteadToolbarConfigurator::makeDividerItem(const QString &identifier)
{
    auto *item = new QWidgetAction(m_toolbar);
    item->setObjectName(identifier);
    item->setText(QStringLiteral("Divider"));
    item->setToolTip(QStringLiteral("Toolbar divider"));
    auto *line = new QFrame;
    line->setFixedSize(1, 22);
    line->setToolTip(QStringLiteral("Toolbar divider"));
    line->setAccessibleName(QStringLiteral("Divider"));
    line->setStyleSheet(QStringLiteral("background: rgba(128, 128, 128, 140);"));
    // The action takes ownership of the line, which is why it is created without a parent.
    item->setDefaultWidget(line);
    return item;
}

QAction *QuillsteadToolbarConfigurator::makeSpaceItem(const QString &identifier, bool flexible)
{
    auto *item = new QWidgetAction(m_toolbar);
    item->setObjectName(identifier);
    auto *gap = new QWidget;
    gap->setAccessibleName(flexible ? QStringLiteral("Flexible Space") : QStringLiteral("Space"));
    // Flexible gaps share the width left over. centreEditorBubble may later fix the width of those
    // before the editor bubble.
    if (flexible)
        gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
        gap->setFixedWidth(fixedSpaceWidth);
    item->setDefaultWidget(gap);
    return item;
}

QAction *QuillsteadToolbarConfigurator::bubbleToolbarItem(const QString &identifier, QuickSettingsPane pane)
{
    auto *item = new QWidgetAction(m_toolbar);
    item->setObjectName(identifier);
    item->setText(bubbleTitle(pane));
    item->setToolTip(bubbleTitle(pane));
    // The bubble, with its title beneath it when the toolbar shows labels.
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *shown = new ToolbarQuickSettingsBubble(bubbleTitle(pane), bubbleSymbol(pane), holder);
    column->addWidget(shown, 0, Qt::AlignHCenter);
    auto *label = new QLabel(bubbleTitle(pane), holder);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    // Decided once, at build time. A change of display mode changes the signature and so builds a
    // new bubble.
    label->setVisible(m_toolbar->toolButtonStyle() != Qt::ToolButtonIconOnly);
    column->addWidget(label);
    // The click only asks the controller to toggle. The bubble's open look follows from
    // openPaneChanged and the sync that it schedules, so it also follows changes made elsewhere.
    connect(shown, &QAbstractButton::clicked, this, [this, pane] {
        if (m_stores.quickSettings)
            m_stores.quickSettings->togglePane(pane);
    });
    // The overflow menu's entry does what a click does.
    connect(item, &QAction::triggered, shown, &QAbstractButton::click);
    // Remembered because this is the bubble that centreEditorBubble keeps in the middle of the
    // window.
    if (pane == QuickSettingsPane::editor)
        m_editorBubble = shown;
    item->setDefaultWidget(holder);
    return item;
}

QAction *QuillsteadToolbarConfigurator::makeGoogleDriveItem(const QString &identifier)
{
    auto *item = new QWidgetAction(m_toolbar);
    item->setObjectName(identifier);
    item->setText(QStringLiteral("Google Drive"));
    item->setToolTip(QStringLiteral("Google Drive import and export"));
    auto *button = new MenuToolbarButton(itemIcon(QStringLiteral("externaldrive.connected.to.line.below"), QColor()));
    button->setToolTip(item->toolTip());
    button->setAccessibleName(item->text());
    QPointer<QuillsteadToolbarConfigurator> self(this);
    // The menu is built on each press and deletes itself on closing, so menus do not pile up under
    // the button. The guarded pointer covers a press that comes after the configurator is gone.
    button->setMenuProvider([self, button]() -> QMenu * {
        if (!self)
            return nullptr;
        auto *menu = self->m_menus->buildGoogleDriveMenu(button);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        return menu;
    });
    item->setDefaultWidget(button);
    m_googleDriveButton = button;
    return item;
}

void QuillsteadToolbarConfigurator::syncToolbarItemEnabledStates()
{
    for (QAction *item : m_toolbar->actions()) {
        const std::optional<MainToolbarItemID> id = toolbarItemID(item->objectName());
        if (!id)
            continue;
        const bool enabled = isToolbarItemEnabled(*id);
        item->setEnabled(enabled);
        // A hosted widget gets the same state as its action, so the bubble or button greys out
        // with it.
        if (auto *widgetItem = qobject_cast<QWidgetAction *>(item); widgetItem && widgetItem->defaultWidget())
            widgetItem->defaultWidget()->setEnabled(enabled);
    }
}

QColor QuillsteadToolbarConfigurator::chromeTint() const
{
    return chromeIconTint(QColor());
}

QIcon QuillsteadToolbarConfigurator::itemIcon(const QString &symbol, const QColor &tint) const
{
    // A template icon takes the toolbar's text colour.
    const QColor colour = tint.isValid() ? tint
                                         : (m_toolbar ? m_toolbar->palette() : QApplication::palette()).color(QPalette::ButtonText);
    return SystemSymbolIcons::tintedIcon(symbol, colour);
}

void QuillsteadToolbarConfigurator::syncToolbarItemAppearance()
{
    const QColor chrome = chromeTint();
    const bool teleprompterActive = m_stores.teleprompter && m_stores.teleprompter->isActive();
    for (QAction *item : m_toolbar->actions()) {
        const std::optional<MainToolbarItemID> id = toolbarItemID(item->objectName());
        if (!id)
            continue;
        const std::optional<MainToolbarItemDefinition> definition = MainToolbarRegistry::definition(*id);
        // Structure items such as dividers have no symbol to draw.
        if (!definition || definition->isStructure)
            continue;
        const bool active = (*id == MainToolbarItemID::dictation && m_target->isDictationActive())
                            || (*id == MainToolbarItemID::teleprompter && teleprompterActive);
        // The green is fitted to the toolbar's window colour so that it keeps the minimum contrast
        // for icons on light and dark themes alike.
        const QColor tint = active ? SignalColors::readableOn(activeToolbarIconColor(), SignalColors::window(m_toolbar->palette()),
                                                              ColorContrast::iconMinimum)
                                   : chrome;
        // The icon test is needed besides the tint test: a new item has no stored tint, which
        // reads as an invalid colour and would equal an invalid chrome tint, leaving the item
        // blank.
        if (item->property(tintProperty).value<QColor>() != tint || item->icon().isNull()) {
            item->setIcon(itemIcon(definition->systemImage, tint));
            item->setProperty(tintProperty, tint);
        }
        // A hosted button does not take its picture from the action, so its icon is set separately
        // and always with the chrome tint.
        if (auto *widgetItem = qobject_cast<QWidgetAction *>(item)) {
            if (auto *button = qobject_cast<MenuToolbarButton *>(widgetItem->defaultWidget()))
                button->setIcon(itemIcon(definition->systemImage, chrome));
        }
    }
}

// Resizes and moves arrive in bursts while a window is dragged; the flag folds them into one
// queued centring, as in scheduleSync.
void QuillsteadToolbarConfigurator::scheduleCentring()
{
    if (m_centringScheduled)
        return;
    m_centringScheduled = true;
    QMetaObject::invokeMethod(this, [this] {
        m_centringScheduled = false;
        centreEditorBubble();
    }, Qt::QueuedConnection);
}

// Centres the editor bubble on the window, not on the toolbar's free space, by fixing the total
// width of the flexible gaps before it. This needs a visible bubble and at least one flexible gap
// on each side; otherwise the gaps go back to sharing the space evenly by layout.
void QuillsteadToolbarConfigurator::centreEditorBubble()
{
    if (!m_toolbar || !m_hostWindow)
        return;
    const QList<QAction *> items = m_toolbar->actions();
    const QString editorIdentifier = identifierFor(MainToolbarItemID::editorQuickSettings);
    // Stays at -1 when the editor item is not in the toolbar. Every gap then counts as after, the
    // list before is empty, and the gaps are simply let go.
    qsizetype bubbleIndex = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i)->objectName() == editorIdentifier)
            bubbleIndex = i;
    }
    QList<QWidget *> before;
    QList<QWidget *> after;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i)->objectName() != flexibleSpaceIdentifier)
            continue;
        // The cast holds because only makeSpaceItem makes actions with this name, and it makes
        // widget actions.
        QWidget *gap = static_cast<QWidgetAction *>(items.at(i))->defaultWidget();
        (bubbleIndex >= 0 && i < bubbleIndex ? before : after).append(gap);
    }
    const auto expand = [](QWidget *gap) {
        // Widths are touched only when they differ. A changed width can move the bubble's holder,
        // which schedules another centring, and this lets the sequence come to rest.
        if (gap->minimumWidth() != 0 || gap->maximumWidth() != QWIDGETSIZE_MAX) {
            gap->setMinimumWidth(0);
            gap->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    };
    ToolbarQuickSettingsBubble *centred = m_editorBubble;
    if (!centred || !centred->isVisible() || before.isEmpty() || after.isEmpty()) {
        for (QWidget *gap : before + after)
            expand(gap);
        return;
    }
    // In a window 1000 wide with the toolbar at its left edge the wanted centre is 500. A bubble
    // centred at 460 gives a delta of 40, so gaps totalling 100 before it grow to 140 and those
    // after it lose 40.
    const int desired = m_toolbar->mapFrom(m_hostWindow, QPoint(m_hostWindow->width() / 2, 0)).x();
    const int delta = desired - centred->mapTo(m_toolbar, QPoint(centred->width() / 2, 0)).x();
    int beforeTotal = 0;
    for (QWidget *gap : before)
        beforeTotal += gap->width();
    int afterTotal = 0;
    for (QWidget *gap : after)
        afterTotal += gap->width();
    const int newBefore = beforeTotal + delta;
    // Neither side can shrink below nothing. With 100 before the bubble and a delta of -120 the
    // new total would be -20, so exact centring is given up and the gaps are released.
    if (newBefore < 0 || afterTotal - delta < 0) {
        for (QWidget *gap : before + after)
            expand(gap);
        return;
    }
    // The gaps before are sized; those after take what is left.
    for (qsizetype i = 0; i < before.size(); ++i) {
        // The remainder goes one pixel each to the first gaps, so the shares add up exactly: 141
        // over two gaps gives 71 and 70.
        const int share = int(newBefore / before.size() + (i < newBefore % before.size() ? 1 : 0));
        if (before.at(i)->minimumWidth() != share || before.at(i)->maximumWidth() != share)
            before.at(i)->setFixedWidth(share);
    }
    for (QWidget *gap : after)
        expand(gap);
}

bool QuillsteadToolbarConfigurator::eventFilter(QObject *watched, QEvent *event)
{
    // Installed on the application: every event passes here, so test the type first.
    const QEvent::Type type = event->type();
    // The toolbar's layout moves the bubble's holder, not the bubble inside it, so the holder is
    // the widget to watch.
    if ((type == QEvent::Resize && watched == m_toolbar)
        || ((type == QEvent::Move || type == QEvent::Show) && m_editorBubble && watched == m_editorBubble->parentWidget()))
        scheduleCentring();
    // The green of an item that is on is read on the toolbar of the moment.
    if (type == QEvent::PaletteChange && watched == m_toolbar)
        scheduleSync();
    if (contextMenuRequested(watched, event))
        return true;
    return QObject::eventFilter(watched, event);
}

// Returns true when the event was a menu request that belongs to the toolbar, which stops it from
// reaching the widget under the pointer. A right press on a toolbar button therefore opens this
// menu and not the button's own.
bool QuillsteadToolbarConfigurator::contextMenuRequested(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (!press && event->type() != QEvent::ContextMenu)
        return false;
    if (!m_toolbar || !m_hostWindow || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // Menus, dialogs and other top-level windows have a window of their own, so their events pass
    // untouched.
    if (widget->window() != m_hostWindow)
        return false;
    QPoint global;
    if (press) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A left press with the Meta key held counts as a right press.
        const bool asks = mouse->button() == Qt::RightButton
                          || (mouse->button() == Qt::LeftButton && mouse->modifiers().testFlag(Qt::MetaModifier));
        if (!asks)
            return false;
        global = mouse->globalPosition().toPoint();
    } else {
        const auto *request = static_cast<QContextMenuEvent *>(event);
        if (request->reason() == QContextMenuEvent::Keyboard) {
            // The Menu key asks for the menu of the control with the keyboard:
            // a toolbar control's opens under it, any other's is its own.
            if (widget != m_toolbar && !m_toolbar->isAncestorOf(widget))
                return false;
            showToolbarContextMenu(widget->mapToGlobal(QPoint(0, widget->height())));
            return true;
        }
        global = request->globalPos();
    }
    // The toolbar is a child of the host, so its geometry and this point share the window's
    // coordinates. The rectangle test also rules out points above or beside the window, which the
    // band test would not.
    const QPoint inWindow = m_hostWindow->mapFromGlobal(global);
    if (!m_hostWindow->rect().contains(inWindow)
        || !isInToolbarBand(inWindow.y(), m_toolbar->isVisible() ? m_toolbar->geometry() : QRect()))
        return false;
    // The press shows the menu; the context-menu event that follows it is
    // swallowed, so neither Qt's toolbar menu nor a pane's menu opens too.
    if (press)
        showToolbarContextMenu(global);
    return true;
}

void QuillsteadToolbarConfigurator::showToolbarContextMenu(const QPoint &globalPosition)
{
    if (!m_hostWindow)
        return;
    // Any earlier menu is removed first, so at most one context menu exists.
    delete m_contextMenu;
    QMenu *menu = m_menus->buildToolbarContextMenu(m_hostWindow);
    // popup returns while the menu is still open, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_contextMenu = menu;
    menu->popup(globalPosition);
}

void QuillsteadToolbarConfigurator::presentCustomizationSheet()
{
    if (!m_hostWindow)
        return;
    // A second request brings the open sheet forward. A new one would take the half-edited
    // configuration as its original and put that back on Cancel.
    if (m_sheet) {
        m_sheet->raise();
        m_sheet->activateWindow();
        return;
    }
    m_sheet = new MainToolbarCustomizationView(*m_stores.toolbarStore, m_hostWindow);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    // open shows the sheet window-modally and returns at once. Its edits reach the toolbar through
    // the store's configurationChanged signal, like any other change of configuration.
    m_sheet->open();
}
