#pragma once

#include <QTextCursor>
#include <QTextDocument>

#include <memory>

// A document put into another a part at a time, each part whole paragraphs,
// whole tables and whole lists in order, which leaves the same text and
// formats as inserting it whole. Qt inserts about 100,000 paragraphs a
// second and holds the thread meanwhile. Owns the document; the thread it
// belongs to only.
class DocumentSlices {
public:
    explicit DocumentSlices(std::unique_ptr<QTextDocument> source);
    // How long the first part of `document` is, taking at least `characters`.
    static int partLength(const QTextDocument &document, int characters);

    bool atEnd() const;
    // The document, given up: freeing a long one takes as long as building it.
    std::unique_ptr<QTextDocument> takeSource() { return std::move(m_source); }
    // Inserts at `cursor` the next part, at least `characters` long where as
    // much is left, and leaves the cursor after it.
    void insertNext(QTextCursor &cursor, int characters);

private:
    // Where the part of `source` from `from` of at least `characters` ends.
    static int partEnd(const QTextDocument &source, int from, int characters);

    std::unique_ptr<QTextDocument> m_source;
    int m_from = 0;
};
