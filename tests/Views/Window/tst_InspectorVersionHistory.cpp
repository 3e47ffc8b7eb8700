/*
 * Tests the version history card and the timeline sheet it opens, mostly by clicking their real
 * buttons and then looking at both the screen and the files on disk. Histories are prepared as one
 * JSON file per note, and as a rule written before showDocumentOf, because the card loads the list
 * when its note is shown. Save, restore and delete change that file, and the card and the sheet
 * catch up afterwards through the event loop; hence disk checks often follow a click directly
 * while checks of the widgets wait. Further tests cover damaged, oversized and linked histories,
 * and text still unsaved in the editor.
 */
#include "InspectorTestSupport.h"

#include "support/RecordingUserInteraction.h"
#include "support/RenderChecks.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Views/Editor/Pane/EditorDraftController.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Window/ApplicationThemePalette.h"
#include "Views/Window/Inspector/InspectorDates.h"
#include "Views/Window/Inspector/InspectorDocumentTab.h"
#include "Views/Window/Inspector/InspectorVersionHistorySection.h"
#include "Views/Window/Inspector/VersionHistoryTimeline.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>

using namespace AppStateTest;
using InspectorTest::Fixture;

namespace {

// Body text is made from the title, so "A" holds "A text" and entries can be told apart by either.
// RTF, rich content and shapes stay unset, and an omitted word count stays absent, which is not
// the same as zero.
NoteVersionSnapshot snapshot(const NoteRecord &note, const QString &title, const QDateTime &at,
                             std::optional<QString> label = std::nullopt, std::optional<qint64> words = std::nullopt)
{
    NoteVersionSnapshot entry;
    entry.id = QUuid::createUuid();
    entry.noteID = note.id;
    entry.capturedAt = at;
    entry.title = title;
    entry.bodyPlain = title + u" text"_qs;
    entry.label = std::move(label);
    entry.wordCount = words;
    return entry;
}

// A note's history lives in a file named after its ID inside the project's history directory. The
// directory's path is an optional and is dereferenced unchecked.
QString historyPath(const Fixture &f, const QUuid &noteID)
{
    return *NoteVersionHistoryStore::historyDirectoryURL(f.opened->project.rootURL) + QLatin1Char('/')
        + JsonCodec::uuidString(noteID) + u".json"_qs;
}

// Takes raw bytes, so a test can store a valid history or a damaged one. It replaces any existing
// file and tells nobody: a card that is already showing the note keeps its old list until it is
// notified or reloaded.
void writeHistory(const Fixture &f, const QUuid &noteID, const QByteArray &bytes)
{
    QDir().mkpath(*NoteVersionHistoryStore::historyDirectoryURL(f.opened->project.rootURL));
    QFile file(historyPath(f, noteID));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Each row is a widget set on a list item, and its labels are found by object name. Null means
// that the row has no such label, and the tests rely on that to prove that a label or word count
// is left out.
QLabel *rowLabel(const VersionHistoryTimeline *timeline, int row, const QString &name)
{
    QWidget *widget = timeline->list()->itemWidget(timeline->list()->item(row));
    return widget ? widget->findChild<QLabel *>(name) : nullptr;
}

// The titles the rows show.
QStringList rowTitles(const VersionHistoryTimeline *timeline)
{
    QStringList titles;
    for (int i = 0; i < timeline->list()->count(); ++i)
        titles.append(rowLabel(timeline, i, u"snapshotTitle"_qs)->text());
    return titles;
}

} // namespace

class InspectorVersionHistoryTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        resetWorkspace();
        // With automatic snapshots off, editing a note adds nothing to its history, so the counts
        // in these tests follow from explicit actions alone. Tests of the automatic path turn the
        // setting back on themselves.
        UserDefaults::standard().setBool(u"settings.versionHistory.autoSnapshotEnabled"_qs, false);
    }

    void cardCountsAndSavePoint();
    void unreadableHistoryIsKept();
    void temporaryFilesACrashLeftAreRemoved();
    void reloadsOnlyForTheSelectedNote();
    void dayStrings_data();
    void dayStrings();
    void timelineRowsAndPreview();
    void theSelectedRowReads_data();
    void theSelectedRowReads();
    void untitledRowsAreToldApart();
    void longHistoryShowsAScreenfulThenMore();
    void restoreRecordsAndReplaces();
    void restoreWithoutValidRtf();
    void restoringKeptShapesCanBeUndone_data();
    void restoringKeptShapesCanBeUndone();
    void deleteKeepsTheSheetOpen();
    void openFolderOpensOnlyTheProjectsFolder_data();
    void openFolderOpensOnlyTheProjectsFolder();
    void savePointNeverWritesThroughALinkedHistory();
    void aHistoryPastTheBoundIsSetAsideWhileTheWindowAnswers();
    void snapshotsTakeTheEditorsUnsavedText();
};

// Follows the card from an empty history to its first save point, including which buttons are
// enabled on the way.
void InspectorVersionHistoryTest::cardCountsAndSavePoint()
{
    NoteRecord note = AppStateTest::note(u"Essay"_qs, QUuid());
    note.body = u"first draft words"_qs;
    Fixture f({}, {note});
    f.showDocumentOf(note.id);
    InspectorVersionHistorySection *card = f.view->documentTab()->versionHistory();
    QCOMPARE(InspectorTest::metadataRows(card), QStringList{u"Snapshots=0"_qs});
    // Without snapshots there is nothing to browse, but saving a point and opening the folder must
    // already be possible.
    QVERIFY(!card->browseButton()->isEnabled());
    QVERIFY(card->savePointButton()->isEnabled() && card->openFolderButton()->isEnabled());

    QTest::mouseClick(card->savePointButton(), Qt::LeftButton);
    // Read straight after the click without waiting, so the snapshot has to be on disk by the time
    // the button's handler returns.
    const QList<NoteVersionSnapshot> onDisk = f.opened->history(note.id);
    QCOMPARE(onDisk.size(), 1);
    QCOMPARE(onDisk.first().label, std::optional<QString>(u"Manual Save"_qs));
    QCOMPARE(onDisk.first().bodyPlain, u"first draft words"_qs);
    // The card's own rows follow later. "Latest" is a second row that appears only once a snapshot
    // exists.
    QTRY_COMPARE(InspectorTest::metadataRows(card),
             (QStringList{u"Snapshots=1"_qs, u"Latest="_qs + InspectorDates::shortDateShortTime(onDisk.first().capturedAt)}));
    QVERIFY(card->browseButton()->isEnabled());
}

// Damages the histories of two notes in different ways and saves a point on each. Both damaged
// files must survive next to the new histories, while the user gets a single alert.
void InspectorVersionHistoryTest::unreadableHistoryIsKept()
{
    RecordingUserInteraction interaction;
    const NoteRecord note = AppStateTest::note(u"Essay"_qs, QUuid());
    const NoteRecord other = AppStateTest::note(u"Letter"_qs, QUuid());
    Fixture f({}, {note, other});
    // This is well-formed JSON, but the ID is a number and the entry lacks its other fields, so it
    // does not decode as a snapshot.
    writeHistory(f, note.id, "[{\"id\": 12}]");
    f.showDocumentOf(note.id);
    InspectorVersionHistorySection *card = f.view->documentTab()->versionHistory();
    // A history that cannot be read counts as empty in the card; merely showing the note raises no
    // error.
    QCOMPARE(InspectorTest::metadataRows(card), QStringList{u"Snapshots=0"_qs});

    QTest::mouseClick(card->savePointButton(), Qt::LeftButton);
    QCOMPARE(f.opened->history(note.id).size(), 1);
    // The unreadable file was set aside whole, not overwritten.
    const QDir history(*NoteVersionHistoryStore::historyDirectoryURL(f.opened->project.rootURL));
    // The file set aside stays in the same directory, with "unreadable" in its name.
    const QStringList aside = history.entryList({u"*unreadable*"_qs}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QFile kept(history.filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // Comparing the bytes shows that the old content was kept as it was and not encoded anew.
    QCOMPARE(kept.readAll(), QByteArray("[{\"id\": 12}]"));
    // The user is told where it is, once: another note's damaged history is kept without a word.
    QTRY_COMPARE(interaction.alerts.size(), 1);
    QCOMPARE(interaction.alerts.first().title, u"Version History Set Aside"_qs);
    QVERIFY2(interaction.alerts.first().message.contains(u"“Essay”"_qs)
                 && interaction.alerts.first().message.contains(u"“"_qs + aside.first() + u"”"_qs),
             qPrintable(interaction.alerts.first().message));
    // This content is not JSON at all, so the second note fails at an earlier stage than the
    // first.
    writeHistory(f, other.id, "not json");
    f.showDocumentOf(other.id);
    QTest::mouseClick(card->savePointButton(), Qt::LeftButton);
    QCOMPARE(f.opened->history(other.id).size(), 1);
    QCOMPARE(history.entryList({u"*unreadable*"_qs}, QDir::Files).size(), 2);
    // Alerts come through the event loop. Without this turn, a second alert could still be pending
    // and the count of one would prove nothing.
    QCoreApplication::processEvents();
    QCOMPARE(interaction.alerts.size(), 1);
}

// A write cut short by a crash leaves its temporary file beside the
// history: the next write removes it, unless it is too recent to be sure no
// write is still under way; a later write does once it is not.
void InspectorVersionHistoryTest::temporaryFilesACrashLeftAreRemoved()
{
    const NoteRecord note = AppStateTest::note(u"Essay"_qs, QUuid());
    Fixture f({}, {note});
    writeHistory(f, note.id, NoteVersionSnapshot::encodeHistory({snapshot(note, u"A"_qs, QDateTime::currentDateTimeUtc())}));
    // All three names end in ".tmp" and differ in the part before it. The other two belong to
    // random note IDs, so the cleanup has to look through the whole directory and not just at the
    // files of the note being saved.
    const QString crashed = historyPath(f, note.id) + u".k2x9q1.tmp"_qs;
    const QString recent = historyPath(f, QUuid::createUuid()) + u".zz01.tmp"_qs;
    // Made as old as the crashed file, so its age does not protect it; only its name, with a
    // hyphen in the middle part, sets it apart.
    const QString notOurs = historyPath(f, QUuid::createUuid()) + u".my-notes.tmp"_qs;
    // Writes a single byte and then sets the modification time. The flush has to come first,
    // because data written out later would move the time to now again. The result is a bool so
    // that each caller can verify it.
    const auto place = [](const QString &path, const QDateTime &modified) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("[") == 1 && file.flush()
            && file.setFileTime(modified, QFileDevice::FileModificationTime);
    };
    const QDateTime hourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
    QVERIFY(place(crashed, hourAgo));
    QVERIFY(place(recent, QDateTime::currentDateTimeUtc()));
    QVERIFY(place(notOurs, hourAgo));
    f.showDocumentOf(note.id);
    InspectorVersionHistorySection *card = f.view->documentTab()->versionHistory();

    QTest::mouseClick(card->savePointButton(), Qt::LeftButton);
    // One entry was there before and the save point adds the second, so the cleanup leaves the
    // real history alone.
    QCOMPARE(f.opened->history(note.id).size(), 2);
    QVERIFY(!QFileInfo::exists(crashed));
    QVERIFY(QFileInfo::exists(recent));
    QVERIFY(QFileInfo::exists(notOurs));

    // Placing the file again with an older time is all that changes, so the age alone decides
    // whether it goes at the next save.
    QVERIFY(place(recent, hourAgo));
    QTest::mouseClick(card->savePointButton(), Qt::LeftButton);
    QCOMPARE(f.opened->history(note.id).size(), 3);
    QVERIFY(!QFileInfo::exists(recent));
    QVERIFY(QFileInfo::exists(notOurs));
}

// The card is shown while the history is still empty, and the file is written behind its back. The
// count can therefore change only if a notification makes the card read again.
void InspectorVersionHistoryTest::reloadsOnlyForTheSelectedNote()
{
    const NoteRecord shown = AppStateTest::note(u"Shown"_qs, QUuid());
    const NoteRecord other = AppStateTest::note(u"Other"_qs, QUuid());
    Fixture f({}, {shown, other});
    f.showDocumentOf(shown.id);
    InspectorVersionHistorySection *card = f.view->documentTab()->versionHistory();
    writeHistory(f, shown.id, NoteVersionSnapshot::encodeHistory({snapshot(shown, u"A"_qs, QDateTime::currentDateTimeUtc())}));

    const auto post = [](const QVariantMap &userInfo) {
        NotificationCenter::defaultCenter().post(QLatin1String(NoteVersionHistoryStore::snapshotsDidChange), nullptr, userInfo);
    };
    const QString key = QLatin1String(NoteVersionHistoryStore::noteIDUserInfoKey);
    // Three notifications that must not cause a reload: one for another note, one with the right
    // ID as a string where a QUuid is expected, and one without an ID.
    post({{key, QVariant::fromValue(other.id)}});
    post({{key, shown.id.toString()}});
    post({});
    QCOMPARE(InspectorTest::metadataRows(card), QStringList{u"Snapshots=0"_qs});
    // The same key with the right ID as a real QUuid does reload the list.
    post({{key, QVariant::fromValue(shown.id)}});
    QTRY_COMPARE(InspectorTest::metadataRows(card).value(0), u"Snapshots=1"_qs);

    // Another note's card loads its own list on selection.
    f.state().selectNote(other.id);
    QCOMPARE(InspectorTest::metadataRows(card), QStringList{u"Snapshots=0"_qs});
}

// All rows are judged against 10 March 2025 as "today", the date the test passes in.
void InspectorVersionHistoryTest::dayStrings_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("day");

    const QDate today(2025, 3, 10);
    QTest::newRow("today") << QDateTime(today, QTime(8, 0)) << "Today";
    // Late on the evening before is less than a day ago by the clock, yet it must read
    // "Yesterday": calendar dates count, not elapsed hours.
    QTest::newRow("yesterday") << QDateTime(today.addDays(-1), QTime(23, 59)) << "Yesterday";
    // The expected text is built with the system locale, so the row holds whatever language the
    // machine uses.
    QTest::newRow("older") << QDateTime(QDate(2025, 3, 2), QTime(9, 0))
                           << QLocale::system().toString(QDate(2025, 3, 2), u"MMM d"_qs);
}

void InspectorVersionHistoryTest::dayStrings()
{
    QFETCH(QDateTime, date);
    QFETCH(QString, day);
    // The reference day is an argument here, so the result does not depend on when the test runs.
    QCOMPARE(InspectorDates::dayString(date, QDate(2025, 3, 10)), day);
}

// Opens the sheet on three snapshots that differ in label and word count, then checks rows,
// preview, layout and closing. The preview cuts after 120 characters as a reader counts them: a
// flag is four UTF-16 units but one character, so it leaves room for 119 letters, and with three
// dots the text is 4 + 119 + 3 = 126 units long.
void InspectorVersionHistoryTest::timelineRowsAndPreview()
{
    const NoteRecord note = AppStateTest::note(u"Essay"_qs, QUuid());
    Fixture f({}, {note});
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The three entries cover the cases for the word count: zero here, absent in "B" and twelve in
    // "C". Zero has to show as "0 words", while an absent count shows no label.
    NoteVersionSnapshot a = snapshot(note, u"A"_qs, now.addDays(-1), std::nullopt, 0);
    NoteVersionSnapshot b = snapshot(note, u"B"_qs, now.addSecs(-60), u"Manual Save"_qs);
    NoteVersionSnapshot c = snapshot(note, u"C"_qs, now, std::nullopt, 12);
    a.bodyPlain = u"0123456789"_qs;
    c.bodyPlain = QString(500, u'x');
    // Stored with the oldest first; the sheet lists them the other way round.
    writeHistory(f, note.id, NoteVersionSnapshot::encodeHistory({a, b, c}));
    f.showDocumentOf(note.id);
    InspectorVersionHistorySection *card = f.view->documentTab()->versionHistory();
    QCOMPARE(InspectorTest::metadataRows(card).value(1), u"Latest="_qs + InspectorDates::shortDateShortTime(c.capturedAt));

    QTest::mouseClick(card->browseButton(), Qt::LeftButton);
    VersionHistoryTimeline *timeline = card->timeline();
    QVERIFY(timeline && timeline->isVisible());
    QVERIFY(timeline->minimumWidth() >= 400 && timeline->minimumHeight() >= 380);
    QVERIFY(f.view->state().showVersionHistorySheet);
    QCOMPARE(rowTitles(timeline), (QStringList{u"C"_qs, u"B"_qs, u"A"_qs}));
    QCOMPARE(timeline->findChild<QLabel *>(u"snapshotCount"_qs)->text(), u"3 snapshots"_qs);
    // The labelled snapshot gets a capsule with its label and its own kind of dot, while the row
    // without a label has a plain dot and no capsule.
    QVERIFY(rowLabel(timeline, 1, u"labelCapsule"_qs));
    QVERIFY(rowLabel(timeline, 1, u"labelledDot"_qs));
    QVERIFY(!rowLabel(timeline, 0, u"labelCapsule"_qs) && rowLabel(timeline, 0, u"plainDot"_qs));
    QCOMPARE(rowLabel(timeline, 0, u"wordCount"_qs)->text(), u"12 words"_qs);
    QVERIFY(!rowLabel(timeline, 1, u"wordCount"_qs));
    QCOMPARE(rowLabel(timeline, 2, u"wordCount"_qs)->text(), u"0 words"_qs);
    QCOMPARE(rowLabel(timeline, 0, u"dayLabel"_qs)->text(), InspectorDates::dayString(now));

    // Nothing is selected when the sheet opens, so the hint stands where the preview will be.
    QVERIFY(timeline->findChild<QLabel *>(u"selectionHint"_qs)->isVisibleTo(timeline));
    timeline->list()->setCurrentRow(2);
    // The dots follow even a text of ten characters that was not cut.
    QCOMPARE(timeline->findChild<QLabel *>(u"previewBody"_qs)->text(), u"0123456789..."_qs);
    timeline->list()->setCurrentRow(0);
    // 500 characters are cut to the first 120.
    QCOMPARE(timeline->findChild<QLabel *>(u"previewBody"_qs)->text(), QString(120, u'x') + u"..."_qs);
    // Held to its least size, the preview strip shows the name above two
    // whole lines of the text.
    timeline->resize(timeline->minimumSize());
    auto *previewTitle = timeline->findChild<QLabel *>(u"previewTitle"_qs);
    auto *previewBody = timeline->findChild<QLabel *>(u"previewBody"_qs);
    // The new size takes effect once the layout has run, so the geometry is read only after this
    // wait.
    QTRY_VERIFY(previewTitle->isVisible() && previewBody->isVisible());
    QVERIFY2(previewTitle->geometry().bottom() < previewBody->geometry().top(), "the name is drawn over the text");
    QVERIFY(previewBody->height() >= 2 * previewBody->fontMetrics().lineSpacing());
    // The text must also fit inside its parent, or a label tall enough for two lines could still
    // be clipped.
    QVERIFY(previewBody->parentWidget()->rect().contains(previewBody->geometry()));
    // Characters as the user sees them: a flag is one.
    QCOMPARE(VersionHistoryTimeline::preview(QString(130, u'a').prepend(u"\U0001F1EB\U0001F1F7"_qs)).size(),
             4 + 119 + 3);
    QVERIFY(!renderToPng(timeline, u"inspector-version-timeline"_qs).isEmpty());

    QTest::mouseClick(timeline->doneButton(), Qt::LeftButton);
    // The sheet goes away through the event loop, and the card's pointer to it has to become null
    // so that it can be opened afresh.
    QTRY_VERIFY(!card->timeline());
    QVERIFY(!f.view->state().showVersionHistorySheet);
}

// Runs the test below with the default light palette and with a dark one whose accent is a bright
// cyan, where text that suits the dark list could vanish on the selected row.
void InspectorVersionHistoryTest::theSelectedRowReads_data()
{
    using Colors = ApplicationThemePalette::ThemeColors;
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light") << ApplicationThemePalette::palette(WindowColorScheme::Scheme::light, Colors{});
    QTest::newRow("dark, cyan accent") << ApplicationThemePalette::palette(
        WindowColorScheme::Scheme::dark, Colors{QColor(7, 7, 12), QColor(13, 17, 23), std::nullopt, std::nullopt,
                                                std::nullopt, QColor(0, 212, 255)});
}

// A row clicked in the sheet is drawn in the selection's colour: its texts,
// the faint ones too, still read on it, and the other row's, left by the
// selection, on the list.
void InspectorVersionHistoryTest::theSelectedRowReads()
{
    QFETCH(QPalette, palette);
    const QPalette before = QApplication::palette();
    // A failing check returns from the test at once, so the guard is what puts the application's
    // palette back for the tests that follow.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    // Set before the fixture is built, so that the widgets are created with these colours.
    QApplication::setPalette(palette);
    const NoteRecord note = AppStateTest::note(u"Essay"_qs, QUuid());
    Fixture f({}, {note});
    const QDateTime now = QDateTime::currentDateTimeUtc();
    writeHistory(f, note.id,
                 NoteVersionSnapshot::encodeHistory({snapshot(note, u"Older draft"_qs, now.addSecs(-60), std::nullopt, 12),
                                                     snapshot(note, u"Latest draft"_qs, now, std::nullopt, 40)}));
    f.showDocumentOf(note.id);
    InspectorVersionHistorySection *card = f.view->documentTab()->versionHistory();
    QTest::mouseClick(card->browseButton(), Qt::LeftButton);
    VersionHistoryTimeline *timeline = card->timeline();
    QVERIFY(timeline && timeline->isVisible());
    QListWidget *list = timeline->list();
    // Row 0 is selected first and then left for row 1. That way the test also catches labels that
    // keep their selected colours after the selection has moved on.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QCOMPARE(list->currentRow(), 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QCOMPARE(list->currentRow(), 1);

    // The data tag is part of the image's name, so the two palettes do not overwrite each other's
    // picture.
    const QImage shown(renderToPng(timeline, u"inspector-version-timeline-selected-"_qs + QTest::currentDataTag()));
    const QColor highlight = list->palette().color(QPalette::Highlight);
    for (int row = 0; row < 2; ++row) {
        // The list gives its rectangles in viewport coordinates while the picture covers the whole
        // sheet, so they are mapped before pixels are counted.
        const QRect rowRect(list->viewport()->mapTo(timeline, list->visualItemRect(list->item(row)).topLeft()),
                            list->visualItemRect(list->item(row)).size());
        // More than half of a row's pixels must be near the highlight colour for row 1 and must
        // not be for row 0. This proves that the selection is really painted before the texts on
        // it are judged.
        QCOMPARE(RenderChecks::pixelsNear(shown, rowRect, highlight) > rowRect.width() * rowRect.height() / 2, row == 1);
        for (const QString &name : {u"snapshotTime"_qs, u"snapshotTitle"_qs, u"wordCount"_qs, u"dayLabel"_qs}) {
            const QLabel *label = rowLabel(timeline, row, name);
            QVERIFY(label);
            const QRect rect(label->mapTo(timeline, QPoint()), label->size());
            // Looks for readable text in the painted pixels of each label, so a label that exists
            // but blends into its background fails.
            QVERIFY2(RenderChecks::showsLegibleInk(shown, rect, 20), qPrintable(u"row %1 %2"_qs.arg(row).arg(name)));
        }
    }
}

// A note that never had a title leaves snapshots without one: their rows
// show the first words of the text, and read out with their time.
void InspectorVersionHistoryTest::untitledRowsAreToldApart()
{
    // The note itself has no title either, so the rows cannot borrow one from it.
    const NoteRecord note = AppStateTest::note(QString(), QUuid());
    Fixture f({}, {note});
    const QDateTime now = QDateTime::currentDateTimeUtc();
    NoteVersionSnapshot first = snapshot(note, QString(), now.addSecs(-3600));
    // Opens with an empty line and blanks, which the name must skip. It takes words from the first
    // line that has text, cuts between words and ends with an ellipsis; "more" on the next line is
    // not used.
    first.bodyPlain = u"\n  Scene A: the storm breaks over the harbour at dawn\nmore"_qs;
    // A stored title of "Untitled" is treated like none at all: the row shows "Scene B" from the
    // text.
    NoteVersionSnapshot second = snapshot(note, u"Untitled"_qs, now, u"Manual Save"_qs);
    second.bodyPlain = u"Scene B"_qs;
    // With neither title nor text there is nothing to show but "Untitled".
    NoteVersionSnapshot empty = snapshot(note, QString(), now.addSecs(-7200));
    empty.bodyPlain.clear();
    writeHistory(f, note.id, NoteVersionSnapshot::encodeHistory({empty, first, second}));
    f.showDocumentOf(note.id);
    InspectorVersionHistorySection *card = f.view->documentTab()->versionHistory();
    QTest::mouseClick(card->browseButton(), Qt::LeftButton);
    VersionHistoryTimeline *timeline = card->timeline();
    QVERIFY(timeline);
    QCOMPARE(rowTitles(timeline), (QStringList{u"Scene B"_qs, u"Scene A: the storm breaks over…"_qs, u"Untitled"_qs}));
    // Read out as time, label and name. The next row has no label, and its text must then leave
    // that part out without a gap.
    QCOMPARE(timeline->list()->item(0)->data(Qt::AccessibleTextRole).toString(),
             InspectorDates::shortTime(now) + u", Manual Save, Scene B"_qs);
    QCOMPARE(timeline->list()->item(1)->data(Qt::AccessibleTextRole).toString(),
             InspectorDates::shortTime(first.capturedAt) + u", Scene A: the storm breaks over…"_qs);
    timeline->list()->setCurrentRow(1);
    // The preview strip uses the same derived name as the row, so the two never disagree for an
    // untitled snapshot.
    QCOMPARE(timeline->findChild<QLabel *>(u"previewTitle"_qs)->text(), u"Scene A: the storm breaks over…"_qs);
    renderToPng(timeline, u"inspector-version-timeline-untitled"_qs);
    timeline->close();
}

// A long history opens with a screenful of rows; scrolling to the
// end adds the next ones, and selecting an old snapshot shows its row.
void InspectorVersionHistoryTest::longHistoryShowsAScreenfulThenMore()
{
    const NoteRecord note = AppStateTest::note(u"Diary"_qs, QUuid());
    Fixture f({}, {note});
    // The entries lie one second apart and are titled 0 to 299, so the order is certain: "299" is
    // the newest and comes first.
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
    QList<NoteVersionSnapshot> history;
    for (int i = 0; i < 300; ++i)
        history.append(snapshot(note, QString::number(i), start.addSecs(i)));
    writeHistory(f, note.id, NoteVersionSnapshot::encodeHistory(history));
    f.showDocumentOf(note.id);
    InspectorVersionHistorySection *card = f.view->documentTab()->versionHistory();
    QTest::mouseClick(card->browseButton(), Qt::LeftButton);
    VersionHistoryTimeline *timeline = card->timeline();
    QVERIFY(timeline && timeline->isVisible());
    QCOMPARE(timeline->findChild<QLabel *>(u"snapshotCount"_qs)->text(), u"300 snapshots"_qs);
    // The label above counts all 300 while the list holds one batch, so the count must come from
    // the history and not from the rows built so far.
    QCOMPARE(timeline->list()->count(), VersionHistoryTimeline::rowBatch);
    QCOMPARE(rowTitles(timeline).first(), u"299"_qs);

    QScrollBar *bar = timeline->list()->verticalScrollBar();
    // The scroll range is known only after the rows have been laid out; setting the bar earlier
    // would not move it.
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    // Reaching the end adds exactly one batch, not all the remaining rows.
    QCOMPARE(timeline->list()->count(), 2 * VersionHistoryTimeline::rowBatch);

    // The oldest snapshot belongs in the last row, index 299, which has not been built yet.
    // Selecting it must first add all rows up to it.
    timeline->select(history.first().id);
    QCOMPARE(timeline->list()->count(), 300);
    QCOMPARE(timeline->selectedSnapshot()->title, u"0"_qs);
    QCOMPARE(timeline->list()->currentRow(), 299);
    QTest::mouseClick(timeline->doneButton(), Qt::LeftButton);
    QTRY_VERIFY(!card->timeline());
}

// Restores an old snapshot through the sheet and then restores the automatic "Before Restore"
// entry, to show that a restore loses nothing. The old snapshot stores no shapes, so the note's
// present shapes must stay.
void InspectorVersionHistoryTest::restoreRecordsAndReplaces()
{
    NoteRecord note = AppStateTest::note(u"Now"_qs, QUuid());
    note.body = u"current text"_qs;
    note.richContentPayload = QByteArray("current-rich");
    note.shapesPayload = QByteArray("[shapes]");
    Fixture f({}, {note});
    NoteVersionSnapshot old = snapshot(note, u"Then"_qs, QDateTime::currentDateTimeUtc().addDays(-3));
    old.bodyPlain = u"older text"_qs;
    // Binary parts are kept in the history as Base64 text, so the test encodes them here and
    // expects the plain bytes in the note.
    old.bodyRTFBase64 = QString::fromLatin1(QByteArray("{\\rtf1 older text}").toBase64());
    old.richContentPayloadBase64 = QString::fromLatin1(QByteArray("older-rich").toBase64());
    writeHistory(f, note.id, NoteVersionSnapshot::encodeHistory({old}));
    f.showDocumentOf(note.id);
    InspectorVersionHistorySection *card = f.view->documentTab()->versionHistory();

    QTest::mouseClick(card->browseButton(), Qt::LeftButton);
    VersionHistoryTimeline *timeline = card->timeline();
    timeline->select(old.id);
    QTest::mouseClick(timeline->restoreButton(), Qt::LeftButton);

    // The note is read back from disk and not from memory, straight after the click, so the
    // restore must already be saved.
    const std::optional<NoteRecord> stored = f.opened->noteOnDisk(note.id);
    QCOMPARE(stored->title, u"Then"_qs);
    QCOMPARE(stored->body, u"older text"_qs);
    QCOMPARE(stored->bodyRTF, std::optional<QByteArray>("{\\rtf1 older text}"));
    QCOMPARE(stored->richContentPayload, std::optional<QByteArray>("older-rich"));
    QCOMPARE(stored->shapesPayload, std::optional<QByteArray>("[shapes]"));
    // "Before Restore" kept the note as it was, pictures included.
    const QList<NoteVersionSnapshot> history = f.opened->history(note.id);
    // The entry for the replaced text is added at the end, after the one that was restored.
    QCOMPARE(history.size(), 2);
    QCOMPARE(history.last().label, std::optional<QString>(u"Before Restore"_qs));
    QCOMPARE(history.last().bodyPlain, u"current text"_qs);
    QCOMPARE(history.last().richContentPayloadBase64, std::optional<QString>(QString::fromLatin1(QByteArray("current-rich").toBase64())));
    QTRY_COMPARE(InspectorTest::metadataRows(card).value(0), u"Snapshots=2"_qs);
    // The sheet closes by itself after a restore. Waiting for this matters, because the card is
    // asked for a new one below.
    QTRY_VERIFY(!card->timeline());
    QVERIFY(!f.view->state().showVersionHistorySheet);

    // Restoring "Before Restore" brings the pictures back.
    QTest::mouseClick(card->browseButton(), Qt::LeftButton);
    // The sheet is fetched from the card again, as the earlier pointer belongs to the one that has
    // closed.
    card->timeline()->select(history.last().id);
    QTest::mouseClick(card->timeline()->restoreButton(), Qt::LeftButton);
    QCOMPARE(f.opened->noteOnDisk(note.id)->richContentPayload, std::optional<QByteArray>("current-rich"));
}

// A snapshot that kept the note's shapes puts them back, and "Before
// Restore" keeps the shapes it replaced (none too), so restoring that undoes it.
void InspectorVersionHistoryTest::restoringKeptShapesCanBeUndone_data()
{
    // The two rows differ in whether the note has shapes at the moment of the restore. The second
    // is the harder case, since undoing has to remove shapes again.
    QTest::addColumn<std::optional<QByteArray>>("current");
    QTest::newRow("note with shapes") << std::optional<QByteArray>("[current shapes]");
    QTest::newRow("note without shapes") << std::optional<QByteArray>();
}

void InspectorVersionHistoryTest::restoringKeptShapesCanBeUndone()
{
    QFETCH(std::optional<QByteArray>, current);
    NoteRecord note = AppStateTest::note(u"Now"_qs, QUuid());
    note.body = u"current text"_qs;
    note.shapesPayload = current;
    Fixture f({}, {note});
    NoteVersionSnapshot kept = snapshot(note, u"Then"_qs, QDateTime::currentDateTimeUtc().addDays(-1), u"Before Plain Text"_qs);
    // In contrast to a snapshot made by the helper alone, this one does hold shapes, so restoring
    // it replaces those of the note.
    kept.shapesPayloadBase64 = QString::fromLatin1(QByteArray("[older shapes]").toBase64());
    writeHistory(f, note.id, NoteVersionSnapshot::encodeHistory({kept}));
    f.showDocumentOf(note.id);
    InspectorVersionHistorySection *card = f.view->documentTab()->versionHistory();

    QTest::mouseClick(card->browseButton(), Qt::LeftButton);
    card->timeline()->select(kept.id);
    QTest::mouseClick(card->timeline()->restoreButton(), Qt::LeftButton);
    QCOMPARE(f.opened->noteOnDisk(note.id)->shapesPayload, std::optional<QByteArray>("[older shapes]"));
    const NoteVersionSnapshot beforeRestore = f.opened->history(note.id).last();
    QCOMPARE(beforeRestore.label, std::optional<QString>(u"Before Restore"_qs));
    // For a note without shapes the entry holds an empty string and not a missing value. That
    // tells "there were none" from "not recorded": the first removes shapes on restore, the second
    // leaves them as they are.
    QCOMPARE(beforeRestore.shapesPayloadBase64, QString::fromLatin1(current.value_or(QByteArray()).toBase64()));

    QTRY_VERIFY(!card->timeline());
    // The card has to load the new entry before the sheet opens, or there would be no such row to
    // select.
    QTRY_COMPARE(InspectorTest::metadataRows(card).value(0), u"Snapshots=2"_qs);
    QTest::mouseClick(card->browseButton(), Qt::LeftButton);
    card->timeline()->select(beforeRestore.id);
    QTest::mouseClick(card->timeline()->restoreButton(), Qt::LeftButton);
    const std::optional<NoteRecord> stored = f.opened->noteOnDisk(note.id);
    QCOMPARE(stored->body, u"current text"_qs);
    // In the second row this expects no value at all, so the shapes brought in by the first
    // restore must be gone again.
    QCOMPARE(stored->shapesPayload, current);
}

// Restores one snapshot whose Base64 fields do not decode and one that has none. In both cases the
// text comes back and the note is left without RTF, since keeping the old RTF would leave
// formatting that belongs to a different text.
void InspectorVersionHistoryTest::restoreWithoutValidRtf()
{
    NoteRecord note = AppStateTest::note(u"Now"_qs, QUuid());
    note.bodyRTF = QByteArray("{\\rtf1 now}");
    Fixture f({}, {note});
    NoteVersionSnapshot broken = snapshot(note, u"Broken"_qs, QDateTime::currentDateTimeUtc());
    broken.bodyRTFBase64 = u"e1xydGYx\nfQ=="_qs; // a line break is outside the alphabet
    // Asterisks are not Base64 either, so the rich content must end up absent and not as stray
    // bytes.
    broken.richContentPayloadBase64 = u"***"_qs;
    NoteVersionSnapshot plain = snapshot(note, u"Plain"_qs, QDateTime::currentDateTimeUtc());
    writeHistory(f, note.id, NoteVersionSnapshot::encodeHistory({broken, plain}));
    f.showDocumentOf(note.id);
    InspectorVersionHistorySection *card = f.view->documentTab()->versionHistory();

    for (const NoteVersionSnapshot &entry : {broken, plain}) {
        // Calls the card's restore directly, without the sheet and its buttons.
        card->restore(entry);
        const std::optional<NoteRecord> stored = f.opened->noteOnDisk(note.id);
        QCOMPARE(stored->title, entry.title);
        QCOMPARE(stored->body, entry.bodyPlain);
        QVERIFY(!stored->bodyRTF);
        QVERIFY(!stored->richContentPayload);
    }
}

// Deletes two snapshots one after the other in the same open sheet, down to an empty history.
void InspectorVersionHistoryTest::deleteKeepsTheSheetOpen()
{
    const NoteRecord note = AppStateTest::note(u"Essay"_qs, QUuid());
    Fixture f({}, {note});
    const NoteVersionSnapshot a = snapshot(note, u"A"_qs, QDateTime::currentDateTimeUtc().addSecs(-10));
    const NoteVersionSnapshot b = snapshot(note, u"B"_qs, QDateTime::currentDateTimeUtc());
    writeHistory(f, note.id, NoteVersionSnapshot::encodeHistory({a, b}));
    f.showDocumentOf(note.id);
    InspectorVersionHistorySection *card = f.view->documentTab()->versionHistory();
    QTest::mouseClick(card->browseButton(), Qt::LeftButton);
    VersionHistoryTimeline *timeline = card->timeline();

    timeline->select(b.id);
    QTest::mouseClick(timeline->deleteButton(), Qt::LeftButton);
    QVERIFY(timeline->isVisible());
    QTRY_COMPARE(rowTitles(timeline), QStringList{u"A"_qs});
    // The deleted entry was the selected one. The selection has to be cleared and not move to the
    // neighbour, so that a second press of Delete cannot remove "A" unnoticed.
    QVERIFY(!timeline->selectedID());
    QVERIFY(timeline->findChild<QLabel *>(u"selectionHint"_qs)->isVisibleTo(timeline));
    QCOMPARE(f.opened->history(note.id).size(), 1);
    // Comparing the ID shows that the right entry is left, not just the right number of them.
    QCOMPARE(f.opened->history(note.id).first().id, a.id);

    timeline->select(a.id);
    QTest::mouseClick(timeline->deleteButton(), Qt::LeftButton);
    QTRY_VERIFY(timeline->findChild<QLabel *>(u"noSnapshots"_qs)->isVisibleTo(timeline));
    // With the last snapshot gone the card goes back to its empty state, even though the sheet is
    // still open over it.
    QVERIFY(!card->browseButton()->isEnabled());
    QCOMPARE(InspectorTest::metadataRows(card), QStringList{u"Snapshots=0"_qs});
}

// Each row names what stands at the path of the history directory before the click and whether the
// folder may then be opened.
void InspectorVersionHistoryTest::openFolderOpensOnlyTheProjectsFolder_data()
{
    QTest::addColumn<QString>("history");
    QTest::addColumn<bool>("opens");

    QTest::newRow("missing, created") << "missing" << true;
    QTest::newRow("a folder") << "folder" << true;
    QTest::newRow("a file") << "file" << false;
    QTest::newRow("a link elsewhere") << "link" << false;
}

// Prepares the path as the data row says, presses the button once and looks at what the recorder
// saw: either one opened URL and no beep, or one beep and nothing opened.
void InspectorVersionHistoryTest::openFolderOpensOnlyTheProjectsFolder()
{
    QFETCH(QString, history);
    QFETCH(bool, opens);

    RecordingUserInteraction interaction;
    const NoteRecord note = AppStateTest::note(u"Essay"_qs, QUuid());
    Fixture f({}, {note});
    const QString path = *NoteVersionHistoryStore::historyDirectoryURL(f.opened->project.rootURL);
    QTemporaryDir elsewhere;
    // The row "missing" matches no branch and leaves the path empty, so the button itself has to
    // create the directory.
    if (history == u"folder")
        QVERIFY(QDir().mkpath(path));
    else if (history == u"file") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (history == u"link")
        QVERIFY(QFile::link(elsewhere.path(), path));
    // The path is prepared before the note is shown, so the card meets the same state on loading
    // as on the click.
    f.showDocumentOf(note.id);

    QTest::mouseClick(f.view->documentTab()->versionHistory()->openFolderButton(), Qt::LeftButton);
    if (opens) {
        // The canonical path is expected because the temporary directory may itself lie behind a
        // link on some systems. It can be computed only now, since it is empty for a path that
        // does not exist.
        QCOMPARE(interaction.openedUrls, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath())});
        QCOMPARE(interaction.beeps, 0);
    } else {
        QVERIFY(interaction.openedUrls.isEmpty());
        QCOMPARE(interaction.beeps, 1);
    }
}

// A "history" that links out of the project takes no snapshot file; the
// button says so with a beep.
void InspectorVersionHistoryTest::savePointNeverWritesThroughALinkedHistory()
{
    RecordingUserInteraction interaction;
    const NoteRecord note = AppStateTest::note(u"Essay"_qs, QUuid());
    Fixture f({}, {note});
    const QString path = *NoteVersionHistoryStore::historyDirectoryURL(f.opened->project.rootURL);
    QTemporaryDir elsewhere;
    // Creates just the parent, so that the link itself can take the place of the history
    // directory.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(QFile::link(elsewhere.path(), path));
    f.showDocumentOf(note.id);

    QTest::mouseClick(f.view->documentTab()->versionHistory()->savePointButton(), Qt::LeftButton);
    // The link's target must stay empty: neither a history nor a leftover temporary file may be
    // written there.
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    QCOMPARE(interaction.beeps, 1);
    QVERIFY(NoteVersionHistoryStore::snapshots(note.id, f.opened->project.rootURL).isEmpty());
    // The user is told why, once while the app runs, however often it is refused.
    QTRY_COMPARE(interaction.alerts.size(), 1);
    QCOMPARE(interaction.alerts.first().title, u"Not Saved"_qs);
    QVERIFY(interaction.alerts.first().message.contains(u"link that leads outside"_qs));
    QTest::mouseClick(f.view->documentTab()->versionHistory()->savePointButton(), Qt::LeftButton);
    // Saving the note itself still succeeds while its history is refused. Automatic snapshots are
    // off, so this edit adds no beep: the two counted below come from the two clicks.
    QVERIFY(f.state().updateNote(note.id, u"Essay"_qs, u"edited"_qs, {}, {}, {}, {}));
    // Gives a further alert the chance to arrive, so that a count of one really means it was not
    // repeated.
    QCoreApplication::processEvents();
    QCOMPARE(interaction.alerts.size(), 1);
    QCOMPARE(interaction.beeps, 2);
}

// A history file larger than the app ever writes for one note is set aside
// whole at the next save, and a new one holds the new snapshot; the file is
// never read on the main thread, which keeps turning meanwhile.
void InspectorVersionHistoryTest::aHistoryPastTheBoundIsSetAsideWhileTheWindowAnswers()
{
    // Here the edit itself has to trigger the snapshot, so the setting that init turned off goes
    // back on.
    UserDefaults::standard().setBool(u"settings.versionHistory.autoSnapshotEnabled"_qs, true);
    NoteRecord note = AppStateTest::note(u"Essay"_qs, QUuid());
    Fixture f({}, {note});
    constexpr qint64 size = 50LL * 1000 * 1000;
    // Fails the build if the limit is ever raised above the size used here, since the file would
    // then no longer be too large and the test would prove nothing.
    static_assert(size > NoteVersionHistoryStore::maxHistoryFileBytes);
    {
        QByteArray big = NoteVersionSnapshot::encodeHistory({snapshot(note, u"Old"_qs, QDateTime::currentDateTimeUtc())});
        // A history that reads well, only too long: padded to the size.
        big.chop(2);
        // The closing two bytes were cut off above and come back after the blanks, so the JSON
        // stays valid. With L bytes left after the cut, the sum is L + (size - L - 2) + 2, exactly
        // size.
        big.append(QByteArray(size - big.size() - 2, ' ') + "]\n");
        writeHistory(f, note.id, big);
    }
    f.showDocumentOf(note.id);
    InspectorVersionHistorySection *card = f.view->documentTab()->versionHistory();

    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
    // An interval of zero fires once for each turn of the event loop, which makes the counter a
    // measure of whether the main thread is free.
    ticker.start(0);
    QVERIFY(f.state().updateNote(note.id, u"Essay"_qs, u"new words"_qs, {}, {}, {}, {}));
    // Taken right after the save returns, so that turns made later can be told from earlier ones.
    const int turnsAtSave = turns;
    QTRY_COMPARE(InspectorTest::metadataRows(card).value(0), u"Snapshots=1"_qs);
    // The wait above turns the event loop only while the count is not yet right. More ticks
    // therefore mean that the snapshot was still being written when updateNote had returned.
    QVERIFY(turns > turnsAtSave);
    const QList<NoteVersionSnapshot> onDisk = f.opened->history(note.id);
    // Just the new entry: "Old" went away with the large file and was not merged in.
    QCOMPARE(onDisk.size(), 1);
    QCOMPARE(onDisk.first().bodyPlain, u"new words"_qs);
    const QDir history(*NoteVersionHistoryStore::historyDirectoryURL(f.opened->project.rootURL));
    const QStringList aside = history.entryList({u"*unreadable*"_qs}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    // The same size to the byte shows that the file was moved whole and not cut down.
    QCOMPARE(QFileInfo(history.filePath(aside.first())).size(), size);

    // A save point the user asks for sets such a file aside the same way.
    {
        // The large file is built anew, since the first one now lies aside under another name.
        QByteArray big = NoteVersionSnapshot::encodeHistory({snapshot(note, u"Old"_qs, QDateTime::currentDateTimeUtc())});
        big.chop(2);
        big.append(QByteArray(size - big.size() - 2, ' ') + "]\n");
        writeHistory(f, note.id, big);
    }
    QTest::mouseClick(card->savePointButton(), Qt::LeftButton);
    // Two files side by side also show that the second did not overwrite the first.
    QTRY_COMPARE(history.entryList({u"*unreadable*"_qs}, QDir::Files).size(), 2);
    QCOMPARE(f.opened->history(note.id).last().label, std::optional<QString>(u"Manual Save"_qs));
}

// The real editor pane beside the inspector: a save point records what was
// typed a moment ago, and a restore reaches the editor without the old
// draft ever coming back.
void InspectorVersionHistoryTest::snapshotsTakeTheEditorsUnsavedText()
{
    UserDefaults::standard().setBool(u"settings.general.autosaveEnabled"_qs, true);
    // Autosave waits 30 seconds, so within this short test it should not save the typed text by
    // itself. What reaches the history has to be fetched from the editor by the save point or the
    // restore.
    UserDefaults::standard().setDouble(u"settings.general.autoSaveSeconds"_qs, 30);
    NoteRecord note = AppStateTest::note(u"Essay"_qs, QUuid());
    note.body = u"Old body"_qs;
    Fixture f({}, {note});
    // The pane works on the same state object as the inspector, and that is the only connection
    // between the two.
    EditorPaneView pane(&f.state());
    pane.resize(900, 600);
    pane.show();
    pane.activateWindow();
    // Typed keys need a focused text view, and that needs an active window.
    QVERIFY(QTest::qWaitForWindowActive(&pane));
    f.showDocumentOf(note.id);
    QuillsteadTextView *text = pane.editor()->textView();
    // The note's text reaches the editor through the event loop; typing before it is there would
    // be lost or put in the wrong place.
    QTRY_COMPARE(text->toPlainText(), u"Old body"_qs);
    text->setFocus();
    // Moves the cursor to the end of the document, so that the typed words follow "Old body".
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(text, u" plus typing"_qs);
    QVERIFY(pane.draftController()->draft().isDirty);

    InspectorVersionHistorySection *card = f.view->documentTab()->versionHistory();
    // Has to take over the editor's draft before it records the note. Otherwise the snapshot would
    // hold "Old body" alone.
    card->savePoint();
    QCOMPARE(f.opened->history(note.id).last().bodyPlain, u"Old body plus typing"_qs);
    // Saving the point also stores the draft in the note, so the editor has nothing left to save.
    QVERIFY(!pane.draftController()->draft().isDirty);

    // This snapshot is never written to the history file: restore uses the record it is given.
    NoteVersionSnapshot older = snapshot(note, u"Essay"_qs, QDateTime::currentDateTimeUtc());
    older.bodyPlain = u"Restored body"_qs;
    // Makes the draft dirty again, so the restore meets unsaved text.
    QTest::keyClicks(text, u" more"_qs);
    card->restore(older);
    // The entry made before the restore includes " more", which existed in the editor only.
    // Without it those words would be lost for good.
    QCOMPARE(f.opened->history(note.id).last().bodyPlain, u"Old body plus typing more"_qs);
    QTRY_COMPARE(text->toPlainText(), u"Restored body"_qs);
    // The restored text must count as saved. A draft still marked dirty could be written over the
    // note later.
    QVERIFY(!pane.draftController()->draft().isDirty);
    // Leaving the note writes nothing old back.
    f.state().selectNote(std::nullopt);
    // Read after the selection is cleared, so a late write by the editor on leaving the note would
    // show up here as the old text.
    QCOMPARE(f.opened->noteOnDisk(note.id)->body, u"Restored body"_qs);
}

// Supplies the program's main function for this class. The moc output has to follow because the
// class is declared in this source file.
QUILLSTEAD_TEST_MAIN(InspectorVersionHistoryTest)
#include "tst_InspectorVersionHistory.moc"
