#pragma once

#include <QObject>
#include <QSizeF>

class QTextDocument;

// Qt lays a document without a page height out as one page whose end is its
// fixed-point limit, 8,388,607 pixels down; a line that would cross that end
// makes it look for a next page that never comes, and the window stops for
// good. A document given pages of a finite height goes on past each of them,
// as far as its coordinates reach (about 33 million pixels).
//
// So a shown document is kept in pages far taller than any screen. Pages cost
// nothing for text, but make Qt lay every table below an edit out again at
// each keystroke: a document holding tables goes without them until it is
// large enough, or seen tall enough, to come near the limit.
class TallDocumentPaging final : public QObject {
    Q_OBJECT
public:
    // Keeps `document` paged from now on; belongs to the document.
    static TallDocumentPaging *install(QTextDocument *document);
    // The page size to give back to `document`, filled anew while its layout
    // was held back (a zero page size), so it is laid out once in the way it
    // is kept instead of again when that changes (twice over its tables).
    static QSizeF pageSizeAfterFilling(QTextDocument *document, const QSizeF &pageSize);

    static constexpr double pageHeight = 8'000'000;
    // A document holding tables is paged past any of these: far below what
    // reaches the limit in the editor's fonts, and text of the largest font
    // short enough to stay under them is seen tall before it gets there.
    static constexpr int pagedCharacters = 200'000;
    static constexpr int pagedBlocks = 50'000;
    static constexpr double pagedHeight = 2'000'000;

private:
    explicit TallDocumentPaging(QTextDocument *document);
    void contentsChanged(int from, int removed, int added);
    void sizeChanged(const QSizeF &size);
    void apply();
    bool wantsPages() const;

    QTextDocument *m_document;
    bool m_large = false;
    bool m_seenTall = false;
    // Filled anew and not yet laid out for a view.
    bool m_fresh = true;
    bool m_applying = false;
};
