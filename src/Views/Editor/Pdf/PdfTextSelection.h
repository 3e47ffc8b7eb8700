#pragma once

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>

class AnnotatedPDFDocument;

// The words of a PDF's pages, read lazily per page, and the text selection
// made by a drag between two points, in the order it reads. Rectangles are
// poppler boundaries (0…1, top-left origin) so they convert to page space
// through the document.
class PdfTextSelection final {
public:
    struct Word {
        QRectF boundary;
        QString text;
        // A space parts it from the next word of its line.
        bool spaceAfter = false;
        // Words of one line share a number.
        int line = 0;
    };
    struct Line {
        int pageIndex = 0;
        QRectF boundary;
    };

    void setDocument(const AnnotatedPDFDocument *document);
    const QList<Word> &words(int pageIndex);

    // Selects the words from the one nearest `from` to the one nearest `to`, in reading order.
    void select(int fromPage, const QPointF &fromBoundary, int toPage, const QPointF &toBoundary);
    void clear();
    bool isEmpty() const { return m_lines.isEmpty(); }

    // One rectangle per line and page, in reading order.
    const QList<Line> &lines() const { return m_lines; }
    QString text() const { return m_text; }
    QList<int> pages() const;
    // The union of the lines on the page; empty when none is there.
    QRectF boundsOnPage(int pageIndex) const;

private:
    int nearestWord(int pageIndex, const QPointF &boundary);

    const AnnotatedPDFDocument *m_document = nullptr;
    QHash<int, QList<Word>> m_words;
    // Pages whose words read right to left more than left to right.
    QHash<int, bool> m_rightToLeftPages;
    QList<Line> m_lines;
    QString m_text;
};
