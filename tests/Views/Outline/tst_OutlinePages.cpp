/*
 * Checks the outline pages of a project and of a folder from the outside: records are put into an
 * AppState, a page is built on it, and the rows, header texts, geometry or pixels that come out
 * are compared with written expectations. Two sources of data are used, a fixture held in memory
 * with known bodies and a test project opened from a store whose previews arrive later. Row checks
 * go through a text dump that first brings the page up to date and waits for pending previews, so
 * a test may change the state and compare at once. Input is sent as mouse, key and drop events to
 * the list's viewport or the list itself, and the result is read back from the state. The last
 * tests compare the list with a plain QListView and count its paint events.
 */
#include "support/RenderChecks.h"
#include "support/TestEnvironment.h"

#include "Views/Binder/BinderTestProject.h"

#include "Views/Binder/BinderContextMenus.h"
#include "Views/Binder/Rows/BinderIconStorage.h"
#include "Views/Outline/FolderOutlineView.h"
#include "Views/Outline/OutlineIconView.h"
#include "Views/Outline/OutlineListModel.h"
#include "Views/Outline/OutlineListView.h"
#include "Views/Outline/OutlineRowDelegate.h"
#include "Views/Outline/ProjectOutlineView.h"

#include <algorithm>
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"

#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "Utilities/RichText/QuillsteadRTF.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QDropEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

using Kind = OutlineRow::Kind;

namespace {

// Goes through a QTextDocument, so the bytes have the form the records keep in titleRTF. The tests
// use it to give a record a rich title that differs from its plain one.
QByteArray richTitle(const QString &text)
{
    QTextDocument document;
    QTextCursor(&document).insertText(text);
    return *QuillsteadRTF::data(document);
}

// The rows as text: "## Heading", "-- message", "[Folder]@depth: detail" and
// "Note@depth: detail", with " #n" for a badge and " (pin)" for a pin.
QStringList dump(OutlinePageView &page)
{
    // Tests change the state and dump in the next statement, with no turn of the event loop
    // between, so the page has to be brought up to date here or the old rows would be listed.
    page.ensureCurrent();
    // Previews still on their way from the store fill in when they land.
    page.model()->rows();
    // Waiting runs the event loop, which the store's previews need to land. On a timeout one
    // telling line is returned, so the comparison in the calling test fails with a readable reason
    // instead of a list of rows without details.
    if (!QTest::qWaitFor([&] { return !page.model()->hasPendingRows(); }))
        return {QStringLiteral("previews never arrived")};
    QStringList lines;
    for (const OutlineRow &row : page.model()->rows()) {
        QString line;
        switch (row.kind) {
        case Kind::sectionHeader:
            line = QStringLiteral("## ") + row.title;
            break;
        case Kind::message:
            line = QStringLiteral("-- ") + row.title;
            break;
        case Kind::folder:
        case Kind::note:
            // A folder "Deep" at depth 2 becomes "[Deep]@2" and a note "Leaf" at depth 3 "Leaf@3";
            // the brackets are what tells a folder from a note of the same title.
            line = (row.kind == Kind::folder ? QStringLiteral("[%1]@%2") : QStringLiteral("%1@%2")).arg(row.title).arg(row.depth);
            if (!row.detail.isEmpty())
                line += QStringLiteral(": ") + row.detail;
            // A count of zero leaves no mark, so a row without a badge and one with an empty badge
            // read alike in the expectations.
            if (row.badgeCount > 0)
                line += QStringLiteral(" #%1").arg(row.badgeCount);
            if (row.isPinned)
                line += QStringLiteral(" (pin)");
            break;
        }
        lines.append(line);
    }
    return lines;
}

// A project held only in memory, so every note keeps its body:
//
//   Book         Intro ("Opening words"), Notes (pinned, rich title "Notes ✎")
//     Part One   Scene (body of 100 characters over two lines)
//       Deep     Untitled (no title, no body)
//     Parts      (no notes of its own)
//       Sub      Leaf
//   Empty
//   Root note    (project root)
//   Trash        Gone; folder "Binned" (inside the Trash) with Binned note
struct MemoryProject {
    AppState state;
    QuillProjectRecord project;
    // The initialisers below read the ids of folders declared above them (partOne needs book.id,
    // deep needs partOne.id), and members are initialised in the order they are declared. Moving a
    // folder above its parent would read an id not yet set.
    FolderRecord book = AppStateTest::folder(QStringLiteral("Book"), std::nullopt, 1);
    FolderRecord partOne = AppStateTest::folder(QStringLiteral("Part One"), book.id, 2);
    FolderRecord deep = AppStateTest::folder(QStringLiteral("Deep"), partOne.id, 3);
    FolderRecord parts = AppStateTest::folder(QStringLiteral("Parts"), book.id, 4);
    FolderRecord sub = AppStateTest::folder(QStringLiteral("Sub"), parts.id, 5);
    FolderRecord empty = AppStateTest::folder(QStringLiteral("Empty"), std::nullopt, 6);
    // Made with an id of its own, which the constructor replaces with the fixed Trash id. The
    // members filed in the Trash therefore name FolderRecord::trashFolderID and not trash.id,
    // which at this point still has another value.
    FolderRecord trash = AppStateTest::folder(QStringLiteral("Trash"), std::nullopt, 0);
    FolderRecord binned = AppStateTest::folder(QStringLiteral("Binned"), FolderRecord::trashFolderID, 7);
    NoteRecord intro = AppStateTest::note(QStringLiteral("Intro"), book.id, 3);
    NoteRecord notes = AppStateTest::note(QStringLiteral("Notes"), book.id, 2);
    NoteRecord scene = AppStateTest::note(QStringLiteral("Scene"), partOne.id, 1);
    NoteRecord untitled = AppStateTest::note(QString(), deep.id, 1);
    NoteRecord leaf = AppStateTest::note(QStringLiteral("Leaf"), sub.id, 1);
    NoteRecord rootNote = AppStateTest::note(QStringLiteral("Root note"), QUuid(), 1);
    NoteRecord gone = AppStateTest::note(QStringLiteral("Gone"), FolderRecord::trashFolderID, 1);
    NoteRecord binnedNote = AppStateTest::note(QStringLiteral("Binned note"), binned.id, 1);

    // Finishes the records first and hands them over last: the lists given to the state hold
    // copies, so a member changed after its set call would not reach the state.
    MemoryProject()
    {
        project.id = QUuid::createUuid();
        project.name = QStringLiteral("Harbour");
        trash.id = FolderRecord::trashFolderID;
        binned.parentFolderID = FolderRecord::trashFolderID;
        intro.body = QStringLiteral("Opening words");
        notes.isPinned = true;
        notes.titleRTF = richTitle(QStringLiteral("Notes \u270E"));
        // 50 letters, a line break, 49 letters and "TAIL" make 104 characters. A preview is
        // expected to end after 80 of them, with the break turned into a space, so "TAIL" would
        // show up only if the cut were missed.
        scene.body = QString(50, QLatin1Char('a')) + QLatin1Char('\n') + QString(49, QLatin1Char('b')) + QStringLiteral("TAIL");
        untitled.body.clear();
        // A note at the project's root carries the project's id as its folder. The id is made in
        // this constructor, so the initialiser could only give a null one.
        rootNote.folderID = project.id;
        state.setCurrentProject(project);
        // Tests pick records from the state by position: folders 0, 1, 3 and 4 are Book, Part One,
        // Parts and Sub, and notes 0, 2 and 5 below are Intro, Scene and Root note. A record added
        // anywhere but at the end shifts these.
        state.setFolders({book, partOne, deep, parts, sub, empty, trash, binned});
        // The Trash is listed among the roots on purpose, so that the project page has to leave it
        // out itself.
        state.setRootFolderOrder({book.id, empty.id, FolderRecord::trashFolderID});
        state.setNotes({intro, notes, scene, untitled, leaf, rootNote, gone, binnedNote});
        state.setNoteOrderByFolder({{book.id, {intro.id, notes.id}}});
        state.setChildFolderOrder({{book.id, {partOne.id, parts.id}}});
    }
};

// The preview expected for Scene: 50 letters of the first line, a space for the line break and 29
// letters of the second, 80 characters in all.
QString sceneDetail()
{
    return QString(50, QLatin1Char('a')) + QLatin1Char(' ') + QString(29, QLatin1Char('b'));
}

// Plays a whole drag without a pointer. The events are sent, not posted, so each is handled before
// the next is made, and the order enter, move, drop is the one a real drag has. Whether the list
// took the payload is read from the drop event alone; enter and move may have been refused
// already.
void sendDrop(OutlineListView *list, QMimeData *mime, const QPoint &point, bool *accepted)
{
    QWidget *viewport = list->viewport();
    QDragEnterEvent enter(point, Qt::MoveAction, mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(point, Qt::MoveAction, mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(point), Qt::MoveAction, mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &drop);
    *accepted = drop.isAccepted();
}

// Counts the events of one type a widget gets.
class EventCounter final : public QObject {
public:
    // The filter is a child of the widget it watches. Where it also stands on the stack it must be
    // declared after that widget, so that it is destroyed first and the widget does not delete it
    // as a child. The count belongs to the caller and must outlive the filter.
    EventCounter(QWidget *widget, QEvent::Type type, int *count) : QObject(widget), m_type(type), m_count(count)
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        *m_count += event->type() == m_type ? 1 : 0;
        // The event goes on to the widget; returning true would swallow it, and a counted paint
        // would then never be drawn.
        return false;
    }

private:
    QEvent::Type m_type;
    int *m_count;
};

// Gives the first folder or note row with this title, or -1. Headings and messages are passed
// over, so a folder called "Notes" could not be confused with the heading of that name. An index
// made from -1 is invalid and has an empty rectangle, so a misspelt title shows as a click or drop
// that does nothing.
int rowTitled(OutlinePageView &page, const QString &title)
{
    page.ensureCurrent();
    // Geometry asked for next must be that of these rows.
    page.listView()->doItemsLayout();
    for (int i = 0; i < page.model()->rowCount(); ++i) {
        if (page.model()->row(i).isItem() && page.model()->row(i).title == title)
            return i;
    }
    return -1;
}

} // namespace

class OutlinePagesTest final : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function, and before each data row of one, so a sort
    // order or workspace left by an earlier test does not reach the next.
    void init() { AppStateTest::resetWorkspace(); }

    void countLines_data();
    void countLines();
    void projectPageWalksTheStoredOrderWithoutTheTrash();
    void projectPageOfAnEmptyProject();
    void walkSurvivesCyclesAndFoldersListedTwice();
    void folderPageListsDirectChildrenInSections();
    void previewsOfNotesOpenedWithoutTheirContent();
    void dragsReorderWithinASectionOnly();
    void clicksAndMenusSelectThroughAppState();
    void paneShowsThePageTheSelectionNames();
    void imageIconsAreCheckedAndCachedByModificationTime();
    void rendersBothPages();
    void rowsFollowTheApplicationFont();
    void listPlacesItsRowsAsQListViewDoes();
    void rowsArrivingOutOfViewRepaintNothing();
};

// The folderPage column picks which page's text is made: the same two counts read "folder" on the
// project page and "subfolder" on a folder's page. A count of zero drops its part, and two zeros
// give the page's own words for being empty.
void OutlinePagesTest::countLines_data()
{
    QTest::addColumn<bool>("folderPage");
    QTest::addColumn<int>("folders");
    QTest::addColumn<int>("notes");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty project") << false << 0 << 0 << "en_US" << "Empty project";
    QTest::newRow("one of each") << false << 1 << 1 << "en_US" << "1 folder, 1 note";
    QTest::newRow("folders only") << false << 2 << 0 << "en_US" << "2 folders";
    QTest::newRow("notes only") << false << 0 << 3 << "en_US" << "3 notes";
    QTest::newRow("empty folder") << true << 0 << 0 << "en_US" << "Empty folder";
    QTest::newRow("subfolder and notes") << true << 1 << 2 << "en_US" << "1 subfolder, 2 notes";
    QTest::newRow("subfolders only") << true << 3 << 0 << "en_US" << "3 subfolders";
    QTest::newRow("one note") << true << 0 << 1 << "en_US" << "1 note";
    // Counts past 999 are grouped as the user's locale writes numbers.
    QTest::newRow("a million notes") << false << 0 << 1000000 << "en_US" << "1,000,000 notes";
    QTest::newRow("thousands of each") << false << 1000 << 12345 << "en_US" << "1,000 folders, 12,345 notes";
    QTest::newRow("German") << true << 4321 << 999 << "de_DE" << "4.321 subfolders, 999 notes";
    // The French group separator is U+202F, a narrow no-break space; it is written as an escape
    // because it looks like a plain space in the source.
    QTest::newRow("French") << false << 0 << 25000 << "fr_FR" << QStringLiteral("25\u202F000 notes");
    QTest::newRow("C locale, ungrouped") << false << 0 << 1000000 << "C" << "1000000 notes";
}

void OutlinePagesTest::countLines()
{
    QFETCH(bool, folderPage);
    QFETCH(int, folders);
    QFETCH(int, notes);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    // A default-made QLocale is the default in force at this moment, kept to be put back below.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const QString line =
        folderPage ? FolderOutlineView::summaryText(folders, notes) : ProjectOutlineView::summaryText(folders, notes);
    // The default locale belongs to the whole process. It is restored before the comparison,
    // because a failing QCOMPARE returns from the function at once and would leave the foreign
    // locale to the tests that follow.
    QLocale::setDefault(before);
    QCOMPARE(line, expected);
}

void OutlinePagesTest::projectPageWalksTheStoredOrderWithoutTheTrash()
{
    MemoryProject fixture;
    ProjectOutlineView page(&fixture.state, fixture.project);
    // Checks the model's signals and indexes while it changes, and reports a broken rule as a
    // failure of this test. It is declared after the page, so it is gone before the model is.
    QAbstractItemModelTester tester(page.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Folders inside the Trash and their notes count; the Trash itself and
    // the notes filed directly in it do not.
    QCOMPARE(page.headerTitle(), QStringLiteral("Harbour"));
    // The seven folders are Book, Part One, Deep, Parts, Sub, Empty and Binned. Of the eight notes
    // only Gone is left out. The counts thus take in Binned and its note, which have no row in the
    // list below.
    QCOMPARE(page.headerCountLine(), QStringLiteral("7 folders, 7 notes"));
    QCOMPARE(page.headerIcon()->fallbackSystemSymbol(), QStringLiteral("archivebox.fill"));
    // A folder's detail counts its direct children only: Book says two folders although Deep and
    // Sub lie further down. Within a folder its notes come before its subfolders, while at the
    // root the notes follow the folders. The row of Notes takes its title from the rich title, not
    // from the plain one.
    const QStringList expected{
        QStringLiteral("## Project Outline"),
        QStringLiteral("[Book]@0: 2 folders, 2 notes"),
        QStringLiteral("Intro@1: Opening words"),
        QStringLiteral("Notes \u270E@1: Notes body (pin)"),
        QStringLiteral("[Part One]@1: 1 folder, 1 note"),
        QStringLiteral("Scene@2: ") + sceneDetail(),
        QStringLiteral("[Deep]@2: 1 note"),
        QStringLiteral("Untitled@3"),
        QStringLiteral("[Parts]@1: 1 folder"),
        QStringLiteral("[Sub]@2: 1 note"),
        QStringLiteral("Leaf@3: Leaf body"),
        QStringLiteral("[Empty]@0: Empty folder"),
        QStringLiteral("Root note@0: Root note body"),
    };
    QCOMPARE(dump(page), expected);
    // Row keys name the kind, the upper-case id and the depth.
    const OutlineRow &book = page.model()->row(1);
    // Row 0 is the heading, so Book is row 1. The upper case matters here: QUuid writes its digits
    // in lower case.
    QCOMPARE(book.rowID(), QStringLiteral("folder-%1-0").arg(fixture.book.id.toString(QUuid::WithoutBraces).toUpper()));
    QVERIFY(page.model()->row(2).rowID().startsWith(QStringLiteral("note-")));

    // The display sort never applies; the stored order does, as it changes.
    UserDefaults::standard().setString(QStringLiteral("settings.binder.sortOrder"), QStringLiteral("A \u2192 Z"));
    // The target counts positions before the move: taking offset 0 of two notes to 2 puts Intro
    // behind Notes. The folder move takes offset 1 to 0, which puts Parts ahead of Part One.
    fixture.state.reorderNotes(fixture.book.id, {0}, 2);
    fixture.state.reorderChildFolders(fixture.book.id, {1}, 0);
    const QStringList reordered = dump(page);
    // Skips the heading and takes Book's row, its two notes and the first subfolder, enough to see
    // both moves.
    QCOMPARE(reordered.mid(1, 4), (QStringList{QStringLiteral("[Book]@0: 2 folders, 2 notes"),
                                               QStringLiteral("Notes \u270E@1: Notes body (pin)"),
                                               QStringLiteral("Intro@1: Opening words"),
                                               QStringLiteral("[Parts]@1: 1 folder")}));

    // A note gone to the Trash leaves the list and the count.
    QList<NoteRecord> notes = fixture.state.notes();
    // Note 5 is Root note. It is filed directly in the Trash, so it stops counting, unlike the
    // note in Binned, and the header goes from seven notes to six.
    notes[5].folderID = FolderRecord::trashFolderID;
    fixture.state.setNotes(notes);
    // The dump comes first because it brings the page up to date; the header is read after it.
    QVERIFY(!dump(page).contains(QStringLiteral("Root note@0: Root note body")));
    QCOMPARE(page.headerCountLine(), QStringLiteral("7 folders, 6 notes"));
}

void OutlinePagesTest::projectPageOfAnEmptyProject()
{
    AppState state;
    QuillProjectRecord project;
    project.id = QUuid::createUuid();
    FolderRecord trash = AppStateTest::folder(QStringLiteral("Trash"));
    trash.id = FolderRecord::trashFolderID;
    state.setCurrentProject(project);
    state.setFolders({trash});
    state.setRootFolderOrder({trash.id});
    ProjectOutlineView page(&state, project);
    QCOMPARE(page.headerTitle(), QStringLiteral("Untitled Project"));
    QCOMPARE(page.headerCountLine(), QStringLiteral("Empty project"));
    QCOMPARE(dump(page), (QStringList{QStringLiteral("## Project Outline"),
                                      QStringLiteral("-- No folders or notes in this project yet.")}));
}

void OutlinePagesTest::walkSurvivesCyclesAndFoldersListedTwice()
{
    AppState state;
    QuillProjectRecord project;
    project.id = QUuid::createUuid();
    FolderRecord a = AppStateTest::folder(QStringLiteral("A"), std::nullopt, 1);
    FolderRecord b = AppStateTest::folder(QStringLiteral("B"), a.id, 2);
    // A second record of A filed under B closes a cycle; C stands under
    // both A and B; a folder that is its own parent.
    FolderRecord aAgain = a;
    aAgain.parentFolderID = b.id;
    FolderRecord c = AppStateTest::folder(QStringLiteral("C"), a.id, 3);
    FolderRecord cAgain = c;
    cAgain.parentFolderID = b.id;
    FolderRecord self = AppStateTest::folder(QStringLiteral("Self"), std::nullopt, 4);
    FolderRecord selfAgain = self;
    selfAgain.parentFolderID = self.id;
    const NoteRecord inC = AppStateTest::note(QStringLiteral("In C"), c.id, 1);
    state.setCurrentProject(project);
    // Seven records share four ids, so a walk that follows every parent link would not end.
    state.setFolders({a, b, aAgain, c, cAgain, self, selfAgain});
    // The root order lists A twice.
    state.setRootFolderOrder({a.id, self.id, a.id});
    state.setNotes({inC});

    ProjectOutlineView page(&state, project);
    const QStringList rows = dump(page);
    // A folder gets a row only where the walk reaches it first. A lists B and C; under B the
    // second A is passed over and C is shown at depth 2, so C is missing under A later on. Self is
    // not entered again, nor is A when the root order names it once more. The details still count
    // the records filed under a folder, so B says two folders while only C appears.
    QCOMPARE(rows, (QStringList{QStringLiteral("## Project Outline"), QStringLiteral("[A]@0: 2 folders"),
                                QStringLiteral("[B]@1: 2 folders"), QStringLiteral("[C]@2: 1 note"),
                                QStringLiteral("In C@3: In C body"), QStringLiteral("[Self]@0: 1 folder")}));
}

void OutlinePagesTest::folderPageListsDirectChildrenInSections()
{
    MemoryProject fixture;
    // One folder with the header line and the complete dump its page must give.
    struct Case {
        FolderRecord folder;
        QString countLine;
        QStringList rows;
    };
    // Only direct children are listed, so each row has depth 0. A folder without subfolders gets
    // no heading for them, as Deep shows, while the notes heading stays even over an empty
    // section, where a message follows it. A badge counts the notes filed directly in a subfolder:
    // Part One has Scene and shows 1, without the one in Deep.
    const QList<Case> cases{
        {fixture.book,
         QStringLiteral("2 subfolders, 2 notes"),
         // Parts has no notes of its own: no badge, though Sub has one.
         {QStringLiteral("## Subfolders"), QStringLiteral("[Part One]@0 #1"), QStringLiteral("[Parts]@0"),
          QStringLiteral("## Notes"), QStringLiteral("Intro@0: Opening words"),
          QStringLiteral("Notes \u270E@0: Notes body (pin)")}},
        {fixture.deep, QStringLiteral("1 note"), {QStringLiteral("## Notes"), QStringLiteral("Untitled@0")}},
        {fixture.empty,
         QStringLiteral("Empty folder"),
         {QStringLiteral("## Notes"), QStringLiteral("-- No notes in this folder yet.")}},
        // The Trash is a folder like any other here.
        {fixture.trash,
         QStringLiteral("1 subfolder, 1 note"),
         {QStringLiteral("## Subfolders"), QStringLiteral("[Binned]@0 #1"), QStringLiteral("## Notes"),
          QStringLiteral("Gone@0: Gone body")}},
    };
    for (const Case &c : cases) {
        FolderOutlineView page(&fixture.state, c.folder);
        QAbstractItemModelTester tester(page.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(page.headerTitle(), c.folder.name);
        QCOMPARE(page.headerCountLine(), c.countLine);
        QCOMPARE(page.headerIcon()->fallbackSystemSymbol(), QStringLiteral("folder.fill"));
        QCOMPARE(dump(page), c.rows);
    }

    // Twelve notes make a badge of 12; the page follows its folder's renaming.
    FolderOutlineView page(&fixture.state, fixture.book);
    QList<NoteRecord> notes = fixture.state.notes();
    for (int i = 0; i < 11; ++i)
        notes.append(AppStateTest::note(QStringLiteral("More %1").arg(i), fixture.partOne.id, 1));
    // Eleven notes join Scene in Part One, which makes twelve. The page was built before they
    // came, so the badge also shows that it follows the state.
    fixture.state.setNotes(notes);
    QVERIFY(dump(page).contains(QStringLiteral("[Part One]@0 #12")));
    FolderRecord renamed = fixture.book;
    // The name field still says "Book", so the header must take the rich title, with the spaces
    // around it trimmed. The record goes to the page alone; the state keeps the old one.
    renamed.titleRTF = richTitle(QStringLiteral("  The Book  "));
    page.setFolder(renamed);
    QCOMPARE(page.headerTitle(), QStringLiteral("The Book"));
}

void OutlinePagesTest::previewsOfNotesOpenedWithoutTheirContent()
{
    // A project opens without its notes' bodies; the previews come from the store.
    BinderTestProject project;
    AppState &state = project.state();
    // Makes sure the note really has no body in memory; with one loaded, the preview below would
    // prove nothing about the store.
    QVERIFY(!AppStateTest::findNote(state, project.gamma.id)->contentLoaded);
    QVERIFY(AppStateTest::findNote(state, project.gamma.id)->body.isEmpty());
    FolderOutlineView page(&state, *AppStateTest::findFolder(state, project.drafts.id));
    // The first three rows are the subfolders heading, Chapters and the notes heading; what is
    // left are the notes of the folder in their stored order.
    QCOMPARE(dump(page).mid(3), (QStringList{"Gamma@0: Gamma body", "Beta@0: Beta body", "alpha@0: alpha body"}));

    // An edited note shows its new text; the others keep theirs.
    state.selectNote(project.beta.id);
    state.updateNote(project.beta.id, QStringLiteral("Beta"), QStringLiteral("Rewritten\nopening"), std::nullopt,
                     std::nullopt, std::nullopt, std::nullopt);
    QCOMPARE(dump(page).mid(3), (QStringList{"Gamma@0: Gamma body", "Beta@0: Rewritten opening", "alpha@0: alpha body"}));

    // The project page reads its previews when its rows are first used. The
    // notes listed again in another order before that give no row another
    // note's preview, and the rebuild the change schedules shows them all.
    ProjectOutlineView projectPage(&state, *state.currentProject());
    QList<NoteRecord> reversed = state.notes();
    std::reverse(reversed.begin(), reversed.end());
    state.setNotes(reversed);
    for (const OutlineRow &row : projectPage.model()->rows()) {
        // Previews may still be on their way here, so a note without a detail is passed over. What
        // must not happen is a detail that belongs to another note, as could come of matching
        // previews to rows by position after the reversal.
        if (row.kind == Kind::note && !row.detail.isEmpty())
            QCOMPARE(row.detail, row.title == QLatin1String("Beta") ? QStringLiteral("Rewritten opening") : row.title + QStringLiteral(" body"));
    }
    // The dump waits for what is pending, so from here on a missing preview is a failure and no
    // longer allowed.
    const QStringList outline = dump(projectPage);
    QVERIFY(outline.contains(QStringLiteral("Gamma@1: Gamma body")));
    QVERIFY(outline.contains(QStringLiteral("Beta@1: Rewritten opening")));
    QVERIFY(outline.contains(QStringLiteral("alpha@1: alpha body")));
}

void OutlinePagesTest::dragsReorderWithinASectionOnly()
{
    BinderTestProject project;
    AppState &state = project.state();
    FolderOutlineView page(&state, *AppStateTest::findFolder(state, project.drafts.id));
    // This page is not shown, yet it has to follow the drags made on the other one.
    ProjectOutlineView projectPage(&state, *state.currentProject());
    page.resize(500, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    OutlineListView *list = page.listView();
    // Reads the order from the state, so a check through it tells that the move was written and
    // not just drawn.
    const auto notesOf = [&] {
        QStringList titles;
        for (const NoteRecord &note : state.orderedNotes(project.drafts.id))
            titles.append(note.title);
        return titles;
    };
    QCOMPARE(notesOf(), (QStringList{"Gamma", "Beta", "alpha"}));

    // The first of three dropped below the last: offsets {0} → 3.
    bool accepted = false;
    const int gamma = rowTitled(page, QStringLiteral("Gamma"));
    const QRect alphaRect = list->visualRect(page.model()->index(rowTitled(page, QStringLiteral("alpha"))));
    // Two pixels above the lower edge of the last row is in its lower half, which means behind it.
    // Gamma goes from 0 to 3, counted before the move, and ends as the last of the three.
    sendDrop(list, list->moveMimeData(gamma), QPoint(alphaRect.center().x(), alphaRect.bottom() - 2), &accepted);
    QVERIFY(accepted);
    QCOMPARE(notesOf(), (QStringList{"Beta", "alpha", "Gamma"}));
    QCOMPARE(dump(page).mid(3), (QStringList{"Beta@0: Beta body", "alpha@0: alpha body", "Gamma@0: Gamma body"}));
    // The project page and the stored layout follow.
    const QStringList outline = dump(projectPage);
    QVERIFY(outline.indexOf(QStringLiteral("alpha@1: alpha body")) < outline.indexOf(QStringLiteral("Gamma@1: Gamma body")));
    // Read back from disk, so the new order must have been saved with the drop and not only kept
    // in memory.
    const std::optional<BinderLayoutSnapshot> layout = project.opened->onDisk().binderLayout;
    QVERIFY(layout);
    const auto stored = std::find_if(layout->noteOrderEntries.cbegin(), layout->noteOrderEntries.cend(),
                                     [&](const BinderNoteOrderEntry &entry) { return entry.folderID == project.drafts.id; });
    QVERIFY(stored != layout->noteOrderEntries.cend());
    QCOMPARE(stored->noteIDs, (QList<QUuid>{project.beta.id, project.alpha.id, project.gamma.id}));

    // The last dropped on the upper half of the first row: {2} → 0.
    const QRect betaRect = list->visualRect(page.model()->index(rowTitled(page, QStringLiteral("Beta"))));
    sendDrop(list, list->moveMimeData(rowTitled(page, QStringLiteral("Gamma"))), betaRect.topLeft() + QPoint(40, 2),
             &accepted);
    QVERIFY(accepted);
    QCOMPARE(notesOf(), (QStringList{"Gamma", "Beta", "alpha"}));

    // Refused: a subfolder onto the notes, a note onto the subfolders, and a
    // payload made by another page's list.
    QSignalSpy orders(&state, &AppState::noteOrderByFolderChanged);
    QSignalSpy folderOrders(&state, &AppState::childFolderOrderChanged);
    const int chapters = rowTitled(page, QStringLiteral("Chapters"));
    const QRect chaptersRect = list->visualRect(page.model()->index(chapters));
    // betaRect was measured while Beta stood first, so after the second drop it covers Gamma's
    // row. For a refused subfolder any note row serves as the target.
    sendDrop(list, list->moveMimeData(chapters), betaRect.center(), &accepted);
    QVERIFY(!accepted);
    sendDrop(list, list->moveMimeData(rowTitled(page, QStringLiteral("Beta"))), chaptersRect.center(), &accepted);
    QVERIFY(!accepted);
    // The other page shows the same folder and drags the same note, so nothing but the list that
    // made the payload can be the reason for the refusal.
    FolderOutlineView other(&state, *AppStateTest::findFolder(state, project.drafts.id));
    sendDrop(list, other.listView()->moveMimeData(rowTitled(other, QStringLiteral("Gamma"))), alphaRect.center(),
             &accepted);
    QVERIFY(!accepted);
    // Dropped where it stands: nothing is written.
    sendDrop(list, list->moveMimeData(rowTitled(page, QStringLiteral("Beta"))), betaRect.center(), &accepted);
    QCOMPARE(orders.count(), 0);
    QCOMPARE(folderOrders.count(), 0);
    QCOMPARE(notesOf(), (QStringList{"Gamma", "Beta", "alpha"}));
}

void OutlinePagesTest::clicksAndMenusSelectThroughAppState()
{
    BinderTestProject project;
    AppState &state = project.state();
    ProjectOutlineView page(&state, *state.currentProject());
    page.resize(500, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    OutlineListView *list = page.listView();
    // The place is worked out anew for each use, since a selection or a rebuild may have moved the
    // rows in between.
    const auto rowRect = [&](const QString &title) {
        return list->visualRect(page.model()->index(rowTitled(page, title)));
    };

    // A click anywhere on the line counts, the empty end included.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(list->viewport()->width() - 30, rowRect("Archive").center().y()));
    QCOMPARE(state.selectedFolderID(), std::optional<QUuid>(project.archive.id));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowRect(QStringLiteral("Ch 1")).center());
    QCOMPARE(state.selectedNoteID(), std::optional<QUuid>(project.chapterOne.id));
    // Return on the keyboard's row acts like a click.
    list->setFocus();
    list->setCurrentIndex(page.model()->index(rowTitled(page, QStringLiteral("Root A"))));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(state.selectedNoteID(), std::optional<QUuid>(project.rootA.id));

    // "Open in Main Editor" clears the selection at once and selects the note a turn later.
    QMenu *menu = BinderContextMenus::outlineNoteContextMenu(project.beta.id, &state, &page);
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Open in Main Editor"));
    QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("Open in Doduz Arazuz"));
    menu->actions().at(0)->trigger();
    QVERIFY(!state.selectedNoteID());
    QTRY_COMPARE(state.selectedNoteID(), std::optional<QUuid>(project.beta.id));

    // "Open in Doduz Arazuz" posts the note's id as a UUID value.
    QVariant posted;
    // The observer writes to a local variable by reference, so it has to be removed before the
    // function ends. It is removed straight after the trigger, which also means the notification
    // must arrive within the trigger call itself.
    const NotificationCenter::ObserverId observer = NotificationCenter::defaultCenter().addObserver(
        AppCommandEvents::openRogueEditorWithNote, this,
                                                    [&posted](const Notification &notification) {
                                                        posted = notification.userInfo.value(QStringLiteral("noteID"));
                                                    });
    menu->actions().at(1)->trigger();
    NotificationCenter::defaultCenter().removeObserver(observer);
    QCOMPARE(posted.value<QUuid>(), project.beta.id);
    // QVariant turns a string into a QUuid when asked, so the value alone would match a posted
    // string too; the type has to be compared as well.
    QCOMPARE(posted.metaType(), QMetaType::fromType<QUuid>());
    delete menu;
}

void OutlinePagesTest::paneShowsThePageTheSelectionNames()
{
    BinderTestProject project;
    AppState &state = project.state();
    EditorPaneView pane(&state);
    pane.resize(700, 600);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));

    QCOMPARE(pane.presentation(), EditorPaneView::Presentation::projectOutline);
    QVERIFY(pane.projectOutline());
    state.selectFolder(project.drafts.id);
    QCOMPARE(pane.presentation(), EditorPaneView::Presentation::folderOutline);
    QCOMPARE(pane.folderOutline()->folderID(), project.drafts.id);
    QVERIFY(!pane.projectOutline());

    // A click on a subfolder row shows that folder's page; a note row opens the note.
    FolderOutlineView *page = pane.folderOutline();
    OutlineListView *list = page->listView();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(page->model()->index(rowTitled(*page, QStringLiteral("Chapters")))).center());
    QCOMPARE(pane.presentation(), EditorPaneView::Presentation::folderOutline);
    QCOMPARE(pane.folderOutline()->folderID(), project.chapters.id);
    // Page and list are fetched again, as showing another folder may have replaced them; the
    // earlier pointers must not be used past the click.
    page = pane.folderOutline();
    list = page->listView();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(page->model()->index(rowTitled(*page, QStringLiteral("Ch 1")))).center());
    QCOMPARE(pane.presentation(), EditorPaneView::Presentation::note);
    // The folder's page may go away only once the event loop runs again, hence the retry, while
    // the presentation has to change at once.
    QTRY_VERIFY(!pane.folderOutline());

    // A folder that no longer exists shows the empty state, not the project page.
    state.selectFolder(QUuid::createUuid());
    QCOMPARE(pane.presentation(), EditorPaneView::Presentation::emptyState);
    state.selectProjectRoot();
    QCOMPARE(pane.presentation(), EditorPaneView::Presentation::projectOutline);
}

void OutlinePagesTest::imageIconsAreCheckedAndCachedByModificationTime()
{
    const QString directory = BinderIconStorage::iconDirectory();
    const QString path = directory + QStringLiteral("/swatch.png");
    // Twice as wide as high, so that the expected size below also proves that the proportions are
    // kept.
    QImage red(300, 150, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(path));
    const std::optional<QImage> first = BinderIconStorage::cachedImage(QStringLiteral("swatch.png"));
    QVERIFY(first);
    // Drawn images are kept small, whatever the file holds.
    QCOMPARE(first->size(), QSize(BinderIconStorage::drawnImageSide, BinderIconStorage::drawnImageSide / 2));
    QCOMPARE(first->pixelColor(2, 2), QColor(Qt::red));

    // Rewritten with a new modification time: read again.
    QImage blue(300, 150, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    QVERIFY(blue.save(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Both saves can fall within one tick of the file system's clock. Setting the time a minute
    // ahead makes sure it differs from the cached one, whatever the speed of the test.
    QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(BinderIconStorage::cachedImage(QStringLiteral("swatch.png"))->pixelColor(2, 2), QColor(Qt::blue));

    // Names that leave the folder are refused before any file is read.
    QImage outside(8, 8, QImage::Format_ARGB32);
    outside.fill(Qt::green);
    // The file exists and is a valid image, so refusing its absolute path cannot be put down to a
    // failed read.
    QVERIFY(outside.save(TestEnvironment::instance().home() + QStringLiteral("/outside.png")));
    for (const QString &refused : {QStringLiteral("../outside.png"), QStringLiteral("missing.png"),
                                   TestEnvironment::instance().home() + QStringLiteral("/outside.png")})
        QVERIFY2(!BinderIconStorage::cachedImage(refused), qPrintable(refused));

    // A missing image draws the fallback symbol; the box is at least 20 points.
    QCOMPARE(OutlineIconView::boxSide(14), 20);
    QCOMPARE(OutlineIconView::boxSide(22), 22);
    QImage drawn(40, 40, QImage::Format_ARGB32);
    // Starts fully transparent, since a new QImage holds undefined pixels; any pixel with alpha
    // above zero was therefore drawn by the icon.
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    OutlineIconView::paint(&painter, drawn.rect(), QStringLiteral("image:missing.png"), QStringLiteral("folder"), 22,
                           QPalette());
    painter.end();
    bool anyInk = false;
    for (int y = 0; y < drawn.height() && !anyInk; ++y) {
        for (int x = 0; x < drawn.width() && !anyInk; ++x)
            anyInk = qAlpha(drawn.pixel(x, y)) > 0;
    }
    QVERIFY(anyInk);
}

// A row's title and its preview line grow with the application's font, as
// the list lays itself out again.
void OutlinePagesTest::rowsFollowTheApplicationFont()
{
    BinderTestProject project;
    FolderOutlineView page(&project.state(), *AppStateTest::findFolder(project.state(), project.drafts.id));
    page.resize(500, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const auto rowHeight = [&page] { return page.listView()->visualRect(page.model()->index(rowTitled(page, QStringLiteral("Beta")))).height(); };
    // The preview has to be there before the height is measured: a row without a detail has one
    // line less, and the growth worked out below covers both lines.
    QCOMPARE(page.model()->row(rowTitled(page, QStringLiteral("Beta"))).detail, QStringLiteral("Beta body"));
    const int before = rowHeight();
    const QFont applicationFont = QApplication::font();
    // Measures the application's own family at another size, so the expected growth follows the
    // fonts of the machine and not a fixed number.
    const auto lineHeight = [](qreal points) {
        QFont font = QApplication::font();
        font.setPointSizeF(points);
        return QFontMetrics(font).height();
    };
    const qreal points = applicationFont.pointSizeF();
    // The title's line and the preview's (a caption at ten thirteenths of the body).
    const int grown = lineHeight(points * 2) - lineHeight(points) + lineHeight(points * 2 * 10 / 13) - lineHeight(points * 10 / 13);
    QFont larger = applicationFont;
    larger.setPointSizeF(points * 2);
    QApplication::setFont(larger);
    QTRY_COMPARE(rowHeight(), before + grown);
    // The font belongs to the whole application, so it is put back for the later tests; the row
    // must then return to exactly its old height.
    QApplication::setFont(applicationFont);
    QTRY_COMPARE(rowHeight(), before);
}

void OutlinePagesTest::rendersBothPages()
{
    MemoryProject fixture;
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(QColor(230, 120, 30));
    QVERIFY(image.save(BinderIconStorage::iconDirectory() + QStringLiteral("/orange.png")));
    QList<FolderRecord> folders = fixture.state.folders();
    // The folders get one icon of each form: an emoji for Book, text for Part One, an image for
    // Parts and an image that does not exist for Sub.
    folders[0].iconName = QStringLiteral("emoji:\U0001F4DA");
    folders[1].iconName = QStringLiteral("text:P1");
    folders[3].iconName = QStringLiteral("image:orange.png");
    folders[4].iconName = QStringLiteral("image:missing.png");
    fixture.state.setFolders(folders);
    QList<NoteRecord> notes = fixture.state.notes();
    notes[0].iconName = QStringLiteral("star.fill");
    notes[2].iconName = QStringLiteral("sf:lightbulb");
    fixture.state.setNotes(notes);
    QuillProjectRecord project = fixture.project;
    project.iconName = QStringLiteral("emoji:\u2693");

    ProjectOutlineView projectPage(&fixture.state, project);
    projectPage.resize(620, 560);
    projectPage.show();
    QVERIFY(QTest::qWaitForWindowExposed(&projectPage));
    projectPage.ensureCurrent();
    // The header's title and count, the rows' titles, and a folder's
    // picture icon drawn in its own colours.
    const QImage projectShot(renderToPng(&projectPage, QStringLiteral("project-outline")));
    QVERIFY(RenderChecks::showsLegibleInk(projectShot, QRect(0, 0, 620, 110), 300));
    QVERIFY(RenderChecks::showsLegibleInk(projectShot, QRect(0, 110, 620, 450), 800));
    // The orange is that of the image saved above and of no other icon set here, so finding it
    // shows that the picture was not tinted like a symbol.
    QVERIFY(RenderChecks::pixelsNear(projectShot, projectShot.rect(), QColor(230, 120, 30), 8) > 40);

    FolderOutlineView folderPage(&fixture.state, folders[0]);
    folderPage.resize(620, 380);
    folderPage.show();
    QVERIFY(QTest::qWaitForWindowExposed(&folderPage));
    folderPage.ensureCurrent();
    const QImage folderShot(renderToPng(&folderPage, QStringLiteral("folder-outline")));
    QVERIFY(RenderChecks::showsLegibleInk(folderShot, QRect(0, 0, 620, 110), 150));
    QVERIFY(RenderChecks::showsLegibleInk(folderShot, QRect(0, 110, 620, 270), 400));

    // An empty folder says so below its header.
    folderPage.setFolder(fixture.empty);
    const QImage emptyShot(renderToPng(&folderPage, QStringLiteral("folder-outline-empty")));
    QVERIFY(RenderChecks::showsLegibleInk(emptyShot, QRect(0, 110, 620, 270), 100));
}

// The list places its rows itself: each row stands, paints, answers a point
// and takes the keyboard's page keys exactly as in a QListView with the same
// model and delegate, across headings, messages, rows with and without a
// detail line, rows arriving and a row losing its line.
void OutlinePagesTest::listPlacesItsRowsAsQListViewDoes()
{
    AppState state;
    QList<OutlineRow> rows;
    // Sections of forty rows: a heading, 38 items and a message. Row 45 lies in section 1 at
    // offset 4, since the heading takes the first place; it is a folder at depth 1 with a badge of
    // 45, and has no detail because 45 divides by five. Each fill makes new ids, so after a refill
    // no row has the id it had before.
    const auto fill = [&rows](int count) {
        rows.clear();
        for (int i = 0; i < count; ++i) {
            OutlineRow row;
            row.id = QUuid::createUuid();
            row.section = i / 40;
            row.title = QStringLiteral("Row %1").arg(i);
            if (i % 40 == 0) {
                row.kind = Kind::sectionHeader;
            } else if (i % 40 == 39) {
                row.kind = Kind::message;
            } else {
                row.kind = i % 3 == 0 ? Kind::folder : Kind::note;
                row.offset = i % 40 - 1;
                row.depth = i % 4;
                row.detail = i % 5 == 0 ? QString() : QStringLiteral("Detail of %1").arg(i);
                row.badgeCount = row.kind == Kind::folder ? i : 0;
            }
            rows.append(row);
        }
    };
    fill(200);
    OutlineListModel model(&state, [&rows] { return rows; });
    OutlineListView list(&model);
    QListView plain;
    // These settings have to agree with those of the outline list, or the comparison would report
    // a difference in setup instead of one in placing rows.
    plain.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view does not take ownership of a delegate, so the delegate is given the view as its
    // parent.
    plain.setItemDelegate(new OutlineRowDelegate(&plain));
    plain.setModel(&model);
    plain.setSelectionMode(QAbstractItemView::NoSelection);
    plain.setFrameShape(QFrame::NoFrame);
    plain.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(&list), static_cast<QAbstractItemView *>(&plain)}) {
        view->viewport()->setAutoFillBackground(true);
        view->resize(420, 500);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }
    // Painted with the keyboard's place where the view has the focus.
    const auto shot = [](QAbstractItemView *view, bool focused) {
        // Only one widget can have the focus, so each view is given it just before its own
        // picture. A null image stands for a focus that never came, since QVERIFY cannot be used
        // in a function that returns a value.
        if (focused) {
            view->activateWindow();
            view->setFocus();
            if (!QTest::qWaitFor([view] { return view->hasFocus(); }))
                return QImage();
        }
        return view->viewport()->grab().toImage();
    };
    // A failing check returns from this lambda only; the test is marked as failed but carries on
    // with its next step.
    const auto compare = [&](const char *step, bool focused = false) {
        QCOMPARE(list.verticalScrollBar()->maximum(), plain.verticalScrollBar()->maximum());
        QCOMPARE(list.verticalScrollBar()->pageStep(), plain.verticalScrollBar()->pageStep());
        QCOMPARE(list.verticalScrollBar()->singleStep(), plain.verticalScrollBar()->singleStep());
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(list.visualRect(model.index(row)), plain.visualRect(model.index(row)));
        // Runs from 3 pixels above the viewport to 501, just past a height of 500, so points
        // outside the rows' area are asked about too. Both views share one model, which is why
        // their indexes can be compared directly.
        for (int y = -3; y < 505; y += 7)
            QCOMPARE(list.indexAt(QPoint(200, y)), plain.indexAt(QPoint(200, y)));
        QCOMPARE(list.indexAt(QPoint(-1, 10)), plain.indexAt(QPoint(-1, 10)));
        const QImage listShot = shot(&list, focused);
        // Null is ruled out first, because two null images would compare as equal.
        QVERIFY2(!listShot.isNull() && listShot == shot(&plain, focused), step);
    };
    compare("top");
    for (int value : {1234, list.verticalScrollBar()->maximum()}) {
        list.verticalScrollBar()->setValue(value);
        plain.verticalScrollBar()->setValue(value);
        compare("scrolled");
    }

    // Rows arriving in the middle and at the end, and a row losing its detail line.
    fill(260);
    // Row 7 is a note that fill gave a detail, 7 not being a multiple of five; without the line it
    // gets lower, and the rows below it have to move up.
    rows[7].detail.clear();
    model.scheduleRebuild();
    model.ensureCurrent();
    QVERIFY(!model.row(7).hasDetailLine());
    // The list puts its place back after a reset in a turn of its own.
    QCoreApplication::processEvents();
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(&list), static_cast<QAbstractItemView *>(&plain)})
        view->verticalScrollBar()->setValue(2000);
    compare("more rows");

    // The keyboard's place moves alike, and paints alike where it is.
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(&list), static_cast<QAbstractItemView *>(&plain)}) {
        view->setCurrentIndex(model.index(0));
        // Set after the current index, because making a row current can scroll the view.
        view->verticalScrollBar()->setValue(0);
    }
    const QList<int> keys{Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_PageUp,
                          Qt::Key_Right,    Qt::Key_End,      Qt::Key_PageUp, Qt::Key_Up,   Qt::Key_Home};
    for (int key : keys) {
        QTest::keyClick(&list, Qt::Key(key));
        QTest::keyClick(&plain, Qt::Key(key));
        // Compared after each key, so a difference shows at the key that caused it and is not
        // hidden when a later Home or End brings both views together.
        QCOMPARE(list.currentIndex().row(), plain.currentIndex().row());
        QCOMPARE(list.verticalScrollBar()->value(), plain.verticalScrollBar()->value());
    }
    QTest::keyClick(&list, Qt::Key_PageDown);
    QTest::keyClick(&plain, Qt::Key_PageDown);
    // The keys ended with Home, so this row is reached by one page key from the top; a step of a
    // single row would stop the test here.
    QVERIFY(list.currentIndex().row() > 5);
    compare("keyboard", true);
}

// A layout that leaves the rows in view as they were (rows arriving below
// them, the keyboard's place kept) repaints nothing; one that changes them
// repaints, and what the window shows is what a fresh paint shows.
void OutlinePagesTest::rowsArrivingOutOfViewRepaintNothing()
{
    AppState state;
    QList<OutlineRow> rows;
    const auto fill = [&rows](int count, const QString &firstDetail) {
        rows.clear();
        for (int i = 0; i < count; ++i) {
            OutlineRow row;
            // The id comes from the position, so a refill gives the same rows again and only what
            // was really changed differs. One is added because an id of all zeros would be null.
            row.id = QUuid(uint(i + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
            row.offset = i;
            row.title = QStringLiteral("Row %1").arg(i);
            row.detail = i == 0 ? firstDetail : QStringLiteral("Detail of %1").arg(i);
            rows.append(row);
        }
    };
    fill(60, QStringLiteral("First"));
    OutlineListModel model(&state, [&rows] { return rows; });
    // Rows come as a long project's do: in parts, a slice per turn.
    model.setRowStreams([&rows] {
        // Each stream starts at row 0 and keeps its own position between calls. A call appends at
        // most count rows and returns true once none are left: sixty rows in slices of forty come
        // as 0 to 39 with false, then 40 to 59 with true.
        return [&rows, next = qsizetype(0)](QList<OutlineRow> &taken, qsizetype count) mutable {
            for (const qsizetype end = std::min(rows.size(), next + count); next < end; ++next)
                taken.append(rows.at(next));
            return next == rows.size();
        };
    });
    model.setRowsPerSliceForTesting(40);
    OutlineListView list(&model);
    list.viewport()->setAutoFillBackground(true);
    list.resize(360, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    int paints = 0;
    EventCounter counter(list.viewport(), QEvent::Paint, &paints);
    const auto onScreen = [&list] {
        return list.screen()->grabWindow(list.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    // Grabbing the widget paints it afresh, and those paints reach the counter too. The count
    // therefore has to be checked before this is called. Both pictures are brought to one format
    // so that they can be compared.
    const auto rendered = [&list] { return list.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    QTRY_COMPARE(onScreen(), rendered());

    QCOMPARE(model.row(0).title, list.currentIndex().data().toString());
    // Sets the count to zero, changes the rows and returns once they have all arrived, so that
    // paints holds what this one rebuild caused.
    const auto rebuildWith = [&](int count, const QString &firstDetail) {
        paints = 0;
        fill(count, firstDetail);
        model.scheduleRebuild();
        QTRY_VERIFY(!model.rowsArriving() && model.rowCount() == count);
        // Asking for the last row's place makes the list lay out all its rows within the counted
        // span. The events processed next deliver any repaint this asked for; without them a count
        // of zero would say nothing.
        QVERIFY(list.visualRect(model.index(count - 1)).isValid());
        QCoreApplication::processEvents();
    };
    rebuildWith(2000, QStringLiteral("First"));
    QCOMPARE(paints, 0);
    QCOMPARE(onScreen(), rendered());
    // 2000 rows of 30 pixels less a view of 300 make 59700. A range beyond that shows that the new
    // rows were laid out even though nothing was painted.
    QVERIFY(list.verticalScrollBar()->maximum() > 2000 * 30 - 300);

    // Only the detail of row 0 differs, and that row is in view, so this rebuild has to paint.
    rebuildWith(2000, QStringLiteral("Changed"));
    QTRY_VERIFY(paints > 0);
    QTRY_COMPARE(onScreen(), rendered());
}

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// at the end, after the class is known.
QUILLSTEAD_TEST_MAIN(OutlinePagesTest)
#include "tst_OutlinePages.moc"
