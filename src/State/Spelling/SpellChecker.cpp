/*
 * Judges and completes words from a dictionary and a set of learned words kept in a text file. The
 * file is read on construction and rewritten whole after each newly learned word.
 * loadSystemDictionary() loads on a worker thread and hands the result to setDictionary() on the
 * main thread, which drops the remembered answers and emits dictionaryChanged(). Until a
 * dictionary is set, isCorrect() accepts every word. m_answers holds the dictionary's verdicts
 * alone; learned words are tested before it, so learning one needs no clearing.
 */
#include "SpellChecker.h"

#include "Platform/AtomicFile.h"
#include "Platform/BoundedFileRead.h"
#include "Platform/FileLocations.h"
#include "Platform/Logging.h"
#include "Platform/MainThread.h"
#include "Utilities/Spelling/SpellingDictionary.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QFutureWatcher>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

QUILLSTEAD_LOGGING_CATEGORY(lcSpelling, "Spelling")

SpellChecker &SpellChecker::shared()
{
    // Not deleted on purpose: a static object would be destroyed at exit, when the application
    // object may already be gone.
    static SpellChecker *checker = new SpellChecker(defaultLearnedWordsPath());
    return *checker;
}

QString SpellChecker::defaultLearnedWordsPath()
{
    return FileLocations::applicationSupportDirectory() + QStringLiteral("/Spelling/Learned Words.txt");
}

SpellChecker::SpellChecker(QString learnedWordsPath, QObject *parent)
    : QObject(parent)
    , m_learnedWordsPath(std::move(learnedWordsPath))
{
    assertMainThread();
    readLearnedWords();
}

SpellChecker::~SpellChecker() = default;

void SpellChecker::readLearnedWords()
{
    const QFileInfo info(m_learnedWordsPath);
    // exists() follows a link and says no for one whose target is missing, so links are asked
    // about separately.
    if (!info.exists() && !info.isSymLink())
        return;
    // A link, a folder, a FIFO or text that is not UTF-8 is moved out of the
    // way, so the next save neither follows it nor destroys it.
    std::optional<QByteArray> bytes;
    if (!info.isSymLink()) {
        auto read = BoundedFileRead::read(m_learnedWordsPath, maximumLearnedWordsBytes);
        if (read)
            bytes = read.value();
    }
    QString text;
    if (bytes) {
        // Stateless makes a sequence cut off at the end of the file count as an error; otherwise
        // the decoder would hold it back for more input.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder(*bytes);
        if (decoder.hasError())
            bytes.reset();
    }
    if (!bytes) {
        // What cannot be moved aside is never written over.
        m_canSave = AtomicFile::setAside(m_learnedWordsPath).has_value();
        // After a successful move the list starts empty and saving stays on. If the move failed,
        // saveLearnedWords() returns at once and new words last for this run only.
        if (!m_canSave)
            qCWarning(lcSpelling) << "The learned words file is not a readable list and stays as it is";
        return;
    }
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Trimming also takes off the carriage return of a file with Windows line ends.
        const QString word = line.trimmed();
        if (!word.isEmpty())
            m_learned.insert(word);
    }
}

void SpellChecker::saveLearnedWords() const
{
    if (!m_canSave)
        return;
    QStringList words(m_learned.cbegin(), m_learned.cend());
    // A set has no fixed order; sorting gives the same file for the same words.
    words.sort();
    // The app's data folder is missing on a fresh install; the write makes
    // the folder below it and refuses to make the one it is confined to.
    const QString within = QFileInfo(QFileInfo(m_learnedWordsPath).absolutePath()).absolutePath();
    // Going up twice from the default path passes the Spelling folder and reaches the app's data
    // folder.
    QDir().mkpath(within);
    const Status saved = AtomicFile::write(m_learnedWordsPath, (words.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(),
                                           within);
    if (!saved)
        qCWarning(lcSpelling) << "Learned words not saved:" << saved.errorMessage();
}

void SpellChecker::loadSystemDictionary()
{
    assertMainThread();
    if (m_systemLoadStarted || m_dictionary)
        return;
    // Set before the loader is checked, so a missing loader is not looked for again on later
    // calls.
    m_systemLoadStarted = true;
    // The module loads here, on the main thread; the worker only reads.
    const SpellingDictionary::Loader load = SpellingDictionary::loader();
    if (!load)
        return;
    // If setDictionary() is called while the worker runs, the number moves on, say from 4 to 5,
    // and the late result is dropped instead of replacing the newer choice.
    const quint64 generation = m_generation;
    auto *watcher = new QFutureWatcher<std::shared_ptr<const SpellingDictionary>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation == m_generation)
            setDictionary(watcher->result());
    });
    // The future is set after the signal is connected, so the finish cannot be missed. The worker
    // captures the loader and the locale but not this object, which may be destroyed while it
    // runs.
    watcher->setFuture(QtConcurrent::run([load, locale = QLocale::system()] {
        const std::optional<SpellingDictionary::Files> files =
            SpellingDictionary::locate(locale, SpellingDictionary::systemFolders());
        return std::shared_ptr<const SpellingDictionary>(files ? load(*files) : nullptr);
    }));
}

void SpellChecker::setDictionary(std::shared_ptr<const SpellingDictionary> dictionary)
{
    assertMainThread();
    // Raised before the comparison, so setting even the same dictionary again outdates a load in
    // progress.
    ++m_generation;
    if (dictionary == m_dictionary)
        return;
    m_dictionary = std::move(dictionary);
    m_answers.clear();
    emit dictionaryChanged();
}

bool SpellChecker::hasLearned(const QString &word) const
{
    // A word learned as hello also covers Hello and HELLO, but Paris does not cover paris.
    return m_learned.contains(word) || m_learned.contains(word.toLower());
}

bool SpellChecker::isCorrect(const QString &word) const
{
    if (!m_dictionary || hasLearned(word))
        return true;
    if (const auto known = m_answers.constFind(word); known != m_answers.cend())
        return *known;
    // Typographic apostrophes are spelt with the dictionary's straight one.
    QString spelt = word;
    spelt.replace(QChar(0x2019), QLatin1Char('\''));
    const bool correct = m_dictionary->isCorrect(spelt);
    // The memory is emptied as a whole at its limit, which keeps it bounded without tracking the
    // age of each answer.
    if (m_answers.size() >= maximumRememberedAnswers)
        m_answers.clear();
    // Stored under the word as it was asked, curly apostrophe included, since the lookup above
    // uses that form.
    m_answers.insert(word, correct);
    return correct;
}

QStringList SpellChecker::suggestions(const QString &word) const
{
    if (!m_dictionary)
        return {};
    return m_dictionary->suggestions(word, maximumSuggestions);
}

QStringList SpellChecker::completions(const QString &prefix, int limit) const
{
    QStringList found;
    for (const QString &word : m_learned) {
        // The word must be longer than the prefix, so a finished word is not offered as its own
        // completion.
        if (word.size() > prefix.size() && word.startsWith(prefix, Qt::CaseInsensitive))
            found.append(word);
    }
    found.sort(Qt::CaseInsensitive);
    if (m_dictionary)
        found += m_dictionary->completions(prefix, limit);
    // Learned words come first and the cut is made last: with a limit of 5 and three learned
    // matches, two places are left for the dictionary.
    return found.mid(0, limit);
}

void SpellChecker::learnWord(const QString &word)
{
    assertMainThread();
    const QString learned = word.trimmed();
    if (learned.isEmpty() || m_learned.contains(learned))
        return;
    m_learned.insert(learned);
    saveLearnedWords();
    // Emitted whether or not the save worked, as the word already counts in memory.
    emit wordsLearned();
}
