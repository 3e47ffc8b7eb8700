#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class SpellingDictionary;

// The spelling every note editor shares: the system's dictionary for the
// user's language (English when there is none for it), loaded once on a
// worker thread, and the words the user taught it, kept one a line in the
// application's data folder. Without a dictionary nothing is misspelt.
// Main thread only.
class SpellChecker final : public QObject {
    Q_OBJECT
public:
    static inline constexpr int maximumSuggestions = 5;
    // A learned-words file larger than this is not read.
    static inline constexpr qint64 maximumLearnedWordsBytes = 4 * 1024 * 1024;
    static inline constexpr qsizetype maximumRememberedAnswers = 100000;

    static SpellChecker &shared();
    // The application's list of learned words.
    static QString defaultLearnedWordsPath();

    // Reads the learned words at once; loads no dictionary yet.
    explicit SpellChecker(QString learnedWordsPath, QObject *parent = nullptr);
    ~SpellChecker() override;

    // Starts loading the system dictionary the first time it is asked, unless
    // a dictionary was set.
    void loadSystemDictionary();
    // Replaces the dictionary (none turns checking off); a system dictionary
    // still loading is dropped.
    void setDictionary(std::shared_ptr<const SpellingDictionary> dictionary);
    bool isAvailable() const { return bool(m_dictionary); }

    bool isCorrect(const QString &word) const;
    QStringList suggestions(const QString &word) const;
    // Words of the dictionary and learned words that begin with `prefix`.
    QStringList completions(const QString &prefix, int limit) const;

    // Every editor stops marking the word; it is saved with the learned words.
    void learnWord(const QString &word);
    bool hasLearned(const QString &word) const;

signals:
    // A dictionary came or went: every word must be checked again.
    void dictionaryChanged();
    // Words became correct; marked ones may not be misspelt any more.
    void wordsLearned();

private:
    void readLearnedWords();
    void saveLearnedWords() const;

    QString m_learnedWordsPath;
    QSet<QString> m_learned;
    // Answers of the dictionary, kept while it stays: prose repeats its words.
    mutable QHash<QString, bool> m_answers;
    std::shared_ptr<const SpellingDictionary> m_dictionary;
    // Moves on with every dictionary set, so a late system load is dropped.
    quint64 m_generation = 0;
    bool m_systemLoadStarted = false;
    // False once a learned-words file that could not be read stayed in place.
    bool m_canSave = true;
};
