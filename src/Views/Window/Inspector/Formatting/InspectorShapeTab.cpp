/*
 * Builds the cards for inserting, styling and arranging shapes once, then shows or hides them to
 * suit the note and the shape selection. Control handlers go through the three postShapeInspector
 * methods, except for text alignment, which posts directly, and "Add Shape", which opens the
 * picker. In the other direction refresh reads the shape snapshot in the shared InspectorViewState
 * and sets card visibility, values and mixed marks. Colour and number rows are addressed by index,
 * so the order in which the constructor adds them must match the indices used in refresh and
 * addColorRow.
 */
#include "InspectorShapeTab.h"

#include "InspectorCommandPosts.h"
#include "InspectorControls.h"

#include "Models/ShapeEngine/QuillNoteShapeType.h"
#include "Utilities/Text/LabelText.h"
#include "Platform/SemanticFont.h"
#include "Platform/SystemSymbolIcons.h"
#include "State/Workspace/AppState.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Editor/Objects/ShapePickerPanelController.h"
#include "Views/Window/Inspector/InspectorCards.h"
#include "Views/Window/Inspector/InspectorViewState.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

namespace Commands = EditorShapeInspectorNotifications;
namespace Key = EditorShapeInspectorNotifications::UserInfoKey;
using namespace InspectorControls;

// Where the colour panel starts for fill and stroke when the selection has no common colour.
QColor systemBlue()
{
    return QColor(0x00, 0x7A, 0xFF);
}

// The tint that marks mixed values on the placement buttons, faint as a fill and stronger as an
// outline.
QColor orangeAt(double opacity)
{
    QColor orange(0xFF, 0x95, 0x00);
    orange.setAlphaF(float(opacity));
    return orange;
}

// The new widget takes ownership of the layout, so the caller must pass one that is not yet
// installed on another widget.
QWidget *hostOf(QLayout *layout)
{
    auto *host = new QWidget;
    host->setLayout(layout);
    return host;
}

// The accessible name keeps the plain title, because button() finds the buttons by it. A title 40
// pixels wide gives a least width of 58.
QPushButton *borderedButton(const QString &title)
{
    auto *button = new QPushButton(LabelText::literal(title));
    button->setAccessibleName(title);
    // Narrower than the style's least button width when the pane needs it,
    // never narrower than its title: a row of them fits the default pane.
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(title) + 18);
    return button;
}

} // namespace

ConnectorPlacementButton::ConnectorPlacementButton(const QString &title, double inset, QWidget *parent)
    : QAbstractButton(parent), m_inset(inset)
{
    setText(title);
    setAccessibleName(title);
    setToolTip(QStringLiteral("Connector Placement ") + title);
    // Set on the widget itself, so sizeHint measures in the same font that paintEvent draws with.
    // A 13 point base gives 11 points.
    QFont label = font();
    label.setPointSizeF(label.pointSizeF() * 11.0 / 13.0);
    label.setWeight(QFont::DemiBold);
    setFont(label);
    setFixedHeight(24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

// Compares both flags before repainting, since a button can turn mixed without its selected flag
// changing.
void ConnectorPlacementButton::setState(bool selected, bool mixed)
{
    if (m_selected == selected && m_mixed == mixed)
        return;
    m_selected = selected;
    m_mixed = mixed;
    update();
}

QSize ConnectorPlacementButton::sizeHint() const
{
    return {QFontMetrics(font()).horizontalAdvance(text()) + 10, 24};
}

void ConnectorPlacementButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half pixel inset centres the one pixel outline on whole pixels and keeps it inside the
    // widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    QColor fill = palette().color(QPalette::WindowText);
    // Selected is tested before mixed. From refresh the two do not occur together: selected needs
    // a common inset and mixed needs its absence.
    if (m_selected)
        fill.setAlphaF(0.16f);
    else if (m_mixed)
        fill = orangeAt(0.16);
    else
        fill = InspectorCards::paneOverlay(palette(), 0.06);
    painter.fillPath(shape, fill);
    if (m_mixed) {
        painter.setPen(QPen(orangeAt(0.45), 1));
        painter.drawPath(shape);
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// Creates all the cards, visible or not, and ends with refresh so that only the fitting ones show
// from the start. The refresh call has to stay last, because it uses the labels, rows and buttons
// made above it.
InspectorShapeTab::InspectorShapeTab(const AppState *appState, InspectorViewState *state, QWidget *parent)
    : QWidget(parent), m_appState(appState), m_state(state)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    m_noNote = InspectorCards::emptyStateCard(QStringLiteral("Shape"), tr("Select a note first to edit shapes."),
                                              SemanticFont::Role::caption);
    layout->addWidget(m_noNote);

    m_insert = InspectorCards::sectionCard(QStringLiteral("Insert"));
    QPushButton *add = borderedButton(QStringLiteral("Add Shape"));
    add->setIcon(SystemSymbolIcons::icon(QStringLiteral("plus.circle")));
    add->setDefault(true);
    connect(add, &QPushButton::clicked, this, [this] {
        // The note is looked up at click time, so the picker gets the one selected then, or none
        // where there is no app state.
        ShapePickerPanelController::shared().present(m_appState ? m_appState->selectedNoteID() : std::nullopt);
    });
    m_buttons.append(add);
    QWidget *addRow = hostOf(new QHBoxLayout);
    addRow->layout()->setContentsMargins(0, 0, 0, 0);
    addRow->layout()->addWidget(add);
    // The cast holds because the row was made from a QHBoxLayout three lines up. The stretch takes
    // the spare width, so the button stays at the left.
    static_cast<QHBoxLayout *>(addRow->layout())->addStretch(1);
    m_insert->addBlock(addRow);
    QLabel *hint = InspectorCards::label(tr("Choose a shape to insert into the active note."), SemanticFont::Role::caption,
                                        InspectorCards::Tone::secondary);
    hint->setWordWrap(true);
    m_insert->addBlock(hint);
    layout->addWidget(m_insert);

    m_noSelection = InspectorCards::emptyStateCard(QStringLiteral("Shape"),
                                                   tr("Select one or more shapes in the editor to customize them."),
                                                   SemanticFont::Role::caption);
    layout->addWidget(m_noSelection);

    m_selection = InspectorCards::sectionCard(QStringLiteral("Selection"));
    QWidget *count = InspectorCards::metadataRow(QStringLiteral("Selected"), QString());
    // Finds the value label inside the row by its object name. refresh writes through this pointer
    // without a null check, so metadataRow must keep giving its label that name.
    m_selectedCount = count->findChild<QLabel *>(QStringLiteral("metadataValue"));
    QWidget *locked = InspectorCards::metadataRow(QStringLiteral("Locked"), QString());
    m_locked = locked->findChild<QLabel *>(QStringLiteral("metadataValue"));
    // Its value is fixed at "Yes"; refresh hides the whole row rather than writing "No".
    m_textEnabledRow = InspectorCards::metadataRow(QStringLiteral("Text-enabled"), QStringLiteral("Yes"));
    for (QWidget *row : {count, locked, m_textEnabledRow})
        m_selection->addBlock(row);
    layout->addWidget(m_selection);

    m_appearance = InspectorCards::sectionCard(QStringLiteral("Appearance"));
    // Fill, Stroke and, further down, Text Color become colour rows 0, 1 and 2. The number rows
    // likewise become 0 for Stroke Width, 1 for Opacity, 2 for Rotation and 3 for Text Size.
    // Inserting a row in between shifts these indices.
    addColorRow(m_appearance, QStringLiteral("Fill"), Commands::setFillColor);
    addColorRow(m_appearance, QStringLiteral("Stroke"), Commands::setStrokeColor);
    addNumberRow(m_appearance, QStringLiteral("Stroke Width"), 0, 16, 0.5,
                 [](double value) { return oneDecimalString(value) + QStringLiteral(" pt"); }, Commands::setStrokeWidth, 1);
    // Shown in percent but posted as a fraction: the divisor of 100 turns 45 into 0.45, and
    // refresh multiplies by 100 on the way back.
    addNumberRow(m_appearance, QStringLiteral("Opacity"), 0, 100, 5,
                 [](double value) { return wholeNumberString(value, QStringLiteral("%")); }, Commands::setOpacity, 100);
    addNumberRow(m_appearance, QStringLiteral("Rotation"), 0, 360, 5,
                 [](double value) { return wholeNumberString(value, QStringLiteral("°")); }, Commands::setRotation, 1);
    layout->addWidget(m_appearance);

    m_text = InspectorCards::sectionCard(QStringLiteral("Shape Text"));
    addColorRow(m_text, QStringLiteral("Text Color"), Commands::setTextColor);
    addNumberRow(m_text, QStringLiteral("Text Size"), 8, 96, 1,
                 [](double value) { return wholeNumberString(value, QStringLiteral(" pt")); }, Commands::setTextSize, 1);
    m_text->addBlock(rowLabel(QStringLiteral("Text Alignment")));
    auto *alignmentRow = new QWidget;
    QHBoxLayout *alignmentLayout = controlRow(alignmentRow);
    // The order must follow the numeric values of ShapeTextAlignment, because refresh marks button
    // i when the common alignment converts to i.
    const std::pair<const char *, ShapeTextAlignment> alignments[] = {{"text.alignleft", ShapeTextAlignment::left},
                                                                      {"text.aligncenter", ShapeTextAlignment::center},
                                                                      {"text.alignright", ShapeTextAlignment::right}};
    for (const auto &entry : alignments) {
        auto *button = new TileButton(QString(), QString::fromLatin1(entry.first), QSize(28, 24), alignmentRow);
        const QString word = ShapeTextAlignments::rawValue(entry.second);
        button->setAccessibleName(QStringLiteral("Align Text ") + word);
        button->setToolTip(button->accessibleName());
        connect(button, &QAbstractButton::clicked, this, [this, word] {
            InspectorCommandPosts::postShape(m_appState, Commands::setTextAlignment, {{Key::alignment, word}});
        });
        alignmentLayout->addWidget(button);
        m_alignments.append(button);
    }
    m_text->addBlock(alignmentRow);
    m_alignmentMixed = mixedValuesLine();
    m_text->addBlock(m_alignmentMixed);
    layout->addWidget(m_text);

    m_connector = InspectorCards::sectionCard(QStringLiteral("Connector"));
    m_placementHeading = new QWidget;
    QHBoxLayout *heading = controlRow(m_placementHeading, 6);
    heading->addWidget(rowLabel(QStringLiteral("Placement")));
    m_placementBadge = mixedValueBadge();
    heading->addWidget(m_placementBadge);
    m_connector->addBlock(m_placementHeading);
    m_placementRow = new QWidget;
    QHBoxLayout *placements = controlRow(m_placementRow);
    // Drops the row's alignment so that the four equally stretched buttons can fill the whole
    // width.
    placements->setAlignment(Qt::Alignment());
    // Label and inset of each button. The inset is both the number posted and the one refresh
    // compares for exact equality, so a common inset of 12 marks no button.
    const std::pair<const char *, double> placementTable[] = {{"Edge", 0}, {"Small", 10}, {"Medium", 20}, {"Large", 30}};
    for (const auto &entry : placementTable) {
        auto *button = new ConnectorPlacementButton(QString::fromLatin1(entry.first), entry.second, m_placementRow);
        const double inset = entry.second;
        connect(button, &QAbstractButton::clicked, this,
                [this, inset] { postShapeInspectorNumber(Commands::setConnectorPlacement, inset); });
        placements->addWidget(button, 1);
        m_placements.append(button);
    }
    m_connector->addBlock(m_placementRow);
    m_placementMixed = mixedValuesLine();
    m_connector->addBlock(m_placementMixed);
    m_detach = borderedButton(QStringLiteral("Detach Connector"));
    connect(m_detach, &QAbstractButton::clicked, this, [this] { postShapeInspectorAction(Commands::detachConnector); });
    m_buttons.append(m_detach);
    m_connector->addBlock(m_detach);
    layout->addWidget(m_connector);

    m_arrange = InspectorCards::sectionCard(QStringLiteral("Arrange"));
    // Title and command of each button, one inner list per row, so that five buttons do not have
    // to fit side by side.
    const QList<QList<std::pair<QString, QString>>> arrangeRows{
        {{QStringLiteral("Front"), Commands::bringToFront},
         {QStringLiteral("Back"), Commands::sendToBack},
         {QStringLiteral("Lock/Unlock"), Commands::toggleLock}},
        {{QStringLiteral("Duplicate"), Commands::duplicate}, {QStringLiteral("Delete"), Commands::deleteShapes}}};
    for (const auto &rowButtons : arrangeRows) {
        auto *row = new QWidget;
        QHBoxLayout *rowLayout = controlRow(row);
        for (const auto &entry : rowButtons) {
            QPushButton *button = borderedButton(entry.first);
            const QString command = entry.second;
            connect(button, &QPushButton::clicked, this, [this, command] { postShapeInspectorAction(command); });
            // Recognised by the command, not the title, so renaming the button keeps its
            // destructive look.
            if (command == Commands::deleteShapes)
                InspectorCards::makeDestructive(button);
            rowLayout->addWidget(button);
            m_buttons.append(button);
        }
        m_arrange->addBlock(row);
    }
    layout->addWidget(m_arrange);
    layout->addStretch(1);
    refresh();
}

// Adds the title, then a row with the well and its mixed badge, and records them in m_colors for
// showColor and well().
void InspectorShapeTab::addColorRow(InspectorSectionCard *card, const QString &title, const QString &command)
{
    card->addBlock(rowLabel(title));
    auto *row = new QWidget;
    QHBoxLayout *layout = controlRow(row);
    auto *well = new ColorWellButton(title, row);
    QWidget *badge = mixedValueBadge();
    layout->addWidget(well);
    layout->addWidget(badge);
    card->addBlock(row);
    // Taken before the append at the end, so it is the index this row is about to get: 0 for the
    // first call. The handler uses it to pick the matching common colour.
    const int index = int(m_colors.size());
    connect(well, &QAbstractButton::clicked, this, [this, index, command] {
        const EditorShapeSelectionSnapshot &shapes = m_state->shapeSnapshot;
        const QColor label = QApplication::palette().color(QPalette::WindowText);
        // Index 0 reads the fill, 1 the stroke, and anything else the text colour. A fourth colour
        // row would therefore need a case of its own here. Without a common colour the panel opens
        // on blue for fill and stroke, and on the window's text colour for text.
        const std::optional<QColor> common =
            index == 0 ? shapes.commonFillColor : index == 1 ? shapes.commonStrokeColor : shapes.commonTextColor;
        const QColor start = common.value_or(index == 2 ? label : systemBlue());
        presentColorPanel(this, start, [this, command](const QColor &color) { postShapeInspectorColor(command, color); });
    });
    m_colors.append({title, well, badge});
}

// The row works in display units and its requests are divided by postDivisor before posting, so
// the divisor must not be zero. Use 1 where shown and posted units agree; any other divisor needs
// the reverse scaling in refresh.
void InspectorShapeTab::addNumberRow(InspectorSectionCard *card, const QString &title, double lower, double upper, double step,
                                     std::function<QString(double)> formatter, const QString &command, double postDivisor)
{
    auto *row = new StepperRow(title, lower, upper, step, std::move(formatter));
    connect(row, &StepperRow::valueRequested, this,
            [this, command, postDivisor](double value) { postShapeInspectorNumber(command, value / postDivisor); });
    QLabel *mixed = mixedValuesLine();
    card->addBlock(row);
    card->addBlock(mixed);
    m_numbers.append({title, row, mixed});
}

// A missing common value alone is not enough, since a single shape may simply lack it. With one
// shape selected this is false; with two or more and no common value it is true.
bool InspectorShapeTab::isMixed(bool hasCommon) const
{
    return m_state->shapeSnapshot.selectedCount >= 2 && !hasCommon;
}

// A common colour is drawn without the outline flag; absentFill and absentOutline apply only when
// there is none. The badge is separate from that, so one shape without a colour shows the absent
// look but no badge.
void InspectorShapeTab::showColor(int index, const std::optional<QColor> &common, const QColor &absentFill, bool absentOutline)
{
    const ColorRow &row = m_colors.at(index);
    row.well->setFill(common.value_or(absentFill), common ? false : absentOutline);
    row.badge->setVisible(isMixed(common.has_value()));
}

// The fallback is shown even when values are mixed: two shapes without a common stroke width read
// 2.0, and only the line below tells that this is not their real value.
void InspectorShapeTab::showNumber(int index, const std::optional<double> &common, double fallback)
{
    const NumberRow &row = m_numbers.at(index);
    row.row->setValue(common.value_or(fallback));
    row.mixedLine->setVisible(isMixed(common.has_value()));
}

// Without a note, or without an app state, only the "Select a note" card shows. With a note the
// insert card joins either the "select shapes" hint or the selection cards. Text and connector
// cards also need a selection that contains such shapes.
void InspectorShapeTab::refresh()
{
    const EditorShapeSelectionSnapshot &shapes = m_state->shapeSnapshot;
    const bool hasNote = m_appState && m_appState->selectedNote().has_value();
    const bool hasSelection = hasNote && shapes.selectedCount > 0;
    m_noNote->setVisible(!hasNote);
    m_insert->setVisible(hasNote);
    m_noSelection->setVisible(hasNote && shapes.selectedCount == 0);
    for (InspectorSectionCard *card : {m_selection, m_appearance, m_arrange})
        card->setVisible(hasSelection);
    m_text->setVisible(hasSelection && shapes.hasTextCapableSelection);
    m_connector->setVisible(hasSelection && shapes.hasConnectorSelection);
    // The remaining cards are hidden at this point, so their old values may stay; the next refresh
    // with a selection overwrites them.
    if (!hasSelection)
        return;

    m_selectedCount->setText(QString::number(shapes.selectedCount));
    m_locked->setText(shapes.allLocked ? QStringLiteral("Yes") : QStringLiteral("No"));
    m_textEnabledRow->setVisible(shapes.hasTextCapableSelection);

    showColor(0, shapes.commonFillColor, Qt::transparent, true);
    showColor(1, shapes.commonStrokeColor, Qt::transparent, true);
    showColor(2, shapes.commonTextColor, palette().color(QPalette::WindowText), true);
    showNumber(0, shapes.commonStrokeWidth, 2.0);
    // Scaled only when present: 0.45 becomes 45, while an empty value stays empty so that
    // showNumber can still tell mixed from common.
    showNumber(1, shapes.commonOpacity ? std::optional<double>(*shapes.commonOpacity * 100) : std::nullopt, 100);
    showNumber(2, shapes.commonRotation, 0);
    showNumber(3, shapes.commonTextFontSize, 14);
    // Without a common alignment the test fails for all the buttons, which clears earlier marks.
    for (int i = 0; i < m_alignments.size(); ++i)
        m_alignments.at(i)->setMarked(shapes.commonTextAlignment && int(*shapes.commonTextAlignment) == i);
    m_alignmentMixed->setVisible(isMixed(shapes.commonTextAlignment.has_value()));

    const bool attached = shapes.hasAttachedConnectorSelection;
    const bool insetMixed = isMixed(shapes.commonConnectorInset.has_value());
    m_placementHeading->setVisible(attached);
    // Needs no check for attached because the badge sits inside the heading, which is hidden with
    // it. The mixed line is a block of its own and so tests both.
    m_placementBadge->setVisible(insetMixed);
    m_placementRow->setVisible(attached);
    m_placementMixed->setVisible(attached && insetMixed);
    // An empty common inset equals no button's number, so a mixed selection leaves them all
    // unselected.
    for (ConnectorPlacementButton *button : m_placements)
        button->setState(shapes.commonConnectorInset == button->inset(), insetMixed);
    // Disabled rather than hidden, so the button stays in the card for connectors that are
    // attached to nothing.
    m_detach->setEnabled(attached);
}

// Matches the title stored with the row, for example "Stroke Width", and returns nullptr for an
// unknown one.
InspectorControls::StepperRow *InspectorShapeTab::stepper(const QString &title) const
{
    for (const NumberRow &row : m_numbers) {
        if (row.title == title)
            return row.row;
    }
    return nullptr;
}

InspectorControls::ColorWellButton *InspectorShapeTab::well(const QString &title) const
{
    for (const ColorRow &row : m_colors) {
        if (row.title == title)
            return row.well;
    }
    return nullptr;
}

// Covers the bordered buttons only: "Add Shape", "Detach Connector" and the Arrange ones.
// Alignment and placement buttons are not in m_buttons, so asking for "Edge" gives nullptr.
QAbstractButton *InspectorShapeTab::button(const QString &title) const
{
    for (QAbstractButton *candidate : m_buttons) {
        if (candidate->accessibleName() == title)
            return candidate;
    }
    return nullptr;
}

void InspectorShapeTab::postShapeInspectorColor(const QString &name, const QColor &color)
{
    InspectorCommandPosts::postShape(m_appState, name, {{Key::color, color}});
}

// All the number commands share one key, so the name alone tells which property is meant. The
// value must already be in posted units, for opacity the fraction and not the percentage.
void InspectorShapeTab::postShapeInspectorNumber(const QString &name, double value)
{
    InspectorCommandPosts::postShape(m_appState, name, {{Key::number, value}});
}

// For commands that need no value; what they act on is not named in the call.
void InspectorShapeTab::postShapeInspectorAction(const QString &name)
{
    InspectorCommandPosts::postShape(m_appState, name);
}
