/*
 * Builds the family lists behind the font menus from the names a font database reports. families()
 * puts the system-font sentinel in front of the sorted names; the recommended list filters that
 * result and the grouped list splits it by initial, so all three agree on what is offered. The
 * overloads without a reported list assert the main thread, fetch the names from QFontDatabase and
 * pass them on to the overloads that hold the rules. Sorting goes through standardCompare, which
 * splits names into runs of digits and runs of other text.
 */
#include "EditorFontCatalog.h"

#include "Platform/MainThread.h"
#include "ToolbarFontSettingName.h"

#include <QCollator>
#include <QFontDatabase>
#include <QMap>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace EditorFontCatalog {

namespace {

const QString &systemFamily = systemFontSettingName;

// File-browser order: case-insensitive, digit runs compared by value. The
// collator alone ignores numeric mode in the C locale, so digit runs are
// compared here and the text between them by the collator.
QCollator makeCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

// The end of the run of digits, or of non-digits, that begins at `start`, which must lie inside
// the text. In "Font12b" a start of 4 gives 6.
qsizetype runEnd(const QString &text, qsizetype start)
{
    const bool digits = text.at(start).isDigit();
    qsizetype end = start;
    while (end < text.size() && text.at(end).isDigit() == digits)
        ++end;
    return end;
}

// Compares digit runs as text, so a run too long for an integer type cannot overflow. "007"
// shrinks to "7" and sorts before "12" because it is shorter.
int compareNumbers(QStringView a, QStringView b)
{
    // The last digit stays even when it is zero, so "000" becomes "0" and not an empty run.
    while (a.size() > 1 && a.front() == u'0')
        a = a.mid(1);
    while (b.size() > 1 && b.front() == u'0')
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Without leading zeros, runs of equal length order by value when compared digit by digit.
    return a.compare(b);
}

// Walks both names run by run until a pair differs. For "Font 9" and "Font 10" the runs "Font "
// tie, then 9 against 10 gives -1.
int standardCompare(const QCollator &collator, const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const qsizetype endA = runEnd(a, i);
        const qsizetype endB = runEnd(b, j);
        const QStringView runA = QStringView(a).mid(i, endA - i);
        const QStringView runB = QStringView(b).mid(j, endB - j);
        int order = 0;
        if (runA.front().isDigit() && runB.front().isDigit())
            order = compareNumbers(runA, runB);
        else
            order = collator.compare(runA, runB);
        if (order != 0)
            return order;
        i = endA;
        j = endB;
    }
    // One name ran out while every run so far tied, so the longer name sorts after it.
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    // Names that tie run by run, such as "Font 07" and "Font 7", are compared once more as whole
    // strings.
    return collator.compare(a, b);
}

void sortFamilies(QStringList &names)
{
    const QCollator collator = makeCollator();
    // The sort is stable, so names that still tie keep the order they were given in.
    std::stable_sort(names.begin(), names.end(),
                     [&](const QString &a, const QString &b) { return standardCompare(collator, a, b) < 0; });
}

QStringList unique(const QStringList &names)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString &name : names) {
        if (seen.contains(name))
            continue;
        seen.insert(name);
        result.append(name);
    }
    return result;
}

// Takes a whole grapheme, so a letter with a combining accent or a surrogate pair is not cut in
// half. Upper-casing puts "arial" and "Arial" under the same key.
QString initialOf(const QString &name)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    return name.left(end > 0 ? end : 1).toUpper();
}

} // namespace

const QStringList &recommendedCandidates()
{
    static const QStringList candidates{
        systemFamily,
        QStringLiteral("Georgia"),
        QStringLiteral("Helvetica Neue"),
        QStringLiteral("Menlo"),
        QStringLiteral("Avenir"),
        QStringLiteral("Avenir Next"),
        QStringLiteral("Baskerville"),
        QStringLiteral("Charter"),
        QStringLiteral("Didot"),
        QStringLiteral("Futura"),
        QStringLiteral("Gill Sans"),
        QStringLiteral("Hoefler Text"),
        QStringLiteral("Optima"),
        QStringLiteral("Palatino"),
        QStringLiteral("Times New Roman"),
        QStringLiteral("Verdana"),
        QStringLiteral("American Typewriter"),
        QStringLiteral("Noteworthy"),
        QStringLiteral("Zapfino"),
    };
    return candidates;
}

QStringList availableFamilies(const QStringList &reported)
{
    QStringList names;
    for (const QString &name : reported) {
        // Trimming serves only the test for blank names; the name itself is kept exactly as
        // reported.
        if (!name.trimmed().isEmpty())
            names.append(name);
    }
    sortFamilies(names);
    return names;
}

QStringList availableFamilies()
{
    assertMainThread();
    return availableFamilies(QFontDatabase::families());
}

QStringList families(const QStringList &reported, const std::optional<QString> &including)
{
    QStringList list{systemFamily};
    list.append(availableFamilies(reported));
    // Index 1 is valid even with no reported fonts, since the sentinel is already in the list.
    if (including && !including->isEmpty() && !list.contains(*including))
        list.insert(1, *including);
    // The first occurrence wins, so a sentinel that the database reports too stays at the front
    // only.
    return unique(list);
}

QStringList recommendedFamilies(const QStringList &reported, const std::optional<QString> &including)
{
    const QStringList full = families(reported, including);
    const QSet<QString> present(full.cbegin(), full.cend());
    QStringList result;
    for (const QString &candidate : recommendedCandidates()) {
        if (present.contains(candidate))
            result.append(candidate);
    }
    return result;
}

QList<FontGroup> alphabeticalGroups(const QStringList &reported, const std::optional<QString> &including)
{
    QStringList names = families(reported, including);
    // The sentinel would otherwise form a group of its own under ".".
    names.removeAll(systemFamily);

    QMap<QString, QStringList> byKey;
    for (const QString &name : names)
        byKey[initialOf(name)].append(name);

    // The map yields its keys in plain string order, so they are sorted again by the rule used for
    // names.
    QStringList keys = byKey.keys();
    sortFamilies(keys);

    QList<FontGroup> groups;
    for (const QString &key : keys) {
        QStringList members = byKey.value(key);
        // A current family that is not installed stands ahead of the sorted names in `names`, so
        // each group needs its own sort to put it in place.
        sortFamilies(members);
        groups.append(FontGroup{key, key, members});
    }
    return groups;
}

QStringList families(const std::optional<QString> &including)
{
    assertMainThread();
    return families(QFontDatabase::families(), including);
}

QStringList recommendedFamilies(const std::optional<QString> &including)
{
    assertMainThread();
    return recommendedFamilies(QFontDatabase::families(), including);
}

QList<FontGroup> alphabeticalGroups(const std::optional<QString> &including)
{
    assertMainThread();
    return alphabeticalGroups(QFontDatabase::families(), including);
}

} // namespace EditorFontCatalog
