#include "support/HostilePictures.h"
#include "support/PdfFixtures.h"
#include "support/PeakMemory.h"
#include "support/RecordingUserInteraction.h"
#include "support/ShapeFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TurnGaps.h"
#include "State/AppStateTestSupport.h"

#include "Models/Records/NoteVersionSnapshot.h"
#include "Models/ShapeEngine/ShapeStore.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Widgets/ResponderChain.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "State/Workspace/History/NoteVersionHistoryStore.h"
#include "Models/Records/QuillNoteImageAttachment.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Images/DecodedImageCache.h"
#include "Utilities/RichText/DocumentArrival.h"
#include "Utilities/RichText/QuillsteadRTF.h"
#include "Utilities/RichText/RichNoteContentPayload.h"
#include "Views/Editor/Pane/DeferredRichContent.h"
#include "Views/Editor/Pane/EditorContentUnavailableView.h"
#include "Views/Editor/Pane/EditorDraftController.h"
#include "Views/Editor/TextView/EditorFindStrip.h"
#include "Views/Editor/Pane/EditorNoteSurface.h"
#include "Views/Editor/Pane/EditorPageHost.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/Pane/EditorStatusBar.h"
#include "Views/Editor/Pane/EditorTitleLine.h"
#include "Views/Editor/Pdf/PdfPageView.h"
#include "Views/Editor/Pdf/QuillPDFEditorView.h"
#include "Views/Editor/Formatting/FormattingToolbar.h"
#include "Views/Editor/Formatting/FormattingToolbarCommands.h"
#include "Views/Editor/Objects/NoteShapesLayer.h"
#include "Views/Editor/Objects/TextViewObjectLayout.h"
#include "Views/Editor/Pane/PerNoteEditorProfiles.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Window/Layout/EditorColumnRoot.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

using namespace AppStateTest;

// The editor pane over a real workspace store and a project on disk: typing
// goes in through QTest, and what was saved is read back from the store file.
class EditorPaneViewTest : public QObject {
    Q_OBJECT
private:
    FolderRecord m_inbox;
    NoteRecord m_first;
    NoteRecord m_second;
    QuillProjectRecord m_project;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<EditorPaneView> m_pane;

    void openPane()
    {
        m_pane = std::make_unique<EditorPaneView>(m_state.get());
        m_pane->resize(1000, 700);
        m_pane->show();
        m_pane->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_pane.get()));
    }

    QuillsteadTextView *textView() const
    {
        return m_pane->editor() ? m_pane->editor()->textView() : nullptr;
    }

    // Clicks into the note's text, puts the caret at its end and types.
    void typeAtEnd(const QString &text)
    {
        QuillsteadTextView *view = textView();
        QVERIFY(view);
        view->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(view, text);
    }

    std::optional<NoteRecord> storedNote(const QuillProjectRecord &project, const QUuid &id) const
    {
        for (const NoteRecord &note : loadNotebook(project).notes) {
            if (note.id == id)
                return note;
        }
        return std::nullopt;
    }

    // Once the snapshots queued so far are written, unless `asOnDisk`.
    QList<NoteVersionSnapshot> historyOf(const QUuid &noteID, bool asOnDisk = false) const
    {
        if (!asOnDisk)
            NoteVersionHistoryStore::waitForPendingAppends();
        const QString path = *NoteVersionHistoryStore::historyDirectoryURL(m_project.rootURL) + '/' +
                             JsonCodec::uuidString(noteID) + QStringLiteral(".json");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return NoteVersionSnapshot::decodeHistory(file.readAll()).value();
    }

    // The first note's body, all of it bold, as RTF.
    std::optional<QByteArray> firstBodyInBold() const
    {
        QTextDocument formatted;
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        QTextCursor(&formatted).insertText(m_first.body, bold);
        return QuillsteadRTF::data(formatted);
    }

    static void setAutosave(bool enabled, double seconds = 0.3)
    {
        UserDefaults::standard().setBool(QStringLiteral("settings.general.autosaveEnabled"), enabled);
        UserDefaults::standard().setDouble(QStringLiteral("settings.general.autoSaveSeconds"), seconds);
    }

    // Where Qt's layout stops without a page height: a line past it made the
    // window stop answering for good.
    static constexpr qreal layoutLimit = 8'388'607;

    static QString tallText() { return QStringLiteral("Tall\n").repeated(60000); }

    qreal laidOutBottom() const
    {
        QTextDocument *document = textView()->document();
        return document->documentLayout()->blockBoundingRect(document->lastBlock()).bottom();
    }

    // The longest turns of the event loop through a note's saves.
    struct SaveTurns {
        qint64 firstAutosave = 0;
        qint64 laterAutosave = 0;
        qint64 switchAway = 0;
        qint64 switchRightAway = 0;
    };

    // Counts turns of the event loop from now on.
    struct LoopTurns {
        QTimer timer;
        int count = 0;
        LoopTurns()
        {
            timer.setInterval(0);
            QObject::connect(&timer, &QTimer::timeout, [this] { ++count; });
            timer.start();
        }
    };

private slots:
    void init()
    {
        resetWorkspace();
        m_inbox = folder(QStringLiteral("Inbox"));
        m_first = note(QStringLiteral("First"), m_inbox.id);
        m_second = note(QStringLiteral("Second"), m_inbox.id);
        m_project = makeProject(QStringLiteral("Novel"), NotebookSnapshot{{m_inbox}, {m_first, m_second}, std::nullopt});
        m_state = std::make_unique<AppState>();
        m_state->openProject(m_project.id, false);
        m_state->selectNote(m_first.id);
    }
    void cleanup()
    {
        m_pane.reset();
        m_state.reset();
    }

    // A note of a 12-megapixel photo opened again and again: the pane shows
    // it zoomed to its column, at about the pixels it covers, and shows it
    // again from what was decoded for it while that is kept, so memory
    // neither grows with each opening nor holds the photo whole.
    void aPhotoNoteOpenedAgainAndAgainHoldsNoMoreMemory()
    {
        UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.insertText(QStringLiteral("Harbour at dusk"));
        cursor.insertBlock();
        const int picturePosition = cursor.position();
        const auto photo = std::make_shared<QuillNoteImageAttachment>(
            HostilePictures::make(HostilePictures::Kind::LargePhoto), std::nullopt);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), TextAttachment::objectFormat(photo));
        NoteRecord photoNote = note(QStringLiteral("Photo"), m_inbox.id);
        photoNote.body = document.toPlainText();
        photoNote.richContentPayload = AttachmentManager::archivePayload(document);
        m_project = makeProject(QStringLiteral("Photos"), NotebookSnapshot{{m_inbox}, {m_first, photoNote}, std::nullopt});
        m_state = std::make_unique<AppState>();
        m_state->openProject(m_project.id, false);
        m_state->selectNote(m_first.id);
        openPane();
        // The photo's colours, saturated where the page is not, fill the middle of its frame.
        const auto photoShown = [&] {
            QuillsteadTextView *view = textView();
            const std::optional<QRectF> frame = view ? view->objectLayout().cellFrame(picturePosition) : std::nullopt;
            if (!frame)
                return false;
            const QPoint middle = view->viewportRect(*frame).center().toPoint();
            return view->viewport()->grab().toImage().pixelColor(middle).hsvSaturation() > 60;
        };
        const auto openPhoto = [&] {
            m_state->selectNote(photoNote.id);
            QTRY_VERIFY(photoShown());
            QVERIFY(textView()->visualZoom() != 1);
            m_state->selectNote(m_first.id);
            QTRY_VERIFY(textView() && !textView()->objectLayout().cellFrame(picturePosition));
        };
        // The photo whole is 46 MB.
        const PeakMemory first;
        openPhoto();
        QVERIFY2(first.risenMiB() < 32, qPrintable(QStringLiteral("%1 MiB").arg(first.risenMiB())));
        const int decodes = DecodedImageCache::decodeCount();
        const PeakMemory again;
        for (int i = 0; i < 9; ++i)
            openPhoto();
        QCOMPARE(DecodedImageCache::decodeCount(), decodes);
        QVERIFY2(again.risenMiB() < 8, qPrintable(QStringLiteral("%1 MiB").arg(again.risenMiB())));
    }

    void typedTextReachesTheStoreAfterThePause()
    {
        setAutosave(true, 0.3);
        openPane();
        QSignalSpy writes(m_state.get(), &AppState::notesChanged);
        typeAtEnd(QStringLiteral(" and harbour"));

        // Typing marks the draft; the words are counted once typing pauses,
        // over the whole text; nothing is written yet.
        QVERIFY(m_pane->draftController()->draft().isDirty);
        QCOMPARE(m_pane->noteSurface()->statusBar()->wordCount(), 2);
        QCOMPARE(writes.count(), 0);
        QCOMPARE(storedNote(m_project, m_first.id)->body, m_first.body);
        QTRY_COMPARE(m_pane->noteSurface()->statusBar()->wordCount(), 4);
        QCOMPARE(m_pane->noteSurface()->statusBar()->wordCount(),
                 NoteVersionHistoryStore::wordCount(m_pane->draftController()->draft().bodyPlain));

        QTRY_VERIFY_WITH_TIMEOUT(!m_pane->draftController()->draft().isDirty, 10000);
        QCOMPARE(writes.count(), 1);
        QVERIFY(!m_pane->draftController()->isAutosavePending());

        // A new store on the same files, as after a relaunch, holds the text.
        QCOMPARE(storedNote(m_project, m_first.id)->body, QStringLiteral("First body and harbour"));
        QCOMPARE(storedNote(m_project, m_first.id)->title, QStringLiteral("First"));
        // The clean draft reloaded from the write; the editor kept its text.
        QCOMPARE(textView()->toPlainText(), QStringLiteral("First body and harbour"));
    }

    // Note A in Plain Text, note B switched to Rich Text and typed in: going
    // back to A shows A, and no row ever takes the other note's text.
    void switchingFromARichNoteKeepsEachNotesText()
    {
        setAutosave(true, 0.3);
        UserDefaults &defaults = UserDefaults::standard();
        const QString modeKey = QStringLiteral("settings.editor.mode");
        defaults.setString(modeKey, QStringLiteral("Plain Text"));
        const QString alpha = QStringLiteral("alpha alpha alpha");
        m_state->updateNote(m_first.id, m_first.title, alpha, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        openPane();
        m_state->selectNote(m_second.id);
        defaults.setString(modeKey, QStringLiteral("Rich Text"));
        QuillsteadTextView *view = textView();
        view->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
        view->selectAll();
        QTest::keyClicks(view, QStringLiteral("bravo bravo"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_pane->draftController()->draft().isDirty, 10000);

        m_state->selectNote(m_first.id);
        QCOMPARE(defaults.stringValue(modeKey), QStringLiteral("Plain Text"));
        QCOMPARE(textView()->toPlainText(), alpha);
        QCOMPARE(m_pane->noteSurface()->statusBar()->wordCount(), 3);
        QCOMPARE(m_pane->draftController()->draft().bodyPlain, alpha);
        // Nothing is typed, so nothing may be written: the draft stays clean
        // and the rows keep their own texts past any autosave.
        const auto rowsChanged = [this, &alpha] {
            return m_pane->draftController()->draft().isDirty || storedNote(m_project, m_first.id)->body != alpha
                || storedNote(m_project, m_second.id)->body != QStringLiteral("bravo bravo");
        };
        QVERIFY(!QTest::qWaitFor(rowsChanged, 2000));

        // After a relaunch each note shows its own text.
        m_pane.reset();
        m_state = std::make_unique<AppState>();
        m_state->openProject(m_project.id, false);
        m_state->selectNote(m_first.id);
        openPane();
        QCOMPARE(textView()->toPlainText(), alpha);
        m_state->selectNote(m_second.id);
        QCOMPARE(textView()->toPlainText(), QStringLiteral("bravo bravo"));
    }

    // Showing a rich note, and switching the editor to Markdown, edit
    // nothing: the note keeps its stored row, update time included.
    void showingARichNoteOrSwitchingItsModeWritesNothing()
    {
        setAutosave(true, 0.3);
        UserDefaults &defaults = UserDefaults::standard();
        const QString modeKey = QStringLiteral("settings.editor.mode");
        defaults.setString(modeKey, QStringLiteral("Rich Text"));
        const std::optional<NoteRecord> stored = storedNote(m_project, m_first.id);
        QVERIFY(stored);
        const auto written = [this, &stored] {
            return m_pane->draftController()->draft().isDirty || storedNote(m_project, m_first.id) != stored;
        };
        openPane();
        QCOMPARE(textView()->toPlainText(), m_first.body);
        QVERIFY(!QTest::qWaitFor(written, 1500));
        defaults.setString(modeKey, QStringLiteral("Markdown"));
        QVERIFY(!QTest::qWaitFor(written, 1500));
    }

    void autosaveOffWritesOnlyOnSwitch()
    {
        setAutosave(false);
        openPane();
        typeAtEnd(QStringLiteral(" kept"));
        QVERIFY(!m_pane->draftController()->isAutosavePending());
        QCOMPARE(storedNote(m_project, m_first.id)->body, m_first.body);

        m_state->selectNote(m_second.id);
        QCOMPARE(storedNote(m_project, m_first.id)->body, QStringLiteral("First body kept"));
        QCOMPARE(m_pane->draftController()->draft().noteID, std::optional<QUuid>(m_second.id));
        QVERIFY(!m_pane->draftController()->draft().isDirty);
        QCOMPARE(textView()->toPlainText(), m_second.body);
    }

    void closingThePaneWritesItsDraft()
    {
        setAutosave(false);
        openPane();
        typeAtEnd(QStringLiteral(" closing"));
        m_pane.reset();
        QCOMPARE(storedNote(m_project, m_first.id)->body, QStringLiteral("First body closing"));
    }

    // The column listens to the store: the write of the pending typing, as
    // the column goes away, must not reach it once its toolbar has gone.
    void droppingTheEditorColumnWritesItsDraft()
    {
        setAutosave(true, 10);
        auto column = std::make_unique<EditorColumnRoot>(m_state.get());
        column->resize(1000, 600);
        column->show();
        QVERIFY(QTest::qWaitForWindowExposed(column.get()));
        QuillsteadTextView *view = column->editorPane()->editor()->textView();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(view, QStringLiteral(" dropped"));
        QVERIFY(column->editorPane()->draftController()->isAutosavePending());
        column.reset();
        QCOMPARE(storedNote(m_project, m_first.id)->body, QStringLiteral("First body dropped"));
    }

    void switchingNotesFlushesOnlyADirtyDraftAndClosesFind()
    {
        setAutosave(false);
        openPane();
        NotificationCenter::defaultCenter().post(AppCommandEvents::toggleDocumentFind);
        QVERIFY(m_pane->showFindStrip());
        QTest::keyClicks(m_pane->noteSurface()->findStrip()->findField(), QStringLiteral("body"));
        QCOMPARE(m_pane->findQuery(), QStringLiteral("body"));

        // A clean draft is never written.
        QSignalSpy writes(m_state.get(), &AppState::notesChanged);
        m_state->selectNote(m_second.id);
        QCOMPARE(writes.count(), 0);
        QVERIFY(!m_pane->showFindStrip());
        QVERIFY(m_pane->findQuery().isEmpty());
        QVERIFY(!m_pane->noteSurface()->isFindStripVisible());

        // A dirty one goes into its own note, then the folder page empties it.
        typeAtEnd(QStringLiteral(" edited"));
        m_state->selectFolder(m_inbox.id);
        QCOMPARE(writes.count(), 1);
        QCOMPARE(storedNote(m_project, m_second.id)->body, QStringLiteral("Second body edited"));
        QCOMPARE(storedNote(m_project, m_first.id)->body, m_first.body);
        QVERIFY(!m_pane->draftController()->draft().noteID);
        QCOMPARE(m_pane->presentation(), EditorPaneView::Presentation::folderOutline);
    }

    void switchingProjectsFlushesTheDraftIntoTheOldProject_data()
    {
        QTest::addColumn<bool>("autosave");
        QTest::newRow("autosave on") << true;
        QTest::newRow("autosave off") << false;
    }
    void switchingProjectsFlushesTheDraftIntoTheOldProject()
    {
        QFETCH(bool, autosave);
        // A long delay: the switch comes well before any autosave.
        setAutosave(autosave, 600);
        const FolderRecord drafts = folder(QStringLiteral("Drafts"));
        const NoteRecord other = note(QStringLiteral("Other"), drafts.id);
        const QuillProjectRecord second =
            makeProject(QStringLiteral("Essays"), NotebookSnapshot{{drafts}, {other}, std::nullopt});
        m_state->refreshProjects();
        openPane();
        typeAtEnd(QStringLiteral(" before switching"));

        m_state->openProject(second.id, false);
        m_state->selectNote(other.id);
        QCOMPARE(storedNote(m_project, m_first.id)->body, QStringLiteral("First body before switching"));
        QVERIFY(!m_pane->draftController()->isAutosavePending());
        // Nothing of the old draft leaks into the new project.
        QCOMPARE(storedNote(second, other.id)->body, other.body);
        QCOMPARE(m_pane->draftController()->draft().noteID, std::optional<QUuid>(other.id));
        QCOMPARE(textView()->toPlainText(), other.body);
    }

    void explicitSaveWritesSnapshotsAndAnnounces()
    {
        setAutosave(true, 600);
        openPane();
        QStringList posted;
        QObject receiver;
        NotificationCenter::defaultCenter().addObserver(AppCommandEvents::manualSaveCompleted, &receiver,
                                                        [&](const Notification &n) { posted.append(n.name); });
        typeAtEnd(QStringLiteral(" saved"));
        QVERIFY(m_pane->draftController()->isAutosavePending());

        QSignalSpy writes(m_state.get(), &AppState::notesChanged);
        NotificationCenter::defaultCenter().post(AppCommandEvents::saveDocument);
        QCOMPARE(writes.count(), 1);
        QCOMPARE(posted, QStringList{QStringLiteral("Quillstead.ManualSaveCompleted")});
        QVERIFY(!m_pane->draftController()->isAutosavePending());
        QCOMPARE(storedNote(m_project, m_first.id)->body, QStringLiteral("First body saved"));
        const QList<NoteVersionSnapshot> history = historyOf(m_first.id);
        QVERIFY(!history.isEmpty());
        QCOMPARE(history.last().label, std::optional<QString>(QStringLiteral("Manual Save")));
        QCOMPARE(history.last().bodyPlain, QStringLiteral("First body saved"));

        // A clean draft is saved and announced all the same.
        NotificationCenter::defaultCenter().post(AppCommandEvents::saveDocument);
        QCOMPARE(writes.count(), 2);
        QCOMPARE(posted.size(), 2);

        // With a folder selected there is nothing to save and nothing to announce.
        m_state->selectFolder(m_inbox.id);
        writes.clear();
        NotificationCenter::defaultCenter().post(AppCommandEvents::saveDocument);
        QCOMPARE(writes.count(), 0);
        QCOMPARE(posted.size(), 2);
    }

    // Rich text is encoded only when the draft is written, not per keystroke:
    // what was typed right before each way of writing it must be saved whole,
    // as plain text, RTF and rich payload alike.
    void richTextTypedJustBeforeAWriteIsSavedWhole_data()
    {
        QTest::addColumn<QString>("trigger");
        for (const char *trigger : {"autosave", "explicit save", "note switch", "folder selection", "project switch",
                                    "quit", "pane closed", "mode switch"})
            QTest::newRow(trigger) << QString::fromLatin1(trigger);
    }
    void richTextTypedJustBeforeAWriteIsSavedWhole()
    {
        QFETCH(QString, trigger);
        const bool autosave = trigger == QStringLiteral("autosave");
        setAutosave(autosave, 0.3);
        UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
        const QuillProjectRecord second = makeProject(QStringLiteral("Essays"), NotebookSnapshot{});
        m_state->refreshProjects();
        openPane();
        typeAtEnd(QStringLiteral(" and harbour"));

        if (autosave)
            QTRY_VERIFY_WITH_TIMEOUT(!m_pane->draftController()->isAutosavePending(), 10000);
        else if (trigger == QStringLiteral("explicit save"))
            NotificationCenter::defaultCenter().post(AppCommandEvents::saveDocument);
        else if (trigger == QStringLiteral("note switch"))
            m_state->selectNote(m_second.id);
        else if (trigger == QStringLiteral("folder selection"))
            m_state->selectFolder(m_inbox.id);
        else if (trigger == QStringLiteral("project switch"))
            m_state->openProject(second.id, false);
        else if (trigger == QStringLiteral("quit"))
            m_state->handleApplicationWillTerminate();
        else if (trigger == QStringLiteral("pane closed"))
            m_pane.reset();
        else if (trigger == QStringLiteral("mode switch"))
            // The editor reloads as plain text; the rich forms typed before stay until the next edit.
            UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Plain Text"));
        if (trigger == QStringLiteral("mode switch"))
            m_state->selectNote(m_second.id);

        const std::optional<NoteRecord> stored = storedNote(m_project, m_first.id);
        QVERIFY(stored);
        QCOMPARE(stored->body, QStringLiteral("First body and harbour"));
        QVERIFY(stored->bodyRTF && stored->bodyRTF->contains("harbour"));
        const std::unique_ptr<QTextDocument> rich = AttachmentManager::attributedString(stored->richContentPayload);
        QVERIFY(rich);
        QCOMPARE(rich->toPlainText(), QStringLiteral("First body and harbour"));
    }

    // A save that fails (the disk is full) raises one alert for the run of
    // failures, keeps the draft dirty, and the next save that can write does.
    void failedSavesAlertOnceAndKeepTheDraft()
    {
        setAutosave(true, 0.3);
        openPane();
        const QString store = dataDirectory(m_project) + QStringLiteral("/Quillstead.store");
        QSqlDatabase connection;
        for (const QString &name : QSqlDatabase::connectionNames()) {
            const QSqlDatabase candidate = QSqlDatabase::database(name, false);
            if (candidate.isOpen() && candidate.databaseName() == store)
                connection = candidate;
        }
        QVERIFY(connection.isValid());
        QSqlQuery cap(connection);
        QVERIFY(cap.exec(QStringLiteral("PRAGMA page_count")) && cap.next());
        const int pages = cap.value(0).toInt();
        QVERIFY(cap.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));

        QSignalSpy alerts(m_state.get(), &AppState::storeSaveFailureAlertChanged);
        const QString longText(200000, QLatin1Char('x'));
        textView()->moveCursor(QTextCursor::End);
        textView()->textCursor().insertText(longText);
        QTRY_VERIFY_WITH_TIMEOUT(m_state->storeSaveFailureAlert().has_value(), 10000);
        QVERIFY(m_state->storeSaveFailureAlert()->message().contains(QStringLiteral("\"Novel\"")));
        QVERIFY(m_pane->draftController()->draft().isDirty);
        m_state->setStoreSaveFailureAlert(std::nullopt); // shown and dismissed

        // More failures in the same run raise nothing new.
        textView()->textCursor().insertText(QStringLiteral(" more"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_pane->draftController()->isAutosavePending(), 10000);
        NotificationCenter::defaultCenter().post(AppCommandEvents::saveDocument);
        QCOMPARE(alerts.count(), 2); // raised once, cleared once
        QVERIFY(m_pane->draftController()->draft().isDirty);
        QCOMPARE(storedNote(m_project, m_first.id)->body, m_first.body);

        // With room again the next save writes everything typed.
        QVERIFY(cap.exec(QStringLiteral("PRAGMA max_page_count = 1073741823")));
        NotificationCenter::defaultCenter().post(AppCommandEvents::saveDocument);
        QVERIFY(!m_pane->draftController()->draft().isDirty);
        QCOMPARE(storedNote(m_project, m_first.id)->body, m_first.body + longText + QStringLiteral(" more"));
        QCOMPARE(alerts.count(), 2);
    }

    void dirtyDraftTakesARenameMadeElsewhere()
    {
        setAutosave(false);
        openPane();
        typeAtEnd(QStringLiteral(" more"));
        const QByteArray richTitle = QByteArrayLiteral("{\\rtf1\\ansi {\\b Renamed}}");
        m_state->updateNoteBinderTitle(m_first.id, QStringLiteral("Renamed"), richTitle);
        QCOMPARE(m_pane->draftController()->draft().title, QStringLiteral("Renamed"));
        // The edit survives the store change.
        QVERIFY(m_pane->draftController()->draft().isDirty);
        QCOMPARE(m_pane->draftController()->draft().bodyPlain, QStringLiteral("First body more"));

        NotificationCenter::defaultCenter().post(AppCommandEvents::saveDocument);
        const std::optional<NoteRecord> stored = storedNote(m_project, m_first.id);
        QCOMPARE(stored->title, QStringLiteral("Renamed"));
        QCOMPARE(stored->titleRTF, std::optional<QByteArray>(richTitle));
        QCOMPARE(stored->body, QStringLiteral("First body more"));
    }

    // The draft alone, fed the editor's reports directly.
    void reportsFollowTheEditorMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<bool>("keepsRichForms");
        QTest::newRow("rich text") << QStringLiteral("Rich Text") << QStringLiteral("First body!") << true;
        QTest::newRow("plain text, changed") << QStringLiteral("Plain Text") << QStringLiteral("First body!") << false;
        QTest::newRow("markdown, changed") << QStringLiteral("Markdown") << QStringLiteral("First body!") << false;
        QTest::newRow("plain text, same text") << QStringLiteral("Plain Text") << QStringLiteral("First body") << true;
    }
    void reportsFollowTheEditorMode()
    {
        QFETCH(QString, mode);
        QFETCH(QString, plain);
        QFETCH(bool, keepsRichForms);
        setAutosave(false);
        // Keeping dropped forms is no automatic snapshot: it is taken with those off.
        UserDefaults::standard().setBool(QStringLiteral("settings.versionHistory.autoSnapshotEnabled"), false);
        const QByteArray stored = QByteArrayLiteral("stored");
        m_state->updateNote(m_first.id, m_first.title, m_first.body, stored, stored, stored, stored);
        UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), mode);
        EditorDraftController draft(m_state.get());

        QTextDocument reported(plain);
        const bool rich = mode == QStringLiteral("Rich Text");
        // The editor hands over rich forms only in rich text.
        draft.updateDraftContent(m_first.id, std::make_shared<DeferredRichContent>(&reported, rich));
        if (!keepsRichForms) {
            // An edit that drops the forms waits until they are kept on disk.
            QVERIFY(!draft.draft().isDirty);
            QCOMPARE(draft.draft().bodyRTF, std::optional<QByteArray>(stored));
        }
        QTRY_VERIFY(draft.draft().isDirty);
        QCOMPARE(draft.draft().bodyPlain, plain);
        if (rich) {
            // Rich text takes the reported forms, encoded when read ...
            const std::unique_ptr<QTextDocument> payload = AttachmentManager::attributedString(draft.draft().bodyRich);
            QVERIFY(payload);
            QCOMPARE(payload->toPlainText(), plain);
            QVERIFY(draft.draft().bodyRTF && draft.draft().bodyRTF->contains("body"));
            // ... and absent ones too.
            draft.updateDraftContent(m_first.id, std::make_shared<DeferredRichContent>(&reported, false));
            QCOMPARE(draft.draft().bodyRTF, std::nullopt);
            QCOMPARE(draft.draft().bodyRich, std::nullopt);
        } else {
            const std::optional<QByteArray> expected = keepsRichForms ? std::optional<QByteArray>(stored) : std::nullopt;
            QCOMPARE(draft.draft().bodyRTF, expected);
            QCOMPARE(draft.draft().bodyRich, expected);
            QCOMPARE(draft.draft().editorTypingAttributesPayload, expected);
            QCOMPARE(draft.draft().shapesPayload, expected);
            // The forms were kept before the first edit that dropped them, once.
            QCOMPARE(historyOf(m_first.id).size(), keepsRichForms ? 0 : 1);
            QTextDocument next(plain + QStringLiteral("?"));
            draft.updateDraftContent(m_first.id, std::make_shared<DeferredRichContent>(&next, false));
            const QList<NoteVersionSnapshot> history = historyOf(m_first.id);
            QCOMPARE(history.size(), 1);
            const QString label = mode == QStringLiteral("Markdown") ? QStringLiteral("Before Markdown")
                                                                     : QStringLiteral("Before Plain Text");
            QCOMPARE(history.first().label, label);
            QCOMPARE(history.first().bodyPlain, m_first.body);
            QCOMPARE(history.first().bodyRTFBase64, QString::fromLatin1(stored.toBase64()));
            QCOMPARE(history.first().richContentPayloadBase64, QString::fromLatin1(stored.toBase64()));
            QCOMPARE(history.first().shapesPayloadBase64, QString::fromLatin1(stored.toBase64()));
        }
    }

    // A formatted note looked at as Markdown and back, untouched: taking
    // the Markdown colours off the text is no edit, so nothing replaces its
    // formatting with the text as Markdown showed it.
    void lookingAtANoteAsMarkdownKeepsItsFormatting()
    {
        setAutosave(true, 0.3);
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
        const std::optional<QByteArray> rtf = firstBodyInBold();
        m_state->updateNote(m_first.id, m_first.title, m_first.body, rtf, std::nullopt, std::nullopt, std::nullopt);
        openPane();
        QTRY_COMPARE(textView()->toPlainText(), m_first.body);
        defaults.setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Markdown"));
        QTRY_VERIFY(textView()->document()->begin().begin().fragment().charFormat().fontWeight() < QFont::Bold);
        defaults.setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
        QTRY_VERIFY(textView()->document()->begin().begin().fragment().charFormat().fontWeight() >= QFont::Bold);
        QVERIFY(!m_pane->draftController()->draft().isDirty);
        NotificationCenter::defaultCenter().post(AppCommandEvents::saveDocument);
        QCOMPARE(storedNote(m_project, m_first.id)->bodyRTF, rtf);
    }

    // A note whose formatting its history cannot hold: the first plain edit
    // waits for the user's answer, asked once; keeping the formatting
    // switches the editor to Rich Text and leaves the note as it was.
    void formattingTooLargeToKeepIsAskedAbout_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("remove formatting") << true;
        QTest::newRow("keep formatting") << false;
    }
    void formattingTooLargeToKeepIsAskedAbout()
    {
        QFETCH(bool, remove);
        RecordingUserInteraction interaction;
        interaction.confirmAnswer = remove;
        setAutosave(true, 600);
        UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Plain Text"));
        const std::optional<QByteArray> rtf = firstBodyInBold();
        // Pictures too large for the history beside the next plain snapshot.
        const QByteArray pictures(NoteVersionHistoryStore::maxHistoryFileBytes * 3 / 4, 'p');
        const QList<QuillNoteShape> shapes = {
            ShapeFixtures::shape(QuillNoteShapeType::rectangle, QRectF(40, 40, 120, 80))};
        m_state->updateNote(m_first.id, m_first.title, m_first.body, rtf, pictures, std::nullopt,
                            *ShapeStore::encode(shapes).value());
        const qsizetype snapshotsBefore = historyOf(m_first.id).size();
        openPane();
        typeAtEnd(QStringLiteral("!"));
        // Until the answer, the note keeps its shapes on screen.
        QCOMPARE(textView()->shapesLayer()->shapes().size(), 1);
        QTRY_COMPARE(interaction.confirmations.size(), 1);
        QCOMPARE(textView()->shapesLayer()->shapes().size(), remove ? 0 : 1);
        const UserInteraction::Confirmation &asked = interaction.confirmations.first();
        QCOMPARE(asked.title, QStringLiteral("Remove Formatting from “First”?"));
        QVERIFY(asked.message.contains(QStringLiteral("in Plain Text")));
        QCOMPARE(asked.confirmLabel, QStringLiteral("Remove Formatting"));
        QCOMPARE(asked.cancelLabel, QStringLiteral("Keep Formatting"));
        QVERIFY(asked.destructive);
        QCOMPARE(historyOf(m_first.id).size(), snapshotsBefore);

        if (remove) {
            QCOMPARE(m_pane->draftController()->draft().bodyPlain, QStringLiteral("First body!"));
            typeAtEnd(QStringLiteral("?"));
            m_pane->draftController()->runAutosaveToDisk();
            const std::optional<NoteRecord> stored = storedNote(m_project, m_first.id);
            QCOMPARE(stored->body, QStringLiteral("First body!?"));
            QCOMPARE(stored->bodyRTF, std::nullopt);
            QCOMPARE(stored->richContentPayload, std::nullopt);
            QCOMPARE(stored->shapesPayload, std::nullopt);
        } else {
            QCOMPARE(UserDefaults::standard().stringValue(QStringLiteral("settings.editor.mode")), QStringLiteral("Rich Text"));
            QTRY_COMPARE(textView()->toPlainText(), m_first.body);
            QVERIFY(textView()->document()->begin().begin().fragment().charFormat().fontWeight() >= QFont::Bold);
            QVERIFY(!m_pane->draftController()->draft().isDirty);
            typeAtEnd(QStringLiteral("?"));
            m_pane->draftController()->runAutosaveToDisk();
            // A note this large is joined and written beside the window.
            QTRY_COMPARE_WITH_TIMEOUT(storedNote(m_project, m_first.id)->body, QStringLiteral("First body?"), 30000);
            const std::optional<NoteRecord> stored = storedNote(m_project, m_first.id);
            QVERIFY(stored->bodyRTF && stored->bodyRTF->contains("\\b"));
        }
        QCoreApplication::processEvents();
        QCOMPARE(interaction.confirmations.size(), 1);
    }

    // Quit right after the first key that would take a note's formatting
    // away, its history folder a file: the quit waits for the answer to the
    // question, asked once, instead of dropping the key. Remove Formatting
    // keeps the key; Keep Formatting keeps the note as it was.
    void quitRightAfterTheFirstPlainKeyAsks_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("remove formatting") << true;
        QTest::newRow("keep formatting") << false;
    }
    void quitRightAfterTheFirstPlainKeyAsks()
    {
        QFETCH(bool, remove);
        RecordingUserInteraction interaction;
        interaction.confirmAnswer = remove;
        setAutosave(true, 600);
        UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Plain Text"));
        const std::optional<QByteArray> rtf = firstBodyInBold();
        m_state->updateNote(m_first.id, m_first.title, m_first.body, rtf, std::nullopt, std::nullopt, std::nullopt);
        // Once nothing queued before can make the folder again.
        NoteVersionHistoryStore::waitForPendingAppends();
        const QString history = *NoteVersionHistoryStore::historyDirectoryURL(m_project.rootURL);
        QVERIFY(QDir(history).removeRecursively());
        QFile inPlace(history);
        QVERIFY(inPlace.open(QIODevice::WriteOnly) && inPlace.write("not a folder") > 0);
        inPlace.close();
        openPane();
        typeAtEnd(QStringLiteral("!"));
        m_state->handleApplicationWillTerminate();
        QCOMPARE(interaction.confirmations.size(), 1);
        QCOMPARE(interaction.confirmations.first().title, QStringLiteral("Remove Formatting from “First”?"));
        const std::optional<NoteRecord> stored = storedNote(m_project, m_first.id);
        QVERIFY(stored);
        QCOMPARE(stored->body, remove ? QStringLiteral("First body!") : m_first.body);
        QCOMPARE(stored->bodyRTF, remove ? std::nullopt : rtf);
        NoteVersionHistoryStore::waitForPendingAppends();
        QCoreApplication::processEvents();
        QCOMPARE(interaction.confirmations.size(), 1);
    }

    void typingAttributesAndShapesReports()
    {
        setAutosave(true, 600);
        const QByteArray payload = QByteArrayLiteral("typing");
        m_state->updateNote(m_first.id, m_first.title, m_first.body, std::nullopt, std::nullopt, payload, std::nullopt);
        EditorDraftController draft(m_state.get());
        // The same payload changes nothing.
        draft.updateDraftTypingAttributes(m_first.id, payload);
        QVERIFY(!draft.draft().isDirty);
        draft.updateDraftTypingAttributes(m_first.id, QByteArrayLiteral("other"));
        QVERIFY(draft.draft().isDirty);

        // Reports made from any note but the selected one are dropped.
        draft.handleBodyShapesChange(m_second.id, QByteArrayLiteral("shapes"));
        QTextDocument secondBody(QStringLiteral("Second body"));
        draft.updateDraftContent(m_second.id, std::make_shared<DeferredRichContent>(&secondBody, false));
        QCOMPARE(draft.draft().shapesPayload, std::nullopt);
        QCOMPARE(draft.draft().bodyPlain, m_first.body);
        draft.handleBodyShapesChange(m_first.id, QByteArrayLiteral("shapes"));
        QCOMPARE(draft.draft().shapesPayload, std::optional<QByteArray>(QByteArrayLiteral("shapes")));

        // Without a selected note nothing is taken, so nothing is written.
        m_state->selectFolder(m_inbox.id);
        QSignalSpy writes(m_state.get(), &AppState::notesChanged);
        draft.handleBodyShapesChange(m_first.id, QByteArrayLiteral("later"));
        QVERIFY(!draft.draft().isDirty);
        QVERIFY(!draft.draft().noteID);
        draft.runAutosaveToDisk();
        NotificationCenter::defaultCenter().post(AppCommandEvents::saveDocument);
        QCOMPARE(writes.count(), 0);
    }

    void cleanDraftFollowsTheStoredNote()
    {
        openPane();
        NotificationCenter::defaultCenter().post(AppCommandEvents::toggleDocumentFind);
        QTest::keyClicks(m_pane->noteSurface()->findStrip()->findField(), QStringLiteral("x"));
        m_state->updateNote(m_first.id, QStringLiteral("First"), QStringLiteral("Restored text"), std::nullopt,
                            std::nullopt, std::nullopt, std::nullopt);
        QCOMPARE(m_pane->draftController()->draft().bodyPlain, QStringLiteral("Restored text"));
        QVERIFY(!m_pane->draftController()->draft().isDirty);
        QCOMPARE(m_pane->noteSurface()->statusBar()->wordCount(), 2);
        // The find strip keeps its state through a reload.
        QVERIFY(m_pane->showFindStrip());
        QCOMPARE(m_pane->findQuery(), QStringLiteral("x"));
    }

    void terminationFlushesOnceAndIgnoresLaterSwitches()
    {
        setAutosave(false);
        openPane();
        typeAtEnd(QStringLiteral(" last words"));
        QSignalSpy writes(m_state.get(), &AppState::notesChanged);
        m_state->handleApplicationWillTerminate();
        QCOMPARE(writes.count(), 1);
        QCOMPARE(storedNote(m_project, m_first.id)->body, QStringLiteral("First body last words"));

        m_state->selectNote(m_second.id);
        QCOMPARE(writes.count(), 1);
        QCOMPARE(m_pane->draftController()->draft().noteID, std::optional<QUuid>(m_first.id));
    }

    void showsWhatTheSelectionNames()
    {
        openPane();
        QCOMPARE(m_pane->presentation(), EditorPaneView::Presentation::note);
        QVERIFY(m_pane->noteSurface()->statusBar()->isVisible());

        m_state->selectProjectRoot();
        QCOMPARE(m_pane->presentation(), EditorPaneView::Presentation::projectOutline);
        QVERIFY(!m_pane->editor());

        // A selection naming no record shows the empty state.
        m_state->setSelectedNoteID(QUuid::createUuid());
        QCOMPARE(m_pane->presentation(), EditorPaneView::Presentation::emptyState);
        QCOMPARE(m_pane->emptyState()->title(), QStringLiteral("No Note Selected"));
        QCOMPARE(m_pane->emptyState()->description(), QStringLiteral("Create a note or select one from the list."));

        m_state->selectNote(m_second.id);
        QCOMPARE(m_pane->presentation(), EditorPaneView::Presentation::note);
        QCOMPARE(textView()->toPlainText(), m_second.body);
    }

    void pdfNoteShowsNoStatusBar()
    {
        NoteRecord pdf = note(QStringLiteral("Paper"), m_inbox.id);
        pdf.embeddedFileType = QStringLiteral("com.adobe.pdf");
        pdf.embeddedFileAssetID = QStringLiteral("asset");
        const QuillProjectRecord project =
            makeProject(QStringLiteral("Papers"), NotebookSnapshot{{m_inbox}, {pdf}, std::nullopt});
        m_state->refreshProjects();
        m_state->openProject(project.id, false);
        m_state->selectNote(pdf.id);
        openPane();
        QCOMPARE(m_pane->presentation(), EditorPaneView::Presentation::pdfNote);
        QVERIFY(!m_pane->noteSurface()->statusBar()->isVisible());
        QVERIFY(!m_pane->editor());
        // Its asset file is missing, so the PDF viewer shows why it cannot show it.
        QVERIFY(qobject_cast<QuillPDFEditorView *>(m_pane->pdfView()));
        QVERIFY(qobject_cast<QuillPDFEditorView *>(m_pane->pdfView())->isShowingFailure());
        NotificationCenter::defaultCenter().post(AppCommandEvents::toggleDocumentFind);
        QVERIFY(m_pane->noteSurface()->isFindStripVisible());
    }

    // The pane's way out of a PDF: its view is hidden and deleted later while
    // the pages it asked for still render. Each time the note shows and the
    // view goes, at every moment of the render.
    void leavingAPdfWhileItRendersShowsTheNote()
    {
        NoteRecord pdf = note(QStringLiteral("Paper"), m_inbox.id);
        pdf.embeddedFileType = QString::fromLatin1(NoteRecord::pdfFileType);
        pdf.embeddedFilePayload = PdfFixtures::makePdf(12);
        const NoteRecord text = note(QStringLiteral("Start Here"), m_inbox.id);
        const QuillProjectRecord project =
            makeProject(QStringLiteral("Papers"), NotebookSnapshot{{m_inbox}, {pdf, text}, std::nullopt});
        m_state->refreshProjects();
        m_state->openProject(project.id, false);
        openPane();
        for (int round = 0; round < 12; ++round) {
            m_state->selectNote(pdf.id);
            const QPointer<QuillPDFEditorView> view = qobject_cast<QuillPDFEditorView *>(m_pane->pdfView());
            QVERIFY(view && !view->isShowingFailure());
            // The PDF is read beside the main thread.
            QTRY_VERIFY(view->document());
            view->pageView()->goToPage(5);
            view->pageView()->viewport()->grab();
            QVERIFY(view->pageView()->isRendering());
            QElapsedTimer running;
            running.start();
            while (running.elapsed() < round % 4)
                QCoreApplication::processEvents();
            m_state->selectNote(text.id);
            QCOMPARE(m_pane->presentation(), EditorPaneView::Presentation::note);
            QTRY_VERIFY(!view);
            QCOMPARE(textView()->toPlainText(), text.body);
        }
    }

    void findStripToggleAndDone()
    {
        openPane();
        QVERIFY(!m_pane->noteSurface()->isFindStripVisible());
        NotificationCenter::defaultCenter().post(AppCommandEvents::toggleDocumentFind);
        QVERIFY(m_pane->noteSurface()->isFindStripVisible());
        EditorFindStrip *strip = m_pane->noteSurface()->findStrip();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(strip->findField()));
        QTest::keyClicks(strip->findField(), QStringLiteral("body"));
        QCOMPARE(m_pane->findQuery(), QStringLiteral("body"));
        QCOMPARE(textView()->textCursor().selectedText(), QStringLiteral("b"));

        // Closed by the command, the strip keeps its query and shows it again.
        NotificationCenter::defaultCenter().post(AppCommandEvents::toggleDocumentFind);
        QVERIFY(!m_pane->noteSurface()->isFindStripVisible());
        NotificationCenter::defaultCenter().post(AppCommandEvents::toggleDocumentFind);
        QCOMPARE(strip->query(), QStringLiteral("body"));
        QCOMPARE(textView()->textCursor().selectedText(), QStringLiteral("b"));

        // "Done" forgets everything.
        QTest::mouseClick(strip->doneButton(), Qt::LeftButton);
        QVERIFY(!m_pane->showFindStrip());
        QVERIFY(!m_pane->noteSurface()->isFindStripVisible());
        NotificationCenter::defaultCenter().post(AppCommandEvents::toggleDocumentFind);
        QVERIFY(strip->query().isEmpty());
        QVERIFY(!strip->showsReplace());
    }

    void findCommandActsOnlyInTheKeyWindow()
    {
        openPane();
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        NotificationCenter::defaultCenter().post(AppCommandEvents::toggleDocumentFind);
        QVERIFY(!m_pane->showFindStrip());
    }

    void editorColumnFollowsZoomAndPageView_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("pageView");
        QTest::addColumn<int>("paneWidth");
        QTest::addColumn<int>("columnWidth");
        QTest::addColumn<int>("top");
        QTest::newRow("default zoom") << 1.25 << false << 1000 << 765 << 0;
        QTest::newRow("zoom below range") << 0.5 << false << 1000 << 459 << 0;
        QTest::newRow("zoom above range") << 3.0 << false << 1300 << 1224 << 0;
        QTest::newRow("page view") << 1.0 << true << 1000 << 612 << 12;
        // The column never runs past the pane (or its page), so no line is cut off.
        QTest::newRow("zoom 2 in a narrower pane") << 2.0 << false << 800 << 800 << 0;
        QTest::newRow("zoom 2 on a narrower page") << 2.0 << true << 800 << 752 << 12;
        // Down to the column at the smallest zoom, never a sliver.
        QTest::newRow("zoom 2 in a very narrow pane") << 2.0 << false << 300 << 459 << 0;
    }
    void editorColumnFollowsZoomAndPageView()
    {
        QFETCH(double, zoom);
        QFETCH(bool, pageView);
        QFETCH(int, paneWidth);
        QFETCH(int, columnWidth);
        QFETCH(int, top);
        UserDefaults::standard().setDouble(QStringLiteral("settings.appearance.editor.displayZoom"), zoom);
        UserDefaults::standard().setBool(QStringLiteral("settings.editor.pageViewEnabled"), pageView);
        openPane();
        m_pane->resize(paneWidth, 700);
        EditorPageHost *host = m_pane->noteSurface()->pageHost();
        QTRY_COMPARE(m_pane->editor()->geometry().width(), columnWidth);
        const QRect editor = m_pane->editor()->geometry();
        QCOMPARE(editor.top(), top);
        // Centred in the pane, whatever its width.
        QVERIFY(std::abs(editor.center().x() - host->rect().center().x()) <= 1);
        QCOMPARE(editor.bottom(), host->rect().bottom() - top);
        // The text, magnified, wraps inside the column, and the title line stays
        // inside a pane that holds the narrowest column.
        QuillsteadTextView *view = textView();
        QTRY_VERIFY(std::lround(view->lineWrapColumnOrWidth() * view->visualZoom()) <= view->viewport()->width() + 1);
        if (paneWidth < columnWidth)
            return;
        QWidget *title = m_pane->titleOnBlackCanvas()->findChild<QTextEdit *>();
        const QRect titleRect(title->mapTo(m_pane.get(), QPoint()), title->size());
        QVERIFY(m_pane->rect().contains(titleRect));
        // So does the status bar's editor-mode button.
        QWidget *mode = m_pane->noteSurface()->statusBar()->modeButton();
        QVERIFY(mode->isVisible());
        QVERIFY(m_pane->rect().contains(QRect(mode->mapTo(m_pane.get(), QPoint()), mode->size())));
    }

    void editorInputsComeFromTheDraftAndThePreferences()
    {
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setDouble(QStringLiteral("settings.editor.bottomDocumentPadding"), 20);
        defaults.setDouble(QStringLiteral("settings.editor.pageMarginLeft"), 10);
        defaults.setString(QStringLiteral("settings.editor.fontFamily"), QStringLiteral("Serif"));
        defaults.setDouble(QStringLiteral("settings.appearance.editor.displayZoom"), 1.0);
        openPane();
        const RichTextViewInputs inputs = m_pane->mainRichTextEditorInputs(*m_state->selectedNote());
        QCOMPARE(inputs.bottomDocumentPadding, 60.0);
        QCOMPARE(inputs.fontName, QStringLiteral("Serif"));
        QCOMPARE(inputs.fixedLayoutWidth, std::optional<double>(612));
        // The fixed margins win over the page margins.
        QCOMPARE(inputs.fixedLayoutHorizontalMargin, std::optional<double>(72));
        QCOMPARE(inputs.plainFallback, m_first.body);
        QCOMPARE(inputs.editorMode, QStringLiteral("Plain Text"));

        typeAtEnd(QStringLiteral("!"));
        QCOMPARE(m_pane->mainRichTextEditorInputs(*m_state->selectedNote()).plainFallback,
                 QStringLiteral("First body!"));
    }

    void notesKeepTheirOwnEditorProfile()
    {
        openPane();
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
        m_state->selectNote(m_second.id);
        // A note seen for the first time adopts the current settings.
        QCOMPARE(defaults.stringValue(QStringLiteral("settings.editor.mode")), QStringLiteral("Rich Text"));
        defaults.setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Markdown"));
        m_state->selectNote(m_first.id);
        QCOMPARE(defaults.stringValue(QStringLiteral("settings.editor.mode")), QStringLiteral("Rich Text"));
        QTRY_COMPARE(m_pane->noteSurface()->statusBar()->modeButton()->text(), QStringLiteral("Rich Text"));
        m_state->selectNote(m_second.id);
        QCOMPARE(defaults.stringValue(QStringLiteral("settings.editor.mode")), QStringLiteral("Markdown"));
    }

    // Plain text keeps no shapes: after the first edit the view must stop
    // showing them, or the next save would drop shapes the user still sees.
    void plainTextEditDropsShapesFromViewAndStore()
    {
        setAutosave(true, 600);
        UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Plain Text"));
        const QList<QuillNoteShape> shapes = {
            ShapeFixtures::shape(QuillNoteShapeType::rectangle, QRectF(40, 40, 120, 80))};
        m_state->saveShapesPayload(*ShapeStore::encode(shapes).value(), m_second.id);
        m_state->selectNote(m_second.id);
        openPane();
        NoteShapesLayer *layer = textView()->shapesLayer();
        QCOMPARE(layer->shapes().size(), 1);

        typeAtEnd(QStringLiteral("!"));
        // Once the history holds them.
        QTRY_VERIFY(layer->shapes().isEmpty());
        NotificationCenter::defaultCenter().post(AppCommandEvents::saveDocument);
        const std::optional<NoteRecord> stored = storedNote(m_project, m_second.id);
        QVERIFY(stored);
        QCOMPARE(stored->body, QStringLiteral("Second body!"));
        QCOMPARE(stored->shapesPayload, std::nullopt);
        // The history kept them first, for a restore to put back.
        const QList<NoteVersionSnapshot> history = historyOf(m_second.id);
        const auto kept = std::find_if(history.cbegin(), history.cend(), [](const NoteVersionSnapshot &snapshot) {
            return snapshot.label == QStringLiteral("Before Plain Text");
        });
        QVERIFY(kept != history.cend());
        QCOMPARE(kept->bodyPlain, QStringLiteral("Second body"));
        QCOMPARE(kept->shapesPayloadBase64, QString::fromLatin1(ShapeStore::encode(shapes).value()->toBase64()));
    }

    // The editor column puts the formatting toolbar above the pane; its
    // commands reach the pane's note and are saved with it.
    void toolbarFormattingIsSavedAsRichText()
    {
        setAutosave(true, 0.3);
        UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
        QWidget column;
        auto *layout = new QVBoxLayout(&column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(new FormattingToolbar(m_state.get(), std::nullopt, &column));
        auto *pane = new EditorPaneView(m_state.get(), &column);
        layout->addWidget(pane, 1);
        column.resize(1000, 600);
        column.show();
        column.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&column));

        QuillsteadTextView *view = pane->editor()->textView();
        view->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
        view->selectAll();
        QTest::mouseClick(column.findChild<QToolButton *>(QStringLiteral("bold")), Qt::LeftButton);
        QVERIFY(view->textCursor().charFormat().fontWeight() >= QFont::Bold);

        QTRY_VERIFY_WITH_TIMEOUT(pane->draftController()->draft().bodyRTF.has_value() &&
                                     !pane->draftController()->draft().isDirty,
                                 10000);
        const std::optional<NoteRecord> stored = storedNote(m_project, m_first.id);
        QVERIFY(stored->bodyRTF && stored->bodyRTF->contains("\\b"));
        QVERIFY(stored->richContentPayload.has_value());
        QCOMPARE(stored->body, m_first.body);

        // The toolbar's find button opens this pane's find strip.
        QTest::mouseClick(column.findChild<QToolButton *>(QStringLiteral("find")), Qt::LeftButton);
        QVERIFY(pane->noteSurface()->isFindStripVisible());
        QCoreApplication::processEvents();
        QVERIFY(QFile::exists(renderToPng(&column, QStringLiteral("editor-column"))));
    }

    // The main window's bar serves the selected note: a font picked for one
    // word formats that word and leaves the editor defaults, and so every
    // other note, alone.
    void toolbarFontPickFormatsOnlyTheSelectedNote()
    {
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
        defaults.setString(QStringLiteral("settings.editor.fontFamily"), QStringLiteral("DejaVu Sans"));
        defaults.setDouble(QStringLiteral("settings.editor.fontSize"), 16);
        PerNoteEditorProfiles::recordCurrentSettings(m_second.id);
        const PerNoteEditorProfile secondProfile = PerNoteEditorProfiles::load().value(PerNoteEditorProfiles::noteKey(m_second.id));

        EditorColumnRoot column(m_state.get());
        column.resize(1000, 600);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        QCOMPARE(column.formattingToolbar()->commands()->targetNoteID(), std::optional<QUuid>(m_first.id));
        QuillsteadTextView *view = column.editorPane()->editor()->textView();
        QTextCursor word(view->document());
        word.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        view->setTextCursor(word);

        column.formattingToolbar()->commands()->applyToolbarFontFamily(QStringLiteral("DejaVu Serif"));
        QCOMPARE(word.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Serif"));
        QCOMPARE(defaults.stringValue(QStringLiteral("settings.editor.fontFamily")), QStringLiteral("DejaVu Sans"));
        column.formattingToolbar()->commands()->applyToolbarFontSize(30);
        QCOMPARE(defaults.doubleValue(QStringLiteral("settings.editor.fontSize")), std::optional<double>(16));

        // The other note opens as it was, and the bar follows it.
        m_state->selectNote(m_second.id);
        QCOMPARE(column.formattingToolbar()->commands()->targetNoteID(), std::optional<QUuid>(m_second.id));
        QCOMPARE(PerNoteEditorProfiles::load().value(PerNoteEditorProfiles::noteKey(m_second.id)), secondProfile);
        QCOMPARE(defaults.stringValue(QStringLiteral("settings.editor.fontFamily")), QStringLiteral("DejaVu Sans"));

        // With no note selected the bar sets the defaults, as the settings do.
        m_state->selectFolder(m_inbox.id);
        QCOMPARE(column.formattingToolbar()->commands()->targetNoteID(), std::nullopt);
        column.formattingToolbar()->commands()->applyToolbarFontFamily(QStringLiteral("DejaVu Serif"));
        QCOMPARE(defaults.stringValue(QStringLiteral("settings.editor.fontFamily")), QStringLiteral("DejaVu Serif"));
    }

    // The caret takes the caret colour setting; the text keeps the text colour.
    void caretIsDrawnInTheCaretColour()
    {
        UserDefaults &defaults = UserDefaults::standard();
        const auto setColour = [&defaults](const QString &prefix, double red, double green, double blue) {
            defaults.setBool(prefix + QStringLiteral(".enabled"), true);
            defaults.setDouble(prefix + QStringLiteral(".red"), red);
            defaults.setDouble(prefix + QStringLiteral(".green"), green);
            defaults.setDouble(prefix + QStringLiteral(".blue"), blue);
            defaults.setDouble(prefix + QStringLiteral(".alpha"), 1);
        };
        setColour(QStringLiteral("settings.appearance.editor.text"), 0, 0, 1);
        setColour(QStringLiteral("settings.appearance.editor.cursor"), 1, 0, 0);
        openPane();
        typeAtEnd(QString());
        QuillsteadTextView *view = textView();
        QCOMPARE(view->caretColor(), QColor(Qt::red));
        QTRY_VERIFY(view->isCaretShown());

        const QImage shot = view->viewport()->grab().toImage();
        const QRect caret = view->viewportCursorRect();
        const qreal ratio = shot.devicePixelRatio();
        int caretPixels = 0;
        for (int y = caret.top() + 2; y < caret.bottom() - 2; ++y)
            caretPixels += shot.pixelColor(QPoint(int(caret.left() * ratio), int(y * ratio))) == QColor(Qt::red) ? 1 : 0;
        QVERIFY2(caretPixels > caret.height() / 2, qPrintable(QString::number(caretPixels)));
        // No red anywhere else: the text stays blue.
        int redElsewhere = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < int(caret.left() * ratio) - 2; ++x)
                redElsewhere += shot.pixelColor(x, y).red() > 200 && shot.pixelColor(x, y).blue() < 60 ? 1 : 0;
        }
        QCOMPARE(redElsewhere, 0);

        // Changing the setting reaches the editor on the next turn of the event loop.
        setColour(QStringLiteral("settings.appearance.editor.cursor"), 0, 1, 0);
        QTRY_COMPARE(view->caretColor(), QColor(Qt::green));
    }

    // The outline is kept as an image between repaints; it must follow the
    // surface's size, or a resized pane would lose its line.
    void outlineFollowsTheSurfaceSize()
    {
        EditorNoteSurface surface;
        const auto outlined = [&surface](QPoint edge, QPoint inside) {
            const QImage image = surface.grab().toImage();
            return image.pixel(edge) != image.pixel(inside);
        };
        surface.resize(300, 200);
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        QVERIFY(outlined({0, 100}, {20, 100}));
        QVERIFY(outlined({299, 100}, {280, 100}));
        surface.resize(360, 260);
        QVERIFY(outlined({359, 130}, {340, 130}));
        QVERIFY(outlined({180, 0}, {180, 20}));
        QVERIFY(!outlined({299, 130}, {280, 130}));
    }

    void aLongNoteIsLaidOutWhileTheWindowAnswers_data()
    {
        QTest::addColumn<bool>("atLaunch");
        QTest::addColumn<QString>("mode");
        QTest::newRow("picked, plain text") << false << QStringLiteral("Plain Text");
        QTest::newRow("picked, rich text") << false << QStringLiteral("Rich Text");
        QTest::newRow("at launch, plain text") << true << QStringLiteral("Plain Text");
        QTest::newRow("at launch, rich text") << true << QStringLiteral("Rich Text");
    }

    // A long note shows its top at once and is laid out over later turns of
    // the event loop, which keep coming while it is; loading saves nothing.
    void aLongNoteIsLaidOutWhileTheWindowAnswers()
    {
        NoteRecord longNote = note(QStringLiteral("Long"), m_inbox.id);
        longNote.body = QStringLiteral("Ordinary words that wrap once or twice in the text column of the pane.\n")
                            .repeated(30000);
        const QuillProjectRecord project =
            makeProject(QStringLiteral("Long"), NotebookSnapshot{{m_inbox}, {longNote}, std::nullopt});
        m_state = std::make_unique<AppState>();
        m_state->openProject(project.id, false);
        QFETCH(bool, atLaunch);
        QFETCH(QString, mode);
        UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), mode);
        if (atLaunch)
            m_state->selectNote(longNote.id);
        else
            openPane();

        const auto endLaidOut = [this, &longNote] {
            const QuillsteadTextView *view = textView();
            return view && view->document()->characterCount() > longNote.body.size()
                && view->document()->lastBlock().layout()->lineCount() > 0;
        };
        int turnsWhileLayingOut = 0;
        QTimer turns;
        turns.setInterval(0);
        connect(&turns, &QTimer::timeout, this, [&] {
            if (textView() && textView()->document()->characterCount() > longNote.body.size() && !endLaidOut())
                ++turnsWhileLayingOut;
        });
        turns.start();
        if (atLaunch)
            openPane();
        else
            m_state->selectNote(longNote.id);
        QTRY_VERIFY(endLaidOut());
        QVERIFY2(turnsWhileLayingOut >= 3, qPrintable(QString::number(turnsWhileLayingOut)));
        QVERIFY(textView()->document()->firstBlock().layout()->lineCount() > 0);
        QCOMPARE(textView()->textCursor().position(), 0);
        QVERIFY(!m_pane->draftController()->draft().isDirty);
        QVERIFY(!textView()->document()->isModified());
    }

    // A rich note of `paragraphs` formatted paragraphs ending in a list and a
    // table, with the plain text its payload reads as.
    std::pair<NoteRecord, QString> longRichNote(int paragraphs) const
    {
        QTextDocument document;
        QTextCursor cursor(&document);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        for (int i = 0; i < paragraphs; ++i) {
            if (i > 0)
                cursor.insertBlock();
            cursor.insertText(QStringLiteral("Paragraph %1 ").arg(i), QTextCharFormat());
            cursor.insertText(QStringLiteral("in bold"), bold);
            cursor.insertText(QStringLiteral(" then ordinary words that run on for a while."), QTextCharFormat());
        }
        cursor.insertBlock();
        cursor.createList(QTextListFormat::ListDisc);
        cursor.insertText(QStringLiteral("The list"));
        cursor.insertTable(2, 2)->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("The last cell"));
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("The end"));
        NoteRecord record = note(QStringLiteral("Long"), m_inbox.id);
        record.body = document.toPlainText();
        record.richContentPayload = AttachmentManager::archivePayload(document);
        QTextDocument read;
        AttachmentManager::attributedString(record.richContentPayload, read);
        return {record, DeferredRichContent::plainText(read)};
    }

    // The pane on a short note, in rich text with autosave, in a project that
    // also holds a long rich note; that note and its text.
    std::pair<NoteRecord, QString> openPaneBesideALongNote()
    {
        setAutosave(true, 0.3);
        UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
        auto longNote = longRichNote(3000);
        m_project = makeProject(QStringLiteral("Long"), NotebookSnapshot{{m_inbox}, {m_first, longNote.first}, std::nullopt});
        m_state = std::make_unique<AppState>();
        m_state->openProject(m_project.id, false);
        m_state->selectNote(m_first.id);
        openPane();
        return longNote;
    }

    // A long rich note shows its first part in the turn it is picked and the
    // rest over the turns after. Going to its end while the rest comes goes
    // to the end of the whole note; typing there and at its start goes into
    // the whole note, each one undo step; the store gets the whole note.
    void aLongNoteArrivesInPartsAndTakesEditsAtBothEnds()
    {
        const auto [longNote, whole] = openPaneBesideALongNote();
        QuillsteadTextView *view = textView();
        QTextDocument *document = view->document();
        view->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));

        // At the first turn that shows part of the note, the view is looked
        // at and typed into while the rest is still to come.
        int shownCharacters = 0;
        QImage firstPaint;
        QString typedInto;
        QTimer turns;
        turns.setInterval(0);
        connect(&turns, &QTimer::timeout, this, [&] {
            if (shownCharacters > 0 || !document->firstBlock().text().startsWith(QStringLiteral("Paragraph 0")))
                return;
            shownCharacters = document->characterCount();
            QVERIFY(DocumentArrival::of(document));
            firstPaint = view->viewport()->grab().toImage();
            QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(view, QStringLiteral("Z"));
            QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
            QTest::keyClicks(view, QStringLiteral("A"));
            typedInto = DeferredRichContent::plainText(*document);
        });
        turns.start();
        m_state->selectNote(longNote.id);
        QTRY_VERIFY(shownCharacters > 0);
        turns.stop();
        QVERIFY2(shownCharacters < whole.size() / 2, qPrintable(QString::number(shownCharacters)));
        // The first lines are drawn: text over the page at the top.
        QVERIFY(!firstPaint.isNull());
        const QRgb page = firstPaint.pixel(firstPaint.width() - 1, 0);
        int inked = 0;
        for (int y = 0; y < std::min(firstPaint.height(), 120); ++y) {
            for (int x = 0; x < firstPaint.width(); ++x) {
                const QRgb pixel = firstPaint.pixel(x, y);
                inked += std::abs(qGray(pixel) - qGray(page)) + std::abs(qAlpha(pixel) - qAlpha(page)) > 80;
            }
        }
        QVERIFY2(inked > 200, qPrintable(QString::number(inked)));
        QVERIFY(!DocumentArrival::of(document));
        QCOMPARE(typedInto, QStringLiteral("A") + whole + QStringLiteral("Z"));
        QVERIFY(document->isUndoRedoEnabled());

        // Each edit undoes alone, back to the whole note as stored.
        view->undoStack()->undo();
        QCOMPARE(DeferredRichContent::plainText(*document), whole + QStringLiteral("Z"));
        view->undoStack()->undo();
        QCOMPARE(DeferredRichContent::plainText(*document), whole);
        view->undoStack()->redo();
        view->undoStack()->redo();
        // A long note's row is written beside the window.
        QTRY_VERIFY_WITH_TIMEOUT(!m_pane->draftController()->draft().isDirty && !m_state->storeWritesUnderWay(), 10000);
        const std::optional<NoteRecord> stored = storedNote(m_project, longNote.id);
        QVERIFY(stored);
        QCOMPARE(stored->body, QStringLiteral("A") + whole + QStringLiteral("Z"));
        QTextDocument read;
        QVERIFY(AttachmentManager::attributedString(stored->richContentPayload, read));
        QCOMPARE(DeferredRichContent::plainText(read), QStringLiteral("A") + whole + QStringLiteral("Z"));
        QCOMPARE(read.toHtml(), [&] {
            QTextDocument expected;
            AttachmentManager::attributedString(AttachmentManager::archivePayload(*document), expected);
            return expected.toHtml();
        }());
    }

    // A showing that takes longer than a frame (a loaded machine, a slow
    // disk) still has its first part drawn before more is built: the rest
    // waits a frame from when the window is back, not from the switch.
    void theRestOfALongNoteWaitsForThePaintOfItsFirstPart()
    {
        const auto [longNote, whole] = openPaneBesideALongNote();
        QTextDocument *document = textView()->document();
        m_state->selectNote(longNote.id);
        const int firstPart = document->characterCount();
        QVERIFY(DocumentArrival::of(document));
        QElapsedTimer slowShowing;
        slowShowing.start();
        while (slowShowing.elapsed() < 40) {
        }
        // The first part is drawn now, so the pass below holds little else. It
        // may itself last a frame on a loaded machine and then rightly build;
        // what must not happen is a part built sooner than a frame after the
        // loop is back.
        textView()->window()->repaint();
        QElapsedTimer pass;
        pass.start();
        qint64 firstBuiltAfter = -1;
        const QMetaObject::Connection built = connect(document, &QTextDocument::contentsChanged, this, [&] {
            if (firstBuiltAfter < 0 && document->characterCount() != firstPart)
                firstBuiltAfter = pass.elapsed();
        });
        QCoreApplication::processEvents();
        disconnect(built);
        QVERIFY2(firstBuiltAfter < 0 || firstBuiltAfter >= 15, qPrintable(QString::number(firstBuiltAfter)));
        QTRY_VERIFY(!DocumentArrival::of(document));
        QCOMPARE(DeferredRichContent::plainText(*document), whole);
    }

    // Select All from the menu while a long note arrives selects the whole
    // note, so a copy after it holds all of it.
    void selectAllFromTheMenuTakesTheWholeArrivingNote()
    {
        const auto [longNote, whole] = openPaneBesideALongNote();
        QuillsteadTextView *view = textView();
        QTextDocument *document = view->document();
        view->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
        bool sent = false;
        QTimer turns;
        turns.setInterval(0);
        connect(&turns, &QTimer::timeout, this, [&] {
            if (sent || !document->firstBlock().text().startsWith(QStringLiteral("Paragraph 0")))
                return;
            QVERIFY(DocumentArrival::of(document));
            sent = ResponderChain::send("selectAll");
        });
        turns.start();
        m_state->selectNote(longNote.id);
        QTRY_VERIFY(sent);
        turns.stop();
        QVERIFY(!DocumentArrival::of(document));
        QCOMPARE(view->textCursor().selectionStart(), 0);
        QCOMPARE(view->textCursor().selectionEnd(), document->characterCount() - 1);
        QCOMPARE(view->textCursor().selectedText().size(), whole.size());
    }

    // Leaving a note while it still arrives saves nothing of it; back on it,
    // it arrives whole, with undo, and an edit at its end after that is saved
    // with every part.
    void leavingANoteWhileItArrivesSavesNothing()
    {
        const auto [longNote, whole] = openPaneBesideALongNote();
        QTextDocument *document = textView()->document();
        bool left = false;
        QTimer turns;
        turns.setInterval(0);
        connect(&turns, &QTimer::timeout, this, [&] {
            if (left || !DocumentArrival::of(document))
                return;
            left = true;
            m_state->selectNote(m_first.id);
        });
        turns.start();
        m_state->selectNote(longNote.id);
        QTRY_VERIFY(left);
        turns.stop();
        QTRY_COMPARE(textView()->toPlainText(), m_first.body);
        QVERIFY(!DocumentArrival::of(textView()->document()));
        QVERIFY(textView()->document()->isUndoRedoEnabled());
        QVERIFY(!m_pane->draftController()->draft().isDirty);
        QCOMPARE(storedNote(m_project, longNote.id)->richContentPayload, longNote.richContentPayload);

        m_state->selectNote(longNote.id);
        QTRY_VERIFY(!DocumentArrival::of(textView()->document()) && textView()->document()->characterCount() > whole.size());
        QCOMPARE(DeferredRichContent::plainText(*textView()->document()), whole);
        QVERIFY(!m_pane->draftController()->draft().isDirty);
        typeAtEnd(QStringLiteral("!"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_pane->draftController()->draft().isDirty && !m_state->storeWritesUnderWay(), 10000);
        QCOMPARE(storedNote(m_project, longNote.id)->body, whole + QStringLiteral("!"));
        textView()->undoStack()->undo();
        QCOMPARE(DeferredRichContent::plainText(*textView()->document()), whole);
    }

    // A note shown again shows the version it holds now: as it was left, with
    // what was typed into it, or as written while another note showed. A
    // crafted archive is refused each time its note shows, which then shows
    // its RTF form.
    void aNoteShownAgainShowsItsCurrentVersion()
    {
        setAutosave(true, 0.3);
        UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
        const auto documentOf = [](const QString &text) {
            auto document = std::make_unique<QTextDocument>();
            QTextCursor(document.get()).insertText(text);
            return document;
        };
        const auto setRich = [&](const NoteRecord &note, const QByteArray &payload, const QString &rtfText) {
            QVERIFY(m_state->updateNote(note.id, note.title, rtfText, QuillsteadRTF::data(*documentOf(rtfText)), payload,
                                        std::nullopt, std::nullopt));
        };
        const auto shown = [this] { return DeferredRichContent::plainText(*textView()->document()); };
        setRich(m_first, *AttachmentManager::archivePayload(*documentOf(QStringLiteral("version one"))), QStringLiteral("one"));
        // Read back from the store, as at launch.
        m_state = std::make_unique<AppState>();
        m_state->openProject(m_project.id, false);
        m_state->selectNote(m_first.id);
        openPane();
        QCOMPARE(shown(), QStringLiteral("version one"));

        for (const QString &path : TestEnvironment::hostileInputs()) {
            if (!QFileInfo(path).fileName().startsWith(QStringLiteral("archive-")))
                continue;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray payload = RichNoteContentPayload{1, file.readAll()}.toJson();
            QTextDocument read;
            const QString expected = AttachmentManager::attributedString(payload, read) ? DeferredRichContent::plainText(read)
                                                                                        : QStringLiteral("fallback words");
            setRich(m_second, payload, QStringLiteral("fallback words"));
            for (int showing = 0; showing < 2; ++showing) {
                m_state->selectNote(m_second.id);
                QTRY_VERIFY(!DocumentArrival::of(textView()->document()));
                QVERIFY2(shown() == expected, qPrintable(path));
                m_state->selectNote(m_first.id);
                QCOMPARE(shown(), QStringLiteral("version one"));
            }
        }

        typeAtEnd(QStringLiteral("Z"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_pane->draftController()->draft().isDirty, 10000);
        m_state->selectNote(m_second.id);
        m_state->selectNote(m_first.id);
        QCOMPARE(shown(), QStringLiteral("version oneZ"));

        m_state->selectNote(m_second.id);
        setRich(m_first, *AttachmentManager::archivePayload(*documentOf(QStringLiteral("version two"))), QStringLiteral("two"));
        m_state->selectNote(m_first.id);
        QCOMPARE(shown(), QStringLiteral("version two"));
        QVERIFY(!m_pane->draftController()->draft().isDirty);
    }

    // In the largest body font, a note of 60,000 short lines reaches below
    // that limit: it is laid out to its end while the window answers, takes
    // typing there, and the store keeps every line.
    void aNoteTallerThanTheLayoutLimitOpensAndTakesTyping()
    {
        setAutosave(true, 0.3);
        UserDefaults::standard().setDouble(QStringLiteral("settings.editor.fontSize"), 96);
        NoteRecord tall = note(QStringLiteral("Tall"), m_inbox.id);
        tall.body = tallText();
        const QuillProjectRecord project =
            makeProject(QStringLiteral("Tall"), NotebookSnapshot{{m_inbox}, {m_first, tall}, std::nullopt});
        m_state = std::make_unique<AppState>();
        m_state->openProject(project.id, false);
        m_state->selectNote(m_first.id);
        openPane();

        LoopTurns turns;
        m_state->selectNote(tall.id);
        QTRY_VERIFY(textView() && textView()->document()->characterCount() > tall.body.size());
        const int turnsAtLoad = turns.count;
        QTRY_VERIFY_WITH_TIMEOUT(textView()->document()->lastBlock().layout()->lineCount() > 0, 120000);
        QVERIFY2(turns.count >= turnsAtLoad + 3, qPrintable(QString::number(turns.count - turnsAtLoad)));
        QVERIFY2(laidOutBottom() > layoutLimit, qPrintable(QString::number(laidOutBottom())));

        typeAtEnd(QStringLiteral("The end."));
        QTRY_VERIFY(textView()->verticalScrollBar()->value() > layoutLimit - 2 * textView()->viewport()->height());
        QTRY_COMPARE(storedNote(project, tall.id)->body, tall.body + QStringLiteral("The end."));
    }

    // A note holding a table lays out without a page height, and pasting a
    // text that reaches past the limit into it leaves the window answering.
    void pastingPastTheLayoutLimitIntoANoteWithATableKeepsTheWindowAnswering()
    {
        setAutosave(true, 0.3);
        UserDefaults::standard().setDouble(QStringLiteral("settings.editor.fontSize"), 96);
        UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
        openPane();
        QuillsteadTextView *view = textView();
        QVERIFY(view);
        QTextCursor(view->document()).insertTable(2, 2);
        view->didChangeText();

        view->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        auto *mime = new QMimeData;
        mime->setText(tallText());
        QGuiApplication::clipboard()->setMimeData(mime);
        LoopTurns turns;
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(view->document()->characterCount() > tallText().size());
        const int turnsAtPaste = turns.count;
        QTRY_VERIFY(turns.count >= turnsAtPaste + 3);
        QTRY_VERIFY_WITH_TIMEOUT(laidOutBottom() > layoutLimit, 120000);
        QTRY_VERIFY(storedNote(m_project, m_first.id)->body.endsWith(tallText()));
        QCOMPARE(view->document()->rootFrame()->childFrames().size(), 1);
    }

    void aLargeRichPasteIsSavedWhileTheWindowAnswers_data()
    {
        QTest::addColumn<QString>("then");
        for (const char *then : {"autosave", "save", "quit", "pane closed", "note switch"})
            QTest::newRow(then) << QString::fromLatin1(then);
    }

    // The autosave of a large rich paste writes the note as a whole encode
    // gives it, leaves the rest of the note to the lazy layout and makes its
    // version snapshot while the event loop turns; a key typed right after
    // is kept by the next autosave and by every way of leaving the note.
    void aLargeRichPasteIsSavedWhileTheWindowAnswers()
    {
        QFETCH(QString, then);
        setAutosave(true, 600);
        UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
        openPane();
        QuillsteadTextView *view = textView();
        QVERIFY(view);
        view->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        const QString pasted = QStringLiteral("Ordinary words that wrap once or twice in the text column of the pane.\n")
                                   .repeated(25000);
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        QTextDocument *document = view->document();
        const auto endLaidOut = [document] { return document->lastBlock().layout()->lineCount() > 0; };
        QVERIFY(!endLaidOut());

        int announced = 0;
        QObject receiver;
        NotificationCenter::defaultCenter().addObserver(NoteVersionHistoryStore::snapshotsDidChange, &receiver,
                                                        [&](const Notification &) { ++announced; });
        LoopTurns turns;
        m_pane->draftController()->runAutosaveToDisk();
        QVERIFY(!endLaidOut());
        QCOMPARE(announced, 0);
        // Joined and written beside the window.
        QTRY_VERIFY_WITH_TIMEOUT(!m_pane->draftController()->draftWithoutPendingText().isDirty
                                     && !m_state->storeWritesUnderWay(),
                                 60000);
        const std::optional<NoteRecord> saved = storedNote(m_project, m_first.id);
        QVERIFY(saved);
        QCOMPARE(saved->body, QStringLiteral("First body") + pasted);
        QVERIFY(saved->bodyRTF == QuillsteadRTF::data(*document));
        QVERIFY(saved->richContentPayload == AttachmentManager::archivePayload(*document));

        QTest::keyClick(view, Qt::Key_X);
        const std::optional<QByteArray> rtfAfterKey = QuillsteadRTF::data(*document);
        const std::optional<QByteArray> payloadAfterKey = AttachmentManager::archivePayload(*document);
        if (then == QStringLiteral("autosave"))
            m_pane->draftController()->runAutosaveToDisk();
        else if (then == QStringLiteral("save"))
            NotificationCenter::defaultCenter().post(AppCommandEvents::saveDocument);
        else if (then == QStringLiteral("quit"))
            m_state->handleApplicationWillTerminate();
        else if (then == QStringLiteral("pane closed"))
            m_pane.reset();
        else if (then == QStringLiteral("note switch"))
            m_state->selectNote(m_second.id);
        // Quitting waits for the write; the other ways let it end beside the window.
        if (then == QStringLiteral("quit"))
            QCOMPARE(storedNote(m_project, m_first.id)->body, saved->body + QStringLiteral("x"));
        QTRY_COMPARE_WITH_TIMEOUT(storedNote(m_project, m_first.id)->body, saved->body + QStringLiteral("x"), 60000);
        const std::optional<NoteRecord> stored = storedNote(m_project, m_first.id);
        QVERIFY(stored->bodyRTF == rtfAfterKey);
        QVERIFY(stored->richContentPayload == payloadAfterKey);

        // Quitting waits for the snapshot; otherwise it is announced once
        // written, after turns of the loop.
        if (then != QStringLiteral("quit")) {
            QTRY_VERIFY_WITH_TIMEOUT(announced == (then == QStringLiteral("save") ? 2 : 1), 120000);
            QVERIFY(turns.count > 0);
        }
        // Save adds its own snapshot of the text it wrote, after the autosave's.
        const QList<NoteVersionSnapshot> history = historyOf(m_first.id, true);
        const NoteRecord &snapshotted = then == QStringLiteral("save") ? *stored : *saved;
        QVERIFY(!history.isEmpty());
        QCOMPARE(history.last().bodyPlain, snapshotted.body);
        QCOMPARE(history.last().bodyRTFBase64, QString::fromLatin1(snapshotted.bodyRTF->toBase64()));
        QCOMPARE(history.last().richContentPayloadBase64,
                 QString::fromLatin1(snapshotted.richContentPayload->toBase64()));
        if (then == QStringLiteral("save"))
            QCOMPARE(history.at(history.size() - 2).bodyPlain, saved->body);
    }

    // A note of `paragraphs` short formatted paragraphs, each with a bold and
    // an italic run, and a word beyond ASCII (whose text is compared as
    // decomposed).
    NoteRecord formattedNote(const QString &title, int paragraphs) const
    {
        QTextDocument document;
        QTextCursor cursor(&document);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        QTextCharFormat italic;
        italic.setFontItalic(true);
        for (int paragraph = 0; paragraph < paragraphs; ++paragraph) {
            if (paragraph > 0)
                cursor.insertBlock();
            cursor.insertText(QStringLiteral("L%1 ").arg(paragraph), QTextCharFormat());
            cursor.insertText(QStringLiteral("bold"), bold);
            cursor.insertText(QStringLiteral(" "), QTextCharFormat());
            cursor.insertText(QStringLiteral("café"), italic);
        }
        NoteRecord record = note(title, m_inbox.id);
        record.body = DeferredRichContent::plainText(document);
        record.richContentPayload = AttachmentManager::archivePayload(document);
        return record;
    }

    // The note selected and shown whole.
    void showWhole(const NoteRecord &note)
    {
        m_state->selectNote(note.id);
        QTRY_VERIFY_WITH_TIMEOUT(textView() && !DocumentArrival::of(textView()->document())
                                     && textView()->document()->characterCount() > note.body.size(),
                                 120000);
    }

    // "x" typed at the end of the note shown, then its autosave or, given
    // `other`, a switch to that note at once, until the note holds `body`
    // and is in the store (and the other note is shown): the longest turn of
    // the event loop meanwhile.
    void typeAndSave(const NoteRecord &note, const QString &body, qint64 &longestTurn, const NoteRecord *other = nullptr)
    {
        typeAtEnd(QStringLiteral("x"));
        const TurnGaps gaps(0);
        if (other)
            m_state->selectNote(other->id);
        QTRY_VERIFY_WITH_TIMEOUT(!m_pane->draftController()->draftWithoutPendingText().isDirty
                                     && m_state->findNote(note.id)->body == body && !m_state->storeWritesUnderWay()
                                     && (!other
                                         || (textView() && textView()->document()->characterCount() == other->body.size() + 1)),
                                 120000);
        // A switch made within this turn is counted once the next turn comes.
        QTRY_VERIFY(gaps.turns() > 0);
        longestTurn = gaps.longest();
        QCOMPARE(storedNote(m_project, note.id)->body, body);
    }

    // The note shown, then its first autosave (a version snapshot due, as at
    // a note's first save since launch, and its forms still readied), a
    // later one, and a switch away right after a key; then shown again and
    // left at once after a key, its forms still readied; then shown, left
    // after a key and shown again at once.
    void saveTurns(const NoteRecord &note, const NoteRecord &other, SaveTurns &turns)
    {
        showWhole(note);
        typeAndSave(note, note.body + QStringLiteral("x"), turns.firstAutosave);
        typeAndSave(note, note.body + QStringLiteral("xx"), turns.laterAutosave);
        typeAndSave(note, note.body + QStringLiteral("xxx"), turns.switchAway, &other);
        showWhole(note);
        typeAndSave(note, note.body + QStringLiteral("xxxx"), turns.switchRightAway, &other);
        showWhole(note);
        typeAtEnd(QStringLiteral("y"));
        m_state->selectNote(other.id);
        m_state->selectNote(note.id);
        const QString typed = note.body + QStringLiteral("xxxxy");
        QTRY_VERIFY_WITH_TIMEOUT(textView() && !DocumentArrival::of(textView()->document())
                                     && DeferredRichContent::plainText(*textView()->document()) == typed,
                                 120000);
        QTRY_VERIFY_WITH_TIMEOUT(m_state->findNote(note.id)->body == typed && !m_state->storeWritesUnderWay(), 120000);
    }

    // A note of 100,000 formatted paragraphs is autosaved, and left for
    // another note, while the window answers as for one of 20: its forms are
    // readied a part per turn, joined and written beside the window, and the
    // version snapshot due at its first save compares it with the note as it
    // was beside the window (on the main thread its encoding, the comparison
    // and its row's write held the window seconds).
    void aLongNoteIsSavedWhileTheWindowAnswers()
    {
        setAutosave(true, 0.3);
        UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
        const NoteRecord shortNote = formattedNote(QStringLiteral("Short"), 20);
        const NoteRecord longNote = formattedNote(QStringLiteral("Long"), 100'000);
        const NoteRecord other = formattedNote(QStringLiteral("Other"), 3);
        m_project = makeProject(QStringLiteral("Long Notes"),
                                NotebookSnapshot{{m_inbox}, {shortNote, longNote, other}, std::nullopt});
        m_state = std::make_unique<AppState>();
        m_state->openProject(m_project.id, false);
        m_state->selectNote(m_first.id);
        openPane();
        SaveTurns shortTurns;
        saveTurns(shortNote, other, shortTurns);
        if (QTest::currentTestFailed())
            return;
        SaveTurns longTurns;
        saveTurns(longNote, other, longTurns);
        if (QTest::currentTestFailed())
            return;
        qInfo("longest turns, 100,000 paragraphs against 20: first autosave %lld ms against %lld, later autosave %lld "
              "against %lld, switch away %lld against %lld, switch away right after showing %lld against %lld",
              longTurns.firstAutosave, shortTurns.firstAutosave, longTurns.laterAutosave, shortTurns.laterAutosave,
              longTurns.switchAway, shortTurns.switchAway, longTurns.switchRightAway, shortTurns.switchRightAway);
        // Room for a loaded machine (the fault is seconds; pinned beside two
        // busy loops on two cores the first autosave took 385 ms against 37);
        // each against its control in the same run.
        const auto answers = [](qint64 turn, qint64 control) { return turn <= 600 + 4 * control; };
        QVERIFY2(answers(longTurns.firstAutosave, shortTurns.firstAutosave),
                 qPrintable(QStringLiteral("first autosave: %1 ms").arg(longTurns.firstAutosave)));
        QVERIFY2(answers(longTurns.laterAutosave, shortTurns.laterAutosave),
                 qPrintable(QStringLiteral("later autosave: %1 ms").arg(longTurns.laterAutosave)));
        QVERIFY2(answers(longTurns.switchAway, shortTurns.switchAway),
                 qPrintable(QStringLiteral("switch: %1 ms").arg(longTurns.switchAway)));
        QVERIFY2(answers(longTurns.switchRightAway, shortTurns.switchRightAway),
                 qPrintable(QStringLiteral("switch right after showing: %1 ms").arg(longTurns.switchRightAway)));
        // The stored note reads back as the editor held it.
        QTextDocument read;
        QVERIFY(AttachmentManager::attributedString(storedNote(m_project, longNote.id)->richContentPayload, read));
        QCOMPARE(DeferredRichContent::plainText(read), longNote.body + QStringLiteral("xxxxy"));
    }

    void rendersTheNoteView()
    {
        UserDefaults::standard().setBool(QStringLiteral("settings.editor.pageViewEnabled"), false);
        openPane();
        typeAtEnd(QStringLiteral(" - the quiet harbour kept its boats close while evening light settled."));
        NotificationCenter::defaultCenter().post(AppCommandEvents::toggleDocumentFind);
        QTest::keyClicks(m_pane->noteSurface()->findStrip()->findField(), QStringLiteral("harbour"));
        // Lay out what the typing changed before grabbing.
        QCoreApplication::processEvents();
        const QString plain = renderToPng(m_pane.get(), QStringLiteral("editor-pane"));
        QVERIFY(QFile::exists(plain));

        UserDefaults::standard().setBool(QStringLiteral("settings.editor.pageViewEnabled"), true);
        QCoreApplication::processEvents();
        const QString page = renderToPng(m_pane.get(), QStringLiteral("editor-pane-page-view"));
        QVERIFY(QFile::exists(page));

        m_state->selectProjectRoot();
        QVERIFY(QFile::exists(renderToPng(m_pane.get(), QStringLiteral("editor-pane-empty"))));
    }
};

QUILLSTEAD_TEST_MAIN(EditorPaneViewTest)
#include "tst_EditorPaneView.moc"
