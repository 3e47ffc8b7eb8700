#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <utility>

class QTextBlock;
class QTextDocument;

// How often the words of the paragraphs around a place in a text come. Each
// paragraph's words are counted once and kept until that paragraph changes,
// so asking at every key recounts only the paragraph being typed in, not the
// tens of thousands of characters around it. Paragraphs are found by number
// of characters from the place, never by placing a cursor (which would lay
// the text out up to them).
class NearbyWordCounts final : public QObject {
    Q_OBJECT
public:
    NearbyWordCounts(QTextDocument *document, QObject *parent);

    // The words longer than `prefix` that begin with it (in any case), with how
    // often each comes in the paragraph holding `position` and the paragraphs
    // within `reach` characters before and after it.
    QHash<QString, int> completionsOf(const QString &prefix, int position, int reach);

    // A word is a letter followed by letters, marks and apostrophes.
    static bool isWordCharacter(QChar c);

private:
    struct Paragraph {
        int length = 0;
        quint64 lastAsked = 0;
        // Each word once with its count, in case-insensitive order, so the
        // words with a prefix lie together.
        QList<std::pair<QString, int>> words;
    };

    const Paragraph &counted(const QTextBlock &block);
    void addCompletions(const QTextBlock &block, const QString &prefix, QHash<QString, int> &found);
    void contentsChange(int position, int removed, int added);
    // Forgets the paragraphs not asked about this time once many are kept.
    void forgetFarParagraphs(int asked);

    QPointer<QTextDocument> m_document;
    // By the paragraph's place in the document's block map, which stays the
    // same while the paragraph lives; a place taken again by a new paragraph
    // lies in a change, which forgets it.
    QHash<int, Paragraph> m_paragraphs;
    quint64 m_asked = 0;
};
