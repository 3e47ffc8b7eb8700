/*
 * Drives the pane that lists a project's teleprompter files through its own widgets and checks
 * what reaches the stores. init makes a project, opens it in an AppState and loads its library
 * into a controller; a test that needs notes calls setNotes before it builds the pane over both.
 * Menu picks, slider moves and removal clicks are then read back from the controller's library,
 * and in the row test from disk as well, while colour picks are read back from UserDefaults. The
 * labels are compared too, so a change that is saved but not shown fails as much as the reverse.
 */
#include "support/TestEnvironment.h"
#include "State/AppStateTestSupport.h"

#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "State/Teleprompter/TeleprompterController.h"
#include "Views/Settings/SettingsColorWell.h"
#include "Views/Settings/SettingsPaneRegistry.h"
#include "Views/Settings/Panes/TeleprompterSettingsView.h"

#include "support/RecordingUserInteraction.h"

#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QToolButton>

using namespace AppStateTest;

namespace {

// Reads the raw action text, so a title's ampersand comes back doubled, the way a menu needs it to
// show one rather than a mnemonic.
QStringList menuTitles(QMenu *menu)
{
    QStringList titles;
    for (QAction *action : menu->actions())
        titles.append(action->text());
    return titles;
}

// Takes the titles from the row labels in display order, so one comparison covers both the order
// and the shown text.
QStringList rowTitles(const TeleprompterSettingsView &pane)
{
    QStringList titles;
    for (const TeleprompterSettingsView::Row &row : pane.rows())
        titles.append(row.title->text());
    return titles;
}

} // namespace

class TeleprompterSettingsViewTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        resetWorkspace();
        // Inbox is just a record at this point; it enters the AppState when setNotes is called.
        m_inbox = folder(QStringLiteral("Inbox"));
        m_project = makeProject(QStringLiteral("Talks"));
        m_state = std::make_unique<AppState>();
        m_state->openProject(m_project.id, false);
        m_controller = std::make_unique<TeleprompterController>();
        // The library is loaded from the same root folder the row test later saves to and reads
        // from.
        m_controller->loadLibrary(m_project.rootURL);
    }
    // The controller goes before the state, and both go before the next init resets the workspace
    // beneath them.
    void cleanup()
    {
        m_controller.reset();
        m_state.reset();
    }

    void addMenuOffersTheRestByTitle()
    {
        // Case-only differences keep the store's order.
        setNotes({QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("ALPHA"), QStringLiteral("Q&A")});
        TeleprompterSettingsView pane(*m_state, *m_controller);
        QVERIFY(pane.rows().isEmpty());
        QVERIFY(pane.addNoteButton()->isEnabled());
        // Emitting aboutToShow prepares the menu as opening it would, without a popup that needs
        // closing again.
        emit pane.addNoteMenu()->aboutToShow();
        QCOMPARE(menuTitles(pane.addNoteMenu()),
                 (QStringList{QStringLiteral("alpha"), QStringLiteral("ALPHA"), QStringLiteral("Beta"),
                              QStringLiteral("Q&&A")}));

        // With the order alpha, ALPHA, Beta, Q&A, index 2 is Beta; it joins the library at 100
        // percent.
        pane.addNoteMenu()->actions().at(2)->trigger();
        QCOMPARE(m_controller->library().files.size(), 1);
        QCOMPARE(m_controller->library().files.first().speedPercent, 100);
        QCOMPARE(rowTitles(pane), QStringList{QStringLiteral("Beta")});
        QCOMPARE(pane.rows().first().speed->text(), QStringLiteral("100%"));
        QCOMPARE(pane.rows().first().subtitle->text(), QStringLiteral("Last opened now"));
        emit pane.addNoteMenu()->aboutToShow();
        // Four notes less the one just added leave three on offer.
        QCOMPARE(menuTitles(pane.addNoteMenu()).size(), 3);

        // Beta already has a file when this loop reaches it; afterwards no note is left to add, so
        // the button must go off.
        for (const NoteRecord &note : m_state->notes())
            m_controller->addFile(note.id, 100);
        QVERIFY(!pane.addNoteButton()->isEnabled());
    }

    // A note titled by its whole first paragraph is cut to a menu's width,
    // its full title kept as the item's tip.
    void addMenuCutsLongTitles()
    {
        // The sentence ends in a space and repeats to about 700 characters, so the title differs
        // from the trimmed text expected in the tip.
        const QString paragraph = QStringLiteral("The opening scene, where the storm breaks over the harbour ").repeated(12);
        setNotes({paragraph, QStringLiteral("Short")});
        TeleprompterSettingsView pane(*m_state, *m_controller);
        pane.show();
        QMenu *menu = pane.addNoteMenu();
        // popup returns at once where exec would block, and it sends aboutToShow itself, so the
        // signal is not emitted by hand here.
        menu->popup(pane.mapToGlobal(QPoint()));
        QTRY_VERIFY(menu->isVisible());
        // "Short" sorts before "The opening", which puts the cut title second.
        const QAction *cut = menu->actions().at(1);
        QVERIFY(cut->text().endsWith(QStringLiteral("…")));
        QCOMPARE(cut->toolTip(), paragraph.trimmed());
        QVERIFY2(menu->width() < 600, qPrintable(QString::number(menu->width())));
        menu->close();
    }

    void addMenuStopsAtSixty()
    {
        QStringList titles;
        // Padding to two digits makes the order by text the same as the order by number.
        for (int i = 0; i < 75; ++i)
            titles.append(QStringLiteral("Note %1").arg(i, 2, 10, QLatin1Char('0')));
        // Reversed, the store starts at Note 74. Cutting to sixty before sorting would leave 15 to
        // 74; the expected 00 to 59 shows that sorting comes first.
        std::reverse(titles.begin(), titles.end());
        setNotes(titles);
        TeleprompterSettingsView pane(*m_state, *m_controller);
        // The list behind the menu is not cut: it holds all 75, and the limit of sixty applies to
        // the menu.
        QCOMPARE(pane.addableNotes().size(), 75);
        emit pane.addNoteMenu()->aboutToShow();
        const QStringList shown = menuTitles(pane.addNoteMenu());
        QCOMPARE(shown.size(), 60);
        QCOMPARE(shown.first(), QStringLiteral("Note 00"));
        QCOMPARE(shown.last(), QStringLiteral("Note 59"));
    }

    void rowsOrderMissingNotesAndSpeeds()
    {
        setNotes({QStringLiteral("Opening"), QStringLiteral("Closing")});
        TeleprompterLibrary library;
        // Files are built by hand so that their times, speeds and note ids can take values the
        // pane has to cope with, such as an id no note has.
        const auto file = [](const QUuid &noteID, int created, int opened, qint64 speed) {
            TeleprompterFile f;
            f.id = QUuid::createUuid();
            f.noteID = noteID;
            f.speedPercent = speed;
            f.createdAt = at(created);
            f.lastOpenedAt = at(opened);
            return f;
        };
        const QList<NoteRecord> &notes = m_state->notes();
        // Closing was opened at 9 and leads. The other two tie at 5, where the file with the
        // unknown note, created at 2, goes ahead of Opening, created at 1.
        library.files = {file(notes.at(0).id, 1, 5, 100), file(QUuid::createUuid(), 2, 5, 1000),
                         file(notes.at(1).id, 0, 9, 20)};
        // Going through the disk gives the controller these speeds as stored ones, 1000 and 20
        // included.
        QVERIFY(TeleprompterLibraryStore::save(library, m_project.rootURL).ok());
        m_controller->loadLibrary(m_project.rootURL);

        TeleprompterSettingsView pane(*m_state, *m_controller);
        // Last opened first; between equals, the later created.
        QCOMPARE(rowTitles(pane), (QStringList{QStringLiteral("Closing"), QStringLiteral("Missing note"),
                                               QStringLiteral("Opening")}));
        const TeleprompterSettingsView::Row &missing = pane.rows().at(1);
        QCOMPARE(missing.subtitle->text(), QStringLiteral("The underlying note was deleted or is in another project"));
        QVERIFY(pane.rows().at(0).subtitle->text().startsWith(QStringLiteral("Last opened ")));
        // Stored speeds outside the range show as stored, and nothing is written for them.
        QCOMPARE(missing.speed->text(), QStringLiteral("1000%"));
        QCOMPARE(pane.rows().at(0).speed->text(), QStringLiteral("20%"));
        // Building the pane must not write speeds held to the slider's range back to disk, so the
        // stored library still equals the one saved above.
        QCOMPARE(TeleprompterLibraryStore::load(m_project.rootURL), library);

        // Each step of the slider is saved; the row keeps its slider while it moves.
        QSlider *slider = pane.rows().at(2).slider;
        // Row 2 is Opening, which is the first file in the stored order; that is why the disk
        // check below reads files.first().
        const QUuid id = pane.rows().at(2).fileID;
        slider->setValue(105);
        // The slider works in steps of 5, so 112 is saved as 110.
        slider->setValue(112);
        QCOMPARE(m_controller->fileWithID(id)->speedPercent, 110);
        // The same pointer proves the row was updated in place; a rebuilt row would take the
        // slider away in the middle of a drag.
        QCOMPARE(pane.rows().at(2).slider, slider);
        QCOMPARE(pane.rows().at(2).speed->text(), QStringLiteral("110%"));
        QCOMPARE(TeleprompterLibraryStore::load(m_project.rootURL).files.first().speedPercent, 110);

        pane.resize(680, pane.sizeHint().height());
        pane.show();
        QVERIFY(!renderToPng(&pane, QStringLiteral("teleprompter-settings-three-files")).isEmpty());
    }

    void removalAsksFirst()
    {
        setNotes({QStringLiteral("Keep me")});
        m_controller->addFile(m_state->notes().first().id, 100);
        TeleprompterSettingsView pane(*m_state, *m_controller);
        // Collects the confirmation requests and answers them with confirmAnswer, so no dialog
        // waits for a user.
        RecordingUserInteraction prompts;

        prompts.confirmAnswer = false;
        pane.rows().first().remove->click();
        QCOMPARE(prompts.confirmations.size(), 1);
        QCOMPARE(prompts.confirmations.first().title, QStringLiteral("Remove Teleprompter File?"));
        QCOMPARE(prompts.confirmations.first().confirmLabel, QStringLiteral("Remove"));
        QVERIFY(prompts.confirmations.first().destructive);
        QCOMPARE(m_controller->library().files.size(), 1);
        // The pending id must be empty after a refusal as well as after a removal, or the pane
        // would still hold a file it no longer asks about.
        QVERIFY(!pane.pendingDeletionFileID());

        prompts.confirmAnswer = true;
        pane.rows().first().remove->click();
        QVERIFY(m_controller->library().files.isEmpty());
        // Removing a teleprompter file leaves its note in the project.
        QCOMPARE(m_state->notes().size(), 1);
        QVERIFY(pane.rows().isEmpty());
        QVERIFY(!pane.pendingDeletionFileID());
    }

    void colourWritesTheFourKeys()
    {
        TeleprompterSettingsView pane(*m_state, *m_controller);
        // With no colour stored, the well shows opaque white.
        QCOMPARE(pane.colorWell()->color(), QColor::fromRgbF(1, 1, 1, 1));
        UserDefaults &defaults = UserDefaults::standard();
        // A default QColor is invalid, and picking it must store nothing; the alpha key stays
        // absent.
        emit pane.colorWell()->colorPicked(QColor());
        QVERIFY(!defaults.contains(QStringLiteral("settings.teleprompter.textColorAlpha")));

        // Hue 0 at full saturation and value is pure red, which gives the round component values
        // 1, 0 and 0 below.
        emit pane.colorWell()->colorPicked(QColor::fromHsvF(0.0f, 1.0f, 1.0f, 0.5f));
        QCOMPARE(defaults.doubleValue(QStringLiteral("settings.teleprompter.textColorRed")), 1.0);
        QCOMPARE(defaults.doubleValue(QStringLiteral("settings.teleprompter.textColorGreen")), 0.0);
        QCOMPARE(defaults.doubleValue(QStringLiteral("settings.teleprompter.textColorBlue")), 0.0);
        // QColor keeps its components in 16 bits, so 0.5 comes back as 32768 / 65535, about
        // 0.500008, and needs a tolerance.
        QVERIFY(qAbs(*defaults.doubleValue(QStringLiteral("settings.teleprompter.textColorAlpha")) - 0.5) < 0.001);
        // Comparing rgba() leaves out the colour model: QColor's own equality tells an HSV colour
        // from the same colour in RGB.
        QCOMPARE(pane.colorWell()->color().rgba(), QColor::fromHsvF(0.0f, 1.0f, 1.0f, 0.5f).rgba());
    }

    // Units are rounded down: 310 seconds give 5 minutes, 15 days give 2 weeks and 800 days give 2
    // years. A negative age lies in the future and turns the wording round.
    void relativeTime_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("moments") << qint64(5) << "now";
        QTest::newRow("minutes") << qint64(5 * 60 + 10) << "5 min. ago";
        QTest::newRow("an hour") << qint64(3600) << "1 hr. ago";
        QTest::newRow("one day") << qint64(86400 + 60) << "1 day ago";
        QTest::newRow("days") << qint64(2 * 86400) << "2 days ago";
        QTest::newRow("weeks") << qint64(15 * 86400) << "2 wk. ago";
        QTest::newRow("years") << qint64(800 * 86400) << "2 yr. ago";
        QTest::newRow("future") << qint64(-3 * 3600) << "in 3 hr.";
    }
    void relativeTime()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        const QDateTime now = at(0);
        // The present is passed in, so the result does not depend on when the test runs.
        QCOMPARE(TeleprompterSettingsView::relativeTimeText(now.addSecs(-secondsAgo), now), text);
    }

    void registeredWithItsAnchors()
    {
        const SettingsPaneRegistry::Builder build = SettingsPaneRegistry::standard().builder(SettingsPane::teleprompter);
        // The registry hands back a callable that may be empty, so it is checked before it is
        // called.
        QVERIFY(build);
        std::unique_ptr<QWidget> page(build(SettingsPaneStores{m_state.get(), m_controller.get()}));
        QCOMPARE(page->objectName(), QStringLiteral("settings-pane-Teleprompter"));
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("settings-row-teleprompter-main")));
        // A button with neither an accessible name nor a text would be announced without a name by
        // assistive technologies.
        for (QAbstractButton *control : page->findChildren<QAbstractButton *>())
            QVERIFY(!control->accessibleName().isEmpty() || !control->text().isEmpty());
        // Without a controller the builder still returns a page, but one with no child widgets.
        std::unique_ptr<QWidget> empty(build(SettingsPaneStores{m_state.get(), nullptr}));
        QVERIFY(empty->findChildren<QWidget *>().isEmpty());
    }

private:
    // Replaces the state's notes with one per title, in the given order. The notes refer to
    // m_inbox, so that folder is put ahead of the folders the state already has; call this once
    // per test, since each call puts it in front again.
    void setNotes(const QStringList &titles)
    {
        QList<FolderRecord> folders{m_inbox};
        folders.append(m_state->folders());
        m_state->setFolders(folders);
        QList<NoteRecord> notes;
        for (const QString &title : titles)
            notes.append(note(title, m_inbox.id));
        m_state->setNotes(notes);
    }

    FolderRecord m_inbox;
    QuillProjectRecord m_project;
    std::unique_ptr<AppState> m_state;
    // Declared after the state, so the controller is also destroyed first when the test object
    // itself goes.
    std::unique_ptr<TeleprompterController> m_controller;
};

// The .moc include after it is needed because the Q_OBJECT class is declared in a source file, not
// in a header.
QUILLSTEAD_TEST_MAIN(TeleprompterSettingsViewTest)
#include "tst_TeleprompterSettingsView.moc"
