#pragma once

#include "Models/Records/TextAttachment.h"

#include <QObject>
#include <QPointer>

#include <vector>

class QTextDocument;

// The characters of a document that draw more than a glyph: object characters
// carrying an attachment (pictures, charts) and page breaks (U+000C). Kept
// current from the document's change reports, so painting and clicks never
// scan the whole text of a long note.
class TextObjectIndex final : public QObject {
    Q_OBJECT
public:
    enum class Kind { object, pageBreak };
    struct Entry {
        int position = 0;
        Kind kind = Kind::object;
        // The attachment of an object character; null for a page break.
        TextAttachmentPtr attachment;
    };

    explicit TextObjectIndex(QTextDocument *document);

    // Every entry, in text order.
    const std::vector<Entry> &entries() const { return m_entries; }
    // The entry at `position`, or null.
    const Entry *at(int position) const;

private:
    void contentsChange(int from, int removed, int added);
    void rebuild();
    void scan(int from, int to, std::vector<Entry> &out) const;
    // Reads [from, to) of `text`, the document's whole text, looking up only
    // the object characters' formats.
    void scanText(const QString &text, int from, int to, std::vector<Entry> &out) const;

    QPointer<QTextDocument> m_document;
    std::vector<Entry> m_entries;
    int m_length = 0;
};
