#include "support/TestEnvironment.h"

#include "State/AppStateOperationsFixture.h"

#include "Views/Binder/BinderView.h"
#include "Views/Binder/Rows/BinderListModel.h"
#include "Views/Binder/Rows/BinderListView.h"

#include <QAccessible>
#include <QtTest>

// The binder list's items over a few thousand rows: each found by its place
// names its own row however the rows changed, and one held by a reader
// after its row went answers as gone.
class BinderListAccessibilityTest final : public QObject {
    Q_OBJECT
private slots:
    void init() { AppStateTest::resetWorkspace(); }

    void everyItemNamesItsOwnRow_data();
    void everyItemNamesItsOwnRow();
};

namespace {

enum class Change { expandAbove, collapse, trashNotes, collapseWhole };

// Folders Above (collapsed), Middle and Below (expanded), with their notes.
struct ManyRowsProject {
    FolderRecord above = AppStateTest::folder(QStringLiteral("Above"), std::nullopt, 1);
    FolderRecord middle = AppStateTest::folder(QStringLiteral("Middle"), std::nullopt, 2);
    FolderRecord below = AppStateTest::folder(QStringLiteral("Below"), std::nullopt, 3);
    QList<NoteRecord> middleNotes;
    std::unique_ptr<AppStateTest::OpenedProject> opened;

    ManyRowsProject()
    {
        QList<NoteRecord> notes;
        const auto fill = [&notes](const FolderRecord &folder, int count) {
            for (int i = 0; i < count; ++i)
                notes.append(AppStateTest::note(QStringLiteral("%1 %2").arg(folder.name).arg(i), folder.id, i));
        };
        fill(above, 500);
        fill(middle, 800);
        middleNotes = notes.mid(500);
        fill(below, 1700);
        opened = AppStateTest::openProjectWith({above, middle, below}, notes, QStringLiteral("Many"));
        // A project this size has its notes come in after it opens.
        if (!QTest::qWaitFor([this] { return state().isNotebookComplete(); }, 20000))
            qFatal("the notes never came");
        state().setRootFolderOrder({above.id, middle.id, below.id});
        state().setExpandedFolderIDs({middle.id, below.id});
    }

    AppState &state() { return *opened->state; }
};

// What is wrong with the list's items walked by place, or nothing.
QString mismatch(QAccessibleInterface *list, BinderListModel &model)
{
    if (list->childCount() < model.rowCount())
        return QStringLiteral("%1 items for %2 rows").arg(list->childCount()).arg(model.rowCount());
    for (int i = 0; i < model.rowCount(); ++i) {
        QAccessibleInterface *item = list->child(i);
        if (!item || item->state().invalid)
            return QStringLiteral("no item at %1").arg(i);
        if (const int at = list->indexOfChild(item); at != i)
            return QStringLiteral("item %1 says it is at %2").arg(i).arg(at);
        const QString name = model.index(i).data(Qt::AccessibleTextRole).toString();
        if (!model.row(i).hasRowWidget() && item->text(QAccessible::Name) != name)
            return QStringLiteral("item %1 is named %2, its row %3").arg(i).arg(item->text(QAccessible::Name), name);
    }
    return {};
}

QStringList rowNames(BinderListModel &model)
{
    QStringList names;
    for (int i = 0; i < model.rowCount(); ++i)
        names.append(model.index(i).data(Qt::AccessibleTextRole).toString());
    return names;
}

} // namespace

void BinderListAccessibilityTest::everyItemNamesItsOwnRow_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("rowsGo");
    QTest::newRow("rows inserted above, streamed") << Change::expandAbove << false;
    QTest::newRow("folder collapsed, streamed") << Change::collapse << true;
    QTest::newRow("rows removed, streamed") << Change::trashNotes << true;
    QTest::newRow("folder collapsed, rebuilt whole") << Change::collapseWhole << true;
}

void BinderListAccessibilityTest::everyItemNamesItsOwnRow()
{
    QFETCH(Change, change);
    QFETCH(bool, rowsGo);
    ManyRowsProject project;
    BinderView view(&project.state(), nullptr, false);
    view.resize(300, 900);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    BinderListModel &model = *view.model();
    model.ensureCurrent();
    QVERIFY(model.rowCount() > 2500);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view.listView());
    QCOMPARE(mismatch(list, model), QString());

    // A reader holds every row's item by its id.
    QHash<QString, QAccessible::Id> held;
    for (int i = 0; i < model.rowCount(); ++i) {
        if (!model.row(i).hasRowWidget())
            held.insert(model.index(i).data(Qt::AccessibleTextRole).toString(), QAccessible::uniqueId(list->child(i)));
    }

    // And walks the list again each time a part of the rebuilt rows comes
    // in, or rows before the part still to come go.
    model.setRowsPerSliceForTesting(100);
    int walksWhileArriving = 0;
    QString arrivingMismatch;
    const auto walk = [&] {
        if (!model.rowsArriving() || !arrivingMismatch.isEmpty())
            return;
        ++walksWhileArriving;
        arrivingMismatch = mismatch(list, model);
    };
    connect(&model, &QAbstractItemModel::rowsInserted, this, walk);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, walk);

    switch (change) {
    case Change::expandAbove:
        project.state().setExpandedFolderIDs({project.above.id, project.middle.id, project.below.id});
        break;
    case Change::collapse:
    case Change::collapseWhole:
        project.state().setExpandedFolderIDs({project.below.id});
        break;
    case Change::trashNotes:
        for (int i = 100; i < 140; ++i)
            project.state().moveNoteToTrash(project.middleNotes.at(i).id);
        break;
    }
    if (change == Change::collapseWhole)
        model.ensureCurrent();
    BinderListModel fresh(&project.state());
    const QStringList expected = rowNames(fresh);
    QTRY_VERIFY_WITH_TIMEOUT(!model.rowsArriving() && rowNames(model) == expected, 20000);
    QCOMPARE(arrivingMismatch, QString());
    if (change != Change::collapseWhole)
        QVERIFY(walksWhileArriving > 0);
    QCOMPARE(mismatch(list, model), QString());

    // Held items of rows still listed name them where they are now; those of
    // rows gone answer as gone.
    int gone = 0;
    for (auto item = held.cbegin(); item != held.cend(); ++item) {
        QAccessibleInterface *heldItem = QAccessible::accessibleInterface(item.value());
        const qsizetype at = expected.indexOf(item.key());
        if (at < 0) {
            ++gone;
            QVERIFY2(!heldItem || heldItem->state().invalid, qPrintable(item.key()));
            continue;
        }
        QVERIFY2(heldItem, qPrintable(item.key()));
        QCOMPARE(heldItem->text(QAccessible::Name), item.key());
        QCOMPARE(list->indexOfChild(heldItem), int(at));
    }
    QCOMPARE(gone > 0, rowsGo);
}

QUILLSTEAD_TEST_MAIN(BinderListAccessibilityTest)
#include "tst_BinderListAccessibility.moc"
