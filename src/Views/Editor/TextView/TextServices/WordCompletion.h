#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QKeyEvent;
class QListWidget;
class NearbyWordCounts;
class QuillsteadTextView;

// Offers completions of the word being typed: after a few letters, a small
// list at the caret holds the note's own words that begin with them (the most
// used first), then the dictionary's. Tab takes the chosen one (the first
// unless Up or Down chose another), Return takes one chosen with Up or Down,
// each as one undo step; Escape or typing anything but a letter puts the list away.
// Only the paragraphs around the caret are counted, never the whole note,
// and only the ones that changed are counted again.
class WordCompletion final : public QObject {
    Q_OBJECT
public:
    static constexpr int minimumPrefixLength = 3;
    static constexpr int maximumOffered = 8;
    // How much text on either side of the caret the note's words come from.
    static constexpr int nearbyCharacters = 20000;

    explicit WordCompletion(QuillsteadTextView *view);
    ~WordCompletion() override;

    // The completions of `prefix` from the note around `position`, then the dictionary.
    QStringList candidates(int position, const QString &prefix) const;

    // After text was typed: offers the completions of the word the caret ends, or hides.
    void textTyped();
    // A key while the list is shown: accepts, moves in the list or puts it away.
    // True when the key was used up.
    bool handleKey(QKeyEvent *event);
    void dismiss();
    bool isOffering() const;
    QStringList offered() const;
    // Completes the word with the chosen entry as one undo step.
    void accept();

private:
    // The letters before the caret that end where the word ends; empty when there is none.
    QString prefixAtCaret(int *start) const;
    void place();

    QPointer<QuillsteadTextView> m_view;
    NearbyWordCounts *m_nearby;
    // A child of the viewport, so it scrolls and clips with the text.
    QPointer<QListWidget> m_list;
    int m_prefixStart = -1;
};
