#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>

#include <deque>
#include <limits>
#include <optional>

class QPainter;
class QTimer;
class QTextBlock;
class QTextEdit;

// Marks the misspelt words of one text view. Words are checked between turns
// of the event loop, a few milliseconds at a time: first the paragraphs that
// just changed, then the rest of the text from the top, so typing never waits
// for the dictionary. The marks live beside the text (in each paragraph's
// user data) and are drawn over it; the text and its formats are never
// changed. The word being typed at the caret is marked once the caret leaves it.
class ContinuousSpellChecking final : public QObject {
    Q_OBJECT
public:
    struct Misspelling {
        int start = 0;
        int length = 0;
    };

    explicit ContinuousSpellChecking(QTextEdit *view);
    ~ContinuousSpellChecking() override;

    // The misspelt word covering `position` (or ending there), in document positions.
    std::optional<Misspelling> misspellingAt(int position) const;
    // Every misspelt word of the paragraph, in document positions.
    QList<Misspelling> misspellings(const QTextBlock &block) const;
    // Whether every word of the text has been checked.
    bool isSettled() const;

    // The word is not marked again in this text.
    void ignoreWord(const QString &word);
    // Takes every mark off the text (the checking is turned off).
    void removeMarks();

    // A wavy line under a misspelt run, in document coordinates.
    struct Wave {
        qreal x1 = 0;
        qreal x2 = 0;
        qreal baseline = 0;
    };
    // The waves under the misspelt words in `exposed` (document coordinates).
    // Placing them shapes their lines' text, which drawing the text reuses if
    // it comes after and throws away once drawn: ask before the text is drawn.
    QList<Wave> waves(const QRectF &exposed) const;
    // Draws `waves` with the painter in document coordinates.
    static void paint(QPainter *painter, const QList<Wave> &waves);

    // The longest one pass of checking may run before giving the event loop back.
    static constexpr int sliceMilliseconds = 4;

signals:
    // A pass found nothing more to check.
    void settled();
    // The marks changed inside `documentRect` (document coordinates), which is on screen.
    void marksChanged(const QRectF &documentRect);

private:
    void contentsChange(int position, int removed, int added);
    void caretMoved();
    void restartAll();
    void dropLearnedWords();
    // Queues the paragraphs from the one holding `from` to the one holding `to`.
    void queue(int from, int to);
    void schedule();
    void checkSome();
    // The next paragraph to check, taken off the queue; invalid when none is left.
    QTextBlock takeNextBlock();
    void startBlock(const QTextBlock &block);
    // Checks words of the current paragraph until the slice is over; true once it is done.
    bool checkCurrent(const class QElapsedTimer &clock);
    void finishBlock(const QTextBlock &block, QList<Misspelling> found);
    // Notes a paragraph whose marks changed, for one repaint after the pass.
    void repaintBlock(const QTextBlock &block);
    void repaintChanged();

    QPointer<QTextEdit> m_view;
    QTimer *m_timer = nullptr;
    // Positions kept here move with the text as it changes. No QTextCursor is
    // placed: placing one asks where it is drawn, which lays out all the text
    // before it at once.
    struct Run {
        int from = 0;
        int to = 0;
    };
    // Runs of paragraphs still to check, oldest first: from the next paragraph
    // to check to the last one of the run. Few, however much text changed.
    std::deque<Run> m_queue;
    // The paragraph being checked across passes (its start, or -1), its words
    // and how far it got (positions within the paragraph).
    int m_current = -1;
    QList<QPair<int, int>> m_currentWords;
    QList<Misspelling> m_currentFound;
    qsizetype m_currentNext = 0;
    // The end of the word just typed, which is not marked yet, or -1.
    int m_typing = -1;
    QSet<QString> m_ignored;
    int m_changedFrom = std::numeric_limits<int>::max();
    int m_changedTo = -1;
    bool m_repaintQueued = false;
};
