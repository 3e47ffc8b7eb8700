#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One Hunspell-format dictionary (an .aff and a .dic file), read whole through
// bounded reads and kept in memory. Checking and suggesting never change it,
// so one loaded dictionary serves every editor and any thread at once. The
// checking library loads with the spelling module, the first time a
// dictionary is loaded, not at launch.
class SpellingDictionary {
public:
    struct Files {
        QString affix;
        QString words;
    };

    // The largest .dic file read; the biggest Hunspell dictionaries are a
    // few megabytes.
    static constexpr qint64 maximumWordsFileBytes = 64 * 1024 * 1024;
    static constexpr qint64 maximumAffixFileBytes = 8 * 1024 * 1024;

    // Reads a dictionary; null when either file is missing, not a regular
    // file, too large or does not parse as a dictionary. Any thread.
    using Loader = SpellingDictionary *(*)(const Files &files);
    // The spelling module's loader, loading the module if need be; null when
    // it does not load. Main thread.
    static Loader loader();
    // Through loader(); absent as a null load is. Main thread.
    static std::shared_ptr<const SpellingDictionary> load(const Files &files);

    // The folders the system's Hunspell dictionaries are installed in.
    static QStringList systemFolders();
    // The dictionary for `locale` in `folders`: its exact name ("en_US"), else
    // any of its language, else English ("en_US" first); absent without one.
    static std::optional<Files> locate(const QLocale &locale, const QStringList &folders);

    virtual ~SpellingDictionary();

    virtual bool isCorrect(const QString &word) const = 0;
    // Replacements for a word, best first, at most `limit`.
    virtual QStringList suggestions(const QString &word, int limit) const = 0;
    // The dictionary's own words that begin with `prefix` (any case) and are
    // longer, in alphabetical order, at most `limit`.
    virtual QStringList completions(const QString &prefix, int limit) const = 0;
};
