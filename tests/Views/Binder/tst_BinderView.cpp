/*
 * Runs the binder's list model and view through Qt Test against a small fixture project, checking
 * which rows are listed, how they look, and what clicks, keys, menus and accessibility actions do
 * to the project's state. Tests change the state directly or act on a shown BinderView, then read
 * the outcome from the model's rows, from the state or from the widgets laid over rows. The model
 * takes state changes at a later event loop turn, and may insert rows a slice at a time, so a test
 * either forces it with ensureCurrent or polls with the QTRY macros. Several tests build a second
 * model afresh from the same state and require equal rows, so an in-place update may not drift
 * from a full build.
 */
#include "support/RecordingUserInteraction.h"
#include "support/RenderChecks.h"
#include "support/TestEnvironment.h"

#include "Views/Binder/BinderTestProject.h"

#include "Views/Binder/Rows/BinderListView.h"
#include "Views/Binder/Rows/BinderRowDelegate.h"
#include "Views/Binder/Rows/BinderRowNameEditor.h"
#include "Views/Binder/BinderTagPrompt.h"
#include "Views/Binder/BinderView.h"

#include "Models/Binder/BinderSortOrder.h"
#include "Platform/FileLocations.h"
#include "Platform/Widgets/DialogUserInteraction.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/Search/QuillsteadProjectSearchModel.h"
#include "Utilities/RichText/QuillsteadRTF.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include <functional>

using Kind = BinderListRow::Kind;

class BinderViewTest final : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and before each row of a data table, so no test
    // may count on state left in the workspace by an earlier one.
    void init() { AppStateTest::resetWorkspace(); }

    // A slot whose name ends in _data fills the table for the slot of the same name without that
    // ending; the test body then runs once per row and reads its columns with QFETCH.
    void rowsFollowTheSortOrder_data();
    void rowsFollowTheSortOrder();
    void rowsCarryIconsCountsChevronsAndHighlights();
    void clicksSelectExpandAndFilter();
    void tagFilterShowsOnlyMatchingNotes();
    void tagsSectionHidesItsRows();
    void trashPutsBackAndEmpties();
    void trashByKeyboard();
    void aLongTrashHasButtonsOnTheRowsShownOnly();
    void aLongTrashEmptiesWhileTheWindowAnswers();
    void failedEmptyTrashIsShown();
    void rowsAndTheirButtonsWorkThroughAccessibility();
    void keyboardStaysOnTheRowActedOn();
    void selectingMarksTheRowsInPlace();
    void oneNoteEditsKeepThePlaceAndTheSelection_data();
    void oneNoteEditsKeepThePlaceAndTheSelection();
    void rowMenuIsForTheRowClickedWhileRowsChange_data();
    void rowMenuIsForTheRowClickedWhileRowsChange();
    void shiftF10OpensTheRowMenu();
    void tagPromptStoresTrimmedTag();
    void tagPromptDialogAnswers();
    void tagPromptWaitsForAnAlertUp();
    void rendersNestedFoldersPinsTagsAndTrash();

private:
    // The point is in viewport coordinates, as visualRect gives them. The row must be laid out and
    // in view, or a click there lands on something else.
    static QPoint rowCenter(BinderView &view, int row)
    {
        return view.listView()->visualRect(view.model()->index(row)).center();
    }
    static void click(BinderView &view, const QPoint &point)
    {
        // The click goes to the viewport, because a scroll area takes its mouse events there and
        // not on the outer list widget. Calling ensureCurrent afterwards makes the rows reflect
        // the new state at once, so callers can compare without waiting for a turn.
        QTest::mouseClick(view.listView()->viewport(), Qt::LeftButton, {}, point);
        view.model()->ensureCurrent();
    }
    static QToolButton *buttonNamed(QWidget &root, const QString &name)
    {
        // Hidden buttons are passed over, so a button that exists but isn't shown counts as
        // absent. The null result for no match lets callers poll with QTRY_VERIFY until the row's
        // widgets have been laid.
        for (QToolButton *button : root.findChildren<QToolButton *>()) {
            if (button->accessibleName() == name && button->isVisible())
                return button;
        }
        return nullptr;
    }
};

void BinderViewTest::rowsFollowTheSortOrder_data()
{
    // Expected rows are written as title@depth, with folders in brackets: [Chapters]@1 is a folder
    // inside Drafts and Ch 1@2 a note inside that. Only folders and notes appear in this form;
    // header, tag and Trash rows are left out of it.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("expected");
    // Folders never move; each group of notes is sorted on its own.
    const auto rows = [](QStringList drafts, QStringList roots) {
        return QStringList{QStringLiteral("Pinned@0"), QStringLiteral("[Drafts]@0")} + drafts
               + QStringList{QStringLiteral("[Chapters]@1"), QStringLiteral("Ch 1@2"), QStringLiteral("[Archive]@0"),
                             QStringLiteral("[Empty]@0")}
               + roots;
    };
    const QStringList custom = rows({"Gamma@1", "Beta@1", "alpha@1"}, {"Root B@0", "Root A@0"});
    QTest::newRow("Custom") << "Custom" << custom;
    // "Name" and the lower-case "custom" aren't stored values the sort knows, and both must give
    // the custom order. Matching a stored value is therefore exact, letter case included.
    QTest::newRow("unknown value") << "Name" << custom;
    QTest::newRow("lower-case custom") << "custom" << custom;
    QTest::newRow("Recent") << "Recent" << rows({"Beta@1", "Gamma@1", "alpha@1"}, {"Root A@0", "Root B@0"});
    QTest::newRow("Oldest") << "Oldest" << rows({"alpha@1", "Gamma@1", "Beta@1"}, {"Root B@0", "Root A@0"});
    // The lower-case alpha guards against a plain character comparison: "B" is 66 and "a" is 97,
    // so that would list Beta, Gamma, alpha. The expected alpha, Beta, Gamma needs an order that
    // disregards case.
    QTest::newRow("A to Z") << QStringLiteral("A \u2192 Z") << rows({"alpha@1", "Beta@1", "Gamma@1"}, {"Root A@0", "Root B@0"});
    QTest::newRow("Z to A") << QStringLiteral("Z \u2192 A") << rows({"Gamma@1", "Beta@1", "alpha@1"}, {"Root B@0", "Root A@0"});
    // The fixture's creation dates run opposite to its modification dates, so newest created gives
    // alpha, Gamma, Beta where Recent gives Beta, Gamma, alpha. A sort that read the wrong date
    // would fail both rows.
    QTest::newRow("Created newest") << "Created (Newest)" << rows({"alpha@1", "Gamma@1", "Beta@1"}, {"Root B@0", "Root A@0"});
    QTest::newRow("Created oldest") << "Created (Oldest)" << rows({"Beta@1", "Gamma@1", "alpha@1"}, {"Root A@0", "Root B@0"});
}

void BinderViewTest::rowsFollowTheSortOrder()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, expected);
    BinderTestProject project;
    BinderListModel model(&project.state());
    // The tester listens to the model's signals and fails the test on any inconsistent insert,
    // removal or index, so the model's change notifications are checked along with its final
    // content.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    UserDefaults::standard().setString(BinderSortOrders::preferenceKey, stored);
    QCOMPARE(BinderTestProject::outline(model), expected);

    // Taken a row per turn, the rows sorted a part at a time, they end the same.
    BinderListModel streamed(&project.state());
    QAbstractItemModelTester streamedTester(&streamed, QAbstractItemModelTester::FailureReportingMode::QtTest);
    streamed.setRowsPerSliceForTesting(1);
    const QSet<UuidKey> expanded = project.state().expandedFolderIDs();
    // With every folder closed and the model brought up to date, the five rows under Drafts (three
    // notes, Chapters and Ch 1) are missing. Opening the folders again makes exactly those rows
    // stream in, which gives the counter below something to count.
    project.state().setExpandedFolderIDs({});
    streamed.ensureCurrent();
    int parts = 0;
    connect(&streamed, &QAbstractItemModel::rowsInserted, this, [&parts] { ++parts; });
    project.state().setExpandedFolderIDs(expanded);
    // Right after the state changes no row is arriving yet, so waiting for rowsArriving to be
    // false would pass before the rebuild had begun. Asking for at least one insert as well makes
    // the wait cover the whole stream.
    QTRY_VERIFY(parts > 0 && !streamed.rowsArriving());
    // More than three separate inserts shows that the rows really came in slices; a model that put
    // all five in at once would report one and still end with the right outline.
    QVERIFY2(parts > 3, qPrintable(QString::number(parts)));
    QCOMPARE(BinderTestProject::outline(streamed), expected);
}

void BinderViewTest::rowsCarryIconsCountsChevronsAndHighlights()
{
    BinderTestProject project;
    BinderListModel model(&project.state());
    model.ensureCurrent();
    // The project's own row comes first, ahead of pinned rows and folders, and is the selected one
    // while neither a folder nor a note is selected.
    const BinderListRow &root = model.row(0);
    QCOMPARE(root.kind, Kind::projectRoot);
    QCOMPARE(root.title, QStringLiteral("Novel"));
    QCOMPARE(root.fallbackSymbol, QStringLiteral("archivebox.fill"));
    QVERIFY(root.isSelected);

    const BinderListRow &archive = model.row(BinderTestProject::rowOf(model, Kind::folder, QStringLiteral("Archive")));
    // The pinned note still lies in Archive and counts there.
    QCOMPARE(archive.noteCount, 2);
    // A chevron means the folder has something to show, whether it is open or closed: Archive is
    // closed and has one, while Empty, which holds nothing, has none.
    QVERIFY(archive.hasChevron);
    QVERIFY(!archive.isExpanded);
    QCOMPARE(archive.depthOffset, 1);
    const BinderListRow &empty = model.row(BinderTestProject::rowOf(model, Kind::folder, QStringLiteral("Empty")));
    QVERIFY(!empty.hasChevron);
    QCOMPARE(empty.noteCount, 0);
    const BinderListRow &pinned = model.row(BinderTestProject::rowOf(model, Kind::note, QStringLiteral("Pinned")));
    QVERIFY(pinned.isPinned);
    QCOMPARE(pinned.fallbackSymbol, QStringLiteral("doc.text"));

    // Icons line up: an empty folder's icon stands where a chevron folder's does,
    // a note's icon where a folder's at the same depth; with a project, depth 0
    // starts one level (14) in.
    const QRect item(0, 0, 280, BinderRowDelegate::outlineRowHeight);
    QCOMPARE(BinderRowDelegate::iconRect(item, empty).left(), BinderRowDelegate::iconRect(item, archive).left());
    BinderListRow topNote = pinned;
    QCOMPARE(BinderRowDelegate::iconRect(item, topNote).left(), BinderRowDelegate::iconRect(item, archive).left());
    // Measured from the left edge of the row's background, a depth 0 chevron starts at 8 + 14 =
    // 22, the 14 being the one level that rows sit in below a project row.
    QCOMPARE(BinderRowDelegate::chevronRect(item, archive).left() - BinderRowDelegate::backgroundRect(item, Kind::folder).left(),
             8 + 14);

    // A folder is highlighted only while none of its notes is selected.
    project.state().selectFolder(project.drafts.id);
    model.ensureCurrent();
    QVERIFY(model.row(BinderTestProject::rowOf(model, Kind::folder, QStringLiteral("Drafts"))).isSelected);
    QVERIFY(!model.row(0).isSelected);
    project.state().selectNote(project.beta.id);
    model.ensureCurrent();
    QVERIFY(!model.row(BinderTestProject::rowOf(model, Kind::folder, QStringLiteral("Drafts"))).isSelected);
    QVERIFY(model.row(BinderTestProject::rowOf(model, Kind::note, QStringLiteral("Beta"))).isSelected);
    QVERIFY(!model.row(0).isSelected);

    // A rich title gives the row its text and its icon colour.
    QTextDocument rich;
    QTextCursor cursor(&rich);
    QTextCharFormat red;
    red.setForeground(QColor(Qt::red));
    cursor.insertText(QStringLiteral("  Rich Beta "), red);
    project.state().updateNoteBinderTitle(project.beta.id, QStringLiteral("Rich Beta"), QuillsteadRTF::data(rich));
    model.ensureCurrent();
    const BinderListRow &beta = model.row(BinderTestProject::rowOf(model, Kind::note, QStringLiteral("Rich Beta")));
    QCOMPARE(beta.titleColor, QColor(Qt::red));
}

void BinderViewTest::clicksSelectExpandAndFilter()
{
    BinderTestProject project;
    BinderView view(&project.state(), nullptr, false);
    QVERIFY(showAtPaneSize(view));
    BinderListModel &model = *view.model();

    click(view, rowCenter(view, BinderTestProject::rowOf(model, Kind::note, QStringLiteral("Gamma"))));
    QCOMPARE(project.state().selectedNoteID(), std::optional<QUuid>(project.gamma.id));

    // A click in the middle of a folder's row selects the folder, clears the note selection and
    // leaves the folder closed. Opening it is kept for the chevron, tested next on the same row.
    click(view, rowCenter(view, BinderTestProject::rowOf(model, Kind::folder, QStringLiteral("Archive"))));
    QCOMPARE(project.state().selectedFolderID(), std::optional<QUuid>(project.archive.id));
    QCOMPARE(project.state().selectedNoteID(), std::nullopt);
    QVERIFY(!project.state().expandedFolderIDs().contains(project.archive.id));

    const int archiveRow = BinderTestProject::rowOf(model, Kind::folder, QStringLiteral("Archive"));
    const QRect archiveRect = view.listView()->visualRect(model.index(archiveRow));
    // The chevron's place is computed by the delegate from the row's rectangle and data, the same
    // function that is checked for alignment above, so the click follows the layout and not a
    // fixed offset.
    click(view, BinderRowDelegate::chevronRect(archiveRect, model.row(archiveRow)).center());
    QVERIFY(project.state().expandedFolderIDs().contains(project.archive.id));
    QVERIFY(BinderTestProject::outline(model).contains(QStringLiteral("Old@1")));

    click(view, rowCenter(view, 0));
    // No selected folder and no selected note together stand for the project itself, which is why
    // clicking row 0 is checked by an empty selection plus the mark on that row.
    QCOMPARE(project.state().selectedFolderID(), std::nullopt);
    QVERIFY(model.row(0).isSelected);

    click(view, rowCenter(view, BinderTestProject::rowOf(model, Kind::tag, QStringLiteral("idea"))));
    QCOMPARE(project.state().activeTagFilter(), QSet<QString>{QStringLiteral("idea")});
}

void BinderViewTest::tagFilterShowsOnlyMatchingNotes()
{
    BinderTestProject project;
    BinderView view(&project.state(), nullptr, false);
    QVERIFY(showAtPaneSize(view));
    BinderListModel &model = *view.model();

    // The tag is given in capitals on purpose: the notes carry "urgent", and both the filtering of
    // notes and the mark on the tag row have to match regardless of case.
    project.state().toggleTagFilter(QStringLiteral("URGENT"));
    // The banner replaces the project root and the whole tree, pinned rows too.
    QCOMPARE(BinderTestProject::rowOf(model, Kind::projectRoot), -1);
    QCOMPARE(model.row(0).kind, Kind::filterHeader);
    QStringList filtered = BinderTestProject::outline(model);
    // Sorted here because only which notes pass the filter matters; their order is the subject of
    // the sort test. Both stand at depth 0 although Beta lies in Drafts, since a filtered list has
    // no folders.
    filtered.sort();
    QCOMPARE(filtered, (QStringList{QStringLiteral("Beta@0"), QStringLiteral("Root A@0")}));
    // The tag row matches its filter entry whatever the letter case.
    QVERIFY(model.row(BinderTestProject::rowOf(model, Kind::tag, QStringLiteral("urgent"))).isActiveTag);

    // A note has to carry every tag of the filter. "idea" alone matches a note of the fixture, but
    // none has "nothing" as well, so no note is left and a row saying so follows the banner.
    project.state().setActiveTagFilter({QStringLiteral("idea"), QStringLiteral("nothing")});
    model.ensureCurrent();
    QVERIFY(BinderTestProject::outline(model).isEmpty());
    QCOMPARE(model.row(1).kind, Kind::filterEmpty);

    QToolButton *clear = buttonNamed(view, QStringLiteral("Clear"));
    QVERIFY(clear);
    clear->click();
    QVERIFY(project.state().activeTagFilter().isEmpty());
    QCOMPARE(BinderTestProject::rowOf(model, Kind::projectRoot), 0);
    QVERIFY(BinderTestProject::outline(model).contains(QStringLiteral("Pinned@0")));
}

void BinderViewTest::tagsSectionHidesItsRows()
{
    BinderTestProject project;
    BinderView view(&project.state(), nullptr, false);
    QVERIFY(showAtPaneSize(view));
    BinderListModel &model = *view.model();
    model.ensureCurrent();
    QCOMPARE(BinderTestProject::rowOf(model, Kind::tag, QStringLiteral("idea")) > 0, true);

    QToolButton *hide = buttonNamed(view, QStringLiteral("Hide tags from binder"));
    QVERIFY(hide);
    hide->click();
    // The button's choice is kept as a stored preference rather than in the view, so the check
    // reads the stored value first and then the rows that follow from it.
    QCOMPARE(UserDefaults::standard().boolValue(QStringLiteral("settings.binder.tagsVisible")), std::optional<bool>(false));
    model.ensureCurrent();
    QCOMPARE(BinderTestProject::rowOf(model, Kind::tag), -1);
    // Hiding removes the tag rows but keeps the header, because the header carries the button that
    // brings them back; that button changes its name to fit. It may be laid at a later turn, hence
    // the wait.
    QVERIFY(BinderTestProject::rowOf(model, Kind::tagsHeader) > 0);
    QTRY_VERIFY(buttonNamed(view, QStringLiteral("Show tags in binder")));

    // Without any tag there is no Tags section at all.
    project.state().updateNoteTags(project.beta.id, {});
    project.state().updateNoteTags(project.rootA.id, {});
    model.ensureCurrent();
    QCOMPARE(BinderTestProject::rowOf(model, Kind::tagsHeader), -1);
}

void BinderViewTest::trashPutsBackAndEmpties()
{
    BinderTestProject project;
    BinderView view(&project.state(), nullptr, false);
    QVERIFY(showAtPaneSize(view));
    BinderListModel &model = *view.model();
    model.ensureCurrent();
    const int header = BinderTestProject::rowOf(model, Kind::trashHeader);
    // The header counts the trashed notes even while the section is closed, when no row is listed
    // for them.
    QCOMPARE(model.row(header).noteCount, 1);
    QCOMPARE(BinderTestProject::rowOf(model, Kind::trashedNote), -1);

    view.setTrashExpanded(true);
    model.ensureCurrent();
    QCOMPARE(model.row(BinderTestProject::rowOf(model, Kind::trashedNote)).title, QStringLiteral("Trashed"));

    // Rows coming in above the Trash a part at a time leave its rows' widgets as they were.
    const QSet<UuidKey> expanded = project.state().expandedFolderIDs();
    QVERIFY(!expanded.isEmpty());
    project.state().setExpandedFolderIDs({});
    model.ensureCurrent();
    const auto trashWidget = [&] { return view.listView()->indexWidget(model.index(BinderTestProject::rowOf(model, Kind::trashedNote))); };
    // A QPointer turns null when its widget is destroyed. With a plain pointer, a new widget that
    // happened to be made at the freed address would compare equal and hide that the old one was
    // thrown away.
    const QPointer<QWidget> madeBefore = trashWidget();
    QVERIFY(madeBefore);
    const int rowsBefore = model.rowCount();
    model.setRowsPerSliceForTesting(1);
    int parts = 0;
    connect(&model, &QAbstractItemModel::rowsInserted, this, [&parts] { ++parts; });
    project.state().setExpandedFolderIDs(expanded);
    // At least two inserts prove the rows above the Trash came in parts, so the trashed note's row
    // was shifted down more than once while keeping its widget.
    QTRY_VERIFY(parts > 1 && !model.rowsArriving());
    QVERIFY(model.rowCount() > rowsBefore);
    QCOMPARE(trashWidget(), madeBefore.data());

    QToolButton *putBack = buttonNamed(view, QStringLiteral("Put Back Trashed"));
    QVERIFY(putBack);
    putBack->click();
    QCOMPARE(project.state().notesInTrash().size(), 0);
    model.ensureCurrent();
    // An open Trash without notes shows a row saying it is empty in place of the Empty Trash row,
    // so the button can't be pressed when there is nothing to erase.
    QVERIFY(BinderTestProject::rowOf(model, Kind::trashEmpty) > 0);
    QCOMPARE(BinderTestProject::rowOf(model, Kind::emptyTrash), -1);

    project.state().moveNoteToTrash(project.old.id);
    model.ensureCurrent();
    QTRY_VERIFY(buttonNamed(view, QStringLiteral("Empty Trash…")));
    RecordingUserInteraction interaction;
    // The button is looked up again instead of being kept from the wait above, since its widget
    // belongs to a row and may be replaced when rows are rebuilt. No recorded alert means the
    // emptying reported no failure.
    buttonNamed(view, QStringLiteral("Empty Trash…"))->click();
    QTRY_VERIFY(project.state().notesInTrash().isEmpty());
    QVERIFY(interaction.alerts.isEmpty());
}

// A Trash of thousands of notes, opened, lays a Put Back button over the rows
// in view, not over every row (each button placed cost a walk over all of
// them: minutes at 65,000 notes). Scrolled to its end, the last row has its
// button, which puts its note back; a row far from the view still answers
// through accessibility.
void BinderViewTest::aLongTrashHasButtonsOnTheRowsShownOnly()
{
    constexpr int trashed = 3000;
    BinderTestProject project;
    // setNotes replaces the whole list, so the fixture's notes are copied and added to; its own
    // trashed note brings the Trash to 3001.
    QList<NoteRecord> notes = project.state().notes();
    for (int i = 0; i < trashed; ++i)
        notes.append(BinderTestProject::make(QStringLiteral("Gone %1").arg(i), FolderRecord::trashFolderID, 10 + i, 1));
    project.state().setNotes(notes);
    BinderView view(&project.state(), nullptr, false);
    QVERIFY(showAtPaneSize(view));
    BinderListModel &model = *view.model();
    view.setTrashExpanded(true);
    model.ensureCurrent();
    QTRY_VERIFY(!model.rowsArriving());
    const auto putBackButtons = [&view] {
        int count = 0;
        // Every Put Back button under the list is counted, hidden ones too, because the cost being
        // limited is that of widgets existing at all and not only of those seen.
        for (const QToolButton *button : view.listView()->findChildren<QToolButton *>())
            count += button->accessibleName().startsWith(QLatin1String("Put Back")) ? 1 : 0;
        return count;
    };
    const int firstTrashed = BinderTestProject::rowOf(model, Kind::trashedNote);
    QVERIFY(firstTrashed > 0);
    QCOMPARE(model.rowCount() - firstTrashed >= trashed, true);
    QVERIFY2(putBackButtons() < 200, qPrintable(QString::number(putBackButtons())));

    int last = model.rowCount() - 1;
    // Rows such as Empty Trash may follow the notes, so the walk goes up from the end to the last
    // trashed note. It ends because a trashed note's row was found above.
    while (model.row(last).kind != Kind::trashedNote)
        --last;
    const QString lastTitle = model.row(last).title;
    view.listView()->scrollToBottom();
    QTRY_VERIFY(buttonNamed(view, QStringLiteral("Put Back ") + lastTitle));
    // After the jump to the end there may be buttons from both places visited, so the limit is
    // doubled, yet still far below one for each of the 3001 notes.
    QVERIFY(putBackButtons() < 400);
    buttonNamed(view, QStringLiteral("Put Back ") + lastTitle)->click();
    // Of 3001 trashed notes one was put back, which leaves 3000, the value of trashed.
    QCOMPARE(project.state().notesInTrash().size(), trashed);

    // A row out of view, reached by a screen reader, gets its button there and then.
    view.listView()->scrollToTop();
    model.ensureCurrent();
    // Half of 3000 rows below the first trashed one, so the row is out of view from the top. It
    // must have no widget before the accessibility query; otherwise the check that asking for it
    // creates one would prove nothing.
    const int far = BinderTestProject::rowOf(model, Kind::trashedNote) + trashed / 2;
    QVERIFY(!view.listView()->indexWidget(model.index(far)));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view.listView());
    QVERIFY(list);
    QAccessibleInterface *row = list->child(far);
    QVERIFY(row && row->object());
    QCOMPARE(view.listView()->indexWidget(model.index(far)), row->object());
}

namespace {

QStringList filesInUserTrash()
{
    // On Linux desktops this is where trashed files are kept, under the user's data folder. A
    // missing folder gives an empty list, so the count starts at 0 before anything has been
    // trashed.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files"))
        .entryList(QDir::Files);
}

} // namespace

// Emptying a Trash of hundreds of notes through its button leaves the window
// answering: the event loop turns all through it, and between two turns only
// the few copies waiting for the emptying's thread reach the user's Trash.
// Done at once, it held the window to the last note (minutes at 65,000). A
// second click while it runs starts nothing more; a note put back through its
// button meanwhile stays, whatever its turn.
void BinderViewTest::aLongTrashEmptiesWhileTheWindowAnswers()
{
    constexpr int trashed = 300;
    BinderTestProject project;
    AppState &state = project.state();
    QList<NoteRecord> notes = state.notes();
    for (int i = 0; i < trashed; ++i)
        notes.append(BinderTestProject::make(QStringLiteral("Gone %1").arg(i), FolderRecord::trashFolderID, 10 + i, 1));
    // Listed last in the Trash, by its date, and handed over last.
    const NoteRecord kept = BinderTestProject::make(QStringLiteral("Kept"), FolderRecord::trashFolderID, 2, 1);
    notes.append(kept);
    state.setNotes(notes);
    // With the fixture's own trashed note, all but the one put back go.
    const qsizetype remaining = notes.size() - trashed - 1;
    BinderView view(&state, nullptr, false);
    QVERIFY(showAtPaneSize(view));
    view.setTrashExpanded(true);
    BinderListModel &model = *view.model();
    model.ensureCurrent();
    QTRY_VERIFY(!model.rowsArriving());
    view.listView()->scrollToBottom();
    const QString putBackKept = QStringLiteral("Put Back ") + kept.titleForList();
    // Both buttons have to exist before the emptying starts: the view is scrolled to the end
    // because Put Back buttons are only laid for rows near the view, and Kept is the last of them.
    QTRY_VERIFY(buttonNamed(view, QStringLiteral("Empty Trash…")) && buttonNamed(view, putBackKept));
    RecordingUserInteraction interaction;
    // Counts are taken against this starting figure, since the folder may already hold files from
    // emptyings in other tests.
    const qsizetype filesBefore = filesInUserTrash().size();

    int turns = 0;
    qsizetype files = filesBefore;
    qsizetype mostInOneTurn = 0;
    bool putBack = false;
    QTimer turn;
    // An interval of 0 makes the timer fire whenever the event loop comes round, so its ticks
    // count the loop's turns. If the emptying blocked the loop, hardly any ticks would be seen and
    // many files would appear between two of them.
    turn.setInterval(0);
    connect(&turn, &QTimer::timeout, this, [&] {
        ++turns;
        const qsizetype now = filesInUserTrash().size();
        mostInOneTurn = std::max(mostInOneTurn, now - files);
        files = now;
        // Waiting for the first file proves the emptying is under way when Kept is put back. If
        // its button is missing for a moment while rows change, the flag stays false and the next
        // turn tries again.
        if (!putBack && files > filesBefore) {
            if (QToolButton *button = buttonNamed(view, putBackKept)) {
                button->click();
                putBack = true;
            }
        }
    });
    QSignalSpy finished(&state, &AppState::trashEmptyingFinished);
    turn.start();
    buttonNamed(view, QStringLiteral("Empty Trash…"))->click();
    QVERIFY(state.isEmptyingTrash());
    // Pressed in the same turn as the first click, before the event loop has run, so the first
    // emptying is certain to be unfinished.
    buttonNamed(view, QStringLiteral("Empty Trash…"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 120'000);
    turn.stop();

    // The signal's first argument is the error text, and an empty one means that every note handed
    // over was dealt with.
    QCOMPARE(finished.first().first().toString(), QString());
    QVERIFY(interaction.alerts.isEmpty());
    QVERIFY(putBack);
    QVERIFY(state.notesInTrash().isEmpty());
    QCOMPARE(state.notes().size(), remaining);
    QVERIFY(std::any_of(state.notes().cbegin(), state.notes().cend(), [&](const NoteRecord &note) { return note.id == kept.id; }));
    QCOMPARE(filesInUserTrash().size() - filesBefore, trashed + 1);
    // 300 / 64 is 4 in whole numbers, so at least five turns are required. Together with the next
    // check, at most 64 new files in one turn, this fails if the work is done in one go.
    QVERIFY2(turns > trashed / 64, qPrintable(QString::number(turns)));
    QVERIFY2(mostInOneTurn <= 64, qPrintable(QString::number(mostInOneTurn)));
    // Counted once more at the end, because a second emptying started by the second click would
    // announce its own finish.
    QCOMPARE(finished.size(), 1);
}

// The arrow keys reach a trashed note's row; Return puts it back. Space on
// the Empty Trash row empties it, as its button does.
void BinderViewTest::trashByKeyboard()
{
    BinderTestProject project;
    BinderView view(&project.state(), nullptr, false);
    QVERIFY(showAtPaneSize(view));
    QVERIFY(QTest::qWaitForWindowActive(&view));
    BinderListModel &model = *view.model();
    view.setTrashExpanded(true);
    model.ensureCurrent();
    BinderListView *list = view.listView();
    list->setFocus();
    list->setCurrentIndex(model.index(BinderTestProject::rowOf(model, Kind::trashHeader)));
    // The trashed note's row stands directly below the header, so one press of Down is enough. Key
    // handling is tested from the list itself, not from the button laid over the row.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentIndex().row(), BinderTestProject::rowOf(model, Kind::trashedNote));
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_COMPARE(project.state().notesInTrash().size(), 0);

    project.state().moveNoteToTrash(project.old.id);
    model.ensureCurrent();
    // The row's widget is waited for, and the row looked up again afterwards, because moving the
    // note to the Trash rebuilt the rows and the earlier position no longer holds.
    QTRY_VERIFY(list->indexWidget(model.index(BinderTestProject::rowOf(model, Kind::emptyTrash))));
    RecordingUserInteraction interaction;
    list->setCurrentIndex(model.index(BinderTestProject::rowOf(model, Kind::emptyTrash)));
    QTest::keyClick(list, Qt::Key_Space);
    QTRY_VERIFY(project.state().notesInTrash().isEmpty());
}

void BinderViewTest::failedEmptyTrashIsShown()
{
    BinderTestProject project;
    BinderView view(&project.state(), nullptr, false);
    QVERIFY(showAtPaneSize(view));
    view.setTrashExpanded(true);
    view.model()->ensureCurrent();
    // A folder where the note's file must go: it cannot be written.
    const std::optional<QString> staging = FileLocations::privateTemporaryDirectory();
    QVERIFY(staging);
    // This must match the name the emptying gives the note's file: title, a dash and the first
    // eight digits of its id in capitals. An id beginning 3f2a9c10 gives Trashed-3F2A9C10.rtf.
    const QString blocked = *staging + QStringLiteral("/Trashed-")
                            + project.trashed.id.toString(QUuid::WithoutBraces).left(8).toUpper() + QStringLiteral(".rtf");
    // mkpath makes the file's name a folder, with another folder inside so that it isn't empty and
    // can't simply be replaced by a file.
    QVERIFY(QDir().mkpath(blocked + QStringLiteral("/blocker")));

    RecordingUserInteraction interaction;
    QTRY_VERIFY(buttonNamed(view, QStringLiteral("Empty Trash…")));
    buttonNamed(view, QStringLiteral("Empty Trash…"))->click();
    QTRY_COMPARE(interaction.alerts.size(), 1);
    QCOMPARE(interaction.alerts.first().title, QStringLiteral("Could Not Empty Trash"));
    QVERIFY(interaction.alerts.first().message.contains(QStringLiteral("Trashed-")));
    // The note stays in the Trash when its file couldn't be written, so a failed emptying loses
    // nothing. The blocking folder is removed afterwards so that it can't disturb later runs.
    QCOMPARE(project.state().notesInTrash().size(), 1);
    QVERIFY(QDir(blocked).removeRecursively());
}

namespace {

// The list's child named `name`, and within it the child named `inner`.
QAccessibleInterface *accessibleChild(QAccessibleInterface *parent, const QString &name)
{
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        QAccessibleInterface *child = parent->child(i);
        if (child && child->text(QAccessible::Name) == name) {
            // The tree must agree with itself in both directions: the child's index and parent
            // have to lead back here. A mismatch returns null, which makes the caller's check
            // fail. A null parent also gives null, so lookups can be chained.
            if (parent->indexOfChild(child) != i || child->parent() != parent)
                return nullptr;
            return child;
        }
    }
    return nullptr;
}

} // namespace

// Every row is an item of the binder list that a screen reader can act on:
// painted rows through the pointer's actions, rows of widgets through their
// own buttons, and the line naming a row once it is open.
void BinderViewTest::rowsAndTheirButtonsWorkThroughAccessibility()
{
    BinderTestProject project;
    BinderView view(&project.state(), nullptr, false);
    QVERIFY(showAtPaneSize(view));
    view.setTrashExpanded(true);
    view.model()->ensureCurrent();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view.listView());
    QCOMPARE(list->role(), QAccessible::List);
    // While no row is being named, the list's accessible children are the model's rows one for
    // one. Later in the test the name editor is added after them.
    QCOMPARE(list->childCount(), view.model()->rowCount());

    QAccessibleInterface *beta = accessibleChild(list, QStringLiteral("Beta"));
    QVERIFY(beta);
    QCOMPARE(beta->role(), QAccessible::ListItem);
    QCOMPARE(beta->rect().center(), view.listView()->viewport()->mapToGlobal(
                                        view.listView()->visualRect(view.model()->index(
                                            BinderTestProject::rowOf(*view.model(), Kind::note, QStringLiteral("Beta")))).center()));
    beta->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(project.state().selectedNoteID(), std::optional<QUuid>(project.beta.id));
    QTRY_VERIFY(beta->state().selected);

    QAccessibleInterface *drafts = accessibleChild(list, QStringLiteral("Drafts"));
    QVERIFY(drafts && drafts->state().expanded);
    // Closing Drafts also takes Beta's row out of the list. The same interface is used for the
    // menu afterwards, so it has to go on standing for the Drafts row after the rows have changed.
    drafts->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!project.state().expandedFolderIDs().contains(project.drafts.id));
    drafts->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QMenu *menu = nullptr;
    // The menu may open at a later turn, so it is polled for. It has to be closed before going on,
    // since an open popup would take the keys and clicks meant for the list.
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    menu->close();

    // Put Back is a button of the trashed note's item.
    QAccessibleInterface *trashed = accessibleChild(list, QStringLiteral("Trashed"));
    QVERIFY(trashed);
    QAccessibleInterface *putBack = accessibleChild(trashed, QStringLiteral("Put Back Trashed"));
    QVERIFY(putBack);
    QCOMPARE(putBack->role(), QAccessible::Button);
    putBack->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(project.state().notesInTrash().isEmpty());
    view.model()->ensureCurrent();
    QVERIFY(accessibleChild(list, QStringLiteral("Trash is empty")));

    // F2 opens the line naming the selected note; it is among the list's items.
    drafts->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.listView()->setFocus();
    QTest::keyClick(view.listView(), Qt::Key_F2);
    QTRY_VERIFY(view.rowNameEditor() && view.rowNameEditor()->isVisible());
    QAccessibleInterface *line = QAccessible::queryAccessibleInterface(view.rowNameEditor());
    // An index at or past the row count shows that the editor comes after all rows, so row numbers
    // and child numbers stay the same while a name is being edited.
    QVERIFY(list->indexOfChild(line) >= view.model()->rowCount());
    QCOMPARE(line->text(QAccessible::Name), QStringLiteral("Note name"));
}

void BinderViewTest::tagPromptStoresTrimmedTag()
{
    BinderTestProject project;
    BinderView view(&project.state(), nullptr, false);
    // The runner stands in for the dialog and returns what the dialog would: the trimmed text, or
    // nothing for a cancel. The test changes this variable between requests to pick the next
    // answer.
    std::optional<QString> answer = QStringLiteral("  draft  ");
    int prompts = 0;
    view.setTagPromptRunner([&](QWidget *) {
        ++prompts;
        return answer ? std::optional<QString>(answer->trimmed()) : std::nullopt;
    });

    view.setPendingTagTarget(BinderIconEditTarget::note(project.alpha.id));
    QTRY_COMPARE(prompts, 1);
    // The pending target is cleared once it has been served. Left in place, setting the same note
    // again would be no change, and the second request below would not prompt.
    QCOMPARE(view.pendingTagTarget(), std::nullopt);
    QCOMPARE(AppStateTest::findNote(project.state(), project.alpha.id)->tags, QStringList{QStringLiteral("draft")});

    // The same request again prompts again; a cancel stores nothing.
    answer.reset();
    view.setPendingTagTarget(BinderIconEditTarget::note(project.alpha.id));
    QTRY_COMPARE(prompts, 2);
    QCOMPARE(AppStateTest::findNote(project.state(), project.alpha.id)->tags, QStringList{QStringLiteral("draft")});

    answer = QStringLiteral("Keep");
    view.setPendingTagTarget(BinderIconEditTarget::folder(project.archive.id));
    QTRY_COMPARE(prompts, 3);
    QCOMPARE(AppStateTest::findFolder(project.state(), project.archive.id)->tags, QStringList{QStringLiteral("Keep")});

    // The row's menu asks through the same path, after selecting the row.
    answer = QStringLiteral("later");
    // The caller owns the menu it gets back. The "Tags" entry is a submenu whose first action asks
    // for a new tag; triggering it selects Gamma and then goes through the same pending target.
    std::unique_ptr<QMenu> menu(view.contextMenuForRow(BinderTestProject::rowOf(*view.model(), Kind::note, QStringLiteral("Gamma"))));
    QVERIFY(menu);
    for (QAction *action : menu->actions()) {
        if (action->text() == QStringLiteral("Tags"))
            action->menu()->actions().first()->trigger();
    }
    QCOMPARE(project.state().selectedNoteID(), std::optional<QUuid>(project.gamma.id));
    QTRY_COMPARE(prompts, 4);
    QCOMPARE(AppStateTest::findNote(project.state(), project.gamma.id)->tags, QStringList{QStringLiteral("later")});
    // The Trash header has no menu, and a null result is how the view says so.
    QVERIFY(!view.contextMenuForRow(BinderTestProject::rowOf(*view.model(), Kind::trashHeader)));
}

void BinderViewTest::tagPromptDialogAnswers()
{
    const auto answer = [](const QString &typed, const QString &button) -> std::optional<QString> {
        BinderTagPrompt prompt;
        prompt.show();
        // The dialog is shown without a loop of its own, so typing and pressing a button happen in
        // sequence here. It lives on the stack and can still be asked for its answer after it has
        // closed.
        QTest::keyClicks(prompt.field(), typed);
        for (QPushButton *pushButton : prompt.findChildren<QPushButton *>()) {
            if (pushButton->text() == button)
                pushButton->click();
        }
        return prompt.enteredTag();
    };
    QCOMPARE(answer(QStringLiteral("  word  "), QStringLiteral("Add")), std::optional<QString>(QStringLiteral("word")));
    // Text of blanks only counts as no tag, the same result as Cancel, so an empty tag can never
    // be stored.
    QCOMPARE(answer(QStringLiteral("   "), QStringLiteral("Add")), std::nullopt);
    QCOMPARE(answer(QStringLiteral("word"), QStringLiteral("Cancel")), std::nullopt);
    // "Add" comes first.
    BinderTagPrompt prompt;
    QCOMPARE(prompt.field()->placeholderText(), QStringLiteral("Tag"));
    QCOMPARE(prompt.field()->size(), QSize(220, 24));
    const QList<QPushButton *> buttons = prompt.findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 2);
    // Children are found in the order they were made, so this fixes the order of the two buttons.
    // Add being the default is what lets Return in the field accept the tag.
    QCOMPARE(buttons.first()->text(), QStringLiteral("Add"));
    QVERIFY(buttons.first()->isDefault());
}

// The tag prompt asked for while an alert is up waits for it, as a second
// alert would, instead of opening over it; it then comes in front with the
// keyboard in its field, and the keyboard goes back once it is answered.
void BinderViewTest::tagPromptWaitsForAnAlertUp()
{
    QWidget window;
    auto *field = new QLineEdit(&window);
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());

    DialogUserInteraction dialogs;
    dialogs.setFallbackParent(&window);
    std::optional<QString> tag;
    bool tagAnswered = false;
    // Both calls are queued from within one turn of the event loop. The first shows the alert,
    // whose own loop then delivers the second, so the prompt is asked for exactly while the alert
    // is up.
    QTimer::singleShot(0, &window, [&] {
        QMetaObject::invokeMethod(&window, [&] { dialogs.showAlert({QStringLiteral("Up First"), QStringLiteral("An alert.")}); },
                                  Qt::QueuedConnection);
        QMetaObject::invokeMethod(&window, [&] {
            tag = BinderTagPrompt::run(&window);
            tagAnswered = true;
        }, Qt::QueuedConnection);
    });
    const auto shownPrompt = [] {
        for (QWidget *each : QApplication::topLevelWidgets()) {
            if (auto *prompt = qobject_cast<BinderTagPrompt *>(each); prompt && prompt->isVisible())
                return prompt;
        }
        return static_cast<BinderTagPrompt *>(nullptr);
    };
    // Driven from inside the dialogs' own loops: what was in front as each
    // held the keyboard, then the keys that answered it.
    bool promptOverTheAlert = false;
    bool alertAnswered = false;
    bool promptHadTheKeyboard = false;
    int alertTicks = 0;
    int stalled = 0;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, &window, [&] {
        // Looked at on every tick and before anything is answered, so even a prompt that showed
        // over the alert for a moment between two ticks' actions is noted.
        for (QWidget *each : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox *>(each) && each->isVisible() && shownPrompt())
                promptOverTheAlert = true;
        }
        // A fault fails rather than hangs: whatever is up is answered after a while.
        if (++stalled > 500) {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
            return;
        }
        auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The alert is only answered once it is the active window and holds the keyboard focus, so
        // Return reaches it the way a user's key would.
        if (!alertAnswered && alert && alert->isActiveWindow() && QApplication::focusWidget()
            && QApplication::focusWidget()->window() == alert) {
            // A few turns, for the prompt asked for meanwhile to show if it would.
            if (++alertTicks < 10)
                return;
            alertAnswered = true;
            stalled = 0;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            return;
        }
        BinderTagPrompt *prompt = shownPrompt();
        // The prompt has to come up active with the focus already in its field. The test never
        // sets the focus itself, so a prompt that came up without the keyboard ends in the stalled
        // branch above.
        if (alertAnswered && prompt && prompt->isActiveWindow() && QApplication::focusWidget() == prompt->field()) {
            promptHadTheKeyboard = true;
            stalled = 0;
            QTest::keyClicks(prompt->field(), QStringLiteral("later"));
            QTest::keyClick(prompt->field(), Qt::Key_Return);
        }
    });
    driver.start();
    QTRY_VERIFY_WITH_TIMEOUT(tagAnswered, 20000);
    driver.stop();
    QVERIFY(alertAnswered);
    QVERIFY(!promptOverTheAlert);
    QVERIFY(promptHadTheKeyboard);
    QCOMPARE(tag, std::optional<QString>(QStringLiteral("later")));
    QTRY_VERIFY(window.isActiveWindow() && field->hasFocus());
}

void BinderViewTest::rendersNestedFoldersPinsTagsAndTrash()
{
    BinderTestProject project;
    project.state().togglePinFolder(project.archive.id);
    project.state().updateNoteIcon(project.gamma.id, QStringLiteral("emoji:\u2728"));
    project.state().updateNoteIcon(project.alpha.id, QStringLiteral("text:A1"));
    project.state().setTagColorHexes({{QStringLiteral("idea"), QStringLiteral("#33AA55")}});
    project.state().selectNote(project.beta.id);
    // Switched on and straight off again, so the view is drawn without a filter but from a state
    // that has had one.
    project.state().toggleTagFilter(QStringLiteral("idea"));
    project.state().toggleTagFilter(QStringLiteral("idea"));
    QuillsteadProjectSearchModel search;
    BinderView view(&project.state(), &search, true);
    view.setTrashExpanded(true);
    view.resize(300, 820);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.model()->ensureCurrent();
    QTRY_VERIFY(buttonNamed(view, QStringLiteral("Empty Trash…")));
    // The picture is written for a person to look at; the test itself only requires that the view
    // can be drawn and the file exists.
    const QString path = renderToPng(&view, QStringLiteral("binder"));
    QVERIFY(QFile::exists(path));
}

// After a move or a tag, which rebuild the rows, the list's current row (the
// Menu key's and the screen reader's) is still the note acted on.
// An edit of one note re-places that note's row alone: after each kind, the
// rows are those a binder built afresh lists, the row at the top of the view
// stays where it is on screen, and the selected note stays selected and
// current, while rows come, go and move above it. The rows come whole in
// one turn, or a part at a time as a loaded machine or a long project has
// them: there a row moved up must not push every row after it off.
void BinderViewTest::oneNoteEditsKeepThePlaceAndTheSelection_data()
{
    QTest::addColumn<qsizetype>("rowsPerSlice");
    // 0 means no limit, so a rebuild puts in all its rows in one turn; 20 makes the same edits
    // arrive over several turns.
    QTest::newRow("whole") << qsizetype(0);
    QTest::newRow("a part at a time") << qsizetype(20);
}

void BinderViewTest::oneNoteEditsKeepThePlaceAndTheSelection()
{
    QFETCH(qsizetype, rowsPerSlice);
    BinderTestProject project;
    AppState &state = project.state();
    QList<NoteRecord> notes = state.notes();
    // Dates fall by one for every three notes, so Draft 0, 1 and 2 share 100 and Draft 149 has 51.
    // With equal dates, an edit that re-places a note has to settle ties exactly as a full build
    // does.
    for (int i = 0; i < 150; ++i)
        notes.append(BinderTestProject::make(QStringLiteral("Draft %1").arg(i), project.drafts.id, 100 - i / 3, 1,
                                             {QStringLiteral("t%1").arg(i % 4)}));
    state.setNotes(notes);
    const auto idOf = [&state](const QString &title) {
        for (const NoteRecord &note : state.notes()) {
            if (note.title == title)
                return QUuid(note.id);
        }
        return QUuid();
    };
    BinderView view(&state, nullptr, false);
    QVERIFY(showAtPaneSize(view));
    view.setTrashExpanded(true);
    BinderListModel &model = *view.model();
    const QUuid selected = idOf(QStringLiteral("Draft 110"));
    state.selectNote(selected);
    model.ensureCurrent();
    QTRY_VERIFY(!model.rowsArriving());
    BinderListView &list = *view.listView();
    // Draft 100 is put at the top of the view with the selected Draft 110 a little below. The
    // edits concern Drafts 20 to 60, which lie above, so every change happens out of sight.
    list.scrollTo(model.index(BinderTestProject::rowOf(model, Kind::note, QStringLiteral("Draft 100"))),
                  QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    // Holds both which row is at the top and its pixel position, so a view that kept the row but
    // shifted by a few pixels is caught as well.
    const auto topRow = [&] {
        const QModelIndex top = list.indexAt(QPoint(10, 2));
        return std::pair(model.row(top.row()).id, list.visualRect(top).top());
    };
    const auto placeOnScreen = topRow();
    QCOMPARE(model.row(list.indexAt(QPoint(10, 2)).row()).title, QStringLiteral("Draft 100"));
    // Set only after the first load, so the slice size affects the rebuilds that the edits cause
    // and not the opening of the view.
    model.setRowsPerSliceForTesting(rowsPerSlice);

    // The steps run in this order on one state and build on each other: "erased" needs Draft 40 to
    // be in the Trash already. Ids are looked up when a step runs, so Draft 30 can't be found by
    // its old title after its rename.
    const QList<std::pair<QString, std::function<void()>>> edits{
        {u"tag added above"_qs, [&] { state.updateNoteTags(idOf(u"Draft 20"_qs), {u"zeta"_qs}); }},
        {u"renamed above"_qs, [&] { state.updateNoteBinderTitle(idOf(u"Draft 30"_qs), u"Draft 30 renamed"_qs, std::nullopt); }},
        {u"to the Trash from above"_qs, [&] { state.moveNoteToTrash(idOf(u"Draft 40"_qs)); }},
        {u"pinned from above"_qs, [&] { state.togglePinNote(idOf(u"Draft 50"_qs)); }},
        {u"put back"_qs, [&] { state.restoreNoteFromTrash(project.trashed.id); }},
        {u"erased"_qs, [&] { state.eraseNotePermanently(idOf(u"Draft 40"_qs)); }},
        {u"moved from above to a closed folder"_qs, [&] { state.moveNote(idOf(u"Draft 60"_qs), project.archive.id, std::nullopt); }},
    };
    for (const auto &[name, edit] : edits) {
        edit();
        BinderListModel fresh(&state);
        // The view's Trash is open, so the comparison model's must be too, or its rows would lack
        // the trashed notes and never be equal.
        fresh.setTrashExpanded(true);
        // The binder takes the change at a coming turn, as the window does.
        QTRY_VERIFY2(!model.rowsArriving() && model.rows() == fresh.rows(), qPrintable(name));
        // The list lays its rows out again at a later turn; a loaded machine may take more than one.
        QTRY_VERIFY2(topRow() == placeOnScreen, qPrintable(name));
        QCOMPARE(state.selectedNoteID(), std::optional<QUuid>(selected));
        const int selectedRow = BinderTestProject::rowOf(model, Kind::note, QStringLiteral("Draft 110"));
        QVERIFY2(model.row(selectedRow).isSelected, qPrintable(name));
        QCOMPARE(list.currentIndex().row(), selectedRow);
    }
}

void BinderViewTest::keyboardStaysOnTheRowActedOn()
{
    BinderTestProject project;
    BinderView view(&project.state(), nullptr, false);
    QVERIFY(showAtPaneSize(view));
    BinderListModel &model = *view.model();
    const auto currentTitle = [&view, &model] { return model.row(view.listView()->currentIndex().row()).title; };
    const int archiveRow = BinderTestProject::rowOf(model, Kind::folder, QStringLiteral("Archive"));
    // Archive is opened first so that Gamma still has a row after it is moved there; in a closed
    // folder there would be none for the keyboard to stay on.
    click(view, BinderRowDelegate::chevronRect(view.listView()->visualRect(model.index(archiveRow)), model.row(archiveRow)).center());
    QVERIFY(project.state().expandedFolderIDs().contains(project.archive.id));
    click(view, rowCenter(view, BinderTestProject::rowOf(model, Kind::note, QStringLiteral("Gamma"))));
    QCOMPARE(currentTitle(), QStringLiteral("Gamma"));

    const int before = view.listView()->currentIndex().row();
    project.state().moveNote(project.gamma.id, project.archive.id, std::nullopt);
    const int moved = BinderTestProject::rowOf(model, Kind::note, QStringLiteral("Gamma"));
    // Without a change of position, a list that merely kept its old row number would pass the next
    // check.
    QVERIFY(moved != before);
    QCOMPARE(view.listView()->currentIndex().row(), moved);
    project.state().updateNoteTags(project.gamma.id, {QStringLiteral("fresh")});
    QVERIFY(BinderTestProject::rowOf(model, Kind::tag, QStringLiteral("fresh")) > 0);
    QCOMPARE(currentTitle(), QStringLiteral("Gamma"));
}

// Selecting changes no row but the marked ones: by arrow keys, clicks on a
// note, a folder and the project row, the search's pick and within a tag
// filter, the rows are those a binder built afresh lists, the list is not
// reset and is told of the rows whose mark changed alone, the current row
// is the selected one, and the selected row alone shows the highlight.
void BinderViewTest::selectingMarksTheRowsInPlace()
{
    BinderTestProject project;
    AppState &state = project.state();
    BinderView view(&state, nullptr, false);
    QVERIFY(showAtPaneSize(view));
    BinderListModel &model = *view.model();
    BinderListView &list = *view.listView();
    model.ensureCurrent();
    // A reset would drop the current row, the scroll position and the row widgets, so selecting
    // must never cause one. The dataChanged spy shows which rows were touched instead.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    const auto selectedRows = [&model] {
        QList<int> rows;
        for (int at = 0; at < model.rowCount(); ++at) {
            if (model.row(at).isSelected)
                rows.append(at);
        }
        return rows;
    };
    const auto rowColor = [&list, &model](const QImage &shown, int row) {
        const QRect rect = list.visualRect(model.index(row));
        return RenderChecks::dominantColor(shown, BinderRowDelegate::backgroundRect(rect, model.row(row).kind));
    };
    // Gamma's background before any step, while it is unselected. At the end it has been selected
    // and left again, and must look like this once more.
    const QColor plain = rowColor(list.viewport()->grab().toImage(), BinderTestProject::rowOf(model, Kind::note, u"Gamma"_qs));

    // In the custom order of Drafts (Gamma, Beta, alpha), two Downs from Gamma reach alpha and
    // three Ups end on the Drafts folder, so the keys pass from a note's row to a folder's.
    const QList<std::pair<QString, std::function<void()>>> steps{
        {u"note clicked"_qs, [&] { click(view, rowCenter(view, BinderTestProject::rowOf(model, Kind::note, u"Gamma"_qs))); }},
        {u"down"_qs, [&] { QTest::keyClick(&list, Qt::Key_Down); }},
        {u"down again"_qs, [&] { QTest::keyClick(&list, Qt::Key_Down); }},
        {u"up three"_qs, [&] {
             for (int key = 0; key < 3; ++key)
                 QTest::keyClick(&list, Qt::Key_Up);
         }},
        {u"folder clicked"_qs, [&] { click(view, rowCenter(view, BinderTestProject::rowOf(model, Kind::folder, u"Archive"_qs))); }},
        {u"project row clicked"_qs, [&] { click(view, rowCenter(view, 0)); }},
        {u"picked elsewhere"_qs, [&] { state.selectNote(project.rootA.id); }},
        {u"note in a folder picked"_qs, [&] { state.selectNote(project.chapterOne.id); }},
    };
    // Row 0 is the project's, which carries the mark at the start.
    int previous = 0;
    for (const auto &[name, step] : steps) {
        changes.clear();
        step();
        BinderListModel fresh(&state);
        QTRY_VERIFY2(!model.rowsArriving() && model.rows() == fresh.rows(), qPrintable(name));
        const QList<int> selected = selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(list.currentIndex().row(), selected.first());
        // At most the row that lost the mark and the row that gained it. This holds for the three
        // Ups as well, so the rows passed on the way may not each be reported. Equal first and
        // last indexes in each change mean it covers a single row.
        QVERIFY2(changes.size() <= 2, qPrintable(name));
        for (const QList<QVariant> &change : changes)
            QCOMPARE(change.at(0).toModelIndex(), change.at(1).toModelIndex());
        QCoreApplication::processEvents();
        const QImage shown = list.viewport()->grab().toImage();
        // The colours are only compared if the mark has moved and the old row is wholly in view,
        // since a row scrolled out can't be read from the picture.
        if (previous != selected.first() && list.viewport()->rect().contains(list.visualRect(model.index(previous))))
            QVERIFY2(rowColor(shown, previous) != rowColor(shown, selected.first()), qPrintable(name));
        previous = selected.first();
    }
    QCOMPARE(resets.size(), 0);
    QCOMPARE(rowColor(list.viewport()->grab().toImage(), BinderTestProject::rowOf(model, Kind::note, u"Gamma"_qs)), plain);
    renderToPng(&view, u"binder-selection-moved"_qs);

    // Within a tag filter, and while a rebuild's rows are still arriving.
    state.toggleTagFilter(u"urgent"_qs);
    QTRY_VERIFY(!model.rowsArriving() && model.rows() == BinderListModel(&state).rows());
    click(view, rowCenter(view, BinderTestProject::rowOf(model, Kind::note, u"Root A"_qs)));
    QTRY_VERIFY(model.rows() == BinderListModel(&state).rows());
    QVERIFY(model.row(BinderTestProject::rowOf(model, Kind::note, u"Root A"_qs)).isSelected);
    state.toggleTagFilter(u"urgent"_qs);
    // Brought up to date before the slice size is set, so the rows that arrive below come from the
    // tag change and not from lifting the filter.
    model.ensureCurrent();
    model.setRowsPerSliceForTesting(1);
    state.updateNoteTags(project.gamma.id, {u"fresh"_qs});
    for (int turn = 0; turn < 100 && !model.rowsArriving(); ++turn)
        QCoreApplication::processEvents();
    // Makes sure the next two selections fall in the middle of a rebuild. They come one right
    // after the other, and the last one, the folder Empty, has to be the one marked when all rows
    // are in.
    QVERIFY(model.rowsArriving());
    state.selectNote(project.old.id);
    state.selectFolder(project.empty.id);
    QTRY_VERIFY(!model.rowsArriving() && model.rows() == BinderListModel(&state).rows());
    QVERIFY(model.row(BinderTestProject::rowOf(model, Kind::folder, u"Empty"_qs)).isSelected);
}

void BinderViewTest::rowMenuIsForTheRowClickedWhileRowsChange_data()
{
    QTest::addColumn<bool>("streaming");
    QTest::newRow("rebuild pending") << false;
    QTest::newRow("rows arriving") << true;
}

// Gamma is right-clicked as shown while a new order of its folder is still
// to reach the list: the menu is Gamma's, not that of the row that comes to
// stand under the pointer.
void BinderViewTest::rowMenuIsForTheRowClickedWhileRowsChange()
{
    QFETCH(bool, streaming);
    BinderTestProject project;
    BinderView view(&project.state(), nullptr, false);
    QVERIFY(showAtPaneSize(view));
    BinderListModel &model = *view.model();
    model.ensureCurrent();
    if (streaming)
        model.setRowsPerSliceForTesting(1);
    AppState &state = project.state();
    // Drafts is reversed from Gamma, Beta, alpha to alpha, Beta, Gamma, so Gamma goes from the
    // first place to the last and another note takes over its position.
    state.setNoteOrderByFolder({{project.drafts.id, {project.alpha.id, project.beta.id, project.gamma.id}},
                                {project.archive.id, {project.old.id, project.pinned.id}},
                                {state.currentProject()->id, {project.rootB.id, project.rootA.id}}});
    for (int turn = 0; streaming && turn < 100 && !model.rowsArriving(); ++turn)
        QCoreApplication::processEvents();
    // In the "rebuild pending" case the loop above doesn't run and no turn has passed, so the list
    // still shows the old order with nothing arriving.
    QCOMPARE(model.rowsArriving(), streaming);
    // The rows are searched directly as they stand now. Bringing the model up to date here would
    // end the very state in which the right click has to land.
    const auto shown = std::find_if(model.rows().begin(), model.rows().end(),
                                    [](const BinderListRow &row) { return row.title == QStringLiteral("Gamma"); });
    QVERIFY(shown != model.rows().end());
    const int gammaRow = int(shown - model.rows().begin());

    QWidget *viewport = view.listView()->viewport();
    const QPoint point = view.listView()->visualRect(model.index(gammaRow)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
    // Sent straight to the viewport, so the menu is open when the call returns and no turn comes
    // between finding Gamma and opening its menu.
    QApplication::sendEvent(viewport, &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    // Another row now stands where Gamma was shown.
    QVERIFY(!model.rowsArriving());
    QCOMPARE_NE(model.row(gammaRow).title, QStringLiteral("Gamma"));
    // Cleared first so that text left from another test can't pass for a copied title. What Copy
    // puts there tells which row the menu belongs to.
    QGuiApplication::clipboard()->clear();
    for (QAction *action : menu->actions()) {
        if (action->text() == QStringLiteral("Copy"))
            action->menu()->actions().first()->trigger();
    }
    menu->close();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Gamma"));
}

// Shift+F10 opens the menu of the keyboard's row at the row, as the Menu key
// does. (It opened nothing.)
void BinderViewTest::shiftF10OpensTheRowMenu()
{
    BinderTestProject project;
    BinderView view(&project.state(), nullptr, false);
    QVERIFY(showAtPaneSize(view));
    BinderListModel &model = *view.model();
    model.ensureCurrent();
    BinderListView &list = *view.listView();
    click(view, rowCenter(view, BinderTestProject::rowOf(model, Kind::note, u"Gamma"_qs)));
    const int row = list.currentIndex().row();
    QCOMPARE(model.row(row).title, u"Gamma"_qs);
    list.setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(list.hasFocus());
    QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier);
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    // A menu opened by key has no pointer position to use, so it must appear at the centre of the
    // current row.
    QCOMPARE(menu->pos(), list.viewport()->mapToGlobal(list.visualRect(model.index(row)).center()));
    QGuiApplication::clipboard()->clear();
    for (QAction *action : menu->actions()) {
        if (action->text() == u"Copy"_qs)
            action->menu()->actions().first()->trigger();
    }
    menu->close();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"Gamma"_qs);
}

// The class is declared in a .cpp file with Q_OBJECT, so the code moc generates for it has to be
// included here, after the class; without it the test wouldn't link.
QUILLSTEAD_TEST_MAIN(BinderViewTest)
#include "tst_BinderView.moc"
