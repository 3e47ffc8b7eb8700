/*
 * Finds the longer words that begin with a prefix near a position by walking paragraphs outward
 * from it and adding up counts cached per paragraph. Each request raises a serial number that
 * stamps the paragraphs it reads, and pruning uses the stamp to tell them from older ones. The
 * document's change signal drops the entries of edited paragraphs, so a later request counts those
 * again.
 */
#include "NearbyWordCounts.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace {

// A change larger than this forgets every paragraph rather than walking them.
constexpr int largeChange = 1 << 16;
// How many paragraphs beyond those last asked about are kept.
constexpr int spareParagraphs = 256;

// The order must match the sort in counted(), or the binary search would miss words.
bool caseInsensitivelyBefore(const std::pair<QString, int> &entry, const QString &key)
{
    return entry.first.compare(key, Qt::CaseInsensitive) < 0;
}

} // namespace

NearbyWordCounts::NearbyWordCounts(QTextDocument *document, QObject *parent)
    : QObject(parent)
    , m_document(document)
{
    connect(document, &QTextDocument::contentsChange, this, &NearbyWordCounts::contentsChange);
    // A document tells of its changes only once it has a layout.
    document->documentLayout();
}

bool NearbyWordCounts::isWordCharacter(QChar c)
{
    return c.isLetter() || c.isMark() || c == QLatin1Char('\'') || c == QChar(0x2019);
}

QHash<QString, int> NearbyWordCounts::completionsOf(const QString &prefix, int position, int reach)
{
    QHash<QString, int> found;
    if (!m_document)
        return found;
    ++m_asked;
    const QTextBlock here = m_document->findBlock(position);
    int asked = 0;
    int read = 0;
    // A paragraph is taken whole once begun: with a reach of 20000 and paragraphs of 15000 and
    // 12000 characters, both are read and the walk stops at 27000.
    for (QTextBlock block = here; block.isValid() && read < reach; block = block.previous(), ++asked) {
        read += block.length();
        addCompletions(block, prefix, found);
    }
    read = 0;
    for (QTextBlock block = here.next(); block.isValid() && read < reach; block = block.next(), ++asked) {
        read += block.length();
        addCompletions(block, prefix, found);
    }
    forgetFarParagraphs(asked);
    return found;
}

void NearbyWordCounts::addCompletions(const QTextBlock &block, const QString &prefix, QHash<QString, int> &found)
{
    const QList<std::pair<QString, int>> &words = counted(block).words;
    for (auto it = std::lower_bound(words.cbegin(), words.cend(), prefix, caseInsensitivelyBefore);
         it != words.cend() && it->first.startsWith(prefix, Qt::CaseInsensitive); ++it) {
        if (it->first.size() > prefix.size())
            found[it->first] += it->second;
    }
}

const NearbyWordCounts::Paragraph &NearbyWordCounts::counted(const QTextBlock &block)
{
    Paragraph &paragraph = m_paragraphs[block.fragmentIndex()];
    paragraph.lastAsked = m_asked;
    // A new entry has length 0, which no block has because its length includes the separator.
    // Edits that keep the length rely on contentsChange() having removed the entry.
    if (paragraph.length == block.length())
        return paragraph;
    paragraph.length = block.length();
    const QString text = block.text();
    const QStringView view(text);
    // The keys are views into text, so they are copied to strings before it goes.
    QHash<QStringView, int> counts;
    qsizetype i = 0;
    while (i < text.size()) {
        // A word starts at a letter, so 'tis is counted as tis while don't stays whole.
        while (i < text.size() && !text.at(i).isLetter())
            ++i;
        const qsizetype start = i;
        while (i < text.size() && isWordCharacter(text.at(i)))
            ++i;
        if (i > start)
            ++counts[view.mid(start, i - start)];
    }
    paragraph.words.clear();
    paragraph.words.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        paragraph.words.append({it.key().toString(), it.value()});
    std::sort(paragraph.words.begin(), paragraph.words.end(), [](const auto &a, const auto &b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    return paragraph;
}

void NearbyWordCounts::contentsChange(int position, int removed, int added)
{
    Q_UNUSED(removed);
    if (added > largeChange) {
        m_paragraphs.clear();
        return;
    }
    // A paragraph starting exactly at the end counts too: a break inserted at 10 gives an end of
    // 11, where the new paragraph begins.
    const int end = position + added;
    for (QTextBlock block = m_document->findBlock(position); block.isValid() && block.position() <= end;
         block = block.next())
        m_paragraphs.remove(block.fragmentIndex());
}

void NearbyWordCounts::forgetFarParagraphs(int asked)
{
    if (m_paragraphs.size() <= asked + spareParagraphs)
        return;
    m_paragraphs.removeIf([this](const auto &entry) { return entry.value().lastAsked != m_asked; });
}
