// The dictionaries through nuspell, built as a library of its own
// (SpellingDictionary loads it with the first dictionary).
#include "Utilities/Spelling/SpellingDictionary.h"

#include "Platform/BoundedFileRead.h"

#include <nuspell/dictionary.hxx>

#include <sstream>

namespace {

std::optional<std::string> readBounded(const QString &path, qint64 maxBytes)
{
    auto read = BoundedFileRead::read(path, maxBytes);
    if (!read)
        return std::nullopt;
    return read.value().toStdString();
}

// The stems of a .dic file: every line after the count, up to its flags or
// morphological fields.
QStringList stemsOf(const std::string &words)
{
    QStringList stems;
    std::istringstream lines(words);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        // "walk/DGS" gives "walk". The carriage return is in the set because getline leaves it on
        // lines that end in CR LF. A space ends the stem too, so an entry of several words keeps
        // only its first.
        const std::size_t end = line.find_first_of("/\t \r");
        const QString stem = QString::fromUtf8(line.data(), qsizetype(end == std::string::npos ? line.size() : end));
        // Drops empty lines and single letters, which would be of no use as completions.
        if (stem.size() > 1)
            stems.append(stem);
    }
    // completions() searches this list by halves with the same caseless comparison; the two must
    // stay alike or the search lands in the wrong place.
    std::sort(stems.begin(), stems.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return stems;
}

// Owns the nuspell dictionary for checking and suggesting, and beside it a sorted word list that
// serves completions alone. Neither is changed after construction, and the methods are const,
// which is what lets one object be shared.
class NuspellDictionary final : public SpellingDictionary {
public:
    NuspellDictionary(std::unique_ptr<nuspell::Dictionary> dictionary, QStringList words)
        : m_dictionary(std::move(dictionary))
        , m_words(std::move(words))
    {
    }

    bool isCorrect(const QString &word) const override;
    QStringList suggestions(const QString &word, int limit) const override;
    QStringList completions(const QString &prefix, int limit) const override;

private:
    std::unique_ptr<nuspell::Dictionary> m_dictionary;
    // The stems of the word list, sorted without regard to case.
    QStringList m_words;
};

bool NuspellDictionary::isCorrect(const QString &word) const
{
    return m_dictionary->spell(word.toStdString());
}

QStringList NuspellDictionary::suggestions(const QString &word, int limit) const
{
    std::vector<std::string> found;
    m_dictionary->suggest(word.toStdString(), found);
    QStringList result;
    for (const std::string &suggestion : found) {
        // Tested before appending, so a limit of 0 gives an empty list. Repeated suggestions are
        // left out and do not use up the limit; nuspell's order is kept.
        if (result.size() >= limit)
            break;
        const QString text = QString::fromStdString(suggestion);
        if (!result.contains(text))
            result.append(text);
    }
    return result;
}

QStringList NuspellDictionary::completions(const QString &prefix, int limit) const
{
    QStringList found;
    // Finds the first word that does not sort before the prefix, ignoring case. The words that
    // begin with it follow in one run, so the loop below can stop at the first that does not.
    auto it = std::lower_bound(m_words.cbegin(), m_words.cend(), prefix, [](const QString &word, const QString &key) {
        return word.compare(key, Qt::CaseInsensitive) < 0;
    });
    for (; it != m_words.cend() && found.size() < limit && it->startsWith(prefix, Qt::CaseInsensitive); ++it) {
        // A word as long as the prefix is the prefix itself, perhaps in another case, and
        // completes nothing. The repeat check minds case, so "Polish" and "polish" may both be
        // offered.
        if (it->size() > prefix.size() && !found.contains(*it))
            found.append(*it);
    }
    return found;
}

} // namespace

// C linkage gives the function a plain symbol name, which SpellingDictionary::loader() looks up as
// a string; renaming it means changing both places. The caller owns the returned object.
extern "C" Q_DECL_EXPORT SpellingDictionary *quillsteadLoadSpellingDictionary(const SpellingDictionary::Files &files)
{
    const std::optional<std::string> affix = readBounded(files.affix, SpellingDictionary::maximumAffixFileBytes);
    const std::optional<std::string> words = affix ? readBounded(files.words, SpellingDictionary::maximumWordsFileBytes) : std::nullopt;
    if (!affix || !words)
        return nullptr;
    std::istringstream affixStream(*affix);
    std::istringstream wordsStream(*words);
    auto dictionary = std::make_unique<nuspell::Dictionary>();
    // nuspell reports a dictionary it cannot parse by throwing. The exception ends here, so
    // callers have only null to deal with.
    try {
        dictionary->load_aff_dic(affixStream, wordsStream);
    } catch (const std::exception &) {
        return nullptr;
    }
    // The streams read from their own copies, so the text of the word list is still whole for the
    // stems.
    return new NuspellDictionary(std::move(dictionary), stemsOf(*words));
}
