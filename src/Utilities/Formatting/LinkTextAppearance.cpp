/*
 * Lays the link look over paragraph layouts and keeps it in step with edits. setDocument styles
 * the whole document and subscribes to its changes; contentsChange then restyles the paragraphs an
 * edit touched. Both go through showLinks, which first lets hasLinkFormats update a cache indexed
 * by the document's own format numbers. That cache belongs to one document and is emptied when
 * another is set.
 */
#include "LinkTextAppearance.h"

#include "LinkFormat.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

LinkTextAppearance::LinkTextAppearance(QObject *parent)
    : QObject(parent)
    , m_linkColor(QGuiApplication::palette().color(QPalette::Link))
{
}

void LinkTextAppearance::setDocument(QTextDocument *document)
{
    if (m_document == document)
        return;
    if (m_document) {
        disconnect(m_document, nullptr, this, nullptr);
        // Leaving a document takes the look off its text.
        if (m_anyShown) {
            for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
                if (QTextLayout *layout = block.layout(); layout && !layout->formats().isEmpty()) {
                    // The layout's extra formats are treated as belonging to this class alone:
                    // here and in showLinks the whole list is replaced.
                    layout->clearFormats();
                    m_document->markContentsDirty(block.position(), block.length());
                }
            }
        }
    }
    m_document = document;
    m_seenFormats.clear();
    m_linkFormats.clear();
    m_anyLinkFormat = false;
    m_anyShown = false;
    if (!document)
        return;
    connect(document, &QTextDocument::contentsChange, this, &LinkTextAppearance::contentsChange);
    showLinks(document->begin(), document->lastBlock());
}

// The removed length is not needed: after a pure deletion `added` is 0, and the one paragraph left
// at `from` is looked at again.
void LinkTextAppearance::contentsChange(int from, int, int added)
{
    if (!m_document)
        return;
    const QTextBlock first = m_document->findBlock(from);
    QTextBlock last = m_document->findBlock(from + added);
    // The reported range can reach past the last paragraph, where findBlock returns an invalid
    // block.
    if (!last.isValid())
        last = m_document->lastBlock();
    showLinks(first, last);
}

// Brings the cache up to date and may reset m_anyShown, so showLinks has to call it before it
// reads that flag.
bool LinkTextAppearance::hasLinkFormats()
{
    // A format keeps its number until the document is cleared, which starts
    // the numbering again: what was looked at is kept while it still stands.
    const QList<QTextFormat> formats = m_document->allFormats();
    if (formats.size() < m_seenFormats.size()
        || !std::equal(m_seenFormats.cbegin(), m_seenFormats.cend(), formats.cbegin())) {
        m_seenFormats.clear();
        m_linkFormats.clear();
        m_anyLinkFormat = false;
        // Clearing it dropped every paragraph's layout, and the look with it.
        m_anyShown = false;
    }
    // Only formats added since the last call are tested. Appending in order keeps position i in
    // m_linkFormats equal to format number i.
    for (qsizetype i = m_seenFormats.size(); i < formats.size(); ++i) {
        const QTextFormat &format = formats.at(i);
        const bool link = ::isLinkFormat(format);
        m_seenFormats.append(format);
        m_linkFormats.push_back(link);
        m_anyLinkFormat = m_anyLinkFormat || link;
    }
    return m_anyLinkFormat;
}

// Negative numbers and numbers not yet looked at count as no link.
bool LinkTextAppearance::isLinkFormat(int index) const
{
    return index >= 0 && size_t(index) < m_linkFormats.size() && m_linkFormats[size_t(index)];
}

void LinkTextAppearance::showLinks(const QTextBlock &first, const QTextBlock &last)
{
    if (!first.isValid())
        return;
    // Nothing to show and nothing shown to take off.
    if (!hasLinkFormats() && !m_anyShown)
        return;
    QTextCharFormat look;
    look.setForeground(m_linkColor);
    look.setFontUnderline(true);
    // After the document's last paragraph this is an invalid block, and the loop then ends on
    // isValid().
    const QTextBlock stop = last.next();
    for (QTextBlock block = first; block.isValid() && block != stop; block = block.next()) {
        QList<QTextLayout::FormatRange> ranges;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Layout ranges count from the paragraph's start: a fragment at 120 in a block at 100
            // starts at 20.
            if (isLinkFormat(fragment.charFormatIndex()))
                ranges.append({fragment.position() - block.position(), fragment.length(), look});
        }
        QTextLayout *layout = block.layout();
        const QList<QTextLayout::FormatRange> shown = layout->formats();
        // A paragraph whose look is already right is not marked dirty, which spares it a new
        // layout on ordinary typing.
        const bool same = shown.size() == ranges.size()
            && std::equal(shown.cbegin(), shown.cend(), ranges.cbegin(), [](const auto &a, const auto &b) {
                   return a.start == b.start && a.length == b.length && a.format == b.format;
               });
        if (same)
            continue;
        layout->setFormats(ranges);
        m_anyShown = m_anyShown || !ranges.isEmpty();
        m_document->markContentsDirty(block.position(), block.length());
    }
}
