/*
 * Assembles the card and keeps its widgets, the host's bindings and an optional preset draft in
 * step. A user action writes through a binding or into the draft, and refresh() reads the values
 * back, with the shield sliders and the lock switch silenced so that showing a value there does
 * not count as an edit. The draft acts as the shared switch: while it is set, the quill and
 * background controls work on it instead of the pane, until it is saved or cleared. Separately,
 * event() and eventFilter() lead to fitHeight(), which sizes the card by hand.
 */
#include "PaneQuickSettingsPanel.h"

#include "PaneAppearanceControls.h"
#include "PanePresetEditorCard.h"
#include "PanePresetsRow.h"
#include "QuickSettingsDisplay.h"
#include "QuickSettingsSwitch.h"
#include "QuickSettingsThemePicker.h"
#include "ShieldQuickTogglePill.h"

#include "Platform/MainThread.h"
#include "Platform/SemanticFont.h"
#include "State/Appearance/AppearanceThemeLibrary.h"
#include "State/QuickSettings/QuickSettingsDefaults.h"
#include "Utilities/Painting/QuillPaneChrome.h"
#include "Views/Window/Inspector/InspectorCards.h"
#include "Views/Window/PaneFileLauncher/PaneLauncherBubble.h"
#include "Platform/Widgets/FocusChain.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

using InspectorCards::Tone;

namespace {

// A hairline across the card at a quarter of the text colour's strength.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor line = palette().color(QPalette::WindowText);
        line.setAlphaF(0.25f * 0.5f);
        painter.fillRect(rect(), line);
    }
};

const QString desktopOnHelp = QStringLiteral("Desktop Shield On");
const QString desktopOffHelp = QStringLiteral("Desktop Shield Off");
const QString workspaceOnHelp = QStringLiteral("Workspace Shield On");
const QString workspaceOffHelp = QStringLiteral("Workspace Shield Off");

} // namespace

QList<CodableRGBAColor> PaneQuickSettingsPanel::defaultSwatches()
{
    using namespace QuickSettingsDefaults;
    return {pitchBlack(), paperWhite(), neutralGray(), warmTan(), amber(), coolBlue()};
}

QString PaneQuickSettingsPanel::title(QuickSettingsPane pane)
{
    switch (pane) {
    case QuickSettingsPane::binder:
        return tr("Binder Quick Settings");
    case QuickSettingsPane::editor:
        return tr("Main Editor Quick Settings");
    case QuickSettingsPane::inspector:
        return tr("Inspector Quick Settings");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new pane lacks a title.
    return {};
}

// Builds the card from top to bottom, then the scroll area around it, and calls refresh() last.
// Widgets created with the panel as parent move under m_content once its layout takes them.
PaneQuickSettingsPanel::PaneQuickSettingsPanel(Inputs inputs, QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs))
{
    assertMainThread();
    setObjectName(QStringLiteral("paneQuickSettingsPanel"));
    setAccessibleName(title(m_inputs.pane));
    // Unlike NoContextMenu, this policy does not pass the request on to the parent, so a right
    // click on the card does not open a menu belonging to what lies beneath.
    setContextMenuPolicy(Qt::PreventContextMenu);
    const bool editor = m_inputs.pane == QuickSettingsPane::editor;

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("quickSettingsContent"));
    // Never squeezed below its natural height: the scroll area scrolls instead.
    m_content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(14);
    column->addWidget(buildHeader());
    if (editor)
        column->addWidget(buildShieldsSection());

    m_presetsRow = new PanePresetsRow(this);
    column->addWidget(m_presetsRow);
    connect(m_presetsRow, &PanePresetsRow::applyRequested, this, [this](qint64 position) {
        assertMainThread();
        if (m_inputs.onPresetApply)
            m_inputs.onPresetApply(position);
        // The host may have moved the active position in the callback; reading the collection
        // again moves the ring to the right bubble.
        refresh();
    });
    connect(m_presetsRow, &PanePresetsRow::editRequested, this, &PaneQuickSettingsPanel::beginEditing);
    connect(m_presetsRow, &PanePresetsRow::resetRequested, this, &PaneQuickSettingsPanel::resetPresetToDefault);

    m_editorCard = new PanePresetEditorCard(this);
    m_editorCard->hide();
    column->addWidget(m_editorCard);
    // No refresh here: the field already shows the text it reports, and nothing else on the card
    // shows the draft's name.
    connect(m_editorCard, &PanePresetEditorCard::nameEdited, this, [this](const QString &name) {
        if (m_presetDraft)
            m_presetDraft->name = name;
    });
    connect(m_editorCard, &PanePresetEditorCard::tintPicked, this, [this](const CodableRGBAColor &tint) {
        if (!m_presetDraft)
            return;
        m_presetDraft->bubbleTint = tint;
        // Passes the new tint back to the card's colour well. The bubble in the row keeps its
        // stored tint until the draft is saved.
        refresh();
    });
    connect(m_editorCard, &PanePresetEditorCard::saveClicked, this, &PaneQuickSettingsPanel::savePresetDraft);
    connect(m_editorCard, &PanePresetEditorCard::cancelClicked, this, &PaneQuickSettingsPanel::cancelPresetEditing);

    column->addWidget(new Divider(this));

    // The controls edit the draft while a preset is being edited, else the pane.
    PaneAppearanceControls::Bindings active;
    // Each getter and setter looks at m_presetDraft when it is called, not when it is built.
    // Starting or ending an edit therefore redirects the same controls without rebuilding them,
    // but they show the other source's values only after a refresh(). While a draft exists, these
    // setters leave the host untouched.
    active.quillEnabled = {
        [this] { return m_presetDraft ? m_presetDraft->quillGlassEnabled : m_inputs.quillEnabled.get(); },
        [this](const bool &on) {
            if (m_presetDraft)
                m_presetDraft->quillGlassEnabled = on;
            else
                m_inputs.quillEnabled.set(on);
        }};
    active.quillStrength = {
        [this] { return m_presetDraft ? m_presetDraft->quillStrength : m_inputs.quillStrength.get(); },
        [this](const double &strength) {
            if (m_presetDraft)
                m_presetDraft->quillStrength = strength;
            else
                m_inputs.quillStrength.set(strength);
        }};
    active.backgroundColor = {
        [this] { return m_presetDraft ? m_presetDraft->backgroundColor : m_inputs.backgroundColor.get(); },
        [this](const CodableRGBAColor &color) {
            if (m_presetDraft) {
                // Picking a colour also turns the draft's background on, so a preset whose
                // background was off is saved with the chosen colour enabled.
                m_presetDraft->backgroundEnabled = true;
                m_presetDraft->backgroundColor = color;
            } else {
                m_inputs.backgroundColor.set(color);
            }
        }};
    // The cursor colour has no draft branch and stays bound to the pane, which is why refresh()
    // passes false for it while a preset is edited.
    active.cursorColor = m_inputs.cursorColor;
    m_controls = new PaneAppearanceControls(std::move(active), m_inputs.swatches, this);
    column->addWidget(m_controls);
    connect(m_controls, &PaneAppearanceControls::edited, this, &PaneQuickSettingsPanel::refresh);

    if (editor) {
        column->addWidget(new Divider(this));
        // The picker works on the shared theme library rather than on Inputs, and refresh() does
        // not touch it.
        m_themePicker = new QuickSettingsThemePicker(AppearanceThemeLibrary::shared(), this);
        column->addWidget(m_themePicker);
    }

    m_lockSwitch = new QuickSettingsSwitch(tr("Lock pane width"), this);
    column->addWidget(m_lockSwitch);

    // A short window scrolls the card rather than cutting off its end.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    FocusChain::leaveToControls(scroll);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the content. As the widget is resizable, the content
    // follows the viewport's width and can grow taller than it.
    scroll->setWidget(m_content);
    m_content->installEventFilter(this);
    // While the base constructor runs, this class's event() is not called yet, so the first parent
    // needs its filter installed here. Later parents are handled in event().
    if (parent)
        parent->installEventFilter(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    connect(m_lockSwitch, &QuickSettingsSwitch::toggled, this, [this](bool locked) {
        assertMainThread();
        m_inputs.paneLocked.set(locked);
        refresh();
    });

    // Must come after everything is built: refresh() uses the presets row, editor card, controls
    // and lock switch without null checks.
    refresh();
}

PaneQuickSettingsPanel::~PaneQuickSettingsPanel() = default;

QWidget *PaneQuickSettingsPanel::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(InspectorCards::label(title(m_inputs.pane), SemanticFont::Role::caption, Tone::secondary,
                                         QFont::DemiBold, header));
    row->addStretch(1);
    // Just the title for the binder and inspector, and for an editor whose host gave no import
    // callback.
    if (m_inputs.pane != QuickSettingsPane::editor || !m_inputs.onEditorImportLaunch)
        return header;

    struct Launcher {
        QString title;
        QString symbol;
        EditorQuickImportKind kind;
    };
    const Launcher launchers[] = {
        {tr("Import from Clipboard in Editor"), QStringLiteral("clipboard"), EditorQuickImportKind::clipboard},
        {tr("Open file in Editor"), QStringLiteral("square.and.arrow.down"), EditorQuickImportKind::file},
        {tr("Import PDF in Editor"), QStringLiteral("doc.richtext"), EditorQuickImportKind::pdf},
    };
    auto *bubbles = new QHBoxLayout;
    // The bubbles keep room around their circles, so circles sit apart anyway.
    bubbles->setSpacing(0);
    for (const Launcher &launcher : launchers) {
        auto *bubble = new PaneLauncherBubble(launcher.title, launcher.symbol, header);
        // Copied out of the local array, which is gone by the time a bubble is clicked.
        const EditorQuickImportKind kind = launcher.kind;
        connect(bubble, &PaneLauncherBubble::clicked, this, [this, kind] {
            assertMainThread();
            if (m_inputs.onEditorImportLaunch)
                m_inputs.onEditorImportLaunch(kind);
        });
        bubbles->addWidget(bubble);
    }
    row->addLayout(bubbles);
    return header;
}

QWidget *PaneQuickSettingsPanel::buildShieldsSection()
{
    auto *section = new QWidget(this);
    section->setAccessibleName(tr("Quill Shields"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(InspectorCards::label(tr("Quill Shields"), SemanticFont::Role::caption, Tone::secondary,
                                            QFont::DemiBold, section),
                      0, Qt::AlignHCenter);
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    row->addStretch(1);
    // The desk mat values appear under the label "Desktop" and the plain shield values under
    // "Workspace". The same pairing is repeated in refresh() and has to stay the same in both.
    row->addWidget(buildShieldColumn(tr("Desktop"), m_deskMatPill, m_deskMatSlider, m_inputs.deskMatEnabled,
                                     m_inputs.deskMatStrength));
    row->addWidget(buildShieldColumn(tr("Workspace"), m_shieldPill, m_shieldSlider, m_inputs.shieldEnabled,
                                     m_inputs.shieldStrength));
    row->addStretch(1);
    column->addLayout(row);
    return section;
}

// Builds one label, pill and slider, stacked and centred. The pill and slider are returned through
// the reference parameters straight into the panel's members, where refresh() finds them later.
QWidget *PaneQuickSettingsPanel::buildShieldColumn(const QString &label, ShieldQuickTogglePill *&pill,
                                                   QSlider *&slider, const QuickSettingsBinding<bool> &isOn,
                                                   const QuickSettingsBinding<double> &strength)
{
    auto *shieldColumn = new QWidget(this);
    auto *column = new QVBoxLayout(shieldColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6 - ShieldQuickTogglePill::margin);
    QLabel *title = InspectorCards::label(label, SemanticFont::Role::caption, Tone::tertiary, QFont::Medium, shieldColumn);
    QFont small = title->font();
    small.setPixelSize(9);
    title->setFont(small);
    column->addWidget(title, 0, Qt::AlignHCenter);

    pill = new ShieldQuickTogglePill(isOn, QSizeF(58, 24), shieldColumn);
    column->addWidget(pill, 0, Qt::AlignHCenter);
    // The slider is enabled or dimmed according to the switch, so a flip needs a refresh to carry
    // over to it.
    connect(pill, &ShieldQuickTogglePill::flipped, this, &PaneQuickSettingsPanel::refresh);

    slider = new QSlider(Qt::Horizontal, shieldColumn);
    // QSlider holds integers only, so a strength travels as a position from 0 to 1000:
    // sliderValue() converts it on the way to the host, sliderPosition() on the way back.
    slider->setRange(0, 1000);
    slider->setFixedWidth(58);
    slider->setAttribute(Qt::WA_MacMiniSize);
    slider->setAccessibleName(tr("%1 Shield Strength").arg(label));
    slider->setToolTip(slider->accessibleName());
    // The slider owns this effect. refreshShieldColumn() casts it without a check, so the slider
    // must keep an effect of exactly this type.
    slider->setGraphicsEffect(new QGraphicsOpacityEffect(slider));
    column->addWidget(slider, 0, Qt::AlignHCenter);
    const QuickSettingsBinding<double> strengthBinding = strength;
    // valueChanged also fires for changes made by code, not just by the user, so code that moves
    // the slider has to block its signals first. The handler holds its own copy of the binding.
    connect(slider, &QSlider::valueChanged, this, [strengthBinding](int position) {
        assertMainThread();
        strengthBinding.set(QuickSettingsDisplay::sliderValue(position));
    });
    return shieldColumn;
}

void PaneQuickSettingsPanel::refreshShieldColumn(ShieldQuickTogglePill *pill, QSlider *slider, bool on,
                                                 double strength, const QString &onHelp, const QString &offHelp)
{
    const QString help = on ? onHelp : offHelp;
    pill->setToolTip(help);
    pill->setAccessibleName(help);
    // The pill was built with the isOn binding, so it is handed no state here, only a repaint.
    pill->update();
    // Unblocked, setValue() would send the strength back to the host after its conversion to a
    // whole position, turning a mere display into a write.
    const QSignalBlocker blocker(slider);
    slider->setValue(QuickSettingsDisplay::sliderPosition(strength));
    slider->setEnabled(on);
    // A shield that is off keeps its strength visible, but at 0.4 opacity and not adjustable.
    static_cast<QGraphicsOpacityEffect *>(slider->graphicsEffect())->setOpacity(on ? 1.0 : 0.4);
}

void PaneQuickSettingsPanel::refresh()
{
    assertMainThread();
    // The two pills and two sliders are created together, for the editor pane only, so one null
    // check covers all four.
    if (m_deskMatPill) {
        refreshShieldColumn(m_deskMatPill, m_deskMatSlider, m_inputs.deskMatEnabled.get(),
                            m_inputs.deskMatStrength.get(), desktopOnHelp, desktopOffHelp);
        refreshShieldColumn(m_shieldPill, m_shieldSlider, m_inputs.shieldEnabled.get(), m_inputs.shieldStrength.get(),
                            workspaceOnHelp, workspaceOffHelp);
    }
    // The row shows the host's stored collection, not the draft; edits appear in the bubbles after
    // saving.
    m_presetsRow->setCollection(m_inputs.presetCollection.get());

    const bool editing = m_editingPresetIndex && m_presetDraft;
    // Showing or hiding the card changes the content's layout, and the resulting LayoutRequest
    // reaches fitHeight() through the event filter.
    m_editorCard->setVisible(editing);
    if (editing)
        m_editorCard->setPreset(m_presetDraft->name, m_presetDraft->bubbleTint);
    m_controls->refresh(editing ? tr("Preset Material") : tr("Pane Material"),
                        m_inputs.cursorColor && m_inputs.pane == QuickSettingsPane::editor && !editing);

    // The toggled handler writes paneLocked and calls refresh(). The blocker keeps a change made
    // here from being written back and from entering refresh() again.
    const QSignalBlocker blocker(m_lockSwitch);
    m_lockSwitch->setChecked(m_inputs.paneLocked.get());
}

void PaneQuickSettingsPanel::beginEditing(qint64 index, bool focusName)
{
    assertMainThread();
    // A copy: the draft starts from the preset as stored now and does not follow later changes in
    // the host. An index outside the list is ignored and leaves any running edit as it is.
    const PanePresetCollection collection = m_inputs.presetCollection.get();
    if (index < 0 || index >= collection.presets.size())
        return;
    // An earlier draft is dropped unsaved.
    m_editingPresetIndex = index;
    m_presetDraft = collection.presets.at(index);
    // Comes before focusName(), because it makes the card visible and fills in the name that is
    // then selected.
    refresh();
    if (focusName)
        m_editorCard->focusName();
}

void PaneQuickSettingsPanel::resetPresetToDefault(qint64 index)
{
    assertMainThread();
    PanePresetCollection collection = m_inputs.presetCollection.get();
    if (index < 0 || index >= collection.presets.size()) {
        // The collection was replaced since the menu opened: nothing to reset.
        clearEditing();
        return;
    }
    // Only the local copy changes here; the set() below hands the whole collection back to the
    // host.
    collection.presets[index] = QuickSettingsDefaults::defaultPreset(m_inputs.pane, int(index));
    m_inputs.presetCollection.set(collection);
    // The pane needs new values only if it uses this preset. With position 0 active, resetting
    // position 2 changes the stored preset and its bubble but leaves the pane alone; resetting
    // position 0 applies it again.
    if (collection.activeIndex == index && m_inputs.onPresetApply)
        m_inputs.onPresetApply(index);
    refresh();
}

void PaneQuickSettingsPanel::savePresetDraft()
{
    assertMainThread();
    if (!m_presetDraft || !m_editingPresetIndex)
        return;
    // Taken by value, since the optional is emptied below while the position is still needed for
    // onPresetApply.
    const qint64 index = *m_editingPresetIndex;
    PanePresetCollection collection = m_inputs.presetCollection.get();
    if (index < 0 || index >= collection.presets.size()) {
        // The collection was replaced while editing and no longer holds the
        // position: never write past its end.
        clearEditing();
        return;
    }
    collection.presets[index] = *m_presetDraft;
    m_inputs.presetCollection.set(collection);
    // The edit ends before the preset is applied, so bindings read during the callback, or a
    // refresh() the host makes from it, already see the pane and not the old draft.
    m_editingPresetIndex.reset();
    m_presetDraft.reset();
    // Saving also applies the preset, even if another one was active before.
    if (m_inputs.onPresetApply)
        m_inputs.onPresetApply(index);
    refresh();
}

void PaneQuickSettingsPanel::cancelPresetEditing()
{
    assertMainThread();
    // Nothing has to be undone in the host, because the edits of the preset were kept in the draft
    // alone.
    clearEditing();
}

void PaneQuickSettingsPanel::clearEditing()
{
    m_editingPresetIndex.reset();
    m_presetDraft.reset();
    // Runs after both values are gone, so the editor card hides and the controls return to the
    // pane's own values.
    refresh();
}

QSize PaneQuickSettingsPanel::sizeHint() const
{
    // Asks the content directly because QScrollArea caps its own size hint, which could make a
    // tall card look shorter than it is.
    return m_content->sizeHint();
}

// Moves the event filter along with the parent. At ParentAboutToChange parentWidget() is still the
// old host, at ParentChange it is already the new one, so each gets the matching call and a former
// host's resizes no longer matter.
bool PaneQuickSettingsPanel::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ParentAboutToChange:
        if (parentWidget())
            parentWidget()->removeEventFilter(this);
        break;
    case QEvent::ParentChange:
        if (parentWidget())
            parentWidget()->installEventFilter(this);
        fitHeight();
        break;
    case QEvent::Resize:
    // A move counts as well, since the room left below depends on y().
    case QEvent::Move:
        fitHeight();
        break;
    default:
        break;
    }
    return handled;
}

bool PaneQuickSettingsPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The content asks for a new size when the preset editor opens or
    // closes; the room left changes with the parent's height.
    if ((watched == m_content && event->type() == QEvent::LayoutRequest) ||
        (watched == parentWidget() && event->type() == QEvent::Resize))
        fitHeight();
    // The filter only watches; the events still reach the content and the parent.
    return QWidget::eventFilter(watched, event);
}

// Sets the height to what the content needs, limited by the room under the card but not below 160.
// With content of 700 in a host 600 high and the card at y 50, the room is 600 - 50 - 8 = 542, so
// the card becomes 542 high and scrolls. In a host 200 high the room is 142, and the limit of 160
// wins. Content of 120 simply gets 120.
void PaneQuickSettingsPanel::fitHeight()
{
    QWidget *host = parentWidget();
    // With a layout in the host, that layout decides the geometry, and a top-level window has no
    // host to fit into.
    if (!host || host->layout() || isWindow())
        return;
    constexpr int bottomRoom = 8;
    constexpr int shortest = 160;
    int needed = m_content->sizeHint().height();
    const int room = host->height() - y() - bottomRoom;
    needed = std::min(needed, std::max(room, shortest));
    // resize() sends a Resize event that leads back here; the comparison with the current height
    // ends that loop on the second pass.
    if (needed > 0 && needed != height())
        resize(width(), needed);
}

bool PaneQuickSettingsPanel::focusNextPrevChild(bool next)
{
    return FocusChain::moveWithin(this, next);
}

void PaneQuickSettingsPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // These settings are fixed, so the card keeps its look whatever quill strength or background
    // is being edited on it.
    QuillPaneSurface::Settings surface;
    surface.quillEnabled = true;
    surface.paneQuillAllowed = true;
    surface.paneOpacity = 0.96;
    surface.cornerRadius = 18;
    const QRectF card = QRectF(rect());
    QuillPaneSurface::paint(painter, card, palette(), surface);
    QPainterPath sheen;
    // Uses the same radius as surface.cornerRadius; a smaller one would let the sheen show outside
    // the card's corners.
    sheen.addRoundedRect(card, 18, 18);
    painter.fillPath(sheen, QColor::fromRgbF(1, 1, 1, 0.02f));
}

void PaneQuickSettingsPanel::mousePressEvent(QMouseEvent *event)
{
    // Clicks inside the card never reach what lies beneath.
    event->accept();
}
