#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class AnnotatedPDFDocument;
class QUndoStack;

namespace Poppler {
class Annotation;
}

// An annotation held by value: poppler hands out fresh wrappers on every
// read and destroys a removed one, so undo entries keep a copy and find the
// live annotation again by its page and id.
struct PdfAnnotationSnapshot {
    // The kinds the pane can make again on undo; `other` (links, form
    // fields, media, attachments…) poppler cannot recreate.
    enum class Kind { highlight, underline, squiggly, strikeOut, comment, freeText, square, circle, line, polyline, ink, stamp, other };

    int pageIndex = 0;
    QString id;
    Kind kind = Kind::other;
    QRectF boundary;               // poppler's, 0…1 with a top-left origin
    QList<QRectF> lines;           // markup quads, as boundaries
    QList<QList<QPointF>> inkPaths; // boundaries
    QList<QPointF> linePoints;      // boundaries
    QColor color;
    QColor innerColor;              // shapes and lines
    QString icon;                   // a comment's or a stamp's
    QString contents;
    double borderWidth = 1;
};

// The annotation changes of one PDF pane: markup over the selected lines,
// comments, ink strokes, comment moves and deletions, each undoable on the
// pane's stack and each followed by the pane's save.
class PdfAnnotationEditor final : public QObject {
    Q_OBJECT
public:
    static constexpr double highlightAlpha = 0.45;

    explicit PdfAnnotationEditor(QObject *parent = nullptr);
    ~PdfAnnotationEditor() override;

    // The document changed: the last-touched list and the undo stack empty.
    void setDocument(AnnotatedPDFDocument *document);
    QUndoStack *undoStack() const { return m_undoStack; }
    // Runs after every change, undo and redo.
    void setSaver(std::function<void()> save) { m_save = std::move(save); }
    // Asked before a change; false stops it.
    void setChangeGuard(std::function<bool()> guard) { m_guard = std::move(guard); }

    // One annotation per line (each a boundary on its page); the text is the whole selection's.
    bool addTextMarkup(PdfAnnotationSnapshot::Kind kind, const QList<QPair<int, QRectF>> &lines, const QString &text,
                       const QColor &color);
    bool addComment(int pageIndex, const QRectF &pointsBounds, const QString &text, const QColor &color);
    // Points in page space; fewer than two make nothing.
    bool addInk(int pageIndex, const QList<QPointF> &points, const QColor &color);
    // Removes what intersects each page's rectangle (page space), else the last-touched ones.
    bool deleteAnnotations(const QList<QPair<int, QRectF>> &pageRects);

    // Comment dragging: the comment under the point, grown by 6 points, topmost first.
    std::optional<PdfAnnotationSnapshot> commentAt(int pageIndex, const QPointF &pagePoint);
    void moveComment(const PdfAnnotationSnapshot &comment, const QRectF &pointsBounds);
    void finishCommentMove(const PdfAnnotationSnapshot &comment, const QRectF &oldPoints, const QRectF &newPoints);

    const QList<PdfAnnotationSnapshot> &lastTouchedAnnotations() const { return m_lastTouched; }
    void setLastTouched(const QList<PdfAnnotationSnapshot> &touched) { m_lastTouched = touched; }

    // Called by the undo entries.
    void insertAnnotations(const QList<PdfAnnotationSnapshot> &annotations);
    void removeAnnotations(const QList<PdfAnnotationSnapshot> &annotations);
    void setCommentBounds(const PdfAnnotationSnapshot &comment, const QRectF &pointsBounds);
    void saved();

    static PdfAnnotationSnapshot snapshot(const AnnotatedPDFDocument &document, int pageIndex,
                                          const Poppler::Annotation &annotation);

signals:
    // A page's look changed.
    void pageChanged(int pageIndex);

private:
    bool mayChange() const;
    void insertAnnotation(const PdfAnnotationSnapshot &annotation);
    bool removeAnnotation(const PdfAnnotationSnapshot &annotation);

    AnnotatedPDFDocument *m_document = nullptr;
    QUndoStack *m_undoStack = nullptr;
    QList<PdfAnnotationSnapshot> m_lastTouched;
    std::function<void()> m_save;
    std::function<bool()> m_guard;
};
