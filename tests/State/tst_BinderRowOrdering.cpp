/*
 * Checks that sorting binder rows reorders notes only within their own run, while folder rows stay
 * in place and each row keeps its depth. The small outline is compared by label with a
 * hand-written list for each stored order value. The large random list is compared with a plain
 * stable sort of each run, which both the single call and the stepwise sorter must match. Record
 * ids are random, so ids can only be compared between rows from the same fixture call.
 */
#include "support/TestEnvironment.h"

#include "State/Binder/BinderRowOrdering.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <tuple>

namespace {

QDateTime at(int minutes)
{
    return QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC).addSecs(minutes * 60);
}

NoteRecord note(const QString &title, const QUuid &folder, int updated, int created, bool pinned = false)
{
    NoteRecord record;
    record.id = QUuid::createUuid();
    record.folderID = folder;
    record.title = title;
    record.updatedAt = at(updated);
    record.createdAt = at(created);
    record.isPinned = pinned;
    return record;
}

FolderRecord folder(const QString &name)
{
    FolderRecord record;
    record.id = QUuid::createUuid();
    record.name = name;
    return record;
}

// The outline as AppState lays it out: pinned note, folder A with three notes
// (expanded), folder B collapsed, then two root notes directly after A's notes
// at a shallower depth.
QList<BinderDisplayRow> outline()
{
    // No folder row carries this id. The two pinned notes have different folder ids, yet the
    // expected lists sort them as one run.
    const QUuid root = QUuid::createUuid();
    const FolderRecord a = folder(QStringLiteral("A"));
    const FolderRecord b = folder(QStringLiteral("B"));
    return {
        BinderDisplayRow::note(note(QStringLiteral("pin z"), root, 9, 9, true), 0),
        BinderDisplayRow::note(note(QStringLiteral("pin a"), a.id, 1, 1, true), 0),
        BinderDisplayRow::folder(b, 0),
        BinderDisplayRow::folder(a, 0),
        BinderDisplayRow::note(note(QStringLiteral("Note 2"), a.id, 5, 2), 1),
        BinderDisplayRow::note(note(QStringLiteral("apple"), a.id, 7, 3), 1),
        BinderDisplayRow::note(note(QStringLiteral("Note 10"), a.id, 5, 1), 1),
        BinderDisplayRow::note(note(QStringLiteral("Apple"), a.id, 3, 4), 1),
        BinderDisplayRow::note(note(QString(), root, 8, 8), 0),
        BinderDisplayRow::note(note(QStringLiteral("root b"), root, 2, 0), 0),
    };
}

// Each row's record and depth.
QStringList ids(const QList<BinderDisplayRow> &rows)
{
    QStringList result;
    for (const BinderDisplayRow &row : rows)
        result.append(row.id().id.toString() + u' ' + QString::number(row.depth()));
    return result;
}

QStringList labels(const QList<BinderDisplayRow> &rows)
{
    QStringList result;
    for (const BinderDisplayRow &row : rows)
        result.append(row.isFolder() ? QStringLiteral("[") + row.folderRecord()->name + u']'
                                     : (row.noteRecord()->title.isEmpty() ? QStringLiteral("-") : row.noteRecord()->title));
    return result;
}

// The rows as a sort in one turn ordered them, each run of notes on its own.
QList<BinderDisplayRow> sortedInOneTurn(const QList<BinderDisplayRow> &rows, BinderSortOrder order)
{
    // Lower-casing before the keys are built makes apple and Apple tie, and the stable sort leaves
    // ties in input order. Z to A asks for a result above zero instead of reversing the A to Z
    // list, since a reversal would turn the ties round too.
    const QCollator collator = BinderSortOrders::titleCollator();
    const auto before = [&](const BinderDisplayRow &a, const BinderDisplayRow &b) {
        if (order != BinderSortOrder::alphabeticalAZ && order != BinderSortOrder::alphabeticalZA)
            return BinderSortOrders::comesBefore(order, *a.noteRecord(), *b.noteRecord());
        const int result = collator.sortKey(a.noteRecord()->title.toLower()).compare(collator.sortKey(b.noteRecord()->title.toLower()));
        return order == BinderSortOrder::alphabeticalAZ ? result < 0 : result > 0;
    };
    // Pinned notes get the same key whatever their folder and depth, so adjacent ones form one
    // run. Other notes share a run only when both folder and depth match, which separates A's
    // notes from the root notes directly after them.
    const auto runOf = [](const BinderDisplayRow &row) {
        const NoteRecord *note = row.noteRecord();
        return std::tuple(note->isPinned, note->isPinned ? QUuid() : note->folderID, note->isPinned ? 0 : row.depth());
    };
    QList<BinderDisplayRow> sorted = rows;
    // A folder row is passed over as a run of one and so ends the run before it. In the outline
    // the note runs are rows 0 to 1, 4 to 7 and 8 to 9, with the folders at 2 and 3 staying put.
    for (qsizetype start = 0; start < sorted.size();) {
        qsizetype end = start + 1;
        if (sorted.at(start).isNote()) {
            while (end < sorted.size() && sorted.at(end).isNote() && runOf(sorted.at(end)) == runOf(sorted.at(start)))
                ++end;
            std::stable_sort(sorted.begin() + start, sorted.begin() + end, before);
        }
        start = end;
    }
    return sorted;
}

// Many rows with ties in every key: few titles in mixed case, few times,
// some unknown or given at another offset, pinned notes, notes of three
// folders at two depths and of the root.
QList<BinderDisplayRow> manyRows()
{
    // The fixed seed repeats the same titles, times and runs on each call; only the record ids
    // differ.
    QRandomGenerator random(78);
    const QUuid root = QUuid::createUuid();
    const QList<FolderRecord> folders{folder(QStringLiteral("A")), folder(QStringLiteral("B")), folder(QStringLiteral("C"))};
    const QStringList titles{"apple", "Apple", "Note 10", "Note 2", QString(), "zebra", "Éclair", "eclair"};
    const auto time = [&random] {
        // About one time in ten is invalid, and one in ten is given at UTC+1, which QDateTime
        // still compares as equal to the same instant in UTC. The rest fall on forty distinct
        // minutes, so ties are frequent.
        const int kind = random.bounded(10);
        if (kind == 0)
            return QDateTime();
        const QDateTime utc = at(random.bounded(40));
        return kind == 1 ? utc.toOffsetFromUtc(3600) : utc;
    };
    QList<BinderDisplayRow> rows;
    for (int i = 0; i < 700; ++i) {
        if (random.bounded(60) == 0) {
            rows.append(BinderDisplayRow::folder(folders.at(random.bounded(3)), random.bounded(2)));
            continue;
        }
        const int container = random.bounded(4);
        NoteRecord record = note(titles.at(random.bounded(int(titles.size()))), container == 3 ? root : folders.at(container).id, 0, 0,
                                 random.bounded(12) == 0);
        // The creation time and pinned flag are drawn once and copied to the whole batch, so a
        // sort by creation meets long ties. Update time and title are drawn anew for each copy.
        record.updatedAt = time();
        record.createdAt = time();
        // Runs of a container's notes, as the outline lists them.
        const int depth = container == 3 ? 0 : 1 + container % 2;
        // Depth is 0 for the root, 1 for folders 0 and 2, and 2 for folder 1. Two batches in a row
        // for the same container can join into one run.
        for (int run = random.bounded(1, 30); run > 0 && rows.size() < 700; --run) {
            NoteRecord copy = record;
            copy.id = QUuid::createUuid();
            copy.updatedAt = time();
            copy.title = titles.at(random.bounded(int(titles.size())));
            rows.append(BinderDisplayRow::note(copy, depth));
        }
    }
    return rows;
}

} // namespace

class BinderRowOrderingTest final : public QObject {
    Q_OBJECT
private slots:
    void ordersEachRunOnItsOwn_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QStringList>("expected");
        const QStringList custom{"pin z", "pin a", "[B]", "[A]", "Note 2", "apple", "Note 10", "Apple", "-", "root b"};
        QTest::newRow("Custom") << "Custom" << custom;
        QTest::newRow("unknown value") << "custom" << custom;
        // Note 2 and Note 10 were both updated at minute 5, so they keep their input order here
        // and in Oldest as well.
        QTest::newRow("Recent") << "Recent"
                                << QStringList{"pin z", "pin a", "[B]", "[A]", "apple", "Note 2", "Note 10", "Apple", "-", "root b"};
        QTest::newRow("Oldest") << "Oldest"
                                << QStringList{"pin a", "pin z", "[B]", "[A]", "Apple", "Note 2", "Note 10", "apple", "root b", "-"};
        // Digits are not read as numbers, so Note 10 precedes Note 2. The empty title sorts first.
        QTest::newRow("A to Z") << QStringLiteral("A \u2192 Z")
                                << QStringList{"pin a", "pin z", "[B]", "[A]", "apple", "Apple", "Note 10", "Note 2", "-", "root b"};
        QTest::newRow("Z to A") << QStringLiteral("Z \u2192 A")
                                << QStringList{"pin z", "pin a", "[B]", "[A]", "Note 2", "Note 10", "apple", "Apple", "root b", "-"};
        QTest::newRow("Created newest") << "Created (Newest)"
                                        << QStringList{"pin z", "pin a", "[B]", "[A]", "Apple", "apple", "Note 2", "Note 10", "-", "root b"};
        QTest::newRow("Created oldest") << "Created (Oldest)"
                                        << QStringList{"pin a", "pin z", "[B]", "[A]", "Note 10", "Note 2", "apple", "Apple", "root b", "-"};
    }

    void ordersEachRunOnItsOwn()
    {
        QFETCH(QString, raw);
        QFETCH(QStringList, expected);
        const QList<BinderDisplayRow> rows = outline();
        const QList<BinderDisplayRow> sorted =
            BinderRowOrdering::sortedBinderRows(rows, BinderSortOrders::fromStoredValue(raw));
        QCOMPARE(labels(sorted), expected);
        for (qsizetype i = 0; i < sorted.size(); ++i) {
            // Labels carry no depth, so each sorted row is matched with its input row by id to
            // check that it moved with its own depth.
            const auto original = std::find_if(rows.begin(), rows.end(), [&](const BinderDisplayRow &row) { return row.id() == sorted[i].id(); });
            QCOMPARE(original->depth(), sorted[i].depth());
        }
    }

    void sortsInPartsAsInOneTurn_data()
    {
        QTest::addColumn<QString>("raw");
        for (BinderSortOrder order : BinderSortOrders::allCases()) {
            // Custom keeps the input order, which would fail the check that sorting changed
            // something.
            if (order != BinderSortOrder::custom)
                QTest::newRow(qPrintable(BinderSortOrders::rawValue(order))) << BinderSortOrders::rawValue(order);
        }
    }

    // A long list is sorted a part at a time: whatever the parts, the rows
    // end in the order a sort in one turn gave them.
    void sortsInPartsAsInOneTurn()
    {
        QFETCH(QString, raw);
        const BinderSortOrder order = BinderSortOrders::fromStoredValue(raw);
        const QList<BinderDisplayRow> rows = manyRows();
        const QStringList expected = ids(sortedInOneTurn(rows, order));
        // If the random rows were in order already, the comparisons below would prove nothing.
        QVERIFY(expected != ids(rows));
        QCOMPARE(ids(BinderRowOrdering::sortedBinderRows(rows, order)), expected);
        for (const qsizetype part : {1, 5, 64}) {
            BinderRowOrdering::Sorter sorter(rows, order);
            // Counts from one because the call that returns true does not reach the loop body.
            int steps = 1;
            while (!sorter.step(part))
                ++steps;
            // A step may not do much more than its part: 700 rows with a part of 64 need at least
            // 10 calls, as the division rounds down.
            QVERIFY2(steps >= rows.size() / part, qPrintable(QString::number(steps)));
            QList<BinderDisplayRow> sorted;
            for (qsizetype i = 0; i < sorter.size(); ++i)
                sorted.append(sorter.row(i));
            QCOMPARE(ids(sorted), expected);
        }
    }
};

QUILLSTEAD_TEST_MAIN(BinderRowOrderingTest)
#include "tst_BinderRowOrdering.moc"
