/*
 * Follows the controller's open pane with at most one panel, and hosts the layer that shows the
 * editor's choosers. Requests to close the panel only clear the controller's open pane; its signal
 * then brings syncPanel round to delete the panel and update hit testing. Preset and preference
 * changes refresh the panel in place, and width changes or a resize move it. Launches from the
 * panel and from the notification meet in launchEditorChooser, and a chosen entry comes back
 * through openEditorEntry.
 */
#include "QuickSettingsOverlay.h"

#include "Platform/MainThread.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/Widgets/FocusChain.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "State/Panes/PaneNavigationEntry.h"
#include "State/QuickSettings/QuickSettingsController.h"
#include "State/Panes/SplitPaneLayoutModel.h"
#include "Views/QuickSettings/PaneQuickSettingsPanel.h"
#include "Views/Window/Layout/EditorChooserLayer.h"
#include "Views/QuickSettings/QuickSettingsPreferenceBindings.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QShortcut>

#include <algorithm>
#include <cmath>

namespace {
constexpr int panelTopPadding = 8;
}

// For an overlay of 1000 with stored widths 0 and 300, the binder falls back to 240, the inspector
// keeps 300 and the editor gets 460. At 600 with 200 on each side, the editor's floor of 320 wins
// and the columns add up to 720, past the overlay's edge.
QuickSettingsOverlay::ColumnWidths QuickSettingsOverlay::columnWidths(double overlayWidth, double binderWidth,
                                                                      double inspectorWidth)
{
    const double width = std::max(overlayWidth, 1.0);
    const auto side = [width](double stored) { return stored > 1 ? stored : 0.24 * width; };
    ColumnWidths widths;
    widths.binder = side(binderWidth);
    widths.inspector = side(inspectorWidth);
    widths.editor = std::max(width - widths.binder - widths.inspector, 320.0);
    return widths;
}

double QuickSettingsOverlay::panelWidth(double columnWidth)
{
    return std::max(columnWidth - 16, 220.0);
}

EditorQuickImportKind QuickSettingsOverlay::importKind(const QVariantMap &userInfo)
{
    const QVariant kind = userInfo.value(AppCommandEvents::UserInfoKey::kind);
    // Checking the type first keeps values that QVariant could convert to text, such as a byte
    // array, from being matched. A missing key yields an invalid variant and falls through too.
    if (kind.typeId() == QMetaType::QString) {
        const QString text = kind.toString();
        if (text == QLatin1String("clipboard"))
            return EditorQuickImportKind::clipboard;
        if (text == QLatin1String("pdf"))
            return EditorQuickImportKind::pdf;
    }
    return EditorQuickImportKind::file;
}

QuickSettingsOverlay::QuickSettingsOverlay(AppState *appState, SplitPaneLayoutModel *paneLayout,
                                           QuickSettingsController *quickSettings, QWidget *parent)
    : QWidget(parent), m_appState(appState), m_paneLayout(paneLayout), m_quickSettings(quickSettings)
{
    assertMainThread();
    setObjectName(QStringLiteral("QuickSettingsOverlay"));
    setAccessibleName(QStringLiteral("Quick Settings"));
    m_chooserLayer = new EditorChooserLayer(appState, this);
    connect(m_chooserLayer, &EditorChooserLayer::entryChosen, this, &QuickSettingsOverlay::openEditorEntry);
    connect(m_chooserLayer, &EditorChooserLayer::openKindChanged, this, &QuickSettingsOverlay::updateHitTesting);
    // Escape closes what is open, as a click beside it does; armed only then,
    // so the window's other controls keep their own Escape.
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_escape->setEnabled(false);
    connect(m_escape, &QShortcut::activated, this, [this] {
        // The chooser goes first: with both open, one press closes it and a second closes the
        // panel.
        if (isEditorChooserOpen())
            dismissEditorChooser();
        else if (m_quickSettings)
            m_quickSettings->setOpenPane(std::nullopt);
    });

    connect(quickSettings, &QuickSettingsController::openPaneChanged, this, &QuickSettingsOverlay::syncPanel);
    for (auto signal : {&QuickSettingsController::binderPresetsChanged, &QuickSettingsController::editorPresetsChanged,
                        &QuickSettingsController::inspectorPresetsChanged})
        connect(quickSettings, signal, this, &QuickSettingsOverlay::refreshPanel);
    connect(paneLayout, &SplitPaneLayoutModel::binderWidthChanged, this, &QuickSettingsOverlay::placePanel);
    connect(paneLayout, &SplitPaneLayoutModel::inspectorWidthChanged, this, &QuickSettingsOverlay::placePanel);
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (QuickSettingsPreferenceBindings::isBoundKey(key))
            refreshPanel();
    });
    NotificationCenter::defaultCenter().addObserver(AppCommandEvents::openEditorImport, this,
                                                    [this](const Notification &post) {
        launchEditorChooser(importKind(post.userInfo));
    });
    // Catches up with a pane that was open before the signals were connected, and otherwise sets
    // the closed state, in which clicks pass through. It uses m_chooserLayer and m_escape, so both
    // must exist by now.
    syncPanel();
}

QuickSettingsOverlay::~QuickSettingsOverlay() = default;

void QuickSettingsOverlay::setOnOpenEditorEntry(std::function<void(const PaneNavigationEntry &)> callback)
{
    m_onOpenEditorEntry = std::move(callback);
}

// Left edges come from adding up widths: at 1000 wide with no stored widths, the binder starts at
// 0, the editor at 240 with a width of 520, and the inspector at 760. Without a layout model the
// zeros passed in select the same 24% fallback.
QRect QuickSettingsOverlay::columnRect(QuickSettingsPane pane) const
{
    const ColumnWidths widths = columnWidths(width(), m_paneLayout ? m_paneLayout->binderWidth() : 0,
                                             m_paneLayout ? m_paneLayout->inspectorWidth() : 0);
    double left = 0;
    double columnWidth = widths.binder;
    if (pane != QuickSettingsPane::binder) {
        left = widths.binder;
        columnWidth = widths.editor;
    }
    if (pane == QuickSettingsPane::inspector) {
        left += widths.editor;
        columnWidth = widths.inspector;
    }
    return QRectF(left, 0, columnWidth, height()).toRect();
}

void QuickSettingsOverlay::syncPanel()
{
    const std::optional<QuickSettingsPane> open = m_quickSettings ? m_quickSettings->openPane() : std::nullopt;
    // Recorded only when going from no panel to one, so switching panes keeps the widget from
    // before the first panel rather than one inside the panel about to be deleted.
    if (!m_panel && open)
        m_keyboardBeforePanel = QApplication::focusWidget();
    // A repeated signal for the same pane leaves the panel and its draft alone.
    if (open != m_panelPane || !open) {
        const QWidget *focus = QApplication::focusWidget();
        // Must be worked out before the delete, while the focus widget can still be found inside
        // the panel. Having no focus widget at all counts as the panel's, so the keyboard can
        // still be handed back.
        const bool panelHadKeyboard = !focus || (m_panel && m_panel->isAncestorOf(focus));
        // A fresh panel each time: a preset draft never outlives its panel.
        delete m_panel;
        m_panel = nullptr;
        m_panelPane = open;
        // Focus the user has moved elsewhere is left there, and the QPointer is null if the
        // remembered widget has since been destroyed.
        if (!open && panelHadKeyboard && m_keyboardBeforePanel && m_keyboardBeforePanel->isVisible())
            m_keyboardBeforePanel->setFocus(Qt::OtherFocusReason);
    }
    if (open && !m_panel) {
        namespace Bindings = QuickSettingsPreferenceBindings;
        const QuickSettingsPane pane = *open;
        PaneQuickSettingsPanel::Inputs inputs;
        inputs.pane = pane;
        // The pane is captured by value, so these callbacks keep addressing the pane this panel
        // was built for even after the controller's open pane changes.
        inputs.presetCollection = {[this, pane] { return m_quickSettings->presetCollection(pane); },
                                   [this, pane](const PanePresetCollection &collection) {
                                       m_quickSettings->updatePresetCollection(collection, pane);
                                   }};
        inputs.shieldEnabled = Bindings::shieldEnabled();
        inputs.shieldStrength = Bindings::shieldStrength();
        inputs.deskMatEnabled = Bindings::deskMatEnabled();
        inputs.deskMatStrength = Bindings::deskMatStrength();
        inputs.quillEnabled = Bindings::quillEnabled(pane);
        inputs.quillStrength = Bindings::quillStrength(pane);
        inputs.backgroundColor = Bindings::backgroundColor(pane);
        inputs.paneLocked = Bindings::paneLocked(pane);
        if (pane == QuickSettingsPane::editor) {
            inputs.cursorColor = Bindings::editorCursorColor(QGuiApplication::palette().color(QPalette::Text));
            inputs.onEditorImportLaunch = [this](EditorQuickImportKind kind) { launchEditorChooser(kind); };
        }
        inputs.onPresetApply = [this, pane](qint64 index) { m_quickSettings->applyPreset(index, pane); };
        inputs.swatches = PaneQuickSettingsPanel::defaultSwatches();
        m_panel = new PaneQuickSettingsPanel(std::move(inputs), this);
        m_panel->show();
        // A new child widget is stacked above its siblings, so the chooser layer has to be lifted
        // back over the panel.
        m_chooserLayer->raise();
        // A popover: the keyboard goes in with it, and back out when it closes.
        FocusChain::moveWithin(m_panel, true);
    }
    placePanel();
    updateHitTesting();
}

void QuickSettingsOverlay::refreshPanel()
{
    if (m_panel)
        m_panel->refresh();
}

void QuickSettingsOverlay::placePanel()
{
    if (!m_panel || !m_panelPane)
        return;
    const QRect column = columnRect(*m_panelPane);
    const int panelWidth = int(std::lround(QuickSettingsOverlay::panelWidth(column.width())));
    const int panelHeight = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(panelWidth)
                                                         : m_panel->sizeHint().height();
    // A 240-wide column gives a 224 card and a margin of 8. In a column of 200 the card keeps its
    // 220 minimum, the margin is -10 and the card overhangs both sides equally.
    const int left = column.x() + (column.width() - panelWidth) / 2;
    m_panel->setGeometry(left, panelTopPadding, panelWidth, panelHeight);
}

void QuickSettingsOverlay::launchEditorChooser(EditorQuickImportKind kind)
{
    m_chooserLayer->launch(kind);
}

void QuickSettingsOverlay::dismissEditorChooser()
{
    m_chooserLayer->dismiss();
}

bool QuickSettingsOverlay::isEditorChooserOpen() const
{
    return m_chooserLayer->openKind().has_value();
}

std::optional<EditorQuickImportKind> QuickSettingsOverlay::openChooser() const
{
    return m_chooserLayer->openKind();
}

PaneChooserCard *QuickSettingsOverlay::chooser() const
{
    return m_chooserLayer->chooser();
}

// Closes the chooser and asks for the panel to close before opening anything. The entry is read
// after that, so the reference must not belong to something that closing destroys.
void QuickSettingsOverlay::openEditorEntry(const PaneNavigationEntry &entry)
{
    dismissEditorChooser();
    if (m_quickSettings)
        m_quickSettings->setOpenPane(std::nullopt);
    if (m_onOpenEditorEntry) {
        m_onOpenEditorEntry(entry);
        return;
    }
    // Without a callback, entries that are not files open nothing.
    if (entry.isFile() && m_appState)
        m_appState->openNote(entry.note().id);
}

void QuickSettingsOverlay::updateHitTesting()
{
    const bool active = isEditorChooserOpen() || (m_quickSettings && m_quickSettings->openPane());
    // The attribute covers child widgets too, so it has to be cleared before the panel or the
    // chooser can take clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents, !active);
    m_escape->setEnabled(active);
}

void QuickSettingsOverlay::mousePressEvent(QMouseEvent *event)
{
    // A column's backdrop: outside the open panel, it closes.
    event->accept();
    if (m_quickSettings && m_quickSettings->openPane())
        m_quickSettings->setOpenPane(std::nullopt);
}

void QuickSettingsOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The fallback side widths and the editor's share depend on the overlay's width.
    placePanel();
}
