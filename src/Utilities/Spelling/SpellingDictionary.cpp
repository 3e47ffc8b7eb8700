#include "SpellingDictionary.h"

#include "Platform/BoundedFileRead.h"

#include <QDir>
#include <QFileInfo>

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

std::optional<SpellingDictionary::Files> filesNamed(const QString &folder, const QString &name)
{
    const QString base = QDir(folder).filePath(name);
    SpellingDictionary::Files files{base + QStringLiteral(".aff"), base + QStringLiteral(".dic")};
    if (QFileInfo(files.affix).isFile() && QFileInfo(files.words).isFile())
        return files;
    return std::nullopt;
}

// Dictionary names of one language in `folders`, sorted so the choice is the same on every machine.
QStringList namesOfLanguage(const QString &language, const QStringList &folders)
{
    QStringList names;
    for (const QString &folder : folders) {
        const QStringList affixes = QDir(folder).entryList({language + QStringLiteral("_*.aff"), language + QStringLiteral(".aff")},
                                                           QDir::Files, QDir::Name);
        for (const QString &affix : affixes)
            names.append(affix.chopped(4));
    }
    return names;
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
        const std::size_t end = line.find_first_of("/\t \r");
        const QString stem = QString::fromUtf8(line.data(), qsizetype(end == std::string::npos ? line.size() : end));
        if (stem.size() > 1)
            stems.append(stem);
    }
    std::sort(stems.begin(), stems.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return stems;
}

} // namespace

SpellingDictionary::SpellingDictionary(std::unique_ptr<nuspell::Dictionary> dictionary, QStringList words)
    : m_dictionary(std::move(dictionary))
    , m_words(std::move(words))
{
}

SpellingDictionary::~SpellingDictionary() = default;

std::shared_ptr<const SpellingDictionary> SpellingDictionary::load(const Files &files)
{
    const std::optional<std::string> affix = readBounded(files.affix, maximumAffixFileBytes);
    const std::optional<std::string> words = affix ? readBounded(files.words, maximumWordsFileBytes) : std::nullopt;
    if (!affix || !words)
        return nullptr;
    std::istringstream affixStream(*affix);
    std::istringstream wordsStream(*words);
    auto dictionary = std::make_unique<nuspell::Dictionary>();
    try {
        dictionary->load_aff_dic(affixStream, wordsStream);
    } catch (const std::exception &) {
        return nullptr;
    }
    return std::shared_ptr<const SpellingDictionary>(new SpellingDictionary(std::move(dictionary), stemsOf(*words)));
}

QStringList SpellingDictionary::systemFolders()
{
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell"),
            QStringLiteral("/usr/share/myspell/dicts")};
}

std::optional<SpellingDictionary::Files> SpellingDictionary::locate(const QLocale &locale, const QStringList &folders)
{
    const QString exact = locale.name();
    const QString language = exact.section(QLatin1Char('_'), 0, 0);
    QStringList candidates{exact};
    candidates += namesOfLanguage(language, folders);
    candidates += QStringLiteral("en_US");
    candidates += namesOfLanguage(QStringLiteral("en"), folders);
    for (const QString &name : std::as_const(candidates)) {
        for (const QString &folder : folders) {
            if (std::optional<Files> files = filesNamed(folder, name))
                return files;
        }
    }
    return std::nullopt;
}

bool SpellingDictionary::isCorrect(const QString &word) const
{
    return m_dictionary->spell(word.toStdString());
}

QStringList SpellingDictionary::suggestions(const QString &word, int limit) const
{
    std::vector<std::string> found;
    m_dictionary->suggest(word.toStdString(), found);
    QStringList result;
    for (const std::string &suggestion : found) {
        if (result.size() >= limit)
            break;
        const QString text = QString::fromStdString(suggestion);
        if (!result.contains(text))
            result.append(text);
    }
    return result;
}

QStringList SpellingDictionary::completions(const QString &prefix, int limit) const
{
    QStringList found;
    auto it = std::lower_bound(m_words.cbegin(), m_words.cend(), prefix, [](const QString &word, const QString &key) {
        return word.compare(key, Qt::CaseInsensitive) < 0;
    });
    for (; it != m_words.cend() && found.size() < limit && it->startsWith(prefix, Qt::CaseInsensitive); ++it) {
        if (it->size() > prefix.size() && !found.contains(*it))
            found.append(*it);
    }
    return found;
}
