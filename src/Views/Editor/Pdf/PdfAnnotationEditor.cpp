/*
 * Changes the annotations of a PDF through poppler and makes each change undoable. An add or
 * delete first alters the live document, then pushes an undo entry holding value copies, then
 * saves; the entry's first redo does nothing because the change is already there. Later undos and
 * redos go back through the editor, which rebuilds annotations from their snapshots or finds live
 * ones by page and id. A comment drag moves the live annotation step by step and becomes one entry
 * at its end. The last-touched list lets a delete that hits nothing fall back on the latest
 * additions or moves.
 */
#include "PdfAnnotationEditor.h"

#include "Utilities/Pdf/AnnotatedPDFDocument.h"

#include "Platform/JsonCodec.h"

#include <poppler-annotation.h>
#include <poppler-qt6.h>

#include <QUndoCommand>
#include <QUndoStack>
#include <QUuid>

#include <memory>

namespace {

// The undo entries pass these to QUndoCommand as their text.
const QString addName = QStringLiteral("Add PDF Annotation");
const QString deleteName = QStringLiteral("Delete PDF Annotation");
const QString moveName = QStringLiteral("Move PDF Comment");

QString newID()
{
    return JsonCodec::uuidString(QUuid::createUuid());
}

// Adds or removes a set of annotations; the first redo is the change already made.
class AnnotationSetCommand final : public QUndoCommand {
public:
    // One class serves both directions: with adds set, undo removes the annotations and redo
    // inserts them; without it, undo inserts and redo removes.
    AnnotationSetCommand(PdfAnnotationEditor *editor, QList<PdfAnnotationSnapshot> annotations, bool adds)
        : QUndoCommand(adds ? addName : deleteName)
        , m_editor(editor)
        , m_annotations(std::move(annotations))
        , m_adds(adds)
    {
    }
    void undo() override { apply(!m_adds); }
    void redo() override
    {
        // QUndoStack::push() calls redo() at once. Without this flag an added annotation would be
        // inserted a second time, under the same id.
        if (m_done) {
            apply(m_adds);
        }
        m_done = true;
    }

private:
    void apply(bool add)
    {
        if (add)
            m_editor->insertAnnotations(m_annotations);
        else
            m_editor->removeAnnotations(m_annotations);
        // One save covers the whole set, after its last annotation is handled.
        m_editor->saved();
    }

    // Not owned: the editor is the parent of the stack that owns this entry.
    PdfAnnotationEditor *m_editor;
    QList<PdfAnnotationSnapshot> m_annotations;
    bool m_adds;
    bool m_done = false;
};

// Undoes a finished comment drag by setting bounds on the live annotation, not by removing and
// inserting it. Both rectangles are in page space; setCommentBounds turns them into poppler
// boundaries.
class MoveCommentCommand final : public QUndoCommand {
public:
    MoveCommentCommand(PdfAnnotationEditor *editor, PdfAnnotationSnapshot comment, QRectF from, QRectF to)
        : QUndoCommand(moveName)
        , m_editor(editor)
        , m_comment(std::move(comment))
        , m_from(from)
        , m_to(to)
    {
    }
    void undo() override { apply(m_from); }
    void redo() override
    {
        // The drag has already put the comment at m_to when the entry is pushed, so the first redo
        // has nothing to move.
        if (m_done)
            apply(m_to);
        m_done = true;
    }

private:
    void apply(const QRectF &bounds)
    {
        m_editor->setCommentBounds(m_comment, bounds);
        // The moved comment becomes the last-touched one again, so a delete without a hit applies
        // to it.
        m_editor->setLastTouched({m_comment});
        m_editor->saved();
    }

    PdfAnnotationEditor *m_editor;
    PdfAnnotationSnapshot m_comment;
    QRectF m_from;
    QRectF m_to;
    bool m_done = false;
};

// Builds a new poppler annotation from a snapshot, first what is special to its kind, then the
// shared boundary, contents and style. The caller owns the result, which is null for Kind::other.
// A field added here needs its counterpart in snapshot(), or undoing a deletion loses it.
std::unique_ptr<Poppler::Annotation> makeAnnotation(const PdfAnnotationSnapshot &snapshot)
{
    using Kind = PdfAnnotationSnapshot::Kind;
    std::unique_ptr<Poppler::Annotation> annotation;
    switch (snapshot.kind) {
    case Kind::highlight:
    case Kind::underline:
    case Kind::squiggly:
    case Kind::strikeOut: {
        auto markup = std::make_unique<Poppler::HighlightAnnotation>();
        markup->setHighlightType(snapshot.kind == Kind::highlight   ? Poppler::HighlightAnnotation::Highlight
                                 : snapshot.kind == Kind::underline ? Poppler::HighlightAnnotation::Underline
                                 : snapshot.kind == Kind::squiggly  ? Poppler::HighlightAnnotation::Squiggly
                                                                    : Poppler::HighlightAnnotation::StrikeOut);
        QList<Poppler::HighlightAnnotation::Quad> quads;
        for (const QRectF &line : snapshot.lines) {
            Poppler::HighlightAnnotation::Quad quad;
            // The corners run round the rectangle, so points 0 and 2 are opposite and snapshot()
            // can rebuild the line from them. A line at (0.1, 0.2) sized 0.3 by 0.05 gives (0.1,
            // 0.2) and (0.4, 0.25), which span the same rectangle again.
            quad.points[0] = line.topLeft();
            quad.points[1] = line.topRight();
            quad.points[2] = line.bottomRight();
            quad.points[3] = line.bottomLeft();
            quad.capStart = quad.capEnd = false;
            quad.feather = 0;
            quads.append(quad);
        }
        markup->setHighlightQuads(quads);
        annotation = std::move(markup);
        break;
    }
    case Kind::comment:
    case Kind::freeText: {
        // Poppler has one class for both: Linked is the sticky note, InPlace the text box drawn on
        // the page.
        auto text = std::make_unique<Poppler::TextAnnotation>(snapshot.kind == Kind::comment ? Poppler::TextAnnotation::Linked
                                                                                             : Poppler::TextAnnotation::InPlace);
        // An empty name leaves poppler's default icon in place.
        if (!snapshot.icon.isEmpty())
            text->setTextIcon(snapshot.icon);
        annotation = std::move(text);
        break;
    }
    case Kind::square:
    case Kind::circle: {
        auto shape = std::make_unique<Poppler::GeomAnnotation>();
        shape->setGeomType(snapshot.kind == Kind::square ? Poppler::GeomAnnotation::InscribedSquare
                                                         : Poppler::GeomAnnotation::InscribedCircle);
        // An invalid colour means no fill, so the setter is skipped.
        if (snapshot.innerColor.isValid())
            shape->setGeomInnerColor(snapshot.innerColor);
        annotation = std::move(shape);
        break;
    }
    case Kind::line:
    case Kind::polyline: {
        auto line = std::make_unique<Poppler::LineAnnotation>(snapshot.kind == Kind::line ? Poppler::LineAnnotation::StraightLine
                                                                                          : Poppler::LineAnnotation::Polyline);
        line->setLinePoints(QVector<QPointF>(snapshot.linePoints.cbegin(), snapshot.linePoints.cend()));
        if (snapshot.innerColor.isValid())
            line->setLineInnerColor(snapshot.innerColor);
        annotation = std::move(line);
        break;
    }
    case Kind::ink: {
        auto ink = std::make_unique<Poppler::InkAnnotation>();
        QList<QVector<QPointF>> paths;
        for (const QList<QPointF> &path : snapshot.inkPaths)
            paths.append(QVector<QPointF>(path.cbegin(), path.cend()));
        ink->setInkPaths(paths);
        annotation = std::move(ink);
        break;
    }
    case Kind::stamp: {
        auto stamp = std::make_unique<Poppler::StampAnnotation>();
        if (!snapshot.icon.isEmpty())
            stamp->setStampIconName(snapshot.icon);
        annotation = std::move(stamp);
        break;
    }
    // Callers must expect null here; insertAnnotation drops such a snapshot, and deleteAnnotations
    // keeps this kind out of its page search.
    case Kind::other:
        return nullptr;
    }
    annotation->setBoundary(snapshot.boundary);
    annotation->setContents(snapshot.contents);
    // style() returns a copy, so the changes take effect only with setStyle() below.
    Poppler::Annotation::Style style = annotation->style();
    // A snapshot keeps opacity in the colour's alpha, while poppler takes the two apart: a
    // highlight with alpha 0.45 becomes an opaque colour and an opacity of 0.45. snapshot() joins
    // them again.
    QColor opaque = snapshot.color;
    opaque.setAlphaF(1);
    style.setColor(opaque);
    style.setOpacity(snapshot.color.alphaF());
    style.setWidth(snapshot.borderWidth);
    annotation->setStyle(style);
    return annotation;
}

// The reverse of the switch in makeAnnotation. subType() tells the concrete class, which is what
// makes each static_cast valid. Subtypes without a case become Kind::other and are thereby spared
// by the page search for deletion.
PdfAnnotationSnapshot::Kind kindOf(const Poppler::Annotation &annotation)
{
    using Kind = PdfAnnotationSnapshot::Kind;
    switch (annotation.subType()) {
    case Poppler::Annotation::AHighlight:
        switch (static_cast<const Poppler::HighlightAnnotation &>(annotation).highlightType()) {
        case Poppler::HighlightAnnotation::Highlight:
            return Kind::highlight;
        case Poppler::HighlightAnnotation::Underline:
            return Kind::underline;
        case Poppler::HighlightAnnotation::Squiggly:
            return Kind::squiggly;
        case Poppler::HighlightAnnotation::StrikeOut:
            return Kind::strikeOut;
        }
        // Reached when the highlight type is none of the four above.
        return Kind::other;
    case Poppler::Annotation::AText:
        return static_cast<const Poppler::TextAnnotation &>(annotation).textType() == Poppler::TextAnnotation::Linked
            ? Kind::comment
            : Kind::freeText;
    case Poppler::Annotation::AGeom:
        return static_cast<const Poppler::GeomAnnotation &>(annotation).geomType() == Poppler::GeomAnnotation::InscribedSquare
            ? Kind::square
            : Kind::circle;
    case Poppler::Annotation::ALine:
        return static_cast<const Poppler::LineAnnotation &>(annotation).lineType() == Poppler::LineAnnotation::StraightLine
            ? Kind::line
            : Kind::polyline;
    case Poppler::Annotation::AInk:
        return Kind::ink;
    case Poppler::Annotation::AStamp:
        return Kind::stamp;
    default:
        return Kind::other;
    }
}

} // namespace

PdfAnnotationEditor::PdfAnnotationEditor(QObject *parent)
    : QObject(parent)
    , m_undoStack(new QUndoStack(this))
{
}

PdfAnnotationEditor::~PdfAnnotationEditor() = default;

void PdfAnnotationEditor::setDocument(AnnotatedPDFDocument *document)
{
    // The undo entries and the last-touched list name pages and ids of the previous document, so
    // neither may outlive the switch. A null document is allowed; the changing methods then do
    // nothing or return false.
    m_document = document;
    m_lastTouched.clear();
    m_undoStack->clear();
}

bool PdfAnnotationEditor::mayChange() const
{
    // The document is tested first, so the guard is not asked without one. With no guard set,
    // changes are allowed.
    return m_document && (!m_guard || m_guard());
}

// Copies a live annotation into a value that outlasts its poppler wrapper. It reads an id but does
// not assign one: an annotation without one gets an empty id, which deleteAnnotations and
// commentAt deal with themselves.
PdfAnnotationSnapshot PdfAnnotationEditor::snapshot(const AnnotatedPDFDocument &document, int pageIndex,
                                                    const Poppler::Annotation &annotation)
{
    PdfAnnotationSnapshot snapshot;
    snapshot.pageIndex = pageIndex;
    snapshot.id = document.existingQuillsteadID(pageIndex, annotation).value_or(QString());
    snapshot.kind = kindOf(annotation);
    snapshot.boundary = annotation.boundary();
    snapshot.contents = annotation.contents();
    snapshot.color = annotation.style().color();
    // Opacity goes into the alpha, the form makeAnnotation expects.
    snapshot.color.setAlphaF(annotation.style().opacity());
    snapshot.borderWidth = annotation.style().width();
    switch (annotation.subType()) {
    case Poppler::Annotation::AHighlight:
        // Two opposite corners are enough for an upright line. normalized() keeps width and height
        // positive when the quad starts at a different corner.
        for (const auto &quad : static_cast<const Poppler::HighlightAnnotation &>(annotation).highlightQuads())
            snapshot.lines.append(QRectF(quad.points[0], quad.points[2]).normalized());
        break;
    case Poppler::Annotation::AInk:
        for (const QVector<QPointF> &path : static_cast<const Poppler::InkAnnotation &>(annotation).inkPaths())
            snapshot.inkPaths.append(QList<QPointF>(path.cbegin(), path.cend()));
        break;
    case Poppler::Annotation::AText:
        snapshot.icon = static_cast<const Poppler::TextAnnotation &>(annotation).textIcon();
        break;
    case Poppler::Annotation::AGeom:
        snapshot.innerColor = static_cast<const Poppler::GeomAnnotation &>(annotation).geomInnerColor();
        break;
    case Poppler::Annotation::ALine: {
        const auto &line = static_cast<const Poppler::LineAnnotation &>(annotation);
        const QVector<QPointF> points = line.linePoints();
        snapshot.linePoints = QList<QPointF>(points.cbegin(), points.cend());
        snapshot.innerColor = line.lineInnerColor();
        break;
    }
    case Poppler::Annotation::AStamp:
        snapshot.icon = static_cast<const Poppler::StampAnnotation &>(annotation).stampIconName();
        break;
    default:
        break;
    }
    return snapshot;
}

// Puts one annotation on its page and announces the page. It neither asks the guard nor saves nor
// records an undo entry; that is left to the callers. m_document must be set, while a page that
// does not exist or a kind that cannot be made is passed over silently.
void PdfAnnotationEditor::insertAnnotation(const PdfAnnotationSnapshot &snapshot)
{
    const std::unique_ptr<Poppler::Page> page(m_document->poppler().page(snapshot.pageIndex));
    std::unique_ptr<Poppler::Annotation> annotation = makeAnnotation(snapshot);
    if (!page || !annotation)
        return;
    // Poppler leaves ownership of the wrapper with the caller, so the unique_ptr may destroy it on
    // return.
    page->addAnnotation(annotation.get());
    // The id must go on the live annotation, because removal and moving look for it there and not
    // for a pointer.
    m_document->setQuillsteadID(*annotation, snapshot.id);
    emit pageChanged(snapshot.pageIndex);
}

bool PdfAnnotationEditor::removeAnnotation(const PdfAnnotationSnapshot &snapshot)
{
    const std::unique_ptr<Poppler::Page> page(m_document->poppler().page(snapshot.pageIndex));
    if (!page)
        return false;
    for (std::unique_ptr<Poppler::Annotation> &annotation : page->annotations()) {
        // The lookup gives an optional, and an empty one equals no string, so annotations without
        // an id are not matched, even by a snapshot whose id is empty.
        if (m_document->existingQuillsteadID(snapshot.pageIndex, *annotation) == snapshot.id) {
            // poppler destroys what it removes.
            page->removeAnnotation(annotation.release());
            emit pageChanged(snapshot.pageIndex);
            return true;
        }
    }
    return false;
}

// Undo and redo come here without asking the change guard; just the document is checked, since
// insertAnnotation relies on it.
void PdfAnnotationEditor::insertAnnotations(const QList<PdfAnnotationSnapshot> &annotations)
{
    if (!m_document)
        return;
    for (const PdfAnnotationSnapshot &annotation : annotations)
        insertAnnotation(annotation);
}

void PdfAnnotationEditor::removeAnnotations(const QList<PdfAnnotationSnapshot> &annotations)
{
    if (!m_document)
        return;
    for (const PdfAnnotationSnapshot &annotation : annotations)
        removeAnnotation(annotation);
}

void PdfAnnotationEditor::saved()
{
    if (m_save)
        m_save();
}

// Makes a separate annotation for each line but a single undo entry for all of them, so three
// selected lines disappear with one undo. Returns false, with nothing recorded or saved, when no
// usable line is left.
bool PdfAnnotationEditor::addTextMarkup(PdfAnnotationSnapshot::Kind kind, const QList<QPair<int, QRectF>> &lines,
                                        const QString &text, const QColor &color)
{
    // Empty input is turned away before the guard is asked.
    if (lines.isEmpty() || !mayChange())
        return false;
    QColor used = color;
    // A highlight lies over the text and needs to let it show through; the other kinds keep the
    // caller's alpha.
    if (kind == PdfAnnotationSnapshot::Kind::highlight)
        used.setAlphaF(highlightAlpha);
    QList<PdfAnnotationSnapshot> added;
    for (const auto &line : lines) {
        if (line.second.isEmpty())
            continue;
        PdfAnnotationSnapshot snapshot;
        snapshot.pageIndex = line.first;
        snapshot.id = newID();
        snapshot.kind = kind;
        // The lines arrive as poppler boundaries already, so they need no boundaryRect() as in
        // addComment. Boundary and single quad are the same rectangle.
        snapshot.boundary = line.second;
        snapshot.lines = {line.second};
        snapshot.color = used;
        snapshot.contents = text;
        insertAnnotation(snapshot);
        added.append(snapshot);
    }
    if (added.isEmpty())
        return false;
    m_lastTouched = added;
    // The entry takes over the list only after the annotations are on their pages. Its first redo
    // does not save, so the call below is the one save for this change.
    m_undoStack->push(new AnnotationSetCommand(this, added, true));
    saved();
    return true;
}

bool PdfAnnotationEditor::addComment(int pageIndex, const QRectF &pointsBounds, const QString &text, const QColor &color)
{
    if (!mayChange())
        return false;
    PdfAnnotationSnapshot snapshot;
    snapshot.pageIndex = pageIndex;
    snapshot.id = newID();
    snapshot.kind = PdfAnnotationSnapshot::Kind::comment;
    // The caller speaks in page space, while snapshots hold poppler's boundaries.
    snapshot.boundary = m_document->boundaryRect(pageIndex, pointsBounds);
    snapshot.color = color;
    snapshot.contents = text;
    insertAnnotation(snapshot);
    m_lastTouched = {snapshot};
    m_undoStack->push(new AnnotationSetCommand(this, {snapshot}, true));
    saved();
    return true;
}

bool PdfAnnotationEditor::addInk(int pageIndex, const QList<QPointF> &points, const QColor &color)
{
    if (points.size() < 2 || !mayChange())
        return false;
    QRectF united;
    // QRectF drops a null rectangle from a union, so a point of zero size would not count. The 1
    // by 1 size makes each point widen the bounds.
    for (const QPointF &point : points)
        united |= QRectF(point, QSizeF(1, 1));
    // The margin leaves room for the stroke's width around its path. Points (10, 10) and (30, 20)
    // unite to x 10 to 31 and y 10 to 21, and grow to x 2 to 39 and y 2 to 29.
    const QRectF bounds = united.adjusted(-8, -8, 8, 8);
    PdfAnnotationSnapshot snapshot;
    snapshot.pageIndex = pageIndex;
    snapshot.id = newID();
    snapshot.kind = PdfAnnotationSnapshot::Kind::ink;
    snapshot.boundary = m_document->boundaryRect(pageIndex, bounds);
    QList<QPointF> path;
    for (const QPointF &point : points)
        path.append(m_document->boundaryRect(pageIndex, QRectF(point, QSizeF())).topLeft());
    snapshot.inkPaths = {path};
    snapshot.borderWidth = 3;
    snapshot.color = color;
    insertAnnotation(snapshot);
    m_lastTouched = {snapshot};
    m_undoStack->push(new AnnotationSetCommand(this, {snapshot}, true));
    saved();
    return true;
}

// Works in three steps: collect snapshots of what the rectangles hit, or take the last-touched
// ones; give an id to those without one; remove them and record what really went. The guard is
// asked after the collecting, so it is not bothered when there is nothing to delete.
bool PdfAnnotationEditor::deleteAnnotations(const QList<QPair<int, QRectF>> &pageRects)
{
    if (!m_document)
        return false;
    QList<PdfAnnotationSnapshot> doomed;
    for (const auto &entry : pageRects) {
        const std::unique_ptr<Poppler::Page> page(m_document->poppler().page(entry.first));
        if (!page || entry.second.isEmpty())
            continue;
        for (const std::unique_ptr<Poppler::Annotation> &annotation : page->annotations()) {
            // What undo could not make again (links, form fields…) stays.
            if (kindOf(*annotation) != PdfAnnotationSnapshot::Kind::other
                && m_document->pointsRect(entry.first, annotation->boundary()).intersects(entry.second))
                doomed.append(snapshot(*m_document, entry.first, *annotation));
        }
    }
    // Without a hit, the latest addition or move is deleted instead. Its snapshots are copied, so
    // clearing m_lastTouched further down does not affect them.
    if (doomed.isEmpty())
        doomed = m_lastTouched;
    if (doomed.isEmpty() || !mayChange())
        return false;
    // Every annotation needs an id to be found again.
    QList<PdfAnnotationSnapshot> removed;
    for (PdfAnnotationSnapshot &annotation : doomed) {
        // An annotation made elsewhere may have no id. Its live counterpart is recognised by
        // lacking one too and having the same boundary; the new id goes on both, since
        // removeAnnotation searches the document by id and a later undo restores it.
        if (annotation.id.isEmpty()) {
            const std::unique_ptr<Poppler::Page> page(m_document->poppler().page(annotation.pageIndex));
            for (const std::unique_ptr<Poppler::Annotation> &live : page->annotations()) {
                if (!m_document->existingQuillsteadID(annotation.pageIndex, *live)
                    && live->boundary() == annotation.boundary) {
                    annotation.id = newID();
                    m_document->setQuillsteadID(*live, annotation.id);
                    break;
                }
            }
        }
        // An annotation no longer on its page is left out of the undo entry, so undo does not
        // bring back something this call did not delete. A last-touched one that has already gone
        // is such a case.
        if (!annotation.id.isEmpty() && removeAnnotation(annotation))
            removed.append(annotation);
    }
    if (removed.isEmpty())
        return false;
    // These annotations are gone, so the next delete must not fall back on them.
    m_lastTouched.clear();
    m_undoStack->push(new AnnotationSetCommand(this, removed, false));
    saved();
    return true;
}

// Finds the comment a drag should pick up and returns it with an id, which setCommentBounds needs
// to find it again on each move.
std::optional<PdfAnnotationSnapshot> PdfAnnotationEditor::commentAt(int pageIndex, const QPointF &pagePoint)
{
    if (!m_document)
        return std::nullopt;
    const std::unique_ptr<Poppler::Page> page(m_document->poppler().page(pageIndex));
    if (!page)
        return std::nullopt;
    std::vector<std::unique_ptr<Poppler::Annotation>> annotations = page->annotations();
    // Annotations are listed in drawing order, so going backwards meets the one on top first.
    for (auto it = annotations.rbegin(); it != annotations.rend(); ++it) {
        Poppler::Annotation &annotation = **it;
        // Sticky notes only: poppler reports free-text boxes as text annotations too.
        if (annotation.subType() != Poppler::Annotation::AText
            || static_cast<const Poppler::TextAnnotation &>(annotation).textType() != Poppler::TextAnnotation::Linked)
            continue;
        // The margin makes small icons easier to hit: a comment from x 100 to 120 answers from 94
        // to 126.
        if (!m_document->pointsRect(pageIndex, annotation.boundary()).adjusted(-6, -6, 6, 6).contains(pagePoint))
            continue;
        // The id is set before the snapshot is taken, so the returned copy carries it.
        if (!m_document->existingQuillsteadID(pageIndex, annotation))
            m_document->setQuillsteadID(annotation, newID());
        return snapshot(*m_document, pageIndex, annotation);
    }
    return std::nullopt;
}

// Moves the live comment and announces its page, for drag steps as well as for undo and redo. It
// does not save or record anything, and a comment that is no longer on the page is ignored.
void PdfAnnotationEditor::setCommentBounds(const PdfAnnotationSnapshot &comment, const QRectF &pointsBounds)
{
    if (!m_document)
        return;
    const std::unique_ptr<Poppler::Page> page(m_document->poppler().page(comment.pageIndex));
    if (!page)
        return;
    for (const std::unique_ptr<Poppler::Annotation> &annotation : page->annotations()) {
        if (m_document->existingQuillsteadID(comment.pageIndex, *annotation) == comment.id) {
            annotation->setBoundary(m_document->boundaryRect(comment.pageIndex, pointsBounds));
            emit pageChanged(comment.pageIndex);
            return;
        }
    }
}

// Called for the steps of a drag; undo entry and save wait for finishCommentMove, so a long drag
// does not fill the stack.
void PdfAnnotationEditor::moveComment(const PdfAnnotationSnapshot &comment, const QRectF &pointsBounds)
{
    setCommentBounds(comment, pointsBounds);
}

// Expects the comment to be at newPoints already, because the entry's first redo moves nothing.
// oldPoints is where the drag began, so one undo takes back the whole drag.
void PdfAnnotationEditor::finishCommentMove(const PdfAnnotationSnapshot &comment, const QRectF &oldPoints,
                                            const QRectF &newPoints)
{
    m_lastTouched = {comment};
    m_undoStack->push(new MoveCommentCommand(this, comment, oldPoints, newPoints));
    saved();
}
