#pragma once

// Builders for the picture tests: notes holding pictures of known sizes in a
// shown note text view, and mouse drags in document coordinates.

#include "support/TestEnvironment.h"
#include "support/TestImages.h"

#include "Models/Records/QuillNoteImageAttachment.h"
#include "Utilities/Formatting/TextRuns.h"
#include "Views/Editor/Objects/TextViewObjectLayout.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"

#include <QScrollBar>
#include <QTextCursor>

namespace NoteImageFixture {

inline QByteArray pngBytes(int width, int height, QColor color = QColor(30, 120, 200))
{
    return TestImages::encoded(QSize(width, height), color);
}

struct PictureSpec {
    QSize natural{400, 200};
    QSizeF rendered{200, 100};
    QuillNoteImageWrapMode mode = QuillNoteImageWrapMode::inlineWithText;
    QPointF offset;
    bool locked = true;
    QColor color = QColor(30, 120, 200);

    PictureSpec() = default;
    PictureSpec(QSize natural, QSizeF rendered, QuillNoteImageWrapMode mode = QuillNoteImageWrapMode::inlineWithText,
                QPointF offset = {}, bool locked = true, QColor color = QColor(30, 120, 200))
        : natural(natural), rendered(rendered), mode(mode), offset(offset), locked(locked), color(color)
    {
    }
};

// An empty natural size stands for bytes that are no image, with no size of their own.
inline std::shared_ptr<QuillNoteImageAttachment> makePicture(const PictureSpec &spec)
{
    const bool image = !spec.natural.isEmpty();
    auto picture = std::make_shared<QuillNoteImageAttachment>(
        image ? pngBytes(spec.natural.width(), spec.natural.height(), spec.color) : QByteArray("no image"),
        spec.rendered);
    if (!image)
        picture->setOriginalSize(QSizeF(0, 0));
    picture->setWrapMode(spec.mode);
    picture->setFloatingOffset(spec.offset);
    picture->setAspectRatioLocked(spec.locked);
    picture->prepareForDisplay();
    return picture;
}

// Loads `text` into the view without an edit report; each '#' becomes the next picture.
inline void load(QuillsteadTextView *view, const QString &text,
                 const QList<std::shared_ptr<QuillNoteImageAttachment>> &pictures, double fontSize = 12)
{
    view->loadDocumentContent([&] {
        view->document()->clear();
        QTextCursor cursor(view->document());
        QTextCharFormat format;
        format.setFontPointSize(fontSize);
        cursor.setBlockCharFormat(format);
        int next = 0;
        for (const QChar c : text) {
            if (c == u'#')
                cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                                  TextAttachment::objectFormat(pictures.at(next++), format));
            else if (c == u'\n')
                cursor.insertBlock();
            else
                cursor.insertText(QString(c), format);
        }
        cursor.setPosition(0);
        view->setTextCursor(cursor);
    });
}

// The live picture at a position of the text.
inline std::shared_ptr<QuillNoteImageAttachment> pictureAt(const QTextEdit *view, int position)
{
    const QList<TextRuns::Run> runs = TextRuns::inRange(view->document(), position, position + 1);
    return runs.isEmpty() ? nullptr
                          : std::dynamic_pointer_cast<QuillNoteImageAttachment>(TextAttachment::fromFormat(runs.first().format));
}

// The text with each picture written as '#'.
inline QString text(const QTextEdit *view)
{
    QString plain = view->toPlainText();
    plain.replace(QChar::ObjectReplacementCharacter, u'#');
    return plain;
}

inline QPoint viewportPoint(const QuillsteadTextView *view, const QPointF &documentPoint)
{
    return view->viewportRect(QRectF(documentPoint, QSizeF())).topLeft().toPoint();
}

inline void press(QuillsteadTextView *view, const QPointF &point)
{
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, viewportPoint(view, point));
}

inline void moveTo(QuillsteadTextView *view, const QPointF &point)
{
    QTest::mouseMove(view->viewport(), viewportPoint(view, point));
}

inline void release(QuillsteadTextView *view, const QPointF &point)
{
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, viewportPoint(view, point));
}

// Press, two moves and the release; `from` is rounded to a whole point first so
// the drag is exactly `delta`.
inline void drag(QuillsteadTextView *view, const QPointF &from, const QPointF &delta)
{
    const QPointF start = QPointF(from.toPoint());
    press(view, start);
    moveTo(view, start + delta / 2);
    moveTo(view, start + delta);
    release(view, start + delta);
}

} // namespace NoteImageFixture
