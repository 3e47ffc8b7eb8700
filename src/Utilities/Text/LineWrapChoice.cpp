#include "LineWrapChoice.h"

#include "UnbreakableRuns.h"

#include <QTextDocument>

LineWrapChoice *LineWrapChoice::install(QTextDocument *document, Apply apply)
{
    return new LineWrapChoice(document, std::move(apply));
}

QTextOption::WrapMode LineWrapChoice::forDocument(const QTextDocument &document)
{
    return UnbreakableRuns::changeHoldsLongRun(document, 0, document.characterCount())
        ? QTextOption::WrapAnywhere
        : QTextOption::WrapAtWordBoundaryOrAnywhere;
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
    const bool whole = from == 0 && added >= m_document->characterCount() - 1;
    if (m_mode == QTextOption::WrapAnywhere && !whole)
        return;
    const QTextOption::WrapMode mode = UnbreakableRuns::changeHoldsLongRun(*m_document, from, added)
        ? QTextOption::WrapAnywhere
        : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (mode == m_mode)
        return;
    m_mode = mode;
    m_apply(mode, !whole);
}
