#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QTextObjectInterface>


class QuillNoteImageAttachment;
class QTextDocument;

// Lays out and draws the pictures of note text (object type ImageObject). A
// picture in the text flow takes its rendered size and is drawn inset by one
// point with a faint frame; a floating picture keeps a 1 x 1 anchor and the
// text view draws it. Holds no widget, so any painter of a note's document
// (export, printing) can use it. The selected look reaches beyond the
// picture's line, where Qt clips a selected object, so the view draws it
// with drawSelectionFrame. A widget draws a large picture once it is
// decoded beside the main thread (DecodedImageCache) and is repainted then.
class ImageObjectHandler final : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // Lays out and draws the document's pictures from now on, also after its
    // layout is replaced. The handler belongs to the document.
    static ImageObjectHandler *install(QTextDocument *document);

    QSizeF intrinsicSize(QTextDocument *document, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int position,
                    const QTextFormat &format) override;

    // Sizes that come from archives can be absurd; text layout holds at most
    // this much a side (Qt's fixed-point layout overflows far beyond it).
    static constexpr double maxLayoutSide = 100000;
    static QSizeF layoutSize(const QSizeF &size);
    // The size a picture takes in the text: 1 x 1 when it floats, else its rendered size.
    static QSizeF flowSize(const QuillNoteImageAttachment &image);
    // On screen a picture is kept scaled to the pixels it covers, at most this many.
    static constexpr qint64 maxScreenCopyPixels = 4096LL * 4096;
    // The decoded picture scaled whole into `target`; nothing when the bytes are no image.
    static void drawPicture(QPainter *painter, const QuillNoteImageAttachment &image, const QRectF &target,
                            qreal opacity = 1.0);
    // The 8 x 8 dots on the corners and edge midpoints of a picture's frame r:
    // top-left, top-right, bottom-left, bottom-right, top, bottom, left, right.
    static QList<QRectF> handleDotRects(const QRectF &r);
    // The accent outline and the eight handle dots of a selected picture in
    // the text flow, and the area they cover.
    static void drawSelectionFrame(QPainter *painter, const QRectF &cellFrame, const QColor &accent);
    static QRectF selectionFrameBounds(const QRectF &cellFrame);

private:
    explicit ImageObjectHandler(QTextDocument *document);
    void registerOnLayout();

    QTextDocument *m_document;
};
