#include "TextBlockKeys.h"

#include "Platform/MainThread.h"

#include <QTextBlock>
#include <QTextDocument>

TextBlockKeys *TextBlockKeys::of(QTextDocument *document)
{
    assertMainThread();
    if (auto *keys = document->findChild<TextBlockKeys *>(QString(), Qt::FindDirectChildrenOnly))
        return keys;
    return new TextBlockKeys(document);
}

TextBlockKeys::TextBlockKeys(QTextDocument *document)
    : QObject(document)
    , m_document(document)
{
    connect(document, &QTextDocument::contentsChange, this, &TextBlockKeys::contentsChange);
    connect(document, &QTextDocument::contentsChanged, this, &TextBlockKeys::contentsChanged);
    renewAll();
}

const std::vector<quint64> &TextBlockKeys::keys()
{
    // Every edit moves the revision on; one that moved it after the last
    // report went unreported.
    if (m_revision != m_document->revision() || m_keys.size() != std::size_t(m_document->blockCount())
        || m_length != m_document->characterCount())
        renewAll();
    return m_keys;
}

void TextBlockKeys::renewAll()
{
    m_keys.resize(std::size_t(m_document->blockCount()));
    for (quint64 &key : m_keys)
        key = m_nextKey++;
    m_length = m_document->characterCount();
    m_revision = m_document->revision();
}

// [from, from + added) of the text is new. Blocks before the one holding
// `from` are untouched; so are the blocks after the one holding the end of
// the change, whose separator before them is not part of it; between them,
// every block gets a new key.
void TextBlockKeys::contentsChange(int from, int removed, int added)
{
    m_changeReported = true;
    const int length = m_document->characterCount();
    const std::size_t blockCount = std::size_t(m_document->blockCount());
    // Qt reports whole-document replacements with counts that include the
    // final paragraph separator; counts that do not add up are renewed whole.
    if (from < 0 || removed < 0 || added < 0 || m_length - removed + added != length || from + added > length) {
        renewAll();
        return;
    }
    const QTextBlock last = m_document->lastBlock();
    QTextBlock firstChanged = m_document->findBlock(from);
    QTextBlock lastChanged = m_document->findBlock(from + added);
    if (!firstChanged.isValid())
        firstChanged = last;
    if (!lastChanged.isValid())
        lastChanged = last;
    const std::size_t first = std::size_t(firstChanged.blockNumber());
    const std::size_t changed = std::size_t(lastChanged.blockNumber()) + 1 - first;
    const std::size_t after = blockCount - first - changed;
    if (first + after > m_keys.size()) {
        renewAll();
        return;
    }
    const std::size_t replaced = m_keys.size() - first - after;
    if (replaced > changed)
        m_keys.erase(m_keys.begin() + std::ptrdiff_t(first + changed), m_keys.begin() + std::ptrdiff_t(first + replaced));
    else if (replaced < changed)
        m_keys.insert(m_keys.begin() + std::ptrdiff_t(first + replaced), changed - replaced, 0);
    for (std::size_t at = first; at < first + changed; ++at)
        m_keys[at] = m_nextKey++;
    m_length = length;
    m_revision = m_document->revision();
}

// Every edit ends with this report; one that came without the detailed
// report above was not seen (Qt reports nothing while a change report is
// being handled, nor without a layout), so nothing kept can be trusted.
void TextBlockKeys::contentsChanged()
{
    if (!m_changeReported)
        renewAll();
    m_changeReported = false;
}
