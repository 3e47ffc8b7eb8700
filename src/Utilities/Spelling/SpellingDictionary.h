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

private:
    explicit SpellingDictionary(std::unique_ptr<nuspell::Dictionary> dictionary);

    std::unique_ptr<nuspell::Dictionary> m_dictionary;
};
