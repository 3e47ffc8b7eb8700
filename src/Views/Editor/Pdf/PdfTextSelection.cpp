/*
 * Turns a drag between two points into selected words, their text and one rectangle per line.
 * words reads a page through poppler the first time it is asked for and caches the result with the
 * page's reading direction. select finds the nearest word at each end, walks the words between
 * them page by page, and fills m_lines and m_text together. Changing the document drops the caches
 * as well as the selection, because both are keyed by page index alone.
 */
#include "PdfTextSelection.h"

#include "Utilities/Pdf/AnnotatedPDFDocument.h"
#include "Utilities/Pdf/ReadingOrder.h"

#include <poppler-qt6.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

void PdfTextSelection::setDocument(const AnnotatedPDFDocument *document)
{
    m_document = document;
    m_words.clear();
    m_rightToLeftPages.clear();
    clear();
}

const QList<PdfTextSelection::Word> &PdfTextSelection::words(int pageIndex)
{
    // A page that is out of range, cannot be read or holds no text is cached too, as an empty
    // list. The returned reference points into the hash, so asking for another page may invalidate
    // it; select asks again just for the page it already holds.
    auto found = m_words.find(pageIndex);
    if (found != m_words.end())
        return *found;
    QList<Word> list;
    if (m_document && pageIndex >= 0 && pageIndex < m_document->pageCount()) {
        const std::unique_ptr<Poppler::Page> page(m_document->poppler().page(pageIndex));
        const QSizeF size = page ? page->pageSizeF() : QSizeF();
        if (page && size.width() > 0 && size.height() > 0) {
            int line = 0;
            QRectF previous;
            qsizetype leftToRight = 0;
            qsizetype rightToLeft = 0;
            for (const std::unique_ptr<Poppler::TextBox> &box : page->textList()) {
                ReadingOrder::countLetters(box->text(), leftToRight, rightToLeft);
                const QRectF points = box->boundingBox();
                const QRectF boundary(points.x() / size.width(), points.y() / size.height(),
                                      points.width() / size.width(), points.height() / size.height());
                // A word that does not overlap the previous one vertically starts a line.
                if (!list.isEmpty()
                    && (boundary.top() >= previous.bottom() - previous.height() * 0.3
                        || boundary.bottom() <= previous.top() + previous.height() * 0.3))
                    ++line;
                // A word that ends one of poppler's lines stands apart from
                // one after it on the same row (a table's next cell).
                list.append({boundary, box->text(), box->hasSpaceAfter() || !box->nextWord(), line});
                previous = boundary;
            }
            m_rightToLeftPages[pageIndex] = !ReadingOrder::readsLeftToRight(leftToRight, rightToLeft);
        }
    }
    return *m_words.insert(pageIndex, list);
}

int PdfTextSelection::nearestWord(int pageIndex, const QPointF &boundary)
{
    const QList<Word> &list = words(pageIndex);
    int best = -1;
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < list.size(); ++i) {
        const QRectF &rect = list[i].boundary;
        // The distance is zero along an axis on which the point lies within the word, so a point
        // inside a word gives 0. On equal distances the earlier word stays. An empty page gives
        // -1.
        const double dx = std::max({rect.left() - boundary.x(), 0.0, boundary.x() - rect.right()});
        // Lines weigh more than columns, so a point beside a line picks from it.
        const double dy = std::max({rect.top() - boundary.y(), 0.0, boundary.y() - rect.bottom()}) * 4;
        const double distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

void PdfTextSelection::select(int fromPage, const QPointF &fromBoundary, int toPage, const QPointF &toBoundary)
{
    clear();
    if (!m_document)
        return;
    int firstPage = fromPage, lastPage = toPage;
    QPointF firstPoint = fromBoundary, lastPoint = toBoundary;
    // Only the page order is put right here; a backward drag within one page is handled by
    // swapping the word indexes below.
    if (fromPage > toPage) {
        std::swap(firstPage, lastPage);
        std::swap(firstPoint, lastPoint);
    }
    for (int page = firstPage; page <= lastPage; ++page) {
        const QList<Word> &list = words(page);
        if (list.isEmpty())
            continue;
        int start = page == firstPage ? nearestWord(page, firstPoint) : 0;
        int end = page == lastPage ? nearestWord(page, lastPoint) : int(list.size()) - 1;
        if (start > end)
            std::swap(start, end);
        // Words come as they show, left to right; each line is put in the
        // order it reads.
        const bool leftToRight = !m_rightToLeftPages.value(page);
        // Starting each page at -1 makes its first word open a line even though line numbers begin
        // at 0 again on every page.
        int currentLine = -1;
        QString shown;
        for (int i = start; i <= end; ++i) {
            const Word &word = list[i];
            if (word.line != currentLine) {
                // The finished line is put in reading order and added before the new one is
                // collected. On a page's first word nothing has been collected yet, and the check
                // below adds no line break.
                m_text += ReadingOrder::readersOrder(std::exchange(shown, QString()), leftToRight);
                if (currentLine >= 0 && !m_text.isEmpty() && !m_text.endsWith(QLatin1Char('\n')))
                    m_text += QLatin1Char('\n');
                m_lines.append({page, word.boundary});
                currentLine = word.line;
            } else {
                m_lines.last().boundary |= word.boundary;
            }
            shown += word.text;
            if (word.spaceAfter && i < end && list[i + 1].line == word.line)
                shown += QLatin1Char(' ');
        }
        m_text += ReadingOrder::readersOrder(shown, leftToRight);
        if (page < lastPage && !m_text.isEmpty())
            m_text += QLatin1Char('\n');
    }
}

void PdfTextSelection::clear()
{
    m_lines.clear();
    m_text.clear();
}

QList<int> PdfTextSelection::pages() const
{
    QList<int> list;
    for (const Line &line : m_lines) {
        if (!list.contains(line.pageIndex))
            list.append(line.pageIndex);
    }
    return list;
}

QRectF PdfTextSelection::boundsOnPage(int pageIndex) const
{
    QRectF bounds;
    for (const Line &line : m_lines) {
        if (line.pageIndex == pageIndex)
            bounds |= line.boundary;
    }
    return bounds;
}
