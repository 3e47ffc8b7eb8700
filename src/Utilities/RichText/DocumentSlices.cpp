#include "DocumentSlices.h"

#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextFrame>

DocumentSlices::DocumentSlices(std::unique_ptr<QTextDocument> source)
    : m_source(std::move(source))
{
}

bool DocumentSlices::atEnd() const
{
    return m_from >= m_source->characterCount() - 1;
}

void DocumentSlices::insertNext(QTextCursor &cursor, int characters)
{
    if (atEnd())
        return;
    const int end = partEnd(*m_source, m_from, characters);
    QTextCursor part(m_source.get());
    part.setPosition(m_from);
    part.setPosition(end, QTextCursor::KeepAnchor);
    cursor.insertFragment(QTextDocumentFragment(part));
    m_from = end;
}

int DocumentSlices::partLength(const QTextDocument &document, int characters)
{
    return partEnd(document, 0, characters);
}

int DocumentSlices::partEnd(const QTextDocument &source, int from, int characters)
{
    const int last = source.characterCount() - 1;
    int taken = 0;
    for (QTextBlock block = source.findBlock(from); block.isValid();) {
        taken += block.length();
        const QTextBlock next = block.next();
        // A part ends before a paragraph of the top level, not next to a list:
        // a table or list cut in two would be two of them.
        if (next.isValid() && taken >= characters && !block.textList() && !next.textList()
            && QTextCursor(next).currentFrame() == source.rootFrame())
            return next.position();
        block = next;
    }
    return last;
}
