/*
 * Fills a document with a pattern that repeats every 30 paragraphs: a heading, 24 paragraphs of
 * mixed runs, then five list items. The picture is encoded to PNG once, before the loop, and each
 * place that shows it gets an attachment of its own made from those bytes. Nothing here is random,
 * so a run can be compared with the next.
 */
#pragma once

// The 100-page rich note the editor benchmarks measure on.

#include "Models/Records/QuillNoteImageAttachment.h"
#include "Views/Editor/TextView/TextServices/ListContinuationHelper.h"

#include <QBuffer>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>

inline QByteArray richNotePictureBytes(int width = 320, int height = 200)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    // A photo-like gradient, so the PNG costs what real pictures cost to decode.
    for (int y = 0; y < height; ++y) {
        // Format_RGB32 keeps 32 bits a pixel, the size of a QRgb, so a row can be written through
        // this pointer.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x * 7 + y) % 256, (y * 3) % 256, (x ^ y) % 256);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// 1,500 paragraphs make about 100 pages: some 60 words each with bold, italic
// and coloured runs, a heading every 30 paragraphs, lists, and 10 pictures.
inline void fillRichNote(QTextDocument *document, int paragraphs = 1500)
{
    static const QString words = QStringLiteral(
        "the quiet harbour kept its boats close while evening light settled over roofs and the "
        "long road home curved past orchards where nobody had walked since the rain began ");
    QTextCursor cursor(document);
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    italic.setForeground(QColor(40, 90, 160));
    QTextCharFormat heading;
    heading.setFontPointSize(22);
    heading.setFontWeight(QFont::Bold);
    const QByteArray picture = richNotePictureBytes();
    for (int paragraph = 0; paragraph < paragraphs; ++paragraph) {
        // An empty document already has one block, which takes the first paragraph.
        if (paragraph > 0)
            cursor.insertBlock();
        if (paragraph % 30 == 0) {
            cursor.insertText(QStringLiteral("Chapter %1").arg(paragraph / 30 + 1), heading);
            continue;
        }
        // Remainders 25 to 29 are list items, and taking 24 away numbers them 1 to 5. Paragraphs
        // 25 to 29 get bullets, 55 to 59 numbers, and so on in turn.
        if (paragraph % 30 >= 25) {
            const bool numbered = paragraph % 60 >= 30;
            cursor.setBlockFormat(ListContinuationHelper::listParagraphStyle(
                numbered ? EditorListStyle::decimal : EditorListStyle::disc, 0));
            cursor.insertText(ListContinuationHelper::markerPrefix(numbered ? EditorListStyle::decimal : EditorListStyle::disc,
                                                                   0, paragraph % 30 - 24),
                              plain);
            cursor.insertText(words.left(80), plain);
            continue;
        }
        // insertBlock carries the previous block's format over, so without this reset the text
        // after a list would keep the list's style.
        cursor.setBlockFormat(QTextBlockFormat());
        cursor.insertText(words, plain);
        cursor.insertText(QStringLiteral("marked words "), bold);
        cursor.insertText(words, italic);
        cursor.insertText(words.left(120), plain);
        // Matches 7, 157 and so on up to 1357, ten in 1,500 paragraphs. As 150 is a multiple of
        // 30, these are always text paragraphs, never headings or list items, which have left the
        // loop body by now.
        if (paragraph % 150 == 7) {
            const auto attachment = std::make_shared<QuillNoteImageAttachment>(picture);
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), TextAttachment::objectFormat(attachment));
        }
    }
}
