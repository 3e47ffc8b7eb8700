/*
 * Loads the affix and word files from the test data and hands the dictionary to the shared
 * SpellChecker; a failed load ends the program at once.
 */
#include "SpellingFixture.h"

#include "State/Spelling/SpellChecker.h"
#include "Utilities/Spelling/SpellingDictionary.h"

#include <QTest>

void useFixtureSpellingDictionary()
{
    const QString affix = QFINDTESTDATA(QStringLiteral("spelling/fixture.aff"));
    const QString words = QFINDTESTDATA(QStringLiteral("spelling/fixture.dic"));
    auto dictionary = SpellingDictionary::load({affix, words});
    if (!dictionary)
        qFatal("the fixture spelling dictionary does not load");
    SpellChecker::shared().setDictionary(std::move(dictionary));
}
