/*
 * Runs the dialog in which the user arranges the main toolbar by drag, click or keyboard. Edits
 * build a new configuration and pass it to setDraft(), which redraws the sheet and puts a
 * validated copy in the store as a live preview. Done saves the draft, while any other way of
 * closing puts back the configuration the dialog opened with. A drag starts with one of the begin
 * functions, runs inside runDrag(), and reaches the drop functions through shared drag members
 * that endDrag() clears.
 */
#include "MainToolbarCustomizationView.h"

#include "ToolbarPaletteGrid.h"
#include "ToolbarPaletteTile.h"
#include "ToolbarPreviewTile.h"
#include "ToolbarRemoveDropZone.h"
#include "ToolbarStrip.h"

#include "Models/Commands/MainToolbarRegistry.h"
#include "Platform/SemanticFont.h"
#include "Platform/UserInteraction.h"
#include "State/Commands/MainToolbarStore.h"
#include "Utilities/Painting/GlassPainter.h"
#include "Platform/Widgets/FocusChain.h"
#include "Platform/Widgets/ScreenFit.h"

#include <QComboBox>
#include <QDrag>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Plain text is forced so that Qt does not guess at markup in the content. The secondary colour is
// set as a palette role and so follows a change of theme. The label has no parent until a layout
// adopts it.
QLabel *text(const QString &content, SemanticFont::Role role, QFont::Weight weight, bool secondary)
{
    auto *label = new QLabel(content);
    label->setTextFormat(Qt::PlainText);
    label->setFont(SemanticFont::font(role, weight));
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel *headline(const QString &content)
{
    return text(content, SemanticFont::Role::body, QFont::DemiBold, false);
}

// For insertion points, where `count` itself is valid and means the end: with 3 items the result
// lies in 0 to 3. Indexes of existing items are clamped to count - 1 instead.
qsizetype clamped(qsizetype index, qsizetype count)
{
    return std::clamp<qsizetype>(index, 0, count);
}

// The toolbar field's rounded frame with its accent outline.
class FieldFrame final : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The inset is half the 1.5 pen width, so the outline covers 0 to 1.5 from the edge and is
        // not cut off by the widget's bounds.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 16, 16);
        GlassPainter::paint(painter, shape, palette(), 0.6);
        QColor accent = palette().color(QPalette::Highlight);
        accent.setAlphaF(0.28f);
        painter.strokePath(shape, QPen(accent, 1.5));
    }
};

} // namespace

MainToolbarCustomizationView::MainToolbarCustomizationView(MainToolbarStore &store, QWidget *parent)
    : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("MainToolbarCustomizationView"));
    setWindowTitle(QStringLiteral("Customize Main Toolbar"));
    setWindowModality(Qt::WindowModal);
    // Held to the screen: at a large scale the sizes meant for a desktop at
    // 100 % run past it. What does not fit then scrolls above the footer,
    // which stays in view with Cancel and Done.
    ScreenFit::setMinimumSize(this, QSize(980, 700));
    resize(ScreenFit::withinAvailableScreen(this, QSize(1120, 780)));

    // Appearing: the opening configuration is what Cancel puts back.
    m_originalConfiguration = m_store.configuration();
    // Set before the panels are built, because defaultSetPanel() already reads the draft's display
    // mode.
    m_draft = m_originalConfiguration;

    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(26, 26, 26, 0);
    layout->setSpacing(18);
    layout->addWidget(header());
    layout->addWidget(toolbarField());
    auto *panels = new QHBoxLayout;
    panels->setSpacing(18);
    panels->addWidget(availableItemsPanel(), 1, Qt::AlignTop);
    panels->addWidget(defaultSetPanel(), 0, Qt::AlignTop);
    layout->addLayout(panels, 1);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("customizationBody"));
    scroll->setFrameShape(QFrame::NoFrame);
    FocusChain::leaveToControls(scroll);
    scroll->setWidgetResizable(true);
    // The body narrows to the sheet (its strips scroll sideways themselves);
    // only its height may run past the sheet.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);

    auto *sheet = new QVBoxLayout(this);
    sheet->setContentsMargins(0, 0, 0, 26);
    sheet->setSpacing(18);
    sheet->addWidget(scroll, 1);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setForegroundRole(QPalette::Mid);
    auto *foot = new QVBoxLayout;
    foot->setContentsMargins(26, 0, 26, 0);
    foot->setSpacing(18);
    foot->addWidget(rule);
    foot->addWidget(footerControls());
    sheet->addLayout(foot);

    // finished() follows Done, Cancel, Escape and closing the window alike, so the undo hangs here
    // and not on the Cancel button. commit() sets the flag before it closes the dialog.
    connect(this, &QDialog::finished, this, [this] {
        if (!m_didCommit)
            restoreOriginal();
    });
    // Needs the count label, picker, strips, tiles and remove zone, so it comes after all the
    // builders. Live preview is switched on last, so that setting up the sheet does not write to
    // the store.
    refresh();
    m_isReadyForLivePreview = true;
}

QWidget *MainToolbarCustomizationView::header()
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(text(QStringLiteral("Customize Main Toolbar"), SemanticFont::Role::title2, QFont::DemiBold, false));
    layout->addWidget(text(QStringLiteral("Drag items into the toolbar field. Drag items inside the field to reorder them."),
                           SemanticFont::Role::subheadline, QFont::Normal, true));
    return box;
}

QWidget *MainToolbarCustomizationView::toolbarField()
{
    auto *frame = new FieldFrame(this);
    frame->setAccessibleName(QStringLiteral("Main Toolbar"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(headline(QStringLiteral("Main Toolbar")));
    m_countLabel = text(QString(), SemanticFont::Role::caption, QFont::Normal, true);
    top->addWidget(m_countLabel);
    top->addStretch(1);
    top->addWidget(text(QStringLiteral("Show"), SemanticFont::Role::caption, QFont::DemiBold, true));
    m_picker = new QComboBox(frame);
    m_picker->setAccessibleName(QStringLiteral("Show"));
    m_picker->setToolTip(QStringLiteral("Show"));
    m_picker->setFixedWidth(178);
    for (MainToolbarDisplayMode mode : MainToolbarDisplayModes::allCases)
        m_picker->addItem(MainToolbarDisplayModes::title(mode), MainToolbarDisplayModes::rawValue(mode));
    // activated() fires only when the user picks an entry, so refresh() can set the current index
    // without coming back here.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        // Entries are added in the order of allCases, so the row number is the index into it.
        // refresh() selects a row by the enum's integer value, so those values must keep matching
        // the positions in allCases.
        setDisplayMode(MainToolbarDisplayModes::allCases[size_t(std::clamp(index, 0, 2))]);
    });
    top->addWidget(m_picker);
    layout->addLayout(top);

    m_fieldStrip = new ToolbarStrip(this, false, frame);
    layout->addWidget(m_fieldStrip);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(12);
    auto *restore = new QPushButton(QStringLiteral("Restore Default Set"), frame);
    // Buttons in a dialog are auto-default unless told otherwise, and Return would press the
    // focused one. With this off, Return goes to Done, the default button, and Space still presses
    // this one.
    restore->setAutoDefault(false);
    connect(restore, &QPushButton::clicked, this, &MainToolbarCustomizationView::restoreDefaultSet);
    bottom->addWidget(restore);
    m_removeZone = new ToolbarRemoveDropZone(this, frame);
    bottom->addWidget(m_removeZone);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    return frame;
}

QWidget *MainToolbarCustomizationView::availableItemsPanel()
{
    auto *panel = new QWidget(this);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(headline(QStringLiteral("Available Items")));
    auto *scroll = new QScrollArea(panel);
    scroll->setFrameShape(QFrame::NoFrame);
    FocusChain::leaveToControls(scroll);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(330);
    auto *grid = new ToolbarPaletteGrid(scroll);
    QList<QWidget *> tiles;
    for (const MainToolbarItemDefinition &definition : MainToolbarRegistry::definitions()) {
        auto *tile = new ToolbarPaletteTile(this, definition);
        // Kept as a member too, because refresh() walks these tiles to dim those that cannot be
        // added.
        m_paletteTiles.append(tile);
        tiles.append(tile);
    }
    grid->setTiles(tiles);
    scroll->setWidget(grid);
    // Must follow setWidget(), which turns background filling on for the widget it is given.
    grid->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll);
    return panel;
}

QWidget *MainToolbarCustomizationView::defaultSetPanel()
{
    auto *panel = new QWidget(this);
    panel->setFixedWidth(300);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(headline(QStringLiteral("Default Set")));
    m_defaultStrip = new ToolbarStrip(this, true, panel);
    // The default items do not depend on the draft, only the display mode does, so setDraft()
    // refills this strip only when the mode changes.
    m_defaultStrip->setItems(MainToolbarConfiguration::defaultItems(), m_draft.displayMode);
    layout->addWidget(m_defaultStrip);
    QLabel *caption = text(QStringLiteral("Drag the strip into the toolbar field, or click it to restore the original default."),
                           SemanticFont::Role::caption, QFont::Normal, true);
    caption->setWordWrap(true);
    layout->addWidget(caption);
    return panel;
}

QWidget *MainToolbarCustomizationView::footerControls()
{
    auto *footer = new QWidget(this);
    auto *layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), footer);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(cancel);
    auto *done = new QPushButton(QStringLiteral("Done"), footer);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &MainToolbarCustomizationView::commit);
    layout->addWidget(done);
    return footer;
}

void MainToolbarCustomizationView::setDraft(const MainToolbarConfiguration &draft)
{
    // An unchanged draft ends here, which spares the rebuild of the tiles and a write to the
    // store, for instance when the default set is restored twice.
    if (m_draft == draft)
        return;
    // Compared before the assignment below, which would make the two modes equal.
    const bool modeChanged = m_draft.displayMode != draft.displayMode;
    m_draft = draft;
    refresh();
    if (modeChanged)
        m_defaultStrip->setItems(MainToolbarConfiguration::defaultItems(), m_draft.displayMode);
    // Only the live configuration is set here; saving waits for commit(). The validated copy goes
    // to the store and the draft itself is left as the user arranged it.
    if (m_isReadyForLivePreview)
        m_store.setConfiguration(MainToolbarRegistry::validatedConfiguration(m_draft));
}

void MainToolbarCustomizationView::setDisplayMode(MainToolbarDisplayMode mode)
{
    MainToolbarConfiguration next = m_draft;
    next.displayMode = mode;
    setDraft(next);
}

void MainToolbarCustomizationView::refresh()
{
    const QString count = QString::number(m_draft.items.size()) + QStringLiteral(" items");
    // The store keeps no more than this; the sheet says so instead of saving more.
    m_countLabel->setText(isFull() ? count + QStringLiteral(" — the most a toolbar holds") : count);
    m_picker->setCurrentIndex(int(m_draft.displayMode));
    m_fieldStrip->setItems(m_draft.items, m_draft.displayMode);
    // A full toolbar blocks every tile, so that reason is given ahead of the one for a single item
    // already placed.
    const QString reason = isFull() ? QStringLiteral("The toolbar is full") : QStringLiteral("On the toolbar");
    for (ToolbarPaletteTile *tile : m_paletteTiles) {
        tile->setDisplayMode(m_draft.displayMode);
        tile->setDimmed(!canAdd(tile->definition().id), reason);
        // An item just added by keyboard: the keyboard goes with it into
        // the field, where it can be moved or removed.
        if (tile->isDimmed() && tile->hasFocus()) {
            const qsizetype placed = m_draft.items.lastIndexOf(tile->definition().id);
            focusFieldTile(placed >= 0 ? placed : m_draft.items.size() - 1);
        }
    }
    refreshHighlights();
}

void MainToolbarCustomizationView::refreshHighlights()
{
    m_fieldStrip->setDropTargetIndex(m_dropTargetIndex);
    // Only a drag that began in the field has an index, so the remove zone stays inactive for
    // palette and default set drags.
    m_removeZone->setActive(m_draggingCurrentIndex.has_value());
}

bool MainToolbarCustomizationView::isFull() const
{
    // At or above the limit, so a configuration that somehow holds more than the maximum also
    // counts as full.
    return m_draft.items.size() >= MainToolbarStore::maximumStoredItems;
}

// An unknown id and a full toolbar both refuse. Otherwise a repeatable item may be added again,
// and any other item only if the draft does not hold it yet.
bool MainToolbarCustomizationView::canAdd(MainToolbarItemID id) const
{
    const std::optional<MainToolbarItemDefinition> definition = MainToolbarRegistry::definition(id);
    if (!definition || isFull())
        return false;
    return definition->allowsMultiple || !m_draft.items.contains(id);
}

void MainToolbarCustomizationView::add(MainToolbarItemID id, qsizetype index)
{
    if (!canAdd(id)) {
        UserInteraction::current().beep();
        return;
    }
    MainToolbarConfiguration next = m_draft;
    // An index past the end appends: with 5 items, index 9 becomes 5.
    next.items.insert(clamped(index, next.items.size()), id);
    setDraft(next);
}

void MainToolbarCustomizationView::removeCurrentItem(qsizetype index)
{
    if (index < 0 || index >= m_draft.items.size())
        return;
    MainToolbarConfiguration next = m_draft;
    next.items.removeAt(index);
    setDraft(next);
}

// `to` is the item's final position, not a gap between items: moving 0 to 2 in A B C D gives B C A
// D. Values past either end stop at the first or last place.
void MainToolbarCustomizationView::moveCurrentItem(qsizetype from, qsizetype to)
{
    const qsizetype count = m_draft.items.size();
    if (from < 0 || from >= count)
        return;
    to = std::clamp<qsizetype>(to, 0, count - 1);
    if (to != from) {
        MainToolbarConfiguration next = m_draft;
        next.items.move(from, to);
        setDraft(next);
    }
    // A changed draft refreshes the strip's tiles, so the focus is set again on the moved item.
    // This runs even when nothing moved, so pressing on at the edge keeps the keyboard there.
    focusFieldTile(to);
}

// Clamping lets a caller pass the index of an item just removed: after the last of 4 is gone,
// index 3 lands on tile 2. An empty field leaves the focus where it is.
void MainToolbarCustomizationView::focusFieldTile(qsizetype index)
{
    const QList<ToolbarPreviewTile *> tiles = m_fieldStrip->tiles();
    if (!tiles.isEmpty())
        tiles.at(std::clamp<qsizetype>(index, 0, tiles.size() - 1))->setFocus(Qt::OtherFocusReason);
}

void MainToolbarCustomizationView::restoreDefaultSet()
{
    setDraft(MainToolbarConfiguration::defaultConfiguration());
}

void MainToolbarCustomizationView::commit()
{
    const MainToolbarConfiguration valid = MainToolbarRegistry::validatedConfiguration(m_draft);
    m_store.setConfiguration(valid);
    m_store.save(valid);
    // Must be set before accept(), which emits finished(); the handler there would otherwise put
    // the original back over the saved draft.
    m_didCommit = true;
    accept();
}

// Undoes the live preview. The original goes through the same validate, set and save steps as
// commit(), so the live and the saved configuration end up the same.
void MainToolbarCustomizationView::restoreOriginal()
{
    const MainToolbarConfiguration valid = MainToolbarRegistry::validatedConfiguration(m_originalConfiguration);
    m_store.setConfiguration(valid);
    m_store.save(valid);
}

QString MainToolbarCustomizationView::beginPaletteDrag(MainToolbarItemID id)
{
    // Each begin function sets one drag source and clears the other two, since the drop code
    // decides by which of them is set. The returned payload is also kept, for isOwnDrag() to
    // compare with.
    m_draggingDefaultSet = false;
    m_draggingAvailableID = id;
    m_draggingCurrentIndex.reset();
    m_dragPayload = MainToolbarItemIDs::rawValue(id);
    refreshHighlights();
    return m_dragPayload;
}

QString MainToolbarCustomizationView::beginFieldDrag(qsizetype index)
{
    m_draggingDefaultSet = false;
    m_draggingAvailableID.reset();
    m_draggingCurrentIndex = index;
    // Index 3 gives "current:3". This text stays fixed for the whole drag, while
    // m_draggingCurrentIndex follows the item as it moves, so the payload keeps matching but is
    // not the place to read the position from.
    m_dragPayload = QStringLiteral("current:") + QString::number(index);
    refreshHighlights();
    return m_dragPayload;
}

QString MainToolbarCustomizationView::beginDefaultSetDrag()
{
    m_draggingDefaultSet = true;
    m_draggingAvailableID.reset();
    m_draggingCurrentIndex.reset();
    m_dragPayload = QStringLiteral("defaultSet");
    refreshHighlights();
    return m_dragPayload;
}

// Clears the payload as well, so that after the drag isOwnDrag() accepts nothing until another
// begin function has run.
void MainToolbarCustomizationView::endDrag()
{
    m_draggingAvailableID.reset();
    m_draggingCurrentIndex.reset();
    m_draggingDefaultSet = false;
    m_dropTargetIndex.reset();
    m_dragPayload.clear();
    refreshHighlights();
}

bool MainToolbarCustomizationView::isOwnDrag(const QMimeData *mime) const
{
    // The payload must be non-empty, or empty data would match while no drag is running. Beyond
    // the private type, the content must equal the drag now under way in this sheet.
    return mime && !m_dragPayload.isEmpty() && mime->hasFormat(privateMimeType)
           && QString::fromUtf8(mime->data(privateMimeType)) == m_dragPayload;
}

// One of the begin functions must have run first and `payload` must be the string it returned,
// because isOwnDrag() compares the two.
void MainToolbarCustomizationView::runDrag(const QString &payload, QWidget *source)
{
    auto *mime = new QMimeData;
    mime->setText(payload);
    mime->setData(privateMimeType, payload.toUtf8());
    // The sheet owns the drag: the tile it started from may be rebuilt while it runs.
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    if (source)
        drag->setPixmap(source->grab());
    // Blocks until the drag ends while events go on being handled, so dropEntered(), performDrop()
    // and the rest run inside this call. endDrag() then cleans up, also after a drag that was
    // cancelled or dropped elsewhere.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::CopyAction);
    drag->deleteLater();
    endDrag();
}

void MainToolbarCustomizationView::dropEntered(qsizetype targetIndex, bool ownDrag)
{
    m_dropTargetIndex = targetIndex;
    const qsizetype count = m_draft.items.size();
    // An item from the field is moved as soon as it passes over a target, so the user sees the new
    // order before letting go. Other drags only mark the target and change the draft at the drop.
    if (ownDrag && !m_draggingDefaultSet && m_draggingCurrentIndex) {
        const qsizetype from = *m_draggingCurrentIndex;
        if (from >= 0 && from < count && from != targetIndex) {
            const qsizetype p = clamped(targetIndex, count);
            MainToolbarConfiguration next = m_draft;
            const MainToolbarItemID moved = next.items.takeAt(from);
            // Taking the item out shifts later places down by one, so a move to the right lands
            // one lower. In A B C D, dragging A (0) to target 2 gives q = 1 and B A C D; dragging
            // D (3) to target 1 keeps q = 1 and gives A D B C.
            const qsizetype q = std::max<qsizetype>(0, from < p ? p - 1 : p);
            next.items.insert(clamped(q, next.items.size()), moved);
            // The index follows the item to its new place, so the next target or the remove zone
            // acts on the same item. It is updated before setDraft(), whose refresh reads the drag
            // state.
            m_draggingCurrentIndex = std::clamp<qsizetype>(q, 0, std::max<qsizetype>(0, count - 1));
            setDraft(next);
            return;
        }
    }
    refreshHighlights();
}

Qt::DropAction MainToolbarCustomizationView::proposedDropAction() const
{
    return m_draggingCurrentIndex ? Qt::MoveAction : Qt::CopyAction;
}

void MainToolbarCustomizationView::dropExited(qsizetype targetIndex)
{
    // An exit from a target that is no longer the current one is ignored, so it cannot wipe the
    // mark set by a newer dropEntered().
    if (m_dropTargetIndex == targetIndex) {
        m_dropTargetIndex.reset();
        refreshHighlights();
    }
}

bool MainToolbarCustomizationView::performDrop(qsizetype targetIndex, bool ownDrag)
{
    bool accepted = false;
    if (ownDrag) {
        if (m_draggingDefaultSet) {
            restoreDefaultSet();
            accepted = true;
        } else if (m_draggingAvailableID && canAdd(*m_draggingAvailableID)) {
            // Built in the same way as add(), but a refused palette item makes no beep: it falls
            // to the last branch, which yields false because a palette drag has no current index.
            MainToolbarConfiguration next = m_draft;
            next.items.insert(clamped(targetIndex, next.items.size()), *m_draggingAvailableID);
            setDraft(next);
            accepted = true;
        } else {
            // A field item was already moved by dropEntered(), so the drop only has to be
            // accepted.
            accepted = m_draggingCurrentIndex.has_value();
        }
    }
    // The drag sources are cleared whether or not the drop was accepted. The payload stays until
    // runDrag() returns and calls endDrag().
    m_draggingAvailableID.reset();
    m_draggingCurrentIndex.reset();
    m_draggingDefaultSet = false;
    m_dropTargetIndex.reset();
    refreshHighlights();
    return accepted;
}

void MainToolbarCustomizationView::removeZoneDrop(bool ownDrag)
{
    // Only an item dragged out of the field can be removed; a palette item or the default set
    // dropped here changes nothing.
    if (!ownDrag || !m_draggingCurrentIndex)
        return;
    // Read from the drag state and not from the payload, since the item may have crossed other
    // places in the field on its way here.
    const qsizetype index = *m_draggingCurrentIndex;
    if (index < 0 || index >= m_draft.items.size())
        return;
    removeCurrentItem(index);
    // The item this index named is gone, so it is reset at once: a leftover index would point at
    // the item that moved up into its place.
    m_draggingCurrentIndex.reset();
    m_dropTargetIndex.reset();
    refreshHighlights();
}
