#include "TallDocumentPaging.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextFrame>

#include <utility>

TallDocumentPaging *TallDocumentPaging::install(QTextDocument *document)
{
    if (auto *existing = document->findChild<TallDocumentPaging *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new TallDocumentPaging(document);
}

QSizeF TallDocumentPaging::pageSizeAfterFilling(QTextDocument *document, const QSizeF &pageSize)
{
    auto *paging = document->findChild<TallDocumentPaging *>(QString(), Qt::FindDirectChildrenOnly);
    if (!paging || !(pageSize.height() < 0 || pageSize.height() == pageHeight))
        return pageSize;
    paging->m_fresh = false;
    return QSizeF(pageSize.width(), paging->wantsPages() ? pageHeight : -1);
}

TallDocumentPaging::TallDocumentPaging(QTextDocument *document) : QObject(document), m_document(document)
{
    // Content changes are told before Qt lays them out, so a change that makes
    // the document large is laid out paged already.
    connect(document, &QTextDocument::contentsChange, this, &TallDocumentPaging::contentsChanged);
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, &TallDocumentPaging::sizeChanged);
    // Views set a page size without a height whenever their width changes
    // (and then lay out down to where they show); the layout tells of every
    // new page size before that.
    connect(layout, &QAbstractTextDocumentLayout::update, this, &TallDocumentPaging::apply);
    apply();
}

void TallDocumentPaging::contentsChanged(int from, int, int added)
{
    const int characters = m_document->characterCount();
    const int blocks = m_document->blockCount();
    if (characters > pagedCharacters || blocks > pagedBlocks)
        m_large = true;
    else if (characters < pagedCharacters / 2 && blocks < pagedBlocks / 2)
        m_large = false;
    // A document filled anew (a note loaded) starts over.
    if (from == 0 && added >= characters - 1) {
        m_seenTall = false;
        m_fresh = true;
    }
    apply();
}

void TallDocumentPaging::sizeChanged(const QSizeF &size)
{
    // Kept once seen: a page height lays the document out again from the top,
    // and the heights reported meanwhile are only the part laid out so far.
    if (size.height() > pagedHeight)
        m_seenTall = true;
    apply();
}

bool TallDocumentPaging::wantsPages() const
{
    return m_large || m_seenTall || m_document->rootFrame()->childFrames().isEmpty();
}

void TallDocumentPaging::apply()
{
    const QSizeF page = m_document->pageSize();
    // Only a document laid out for a view: one held back (no size yet) waits,
    // and pages of someone else's height (printing) are left alone.
    if (m_applying || page.height() == 0)
        return;
    const bool unpaged = page.height() < 0;
    const bool fresh = std::exchange(m_fresh, false);
    if (!unpaged && page.height() != pageHeight)
        return;
    const bool wanted = wantsPages();
    // Pages come as soon as they are wanted, before the change that asks is
    // laid out. They go only while a document is new: going lays the whole
    // document out again, and a view scrolled down would lose its place.
    if (!(unpaged && wanted) && !(!unpaged && !wanted && fresh))
        return;
    m_applying = true;
    m_document->setPageSize(QSizeF(page.width(), unpaged ? pageHeight : -1));
    m_applying = false;
}
