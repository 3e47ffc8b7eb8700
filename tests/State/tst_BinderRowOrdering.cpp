#include "support/TestEnvironment.h"

#include "State/Binder/BinderRowOrdering.h"

#include <QDateTime>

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

QStringList labels(const QList<BinderDisplayRow> &rows)
{
    QStringList result;
    for (const BinderDisplayRow &row : rows)
        result.append(row.isFolder() ? QStringLiteral("[") + row.folderRecord()->name + u']'
                                     : (row.noteRecord()->title.isEmpty() ? QStringLiteral("-") : row.noteRecord()->title));
    return result;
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
        QTest::newRow("Recent") << "Recent"
                                << QStringList{"pin z", "pin a", "[B]", "[A]", "apple", "Note 2", "Note 10", "Apple", "-", "root b"};
        QTest::newRow("Oldest") << "Oldest"
                                << QStringList{"pin a", "pin z", "[B]", "[A]", "Apple", "Note 2", "Note 10", "apple", "root b", "-"};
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
            const auto original = std::find_if(rows.begin(), rows.end(), [&](const BinderDisplayRow &row) { return row.id() == sorted[i].id(); });
            QCOMPARE(original->depth(), sorted[i].depth());
        }
    }
};

QUILLSTEAD_TEST_MAIN(BinderRowOrderingTest)
#include "tst_BinderRowOrdering.moc"
