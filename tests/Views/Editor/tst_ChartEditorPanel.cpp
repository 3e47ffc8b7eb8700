/*
 * Exercises the chart editor at three levels: the editing view with its rows, the dialog around
 * it, and the static entry point that runs the dialog modally. Most tests build a dialog or view
 * directly, find its controls by button text or accessible name, send real key and mouse events,
 * and then read the saved block. That block stays empty until a commit succeeds, so it tells
 * saving apart from cancelling and from a refused value. The last test replaces the modal runner
 * and afterwards restores the real panel.
 */
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "Views/Editor/Objects/QXChartEditorPanel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

namespace {

// A chart whose values all differ from the defaults, so an edit that fell back to them would show.
// It has eight points without colours, enough to make the palette start over, and numbers that
// test how values are turned into text.
QXChartBlock existingBlock()
{
    QXChartBlock block;
    block.kind = QXChartKind::donut;
    block.title = QStringLiteral("Sales");
    block.width = 600;
    block.height = 400;
    block.chartColor = {1, 0, 0, 1};
    // Both times lie well in the past, so a save must give a later change time while the creation
    // time can be compared exactly.
    block.createdAt = QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC);
    block.updatedAt = block.createdAt;
    // 120.0004 loses its small fraction when shown as text, and 1e20 is large enough to need an
    // exponent.
    block.dataPoints = {{QUuid::createUuid(), QStringLiteral("A"), 120.0004, std::nullopt},
                        {QUuid::createUuid(), QStringLiteral("B"), 2.5, std::nullopt},
                        {QUuid::createUuid(), QStringLiteral("C"), 1e20, std::nullopt},
                        {QUuid::createUuid(), QStringLiteral("D"), 4, std::nullopt},
                        {QUuid::createUuid(), QStringLiteral("E"), 5, std::nullopt},
                        {QUuid::createUuid(), QStringLiteral("F"), 6, std::nullopt},
                        {QUuid::createUuid(), QStringLiteral("G"), 7, std::nullopt},
                        {QUuid::createUuid(), QStringLiteral("H"), 8, std::nullopt}};
    return block;
}

// Compares the whole text and returns the first match in child order, or null. An empty text
// therefore finds the first button without a caption, and a null result serves as proof that a
// button is absent.
QPushButton *button(QWidget *root, const QString &text)
{
    const QList<QPushButton *> buttons = root->findChildren<QPushButton *>();
    for (QPushButton *b : buttons) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Line edits carry no caption of their own, so they are found by accessible name. Row fields are
// numbered from 1, as in "Value 2" for the second row.
QLineEdit *field(QWidget *root, const QString &accessibleName)
{
    const QList<QLineEdit *> fields = root->findChildren<QLineEdit *>();
    for (QLineEdit *f : fields) {
        if (f->accessibleName() == accessibleName)
            return f;
    }
    return nullptr;
}

// Sets row n's value text through its field, as typing would.
void typeValue(QWidget *root, int n, const QString &text)
{
    // A failed QVERIFY leaves this helper alone; the calling test is marked as failed but runs on.
    QLineEdit *value = field(root, QStringLiteral("Value %1").arg(n));
    QVERIFY(value);
    // Selecting the old text first makes the typing replace it. An empty text needs the Backspace,
    // since typing no characters would leave the old value in place.
    value->selectAll();
    if (text.isEmpty())
        QTest::keyClick(value, Qt::Key_Backspace);
    else
        QTest::keyClicks(value, text);
}

} // namespace

class ChartEditorPanelTest : public QObject {
    Q_OBJECT
private slots:
    // Follows a new chart from the untouched defaults, through a change of kind and a typed title,
    // to the saved block.
    void insertingStartsFromTheDefaults()
    {
        QXChartEditorDialog dialog(QXChartKind::pie, std::nullopt);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Insert Chart"));
        QCOMPARE(dialog.size(), QSize(560, 560));
        QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
        QXChartEditorView *view = dialog.editorView();
        QCOMPARE(view->kind(), QXChartKind::pie);
        QVERIFY(button(&dialog, QStringLiteral("Pie"))->isChecked());
        // The button that commits is named after the task, so the other name must be missing
        // altogether.
        QVERIFY(button(&dialog, QStringLiteral("Insert")) && !button(&dialog, QStringLiteral("Update")));
        // Being the default button is what lets Return in the title field commit the dialog
        // further down.
        QVERIFY(button(&dialog, QStringLiteral("Insert"))->isDefault());
        QCOMPARE(view->rows().size(), 4);
        QCOMPARE(view->rows()[0].value, QStringLiteral("120"));
        QCOMPARE(view->rows()[3].label, QStringLiteral("Q4"));
        QCOMPARE(field(&dialog, QStringLiteral("Title"))->text(), QString());
        QCOMPARE(view->backgroundColor(), (QXChartRGBAColor{0.075, 0.078, 0.086, 0.98}));

        dialog.show();
        // The dialog was opened for a pie chart; the click must replace that kind in the saved
        // block.
        QTest::mouseClick(button(&dialog, QStringLiteral("Line")), Qt::LeftButton);
        QTest::keyClicks(field(&dialog, QStringLiteral("Title")), QStringLiteral("  Visits "));
        QTest::keyClick(field(&dialog, QStringLiteral("Title")), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.savedBlock());
        const QXChartBlock &saved = *dialog.savedBlock();
        QCOMPARE(saved.kind, QXChartKind::line);
        // The spaces typed around the title are trimmed on saving.
        QCOMPARE(saved.title, QStringLiteral("Visits"));
        QCOMPARE(saved.width, 460.0);
        QCOMPARE(saved.height, 300.0);
        QCOMPARE(saved.dataPoints.size(), 4);
        QCOMPARE(saved.dataPoints[2].value, 90.0);
        // A new chart gets one time for both fields. Taking the clock twice could make these
        // differ.
        QCOMPARE(saved.createdAt, saved.updatedAt);
        renderToPng(&dialog, QStringLiteral("chart-editor-insert"));
    }

    void editingKeepsIdentitySizeAndCreation()
    {
        const QXChartBlock existing = existingBlock();
        // The bar kind passed here must lose to the existing block's donut.
        QXChartEditorDialog dialog(QXChartKind::bar, existing);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Chart"));
        QXChartEditorView *view = dialog.editorView();
        QCOMPARE(view->kind(), QXChartKind::donut);
        QVERIFY(button(&dialog, QStringLiteral("Update")));
        const QStringList values = {view->rows()[0].value, view->rows()[1].value, view->rows()[2].value};
        // The view keeps values as text. 120.0004 appears as "120", 2.5 is unchanged, and 1e20
        // switches to exponent form.
        QCOMPARE(values, (QStringList{"120", "2.5", "1e+20"}));
        // A point without a colour shows, and saves, its palette colour.
        QCOMPARE(view->rows()[7].color, QXChartRGBAColor::defaultPointPalette()[1]);
        dialog.show();
        renderToPng(&dialog, QStringLiteral("chart-editor-edit"));

        QSignalSpy saved(view, &QXChartEditorView::saved);
        // Commits through the view, without a click, to show that the dialog stores the block when
        // the view reports a save.
        view->commit();
        QCOMPARE(saved.size(), 1);
        const QXChartBlock block = dialog.savedBlock().value();
        QCOMPARE(block.id, existing.id);
        QCOMPARE(block.createdAt, existing.createdAt);
        QVERIFY(block.updatedAt > existing.updatedAt);
        QCOMPARE(block.width, 600.0);
        QCOMPARE(block.height, 400.0);
        // The chart-wide colour is not carried over: the red of the existing block is replaced by
        // this fixed colour when saving.
        QCOMPARE(block.chartColor, (QXChartRGBAColor{0.36, 0.63, 0.98, 1.0}));
        // Saving parses the shown text, so the fraction that was dropped for display is gone from
        // the stored value as well.
        QCOMPARE(block.dataPoints[0].value, 120.0);
        QCOMPARE(block.dataPoints[0].id, existing.dataPoints[0].id);
        // The eighth point takes the palette's second colour, which fits a palette that repeats
        // after six: 7 modulo 6 is 1.
        QCOMPARE(block.dataPoints[7].color, QXChartRGBAColor::defaultPointPalette()[1]);
    }

    // Each way of leaving takes another route, by key, by button or by closing the window, and all
    // three must end alike.
    void cancellingReturnsNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("close button") << "close";
    }

    void cancellingReturnsNothing()
    {
        QFETCH(QString, how);
        QXChartEditorDialog dialog(QXChartKind::bar, std::nullopt);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (how == QLatin1String("escape"))
            QTest::keyClick(field(&dialog, QStringLiteral("Caption")), Qt::Key_Escape);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(button(&dialog, QStringLiteral("Cancel")), Qt::LeftButton);
        else
            dialog.close();
        // This check carries the weight: a QDialog that has not finished also reports Rejected as
        // its result, so the result alone would not show that it closed.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.savedBlock());
    }

    // Uses the view without a dialog to check the row list: removal by ID, the label and colour of
    // an added row, and the rule that one row remains.
    void rowsAreAddedAndRemovedButNeverEmptied()
    {
        QXChartEditorView view(QXChartKind::bar, std::nullopt);
        view.removeRow(view.rows()[1].id);
        QCOMPARE(view.rows().size(), 3);
        // The new label counts the rows now: it can repeat an existing one.
        view.addRow();
        QCOMPARE(view.rows()[3].label, QStringLiteral("Item 4"));
        QCOMPARE(view.rows()[3].value, QStringLiteral("0"));
        // Three rows were left, so the new one is at index 3 and takes the palette entry with that
        // index.
        QCOMPARE(view.rows()[3].color, QXChartRGBAColor::defaultPointPalette()[3]);
        while (view.rows().size() > 1)
            view.removeRow(view.rows().first().id);
        const QUuid last = view.rows().first().id;
        // Removing the final row is ignored, so a chart keeps at least one point.
        view.removeRow(last);
        QCOMPARE(view.rows().size(), 1);
        // Lets pending events run before the remaining buttons are counted.
        QCoreApplication::processEvents();
        const QList<QToolButton *> removes = view.findChildren<QToolButton *>();
        QCOMPARE(removes.size(), 1);
        // The last row's button is disabled too, so the rule shows in the interface and not just
        // in removeRow().
        QVERIFY(!removes.first()->isEnabled());
        QCOMPARE(removes.first()->toolTip(), QStringLiteral("Remove row"));

        QXChartEditorView three(QXChartKind::bar, std::nullopt);
        // The higher index goes first, so index 1 still means the same row afterwards. Four rows
        // less two, plus the new one, makes three, hence "Item 3".
        three.removeRow(three.rows()[3].id);
        three.removeRow(three.rows()[1].id);
        three.addRow();
        QCOMPARE(three.rows()[2].label, QStringLiteral("Item 3"));
    }

    // Surrounding white space is trimmed and commas are dropped, whatever their place. What
    // remains must be a finite number in full, so trailing text, inner spaces, infinities and NaN
    // are refused. The value given for a refused row is a mere filler.
    void valueTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        QTest::newRow("spaces around") << " 12 \n" << true << 12.0;
        QTest::newRow("grouping commas") << "1,234.5" << true << 1234.5;
        // With the comma dropped, "1,5" reads as 15 and not as one and a half.
        QTest::newRow("comma as decimal is grouping") << "1,5" << true << 15.0;
        QTest::newRow("negative") << "-0.5" << true << -0.5;
        QTest::newRow("exponent") << "2e3" << true << 2000.0;
        QTest::newRow("hexadecimal") << "0x10" << true << 16.0;
        // In hexadecimal floating notation the part after p is a power of two: 1 times 2 to the
        // power of -2 is 0.25.
        QTest::newRow("hex float") << "0x1p-2" << true << 0.25;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("word") << "abc" << false << 0.0;
        QTest::newRow("inner space") << "1 000" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        // The text has the form of a number but exceeds the range of a double, so it counts as no
        // value.
        QTest::newRow("overflow") << "1e999" << false << 0.0;
        QTest::newRow("trailing text") << "12kg" << false << 0.0;
        QTest::newRow("other digits") << "١٢" << false << 0.0;
    }

    void valueTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(double, value);
        const std::optional<double> parsed = QXChartEditorView::parseValue(text);
        QCOMPARE(parsed.has_value(), accepted);
        // A refused text yields an empty optional, which must not be dereferenced.
        if (accepted)
            QCOMPARE(*parsed, value);
    }

    // Two rows are made bad at once to show that errors are reported one at a time, from the top,
    // and that each attempt to save checks the rows again.
    void aBadValueKeepsThePanelOpenUntilFixed()
    {
        QXChartEditorDialog dialog(QXChartKind::bar, std::nullopt);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        typeValue(&dialog, 2, QStringLiteral("abc"));
        typeValue(&dialog, 3, QStringLiteral("1 000"));
        QTest::mouseClick(button(&dialog, QStringLiteral("Insert")), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.savedBlock());
        // Row 3 is bad as well, but the message names the first bad row, counted from 1.
        QCOMPARE(dialog.editorView()->errorText(), QStringLiteral("Row 2 needs a numeric value."));
        const QList<QLabel *> labels = dialog.findChildren<QLabel *>();
        // The stored error text alone would not prove that the user sees it, so a visible label
        // with the same words is looked for.
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [](const QLabel *l) {
            return l->isVisible() && l->text() == QStringLiteral("Row 2 needs a numeric value.");
        }));
        renderToPng(&dialog, QStringLiteral("chart-editor-error"));

        typeValue(&dialog, 2, QStringLiteral("7"));
        QTest::mouseClick(button(&dialog, QStringLiteral("Insert")), Qt::LeftButton);
        // With row 2 corrected the message moves on to row 3, so the old error does not linger.
        QCOMPARE(dialog.editorView()->errorText(), QStringLiteral("Row 3 needs a numeric value."));
        typeValue(&dialog, 3, QStringLiteral("1,000"));
        // A blank label becomes "Item <position>".
        QLineEdit *label = field(&dialog, QStringLiteral("Label 1"));
        label->selectAll();
        // Three spaces replace the label. It is judged after trimming, so it counts as blank.
        QTest::keyClicks(label, QStringLiteral("   "));
        QTest::mouseClick(button(&dialog, QStringLiteral("Insert")), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        const QXChartBlock block = dialog.savedBlock().value();
        QCOMPARE(block.dataPoints[1].value, 7.0);
        QCOMPARE(block.dataPoints[2].value, 1000.0);
        QCOMPARE(block.dataPoints[0].label, QStringLiteral("Item 1"));
    }

    void backgroundColourWellAndClear()
    {
        RecordingUserInteraction interaction;
        // The colour that the replaced colour panel hands back; resetting it later stands for
        // Cancel.
        interaction.colorAnswer = QColor::fromRgbF(1, 0.5f, 0, 0.5f);
        QXChartEditorDialog dialog(QXChartKind::bar, std::nullopt);
        QTest::mouseClick(button(&dialog, QString()), Qt::LeftButton); // no text: the first well is the background's
        QXChartRGBAColor picked = dialog.editorView()->backgroundColor();
        // The components pass through QColor, which rounds them to 16 bits, so they are compared
        // with a tolerance.
        QVERIFY(std::fabs(picked.green - 0.5) < 0.01 && std::fabs(picked.alpha - 0.5) < 0.01);
        QTest::mouseClick(button(&dialog, QStringLiteral("Clear")), Qt::LeftButton);
        const QXChartRGBAColor cleared = dialog.editorView()->backgroundColor();
        // Clearing makes the colour fully transparent but keeps its red, green and blue parts.
        QCOMPARE(cleared.alpha, 0.0);
        QCOMPARE(cleared.red, picked.red);
        // A cancelled colour panel keeps the colour.
        interaction.colorAnswer.reset();
        QTest::mouseClick(button(&dialog, QString()), Qt::LeftButton);
        QCOMPARE(dialog.editorView()->backgroundColor(), cleared);
    }

    // The first half shows that runModal() hands its arguments to an installed runner and returns
    // that runner's answer. The second half takes the runner away and lets the real dialog open.
    void runModalGoesThroughTheSeam()
    {
        int calls = 0;
        QXChartEditorPanel::setModalRunner([&calls](QXChartKind kind, const std::optional<QXChartBlock> &existing, QWidget *) {
            ++calls;
            QXChartBlock block;
            block.kind = kind;
            return existing ? std::nullopt : std::optional(block);
        });
        QCOMPARE(QXChartEditorPanel::runModal(QXChartKind::pie, std::nullopt, nullptr)->kind, QXChartKind::pie);
        // An existing block makes the runner return nothing, which shows that the block was passed
        // on.
        QVERIFY(!QXChartEditorPanel::runModal(QXChartKind::pie, QXChartBlock(), nullptr));
        QCOMPARE(calls, 2);
        // An empty runner restores the real panel. It also drops the lambda, which refers to a
        // local counter of this test.
        QXChartEditorPanel::setModalRunner({});

        // Without a runner the real panel runs its own loop until it closes.
        QTimer::singleShot(0, [] {
            // The timer was queued before runModal() blocks, so this runs inside the dialog's own
            // event loop. The commit is what closes the dialog; without it the test would wait
            // there.
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QXChartEditorDialog *>(window))
                    dialog->editorView()->commit();
            }
        });
        const std::optional<QXChartBlock> block = QXChartEditorPanel::runModal(QXChartKind::donut, std::nullopt, nullptr);
        QVERIFY(block);
        QCOMPARE(block->kind, QXChartKind::donut);
    }
};

QUILLSTEAD_TEST_MAIN(ChartEditorPanelTest)
#include "tst_ChartEditorPanel.moc"
