/*
 * Lays a settings panel over its parent widget and keeps the edited values in one Values struct.
 * Panel edits of those values arrive through bindings that call edit(), which stores the change,
 * refreshes the panel and emits valuesEdited(); setValues() brings values in from the host without
 * that signal. The panel lives from one show to the next program-made hide, while the chooser
 * layer is made once and stays. Closing is a request: dismissAll() emits dismissed(), and the host
 * does the hiding.
 */
#include "WindowLocalEditorQuickSettingsOverlay.h"

#include "Platform/MainThread.h"
#include "Platform/Widgets/FocusChain.h"
#include "Platform/Widgets/KeyboardReturn.h"
#include "Platform/UserDefaults.h"
#include "State/Panes/PaneNavigationEntry.h"
#include "Views/QuickSettings/PaneQuickSettingsPanel.h"
#include "Views/Window/Layout/EditorChooserLayer.h"
#include "Views/QuickSettings/QuickSettingsPreferenceBindings.h"

#include <QEvent>
#include <QMouseEvent>
#include <QShortcut>

#include <algorithm>
#include <cmath>

double WindowLocalEditorQuickSettingsOverlay::panelWidth(double layerWidth)
{
    // A layer 400 wide gives 208, raised to 300; 800 gives 416; 1200 gives 624, cut to 520.
    return std::clamp(0.52 * layerWidth, 300.0, 520.0);
}

WindowLocalEditorQuickSettingsOverlay::Values WindowLocalEditorQuickSettingsOverlay::applyingPreset(Values values,
                                                                                                  qint64 index)
{
    // The values come in as a copy, so for an index outside the list the caller gets them back
    // equal, which edit() treats as no change.
    if (index < 0 || index >= values.presetCollection.presets.size())
        return values;
    const PaneAppearancePreset &preset = values.presetCollection.presets.at(index);
    values.presetCollection.activeIndex = index;
    values.quillEnabled = preset.quillGlassEnabled;
    values.quillStrength = preset.quillStrength;
    values.backgroundColor = preset.backgroundColor;
    return values;
}

WindowLocalEditorQuickSettingsOverlay::WindowLocalEditorQuickSettingsOverlay(AppState *appState, Options options,
                                                                             QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("WindowLocalEditorQuickSettingsOverlay"));
    setAccessibleName(QStringLiteral("Editor Quick Settings"));
    // An explicit hide keeps Qt from showing this child along with its parent.
    hide();
    // The parent is used without a check here, so it must not be null. The filter is how the layer
    // learns of the parent's resizes.
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    // A popover: the keyboard goes in with it, and back out when it closes.
    KeyboardReturn::keepFor(this);
    m_chooserLayer = new EditorChooserLayer(appState, this);
    connect(m_chooserLayer, &EditorChooserLayer::entryChosen, this,
            &WindowLocalEditorQuickSettingsOverlay::openEditorEntry);
    // Escape closes an open chooser, else the layer, as a click beside them
    // does; only while the layer is up.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, [this] {
        if (openChooser())
            dismissChooser();
        else
            dismissAll();
    });
    // The Desktop Shield is shared: another window may switch it.
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        // Outside a show there is no panel to refresh; the next one is built from the values of
        // that time.
        if (m_panel && key.startsWith(QLatin1String("settings.appearance.")))
            m_panel->refresh();
    });
}

WindowLocalEditorQuickSettingsOverlay::~WindowLocalEditorQuickSettingsOverlay() = default;

void WindowLocalEditorQuickSettingsOverlay::setValues(const Values &values)
{
    // Equal values stop here. Changed ones refresh the panel but emit nothing, so a host that
    // passes its own values in gets no echo.
    if (m_values == values)
        return;
    m_values = values;
    if (m_panel)
        m_panel->refresh();
}

void WindowLocalEditorQuickSettingsOverlay::applyPreset(qint64 index)
{
    edit([index](Values &values) { values = applyingPreset(values, index); });
}

void WindowLocalEditorQuickSettingsOverlay::edit(const std::function<void(Values &)> &change)
{
    assertMainThread();
    // The change works on a copy, so it can be compared with the old values, and an edit that
    // alters nothing emits no signal. m_values is replaced before the refresh, because the panel's
    // bindings read from it.
    Values edited = m_values;
    change(edited);
    if (edited == m_values)
        return;
    m_values = edited;
    if (m_panel)
        m_panel->refresh();
    emit valuesEdited(m_values);
}

void WindowLocalEditorQuickSettingsOverlay::buildPanel()
{
    namespace Bindings = QuickSettingsPreferenceBindings;
    // One member of the window's values, read and edited through the layer.
    const auto member = [this](auto Values::*field) {
        using T = std::remove_reference_t<decltype(m_values.*field)>;
        // The getter reads m_values at each call, so a refresh sees the latest value. The setter
        // goes through edit() and so also reaches the host.
        return QuickSettingsBinding<T>{[this, field] { return m_values.*field; },
                                       [this, field](const T &value) { edit([&](Values &v) { v.*field = value; }); }};
    };
    PaneQuickSettingsPanel::Inputs inputs;
    inputs.pane = QuickSettingsPane::editor;
    inputs.presetCollection = member(&Values::presetCollection);
    inputs.shieldEnabled = member(&Values::shieldEnabled);
    inputs.shieldStrength = member(&Values::shieldStrength);
    // These two are not members of Values, so changing them does not pass through edit() or emit
    // valuesEdited().
    inputs.deskMatEnabled = Bindings::deskMatEnabled();
    inputs.deskMatStrength = Bindings::deskMatStrength();
    inputs.quillEnabled = member(&Values::quillEnabled);
    inputs.quillStrength = member(&Values::quillStrength);
    inputs.backgroundColor = member(&Values::backgroundColor);
    inputs.paneLocked = member(&Values::paneLocked);
    inputs.cursorColor = member(&Values::cursorColor);
    // Without import buttons the callback stays empty.
    if (m_options.showImportButtons)
        inputs.onEditorImportLaunch = [this](EditorQuickImportKind kind) { launchEditorChooser(kind); };
    inputs.onPresetApply = [this](qint64 index) { applyPreset(index); };
    inputs.swatches = PaneQuickSettingsPanel::defaultSwatches();
    m_panel = new PaneQuickSettingsPanel(std::move(inputs), this);
    m_panel->show();
    // The panel is a newer child than the chooser layer and would otherwise be stacked above it,
    // covering an open chooser.
    m_chooserLayer->raise();
    placePanel();
}

void WindowLocalEditorQuickSettingsOverlay::placePanel()
{
    if (!m_panel)
        return;
    // The width is settled first because the height may depend on it. A layer 801 wide gives
    // 416.52, rounded to 417, and the panel starts at x = (801 - 417) / 2 = 192.
    const int panelWidth = int(std::lround(WindowLocalEditorQuickSettingsOverlay::panelWidth(width())));
    const int panelHeight = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(panelWidth)
                                                         : m_panel->sizeHint().height();
    m_panel->setGeometry((width() - panelWidth) / 2, panelTopPadding, panelWidth, panelHeight);
}

void WindowLocalEditorQuickSettingsOverlay::launchEditorChooser(EditorQuickImportKind kind)
{
    // Checked here too, since this method is public and can be called without the panel's
    // launchers.
    if (m_options.showImportButtons)
        m_chooserLayer->launch(kind);
}

void WindowLocalEditorQuickSettingsOverlay::dismissChooser()
{
    m_chooserLayer->dismiss();
}

void WindowLocalEditorQuickSettingsOverlay::dismissAll()
{
    dismissChooser();
    emit dismissed();
}

void WindowLocalEditorQuickSettingsOverlay::openEditorEntry(const PaneNavigationEntry &entry)
{
    // The layer asks to be closed before the entry is handed on, so a directly connected host has
    // handled dismissed() by the time onOpenEntry runs.
    dismissAll();
    if (m_options.onOpenEntry)
        m_options.onOpenEntry(entry);
}

std::optional<EditorQuickImportKind> WindowLocalEditorQuickSettingsOverlay::openChooser() const
{
    return m_chooserLayer->openKind();
}

PaneChooserCard *WindowLocalEditorQuickSettingsOverlay::chooser() const
{
    return m_chooserLayer->chooser();
}

bool WindowLocalEditorQuickSettingsOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // The parent already has its new size when this event arrives. The event is passed on rather
    // than consumed, so the parent still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placePanel();
    }
    return QWidget::eventFilter(watched, event);
}

void WindowLocalEditorQuickSettingsOverlay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A fresh panel each time the layer shows: no preset draft survives it.
    if (!m_panel)
        buildPanel();
    // A spontaneous show comes from the window system, such as a restored window, and must not
    // move the keyboard focus.
    if (!event->spontaneous())
        FocusChain::moveWithin(m_panel, true);
}

void WindowLocalEditorQuickSettingsOverlay::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // When the window system hides the window, as on minimising, the panel and any open chooser
    // stay for its return.
    if (event->spontaneous())
        return;
    // The pointer is cleared after the delete because showEvent() builds a new panel only when it
    // is null, and other methods test it before use.
    m_chooserLayer->dismiss();
    delete m_panel;
    m_panel = nullptr;
}

void WindowLocalEditorQuickSettingsOverlay::mousePressEvent(QMouseEvent *event)
{
    // Presses that no child has taken arrive here; accepting them keeps them from going on to the
    // window beneath.
    event->accept();
    dismissAll();
}
