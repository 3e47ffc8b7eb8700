/*
 * Chooses a document's wrap mode from its text and then keeps it current by scanning just the
 * range each change added. m_mode remembers the last mode, so the callback runs only when it
 * differs.
 */
#include "LineWrapChoice.h"

#include "UnbreakableRuns.h"

#include <QTextDocument>

namespace {

QTextOption::WrapMode wrapFor(bool holdsLongRun)
{
    return holdsLongRun ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

} // namespace

// The object is a child of the document and is deleted with it; the caller must not own the
// pointer.
LineWrapChoice *LineWrapChoice::install(QTextDocument *document, Apply apply)
{
    return new LineWrapChoice(document, std::move(apply));
}

QTextOption::WrapMode LineWrapChoice::forDocument(const QTextDocument &document)
{
    return wrapFor(UnbreakableRuns::changeHoldsLongRun(document, 0, document.characterCount()));
}

QTextOption::WrapMode LineWrapChoice::forText(QStringView text)
{
    return wrapFor(UnbreakableRuns::holdsLongRun(text));
}

LineWrapChoice::LineWrapChoice(QTextDocument *document, Apply apply)
    : QObject(document)
    , m_document(document)
    , m_apply(std::move(apply))
    , m_mode(forDocument(*document))
{
    // A view starts out wrapping by words.
    if (m_mode != QTextOption::WrapAtWordBoundaryOrAnywhere)
        m_apply(m_mode, false);
    connect(document, &QTextDocument::contentsChange, this, &LineWrapChoice::contentsChange);
}

void LineWrapChoice::contentsChange(int from, int, int added)
{
    // characterCount() includes the final separator, which a fill need not report as added, hence
    // the - 1.
    const bool whole = from == 0 && added >= m_document->characterCount() - 1;
    // A partial change cannot prove the long stretch gone, so the scan is skipped.
    if (m_mode == QTextOption::WrapAnywhere && !whole)
        return;
    const QTextOption::WrapMode mode = wrapFor(UnbreakableRuns::changeHoldsLongRun(*m_document, from, added));
    if (mode == m_mode)
        return;
    m_mode = mode;
    m_apply(mode, !whole);
}
