/*
 * Holds the shapes of the note on screen and carries each committed change to the undo stack, the
 * change callback and storage. An edit alters m_shapes and then calls shapesDidChange(), which
 * encodes the list, registers an undo step against m_lastShapeUndoState and delivers the payload.
 * Undo and redo return through restoreShapeUndoState(), which delivers without registering a step.
 * loadShapes() has to come first, since both registering and delivering need the note's id. Shape
 * text is typed into a temporary field and enters the list only when editing finishes with a
 * commit.
 */
#include "NoteShapesLayer.h"

#include "ShapeInlineTextField.h"
#include "Models/ShapeEngine/EditorShapeSelectionSnapshot.h"
#include "Models/ShapeEngine/ShapeConnectors.h"
#include "Models/ShapeEngine/ShapeQueries.h"
#include "Models/ShapeEngine/ShapeStore.h"
#include "Platform/JsonCodec.h"
#include "Platform/Logging.h"
#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Painting/ColorContrast.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScrollBar>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcShapes)
QUILLSTEAD_LOGGING_CATEGORY(lcShapes, "Shapes")

namespace {

constexpr double textFieldInset = 8;
constexpr double textFieldMinimumWidth = 80;
constexpr double textFieldMinimumHeight = 34;

// One shape commit on the editor's stack. It belongs to the note it was
// made in: once the view shows another note it does nothing, so one note's
// shapes are never restored, nor saved, into another.
class ShapeUndoCommand final : public QUndoCommand {
public:
    ShapeUndoCommand(const QString &actionName, NoteShapesLayer *layer, const QUuid &noteID,
                     NoteShapesLayer::ShapeUndoState before, NoteShapesLayer::ShapeUndoState after)
        : QUndoCommand(actionName)
        , m_layer(layer)
        , m_noteID(noteID)
        , m_before(std::move(before))
        , m_after(std::move(after))
    {
    }

    void undo() override { swapIn(m_before, m_after); }

    void redo() override
    {
        // push() calls redo(); the edit is already in place.
        if (m_pushed) {
            m_pushed = false;
            return;
        }
        swapIn(m_after, m_before);
    }

private:
    // What the view shows now is what the opposite step restores.
    void swapIn(const NoteShapesLayer::ShapeUndoState &state, NoteShapesLayer::ShapeUndoState &opposite)
    {
        if (!m_layer || m_layer->shapesNoteID() != m_noteID)
            return;
        // Taken before the restore replaces the list. It also picks up a selection changed since
        // the commit, so redo returns to what was shown when undo ran.
        opposite = m_layer->currentShapeUndoState();
        m_layer->restoreShapeUndoState(state, m_noteID);
    }

    // Becomes null when the layer is deleted; a step still on the stack then does nothing.
    QPointer<NoteShapesLayer> m_layer;
    QUuid m_noteID;
    NoteShapesLayer::ShapeUndoState m_before;
    NoteShapesLayer::ShapeUndoState m_after;
    // True until push() has made its own call of redo(); later calls are real redos.
    bool m_pushed = true;
};

} // namespace

NoteShapesLayer::NoteShapesLayer(QuillsteadTextView *view)
    : QObject(view)
    , m_view(view)
{
    qRegisterMetaType<EditorShapeSelectionSnapshot>();
    // The inline field lives on the viewport, which does not scroll with the text.
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &NoteShapesLayer::placeTextField);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &NoteShapesLayer::placeTextField);
    connect(view, &QuillsteadTextView::visualZoomChanged, this, &NoteShapesLayer::placeTextField);
}

// The field is a child of the viewport, not of this object, and its signals call back in here.
// They are cut so that a field still open cannot reach a layer being destroyed.
NoteShapesLayer::~NoteShapesLayer()
{
    if (m_activeShapeTextField)
        disconnect(m_activeShapeTextField, nullptr, this, nullptr);
}

// The pointer leads into m_shapes, so it holds only until the list is changed or replaced; null
// when no shape has the id.
QuillNoteShape *NoteShapesLayer::shape(const QUuid &id)
{
    for (QuillNoteShape &candidate : m_shapes) {
        if (candidate.id == id)
            return &candidate;
    }
    return nullptr;
}

// The set wins over the single id when it has entries. The result holds copies in list order, and
// ids without a shape are left out.
QList<QuillNoteShape> NoteShapesLayer::selectedShapes() const
{
    QList<QuillNoteShape> selection;
    if (!m_selectedShapeIDs.isEmpty()) {
        for (const QuillNoteShape &candidate : m_shapes) {
            if (m_selectedShapeIDs.contains(candidate.id))
                selection.append(candidate);
        }
    } else if (m_selectedShapeID) {
        for (const QuillNoteShape &candidate : m_shapes) {
            if (candidate.id == *m_selectedShapeID)
                selection.append(candidate);
        }
    }
    return selection;
}

// The set is used from two shapes up; a single one is known by the primary id alone. A selection
// of one without a primary id therefore selects nothing.
void NoteShapesLayer::applyShapeSelection(const QList<QuillNoteShape> &selection,
                                          const std::optional<QUuid> &primaryShapeID)
{
    m_selectedShapeID = primaryShapeID;
    m_selectedShapeIDs.clear();
    if (selection.size() >= 2) {
        for (const QuillNoteShape &selected : selection)
            m_selectedShapeIDs.insert(selected.id);
    }
}

// Takes both values as given, without the rule of two in applyShapeSelection(); repainting and the
// snapshot are left to the caller.
void NoteShapesLayer::setSelection(const std::optional<QUuid> &primaryShapeID, const QSet<UuidKey> &ids)
{
    m_selectedShapeID = primaryShapeID;
    m_selectedShapeIDs = ids;
}

void NoteShapesLayer::clearShapes()
{
    // Committed while the note's id and callback are still set; after they are cleared below, the
    // typed text would reach no one.
    finishShapeTextEditing(true);
    m_shapes.clear();
    m_selectedShapeID.reset();
    m_selectedShapeIDs.clear();
    m_onShapesChange = nullptr;
    m_shapesNoteID.reset();
    m_shapesAppState.clear();
    m_lastShapeUndoState = currentShapeUndoState();
    update();
}

void NoteShapesLayer::loadShapes(const std::optional<QByteArray> &payload, const QUuid &noteID,
                                 const QPointer<AppState> &appState,
                                 ShapesCallback onShapesChange)
{
    // Text still being typed belongs to the note shown so far, so it is committed before the list,
    // id and callback are exchanged.
    finishShapeTextEditing(true);
    m_shapes = ShapeStore::decode(payload);
    m_selectedShapeID.reset();
    m_selectedShapeIDs.clear();
    m_shapesNoteID = noteID;
    m_shapesAppState = appState;
    m_onShapesChange = std::move(onShapesChange);
    // The baseline is the decoded list encoded again, not `payload` itself, so bytes that differ
    // only in how they were written do not pass for an edit later.
    m_lastShapeUndoState = currentShapeUndoState();
    update();
    postShapeSelectionSnapshot();
}

// Two levels of absence: the outer one means the list could not be encoded, the inner one that it
// was encoded to no payload. Callers that save must test the outer one only.
std::optional<std::optional<QByteArray>> NoteShapesLayer::encodedPayload() const
{
    Result<std::optional<QByteArray>> encoded = ShapeStore::encode(m_shapes);
    if (!encoded) {
        qCWarning(lcShapes).noquote() << "Shapes of note"
                                      << (m_shapesNoteID ? JsonCodec::uuidString(*m_shapesNoteID) : QStringLiteral("nil"))
                                      << "not saved:" << encoded.error().message;
        return std::nullopt;
    }
    return std::move(encoded).value();
}

NoteShapesLayer::ShapeUndoState NoteShapesLayer::currentShapeUndoState() const
{
    const std::optional<std::optional<QByteArray>> payload = encodedPayload();
    return {payload ? *payload : std::nullopt, m_selectedShapeID, m_selectedShapeIDs};
}

void NoteShapesLayer::shapesDidChange()
{
    // Comes first, so the payload and the undo state hold connector frames that match the shapes
    // as they are now.
    refreshAllConnectorFrames();
    const std::optional<std::optional<QByteArray>> payload = encodedPayload();
    // A list that cannot be written keeps the last saved shapes on disk and
    // the last good state as the undo baseline.
    if (payload) {
        registerShapeUndoIfNeeded(editShapeActionName, {*payload, m_selectedShapeID, m_selectedShapeIDs});
        deliver(*payload);
    }
    update();
    postShapeSelectionSnapshot();
}

// Empties the view without touching what is stored: unfinished text is discarded and nothing is
// delivered. The note's id and callback stay, and the new baseline keeps the emptying from
// becoming an undo step.
void NoteShapesLayer::dropShapes()
{
    finishShapeTextEditing(false);
    m_shapes.clear();
    m_selectedShapeID.reset();
    m_selectedShapeIDs.clear();
    m_lastShapeUndoState = currentShapeUndoState();
    update();
    postShapeSelectionSnapshot();
}

// Pushes a step only when there is a baseline, it differs from the present state and a note is
// loaded. The baseline moves on in any case, so the next step starts from this commit.
void NoteShapesLayer::registerShapeUndoIfNeeded(const QString &actionName, const ShapeUndoState &present)
{
    if (m_lastShapeUndoState && *m_lastShapeUndoState != present && m_shapesNoteID) {
        if (QUndoStack *stack = m_view->undoStack()) {
            stack->push(new ShapeUndoCommand(actionName, this, *m_shapesNoteID, *m_lastShapeUndoState, present));
        }
    }
    m_lastShapeUndoState = present;
}

void NoteShapesLayer::restoreShapeUndoState(const ShapeUndoState &state, const QUuid &noteID)
{
    if (m_shapesNoteID != noteID)
        return;
    // Discarded, because a commit would run shapesDidChange() and push a new step in the middle of
    // an undo or redo.
    finishShapeTextEditing(false);
    m_shapes = ShapeStore::decode(state.payload);
    m_selectedShapeID = state.selectedShapeID;
    m_selectedShapeIDs = state.selectedShapeIDs;
    refreshAllConnectorFrames();
    // Tests the outer optional, so a state without a payload is delivered as well, and undoing
    // back to it reaches storage.
    if (const std::optional<std::optional<QByteArray>> payload = encodedPayload())
        deliver(*payload);
    update();
    postShapeSelectionSnapshot();
    // Set directly instead of through registerShapeUndoIfNeeded(), so the next edit is compared
    // with the restored state and the restore itself adds no step.
    m_lastShapeUndoState = state;
}

// Without a loaded note there is nowhere to save to, so the payload is dropped. The callback hears
// of it before the app state saves it.
void NoteShapesLayer::deliver(const std::optional<QByteArray> &payload)
{
    if (!m_shapesNoteID)
        return;
    if (m_onShapesChange)
        m_onShapesChange(*m_shapesNoteID, payload);
    if (m_shapesAppState)
        m_shapesAppState->saveShapesPayload(payload, *m_shapesNoteID);
}

void NoteShapesLayer::postShapeSelectionSnapshot()
{
    const EditorShapeSelectionSnapshot snapshot = EditorShapeSelectionSnapshot::make(selectedShapes());
    NotificationCenter::defaultCenter().post(EditorShapeSelectionSnapshotNotifications::didChange, m_view,
                                             {{EditorShapeSelectionSnapshot::userInfoKey, QVariant::fromValue(snapshot)}});
}

void NoteShapesLayer::refreshAllConnectorFrames()
{
    ShapeConnectors::refreshAllConnectorFrames(m_shapes);
}

// Brings frames up to date and no more; saving and undo wait for shapesDidChange().
void NoteShapesLayer::refreshConnectors(const QSet<UuidKey> &attachedTo)
{
    ShapeConnectors::refreshConnectors(m_shapes, attachedTo);
}

void NoteShapesLayer::createConnector(bool arrow)
{
    QList<QUuid> selected;
    for (const QuillNoteShape &candidate : selectedShapes())
        selected.append(candidate.id);
    // Empty when no connector can be made from the selection; the list and the undo stack are then
    // left alone.
    std::optional<QuillNoteShape> connector = ShapeConnectors::makeConnector(m_shapes, selected, arrow);
    if (!connector)
        return;
    m_shapes.append(*connector);
    // The connector becomes the whole selection before the commit, so the undo state and the
    // snapshot already include it.
    m_selectedShapeID = connector->id;
    m_selectedShapeIDs.clear();
    shapesDidChange();
}

QList<QuillNoteShape> NoteShapesLayer::groupedShapes(const QuillNoteShape &shape) const
{
    return ShapeQueries::groupedShapes(m_shapes, shape);
}

// Like shape(), gives a pointer into m_shapes that a change to the list makes invalid; null when
// nothing is hit.
QuillNoteShape *NoteShapesLayer::shapeAtPoint(const QPointF &point)
{
    const qsizetype index = ShapeQueries::shapeAtPoint(m_shapes, point);
    return index < 0 ? nullptr : &m_shapes[index];
}

ShapeInlineTextField *NoteShapesLayer::activeShapeTextField() const
{
    return m_activeShapeTextField;
}

// Does nothing for a shape that is absent, locked or cannot hold text, and an edit already open
// then stays open.
void NoteShapesLayer::beginShapeTextEditing(const QUuid &shapeID)
{
    const QuillNoteShape *target = shape(shapeID);
    if (!target || !target->isTextCapable() || target->isLocked)
        return;
    finishShapeTextEditing(true);
    // Committing may have re-placed shapes; look the shape up again.
    target = shape(shapeID);
    if (!target)
        return;

    auto *field = new ShapeInlineTextField(m_view->viewport());
    // Small text is edited at 10 at least; the shape's own font size is not changed.
    field->setTextSize(std::max(10.0, target->textFontSize));
    QTextOption option = field->document()->defaultTextOption();
    option.setAlignment(target->textAlignment == ShapeTextAlignment::left    ? Qt::AlignLeft
                        : target->textAlignment == ShapeTextAlignment::right ? Qt::AlignRight
                                                                             : Qt::AlignHCenter);
    field->document()->setDefaultTextOption(option);
    field->setPlainText(target->text);
    QColor background = m_view->palette().color(QPalette::Base);
    background.setAlphaF(0.88f);
    QColor border = m_view->palette().color(QPalette::Highlight);
    border.setAlphaF(0.45f);
    field->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; "
                                        "border-radius: 6px; }")
                             .arg(background.name(QColor::HexArgb), target->textColor.toColor().name(QColor::HexArgb),
                                  border.name(QColor::HexArgb)));
    // Only the active field may finish the edit, so a late signal from an earlier one cannot close
    // its successor.
    connect(field, &ShapeInlineTextField::commitRequested, this, [this, field] {
        if (field == m_activeShapeTextField)
            finishShapeTextEditing(true);
    });
    connect(field, &ShapeInlineTextField::cancelRequested, this, [this, field] {
        if (field == m_activeShapeTextField)
            finishShapeTextEditing(false);
    });
    // Both must be set before placeTextField(), which returns at once without them.
    m_activeShapeTextField = field;
    m_editingShapeID = shapeID;
    placeTextField();
    field->show();
    field->setFocus(Qt::OtherFocusReason);
    field->moveCursor(QTextCursor::End);
}

void NoteShapesLayer::placeTextField()
{
    if (!m_activeShapeTextField || !m_editingShapeID)
        return;
    const QuillNoteShape *target = shape(*m_editingShapeID);
    if (!target)
        return;
    // A frame with a negative width or height is turned the right way round first, so that the
    // inset points inwards.
    const QRectF frame = target->frame().normalized();
    // In document coordinates. A 200 x 40 frame at (10, 10) gives a field at (18, 18), 184 wide
    // and 34 high, as 40 less both insets is only 24. On a small shape the field therefore reaches
    // past the frame.
    const QRectF field(frame.left() + textFieldInset, frame.top() + textFieldInset,
                       std::max(frame.width() - 2 * textFieldInset, textFieldMinimumWidth),
                       std::max(frame.height() - 2 * textFieldInset, textFieldMinimumHeight));
    const QRectF placed = m_view->viewportRect(field);
    m_activeShapeTextField->setZoom(m_view->visualZoom());
    // Widget geometry is integral and bounded; a shape far off screen keeps the field off screen.
    const auto bounded = [](double value) { return int(std::clamp(value, -1e6, 1e6)); };
    m_activeShapeTextField->setGeometry(bounded(placed.x()), bounded(placed.y()),
                                        bounded(placed.width()), bounded(placed.height()));
}

void NoteShapesLayer::finishShapeTextEditing(bool commit)
{
    if (!m_activeShapeTextField)
        return;
    ShapeInlineTextField *field = m_activeShapeTextField;
    // Text and id are copied out now, as the field is given up and the id cleared before the
    // commit uses them.
    const QString typed = field->toPlainText();
    const std::optional<QUuid> editing = m_editingShapeID;
    // Detached first, so the focus leaving the field as it goes commits nothing.
    disconnect(field, nullptr, this, nullptr);
    field->hide();
    // Deleted later, because this may be running inside one of the field's own signals.
    field->deleteLater();
    // Cleared before the commit, so a nested call finds no field and returns.
    m_activeShapeTextField.clear();
    m_editingShapeID.reset();
    if (!commit || !editing)
        return;
    QuillNoteShape *target = shape(*editing);
    // Unchanged text makes no commit, so opening and closing the field leaves no undo step; the
    // shape may also have gone in the meantime.
    if (!target || target->text == typed)
        return;
    target->text = typed;
    shapesDidChange();
}

void NoteShapesLayer::drawShapes(QPainter *painter, const QRectF &exposed) const
{
    if (m_shapes.isEmpty())
        return;
    // A single selected shape is known by its id alone, so it is added here for the loop to test
    // one set.
    QSet<UuidKey> selection = m_selectedShapeIDs;
    if (selection.isEmpty() && m_selectedShapeID)
        selection.insert(*m_selectedShapeID);
    const QColor accent = m_view->palette().color(QPalette::Highlight);
    // A clear canvas shows the pane's surface, which the palette's window colour stands for.
    const QColor ground = ColorContrast::composited(m_view->palette().color(QPalette::Base),
                                                    ColorContrast::composited(QGuiApplication::palette().color(QPalette::Window), Qt::white));
    for (qsizetype index : ShapeQueries::drawingOrder(m_shapes)) {
        const QuillNoteShape &shape = m_shapes[index];
        const bool selected = selection.contains(shape.id);
        // Rotated corners, strokes and handles reach beyond the frame.
        if (!shape.paintedBounds(selected).intersects(exposed))
            continue;
        // Handles are drawn right after their own shape, so shapes later in the drawing order may
        // cover them.
        shape.draw(painter, ground);
        if (selected) {
            painter->save();
            shape.drawSelectionHandles(painter, accent);
            painter->restore();
        }
    }
}

// This object is no widget, so the viewport is what gets repainted. Qt merges several requests
// into one paint, so calling this more than once in a change costs little.
void NoteShapesLayer::update()
{
    m_view->viewport()->update();
}
