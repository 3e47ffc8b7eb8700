/*
 * Drives the inspector pane through Qt Test and checks what it shows for a selected note, a
 * selected folder or nothing. A typical test builds records, hands them to a Fixture holding the
 * application state and the view, selects something, then acts through notifications, stored
 * settings or simulated mouse and key events. Results are read back from the view's own state,
 * from widgets looked up by object name, and from the stored notes and folders. The notification
 * centre and the user defaults are shared rather than owned by a Fixture, so the tests count on
 * init() for a known start. QTRY_ checks wait for updates that need not be finished when the
 * triggering call returns.
 */
#include "InspectorTestSupport.h"

#include "support/RecordingUserInteraction.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Models/ShapeEngine/EditorShapeSelectionSnapshot.h"
#include "Utilities/Painting/TagColorPalette.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Window/Inspector/InspectorDocumentTab.h"
#include "Views/Window/Inspector/InspectorTagsSection.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace AppStateTest;
using InspectorTest::Fixture;
using Kind = InspectorSelectionContext::Kind;

// Registers the enums with Qt's meta-type system so that the data tables below can hold them as
// columns and QFETCH can read them back with their own type.
Q_DECLARE_METATYPE(InspectorPrimaryTab)
Q_DECLARE_METATYPE(Kind)

namespace {

// Recognises chips by their object name prefix, because the recursive search also returns the
// label and button inside each chip. The names come in child order, not screen order. isHidden()
// asks only whether the chip itself was hidden, so the result does not depend on the window being
// shown.
QStringList chipNames(InspectorTagsSection *tags)
{
    QStringList names;
    for (QWidget *chip : tags->chips()->findChildren<QWidget *>()) {
        if (chip->objectName().startsWith(QLatin1String("tagChip:")) && !chip->isHidden())
            names.append(chip->accessibleName());
    }
    return names;
}

// Reads the suggestions from the widgets rather than from the view's state, so that
// tagSuggestions() can compare the two. Rows that exist but are hidden are left out.
QStringList suggestionNames(InspectorTagsSection *tags)
{
    QStringList names;
    for (QAbstractButton *row : tags->suggestionList()->findChildren<QAbstractButton *>()) {
        if (!row->isHidden())
            names.append(row->accessibleName());
    }
    return names;
}

// Finds a control inside one tag's library row by its object name. The result is null when the tag
// has no row or the row has no such control, so a test that clicks the result must first have the
// library unfolded and the tag present in it.
QAbstractButton *rowButton(InspectorTagsSection *tags, const QString &tag, const QString &name)
{
    QWidget *row = tags->libraryRow(tag);
    return row ? row->findChild<QAbstractButton *>(name) : nullptr;
}

// Stands in for the editor announcing a new selection. The caller builds the whole payload, so a
// test can leave out the snapshot or the target note, or store a value of the wrong type.
void postSelection(const QVariantMap &userInfo)
{
    NotificationCenter::defaultCenter().post(EditorSelectionSnapshotNotifications::didChange, nullptr, userInfo);
}

} // namespace

// Qt Test finds the tests through the meta-object: each private slot is a test, except init() and
// the slots ending in _data, which fill the table for the test of the same name. A new test
// therefore has to be declared under private slots to run at all.
class InspectorViewTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row. Tests that
    // assume a default, such as the folded library in tagLibraryActions() or the plain text mode
    // in selectionContext(), rely on settings from an earlier row not carrying over.
    void init() { resetWorkspace(); }

    void selectionContext_data();
    void selectionContext();
    void selectionSnapshotsComeOnlyFromTheSelectedNote_data();
    void selectionSnapshotsComeOnlyFromTheSelectedNote();
    void shapeSnapshotClearsWithTheNoteSelection();
    void editorModeNotice_data();
    void editorModeNotice();
    void infoRows_data();
    void infoRows();
    void infoRowsFollowStoreChanges();
    void folderCountFromTheNotesKeptByContainer();
    void tagSuggestions_data();
    void tagSuggestions();
    void addingAndRemovingTags();
    void tagColors();
    void tagLibraryActions();
    void longTagNamesElideWithinThePane();
    void addingATagAmongAThousandKeepsEveryRow();
    void editingTheTagsOfANoteOfAThousandKeepsEveryChip();
    void switchesPersistAcrossInspectors();
    void typedTextSurvivesStoreChanges();
    void markupShowsLiterally();
    void rendersTaggedNoteAndFolder();
};

// Each row pairs a tab and a selection with the expected context kind and the title of the first
// visible card; an empty title means that no card is visible. A folder gives the same result on
// the text and document tabs. A chart takes over both of those tabs but not the shape tab, where
// the kind stays textSelection and the first card is Insert.
void InspectorViewTest::selectionContext_data()
{
    QTest::addColumn<InspectorPrimaryTab>("tab");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<bool>("chart");
    QTest::addColumn<Kind>("expected");
    QTest::addColumn<QString>("card");

    QTest::newRow("nothing, text") << InspectorPrimaryTab::text << "none" << false << Kind::empty << "Inspector";
    QTest::newRow("nothing, document") << InspectorPrimaryTab::document << "none" << false << Kind::empty << "Inspector";
    QTest::newRow("nothing, shape") << InspectorPrimaryTab::shape << "none" << false << Kind::empty << "Shape";
    QTest::newRow("note, text") << InspectorPrimaryTab::text << "note" << false << Kind::textSelection << "";
    QTest::newRow("note, document") << InspectorPrimaryTab::document << "note" << false << Kind::noteMetadata << "Info";
    QTest::newRow("folder, text") << InspectorPrimaryTab::text << "folder" << false << Kind::folderMetadata << "Info";
    QTest::newRow("folder, document") << InspectorPrimaryTab::document << "folder" << false << Kind::folderMetadata << "Info";
    QTest::newRow("chart, text") << InspectorPrimaryTab::text << "note" << true << Kind::chartSelection << "Chart";
    QTest::newRow("chart, document") << InspectorPrimaryTab::document << "note" << true << Kind::chartSelection << "Chart";
    QTest::newRow("chart, shape") << InspectorPrimaryTab::shape << "note" << true << Kind::textSelection << "Insert";
}

// Selects first, then posts the chart, then switches the tab, so the chart has to survive the tab
// change to be seen in the context. The chart rows all select the note, since a snapshot counts
// only for the selected note.
void InspectorViewTest::selectionContext()
{
    QFETCH(InspectorPrimaryTab, tab);
    QFETCH(QString, selection);
    QFETCH(bool, chart);
    QFETCH(Kind, expected);
    QFETCH(QString, card);

    // The qualified call is needed here: the variable's own name is already in scope in its
    // initialiser, so a bare folder(...) would mean the variable and not the helper. The same
    // holds for note on the next line.
    const FolderRecord folder = AppStateTest::folder(u"Drafts"_qs);
    const NoteRecord note = AppStateTest::note(u"Draft"_qs, folder.id);
    Fixture f({folder}, {note});
    if (selection == u"note")
        f.state().selectNote(note.id);
    else if (selection == u"folder")
        f.state().selectFolder(folder.id);
    if (chart) {
        EditorSelectionSnapshot snapshot = InspectorViewState::defaultSnapshot();
        // A default-constructed chart is enough: what decides the context is that a chart is
        // present, not what it holds.
        snapshot.selectedChart = SelectedChartInfo{};
        postSelection({{EditorSelectionSnapshotNotifications::snapshotKey, QVariant::fromValue(snapshot)},
                       {EditorSelectionSnapshotNotifications::targetNoteIDKey, QVariant::fromValue(note.id)}});
    }
    f.view->setPrimaryTab(tab);

    QCOMPARE(f.view->context().kind, expected);
    // Only the first card is compared, because the table is about which context wins and not about
    // the full set of cards. value(0) gives an empty string for an empty list, so a missing card
    // fails the comparison instead of reading out of range.
    const QStringList cards = InspectorTest::visibleCardTitles(*f.view);
    if (card.isEmpty())
        QVERIFY(cards.isEmpty()); // the editor-mode notice of the default "Plain Text" mode
    else
        QCOMPARE(cards.value(0), card);
}

// The draft column is the font size expected after the post. 10.5 means the snapshot was taken,
// while 16 is the default size and means it was ignored. Only the first row meets every condition:
// a note is selected, the target is that note's id stored as a QUuid, and a snapshot is present.
// Each later row breaks one of these.
void InspectorViewTest::selectionSnapshotsComeOnlyFromTheSelectedNote_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("withSnapshot");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("draft");

    QTest::newRow("selected note") << "selected" << true << true << "10.5";
    QTest::newRow("another note") << "other" << true << true << "16";
    QTest::newRow("target as text") << "text" << true << true << "16";
    QTest::newRow("no target") << "none" << true << true << "16";
    QTest::newRow("no snapshot") << "selected" << false << true << "16";
    QTest::newRow("nothing selected") << "selected" << true << false << "16";
}

// Posts a snapshot whose font size differs from the default, so that accepting and ignoring it
// give different results. With the target "none" no branch below matches and the payload carries
// no target at all.
void InspectorViewTest::selectionSnapshotsComeOnlyFromTheSelectedNote()
{
    QFETCH(QString, target);
    QFETCH(bool, withSnapshot);
    QFETCH(bool, selected);
    QFETCH(QString, draft);

    // A null folder id puts the note at the root, outside any folder.
    const NoteRecord note = AppStateTest::note(u"One"_qs, QUuid());
    const NoteRecord other = AppStateTest::note(u"Two"_qs, QUuid());
    Fixture f({}, {note, other});
    if (selected)
        f.state().selectNote(note.id);
    EditorSelectionSnapshot snapshot = InspectorViewState::defaultSnapshot();
    snapshot.fontSize = 10.5;
    QVariantMap userInfo;
    if (withSnapshot)
        userInfo.insert(EditorSelectionSnapshotNotifications::snapshotKey, QVariant::fromValue(snapshot));
    // The text case stores the right id as a string. Qt can convert a string variant to a QUuid,
    // so this row passes only if the view checks the stored type and does not merely convert the
    // value.
    if (target == u"selected")
        userInfo.insert(EditorSelectionSnapshotNotifications::targetNoteIDKey, QVariant::fromValue(note.id));
    else if (target == u"other")
        userInfo.insert(EditorSelectionSnapshotNotifications::targetNoteIDKey, QVariant::fromValue(other.id));
    else if (target == u"text")
        userInfo.insert(EditorSelectionSnapshotNotifications::targetNoteIDKey, note.id.toString());
    postSelection(userInfo);

    // The size is kept twice, as the text of the size field and as a number in the snapshot. Both
    // are checked so that they cannot drift apart: in the first row they are "10.5" and 10.5.
    QCOMPARE(f.view->state().fontSizeDraft, draft);
    QCOMPARE(f.view->state().snapshot.fontSize, draft.toDouble());
}

// A shape selection outlives a change from one note to another and is reset only when no note is
// selected. Unlike the text snapshot, the payload names no target note, so nothing in it ties the
// shapes to one note.
void InspectorViewTest::shapeSnapshotClearsWithTheNoteSelection()
{
    const NoteRecord one = AppStateTest::note(u"One"_qs, QUuid());
    const NoteRecord two = AppStateTest::note(u"Two"_qs, QUuid());
    Fixture f({}, {one, two});
    f.state().selectNote(one.id);
    f.view->setPrimaryTab(InspectorPrimaryTab::shape);
    EditorShapeSelectionSnapshot shapes;
    shapes.selectedCount = 2;
    NotificationCenter::defaultCenter().post(EditorShapeSelectionSnapshotNotifications::didChange, nullptr,
                                             {{EditorShapeSelectionSnapshot::userInfoKey, QVariant::fromValue(shapes)}});
    // Another kind of value under the key changes nothing.
    NotificationCenter::defaultCenter().post(EditorShapeSelectionSnapshotNotifications::didChange, nullptr,
                                             {{EditorShapeSelectionSnapshot::userInfoKey, 3}});
    QCOMPARE(f.view->state().shapeSnapshot.selectedCount, 2);
    // With shapes selected the tab offers the cards that act on them after Insert, and their order
    // is part of the check.
    QCOMPARE(InspectorTest::visibleCardTitles(*f.view),
             (QStringList{u"Insert"_qs, u"Selection"_qs, u"Appearance"_qs, u"Arrange"_qs}));

    f.state().selectNote(two.id);
    // Selecting the second note leaves the count at 2. Only the deselection that follows brings
    // back a default snapshot and, with it, the single Shape card.
    QCOMPARE(f.view->state().shapeSnapshot.selectedCount, 2);
    f.state().selectNote(std::nullopt);
    QCOMPARE(f.view->state().shapeSnapshot, EditorShapeSelectionSnapshot());
    QCOMPARE(InspectorTest::visibleCardTitles(*f.view), QStringList{u"Shape"_qs});
}

// An unrecognised mode takes the symbol and text of plain text. The rich text row has no symbol
// and no text because that mode shows cards in place of a notice.
void InspectorViewTest::editorModeNotice_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("text");

    QTest::newRow("markdown") << "Markdown" << "number"
                              << "Markdown mode uses lightweight syntax for formatting. Rich text controls are not available.";
    QTest::newRow("plain") << "Plain Text" << "textformat"
                           << "Plain Text mode stores content without formatting. Rich text controls are not available.";
    QTest::newRow("unknown") << "Typewriter" << "textformat"
                             << "Plain Text mode stores content without formatting. Rich text controls are not available.";
    QTest::newRow("rich text") << "Rich Text" << "" << "";
}

// The mode is stored after the note is selected, so the view has to react to the changed setting
// and not just read it when the selection changes.
void InspectorViewTest::editorModeNotice()
{
    QFETCH(QString, mode);
    QFETCH(QString, symbol);
    QFETCH(QString, text);

    const NoteRecord note = AppStateTest::note(u"One"_qs, QUuid());
    Fixture f({}, {note});
    f.state().selectNote(note.id);
    UserDefaults::standard().setString(u"settings.editor.mode"_qs, mode);

    // The notice's icon label carries the symbol as its object name, so finding the label also
    // proves which symbol was chosen. In the rich text row the lookup result is not used.
    const auto *icon = f.view->findChild<QLabel *>(symbol.isEmpty() ? u"-"_qs : symbol);
    if (symbol.isEmpty()) {
        QCOMPARE(InspectorTest::visibleCardTitles(*f.view), (QStringList{u"Paragraph"_qs, u"Spacing"_qs}));
        return;
    }
    QVERIFY(icon && icon->isVisibleTo(f.view.get()));
    // Collects every visible text in the view, so the comparison below also fails if a stray label
    // or card stays on screen. The heading is the stored mode itself: for the unknown row the
    // texts are "Typewriter" followed by the plain text explanation.
    QStringList texts;
    for (const QLabel *label : f.view->findChildren<QLabel *>()) {
        if (label->isVisibleTo(f.view.get()) && !label->text().isEmpty())
            texts.append(label->text());
    }
    QCOMPARE(texts, (QStringList{mode, text}));
}

// Rows are written as "label=value" and leave out the dates, which change from run to run. Drafts
// expects 3 although its sub-folder holds 2 more notes, so a folder counts only the notes directly
// inside it. Notes with a PDF, whether an asset or embedded, gain two cards between Info and Tags.
void InspectorViewTest::infoRows_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("cards");

    const QStringList noteCards{u"Info"_qs, u"Tags"_qs, u"Version History"_qs};
    QTest::newRow("note in a folder") << "filed" << QStringList{u"Words=3"_qs, u"Folder=Drafts"_qs} << noteCards;
    QTest::newRow("note at the root") << "root" << QStringList{u"Words=1"_qs, u"Folder=None"_qs} << noteCards;
    QTest::newRow("PDF asset")
        << "asset" << QStringList{u"Words=0"_qs, u"Folder=None"_qs, u"PDF=Project asset"_qs}
        << QStringList{u"Info"_qs, u"PDF Annotations"_qs, u"Linked Notes"_qs, u"Tags"_qs, u"Version History"_qs};
    QTest::newRow("legacy PDF")
        << "legacy" << QStringList{u"Words=0"_qs, u"Folder=None"_qs, u"PDF=Legacy embedded"_qs}
        << QStringList{u"Info"_qs, u"PDF Annotations"_qs, u"Linked Notes"_qs, u"Tags"_qs, u"Version History"_qs};
    QTest::newRow("top-level folder") << "drafts" << QStringList{u"Notes=3"_qs, u"Parent=Root"_qs}
                                      << QStringList{u"Info"_qs, u"Tags"_qs};
    QTest::newRow("sub-folder") << "chapters" << QStringList{u"Notes=2"_qs, u"Parent=Drafts"_qs}
                                << QStringList{u"Info"_qs, u"Tags"_qs};
    QTest::newRow("orphaned folder") << "orphan" << QStringList{u"Notes=0"_qs, u"Parent=Unknown"_qs}
                                     << QStringList{u"Info"_qs, u"Tags"_qs};
}

// All records go into one store for each row, so every count is taken with unrelated notes and
// folders present. The selection name is looked up among the notes first and otherwise taken as a
// folder.
void InspectorViewTest::infoRows()
{
    QFETCH(QString, selection);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, cards);

    const FolderRecord drafts = AppStateTest::folder(u"Drafts"_qs);
    const FolderRecord chapters = AppStateTest::folder(u"Chapters"_qs, drafts.id);
    // The parent id is freshly made and belongs to no folder in the store, which is what makes the
    // parent read "Unknown" and not "Root".
    const FolderRecord orphan = AppStateTest::folder(u"Orphan"_qs, QUuid::createUuid());
    NoteRecord filed = AppStateTest::note(u"Filed"_qs, drafts.id);
    // A double space and a line break separate the words, so counting single spaces would go
    // wrong; the expected count is 3.
    filed.body = u"one  two\nthree"_qs;
    const NoteRecord second = AppStateTest::note(u"Second"_qs, drafts.id);
    const NoteRecord third = AppStateTest::note(u"Third"_qs, drafts.id);
    const NoteRecord ch1 = AppStateTest::note(u"Ch 1"_qs, chapters.id);
    const NoteRecord ch2 = AppStateTest::note(u"Ch 2"_qs, chapters.id);
    NoteRecord root = AppStateTest::note(u"Root"_qs, QUuid());
    // A comma standing alone between blanks counts as one word, hence the expected "Words=1".
    root.body = u" , "_qs;
    NoteRecord asset = AppStateTest::note(u"Asset"_qs, QUuid());
    asset.body.clear();
    // An asset id alone marks this note as a PDF. The legacy note below has no asset id and is
    // recognised by its embedded type and payload.
    asset.embeddedFileAssetID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    NoteRecord legacy = AppStateTest::note(u"Legacy"_qs, QUuid());
    legacy.body.clear();
    legacy.embeddedFileType = QString::fromLatin1(NoteRecord::pdfFileType);
    legacy.embeddedFilePayload = QByteArray("%PDF-1.4");
    Fixture f({drafts, chapters, orphan}, {filed, second, third, ch1, ch2, root, asset, legacy});

    const QHash<QString, QUuid> notes{{u"filed"_qs, filed.id}, {u"root"_qs, root.id}, {u"asset"_qs, asset.id},
                                      {u"legacy"_qs, legacy.id}};
    const QHash<QString, QUuid> folders{{u"drafts"_qs, drafts.id}, {u"chapters"_qs, chapters.id}, {u"orphan"_qs, orphan.id}};
    if (notes.contains(selection))
        f.showDocumentOf(notes.value(selection));
    else {
        f.state().selectFolder(folders.value(selection));
        f.view->setPrimaryTab(InspectorPrimaryTab::document);
    }

    QStringList shown = InspectorTest::metadataRows(f.view->documentTab()->infoCard());
    // A note has two date rows, Created and Modified, and a folder has only Created. For the filed
    // note that makes 2 + 2 = 4 rows, for a top-level folder 2 + 1 = 3. Checking the size before
    // the dates are removed catches a missing or doubled date row.
    QCOMPARE(shown.size(), rows.size() + (notes.contains(selection) ? 2 : 1));
    QVERIFY(shown.first().startsWith(u"Created="_qs));
    shown.removeIf([](const QString &row) { return row.startsWith(u"Created="_qs) || row.startsWith(u"Modified="_qs); });
    QCOMPARE(shown, rows);
    QCOMPARE(InspectorTest::visibleCardTitles(*f.view), cards);
}

// Once the notes are kept by container a folder's count is read from them,
// and follows a note moved out of the folder.
void InspectorViewTest::folderCountFromTheNotesKeptByContainer()
{
    const FolderRecord drafts = AppStateTest::folder(u"Drafts"_qs);
    const FolderRecord other = AppStateTest::folder(u"Other"_qs);
    const NoteRecord first = AppStateTest::note(u"First"_qs, drafts.id);
    const NoteRecord second = AppStateTest::note(u"Second"_qs, drafts.id);
    const NoteRecord elsewhere = AppStateTest::note(u"Elsewhere"_qs, other.id);
    Fixture f({drafts, other}, {first, second, elsewhere});
    // The notes have to be gathered before the folder is selected, so that the first count shown
    // already comes from the container lists.
    QVERIFY(f.state().gatherNotesByContainer(16));
    QVERIFY(f.state().notesByContainer());
    f.state().selectFolder(drafts.id);
    f.view->setPrimaryTab(InspectorPrimaryTab::document);
    QWidget *card = f.view->documentTab()->infoCard();
    QVERIFY(InspectorTest::metadataRows(card).contains(u"Notes=2"_qs));

    f.state().moveNote(second.id, other.id, std::nullopt);
    // The move must leave the container lists in place; if it dropped them, the new count would
    // come from somewhere else and the test would no longer cover them.
    QVERIFY(f.state().notesByContainer());
    QTRY_VERIFY(InspectorTest::metadataRows(card).contains(u"Notes=1"_qs));
}

// Rows are kept across a store change that leaves their text alone, and
// replaced when a value changes.
void InspectorViewTest::infoRowsFollowStoreChanges()
{
    const FolderRecord drafts = AppStateTest::folder(u"Drafts"_qs);
    NoteRecord filed = AppStateTest::note(u"Filed"_qs, drafts.id);
    filed.body = u"one two"_qs;
    Fixture f({drafts}, {filed});
    f.showDocumentOf(filed.id);
    QWidget *card = f.view->documentTab()->infoCard();
    QVERIFY(InspectorTest::metadataRows(card).contains(u"Words=2"_qs));

    // Holds the row widgets themselves, so the comparison after the signal is by pointer: rows
    // rebuilt with the same text would fail it. The signal is emitted by hand, with no change
    // behind it.
    const QList<QWidget *> rows = card->findChildren<QWidget *>(QStringLiteral("metadataRow"));
    emit f.state().notesChanged();
    QCOMPARE(card->findChildren<QWidget *>(QStringLiteral("metadataRow")), rows);

    QVERIFY(f.state().updateNote(filed.id, filed.title, u"one two three"_qs, std::nullopt, std::nullopt, std::nullopt,
                                 std::nullopt));
    QTRY_VERIFY(InspectorTest::metadataRows(card).contains(u"Words=3"_qs));
    // A single Words row shows that the new value replaced the old row and was not added beside
    // it.
    QCOMPARE(InspectorTest::metadataRows(card).filter(u"Words="_qs).size(), 1);
}

// Matching ignores case and looks anywhere in the tag, so "OD" finds Odd and Wood but not Road,
// where the two letters are apart. Seven library tags contain "d", yet the first row expects six:
// the list stops there and Wood is cut. Dune also contains "d" but is missing because the note
// already has it.
void InspectorViewTest::tagSuggestions_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("suggested");

    QTest::newRow("d") << "d" << QStringList{u"Bread"_qs, u"Cider"_qs, u"Idea"_qs, u"Odd"_qs, u"Reader"_qs, u"Road"_qs};
    QTest::newRow("OD") << "OD" << QStringList{u"Odd"_qs, u"Wood"_qs};
    QTest::newRow("blanks") << "   " << QStringList{};
    QTest::newRow("on the note only") << "dune" << QStringList{};
}

// Types into the field and checks the suggestions in the state and on screen, then picks the first
// one.
void InspectorViewTest::tagSuggestions()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, suggested);

    NoteRecord note = AppStateTest::note(u"Tagged"_qs, QUuid());
    note.tags = {u"Dune"_qs};
    NoteRecord library = AppStateTest::note(u"Library"_qs, QUuid());
    library.tags = {u"Apple"_qs, u"Bread"_qs, u"Cider"_qs, u"Idea"_qs, u"Odd"_qs, u"Reader"_qs, u"Road"_qs, u"Wood"_qs};
    Fixture f({}, {note, library});
    f.showDocumentOf(note.id);
    InspectorTagsSection *tags = f.view->documentTab()->tags();

    QTest::keyClicks(tags->tagField(), typed);
    QCOMPARE(f.view->state().tagSuggestions, suggested);
    QCOMPARE(suggestionNames(tags), suggested);
    QCOMPARE(tags->suggestionList()->isVisibleTo(f.view.get()), !suggested.isEmpty());
    // The add button follows the trimmed text, not the suggestions: "dune" suggests nothing but
    // still enables it, while blanks alone do not.
    QCOMPARE(tags->addButton()->isEnabled(), !typed.trimmed().isEmpty());

    if (suggested.isEmpty())
        return;
    // A picked suggestion goes on in the library's form and clears the field and the list.
    QTest::mouseClick(tags->suggestionList()->findChild<QAbstractButton *>(u"tagSuggestion:"_qs + suggested.first()),
                      Qt::LeftButton);
    // The note's tags are kept sorted without regard to case, so the expected list is sorted the
    // same way. For "d" the picked Bread comes before Dune.
    QStringList expected{suggested.first(), u"Dune"_qs};
    expected.sort(Qt::CaseInsensitive);
    QCOMPARE(findNote(f.state(), note.id)->tags, expected);
    QCOMPARE(tags->tagField()->text(), QString());
    QVERIFY(f.view->state().tagSuggestions.isEmpty());
    QVERIFY(!tags->suggestionList()->isVisibleTo(f.view.get()));
}

// Follows tags from the field to the stored note and back to the chips, then switches to a folder,
// whose tags take a different update path but use the same section widget.
void InspectorViewTest::addingAndRemovingTags()
{
    NoteRecord note = AppStateTest::note(u"Tagged"_qs, QUuid());
    note.tags = {u"Work"_qs};
    FolderRecord folder = AppStateTest::folder(u"Folder"_qs);
    // The folder starts with two case variants of one tag, in unsorted order. They are shown
    // exactly as stored, and removing one of them must remove both.
    folder.tags = {u"alpha"_qs, u"Beta"_qs, u"ALPHA"_qs};
    Fixture f({folder}, {note});
    f.showDocumentOf(note.id);
    InspectorTagsSection *tags = f.view->documentTab()->tags();
    QCOMPARE(chipNames(tags), QStringList{u"Work"_qs});

    // Typed text goes on as typed, number sign and all, once trimmed.
    QTest::keyClicks(tags->tagField(), u"  #idea "_qs);
    QTest::keyClick(tags->tagField(), Qt::Key_Return);
    QCOMPARE(findNote(f.state(), note.id)->tags, (QStringList{u"#idea"_qs, u"Work"_qs}));
    QCOMPARE(tags->tagField()->text(), QString());
    QCOMPARE(chipNames(tags), (QStringList{u"#idea"_qs, u"Work"_qs}));
    QCOMPARE(f.view->findChild<QLabel *>(u"tagCount"_qs)->text(), u"2 assigned"_qs);

    // A case variant and an over-long tag leave the list as it was; the field still empties.
    for (const QString &typed : {u"work"_qs, QString(51, u'x')}) {
        QTest::keyClicks(tags->tagField(), typed);
        QTest::mouseClick(tags->addButton(), Qt::LeftButton);
        QCOMPARE(findNote(f.state(), note.id)->tags, (QStringList{u"#idea"_qs, u"Work"_qs}));
        QCOMPARE(tags->tagField()->text(), QString());
    }

    // Removing a folder's tag drops every case variant through the folder update.
    f.state().selectFolder(folder.id);
    QCOMPARE(chipNames(tags), (QStringList{u"alpha"_qs, u"Beta"_qs, u"ALPHA"_qs}));
    auto *chip = tags->chips()->findChild<QWidget *>(u"tagChip:alpha"_qs);
    QTest::mouseClick(chip->findChild<QToolButton *>(), Qt::LeftButton);
    QCOMPARE(findFolder(f.state(), folder.id)->tags, QStringList{u"Beta"_qs});
    QTRY_COMPARE(chipNames(tags), QStringList{u"Beta"_qs});
    // Reading the folder back from disk shows that the removal was saved and not only applied in
    // memory.
    QCOMPARE(f.opened->folderOnDisk(folder.id)->tags, QStringList{u"Beta"_qs});
}

// Covers how a tag gets its colour, from a valid stored value, from an unusable one and from none,
// and then how a newly chosen colour reaches the chip and the disk.
void InspectorViewTest::tagColors()
{
    RecordingUserInteraction interaction;
    NoteRecord note = AppStateTest::note(u"Tagged"_qs, QUuid());
    note.tags = {u"Red"_qs, u"Odd"_qs, u"Plain"_qs};
    Fixture f({}, {note});
    // Colours are keyed by the lower-cased tag, so "red" serves the tag Red. "#12345" has five
    // digits, which is not a form QColor reads, so Odd has to fall back to its automatic colour.
    f.state().setTagColorHexes({{u"red"_qs, u"#FF0000"_qs}, {u"odd"_qs, u"#12345"_qs}});
    f.showDocumentOf(note.id);
    InspectorTagsSection *tags = f.view->documentTab()->tags();

    QCOMPARE(tags->displayColor(u"Red"_qs), QColor(Qt::red));
    QCOMPARE(tags->displayColor(u"Odd"_qs), TagColorPalette::autoColor(u"Odd"_qs));
    QCOMPARE(tags->displayColor(u"Plain"_qs), TagColorPalette::autoColor(u"Plain"_qs));

    // The well stores the chosen colour at once, without alpha, under the lower-cased name.
    UserDefaults::standard().setBool(u"settings.inspector.documentTagLibraryExpanded"_qs, true);
    // Half of full green becomes 0x80, and full blue 0xFF. The alpha of 0.3 must disappear, which
    // leaves the six-digit "#0080FF".
    interaction.colorAnswer = QColor::fromRgbF(0, 0.5, 1, 0.3f);
    QTest::mouseClick(rowButton(tags, u"Plain"_qs, u"colorWell"_qs), Qt::LeftButton);
    QCOMPARE(f.state().tagColorHexes().value(u"plain"_qs), u"#0080FF"_qs);
    QCOMPARE(tags->displayColor(u"Plain"_qs), QColor(0, 0x80, 0xFF));
    // The chip shown takes it in place.
    QWidget *chip = tags->chips()->findChild<QWidget *>(u"tagChip:Plain"_qs);
    // The chip's label holds the colour dot as a pixmap. Its centre pixel is compared because the
    // pixels at the edge of the dot may be blended.
    const QImage dot = chip->findChild<QLabel *>()->pixmap().toImage();
    QCOMPARE(QColor(dot.pixel(dot.rect().center())), QColor(0, 0x80, 0xFF));
    // Reopening loads the state from what was saved, so the next check proves that the colour was
    // stored and not just remembered.
    f.opened->reopen();
    QCOMPARE(f.opened->state->tagColorHexes().value(u"plain"_qs), u"#0080FF"_qs);
}

// Walks through the library in one continuous story: unfold, filter, add, rename, delete and fold.
// Each step starts from the tags the previous one left, so reordering or removing a step changes
// the values expected later.
void InspectorViewTest::tagLibraryActions()
{
    RecordingUserInteraction interaction;
    NoteRecord first = AppStateTest::note(u"First"_qs, QUuid());
    first.tags = {u"Work"_qs};
    NoteRecord second = AppStateTest::note(u"Second"_qs, QUuid());
    second.tags = {u"work"_qs, u"Home"_qs};
    NoteRecord shown = AppStateTest::note(u"Shown"_qs, QUuid());
    Fixture f({}, {first, second, shown});
    f.showDocumentOf(shown.id);
    InspectorTagsSection *tags = f.view->documentTab()->tags();

    QVERIFY(!tags->library()->isVisibleTo(f.view.get()));
    QCOMPARE(tags->librarySwitch()->toolTip(), u"Show tag library"_qs);
    QTest::mouseClick(tags->librarySwitch(), Qt::LeftButton);
    QVERIFY(tags->library()->isVisibleTo(f.view.get()));
    QCOMPARE(tags->librarySwitch()->toolTip(), u"Hide tag library"_qs);
    QCOMPARE(rowButton(tags, u"Work"_qs, u"filterButton"_qs)->toolTip(), u"Filter by this tag"_qs);

    // Both case forms have a row, the same count, and both take the filtered look.
    QCOMPARE(tags->libraryRow(u"work"_qs)->findChild<QLabel *>(u"countBadge"_qs)->text(), u"2"_qs);
    QCOMPARE(tags->libraryRow(u"Work"_qs)->findChild<QLabel *>(u"countBadge"_qs)->text(), u"2"_qs);
    // The lookup gives no object name and so relies on the button that clears the filter being the
    // first tool button found in the library. Another tool button added there could be picked up
    // instead.
    auto *clearFilter = tags->library()->findChild<QToolButton *>();
    QVERIFY(!clearFilter->isVisibleTo(f.view.get()));
    QTest::mouseClick(rowButton(tags, u"work"_qs, u"filterButton"_qs), Qt::LeftButton);
    QCOMPARE(f.state().activeTagFilter(), QSet<QString>{u"work"_qs});
    // The filter was set from the row of "work", and the row of "Work" must show it too, since the
    // filter holds the lower-cased form.
    QCOMPARE(rowButton(tags, u"Work"_qs, u"filterButton"_qs)->toolTip(), u"Remove from filter"_qs);
    QVERIFY(clearFilter->isVisibleTo(f.view.get()));
    QTest::mouseClick(clearFilter, Qt::LeftButton);
    QVERIFY(f.state().activeTagFilter().isEmpty());

    // The name adds the tag to the shown note.
    QTest::mouseClick(rowButton(tags, u"Home"_qs, u"nameButton"_qs), Qt::LeftButton);
    QCOMPARE(findNote(f.state(), shown.id)->tags, QStringList{u"Home"_qs});

    // Rename: the line opens filled with the name; an empty save changes nothing.
    QTest::mouseClick(rowButton(tags, u"Home"_qs, u"renameButton"_qs), Qt::LeftButton);
    QCOMPARE(tags->renameField()->text(), u"Home"_qs);
    QVERIFY(tags->renameField()->isVisibleTo(f.view.get()));
    tags->renameField()->clear();
    QTest::keyClick(tags->renameField(), Qt::Key_Return);
    QVERIFY(!tags->renameField()->isVisibleTo(f.view.get()));
    // The order is still the one the note was created with. The successful rename below also sorts
    // the tags, which is why House then stands before work.
    QCOMPARE(findNote(f.state(), second.id)->tags, (QStringList{u"work"_qs, u"Home"_qs}));
    QTest::mouseClick(rowButton(tags, u"Home"_qs, u"renameButton"_qs), Qt::LeftButton);
    tags->renameField()->selectAll();
    QTest::keyClicks(tags->renameField(), u"House"_qs);
    QTest::keyClick(tags->renameField(), Qt::Key_Return);
    QCOMPARE(findNote(f.state(), second.id)->tags, (QStringList{u"House"_qs, u"work"_qs}));
    QCOMPARE(findNote(f.state(), shown.id)->tags, QStringList{u"House"_qs});

    // Delete asks first; Cancel keeps everything.
    interaction.confirmAnswer = false;
    QTest::mouseClick(rowButton(tags, u"Work"_qs, u"deleteButton"_qs), Qt::LeftButton);
    QCOMPARE(interaction.confirmations.size(), 1);
    QCOMPARE(interaction.confirmations.first().title, u"Delete Tag"_qs);
    QCOMPARE(interaction.confirmations.first().message,
             u"Remove \"Work\" from every note and folder? This cannot be undone."_qs);
    QCOMPARE(interaction.confirmations.first().confirmLabel, u"Delete from All Notes"_qs);
    QVERIFY(interaction.confirmations.first().destructive);
    // The tag waiting for an answer must be forgotten after Cancel as well, so that nothing stays
    // pending.
    QVERIFY(!f.view->state().tagPendingDelete);
    QCOMPARE(findNote(f.state(), first.id)->tags, QStringList{u"Work"_qs});
    interaction.confirmAnswer = true;
    QTest::mouseClick(rowButton(tags, u"Work"_qs, u"deleteButton"_qs), Qt::LeftButton);
    QVERIFY(findNote(f.state(), first.id)->tags.isEmpty());
    // Deleting "Work" also takes "work" from the second note, because tags are matched without
    // regard to case.
    QCOMPARE(findNote(f.state(), second.id)->tags, QStringList{u"House"_qs});
    QTRY_VERIFY(!tags->libraryRow(u"Work"_qs) && !tags->libraryRow(u"work"_qs));

    // Folded, the library is not kept up to date; shown again, it counts the tag added meanwhile.
    QTest::mouseClick(tags->librarySwitch(), Qt::LeftButton);
    QVERIFY(!tags->library()->isVisibleTo(f.view.get()));
    QTest::keyClicks(tags->tagField(), u"Away"_qs);
    QTest::keyClick(tags->tagField(), Qt::Key_Return);
    QCOMPARE(findNote(f.state(), shown.id)->tags, (QStringList{u"Away"_qs, u"House"_qs}));
    QTest::mouseClick(tags->librarySwitch(), Qt::LeftButton);
    QVERIFY(tags->library()->isVisibleTo(f.view.get()));
    QWidget *away = tags->libraryRow(u"Away"_qs);
    QVERIFY(away);
    QCOMPARE(away->findChild<QLabel *>(u"countBadge"_qs)->text(), u"1"_qs);
    QCOMPARE(tags->libraryRow(u"House"_qs)->findChild<QLabel *>(u"countBadge"_qs)->text(), u"2"_qs);
}

// With 1,000 tags in the library, adding one to the shown note shows the new
// count in that tag's row and keeps every row's widgets: nothing is made
// again. (bench_Inspector's BM_AddTagAmongThousand measures the time.)
void InspectorViewTest::addingATagAmongAThousandKeepsEveryRow()
{
    QList<NoteRecord> notes;
    // Pads the number to four digits, so 7 gives "tag0007" and alphabetical order is the same as
    // numeric order.
    const auto tagName = [](int k) { return QStringLiteral("tag%1").arg(k, 4, 10, QLatin1Char('0')); };
    for (int k = 0; k < 1000; ++k) {
        NoteRecord note = AppStateTest::note(QStringLiteral("Note %1").arg(k), QUuid());
        note.tags = {tagName(k)};
        notes.append(note);
    }
    NoteRecord shown = AppStateTest::note(u"Shown"_qs, QUuid());
    notes.append(shown);
    // Set before the view exists, so the library is already unfolded when the note is shown and
    // has a row for each tag.
    UserDefaults::standard().setBool(u"settings.inspector.documentTagLibraryExpanded"_qs, true);
    Fixture f({}, notes);
    f.showDocumentOf(shown.id);
    InspectorTagsSection *tags = f.view->documentTab()->tags();
    // QPointer turns null when its widget is destroyed. A plain pointer could match by chance if a
    // new row were created at the address of an old one.
    QList<QPointer<QWidget>> before;
    for (int k = 0; k < 1000; ++k)
        before.append(tags->libraryRow(tagName(k)));
    QVERIFY(!before.contains(nullptr));

    QAbstractButton *name = rowButton(tags, u"tag0500"_qs, u"nameButton"_qs);
    // A row has no height until it is laid out, and a simulated click aims at the middle of the
    // button, so the test waits for the layout first.
    QTRY_VERIFY(name->height() > 0);
    QTest::mouseClick(name, Qt::LeftButton);
    QCOMPARE(findNote(f.state(), shown.id)->tags, QStringList{u"tag0500"_qs});
    // The tag was on Note 500 and is now on the shown note too, so its count is 2. Its neighbour
    // still has 1, which shows that only the touched row changed.
    QCOMPARE(tags->libraryRow(u"tag0500"_qs)->findChild<QLabel *>(u"countBadge"_qs)->text(), u"2"_qs);
    QCOMPARE(tags->libraryRow(u"tag0501"_qs)->findChild<QLabel *>(u"countBadge"_qs)->text(), u"1"_qs);
    for (int k = 0; k < 1000; ++k)
        QVERIFY2(before.at(k) == tags->libraryRow(tagName(k)), qPrintable(tagName(k)));

    // The filter look changes in place too.
    QTest::mouseClick(rowButton(tags, u"tag0500"_qs, u"filterButton"_qs), Qt::LeftButton);
    QCOMPARE(rowButton(tags, u"tag0500"_qs, u"filterButton"_qs)->toolTip(), u"Remove from filter"_qs);
    QVERIFY(rowButton(tags, u"tag0500"_qs, u"filterButton"_qs)->isChecked());
    QVERIFY(before.at(500) == tags->libraryRow(u"tag0500"_qs));
}

// The shown note carries 1,000 tags: adding one through the field, removing
// it with its chip's button and renaming a tag from the library each make or
// drop only the chip that changed; every other chip stays the same widget,
// the row reads in order on screen and to a screen reader. (bench_Inspector's
// BM_TagEditOnNoteOfThousand measures the time.)
void InspectorViewTest::editingTheTagsOfANoteOfAThousandKeepsEveryChip()
{
    const auto tagName = [](int k) { return QStringLiteral("tag%1").arg(k, 4, 10, QLatin1Char('0')); };
    NoteRecord shown = AppStateTest::note(u"Shown"_qs, QUuid());
    for (int k = 0; k < 1000; ++k)
        shown.tags.append(tagName(k));
    Fixture f({}, {shown});
    f.showDocumentOf(shown.id);
    InspectorTagsSection *tags = f.view->documentTab()->tags();
    const auto chip = [tags](const QString &tag) { return tags->chips()->findChild<QWidget *>(u"tagChip:"_qs + tag); };
    QHash<QString, QPointer<QWidget>> before;
    for (int k = 0; k < 1000; ++k)
        before.insert(tagName(k), chip(tagName(k)));
    // Makes sure that each tag had a chip to begin with; otherwise a missing chip before and after
    // an edit would compare as equal.
    QVERIFY(!before.values().contains(nullptr));
    // Tells whether each chip recorded at the start is still the very widget found under its tag
    // now. Tags listed in changed are skipped, because their chips are expected to go.
    const auto othersKept = [&](const QStringList &changed) {
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (!changed.contains(it.key()) && it.value() != chip(it.key()))
                return false;
        }
        return true;
    };
    // What a screen reader meets, and what the laid-out row shows, in reading order.
    const auto readOrder = [tags] {
        QStringList names;
        // Asks the accessibility interface of the chip container for its children, which is the
        // order assistive tools meet. It can differ from the screen order, since a chip inserted
        // later may be the last child while standing in the middle.
        QAccessibleInterface *row = QAccessible::queryAccessibleInterface(tags->chips());
        for (int i = 0; i < row->childCount(); ++i)
            names.append(row->child(i)->text(QAccessible::Name));
        return names;
    };
    const auto shownOrder = [tags] {
        QList<QWidget *> chips;
        // Takes direct children only, which leaves out the label and button inside each chip.
        // Sorting by y and then x turns the positions in wrapped lines into reading order, line by
        // line from left to right.
        for (QWidget *widget : tags->chips()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (widget->isVisibleTo(tags->chips()))
                chips.append(widget);
        }
        std::sort(chips.begin(), chips.end(), [](QWidget *a, QWidget *b) {
            return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
        });
        QStringList names;
        for (QWidget *widget : std::as_const(chips))
            names.append(widget->accessibleName());
        return names;
    };
    const auto stored = [&f, &shown] { return findNote(f.state(), shown.id)->tags; };

    // Added through the field: its chip stands between its neighbours.
    QTest::keyClicks(tags->tagField(), u"tag0500a"_qs);
    QTest::keyClick(tags->tagField(), Qt::Key_Return);
    QCOMPARE(stored().size(), 1001);
    // "tag0500a" sorts after "tag0500" and before "tag0501". The tags from tag0000 to tag0500 fill
    // places 0 to 500, so it lands at 501.
    QCOMPARE(stored().at(501), u"tag0500a"_qs);
    QVERIFY(chip(u"tag0500a"_qs));
    // The added tag needs no exception here: before holds only the original thousand, and all of
    // those must have stayed.
    QVERIFY(othersKept({}));
    QTRY_COMPARE(shownOrder(), stored());
    QCOMPARE(readOrder(), stored());
    QCOMPARE(f.view->findChild<QLabel *>(u"tagCount"_qs)->text(), u"1001 assigned"_qs);

    // Removed with its chip's button.
    QTest::mouseClick(chip(u"tag0500a"_qs)->findChild<QToolButton *>(), Qt::LeftButton);
    QCOMPARE(stored().size(), 1000);
    QTRY_VERIFY(!chip(u"tag0500a"_qs));
    QVERIFY(othersKept({}));
    QTRY_COMPARE(shownOrder(), stored());

    // Renamed from the library: the one chip changes, at its new place.
    QTest::mouseClick(tags->librarySwitch(), Qt::LeftButton);
    QAbstractButton *rename = rowButton(tags, u"tag0250"_qs, u"renameButton"_qs);
    QTRY_VERIFY(rename->height() > 0);
    QTest::mouseClick(rename, Qt::LeftButton);
    tags->renameField()->selectAll();
    QTest::keyClicks(tags->renameField(), u"zeta"_qs);
    QTest::keyClick(tags->renameField(), Qt::Key_Return);
    // "zeta" sorts after every name starting with "tag", so the renamed tag moves from place 250
    // to the end.
    QCOMPARE(stored().last(), u"zeta"_qs);
    QTRY_VERIFY(!chip(u"tag0250"_qs));
    QVERIFY(chip(u"zeta"_qs));
    QVERIFY(othersKept({u"tag0250"_qs}));
    QTRY_COMPARE(shownOrder(), stored());
    QCOMPARE(readOrder(), stored());
}

// A name near the length limit elides; every row's controls and the Info
// values stay within the inspector's default width.
void InspectorViewTest::longTagNamesElideWithinThePane()
{
    const QString longName = QString(u"A very long tag name that nearly reaches fifty"_qs).left(49);
    NoteRecord shown = AppStateTest::note(u"Shown"_qs, QUuid());
    shown.tags = {longName, u"Short"_qs};
    Fixture f({}, {shown});
    // The width is fixed before the note is shown, so that names are shortened against the narrow
    // pane. The generous height leaves room for the cards.
    f.view->resize(288, 1400);
    f.showDocumentOf(shown.id);
    InspectorTagsSection *tags = f.view->documentTab()->tags();
    QTest::mouseClick(tags->librarySwitch(), Qt::LeftButton);
    // Delivers the waiting layout requests directly. Laying out one widget can post a request for
    // the widget around it, so a few passes let the sizes settle before positions are measured.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Maps the widget's right edge into the view's coordinates, so widgets at different nesting
    // depths are measured against the same limit. A null widget counts as not fitting, so a
    // missing control fails the check.
    const auto fits = [&f](QWidget *widget) {
        return widget && widget->mapTo(f.view.get(), QPoint(widget->width(), 0)).x() <= f.view->width();
    };
    for (const QString &tag : {longName, u"Short"_qs}) {
        for (const QString &control : {u"filterButton"_qs, u"renameButton"_qs, u"deleteButton"_qs})
            QVERIFY2(fits(rowButton(tags, tag, control)), qPrintable(tag + u" "_qs + control));
        QVERIFY(fits(tags->libraryRow(tag)->findChild<QLabel *>(u"countBadge"_qs)));
    }
    const QString shownName = rowButton(tags, longName, u"nameButton"_qs)->text();
    // U+2026 is the ellipsis character that marks shortened text. The short name next to it must
    // stay complete.
    QVERIFY2(shownName.endsWith(QChar(0x2026)), qPrintable(shownName));
    QCOMPARE(rowButton(tags, u"Short"_qs, u"nameButton"_qs)->text(), u"Short"_qs);
    for (QWidget *chip : tags->chips()->findChildren<QWidget *>()) {
        if (chip->objectName().startsWith(QLatin1String("tagChip:")))
            QVERIFY2(fits(chip), qPrintable(chip->objectName()));
    }
    for (QWidget *row : f.view->documentTab()->findChildren<QWidget *>(u"metadataRow"_qs)) {
        if (row->isVisibleTo(f.view.get()))
            QVERIFY(fits(row));
    }
}

// Two inspectors share one application state. A switch clicked in the first must be stored as a
// setting and take effect in the second straight away, without a new selection or a restart.
void InspectorViewTest::switchesPersistAcrossInspectors()
{
    NoteRecord note = AppStateTest::note(u"Tagged"_qs, QUuid());
    note.tags = {u"One"_qs};
    Fixture f({}, {note});
    f.showDocumentOf(note.id);
    InspectorView other(&f.state());
    other.setPrimaryTab(InspectorPrimaryTab::document);
    other.show();
    InspectorTagsSection *tags = f.view->documentTab()->tags();
    QVERIFY(tags->tagField()->isVisibleTo(f.view.get()));

    QTest::mouseClick(tags->showTagsSwitch(), Qt::LeftButton);
    QVERIFY(!tags->tagField()->isVisibleTo(f.view.get()));
    QVERIFY(!tags->chips()->isVisibleTo(f.view.get()));
    QVERIFY(!other.documentTab()->tags()->tagField()->isVisibleTo(&other));
    QCOMPARE(UserDefaults::standard().boolValue(u"settings.inspector.documentTagsExpanded"_qs),
             std::optional<bool>(false));
    // Hiding the tags leaves the library switch reachable, so the two parts of the section fold
    // independently.
    QVERIFY(tags->librarySwitch()->isVisibleTo(f.view.get()));
}

// Text that is typed but not yet committed must survive changes made elsewhere, first in the tag
// field and then in the rename field. The line edits are compared by pointer because a replacement
// with the same text would still lose the cursor and the focus.
void InspectorViewTest::typedTextSurvivesStoreChanges()
{
    NoteRecord note = AppStateTest::note(u"Tagged"_qs, QUuid());
    note.tags = {u"Alpha"_qs};
    const NoteRecord other = AppStateTest::note(u"Other"_qs, QUuid());
    Fixture f({}, {note, other});
    f.showDocumentOf(note.id);
    f.view->activateWindow();
    InspectorTagsSection *tags = f.view->documentTab()->tags();
    QLineEdit *field = tags->tagField();
    field->setFocus();
    QTest::keyClicks(field, u"Be"_qs);

    f.state().updateNoteTags(other.id, {u"Gamma"_qs});
    f.state().setTagColorHexes({{u"alpha"_qs, u"#00FF00"_qs}});
    QCOMPARE(tags->tagField(), field);
    QCOMPARE(field->text(), u"Be"_qs);

    UserDefaults::standard().setBool(u"settings.inspector.documentTagLibraryExpanded"_qs, true);
    QTest::mouseClick(rowButton(tags, u"Alpha"_qs, u"renameButton"_qs), Qt::LeftButton);
    QLineEdit *rename = tags->renameField();
    // End drops any selection and moves the cursor behind the name, so typing "2" gives "Alpha2"
    // and does not overwrite the name.
    QTest::keyClick(rename, Qt::Key_End);
    QTest::keyClicks(rename, u"2"_qs);
    // A count change rebuilds the rows; the rename line moves with its row.
    f.state().updateNoteTags(other.id, {u"Alpha"_qs, u"Gamma"_qs});
    QCOMPARE(tags->renameField(), rename);
    QVERIFY(rename->isVisibleTo(f.view.get()));
    QCOMPARE(rename->text(), u"Alpha2"_qs);
    // The rename was never committed, so the row is still found under "Alpha"; its count rises
    // from 1 to 2 with the other note's new tag.
    QCOMPARE(tags->libraryRow(u"Alpha"_qs)->findChild<QLabel *>(u"countBadge"_qs)->text(), u"2"_qs);
}

// Names come from the user and may look like HTML. A QLabel left at its default format detects
// such text and renders it as rich text, so each label with text must be set to plain text
// explicitly.
void InspectorViewTest::markupShowsLiterally()
{
    NoteRecord note = AppStateTest::note(u"<img src=x>"_qs, QUuid());
    note.tags = {u"<b>bold</b>"_qs};
    const FolderRecord folder = AppStateTest::folder(u"<i>Folder</i>"_qs);
    // Placing the note in the folder brings the folder's name into the Info card, so both a tag
    // and a folder name with markup are on screen.
    note.folderID = folder.id;
    Fixture f({folder}, {note});
    UserDefaults::standard().setBool(u"settings.inspector.documentTagLibraryExpanded"_qs, true);
    f.showDocumentOf(note.id);

    QStringList texts;
    for (const QLabel *label : f.view->findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            continue;
        // Hidden labels are checked too, because they may be shown later.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        texts.append(label->text());
    }
    QVERIFY(texts.contains(u"<b>bold</b>"_qs));
    QVERIFY(texts.contains(u"<i>Folder</i>"_qs));
}

// Renders the pane for a note, a folder and no selection. Only an empty result fails; the pictures
// are not compared with a reference, so changes in appearance have to be judged by eye.
void InspectorViewTest::rendersTaggedNoteAndFolder()
{
    NoteRecord note = AppStateTest::note(u"Chapter One"_qs, QUuid());
    note.body = u"It was a bright cold day in April, and the clocks were striking thirteen."_qs;
    note.tags = {u"draft"_qs, u"novel"_qs, u"april"_qs, u"long tag name here"_qs};
    FolderRecord folder = AppStateTest::folder(u"Manuscript"_qs);
    folder.tags = {u"book"_qs};
    Fixture f({folder}, {note});
    f.state().setTagColorHexes({{u"draft"_qs, u"#E0533D"_qs}});
    UserDefaults::standard().setBool(u"settings.inspector.documentTagLibraryExpanded"_qs, true);
    f.state().appendVersionSnapshot(note.id, u"Manual Save"_qs);
    f.showDocumentOf(note.id);
    QVERIFY(!renderToPng(f.view.get(), u"inspector-document-note"_qs).isEmpty());

    f.state().selectFolder(folder.id);
    QVERIFY(!renderToPng(f.view.get(), u"inspector-document-folder"_qs).isEmpty());

    // Both selections are cleared so that the last picture shows the pane with nothing selected.
    f.state().selectFolder(std::nullopt);
    f.state().selectNote(std::nullopt);
    QVERIFY(!renderToPng(f.view.get(), u"inspector-empty"_qs).isEmpty());
}

// The class with Q_OBJECT is defined in a source file and not in a header, so the meta-object code
// that moc generates has to be included after it, as the next line does.
QUILLSTEAD_TEST_MAIN(InspectorViewTest)
#include "tst_InspectorView.moc"
