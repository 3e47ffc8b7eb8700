/*
 * Checks how EditorFontCatalog turns a list of installed families into the lists a font menu
 * shows: the full list, the recommended ones and the groups by initial. Most tests pass their own
 * family names, so the results do not depend on the machine, and the last one asks the live font
 * database. Across them the system font's entry comes first in the full and recommended lists and
 * stays out of the groups. A current family that is not installed is added, at a place that
 * differs between the list and the groups.
 */
#include "support/TestEnvironment.h"

#include "Utilities/Formatting/EditorFontCatalog.h"

#include <QFontDatabase>

using EditorFontCatalog::FontGroup;

class tst_EditorFontCatalog : public QObject {
    Q_OBJECT

private slots:
    void fullListStartsWithSystemFamilyThenSortedInstalled();
    void currentFamilyPlacement_data();
    void currentFamilyPlacement();
    void recommendedKeepsFixedOrderAndOnlyPresentNames();
    void groupsByUpperCasedInitialWithDigitGroupsFirst();
    void liveDatabaseListsEveryInstalledFamily();
};

namespace {
// The entry expected at the head of the full and recommended lists. It is no installed family, so
// availableFamilies() and the groups leave it out.
const QString systemFamily = QStringLiteral(".AppleSystemUIFont");
}

void tst_EditorFontCatalog::fullListStartsWithSystemFamilyThenSortedInstalled()
{
    // The blank names must go. The order ignores case and reads numbers as numbers: Font 9 before
    // Font 10, and Georgia before georgia Pro.
    const QStringList reported{"Verdana", "  ", "\n", "georgia Pro", "Font 10", "Font 9", "Arial", "Georgia"};
    QCOMPARE(EditorFontCatalog::availableFamilies(reported),
             QStringList({"Arial", "Font 9", "Font 10", "Georgia", "georgia Pro", "Verdana"}));
    QCOMPARE(EditorFontCatalog::families(reported, std::nullopt),
             QStringList({systemFamily, "Arial", "Font 9", "Font 10", "Georgia", "georgia Pro", "Verdana"}));
}

void tst_EditorFontCatalog::currentFamilyPlacement_data()
{
    // The column is optional because an empty name and no name at all are separate inputs, though
    // both add nothing.
    QTest::addColumn<std::optional<QString>>("current");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("installed keeps its sorted place")
        << std::optional<QString>("Georgia") << QStringList({systemFamily, "Arial", "Georgia", "Menlo"});
    // Zapfino would sort last. As a family that is not installed it goes right behind the system
    // entry instead.
    QTest::newRow("missing goes second")
        << std::optional<QString>("Zapfino") << QStringList({systemFamily, "Zapfino", "Arial", "Georgia", "Menlo"});
    QTest::newRow("empty adds nothing")
        << std::optional<QString>("") << QStringList({systemFamily, "Arial", "Georgia", "Menlo"});
    QTest::newRow("absent adds nothing")
        << std::optional<QString>() << QStringList({systemFamily, "Arial", "Georgia", "Menlo"});
    QTest::newRow("sentinel is not repeated")
        << std::optional<QString>(systemFamily) << QStringList({systemFamily, "Arial", "Georgia", "Menlo"});
    // Differs from the installed Georgia in case alone, so it counts as missing and both spellings
    // are listed.
    QTest::newRow("match is case-sensitive")
        << std::optional<QString>("georgia") << QStringList({systemFamily, "georgia", "Arial", "Georgia", "Menlo"});
}

void tst_EditorFontCatalog::currentFamilyPlacement()
{
    QFETCH(std::optional<QString>, current);
    QFETCH(QStringList, expected);
    // The families are passed unsorted, so the expected order also proves the sorting.
    QCOMPARE(EditorFontCatalog::families({"Menlo", "Georgia", "Arial"}, current), expected);
}

void tst_EditorFontCatalog::recommendedKeepsFixedOrderAndOnlyPresentNames()
{
    // Arial is installed but no candidate, so it is left out; the other three come in the
    // candidates' order, not in the order reported here.
    const QStringList reported{"Zapfino", "Arial", "Menlo", "Georgia"};
    QCOMPARE(EditorFontCatalog::recommendedFamilies(reported, std::nullopt),
             QStringList({systemFamily, "Georgia", "Menlo", "Zapfino"}));
    // A current family that is no candidate is not recommended, even though it is listed.
    QCOMPARE(EditorFontCatalog::recommendedFamilies(reported, QStringLiteral("Comic Neue")),
             QStringList({systemFamily, "Georgia", "Menlo", "Zapfino"}));
    // A current candidate that is not installed is in the full list, so it is recommended.
    QCOMPARE(EditorFontCatalog::recommendedFamilies({}, QStringLiteral("Optima")), QStringList({systemFamily, "Optima"}));
    // Pins the number of candidates, so a family added or removed there has to be changed here
    // too.
    QCOMPARE(EditorFontCatalog::recommendedCandidates().size(), 19);
}

void tst_EditorFontCatalog::groupsByUpperCasedInitialWithDigitGroupsFirst()
{
    // The current family passed below is not installed, yet it is grouped under A behind Alpha,
    // not put in front as in the full list. The lower-case beta Sans shares a group with Bravo.
    const QStringList reported{"beta Sans", "Bravo", "Alpha", "3Dumb", "Äther", "Écran"};
    const QList<FontGroup> groups = EditorFontCatalog::alphabeticalGroups(reported, QStringLiteral("Amber Missing"));
    QList<FontGroup> expected{
        {"3", "3", {"3Dumb"}},
        {"A", "A", {"Alpha", "Amber Missing"}},
        {"Ä", "Ä", {"Äther"}},
        {"B", "B", {"beta Sans", "Bravo"}},
        {"É", "É", {"Écran"}},
    };
    // Accented initials sort next to their base letter; only their relative order is platform-defined.
    QCOMPARE(groups.size(), expected.size());
    QCOMPARE(groups.first(), expected.first());
    for (const FontGroup &group : expected)
        QVERIFY2(groups.contains(group), qPrintable(group.id));
    // Gives the group's position, or the number of groups if the id is missing; the loop above has
    // already made sure that each expected id is there.
    const auto indexOf = [&](const QString &id) {
        return std::find_if(groups.cbegin(), groups.cend(), [&](const FontGroup &g) { return g.id == id; }) - groups.cbegin();
    };
    QVERIFY(indexOf("A") < indexOf("B"));
    QVERIFY(indexOf("B") < indexOf("É"));
    for (const FontGroup &group : groups)
        QVERIFY(!group.families.contains(systemFamily));
}

void tst_EditorFontCatalog::liveDatabaseListsEveryInstalledFamily()
{
    const QStringList installed = EditorFontCatalog::availableFamilies();
    QVERIFY(!installed.isEmpty());
    const QStringList full = EditorFontCatalog::families();
    QCOMPARE(full.first(), systemFamily);
    // Without a current family the full list is the system entry followed by exactly the installed
    // families.
    QCOMPARE(full.mid(1), installed);
    QCOMPARE(EditorFontCatalog::recommendedFamilies().first(), systemFamily);
    // The group sizes must add up to the installed count, so a family that was lost or put in two
    // groups would show.
    int grouped = 0;
    for (const FontGroup &group : EditorFontCatalog::alphabeticalGroups())
        grouped += group.families.size();
    QCOMPARE(grouped, installed.size());
}

QUILLSTEAD_TEST_MAIN(tst_EditorFontCatalog)
#include "tst_EditorFontCatalog.moc"
