#include "TextObjectIndex.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

constexpr char16_t objectCharacter = 0xFFFC;
constexpr char16_t pageBreakCharacter = 0x000C;

bool before(const TextObjectIndex::Entry &entry, int position)
{
    return entry.position < position;
}

} // namespace

TextObjectIndex::TextObjectIndex(QTextDocument *document)
    : QObject(document)
    , m_document(document)
{
    connect(document, &QTextDocument::contentsChange, this, &TextObjectIndex::contentsChange);
    rebuild();
}

const TextObjectIndex::Entry *TextObjectIndex::at(int position) const
{
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), position, before);
    return it != m_entries.end() && it->position == position ? &*it : nullptr;
}

// A whole note is read as one text, and only its object characters' formats
// are looked up: reading it fragment by fragment copies every run's text.
void TextObjectIndex::rebuild()
{
    m_entries.clear();
    m_length = m_document->characterCount();
    const QString text = m_document->toRawText();
    scanText(text, 0, int(text.size()), m_entries);
}

void TextObjectIndex::scanText(const QString &text, int from, int to, std::vector<Entry> &out) const
{
    QTextCursor cursor(m_document);
    for (int i = from; i < to; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == pageBreakCharacter) {
            out.push_back({i, Kind::pageBreak, nullptr});
        } else if (c == objectCharacter) {
            cursor.setPosition(i + 1);
            if (TextAttachmentPtr attachment = TextAttachment::fromFormat(cursor.charFormat()))
                out.push_back({i, Kind::object, std::move(attachment)});
        }
    }
}

// The change replaced [from, from + removed) by [from, from + added); entries
// after it move, the changed stretch is read again.
void TextObjectIndex::contentsChange(int from, int removed, int added)
{
    // Qt reports whole-document replacements with counts that include the
    // final paragraph separator; counts that do not add up are read afresh.
    const int length = m_document->characterCount();
    if (from < 0 || removed < 0 || added < 0 || m_length - removed + added != length || from + added > length) {
        rebuild();
        return;
    }
    m_length = length;
    const auto first = std::lower_bound(m_entries.begin(), m_entries.end(), from, before);
    const auto last = std::lower_bound(first, m_entries.end(), from + removed, before);
    const int shift = added - removed;
    for (auto it = last; it != m_entries.end(); ++it)
        it->position += shift;
    std::vector<Entry> changed;
    scan(from, from + added, changed);
    const auto at = m_entries.erase(first, last);
    m_entries.insert(at, changed.begin(), changed.end());
}

void TextObjectIndex::scan(int from, int to, std::vector<Entry> &out) const
{
    // A long stretch (a paste of megabytes) is read as the whole text is.
    if (qsizetype(to - from) * 4 >= m_length) {
        const QString text = m_document->toRawText();
        scanText(text, from, std::min(to, int(text.size())), out);
        return;
    }
    for (QTextBlock block = m_document->findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = fragment.position();
            if (start + fragment.length() <= from)
                continue;
            if (start >= to)
                break;
            const QString text = fragment.text();
            for (qsizetype i = 0; i < text.size(); ++i) {
                const char16_t c = text.at(i).unicode();
                const int position = start + int(i);
                if (position < from || position >= to || (c != objectCharacter && c != pageBreakCharacter))
                    continue;
                if (c == pageBreakCharacter) {
                    out.push_back({position, Kind::pageBreak, nullptr});
                } else if (TextAttachmentPtr attachment = TextAttachment::fromFormat(fragment.charFormat())) {
                    out.push_back({position, Kind::object, std::move(attachment)});
                }
            }
        }
    }
}
