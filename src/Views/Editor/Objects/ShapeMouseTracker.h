#pragma once

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>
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
class ShapeMouseTracker final : public QObject {
    Q_OBJECT
public:
    explicit ShapeMouseTracker(QuillsteadTextView *view);
    ~ShapeMouseTracker() override;

    // True when the press hit a shape; the event is then the shapes' alone.
    bool press(const QPointF &point, Qt::KeyboardModifiers modifiers, int clickCount);
    // True while a drag consumes the mouse. A move without the left button
    // means the release went elsewhere: the drag ends there.
    bool move(const QPointF &point, Qt::MouseButtons buttons);
    bool release(const QPointF &point);
    // Focus lost, the view hidden, a popup took the mouse: commit what moved.
    void endWithoutRelease();
    bool isTracking() const { return m_kind != Kind::none; }

    // A right press selects an unselected shape's group for the context menu,
    // and commits the inline text editor.
    void rightPress(const QPointF &point);

    // The shapes a drag on `shape` acts on, locked ones included.
    QList<QuillNoteShape> interactionShapes(const QuillNoteShape &shape) const;

private:
    enum class Kind { none, move, resize };

    void select(const QuillNoteShape &shape, Qt::KeyboardModifiers modifiers);
    void beginDrag(const QUuid &shapeID, const QPointF &point);
    void track(const QPointF &point);
    void finish();
    NoteShapesLayer *layer() const;

    QPointer<QuillsteadTextView> m_view;
    Kind m_kind = Kind::none;
    QPointF m_pressPoint;
    QHash<QUuid, QRectF> m_startFrames;
    QSet<QUuid> m_ids;
    QRectF m_startFrame;
    QString m_handle;
    bool m_cursorPushed = false;
};
