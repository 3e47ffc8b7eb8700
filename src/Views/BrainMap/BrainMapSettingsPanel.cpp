/*
 * Lets the user tune the graph through a scrolling column of sections, and keeps the controls in
 * step with the store. The constructor builds it from top to bottom with the small helpers, which
 * return bare Qt controls that it then connects. Data runs in a circle: a user's action calls a
 * setter of the store, the store's change signals run refreshValues(), and that sets the controls
 * with their signals held, so the circle ends there. Sections and sliders are also collected in
 * lists, which reset, refresh and lookup walk. eventFilter() and sizeHint() together pass the
 * content's height on to whoever sizes the panel.
 */
#include "BrainMapSettingsPanel.h"

#include "BrainMapDisclosureGroup.h"
#include "BrainMapPanelHeader.h"
#include "BrainMapSliderRow.h"
#include "BrainMapSymbolButton.h"
#include "BrainMapTagGroupsSection.h"

#include "State/BrainMap/BrainMapViewModel.h"
#include "Platform/Widgets/FocusChain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Makes a one-pixel line. The style sheet takes its alpha as a whole number from 0 to 255, so the
// opacity is scaled and rounded: 0.2 becomes 51.
QFrame *divider(double opacity, int inset, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setContentsMargins(inset, 0, inset, 0);
    line->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, %1);").arg(qRound(255 * opacity)));
    return line;
}

// Starts from the widget's own font, so family and weight stay as they are and only the size is
// pinned, in pixels rather than points.
QFont captionFont(const QWidget *widget)
{
    QFont font = widget->font();
    font.setPixelSize(11);
    return font;
}

// The section's content column: 10 between items, padded 8 on top, 14 at the
// sides and 10 below.
QVBoxLayout *contentColumn(QWidget *content)
{
    // Constructing the layout on `content` installs it there at once. The add helpers rely on
    // this: they ask column->parentWidget() for the parent of what they create, which would be
    // null for a layout not yet on a widget.
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(14, 8, 14, 10);
    column->setSpacing(10);
    return column;
}

// Adds a row with a caption and a combo box. Each item is a pair of shown text and stored data;
// the data is what the activated handlers read and what showValue() searches for, so the texts can
// be translated freely. Nothing is connected here, and the caller must do that.
QComboBox *addPicker(QVBoxLayout *column, const QString &label, const QList<std::pair<QString, QVariant>> &items)
{
    auto *row = new QWidget(column->parentWidget());
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // The label and the combo box are made without a parent; adding them to the row's layout gives
    // them one. That is why their fonts are taken from `row`, which already has its place in the
    // panel.
    auto *title = new QLabel(label);
    title->setFont(captionFont(row));
    line->addWidget(title);
    auto *picker = new QComboBox;
    // Also the key by which picker() finds this control, so it has to stay equal to the label.
    picker->setAccessibleName(label);
    picker->setFont(captionFont(row));
    picker->setFocusPolicy(Qt::TabFocus);
    for (const auto &item : items)
        picker->addItem(item.first, item.second);
    // The stretch of 1 gives the combo box the width the caption leaves over.
    line->addWidget(picker, 1);
    column->addWidget(row);
    return picker;
}

// Adds a check box as wide as its own text: with the left alignment, a click in the empty rest of
// the row does not switch it.
QCheckBox *addToggle(QVBoxLayout *column, const QString &label)
{
    auto *toggle = new QCheckBox(label, column->parentWidget());
    toggle->setAccessibleName(label);
    toggle->setFont(captionFont(toggle));
    column->addWidget(toggle, 0, Qt::AlignLeft);
    return toggle;
}

// Makes a push button that looks like a line of text. It stays a QPushButton so that button() can
// find it by that text, and the left alignment keeps the clickable area to the words.
QPushButton *addResetButton(QVBoxLayout *column, const QString &text)
{
    auto *button = new QPushButton(text, column->parentWidget());
    button->setAccessibleName(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(captionFont(button));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; }"));
    keepBrainMapFadedText(button, 0.6);
    column->addWidget(button, 0, Qt::AlignLeft);
    return button;
}

// Shows the item holding `value`, or none when no item does.
void showValue(QComboBox *picker, const QVariant &value)
{
    // findData() gives -1 when nothing matches, and setting index -1 leaves the box blank instead
    // of showing a wrong choice. A label mode of 7, for instance, matches none of the items 0 to
    // 3.
    const int index = picker->findData(value);
    if (picker->currentIndex() != index) {
        const QSignalBlocker hold(picker);
        picker->setCurrentIndex(index);
    }
}

void showChecked(QCheckBox *toggle, bool checked)
{
    if (toggle->isChecked() != checked) {
        // The check boxes write to the store on toggled, which setChecked() emits as well. Without
        // the hold, showing a stored value would write it straight back.
        const QSignalBlocker hold(toggle);
        toggle->setChecked(checked);
    }
}

} // namespace

BrainMapSettingsPanel::BrainMapSettingsPanel(BrainMapViewModel *vm, AppState *appState, QWidget *parent)
    : QWidget(parent)
    , m_vm(vm)
    , m_scroll(new QScrollArea(this))
    , m_close(new BrainMapSymbolButton(QStringLiteral("xmark.circle.fill"), tr("Close"), 18, 15))
    , m_groups(new BrainMapTagGroupsSection(vm, appState, this))
{
    setAccessibleName(tr("Graph Settings"));
    setFixedWidth(panelWidth);
    setMaximumHeight(maximumHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The panel does not hide itself; it only tells the store that settings are no longer shown.
    connect(m_close, &QAbstractButton::clicked, this, [this] { m_vm->setShowSettings(false); });
    column->addLayout(makeBrainMapPanelHeader(QStringLiteral("slider.horizontal.3"), tr("Graph Settings"), m_close));
    column->addWidget(divider(0.3, 0, this));

    m_scroll->setFrameShape(QFrame::NoFrame);

    FocusChain::leaveToControls(m_scroll);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list takes the viewport's width, so its rows fit the fixed panel width, and it may grow
    // taller than the viewport. With both bars off, the wheel and ensureVisible() can still scroll
    // it.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *listWidget = new QWidget(this);
    auto *list = new QVBoxLayout(listWidget);
    list->setContentsMargins(0, 0, 0, 14);
    list->setSpacing(0);

    // Filters.
    auto *filters = new QWidget(this);
    QVBoxLayout *filtersColumn = contentColumn(filters);
    m_layoutSpeed = addPicker(filtersColumn, tr("Layout speed"),
                              {{tr("Fast"), QStringLiteral("fast")},
                               {tr("Animated"), QStringLiteral("animated")},
                               {tr("Static"), QStringLiteral("static")}});
    // activated comes only from a choice by the user, not from setCurrentIndex(), so a refresh
    // cannot write through here. Data that fromRawValue() does not recognise gives an empty
    // optional, and the store is left alone.
    connect(m_layoutSpeed, &QComboBox::activated, this, [this](int index) {
        if (const auto speed = BrainMapLayoutSpeeds::fromRawValue(m_layoutSpeed->itemData(index).toString()))
            m_vm->setLayoutSpeed(*speed);
    });
    m_sameNoteEdges = addToggle(filtersColumn, tr("Same-note edges"));
    // toggled fires for changes made in code too, so anything that sets this box from the store
    // must go through showChecked().
    connect(m_sameNoteEdges, &QCheckBox::toggled, vm, &BrainMapViewModel::setShowSameNoteEdges);
    m_sameTagEdges = addToggle(filtersColumn, tr("Same-tag edges"));
    connect(m_sameTagEdges, &QCheckBox::toggled, vm, &BrainMapViewModel::setShowSameTagEdges);
    addSection(list, tr("Filters"), filters, true);

    // Groups.
    auto *groups = new QWidget(this);
    contentColumn(groups)->addWidget(m_groups);
    addSection(list, tr("Groups"), groups, true);

    // Display.
    auto *display = new QWidget(this);
    QVBoxLayout *displayColumn = contentColumn(display);
    m_labelVisibility = addPicker(displayColumn, tr("Labels"),
                                  {{tr("Selected + Hover"), QStringLiteral("focused")},
                                   {tr("Always"), QStringLiteral("always")},
                                   {tr("Hidden"), QStringLiteral("hidden")}});
    connect(m_labelVisibility, &QComboBox::activated, this, [this](int index) {
        const QString raw = m_labelVisibility->itemData(index).toString();
        if (const auto visibility = BrainMapLabelVisibilities::fromRawValue(raw))
            m_vm->setLabelVisibility(*visibility);
    });
    // A wrapper around the label picker and the label size slider, so that refreshValues() can
    // hide both with one call. It has no margins and repeats the outer spacing of 10, so the two
    // rows look as if they stood directly in the Display column.
    m_labelOptions = new QWidget(display);
    QVBoxLayout *labelColumn = new QVBoxLayout(m_labelOptions);
    labelColumn->setContentsMargins(0, 0, 0, 0);
    labelColumn->setSpacing(10);
    // These items carry integers, not raw strings: the store's label mode is a plain number, and
    // the handler passes the chosen item's data on unchanged.
    m_labelMode = addPicker(labelColumn, tr("Label shows"),
                            {{tr("Tag Name"), 0}, {tr("Note Title"), 1}, {tr("Both"), 2}, {tr("None"), 3}});
    connect(m_labelMode, &QComboBox::activated, this,
            [this](int index) { m_vm->setLabelMode(m_labelMode->itemData(index).toInt()); });
    // Binds one row to a getter and a setter of the store through member pointers, so the row
    // itself need not know the store. Each row is also appended to m_sliders; a slider made any
    // other way would miss the shared title width and the refresh. The format must suit a double,
    // and it is kept as a pointer, so a string literal is expected.
    const auto addSlider = [this, vm](QVBoxLayout *into, const QString &title,
                                      BrainMapViewModel::SettingRange range, const char *format, double (BrainMapViewModel::*read)() const,
                                      void (BrainMapViewModel::*write)(double)) {
        auto *row = new BrainMapSliderRow(
            title, range.minimum, range.maximum, format, [vm, read] { return (vm->*read)(); },
            [vm, write](double value) { (vm->*write)(value); }, into->parentWidget());
        into->addWidget(row);
        m_sliders.append(row);
    };
    addSlider(labelColumn, tr("Label size"), BrainMapViewModel::labelFontSizeRange, "%.0f", &BrainMapViewModel::labelFontSize,
              &BrainMapViewModel::setLabelFontSize);
    displayColumn->addWidget(m_labelOptions);
    addSlider(displayColumn, tr("Node size"), BrainMapViewModel::nodeRadiusRange, "%.0f", &BrainMapViewModel::nodeRadius,
              &BrainMapViewModel::setNodeRadius);
    addSlider(displayColumn, tr("Node opacity"), BrainMapViewModel::nodeOpacityRange, "%.2f", &BrainMapViewModel::nodeOpacity,
              &BrainMapViewModel::setNodeOpacity);
    m_grayscale = addToggle(displayColumn, tr("Grayscale nodes"));
    connect(m_grayscale, &QCheckBox::toggled, vm, &BrainMapViewModel::setGrayscaleMode);
    connect(addResetButton(displayColumn, tr("Reset Dot Display")), &QPushButton::clicked, this,
            &BrainMapSettingsPanel::resetDotDisplay);
    addSection(list, tr("Display"), display, false);

    // Edges.
    auto *edges = new QWidget(this);
    QVBoxLayout *edgesColumn = contentColumn(edges);
    addSlider(edgesColumn, tr("Note edge opacity"), BrainMapViewModel::edgeOpacityRange, "%.2f", &BrainMapViewModel::sameNoteEdgeOpacity,
              &BrainMapViewModel::setSameNoteEdgeOpacity);
    addSlider(edgesColumn, tr("Tag edge opacity"), BrainMapViewModel::edgeOpacityRange, "%.2f", &BrainMapViewModel::sameTagEdgeOpacity,
              &BrainMapViewModel::setSameTagEdgeOpacity);
    addSection(list, tr("Edges"), edges, false);

    // Forces.
    auto *forces = new QWidget(this);
    QVBoxLayout *forcesColumn = contentColumn(forces);
    addSlider(forcesColumn, tr("Repulsion"), BrainMapViewModel::repulsionRange, "%.0f", &BrainMapViewModel::repulsion,
              &BrainMapViewModel::setRepulsion);
    // Abbreviated to fit the title column.
    addSlider(forcesColumn, tr("Spring len."), BrainMapViewModel::springLengthRange, "%.0f", &BrainMapViewModel::springLength,
              &BrainMapViewModel::setSpringLength);
    addSlider(forcesColumn, tr("Note strength"), BrainMapViewModel::sameNoteSpringStrengthRange, "%.3f", &BrainMapViewModel::sameNoteSpringStrength,
              &BrainMapViewModel::setSameNoteSpringStrength);
    addSlider(forcesColumn, tr("Tag strength"), BrainMapViewModel::sameTagSpringStrengthRange, "%.3f", &BrainMapViewModel::sameTagSpringStrength,
              &BrainMapViewModel::setSameTagSpringStrength);
    addSlider(forcesColumn, tr("Gravity"), BrainMapViewModel::gravityRange, "%.3f", &BrainMapViewModel::gravity,
              &BrainMapViewModel::setGravity);
    addSlider(forcesColumn, tr("Damping"), BrainMapViewModel::dampingRange, "%.2f", &BrainMapViewModel::damping,
              &BrainMapViewModel::setDamping);
    connect(addResetButton(forcesColumn, tr("Reset Forces")), &QPushButton::clicked, this,
            &BrainMapSettingsPanel::resetForces);
    addSection(list, tr("Forces"), forces, false);

    // One title column for every slider, so the knobs line up; the desktop's
    // font may need more than 64 points for "Note strength".
    int titleWidth = 64;
    for (const BrainMapSliderRow *row : std::as_const(m_sliders))
        titleWidth = std::max(titleWidth, row->titleAdvance() + 2);
    for (BrainMapSliderRow *row : std::as_const(m_sliders))
        row->setTitleWidth(titleWidth);

    // Takes up spare height, so that closed sections stay together at the top instead of spreading
    // out.
    list->addStretch(1);
    m_scroll->setWidget(listWidget);
    // setWidget() fills the list's background; the card's glass and its
    // rounded corners show through it instead.
    listWidget->setAutoFillBackground(false);
    // The scroll area keeps its content's size to itself: a section opened
    // or a row added must reach the window, which sizes the card.
    listWidget->installEventFilter(this);
    column->addWidget(m_scroll, 1);

    connect(vm, &BrainMapViewModel::settingsChanged, this, &BrainMapSettingsPanel::refreshValues);
    connect(vm, &BrainMapViewModel::layoutSpeedChanged, this, &BrainMapSettingsPanel::refreshValues);
    // Reads through the pickers, check boxes and label wrapper, which are null until created
    // above, so neither this call nor the connections may move ahead of the sections.
    refreshValues();
}

// Appends a section to the list and to m_sections, in display order. The title is more than a
// heading: reset() and section() identify a section by it, so two sections should not share one.
BrainMapDisclosureGroup *BrainMapSettingsPanel::addSection(QVBoxLayout *list, const QString &title,
                                                            QWidget *content, bool expanded)
{
    // A divider goes in front of every section but the first, so none trails after the last.
    if (!m_sections.isEmpty())
        list->addWidget(divider(0.2, 14, this));
    auto *section = new BrainMapDisclosureGroup(title, content, expanded, this);
    list->addWidget(section);
    m_sections.append(section);
    return section;
}

// Touches the view only and changes no setting in the store. The sections to open are recognised
// by their translated titles, which must therefore be the same strings that the constructor passed
// to addSection().
void BrainMapSettingsPanel::reset()
{
    for (BrainMapDisclosureGroup *section : std::as_const(m_sections)) {
        const QString title = section->title();
        section->setExpanded(title == tr("Filters") || title == tr("Groups"), false);
    }
    m_groups->reset();
    // Brings the content's top left corner into view, undoing any scrolling from the last time the
    // panel was used.
    m_scroll->ensureVisible(0, 0);
    refreshValues();
}

// Compares with the title as shown, in the current translation, and returns null when none
// matches.
BrainMapDisclosureGroup *BrainMapSettingsPanel::section(const QString &title) const
{
    for (BrainMapDisclosureGroup *candidate : m_sections) {
        if (candidate->title() == title)
            return candidate;
    }
    return nullptr;
}

BrainMapSliderRow *BrainMapSettingsPanel::slider(const QString &title) const
{
    for (BrainMapSliderRow *row : m_sliders) {
        if (row->title() == title)
            return row;
    }
    return nullptr;
}

// Looks through a fixed list of the three pickers; a new picker must be added here or it cannot be
// found.
QComboBox *BrainMapSettingsPanel::picker(const QString &label) const
{
    for (QComboBox *candidate : {m_layoutSpeed, m_labelVisibility, m_labelMode}) {
        if (candidate->accessibleName() == label)
            return candidate;
    }
    return nullptr;
}

QCheckBox *BrainMapSettingsPanel::toggle(const QString &label) const
{
    for (QCheckBox *candidate : {m_sameNoteEdges, m_sameTagEdges, m_grayscale}) {
        if (candidate->text() == label)
            return candidate;
    }
    return nullptr;
}

// Searches the whole widget tree below the panel, including the Save and Cancel buttons inside the
// tag rows, hidden or not. For a text that occurs several times the first child found wins. The
// close button is not a QPushButton and is reached through closeButton() instead.
QAbstractButton *BrainMapSettingsPanel::button(const QString &text) const
{
    const QList<QPushButton *> buttons = findChildren<QPushButton *>();
    for (QPushButton *candidate : buttons) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// Resets more than its own section: besides the Display settings it also sets the two opacities
// shown under Edges. Layout speed and the edge check boxes keep their values. The controls are not
// touched here; they follow when the store's settingsChanged signal runs refreshValues().
void BrainMapSettingsPanel::resetDotDisplay()
{
    m_vm->setNodeRadius(4);
    m_vm->setNodeOpacity(1.0);
    m_vm->setLabelVisibility(BrainMapLabelVisibility::focused);
    m_vm->setLabelMode(0);
    m_vm->setLabelFontSize(9);
    m_vm->setGrayscaleMode(false);
    // Not the first-launch edge opacities (0.3 and 0.55): the reset's own.
    m_vm->setSameNoteEdgeOpacity(0.22);
    m_vm->setSameTagEdgeOpacity(0.42);
}

// Covers the six sliders of the Forces section, one setter for each. A slider added there needs
// its line here as well.
void BrainMapSettingsPanel::resetForces()
{
    m_vm->setRepulsion(3500);
    m_vm->setSpringLength(160);
    m_vm->setSameNoteSpringStrength(0.012);
    m_vm->setSameTagSpringStrength(0.035);
    m_vm->setGravity(0.01);
    m_vm->setDamping(0.87);
}

// Pulls everything from the store again, whichever setting changed. The helpers and the rows skip
// what already matches, so running this on each step of a drag stays cheap.
void BrainMapSettingsPanel::refreshValues()
{
    showValue(m_layoutSpeed, BrainMapLayoutSpeeds::rawValue(m_vm->layoutSpeed()));
    showChecked(m_sameNoteEdges, m_vm->showSameNoteEdges());
    showChecked(m_sameTagEdges, m_vm->showSameTagEdges());
    showValue(m_labelVisibility, BrainMapLabelVisibilities::rawValue(m_vm->labelVisibility()));
    showValue(m_labelMode, m_vm->labelMode());
    showChecked(m_grayscale, m_vm->grayscaleMode());
    for (BrainMapSliderRow *row : std::as_const(m_sliders))
        row->refresh();
    const bool labelsShown = m_vm->labelVisibility() != BrainMapLabelVisibility::hidden;
    // isVisible() would be false whenever the panel or the Display section is closed, which says
    // nothing about the wrapper's own state. isVisibleTo() its parent asks just for that, so
    // setVisible() runs only on a real change.
    if (m_labelOptions->isVisibleTo(m_labelOptions->parentWidget()) != labelsShown)
        m_labelOptions->setVisible(labelsShown);
}

// Sees the events of the list inside the scroll area. updateGeometry() drops the cached size and
// has the surrounding layout ask sizeHint() again; the event itself is passed on, so the list
// still lays itself out.
bool BrainMapSettingsPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Runs just before the content's layout settles, so the window's pass
    // that follows reads the new height.
    if (watched == m_scroll->widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::eventFilter(watched, event);
}

QSize BrainMapSettingsPanel::sizeHint() const
{
    // What stands above the list, 41 in all; the 18 is the close button's side and the 1 the
    // divider. A list 300 high gives a panel of 341, while one of 600 would need 641 and is capped
    // at 560, after which the list scrolls.
    const int header = 14 + 18 + 8 + 1;
    return QSize(panelWidth, std::min(maximumHeight, header + m_scroll->widget()->sizeHint().height()));
}
