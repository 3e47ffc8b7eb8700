#include "support/GeneratedNotes.h"
#include "support/RecordingUserInteraction.h"
#include "support/StarterProject.h"
#include "support/TestEnvironment.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "Models/Store/NoteContentReadAhead.h"
#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"
#include "Platform/Widgets/DialogUserInteraction.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

// Enough that the rest are still arriving while a test clicks, even on a loaded machine.
constexpr int projectNotes = 100000;

// A project of many notes reopened at its last note, whose text links to a
// note far down another folder and to a note that does not exist.
struct LinkingProject {
    NoteRecord linking;
    NoteRecord far;
    QUuid missing;
};

std::optional<LinkingProject> writeLinkingProject(int noteCount)
{
    UserDefaults &defaults = TestEnvironment::instance().resetDefaults();
    const Result<QuillProjectRecord> project = ProjectLibraryController::createProject(QStringLiteral("Links"), std::nullopt);
    if (!project)
        return std::nullopt;
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-30);
    QList<FolderRecord> folders;
    for (const QString &name : {QStringLiteral("Trash"), QStringLiteral("Drafts"), QStringLiteral("Later")}) {
        FolderRecord folder;
        folder.id = folders.isEmpty() ? FolderRecord::trashFolderID : QUuid::createUuid();
        folder.name = name;
        folder.createdAt = base.addSecs(folders.size());
        folders.append(folder);
    }
    LinkingProject made;
    made.missing = QUuid::createUuid();
    // The oldest note of its folder: listed last, so not among the notes read first.
    made.far.id = QUuid::createUuid();
    made.far.folderID = folders.at(2).id;
    made.far.title = QStringLiteral("Way out");
    made.far.body = QStringLiteral("The far note's words");
    made.far.createdAt = made.far.updatedAt = base;
    made.linking.id = QUuid::createUuid();
    made.linking.folderID = folders.at(1).id;
    made.linking.title = QStringLiteral("Linking");
    made.linking.createdAt = made.linking.updatedAt = base.addSecs(10);
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("quillstead://note/") + JsonCodec::uuidString(made.far.id));
    cursor.insertText(QStringLiteral("See "));
    cursor.insertText(QStringLiteral("the far note"), link);
    cursor.insertText(QStringLiteral(" or "), QTextCharFormat());
    link.setAnchorHref(QStringLiteral("quillstead://note/") + JsonCodec::uuidString(made.missing));
    cursor.insertText(QStringLiteral("a lost one"), link);
    made.linking.body = document.toPlainText();
    made.linking.richContentPayload = AttachmentManager::archivePayload(document);
    const QString data = ProjectLibraryController::projectDataDirectoryURL(project->rootURL);
    {
        PersistenceController writer(data);
        if (!writer.save({folders, {made.linking, made.far}, std::nullopt}))
            return std::nullopt;
    }
    if (const QString added = GeneratedNotes::addPlainNotes(data + QStringLiteral("/Quillstead.store"), noteCount - 2);
        !added.isEmpty()) {
        qWarning("%s", qPrintable(added));
        return std::nullopt;
    }
    const QString projectText = JsonCodec::uuidString(project->id);
    defaults.setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
    defaults.setString(QStringLiteral("settings.general.launchDestination"), QStringLiteral("lastNote"));
    defaults.setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
    defaults.setString(QStringLiteral("session.lastOpenedProjectID"), projectText);
    defaults.setString(QStringLiteral("session.lastOpenedNoteID.") + projectText, JsonCodec::uuidString(made.linking.id));
    return made;
}

bool holds(const AppState &state, const QUuid &id)
{
    return std::any_of(state.notes().cbegin(), state.notes().cend(), [&id](const NoteRecord &note) { return note.id == id; });
}

// The launched window's editor showing the linking note while the rest of
// the notes arrive; null otherwise.
QuillsteadTextView *linkingNoteShown(SceneWindow *window, const AppState &state, const LinkingProject &made)
{
    auto *pane = window ? window->findChild<EditorPaneView *>() : nullptr;
    if (!pane || !pane->editor() || state.isNotebookComplete())
        return nullptr;
    QuillsteadTextView *view = pane->editor()->textView();
    return view->editorNoteID() == made.linking.id ? view : nullptr;
}

} // namespace

class NoteLinksWhileNotesArriveTest : public QObject {
    Q_OBJECT
private slots:
    // A note link clicked in the shown note before the rest of a big
    // project's notes are in opens its note, read from the store for the
    // click and its content read ahead as the pointer reaches the link; a
    // link to a note the project does not have only beeps.
    void aLinkOpensANoteNotReadYet()
    {
        const std::optional<LinkingProject> made = writeLinkingProject(projectNotes);
        QVERIFY(made);
        RecordingUserInteraction interaction;
        QuillsteadApp app;
        SceneWindow *window = app.showInitialWindows();
        AppState *state = app.environment().appState;
        QuillsteadTextView *view = linkingNoteShown(window, *state, *made);
        QVERIFY(view);
        auto *pane = window->findChild<EditorPaneView *>();
        QVERIFY(!holds(*state, made->far.id));

        const auto pointOn = [view, &made](const QString &words) {
            QTextCursor onText(view->document());
            onText.setPosition(int(made->linking.body.indexOf(words)) + 2);
            // Where the text is drawn: the pane shows it magnified.
            const QRectF inText = QRectF(view->cursorRect(onText)).translated(view->documentPoint(QPointF()));
            return view->viewportRect(inText).center().toPoint();
        };
        const QPoint lost = pointOn(QStringLiteral("a lost one"));
        QCOMPARE(view->linkAt(lost), QStringLiteral("quillstead://note/") + JsonCodec::uuidString(made->missing));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, lost);
        QCOMPARE(interaction.beeps, 1);
        QCOMPARE(state->selectedNoteID(), std::optional<QUuid>(made->linking.id));

        const QPoint far = pointOn(QStringLiteral("the far note"));
        QCOMPARE(view->linkAt(far), QStringLiteral("quillstead://note/") + JsonCodec::uuidString(made->far.id));
        // Pointed at, it is read ahead as a note here would be, and its showing takes that read.
        const quint64 begun = NoteContentReadAhead::readsBegun();
        const quint64 given = NoteContentReadAhead::notesGiven();
        QTest::mouseMove(window->windowHandle(), view->viewport()->mapTo(window, far));
        QTRY_COMPARE(NoteContentReadAhead::readsBegun(), begun + 1);
        QVERIFY(!holds(*state, made->far.id));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, far);
        QVERIFY(!state->isNotebookComplete());
        QCOMPARE(interaction.beeps, 1);
        QCOMPARE(state->selectedNoteID(), std::optional<QUuid>(made->far.id));
        QTRY_VERIFY(pane->editor() && pane->editor()->textView()->editorNoteID() == made->far.id);
        QTRY_COMPARE(pane->editor()->textView()->toPlainText(), made->far.body);
        QCOMPARE(NoteContentReadAhead::notesGiven(), given + 1);
        QCOMPARE(NoteContentReadAhead::readsBegun(), begun + 1);

        QTRY_VERIFY_WITH_TIMEOUT(state->isNotebookComplete(), 120'000);
        QCOMPARE(state->notes().size(), projectNotes);
        QCOMPARE(state->selectedNoteID(), std::optional<QUuid>(made->far.id));
        closeAllWindows();
    }

    // "Link Selection to Note…" before the rest of a big project's notes are
    // in lists every note, those not read yet too, and a key finds one there;
    // the link laid opens it.
    void theChooserListsNotesNotReadYet()
    {
        const std::optional<LinkingProject> made = writeLinkingProject(projectNotes);
        QVERIFY(made);
        DialogUserInteraction dialogs;
        UserInteraction::setCurrent(&dialogs);
        const auto restore = qScopeGuard([] { UserInteraction::setCurrent(nullptr); });
        QuillsteadApp app;
        SceneWindow *window = app.showInitialWindows();
        AppState *state = app.environment().appState;
        QuillsteadTextView *view = linkingNoteShown(window, *state, *made);
        QVERIFY(view);
        auto *pane = window->findChild<EditorPaneView *>();
        window->activateWindow();
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        QTextCursor see(view->document());
        see.setPosition(0);
        see.setPosition(3, QTextCursor::KeepAnchor);
        view->setTextCursor(see);

        // Found first: finding it runs the event loop.
        QAction *command = menuItem(window->menuBar(), {QStringLiteral("Edit"), QStringLiteral("Link Selection to Note…")});
        QVERIFY(command);
        bool linked = false;
        QTimer::singleShot(0, this, [&] {
            QDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())));
            // A check that fails leaves the dialog open: closed, the test goes on to fail.
            const auto closeOnFailure = qScopeGuard([dialog] {
                if (dialog->isVisible())
                    dialog->reject();
            });
            auto *notes = dialog->findChild<QComboBox *>();
            // Typed at once, most often before the list is in: the keys are
            // kept and choose the note once it is.
            qInfo("%d notes listed as the keys were typed", notes->count());
            QTest::keyClicks(notes, QStringLiteral("Way"));
            QTRY_COMPARE(notes->currentText(), made->far.title);
            // Every note but the one edited.
            QCOMPARE(notes->count(), projectNotes - 1);
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                if (button->text() == QLatin1String("Link")) {
                    linked = true;
                    QTest::mouseClick(button, Qt::LeftButton);
                }
            }
        });
        // Not here as the command gathers the notes: it can only be listed from the store.
        QVERIFY(!holds(*state, made->far.id));
        command->trigger();
        QVERIFY(linked);

        QTextCursor onLink(view->document());
        onLink.setPosition(1);
        QCOMPARE(onLink.charFormat().anchorHref(), QStringLiteral("quillstead://note/") + JsonCodec::uuidString(made->far.id));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cursorRect(onLink).center());
        QTRY_COMPARE(state->selectedNoteID(), std::optional<QUuid>(made->far.id));
        QTRY_VERIFY(pane->editor() && pane->editor()->textView()->toPlainText() == made->far.body);
        closeAllWindows();
    }
};

QUILLSTEAD_TEST_MAIN(NoteLinksWhileNotesArriveTest)
#include "tst_NoteLinksWhileNotesArrive.moc"
