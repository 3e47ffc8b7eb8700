#pragma once

#include <QObject>
#include <QTextOption>

#include <functional>

class QTextDocument;

// How a shown document's lines wrap: by words, or at any character once a
// change brings in a stretch with no place for a line to break, which Qt lays
// out in time quadratic in its length (see UnbreakableRuns). Once at any
// character it stays so, until the document is filled or replaced anew
// without such a stretch. Belongs to the document; main thread only.
class LineWrapChoice final : public QObject {
    Q_OBJECT
public:
    // Called with the wrap mode the document takes from now on, from its
    // change, before Qt lays that change out; `partial` when the change is
    // not the whole document, for which Qt then lays out all the text before
    // the change anew at once.
    using Apply = std::function<void(QTextOption::WrapMode mode, bool partial)>;

    // Follows `document` from now on, starting from its text as it is; a view
    // starts out wrapping by words.
    static LineWrapChoice *install(QTextDocument *document, Apply apply);
    // The wrap mode for the whole of `document`.
    static QTextOption::WrapMode forDocument(const QTextDocument &document);
    // The wrap mode for a document to be filled with `text`, set before it
    // is, so that Qt never lays such a stretch out by words.
    static QTextOption::WrapMode forText(QStringView text);

private:
    LineWrapChoice(QTextDocument *document, Apply apply);
    void contentsChange(int from, int removed, int added);

    QTextDocument *m_document;
    Apply m_apply;
    QTextOption::WrapMode m_mode = QTextOption::WrapAtWordBoundaryOrAnywhere;
};
