/*
 * Checks spell checking from its smallest part up: the scanner that picks words out of text, the
 * dictionary that is loaded from an affix and a words file, and the checker that adds learned
 * words kept in a file. The scanner tests work on plain strings, while the dictionary and checker
 * tests use the fixture pair or files written into a temporary folder of their own. The checker
 * takes its learned-words path when it is built and its dictionary in a separate call, so tests
 * that need real answers call setDictionary first.
 */
#include "support/TestEnvironment.h"

#include "State/Spelling/SpellChecker.h"
#include "Utilities/Spelling/SpellingDictionary.h"
#include "Utilities/Spelling/SpellingWordScanner.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using Word = SpellingWordScanner::Word;

// The dictionary, the words worth checking and the learned-words file, over
// the small fixture dictionary and crafted files.
class SpellingTest : public QObject {
    Q_OBJECT
private:
    // QFINDTESTDATA resolves the paths from this source file, so the tests don't depend on the
    // directory they are started in. The affix file comes first, the words file second.
    static SpellingDictionary::Files fixtureFiles()
    {
        return {QFINDTESTDATA("../support/spelling/fixture.aff"), QFINDTESTDATA("../support/spelling/fixture.dic")};
    }

    // Cuts each found range back out of the text, so that a failed comparison shows words instead
    // of offsets.
    static QStringList scanned(const QString &text, const QList<SpellingWordScanner::Range> &excluded = {})
    {
        QStringList words;
        for (const Word &word : SpellingWordScanner::words(text, excluded))
            words.append(text.mid(word.start, word.length));
        return words;
    }

    // By default a failed QVERIFY returns from this helper only: the test is marked as failed, but
    // its caller runs on. The file is closed when the helper returns, so the bytes are on disk
    // before anything reads them.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void scannerSkipsAddressesAndCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("prose") << "Hello, brave  world!" << QStringList{"Hello", "brave", "world"};
        // An apostrophe inside a word belongs to it, straight or curly, but the curly marks around
        // "quoted" are dropped from the word.
        QTest::newRow("apostrophes") << "don't say it’s ’quoted’" << QStringList{"don't", "say", "it’s", "quoted"};
        // One letter is too short to check, so only "cd" is left.
        QTest::newRow("single letters") << "a b cd" << QStringList{"cd"};
        QTest::newRow("web addresses") << "see https://x.org/a and www.example.com now" << QStringList{"see", "and", "now"};
        QTest::newRow("e-mail") << "mail ann@example.com today" << QStringList{"mail", "today"};
        // A call's brackets, an underscore, an arrow, a dot between letters, a scope operator, a
        // capital inside a word or a digit takes the whole piece out, not just the part beside the
        // sign. "file" and "txt" are not reported separately.
        QTest::newRow("code") << "call getValue() or my_var, x->y, file.txt, std::move v2" << QStringList{"call", "or"};
        // A hyphen splits its word in two, and each half is checked by itself.
        QTest::newRow("hyphens and brackets") << "(well-known) [notes]" << QStringList{"well", "known", "notes"};
        // A dot followed by a space only ends the word, unlike the dot in "file.txt" above, which
        // makes the piece count as code.
        QTest::newRow("sentence end") << "End. Next" << QStringList{"End", "Next"};
    }
    void scannerSkipsAddressesAndCode()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(scanned(text), words);
    }

    // A range is a start and a length: "the " takes 4 characters and "brown fox" the next 9. Read
    // as start and end, {4, 9} would cover only "brown" and let "fox" through.
    void scannerSkipsExcludedRanges()
    {
        // "brown fox" is a link.
        QCOMPARE(scanned(QStringLiteral("the brown fox jumps"), {{4, 9}}), (QStringList{"the", "jumps"}));
    }

    void fixtureDictionaryChecksAndSuggests()
    {
        const auto dictionary = SpellingDictionary::load(fixtureFiles());
        QVERIFY(dictionary);
        QVERIFY(dictionary->isCorrect(QStringLiteral("hello")));
        QVERIFY(dictionary->isCorrect(QStringLiteral("Hello")));
        QVERIFY(dictionary->isCorrect(QStringLiteral("notes")));
        QVERIFY(!dictionary->isCorrect(QStringLiteral("wrld")));
        QVERIFY(dictionary->suggestions(QStringLiteral("wrld"), 5).contains(QStringLiteral("world")));
        // The second argument caps the list, so asking for one suggestion gives exactly one.
        QCOMPARE(dictionary->suggestions(QStringLiteral("wrld"), 1).size(), 1);
    }

    // Missing, not regular, too large or malformed: no dictionary, and no wait.
    void unusableDictionaryFilesLoadNothing()
    {
        QTemporaryDir folder;
        const QString aff = fixtureFiles().affix;
        // Each half is missing in turn while the other is the good fixture file, so neither may
        // load on its own.
        QVERIFY(!SpellingDictionary::load({folder.filePath("none.aff"), fixtureFiles().words}));
        QVERIFY(!SpellingDictionary::load({aff, folder.filePath("none.dic")}));

        // Opening a named pipe for reading normally blocks until someone writes to it. Nobody does
        // here, so a loader that simply opened the path would hang the test instead of failing it.
        const QString fifo = folder.filePath("fifo.dic");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(!SpellingDictionary::load({aff, fifo}));

        // resize sets the length without writing the content, so the file is one byte over the
        // limit at little cost. The inner block closes it before the load.
        const QString huge = folder.filePath("huge.dic");
        {
            QFile file(huge);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(SpellingDictionary::maximumWordsFileBytes + 1));
        }
        QVERIFY(!SpellingDictionary::load({aff, huge}));

        // Not a dictionary at all: whatever loads of it marks every word.
        const QString garbage = folder.filePath("garbage.dic");
        writeFile(garbage, QByteArray("\xff\xfe\x00\x01not a count\n\x80\x81", 20));
        const auto loaded = SpellingDictionary::load({aff, garbage});
        if (loaded)
            QVERIFY(!loaded->isCorrect(QStringLiteral("hello")));
    }

    void dictionaryFollowsTheLocaleThenEnglish()
    {
        QTemporaryDir folder;
        // Created out of alphabetical order on purpose for the check below: en_AU comes last here
        // but first by name.
        for (const QString &name : {QStringLiteral("de_DE"), QStringLiteral("en_GB"), QStringLiteral("en_AU")}) {
            writeFile(folder.filePath(name + ".aff"), "SET UTF-8\n");
            writeFile(folder.filePath(name + ".dic"), "0\n");
        }
        // Gives an empty string when nothing is located, so a miss shows up as a failed comparison
        // instead of a read through an empty result.
        const auto located = [&](const char *locale) {
            const auto files = SpellingDictionary::locate(QLocale(QString::fromLatin1(locale)), {folder.path()});
            return files ? QFileInfo(files->affix).completeBaseName() : QString();
        };
        QCOMPARE(located("en_GB"), QStringLiteral("en_GB"));
        // There is no Austrian file, so the language alone decides and the German one is taken.
        QCOMPARE(located("de_AT"), QStringLiteral("de_DE"));
        // No French and no American English: the first English one by name.
        QCOMPARE(located("fr_FR"), QStringLiteral("en_AU"));
        QTemporaryDir empty;
        // With no files at all even an English locale gets nothing.
        QVERIFY(!SpellingDictionary::locate(QLocale(QStringLiteral("en_US")), {empty.path()}));
    }

    void learnedWordsAreKeptAndReadBack()
    {
        QTemporaryDir folder;
        // The "Spelling" folder does not exist yet, so saving the first learned word has to create
        // it.
        const QString path = folder.filePath("Spelling/Learned Words.txt");
        {
            SpellChecker checker(path);
            checker.setDictionary(SpellingDictionary::load(fixtureFiles()));
            // The word must be unknown at first, or its acceptance after learnWord would prove
            // nothing.
            QVERIFY(!checker.isCorrect(QStringLiteral("Quillstead")));
            QSignalSpy learned(&checker, &SpellChecker::wordsLearned);
            checker.learnWord(QStringLiteral("Quillstead"));
            QCOMPARE(learned.count(), 1);
            QVERIFY(checker.isCorrect(QStringLiteral("Quillstead")));
        }
        // The first checker is gone by now, and this one is given only the same path, so it has to
        // get the word from the file.
        SpellChecker reread(path);
        reread.setDictionary(SpellingDictionary::load(fixtureFiles()));
        QVERIFY(reread.isCorrect(QStringLiteral("Quillstead")));
        // Guards against a checker that passes the check above by accepting everything.
        QVERIFY(!reread.isCorrect(QStringLiteral("wrld")));
    }

    // A link or text that is not UTF-8 is moved aside, never read through or written over.
    void unusableLearnedWordsAreSetAside_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("link") << true;
        QTest::newRow("not UTF-8") << false;
    }
    void unusableLearnedWordsAreSetAside()
    {
        QFETCH(bool, link);
        QTemporaryDir folder;
        const QString path = folder.filePath("Learned Words.txt");
        const QString elsewhere = folder.filePath("elsewhere.txt");
        writeFile(elsewhere, "precious\n");
        // The link leads to a readable file with a word in it, so following it would show up as a
        // learned "precious". In the other case the byte E9 opens a three-byte UTF-8 sequence, but
        // a newline follows it, so the text can't be decoded.
        if (link)
            QVERIFY(QFile::link(elsewhere, path));
        else
            writeFile(path, QByteArray("caf\xe9\n"));
        SpellChecker checker(path);
        checker.setDictionary(SpellingDictionary::load(fixtureFiles()));
        QVERIFY(!checker.hasLearned(QStringLiteral("precious")));
        // Learning a word makes the checker save. Written through the link, that would replace the
        // content of elsewhere.txt, which is compared next.
        checker.learnWord(QStringLiteral("Quillstead"));
        QFile kept(elsewhere);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("precious\n"));
        QVERIFY(!QFileInfo(path).isSymLink());
        // Exactly one entry was moved aside, a link in one case and an ordinary file in the other.
        // QDir::System also lists entries that QDir::Files leaves out, such as broken links.
        QCOMPARE(QDir(folder.path()).entryList({"Learned Words.unreadable-*"}, QDir::System | QDir::Files).size(), 1);
    }

    // Without a dictionary a word counts as correct, so a missing dictionary does not mark a whole
    // text as misspelt.
    void noDictionaryMarksNothing()
    {
        QTemporaryDir folder;
        SpellChecker checker(folder.filePath("words.txt"));
        QVERIFY(!checker.isAvailable());
        QVERIFY(checker.isCorrect(QStringLiteral("wrld")));
        QVERIFY(checker.suggestions(QStringLiteral("wrld")).isEmpty());
    }
};

QUILLSTEAD_TEST_MAIN(SpellingTest)
#include "tst_Spelling.moc"
