/*
 * Puts the binder and inspector panes through their work on an open project: launching notes and
 * PDFs, history, choosers, locks, drops and appearance. Each test builds its own pane hosts on the
 * shared state and layout model that init prepares. A launch from the base entry is delayed, so
 * the tests poll the history or wait out that delay before judging it. The note on show is
 * mirrored by id into AppState, separately for each pane, and many tests check the history and
 * that id together.
 */
#include "Views/Window/SidePanes/BinderPaneRoot.h"
#include "Views/Window/SidePanes/InspectorPaneRoot.h"
#include "Views/Window/SidePanes/PaneBottomRail.h"
#include "Views/Window/PaneFileLauncher/PaneChooserCard.h"
#include "Views/Window/PaneFileLauncher/PaneFileChooserView.h"
#include "Views/Window/PaneFileLauncher/PaneHistoryControls.h"
#include "Views/Window/SidePanes/PaneGlowControlButton.h"
#include "Views/Window/PaneFileLauncher/PaneLauncherBubble.h"
#include "Views/Window/SidePanes/PaneLockBubble.h"
#include "Views/Window/PaneFileLauncher/PaneChooserNoteList.h"
#include "Views/Window/PaneFileLauncher/PaneReadOnlyPDFView.h"
#include "Views/Window/PaneFileLauncher/PanePDFChooserView.h"
#include "Views/Window/PaneFileLauncher/PanePDFDropOverlay.h"
#include "Views/Window/PaneFileLauncher/PanePDFDropTarget.h"
#include "Views/Window/PaneFileLauncher/PaneReadOnlyNoteView.h"
#include "Views/Window/SidePanes/PaneTopRail.h"
#include "Views/Window/SidePanes/SlidingPaneTrack.h"

#include "support/PdfFixtures.h"
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "Platform/FileLocations.h"
#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/AppStateOperationsFixture.h"
#include "State/Panes/PaneNavigationController.h"
#include "State/Workspace/Search/QuillsteadProjectSearchModel.h"
#include "State/Panes/SplitPaneLayoutModel.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Writes the history as one line so that a single comparison covers entries, labels and position:
// the base entry and a launched Draft give "B,Draft:Current Project@1", where the number is the
// current index.
QString dump(const PaneNavigationController &navigation)
{
    QStringList names;
    for (const PaneNavigationEntry &entry : navigation.history())
        names.append(entry.isBase() ? QStringLiteral("B") : entry.note().title + QLatin1Char(':') + entry.sourceLabel());
    return names.join(QLatin1Char(',')) + QLatin1Char('@') + QString::number(navigation.currentIndex());
}

// The caller owns the returned object. Drag and drop events keep only a pointer to it, so it has
// to outlive them.
QMimeData *urls(const QList<QUrl> &list)
{
    auto *data = new QMimeData;
    data->setUrls(list);
    return data;
}

} // namespace

class TestSidePaneHosts : public QObject {
    Q_OBJECT

private:
    // Replaced by init for each test, so nothing taken from state() may be kept beyond the test
    // that took it.
    std::unique_ptr<AppStateTest::OpenedProject> m_project;
    // Lives as long as the test object, not for one test, which is why init has to undo the locks.
    SplitPaneLayoutModel m_layout;
    QuillsteadProjectSearchModel m_search;
    // One directory for the whole run: a file written twice under the same name is overwritten,
    // and everything is removed with the test object.
    QTemporaryDir m_files;
    NoteRecord m_draft;
    NoteRecord m_outline;
    NoteRecord m_notes;

    AppState &state() { return *m_project->state; }

    // The file is flushed and closed when the QFile goes out of scope, so it is complete by the
    // time a caller uses the path.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    // Launches a note and returns once it has settled. It expects the history to grow by exactly
    // one, so it must be called with the newest entry current; from an earlier one, forward
    // entries would be dropped and the count would not fit.
    void openThrough(SidePaneHost &host, const NoteRecord &note)
    {
        const qsizetype before = host.navigation()->history().size();
        host.performOpen(PaneNavigationEntry::file(note, QStringLiteral("Current Project")));
        QTRY_COMPARE(host.navigation()->history().size(), before + 1);
        // The view slides in, and 0 is its resting place. Going on sooner would catch it in
        // motion.
        QTRY_COMPARE(host.readOnlyView()->y(), 0);
    }

private slots:
    void init()
    {
        TestEnvironment::instance().resetDefaults();
        m_draft = AppStateTest::note(QStringLiteral("Draft"), QUuid(), 3);
        // Set before the project is opened with this record, so that the body is there when the
        // read-only view is checked.
        m_draft.body = QStringLiteral("Draft body");
        m_outline = AppStateTest::note(QStringLiteral("Outline"), QUuid(), 4);
        m_notes = AppStateTest::note(QStringLiteral("Notes"), QUuid(), 5);
        m_project = AppStateTest::openProjectWith({}, {m_draft, m_outline, m_notes});
        m_layout.setBinderLocked(false);
        m_layout.setInspectorLocked(false);
    }

    // The chooser grows more slowly than the pane: going from 300 to 500 adds 60 to it, and the
    // next 400 add only 80. The middle row returns in bubblesOpenTheChoosers, where a pane 500
    // high shows a chooser of 280.
    void chooserHeightFollowsThePane_data()
    {
        QTest::addColumn<double>("pane");
        QTest::addColumn<double>("chooser");
        QTest::newRow("300") << 300.0 << 220.0;
        QTest::newRow("500") << 500.0 << 280.0;
        QTest::newRow("900") << 900.0 << 360.0;
    }
    void chooserHeightFollowsThePane()
    {
        QFETCH(double, pane);
        QFETCH(double, chooser);
        QCOMPARE(SidePaneHost::chooserHeight(pane), chooser);
    }

    void openCommandShowsAHiddenPaneFirst()
    {
        // Hidden before the host is built, so that the command has to reveal the pane as well as
        // open the note.
        UserDefaults::standard().setBool(QStringLiteral("settings.layout.inspectorVisible"), false);
        InspectorPaneRoot host(&state(), &m_layout);
        host.resize(300, 600);
        host.show();
        // A string is not an id; an unknown id opens nothing.
        NotificationCenter::defaultCenter().post(AppCommandEvents::openNoteInInspectorPane, nullptr,
                                                 {{QStringLiteral("paneNoteID"), m_draft.id.toString()}});
        NotificationCenter::defaultCenter().post(AppCommandEvents::openNoteInInspectorPane, nullptr,
                                                 {{QStringLiteral("paneNoteID"), QUuid::createUuid()}});
        // Waits past the launch delay, so that a launch wrongly started by either post would be
        // visible by now.
        QTest::qWait(SidePaneHost::openFromBaseDelayMs + 40);
        QVERIFY(!host.isPaneVisible());
        QCOMPARE(dump(*host.navigation()), QStringLiteral("B@0"));

        NotificationCenter::defaultCenter().post(AppCommandEvents::openNoteInInspectorPane, nullptr,
                                                 {{QStringLiteral("paneNoteID"), m_draft.id}});
        // Revealing the pane and marking the launch as pending both happen within the post; the
        // history entry follows only after the delay.
        QVERIFY(host.isPaneVisible());
        QVERIFY(host.isOpeningFromBase());
        // The source label belongs to the command, so it names the binder's menu even though the
        // note opens in the inspector.
        QTRY_COMPARE(dump(*host.navigation()), QStringLiteral("B,Draft:Binder Context Menu@1"));
        QVERIFY(!host.isOpeningFromBase());
        QCOMPARE(state().inspectorPaneNoteID(), std::optional<QUuid>(m_draft.id));
        QVERIFY(host.topRail()->showsClose());
        QVERIFY(host.readOnlyView()->isVisible());
        QCOMPARE(host.readOnlyView()->note().body, QStringLiteral("Draft body"));
        // The binder's command is not the inspector's.
        BinderPaneRoot binder(&state(), &m_layout, &m_search);
        NotificationCenter::defaultCenter().post(AppCommandEvents::openNoteInBinderPane, nullptr,
                                                 {{QStringLiteral("paneNoteID"), m_outline.id}});
        QTRY_COMPARE(binder.navigation()->currentIndex(), 1);
        // Still the base and Draft: the binder's launch must not reach the inspector, though both
        // hosts listen to the same center and share one state.
        QCOMPARE(host.navigation()->history().size(), 2);
        QCOMPARE(state().binderPaneNoteID(), std::optional<QUuid>(m_outline.id));
    }

    void restoresAndClearsThePaneNote()
    {
        BinderPaneRoot host(&state(), &m_layout, &m_search);
        // Stored before the host is shown, as it would be after a restart.
        state().setBinderPaneNoteID(m_outline.id);
        host.show();
        // Compared without polling: a restored note goes straight into the history and does not
        // pass through the launch delay.
        QCOMPARE(dump(*host.navigation()), QStringLiteral("B,Outline:Restored Session@1"));

        // An id that matches no note. Restoring must then fall back to the base and clear the
        // stored id as well, or the same dead id would be tried again.
        state().setBinderPaneNoteID(QUuid::createUuid());
        host.restorePaneStateFromWorkspace();
        QCOMPARE(dump(*host.navigation()), QStringLiteral("B@0"));
        QCOMPARE(state().binderPaneNoteID(), std::nullopt);
        QVERIFY(host.baseContent()->isVisible());
    }

    void backAndForwardAreMirroredIntoTheStore()
    {
        BinderPaneRoot host(&state(), &m_layout, &m_search);
        host.show();
        openThrough(host, m_draft);
        openThrough(host, m_outline);
        // Outline is current, so the first step back leads to Draft and the second to the base,
        // for which the store holds no id.
        host.historyControls()->backButton()->click();
        QCOMPARE(state().binderPaneNoteID(), std::optional<QUuid>(m_draft.id));
        host.historyControls()->backButton()->click();
        QCOMPARE(state().binderPaneNoteID(), std::nullopt);
        QVERIFY(!host.topRail()->showsClose());
        // Opening from the base again drops the forward entries.
        host.performOpen(PaneNavigationEntry::file(m_notes, QStringLiteral("Current Project")));
        // Draft and Outline still lay ahead of the base after the two steps back; the new launch
        // replaces both.
        QTRY_COMPARE(dump(*host.navigation()), QStringLiteral("B,Notes:Current Project@1"));
    }

    void closeAfterThreeLaunchesForgetsTheHistory()
    {
        InspectorPaneRoot host(&state(), &m_layout);
        host.show();
        openThrough(host, m_draft);
        openThrough(host, m_outline);
        openThrough(host, m_notes);
        // The base is index 0, so three launches end at 3.
        QCOMPARE(host.navigation()->currentIndex(), 3);
        // Close is more than going back: it empties the history down to the base, so there is
        // nothing left to go back to either.
        host.topRail()->closeButton()->click();
        QCOMPARE(dump(*host.navigation()), QStringLiteral("B@0"));
        QVERIFY(!host.historyControls()->backButton()->isEnabled());
        QCOMPARE(state().inspectorPaneNoteID(), std::nullopt);
        QVERIFY(!host.topRail()->showsClose());
    }

    void projectSwitchDropsAPendingOpen()
    {
        // A second project in the same storage, made through a separate workspace that is let go
        // before this test switches to it.
        auto other = AppStateTest::openProjectWith({}, {AppStateTest::note(QStringLiteral("Elsewhere"), QUuid(), 1)},
                                                   QStringLiteral("Other"));
        // Made by a workspace of its own, which lets go of its store.
        other->state.reset();
        // This state was opened before the other project was made, so its list has to be read
        // again before it can switch.
        state().refreshProjects();
        BinderPaneRoot host(&state(), &m_layout, &m_search);
        host.show();
        host.performOpen(PaneNavigationEntry::file(m_draft, QStringLiteral("Current Project")));
        QVERIFY(host.isOpeningFromBase());
        // The switch falls inside the launch delay. The note belongs to the old project, so the
        // pending launch must be dropped and not land in the new one.
        state().openProject(other->project.id, false);
        // Outlasts the delay, so that a launch which was not dropped would show in the history.
        QTest::qWait(SidePaneHost::openFromBaseDelayMs + 60);
        QCOMPARE(dump(*host.navigation()), QStringLiteral("B@0"));
        QCOMPARE(state().binderPaneNoteID(), std::nullopt);
        QVERIFY(!host.isOpeningFromBase());
    }

    void lockBubbleTogglesPreferenceAndModel()
    {
        BinderPaneRoot host(&state(), &m_layout, &m_search);
        host.show();
        const QString key = QStringLiteral("settings.layout.lock.binder");
        host.lockBubble()->click();
        // Compared as an optional, so that a key which was never written is not mistaken for a
        // stored false.
        QCOMPARE(UserDefaults::standard().boolValue(key), std::optional<bool>(true));
        QVERIFY(m_layout.binderLocked());
        // One click has to reach three places: the stored preference, the layout model and the
        // bubble's own look.
        QVERIFY(host.lockBubble()->isLocked());
        QCOMPARE(host.lockBubble()->toolTip(), QStringLiteral("Unlock Binder width"));
        host.lockBubble()->click();
        QCOMPARE(UserDefaults::standard().boolValue(key), std::optional<bool>(false));
        QVERIFY(!m_layout.binderLocked());
        QCOMPARE(host.lockBubble()->toolTip(), QStringLiteral("Lock Binder width"));
        // The binder's bubble must leave the other pane's lock alone.
        QVERIFY(!m_layout.inspectorLocked());
    }

    void appearanceFollowsTheKeys()
    {
        UserDefaults &defaults = UserDefaults::standard();
        InspectorPaneRoot host(&state(), &m_layout);
        host.show();
        QVERIFY(host.crease()->isVisible());
        QCOMPARE(host.topRail()->look().quillEnabled, true);
        // Red and green are out of range on purpose: 1.4 is cut to 1 and -0.2 is raised to 0,
        // while 0.5 passes unchanged. Alpha is never set and comes out as 1.
        defaults.setDouble(QStringLiteral("settings.appearance.inspector.background.red"), 1.4);
        defaults.setDouble(QStringLiteral("settings.appearance.inspector.background.green"), -0.2);
        defaults.setDouble(QStringLiteral("settings.appearance.inspector.background.blue"), 0.5);
        QCOMPARE(host.fallbackColor(), std::optional(QColor::fromRgbF(1, 0, 0.5f, 1)));
        // The track must use the very color the host worked out, so the two cannot drift apart.
        QCOMPARE(host.track()->surface().solidFallbackColor, host.fallbackColor());
        // Switching the background off removes the color altogether, even though its three
        // components are still stored.
        defaults.setBool(QStringLiteral("settings.appearance.inspector.background.enabled"), false);
        QCOMPARE(host.track()->surface().solidFallbackColor, std::nullopt);
        // Glass off everywhere: no crease, and no rail keeps its glass.
        defaults.setBool(QStringLiteral("settings.appearance.quill.enabled"), false);
        QVERIFY(!host.crease()->isVisible());
        QVERIFY(!host.topRail()->look().quillEnabled);
        QVERIFY(!host.bottomRail()->look().quillEnabled);
        QVERIFY(!host.track()->surface().quillEnabled);
    }

    void hidingTheInspectorSlidesItsContentAway()
    {
        InspectorPaneRoot host(&state(), &m_layout);
        host.resize(300, 600);
        host.show();
        UserDefaults::standard().setBool(QStringLiteral("settings.layout.inspectorVisible"), false);
        // The content ends up beyond the right edge with 28 to spare: in a track 300 wide it rests
        // at x = 328.
        QTRY_COMPARE(host.track()->content()->x(), host.track()->width() + 28);
        // The content is moved and not hidden, so it must also let mouse events through while it
        // is away.
        QVERIFY(host.track()->content()->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void bubblesOpenTheChoosers()
    {
        BinderPaneRoot host(&state(), &m_layout, &m_search);
        host.resize(300, 500);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        host.fileBubble()->click();
        QVERIFY(host.showsChooser());
        // Both bubbles share the one chooser slot, so the cast is what tells which kind is open.
        auto *files = qobject_cast<PaneFileChooserView *>(host.chooser());
        QVERIFY(files);
        QCOMPARE(files->title(), QStringLiteral("Open File in Binder"));
        QTRY_COMPARE(files->height(), 280);
        // QRect::bottom() is the last row inside, hence the 1. In a host 500 high the chooser ends
        // at 446, which leaves 54 below it.
        QTRY_COMPARE(files->geometry().bottom() + 1, host.height() - 54);
        // Opening one chooser closes the other; they are never up together.
        host.pdfBubble()->click();
        QVERIFY(!host.showsChooser());
        QVERIFY(host.showsPDFChooser());
        QVERIFY(qobject_cast<PanePDFChooserView *>(host.chooser()));
        QTRY_COMPARE(host.chooser()->geometry().bottom() + 1, host.height() - 54);
        QVERIFY(!renderToPng(&host, QStringLiteral("pane-binder-pdf-chooser")).isEmpty());
        host.closeChoosers();
        host.fileBubble()->click();
        // Fetched again because the chooser was closed in between, and the earlier pointer may no
        // longer be the current one.
        files = qobject_cast<PaneFileChooserView *>(host.chooser());
        QTRY_COMPARE(files->geometry().bottom() + 1, host.height() - 54);
        QVERIFY(!renderToPng(&host, QStringLiteral("pane-binder-file-chooser")).isEmpty());
        // A pick opens the note, and the chooser goes.
        emit files->list()->entryChosen(0);
        QVERIFY(!host.showsChooser());
        // The pick goes through the delayed launch like any other, so the chooser is gone before
        // the note arrives.
        QTRY_COMPARE(host.navigation()->currentIndex(), 1);
        QCOMPARE(host.navigation()->currentEntry().sourceLabel(), QStringLiteral("Current Project"));
    }

    // The PDF chooser opened from its bubble by the keyboard takes it, keeps
    // Tab among its own controls, and gives it back to the bubble as it
    // goes: closed, or once the PDF picked through it is imported and shown.
    void pdfChooserTakesTheKeyboardAndGivesItBack()
    {
        RecordingUserInteraction interaction;
        BinderPaneRoot host(&state(), &m_layout, &m_search);
        host.resize(300, 500);
        host.show();
        // Keyboard focus exists only in the active window, so the checks on the focus widget need
        // this and the wait after it.
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        // Opens the chooser as a keyboard user would, with focus on the bubble and then Space, and
        // waits until the focus is on a widget inside the chooser.
        const auto openFromBubble = [&host] {
            host.pdfBubble()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(host.pdfBubble(), Qt::Key_Space);
            QTRY_VERIFY(host.chooser() && host.chooser()->isAncestorOf(QApplication::focusWidget()));
        };
        openFromBubble();
        // Even presses send Tab and odd ones Backtab, so the focus is tested in both directions
        // and must stay inside after each step.
        for (int press = 0; press < 6; ++press) {
            QTest::keyClick(QApplication::focusWidget(), press % 2 ? Qt::Key_Backtab : Qt::Key_Tab);
            QVERIFY2(host.chooser()->isAncestorOf(QApplication::focusWidget()), QApplication::focusWidget()->metaObject()->className());
        }
        // Closed from the keyboard too, so the focus is inside the chooser at the moment it goes.
        QTest::keyClick(host.chooser()->closeButton(), Qt::Key_Space);
        QTRY_VERIFY(!host.showsPDFChooser());
        QVERIFY(host.pdfBubble()->hasFocus());

        openFromBubble();
        auto *chooser = qobject_cast<PanePDFChooserView *>(host.chooser());
        chooser->setSelectedSource(PanePDFChooserView::Source::finder);
        // The answer has to be in place before openFinderPDF asks for a file, since the recorder
        // replies in place of a dialog.
        interaction.openAnswer = {writeFile(QStringLiteral("Field Notes.pdf"), PdfFixtures::makePdf(1))};
        chooser->openFinderPDF();
        QTRY_COMPARE(host.navigation()->currentEntry().sourceLabel(), QStringLiteral("Imported PDF"));
        QVERIFY(!host.showsPDFChooser());
        // Polled on its own, because the focus may return a little after the imported entry
        // appears.
        QTRY_VERIFY(host.pdfBubble()->hasFocus());
    }

    void dropTargetTakesOnlyTheFirstLocalPDF()
    {
        // The upper-case suffix is deliberate: the match must not depend on case.
        const QString pdf = writeFile(QStringLiteral("Scan.PDF"), PdfFixtures::makePdf(1));
        const QString second = writeFile(QStringLiteral("Second.pdf"), PdfFixtures::makePdf(1));
        const QString text = writeFile(QStringLiteral("notes.txt"), "hello");
        // A directory whose name looks like a PDF, to show that the name alone is not enough.
        QDir(m_files.path()).mkpath(QStringLiteral("folder.pdf"));
        const QString folder = m_files.filePath(QStringLiteral("folder.pdf"));
        const QString link = m_files.filePath(QStringLiteral("link.pdf"));
        QFile::link(pdf, link);

        // Takes over the object made by urls(), so that each comparison below stays on one line
        // without leaking it.
        const auto file = [](QMimeData *data) {
            std::unique_ptr<QMimeData> owned(data);
            return PanePDFDropTarget::droppedPDFFile(owned.get());
        };
        QCOMPARE(file(urls({QUrl::fromLocalFile(pdf), QUrl::fromLocalFile(second)})), std::optional(pdf));
        // A web address is passed over, and the search goes on to the next local file.
        QCOMPARE(file(urls({QUrl(QStringLiteral("https://example.com/a.pdf")), QUrl::fromLocalFile(second)})),
                 std::optional(second));
        // The first local file decides. As it is a text file the whole drop is refused, even
        // though a PDF comes after it.
        QCOMPARE(file(urls({QUrl::fromLocalFile(text), QUrl::fromLocalFile(pdf)})), std::nullopt);
        QCOMPARE(file(urls({QUrl::fromLocalFile(folder)})), std::nullopt);
        // A link is followed, and the path returned is that of its target.
        QCOMPARE(file(urls({QUrl::fromLocalFile(link)})), std::optional(pdf));
        QCOMPARE(file(urls({QUrl(QStringLiteral("https://example.com/a.pdf"))})), std::nullopt);

        QMimeData empty;
        // The right type with no bytes behind it does not count as a PDF.
        empty.setData(QStringLiteral("application/pdf"), QByteArray());
        QVERIFY(!PanePDFDropTarget::carriesPDF(&empty));
    }

    void droppedPDFDataGoesThroughAPrivateFile()
    {
        RecordingUserInteraction interaction;
        QWidget target;
        QStringList imported;
        bool privateWhileImporting = false;
        // The file is inspected inside the callback, because it exists only while the import runs:
        // it must be in the private directory, and neither group nor others may read it.
        PanePDFDropTarget drop(&target, [&](const QString &path) {
            imported.append(path);
            const QFileInfo info(path);
            privateWhileImporting = info.exists()
                && (QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) == 0
                && info.absolutePath() == *FileLocations::privateTemporaryDirectory();
        });
        QMimeData data;
        data.setData(QStringLiteral("application/pdf"), PdfFixtures::makePdf(1));
        QVERIFY(drop.handlePDFDrop(&data));
        QCOMPARE(imported.size(), 1);
        QVERIFY(QFileInfo(imported.first()).fileName().startsWith(QStringLiteral("Quillstead-Dropped-")));
        QVERIFY(imported.first().endsWith(QStringLiteral(".pdf")));
        QVERIFY(privateWhileImporting);
        // The temporary copy is gone by the time handlePDFDrop returns, so an importer must have
        // read or copied it before its callback ends.
        QVERIFY(!QFile::exists(imported.first()));

        QMimeData plain;
        plain.setText(QStringLiteral("text"));
        // Data without a PDF is declined quietly: the result is false, the callback does not run
        // and nothing beeps.
        QVERIFY(!drop.handlePDFDrop(&plain));
        QCOMPARE(imported.size(), 1);
        QCOMPARE(interaction.beeps, 0);
    }

    void dropOnTheTrackImportsAndOpens()
    {
        RecordingUserInteraction interaction;
        InspectorPaneRoot host(&state(), &m_layout);
        host.resize(300, 500);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Owned here because both the enter and the drop event point to it, so it has to live
        // until the drop is done.
        std::unique_ptr<QMimeData> data(urls({QUrl::fromLocalFile(writeFile(QStringLiteral("Report.pdf"),
                                                                             PdfFixtures::makePdf(2)))}));
        const QPoint centre = host.track()->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        // The overlay appears on entering, before anything is dropped, and only for data that the
        // track would accept.
        QApplication::sendEvent(host.track(), &enter);
        QVERIFY(enter.isAccepted());
        QVERIFY(host.dropOverlay()->isVisible());
        QCOMPARE(host.dropOverlay()->label(), QStringLiteral("Open PDF in Inspector"));
        QVERIFY(!renderToPng(&host, QStringLiteral("pane-drop-overlay")).isEmpty());
        QDropEvent drop(QPointF(centre), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(host.track(), &drop);
        // The overlay goes with the drop itself and does not wait for the import to finish.
        QVERIFY(!host.dropOverlay()->isVisible());
        QTRY_COMPARE(host.navigation()->currentIndex(), 1);
        QCOMPARE(host.navigation()->currentEntry().sourceLabel(), QStringLiteral("Dropped PDF"));
        // The title is the file name without its suffix: "Report.pdf" becomes "Report".
        QCOMPARE(host.navigation()->currentEntry().note().title, QStringLiteral("Report"));
        // The entry can be current before its pages are loaded, so the document is waited for
        // separately, ahead of the rendering.
        QTRY_VERIFY(qobject_cast<PaneReadOnlyPDFView *>(host.readOnlyView()->pdfView())->showsDocument());
        QTRY_COMPARE(host.readOnlyView()->y(), 0);
        QVERIFY(!renderToPng(&host, QStringLiteral("pane-inspector-launched-pdf")).isEmpty());

        // A text file is not taken, and nothing sounds.
        std::unique_ptr<QMimeData> textData(urls({QUrl::fromLocalFile(writeFile(QStringLiteral("a.txt"), "x"))}));
        QDragEnterEvent textEnter(centre, Qt::CopyAction, textData.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(host.track(), &textEnter);
        QVERIFY(!textEnter.isAccepted());
        QCOMPARE(interaction.beeps, 0);
    }

    void failedDropImportBeeps()
    {
        RecordingUserInteraction interaction;
        // No project is opened in this state, so the import has nowhere to put the file and must
        // fail.
        AppState closed;
        BinderPaneRoot host(&closed, &m_layout, &m_search);
        host.importDroppedPDF(writeFile(QStringLiteral("x.pdf"), PdfFixtures::makePdf(1)));
        QCOMPARE(interaction.beeps, 1);
        // Only the base entry is left: a failed import adds nothing to the history.
        QCOMPARE(host.navigation()->history().size(), 1);
    }

    void rendersBothPanesWithALaunchedNote()
    {
        BinderPaneRoot binder(&state(), &m_layout, &m_search);
        binder.resize(280, 520);
        binder.show();
        openThrough(binder, m_draft);
        QVERIFY(!renderToPng(&binder, QStringLiteral("pane-binder-launched")).isEmpty());
        InspectorPaneRoot inspector(&state(), &m_layout);
        inspector.resize(280, 520);
        inspector.show();
        openThrough(inspector, m_outline);
        QVERIFY(!renderToPng(&inspector, QStringLiteral("pane-inspector-launched")).isEmpty());
        // Switched while both panes are up, so the last two images show the same widgets redrawn
        // and not fresh ones.
        UserDefaults::standard().setBool(QStringLiteral("settings.appearance.quill.enabled"), false);
        QVERIFY(!renderToPng(&binder, QStringLiteral("pane-binder-glass-off")).isEmpty());
        QVERIFY(!renderToPng(&inspector, QStringLiteral("pane-inspector-glass-off")).isEmpty());
    }
};

QUILLSTEAD_TEST_MAIN(TestSidePaneHosts)
#include "tst_SidePaneHosts.moc"
