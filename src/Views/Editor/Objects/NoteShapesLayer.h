#pragma once

#include "Models/ShapeEngine/QuillNoteShape.h"
#include "Platform/UuidKey.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>

class AppState;
class QPainter;
class QRectF;
class QuillsteadTextView;
class ShapeInlineTextField;

// The floating shapes of the note a text view shows, with their selection,
// connectors, undo and inline text editing. Geometry is in the view's
// document coordinates (documentPoint()), so shapes scroll with the text.
//
// Every edit of `shapes()` or of the selection that should last ends in one
// shapesDidChange(): it re-places the connectors, records one "Edit Shape"
// step, saves the payload and publishes the selection snapshot. Work that
// repeats during a drag moves shapes, calls refreshConnectors() and
// update(), and commits once at the end.
class NoteShapesLayer final : public QObject {
    Q_OBJECT
public:
    // Receives each saved payload with the note it belongs to.
    using ShapesCallback = std::function<void(const QUuid &noteID, const std::optional<QByteArray> &payload)>;

    // What one undo step restores.
    struct ShapeUndoState {
        std::optional<QByteArray> payload;
        std::optional<QUuid> selectedShapeID;
        QSet<UuidKey> selectedShapeIDs;
        bool operator==(const ShapeUndoState &) const = default;
    };

    static inline const QString editShapeActionName = QStringLiteral("Edit Shape");

    explicit NoteShapesLayer(QuillsteadTextView *view);
    ~NoteShapesLayer() override;

    // In list order, which is the payload's order and the tie-break of
    // drawing and hit testing. Edit in place, then commit.
    QList<QuillNoteShape> &shapes() { return m_shapes; }
    const QList<QuillNoteShape> &shapes() const { return m_shapes; }
    QuillNoteShape *shape(const QUuid &id);

    // The primary selected shape; the set holds every id only when two or
    // more are selected, and is empty otherwise.
    std::optional<QUuid> selectedShapeID() const { return m_selectedShapeID; }
    QSet<UuidKey> selectedShapeIDs() const { return m_selectedShapeIDs; }
    QList<QuillNoteShape> selectedShapes() const;
    // Neither redraws nor posts; the caller does, or commits.
    void applyShapeSelection(const QList<QuillNoteShape> &selection, const std::optional<QUuid> &primaryShapeID);
    // Sets both as given (a toggling click can leave one id in the set).
    void setSelection(const std::optional<QUuid> &primaryShapeID, const QSet<UuidKey> &ids);

    std::optional<QUuid> shapesNoteID() const { return m_shapesNoteID; }

    // A note is about to load: an open text edit is kept for the note shown
    // so far, then everything is forgotten.
    void clearShapes();
    // The shapes of a loaded note; unreadable payloads give none and write nothing.
    void loadShapes(const std::optional<QByteArray> &payload, const QUuid &noteID, const QPointer<AppState> &appState,
                    ShapesCallback onShapesChange);

    void shapesDidChange();
    // Forgets the shapes of the note shown, saving nothing: its owner has
    // already left them out of what it stores.
    void dropShapes();
    void postShapeSelectionSnapshot();
    ShapeUndoState currentShapeUndoState() const;
    // The handler of undo and redo; does nothing unless the step was made for
    // the note shown now.
    void restoreShapeUndoState(const ShapeUndoState &state, const QUuid &noteID);

    void refreshAllConnectorFrames();
    void refreshConnectors(const QSet<UuidKey> &attachedTo);

    // Joins exactly two selected shapes that are not connectors; the new
    // connector becomes the selection and the edit is committed.
    void createConnector(bool arrow);
    QList<QuillNoteShape> groupedShapes(const QuillNoteShape &shape) const;
    // At a document point; null when none. Valid until the list changes.
    QuillNoteShape *shapeAtPoint(const QPointF &point);

    // Only for unlocked shapes that take text; an open editor is committed first.
    void beginShapeTextEditing(const QUuid &shapeID);
    // Closes the open editor, keeping its text as one commit or dropping it.
    void finishShapeTextEditing(bool commit);
    ShapeInlineTextField *activeShapeTextField() const;
    std::optional<QUuid> editingShapeID() const { return m_editingShapeID; }

    // Draws the shapes that reach into `exposed`, by ascending zIndex, the
    // selected ones with their handles. The painter is in document coordinates.
    void drawShapes(QPainter *painter, const QRectF &exposed) const;

    // Asks the view to repaint.
    void update();

private:
    void registerShapeUndoIfNeeded(const QString &actionName, const ShapeUndoState &present);
    // Encodes the list; a list that cannot be written is reported and gives nothing.
    std::optional<std::optional<QByteArray>> encodedPayload() const;
    void deliver(const std::optional<QByteArray> &payload);
    void placeTextField();

    QuillsteadTextView *m_view;
    QList<QuillNoteShape> m_shapes;
    std::optional<QUuid> m_selectedShapeID;
    QSet<UuidKey> m_selectedShapeIDs;
    ShapesCallback m_onShapesChange;
    QPointer<AppState> m_shapesAppState;
    std::optional<QUuid> m_shapesNoteID;
    QPointer<ShapeInlineTextField> m_activeShapeTextField;
    std::optional<QUuid> m_editingShapeID;
    std::optional<ShapeUndoState> m_lastShapeUndoState;
};
