#include "support/TestEnvironment.h"

#include "Views/Outline/FirstRowInView.h"

#include <QListView>
#include <QScrollBar>
#include <QStringListModel>

namespace {

QStringList rowNames(int first, int count)
{
    QStringList names;
    for (int row = first; row < first + count; ++row)
        names.append(QStringLiteral("Row %1").arg(row));
    return names;
}

// A list keeping its first row, found again by its text through a reset.
class KeepingList final : public QListView {
public:
    explicit KeepingList(QStringListModel *model, bool layOutInTheReset,
                         FirstRowInView::Held held = FirstRowInView::Held::FirstRow)
    {
        setModel(model);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setUniformItemSizes(true);
        // A slot before the keeper's asks where a row is, which lays the
        // rows out in the reset (the binder follows its selected row there).
        if (layOutInTheReset)
            connect(model, &QAbstractItemModel::modelReset, this, [this] { visualRect(this->model()->index(0, 0)); });
        m_firstRow = new FirstRowInView(this, [model](const QModelIndex &held) {
            return [model, text = held.data().toString()] {
                return model->index(int(model->stringList().indexOf(text)), 0);
            };
        }, held);
    }

protected:
    void updateGeometries() override
    {
        QListView::updateGeometries();
        if (m_firstRow)
            m_firstRow->keep();
    }

private:
    FirstRowInView *m_firstRow = nullptr;
};

} // namespace

class FirstRowInViewTest : public QObject {
    Q_OBJECT
private slots:
    // The rows above the first one in view go in a reset, which also leaves
    // fewer rows than the scroll value reached: the row stays at the top,
    // also when the list laid its rows out before the row was found again.
    void keepsTheFirstRowThroughAReset_data()
    {
        QTest::addColumn<bool>("layOutInTheReset");
        QTest::newRow("laid out after the reset") << false;
        QTest::newRow("laid out in the reset") << true;
    }

    void keepsTheFirstRowThroughAReset()
    {
        QFETCH(bool, layOutInTheReset);
        QStringListModel model(rowNames(0, 200));
        KeepingList list(&model, layOutInTheReset);
        list.resize(200, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.scrollTo(model.index(150, 0), QAbstractItemView::PositionAtTop);
        QCOMPARE(list.indexAt(QPoint(0, 0)).row(), 150);
        const int rowHeight = list.visualRect(model.index(150, 0)).height();
        QVERIFY(rowHeight > 0);

        model.setStringList(rowNames(140, 60));

        QTRY_COMPARE(list.indexAt(QPoint(0, 0)).data().toString(), QStringLiteral("Row 150"));
        QCOMPARE(list.visualRect(list.indexAt(QPoint(0, 0))).top(), 0);
        QCOMPARE(list.verticalScrollBar()->value(), 10 * rowHeight);
    }

    // The selected row in view is what a reset takes away, with rows above
    // the first one in view: that first row is kept instead.
    void keepsTheFirstRowWhenTheSelectedOneGoes()
    {
        QStringListModel model(rowNames(0, 200));
        KeepingList list(&model, false, FirstRowInView::Held::CurrentRowInView);
        list.resize(200, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.scrollTo(model.index(150, 0), QAbstractItemView::PositionAtTop);
        list.setCurrentIndex(model.index(153, 0));
        QCOMPARE(list.indexAt(QPoint(0, 0)).row(), 150);

        QStringList kept = rowNames(140, 60);
        kept.removeAll(QStringLiteral("Row 153"));
        model.setStringList(kept);

        QTRY_COMPARE(list.indexAt(QPoint(0, 0)).data().toString(), QStringLiteral("Row 150"));
        QCOMPARE(list.visualRect(list.indexAt(QPoint(0, 0))).top(), 0);
    }
};

QUILLSTEAD_TEST_MAIN(FirstRowInViewTest)
#include "tst_FirstRowInView.moc"
