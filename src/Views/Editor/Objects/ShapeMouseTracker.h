#pragma once

#include "ObjectDragTracker.h"

#include "Platform/UuidKey.h"

#include <QHash>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QUuid>

class NoteShapesLayer;
class QuillsteadTextView;
struct QuillNoteShape;

// The note's floating shapes under the mouse, as a press, move, release
// state machine fed by the text view (points in document coordinates). A
// press on a shape selects it (or toggles it with Shift or Ctrl), then moves
// the unlocked shapes it acts on, or resizes them by one of the eight
// handles of their joint frame. Shapes change on screen while the mouse
// moves; the commit (one "Edit Shape" step, the save and the snapshot)
// happens once, however the drag ends.
class ShapeMouseTracker final : public ObjectDragTracker {
    Q_OBJECT
public:
    using ObjectDragTracker::ObjectDragTracker;

    // True when the press hit a shape; the event is then the shapes' alone.
    bool press(const QPointF &point, Qt::KeyboardModifiers modifiers, int clickCount);

    // A right press selects an unselected shape's group for the context menu,
    // and commits the inline text editor.
    void rightPress(const QPointF &point);

    // The shapes a drag on `shape` acts on, locked ones included.
    QList<QuillNoteShape> interactionShapes(const QuillNoteShape &shape) const;

private:
    enum class Kind { none, move, resize };

    void select(const QuillNoteShape &shape, Qt::KeyboardModifiers modifiers);
    void beginShapeDrag(const QUuid &shapeID, const QPointF &point);
    void track(const QPointF &point) override;
    // What moved is kept however the drag ends; the commit comes with the reset.
    void complete(const std::optional<QPointF> &) override {}
    void reset() override;
    NoteShapesLayer *layer() const;

    Kind m_kind = Kind::none;
    QHash<UuidKey, QRectF> m_startFrames;
    QSet<UuidKey> m_ids;
    QRectF m_startFrame;
    QString m_handle;
};
