#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace nuspell {
inline namespace v5 {
class Dictionary;
}
} // namespace nuspell

// One Hunspell-format dictionary (an .aff and a .dic file), read whole through
// bounded reads and kept in memory. Checking and suggesting never change it,
// so one loaded dictionary serves every editor and any thread at once.
class SpellingDictionary final {
public:
    struct Files {
        QString affix;
        QString words;
    };

    // The largest .dic file read; the biggest Hunspell dictionaries are a
    // few megabytes.
    static constexpr qint64 maximumWordsFileBytes = 64 * 1024 * 1024;
    static constexpr qint64 maximumAffixFileBytes = 8 * 1024 * 1024;

    // Absent when either file is missing, not a regular file, too large or
    // does not parse as a dictionary.
    static std::shared_ptr<const SpellingDictionary> load(const Files &files);

    // The folders the system's Hunspell dictionaries are installed in.
    static QStringList systemFolders();
    // The dictionary for `locale` in `folders`: its exact name ("en_US"), else
    // any of its language, else English ("en_US" first); absent without one.
    static std::optional<Files> locate(const QLocale &locale, const QStringList &folders);

    ~SpellingDictionary();

    bool isCorrect(const QString &word) const;
    // Replacements for a word, best first, at most `limit`.
    QStringList suggestions(const QString &word, int limit) const;
    // The dictionary's own words that begin with `prefix` (any case) and are
    // longer, in alphabetical order, at most `limit`.
    QStringList completions(const QString &prefix, int limit) const;

private:
    SpellingDictionary(std::unique_ptr<nuspell::Dictionary> dictionary, QStringList words);

    std::unique_ptr<nuspell::Dictionary> m_dictionary;
    // The stems of the word list, sorted without regard to case.
    QStringList m_words;
};
