#pragma once

#include <QColor>
#include <QObject>
#include <QList>
#include <QPointer>
#include <QTextFormat>

#include <vector>

class QTextBlock;
class QTextDocument;

// Shows the links of rich note text in the link colour, underlined, the way
// the text system draws links: a display layer only (each paragraph's layout
// is given the look as extra formats), so the stored formats, the undo
// history and the exported text never change. Only paragraphs that an edit
// reaches are looked at again, and a note whose formats name no link is not
// walked at all.
class LinkTextAppearance final : public QObject {
    Q_OBJECT
public:
    explicit LinkTextAppearance(QObject *parent = nullptr);

    QTextDocument *document() const { return m_document; }
    void setDocument(QTextDocument *document);

private:
    void contentsChange(int from, int removed, int added);
    // Shows the links of the paragraphs from `first` to `last`, both included.
    void showLinks(const QTextBlock &first, const QTextBlock &last);
    // Whether the document's formats include a link: those added since the
    // last look are checked.
    bool hasLinkFormats();
    bool isLinkFormat(int index) const;

    QPointer<QTextDocument> m_document;
    QColor m_linkColor;
    // The document's formats looked at so far, and whether each is a link.
    QList<QTextFormat> m_seenFormats;
    std::vector<bool> m_linkFormats;
    bool m_anyLinkFormat = false;
    // Some paragraph was given the link look since the document was last cleared.
    bool m_anyShown = false;
};
