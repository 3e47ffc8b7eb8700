/*
 * Drives the whole application through its windows, menus, keys and pointer, then checks the app
 * state, the stored files and what the editor shows. A test builds a QuillsteadApp, finds the
 * views by type below its SceneWindow and closes the windows before the app goes out of scope; a
 * relaunch is a second app in the same process that reads what the first one left in defaults and
 * on disk. RecordingUserInteraction stands in for panels, prompts and alerts. The read-ahead tests
 * first write a project of long notes, then compare process-wide counters before and after each
 * action.
 */
#include "support/PdfFixtures.h"
#include "support/RecordingUserInteraction.h"
#include "support/RenderChecks.h"
#include "support/StarterProject.h"
#include "support/TestEnvironment.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "Platform/ApplicationTermination.h"
#include "Platform/JsonCodec.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "Views/Binder/BinderContextMenus.h"
#include "Views/Binder/TemplatesSheet.h"
#include "Views/Binder/Rows/BinderListModel.h"
#include "Views/Binder/Rows/BinderListView.h"
#include "Views/Editor/Pane/DeferredRichContent.h"
#include "Views/Window/ContentView.h"
#include "Views/Window/Layout/WorkspaceStatePersistence.h"
#include "Views/Window/NoteOutputActions.h"
#include "Utilities/RichText/NoteOutputJob.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Editor/Pane/EditorNoteSurface.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/Pane/EditorStatusBar.h"
#include "Views/Editor/Pdf/PdfPageView.h"
#include "Views/Editor/Pdf/QuillPDFEditorView.h"
#include "Views/Window/PaneFileLauncher/PanePDFChooserView.h"
#include "Utilities/Pdf/PDFAssetStore.h"
#include "Models/Templates/NoteTemplateStore.h"
#include "Models/Store/NoteContentReadAhead.h"
#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "Models/Records/QXChartAttachment.h"
#include "State/Workspace/History/NoteVersionHistoryStore.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Formatting/TextRuns.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Editor/Objects/QXChartEditorPanel.h"
#include "Views/Projects/NewProjectSheet.h"
#include "Views/Projects/ProjectTileModel.h"
#include "Views/Projects/ProjectsBrowserView.h"
#include "Views/Projects/RootContentView.h"
#include "Views/Projects/WelcomeToQuillsteadSheet.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QComboBox>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// The chart characters of a document.
QList<std::shared_ptr<QXChartAttachment>> charts(const QTextDocument *document)
{
    // characterCount() includes the closing paragraph separator that even an empty document has,
    // so one is taken off: an empty document gives a range of length 0 and an empty list. Runs
    // that carry another kind of attachment, or none, fail the cast and are passed over.
    QList<std::shared_ptr<QXChartAttachment>> found;
    for (const TextRuns::Run &run : TextRuns::inRange(document, 0, document->characterCount() - 1)) {
        if (auto chart = std::dynamic_pointer_cast<QXChartAttachment>(TextAttachment::fromFormat(run.format)))
            found.append(chart);
    }
    return found;
}

// A long note's text: ten words a paragraph.
QString longTextOf(const QString &word)
{
    // 1500 paragraphs of ten words make 15000 words, a total that the word count checks below rely
    // on. It holds as long as `word` is a single word, since "First paragraph 0 of a long note
    // that reads ahead." is ten.
    QStringList lines;
    for (int i = 0; i < 1500; ++i)
        lines.append(QStringLiteral("%1 paragraph %2 of a long note that reads ahead.").arg(word).arg(i));
    return lines.join(QLatin1Char('\n'));
}

// Builds the rich content from the same plain text that goes into the note's body, so the two
// stored forms of a note agree.
std::optional<QByteArray> payloadOf(const QString &text)
{
    QTextDocument document;
    QTextCursor(&document).insertText(text);
    return AttachmentManager::archivePayload(document);
}

// A project opened at launch (`launchDestination`) holding "Short", then
// long notes "First" to "Fifth", each newer than the one before, at its root.
struct LongNotesProject {
    // In the order they were made: index 0 is "Short" and 1 to 5 are "First" to "Fifth". The tests
    // pick notes by these indexes.
    QList<NoteRecord> notes;
    // Path of the project's database file, used to change a note behind the app's back.
    QString store;
};

// Has to run before a QuillsteadApp is built, since it clears the defaults, writes the store and
// then names the project and destination that the launch reads. Gives nullopt when the project
// cannot be created or the store cannot be saved.
std::optional<LongNotesProject> writeLongNotesProject(const QString &launchDestination)
{
    UserDefaults &defaults = TestEnvironment::instance().resetDefaults();
    defaults.setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
    defaults.setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
    const Result<QuillProjectRecord> project = ProjectLibraryController::createProject(QStringLiteral("Long notes"), std::nullopt);
    if (!project)
        return std::nullopt;
    FolderRecord trash;
    // The store is written whole, so the trash folder goes in with its fixed id. Its date, a day
    // ago, is also the base for the dates of the notes, which keeps them all in the past.
    trash.id = FolderRecord::trashFolderID;
    trash.name = QStringLiteral("Trash");
    trash.createdAt = QDateTime::currentDateTimeUtc().addDays(-1);
    LongNotesProject made;
    for (const char *word : {"Short", "First", "Second", "Third", "Fourth", "Fifth"}) {
        NoteRecord note;
        note.id = QUuid::createUuid();
        note.folderID = project->id;
        note.title = QString::fromLatin1(word);
        note.body = note.title == QLatin1String("Short") ? note.title : longTextOf(note.title);
        note.richContentPayload = payloadOf(note.body);
        // The list has not grown yet at this point, so its size is the note's own index: "Short"
        // gets the base time, "First" one second more and "Fifth" five seconds more. Distinct
        // times give the binder a definite order, which the keyboard steps depend on.
        note.createdAt = note.updatedAt = trash.createdAt.addSecs(made.notes.size());
        made.notes.append(note);
    }
    const QString data = ProjectLibraryController::projectDataDirectoryURL(project->rootURL);
    made.store = QDir(data).filePath(QLatin1String(PersistenceController::storeFileName));
    if (!PersistenceController(data).save({{trash}, made.notes, std::nullopt}))
        return std::nullopt;
    // Set after the save, so the defaults name this project only once its store is complete.
    defaults.setString(QStringLiteral("session.lastOpenedProjectID"), JsonCodec::uuidString(project->id));
    defaults.setString(QStringLiteral("settings.general.launchDestination"), launchDestination);
    return made;
}

// Where the binder shows the row of `id`, or (-1, -1).
QPoint binderRowCenter(const BinderListView *binder, const QUuid &id)
{
    // The point is in the coordinates of the binder's viewport. A row scrolled out of sight still
    // gives a point, but one outside the viewport, so callers check that the viewport contains it
    // before they click; (-1, -1) fails the same check.
    const BinderListModel *model = binder->binderModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->row(row).id == id)
            return binder->visualRect(model->index(row)).center();
    }
    return {-1, -1};
}

} // namespace

// Qt Test runs the slots in the order they are declared, and that order matters here. The chart
// and note output tests do not reset the defaults and expect a workspace straight after launch, so
// they go on with the project and notes left by the tests before them. The PDF test and the tests
// on long notes start from fresh defaults.
class MainWindowEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void novelSurvivesARelaunch()
    {
        TestEnvironment::instance().resetDefaults();
        RecordingUserInteraction interaction;
        const QString typed = QStringLiteral("Call me Ishmael.");

        {
            // The scope ends the first app before the second is built, so what the second one
            // shows has to come from defaults and disk and not from objects still in memory.
            QuillsteadApp app;
            SceneWindow *window = app.showInitialWindows();
            auto *root = window->findChild<RootContentView *>();
            QVERIFY(root);
            ProjectsBrowserView *browser = root->projectsBrowser();
            QVERIFY(browser);

            // A fresh library greets the user; skip the welcome.
            QTRY_VERIFY(browser->welcomeSheet());
            QTest::mouseClick(browser->welcomeSheet()->lastButton(), Qt::LeftButton);
            QTRY_VERIFY(!browser->welcomeSheet());
            QTRY_COMPARE(window->windowTitle(), QStringLiteral("Projects"));

            // Next launch goes straight back to the last note.
            QMenu *launch = browser->optionsButton()->menu()->actions().first()->menu();
            // Picked by position, the third entry of the first submenu. An entry added before it
            // would choose another destination, and the second launch would then no longer open
            // the note.
            launch->actions().at(2)->trigger();

            // The new-project tile, then the sheet.
            QListView *grid = browser->projectGrid();
            const QPoint newTile = grid->visualRect(browser->tileModel()->index(0)).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, newTile);
            QTRY_VERIFY(browser->createSheet());
            NewProjectSheet *sheet = browser->createSheet();
            QTest::keyClicks(sheet->nameField(), QStringLiteral("Novel"));
            QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
            // The workspace appears some time after the click, so this waits; the project's name
            // is read once it is there.
            QTRY_VERIFY(root->workspace());
            QCOMPARE(app.environment().appState->currentProject()->name, QStringLiteral("Novel"));

            NotificationCenter::defaultCenter().post(AppCommandEvents::newNote);
            auto *pane = root->workspace()->findChild<EditorPaneView *>();
            QVERIFY(pane);
            QTRY_VERIFY(pane->editor());
            QuillsteadTextView *text = pane->editor()->textView();
            text->setFocus();
            QTest::keyClicks(text, typed);
            // Waits for the text to reach the note's record, not just the text view, so the window
            // closes with the app state already holding it.
            QTRY_COMPARE_WITH_TIMEOUT(app.environment().appState->selectedNote()->body, typed, 5000);
            QVERIFY(interaction.alerts.isEmpty());
            closeAllWindows();
        }

        {
            QuillsteadApp app;
            SceneWindow *window = app.showInitialWindows();
            auto *root = window->findChild<RootContentView *>();
            // Checked without waiting, as are the project and the note's body: they must be
            // restored by the time showInitialWindows() returns. The editor may come later, so
            // that one is waited for.
            QVERIFY(root->workspace());
            AppState *appState = app.environment().appState;
            QCOMPARE(appState->currentProject()->name, QStringLiteral("Novel"));
            QCOMPARE(appState->selectedNote()->body, typed);
            auto *pane = root->workspace()->findChild<EditorPaneView *>();
            QTRY_VERIFY(pane->editor());
            QCOMPARE(pane->editor()->textView()->toPlainText(), typed);
            closeAllWindows();
        }
    }

    // Insert ▸ Chart ▸ Pie, with the panel answered, then a size change from
    // the inspector's command; both are saved and come back after a relaunch.
    void chartSurvivesARelaunch()
    {
        RecordingUserInteraction interaction;
        QXChartBlock answered;
        answered.title = QStringLiteral("Sales");
        // Answers in place of the chart panel, which would otherwise wait for a user. It returns a
        // copy of `answered` with the kind the command asked for, so the kind checked later comes
        // from the menu item. The runner holds `answered` by reference and outlasts the app, hence
        // the reset before the second launch.
        QXChartEditorPanel::setModalRunner([&answered](QXChartKind kind, const std::optional<QXChartBlock> &, QWidget *) {
            QXChartBlock block = answered;
            block.kind = kind;
            return std::optional(block);
        });
        {
            QuillsteadApp app;
            SceneWindow *window = app.showInitialWindows();
            auto *root = window->findChild<RootContentView *>();
            QTRY_VERIFY(root->workspace());
            NotificationCenter::defaultCenter().post(AppCommandEvents::newNote);
            auto *pane = root->workspace()->findChild<EditorPaneView *>();
            QTRY_VERIFY(pane->editor());
            // The new note follows the last note's editor profile; charts need rich text.
            UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
            // The setting reaches the open editor through its own update, so the chart is not
            // inserted until the view reports the new mode.
            QTRY_COMPARE(pane->editor()->textView()->editorMode(), QStringLiteral("Rich Text"));
            QuillsteadTextView *text = pane->editor()->textView();
            text->setFocus();
            QTRY_VERIFY(text->hasFocus());
            QAction *pie = menuItem(window->menuBar(), {QStringLiteral("Insert"), QStringLiteral("Chart"), QStringLiteral("Pie")});
            QVERIFY(pie);
            pie->trigger();
            QCOMPARE(charts(text->document()).size(), 1);
            QCOMPARE(charts(text->document()).first()->chartBlock().kind, QXChartKind::pie);

            const QUuid noteID = app.environment().appState->selectedNote()->id;
            // Sends what the inspector sends: the note's id as the target and the new width. The
            // width is checked right after the post, so the command must take effect before post()
            // returns.
            NotificationCenter::defaultCenter().post(EditorFormatNotifications::updateSelectedChart, nullptr,
                                                     {{EditorFormatNotifications::UserInfoKey::targetNoteID, noteID},
                                                      {EditorFormatNotifications::UserInfoKey::chartWidth, 600.0}});
            QCOMPARE(charts(text->document()).first()->chartBlock().width, 600.0);
            // The order of the conditions matters. While no chart is saved, value(0) on the empty
            // list gives a null pointer and the test stops there, so first() is reached only when
            // there is a chart to read. It becomes true when the record's payload, decoded afresh,
            // holds the width 600.
            QTRY_VERIFY_WITH_TIMEOUT(app.environment().appState->selectedNote()->richContentPayload
                                         && charts(AttachmentManager::attributedString(
                                                       app.environment().appState->selectedNote()->richContentPayload)
                                                       .get())
                                                    .value(0)
                                         && charts(AttachmentManager::attributedString(
                                                       app.environment().appState->selectedNote()->richContentPayload)
                                                       .get())
                                                    .first()
                                                    ->chartBlock()
                                                    .width
                                             == 600.0,
                                     5000);
            closeAllWindows();
        }
        // Taken away once the first app is gone; the second launch only reopens the note and needs
        // no panel.
        QXChartEditorPanel::setModalRunner({});
        {
            QuillsteadApp app;
            SceneWindow *window = app.showInitialWindows();
            auto *root = window->findChild<RootContentView *>();
            QTRY_VERIFY(root->workspace());
            auto *pane = root->workspace()->findChild<EditorPaneView *>();
            QTRY_VERIFY(pane->editor());
            const QList<std::shared_ptr<QXChartAttachment>> reopened = charts(pane->editor()->textView()->document());
            QCOMPARE(reopened.size(), 1);
            // The id was made together with `answered`, so finding it again shows that this very
            // block went through the insert, the saved payload and the reload, rather than a new
            // one like it.
            QCOMPARE(reopened.first()->chartBlock().id, answered.id);
            QCOMPARE(reopened.first()->chartBlock().kind, QXChartKind::pie);
            QCOMPARE(reopened.first()->chartBlock().title, QStringLiteral("Sales"));
            QCOMPARE(reopened.first()->chartBlock().width, 600.0);
            QVERIFY(interaction.alerts.isEmpty());
            QCOMPARE(interaction.beeps, 0);
            closeAllWindows();
        }
    }

    // Every note output item of the menus, and the binder's "Save as
    // Template…", reaches the workspace and does its work.
    void noteOutputItemsAct()
    {
        RecordingUserInteraction interaction;
        QTemporaryDir out;
        QuillsteadApp app;
        SceneWindow *window = app.showInitialWindows();
        auto *root = window->findChild<RootContentView *>();
        QTRY_VERIFY(root->workspace());
        AppState *appState = app.environment().appState;
        QVERIFY(appState->selectedNote());
        // A copy, because the selection may move when a note is made from a template further down,
        // while the binder menu and the prompt check need this note.
        const NoteRecord note = *appState->selectedNote();
        NoteOutputActions *actions = root->workspace()->outputActions();
        QStringList revealed;
        // Records the paths in place of a file manager opening during the test.
        actions->setRevealAction([&revealed](const QString &path) { revealed.append(path); });
        const QString printed = out.filePath(QStringLiteral("printed.pdf"));
        // Stands in for the print dialog: sends the output to a PDF file and returns true, as if
        // the user had accepted.
        actions->setPrinterChooser([&printed](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            return true;
        });
        const auto item = [window](const QString &menu, const QString &title) {
            QAction *found = menuItem(window->menuBar(), {menu, title});
            // A test macro cannot be used here, since it returns without a value from the
            // enclosing function and this lambda has to return an action. qFatal ends the run
            // instead, so callers can use the result without checking it.
            if (!found)
                qFatal("no menu item %s", qPrintable(title));
            return found;
        };

        for (const QString &extension : {QStringLiteral("md"), QStringLiteral("txt"), QStringLiteral("pdf")}) {
            const QString title = extension == QLatin1String("md")    ? QStringLiteral("Export as Markdown…")
                                  : extension == QLatin1String("txt") ? QStringLiteral("Export as Plain Text…")
                                                                      : QStringLiteral("Export as PDF…");
            // Each format is saved under a different name, such as note.md and then note.txt, so a
            // file left by the previous export cannot satisfy the size check.
            interaction.saveAnswer = out.filePath(QStringLiteral("note.") + extension);
            item(QStringLiteral("File"), title)->trigger();
            // Written beside the main thread.
            QTRY_VERIFY2(QFileInfo(*interaction.saveAnswer).size() > 0, qPrintable(title));
        }
        // One panel for each export. Print follows and takes its file name from the printer
        // chooser instead.
        QCOMPARE(interaction.savePanels.size(), 3);

        item(QStringLiteral("File"), QStringLiteral("Print…"))->trigger();
        QTRY_VERIFY(QFileInfo(printed).size() > 0);
        // The file can have content before its job is done, so this also waits until no output job
        // is at work.
        QTRY_COMPARE(NoteOutputJob::working(), 0);

        // Given as the reply to the name prompt, and so the name the template is stored under. The
        // prompt itself must have offered the note's title as it appears in lists.
        interaction.textAnswer = QStringLiteral("From the menu");
        item(QStringLiteral("File"), QStringLiteral("Save Current Note as Template…"))->trigger();
        QCOMPARE(interaction.textPrompts.last().text, note.titleForList());
        interaction.textAnswer = QStringLiteral("From the binder");
        // Built directly rather than by a right click. The caller owns the menu here, and the item
        // is found by its text, so its place in the menu may change.
        std::unique_ptr<QMenu> binderMenu(BinderContextMenus::noteContextMenu(note, appState, {}, nullptr));
        QAction *saveAsTemplate = nullptr;
        for (QAction *action : binderMenu->actions()) {
            if (action->text() == QStringLiteral("Save as Template…"))
                saveAsTemplate = action;
        }
        QVERIFY(saveAsTemplate);
        saveAsTemplate->trigger();
        QStringList names;
        for (const NoteTemplateRecord &record : NoteTemplateStore::loadTemplates())
            names.append(record.name);
        // Sorted so that the check does not depend on the order in which the store lists its
        // templates.
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("From the binder"), QStringLiteral("From the menu")}));

        // The count is taken before the sheet opens. One click on a template must add exactly one
        // note at once, while the sheet may take a moment to go away.
        const qsizetype notes = appState->notes().size();
        item(QStringLiteral("File"), QStringLiteral("New Note from Template…"))->trigger();
        QTRY_VERIFY(actions->templatesSheet() && actions->templatesSheet()->isVisible());
        QListWidget *list = actions->templatesSheet()->list();
        QCOMPARE(list->count(), 2);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QCOMPARE(appState->notes().size(), notes + 1);
        QTRY_VERIFY(!actions->templatesSheet());

        item(QStringLiteral("File"), QStringLiteral("Open Version History Folder"))->trigger();
        const QString history = *NoteVersionHistoryStore::historyDirectoryURL(appState->currentProject()->rootURL);
        QCOMPARE(interaction.openedUrls.last(), QUrl::fromLocalFile(history));
        item(QStringLiteral("File"), QStringLiteral("Show Project Library in File Manager…"))->trigger();
        // The list holds this one path, so none of the steps before it, the three exports
        // included, revealed anything.
        QCOMPARE(revealed, QStringList{ProjectLibraryController::projectDataDirectoryURL(appState->currentProject()->rootURL)});

        item(QStringLiteral("View"), QStringLiteral("Share Note…"))->trigger();
        QVERIFY(actions->shareMenu());
        QTRY_VERIFY(actions->shareMenu()->isVisible());
        renderToPng(actions->shareMenu(), QStringLiteral("share-menu"));
        // The share menu is a popup of its own, so it is closed before the windows are.
        actions->shareMenu()->close();

        QCOMPARE(interaction.beeps, 0);
        QVERIFY(interaction.alerts.isEmpty());
        closeAllWindows();
    }

    void anImportedPdfFitsThePaneAndReopensWhereItWasLeft()
    {
        TestEnvironment::instance().resetDefaults();
        RecordingUserInteraction interaction;
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("Field Notes.pdf"));
        QVERIFY(PdfFixtures::writePdf(source, 3));

        QuillsteadApp app;
        SceneWindow *window = app.showInitialWindows();
        // No note picked yet: the editor pane shows its empty state, and the
        // PDF's view is made there while that pane still holds no note.
        QVERIFY(openStarterProject(window));
        window->activateWindow();
        AppState *appState = app.environment().appState;
        // The precondition of this test: with a note already selected, the PDF's view would not be
        // made in an empty pane.
        QVERIFY(!appState->selectedNoteID());
        auto *pane = window->findChild<RootContentView *>()->workspace()->findChild<EditorPaneView *>();

        // A PDF picked in the files from the binder pane's launcher: imported,
        // and shown by the main editor too.
        QVERIFY(importPdfIntoBinderPane(window, interaction, source));
        // Looks the view up on each call, because the pane replaces it as the selection changes.
        // Gives null while the pane shows no PDF.
        const auto shownPdf = [pane] { return qobject_cast<QuillPDFEditorView *>(pane->pdfView()); };
        QTRY_VERIFY(shownPdf() && shownPdf()->document());
        const NoteRecord importedNote = *appState->selectedNote();
        const QUuid imported = importedNote.id;
        // The layout is measured only after the restore has ended, as restoring can still change
        // scale and position.
        QTRY_VERIFY(!shownPdf()->isRestoringPDF());

        // The first page spans the pane's width: the paper reaches both sides.
        QuillPDFEditorView *pdf = shownPdf();
        PdfPageView *pages = pdf->pageView();
        // Makes sure the pane is wide enough for the strips sampled at its two sides to lie well
        // apart.
        QVERIFY(pages->viewport()->width() > 500);
        // This first picture is dropped; it only makes the view paint. The one checked is taken
        // after rendering has ended, since a page not drawn yet need not be white.
        pdf->grab();
        QTRY_VERIFY(!pages->isRendering());
        const QImage shot(renderToPng(pdf, QStringLiteral("imported-pdf-fits")));
        // The picture shows the whole PDF view, toolbar included, while page positions are
        // relative to the viewport, so the viewport's offset is added. The page is cut to its
        // visible part first, which keeps the sampled row on screen for a page taller than the
        // pane.
        const QPoint origin = pages->viewport()->mapTo(pdf, QPoint());
        const QRect page = pages->pageRectInView(0).toAlignedRect().intersected(pages->viewport()->rect());
        const int middle = origin.y() + page.center().y();
        const int right = origin.x() + int(pages->fittingWidth());
        // Each strip is 24 by 40 pixels and stays 12 pixels clear of its edge. With the viewport
        // at x 0 and a fitting width of 600, they cover 12 to 36 and 564 to 588. A page narrower
        // than the pane would leave background in at least one of them.
        QCOMPARE(RenderChecks::dominantColor(shot, QRect(origin.x() + 12, middle - 20, 24, 40)), QColor(Qt::white));
        QCOMPARE(RenderChecks::dominantColor(shot, QRect(right - 36, middle - 20, 24, 40)), QColor(Qt::white));

        // A zoom and a scroll are kept in the sidecar. Shown again from the
        // pane's empty state, the PDF comes back at that scale and with that
        // reading point at the middle of the pane.
        QToolButton *zoomIn = nullptr;
        for (QToolButton *button : pdf->toolbar()->findChildren<QToolButton *>()) {
            if (button->accessibleName() == QStringLiteral("Zoom In"))
                zoomIn = button;
        }
        QVERIFY(zoomIn);
        QTest::mouseClick(zoomIn, Qt::LeftButton);
        const double zoomed = pages->scaleFactor();
        QVERIFY(zoomed > 1);
        const QString assetID = *importedNote.embeddedFileAssetID;
        const QString root = *appState->currentProjectRootURL();
        // Reads the sidecar anew on each call, so the waits below see what has been written so
        // far. Before there is one, a default sidecar takes its place.
        const auto stored = [&] { return PDFAssetStore::loadSidecar(assetID, root).value_or(PDFDocumentSidecar()); };
        QTRY_VERIFY(qFuzzyCompare(stored().scaleFactor, zoomed));
        // The zoom may have stored a reading point too. Keeping that value lets the next wait tell
        // the save made by the scroll from the one made by the zoom.
        const std::optional<double> zoomedPoint = stored().readingPointY;
        pages->verticalScrollBar()->setValue(500);
        QTRY_VERIFY(stored().readingPointY != zoomedPoint);
        const PDFDocumentSidecar kept = stored();
        QVERIFY(kept.readingPointX && kept.readingPointY);
        const QPointF keptPoint(*kept.readingPointX, *kept.readingPointY);

        // Clearing the selection removes the view, so the next one has to restore itself from the
        // sidecar. From here on `pdf` and `pages` point at the old view; `pages` is set again
        // before its next use.
        appState->selectNote(std::nullopt);
        QTRY_VERIFY(!shownPdf());
        appState->selectNote(imported);
        QTRY_VERIFY(shownPdf() && shownPdf()->document());
        QTRY_VERIFY(!shownPdf()->isRestoringPDF());
        pages = shownPdf()->pageView();
        QCOMPARE(pages->scaleFactor(), zoomed);
        const PDFReadingPosition after = pages->readingPosition();
        QCOMPARE(after.pageIndex, int(kept.lastPageIndex));
        // Allows a small shift, measured as a straight line: a move of 12 across and 16 down is a
        // distance of 20 and passes.
        QVERIFY2(QLineF(*after.point, keptPoint).length() < 24,
                 qPrintable(QStringLiteral("reading point moved by %1").arg(QLineF(*after.point, keptPoint).length())));

        QCOMPARE(interaction.beeps, 0);
        QVERIFY(interaction.alerts.isEmpty());
        closeAllWindows();
    }

    // A note's binder row the pointer rests on is read beside the window, so
    // the click that follows shows it without reading it then; after a change
    // stored between the two, what was read before it is not shown.
    static void changeByAnotherProgram(const QString &store, const QString &title, const QString &body,
                                       const QByteArray &payload)
    {
        // Although it stands among the slots, Qt Test does not run this as a test, because it
        // takes arguments. It uses a database connection of its own, so the app is not told of the
        // change.
        const QString connection = QStringLiteral("another program");
        {
            // The database handle and the query must be gone before removeDatabase() below, which
            // warns and breaks queries when the connection is still in use. The inner scope sees
            // to that.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            other.setDatabaseName(store);
            QVERIFY(other.open());
            QSqlQuery update(other);
            // Changes the text and its rich form together but leaves the note's dates alone, so a
            // newer date cannot be what gives the change away. The titles in the project are
            // distinct, so exactly one row must be affected.
            update.prepare(QStringLiteral("UPDATE QuillNote SET body = ?, richContentPayload = ? WHERE title = ?"));
            update.addBindValue(body);
            update.addBindValue(payload);
            update.addBindValue(title);
            QVERIFY(update.exec());
            QCOMPARE(update.numRowsAffected(), 1);
        }
        QSqlDatabase::removeDatabase(connection);
    }

    void aNotePointedAtInTheBinderIsReadBeforeItIsClicked()
    {
        const std::optional<LongNotesProject> made = writeLongNotesProject(QStringLiteral("lastProject"));
        QVERIFY(made);
        const QList<NoteRecord> &notes = made->notes;
        const QString &store = made->store;

        QuillsteadApp app;
        SceneWindow *window = app.showInitialWindows();
        AppState *state = app.environment().appState;
        QTRY_VERIFY(window->findChild<BinderListView *>() && window->findChild<EditorPaneView *>());
        auto *binder = window->findChild<BinderListView *>();
        auto *pane = window->findChild<EditorPaneView *>();
        // Starts from the short note, so each long note is still unselected when its turn comes.
        state->selectNote(notes.at(0).id);
        const auto rowCenter = [binder](const QUuid &id) { return binderRowCenter(binder, id); };
        // Empty while there is no editor, so the waits on it go on until the right text has been
        // shown.
        const auto shown = [pane] {
            return pane->editor() ? DeferredRichContent::plainText(*pane->editor()->textView()->document()) : QString();
        };
        // Reads begun by the rest and by the press of the click.
        const auto pointThenClick = [&](const NoteRecord &note, const std::function<void()> &between, quint64 reads) {
            QTRY_VERIFY(binder->viewport()->rect().contains(rowCenter(note.id)));
            // The counters belong to the whole process and keep growing, so only differences from
            // a value taken just before are compared.
            const quint64 begun = NoteContentReadAhead::readsBegun();
            // Through the window, as the pointer moves: QTest's widget move only places the cursor.
            QTest::mouseMove(window->windowHandle(), binder->viewport()->mapTo(window, rowCenter(note.id)));
            // Waits for the read to begin, not to finish, so the click may come while it is still
            // under way.
            QTRY_COMPARE(NoteContentReadAhead::readsBegun(), begun + 1);
            between();
            QTest::mouseClick(binder->viewport(), Qt::LeftButton, {}, rowCenter(note.id));
            QTRY_COMPARE(state->selectedNoteID(), std::optional<QUuid>(note.id));
            QCOMPARE(NoteContentReadAhead::readsBegun(), begun + reads);
        };

        quint64 given = NoteContentReadAhead::notesGiven();
        // With nothing changed in between, the read begun by the rest is enough, and its note is
        // the one given.
        pointThenClick(notes.at(1), [] {}, 1);
        QCOMPARE(NoteContentReadAhead::notesGiven(), given + 1);
        QTRY_COMPARE(shown(), notes.at(1).body);
        // Counted as it was read: ten words a paragraph.
        const EditorStatusBar *status = pane->noteSurface()->statusBar();
        QCOMPARE(status->wordCount(), 15000);

        given = NoteContentReadAhead::notesGiven();
        // Adds two words to the last paragraph, so the new count is 15000 + 2 = 15002 and cannot
        // be mistaken for the old one.
        const QString changed = longTextOf(QStringLiteral("Changed")) + QStringLiteral(" Two more.");
        pointThenClick(notes.at(2), [&] { changeByAnotherProgram(store, notes.at(2).title, changed, *payloadOf(changed)); }, 2);
        // The read begun before the change is not given; the one begun as the button went down is.
        QCOMPARE(NoteContentReadAhead::notesGiven(), given + 1);
        QTRY_COMPARE(shown(), changed);
        // Not the count of the text read before the change.
        QCOMPARE(status->wordCount(), 15002);

        // From the keyboard: the rows beside the one a key made current are
        // read, so the next key finds its note read. The binder lists the
        // notes newest first: Fifth, Fourth, Third, Second (current), First.
        window->activateWindow();
        binder->setFocus();
        QTRY_VERIFY(binder->hasFocus());
        // Control with the Up key selects the row above, which is the next newer note: from Second
        // to Third, then Fourth, then Fifth.
        const auto keyUpTo = [&](const NoteRecord &note) {
            QTest::keyClick(binder, Qt::Key_Up, Qt::ControlModifier);
            QTRY_COMPARE(state->selectedNoteID(), std::optional<QUuid>(note.id));
        };
        quint64 begun = NoteContentReadAhead::readsBegun();
        keyUpTo(notes.at(3));
        // Second, below, is read already; Fourth, above, is read now.
        QTRY_COMPARE(NoteContentReadAhead::readsBegun(), begun + 1);
        // Both counters are taken again once the read of Fourth has begun, so that read is not
        // counted among those the next key sets off.
        given = NoteContentReadAhead::notesGiven();
        begun = NoteContentReadAhead::readsBegun();
        keyUpTo(notes.at(4));
        QCOMPARE(NoteContentReadAhead::notesGiven(), given + 1);
        QTRY_COMPARE(shown(), notes.at(4).body);
        QCOMPARE(status->wordCount(), 15000);

        // Fifth is read next; another program changes it before the key.
        QTRY_COMPARE(NoteContentReadAhead::readsBegun(), begun + 1);
        // Three more words this time, 15003 in all, which differs from both counts seen before.
        const QString theirs = longTextOf(QStringLiteral("Theirs")) + QStringLiteral(" Three more words.");
        changeByAnotherProgram(store, notes.at(5).title, theirs, *payloadOf(theirs));
        given = NoteContentReadAhead::notesGiven();
        keyUpTo(notes.at(5));
        // The count stays as it was. A click has a press before it that can begin a new read, but
        // here the only read of Fifth is older than the change, so it is refused and the note is
        // read on selection.
        QCOMPARE(NoteContentReadAhead::notesGiven(), given);
        QTRY_COMPARE(shown(), theirs);
        QCOMPARE(status->wordCount(), 15003);
        closeAllWindows();
    }

    // A note link under the pointer has its note read before the click, which
    // shows it from that read.
    void aNoteLinkPointedAtIsReadBeforeItIsClicked()
    {
        const std::optional<LongNotesProject> made = writeLongNotesProject(QStringLiteral("lastProject"));
        QVERIFY(made);
        const QList<NoteRecord> &notes = made->notes;
        // "Short" is rewritten to hold the link. Its body and its payload are taken from the same
        // document, so both have the new text.
        NoteRecord linking = notes.at(0);
        {
            QTextDocument document;
            QTextCursor cursor(&document);
            cursor.insertText(QStringLiteral("Short, then "));
            QTextCharFormat link;
            link.setAnchor(true);
            link.setAnchorHref(QStringLiteral("quillstead://note/") + JsonCodec::uuidString(notes.at(3).id));
            cursor.insertText(QStringLiteral("the third note"), link);
            linking.body = document.toPlainText();
            linking.richContentPayload = AttachmentManager::archivePayload(document);
        }
        // Saved before the app is built, so the launch already finds the link. The controller
        // takes the data directory, which is the folder of the store file.
        QVERIFY(PersistenceController(QFileInfo(made->store).path()).saveNote(linking));

        QuillsteadApp app;
        SceneWindow *window = app.showInitialWindows();
        AppState *state = app.environment().appState;
        QTRY_VERIFY(window->findChild<EditorPaneView *>());
        auto *pane = window->findChild<EditorPaneView *>();
        state->selectNote(linking.id);
        QTRY_VERIFY(pane->editor() && pane->editor()->textView()->toPlainText() == linking.body);
        QuillsteadTextView *view = pane->editor()->textView();
        QTextCursor onText(view->document());
        // A position inside the linked words. In "Short, then the third note" the link starts at
        // 12 and "third" at 16.
        onText.setPosition(int(linking.body.indexOf(QStringLiteral("third"))));
        // Where the text is drawn: the pane shows it magnified.
        const QRectF inText = QRectF(view->cursorRect(onText)).translated(view->documentPoint(QPointF()));
        const QPoint onLink = view->viewportRect(inText).center().toPoint() + QPoint(4, 0);
        // Confirms that the point is on the link before the pointer moves, so a wrong position
        // fails here and not as a read that did not begin.
        QCOMPARE(view->linkAt(onLink), QStringLiteral("quillstead://note/") + JsonCodec::uuidString(notes.at(3).id));

        const quint64 begun = NoteContentReadAhead::readsBegun();
        QTest::mouseMove(window->windowHandle(), view->viewport()->mapTo(window, onLink));
        QTRY_COMPARE(NoteContentReadAhead::readsBegun(), begun + 1);
        // Taken after the read has begun and before the click, so the one note given below is the
        // one that the click shows.
        const quint64 given = NoteContentReadAhead::notesGiven();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onLink);
        QTRY_COMPARE(state->selectedNoteID(), std::optional<QUuid>(notes.at(3).id));
        QCOMPARE(NoteContentReadAhead::notesGiven(), given + 1);
        QTRY_COMPARE(DeferredRichContent::plainText(*pane->editor()->textView()->document()), notes.at(3).body);
        closeAllWindows();
    }

    // A note clicked in the binder as the window comes up, before it may save
    // its workspace, then quit at once, is the note shown at the next launch.
    // The first launch saves a workspace naming another note, which each next
    // launch restores over the last note clicked unless the click was saved.
    void aNoteClickedJustBeforeQuitIsShownAtTheNextLaunch()
    {
        // Launches to the last note rather than the last project, as the other tests on long notes
        // do, because the selected note is what has to survive.
        const std::optional<LongNotesProject> made = writeLongNotesProject(QStringLiteral("lastNote"));
        QVERIFY(made);
        const QList<NoteRecord> &notes = made->notes;
        // Indexes into `notes`. Neighbors differ, so each click really changes the selection, and
        // 1 comes twice to cover going back to a note clicked earlier.
        const QList<int> clicked{0, 1, 2, 3, 1, 4};
        // One launch more than there are clicks: rounds 0 to 5 click a note and quit, and round 6
        // only checks the last one. Each app ends with its round, before the next is built.
        for (qsizetype round = 0; round <= clicked.size(); ++round) {
            QuillsteadApp app;
            SceneWindow *window = app.showInitialWindows();
            AppState *state = app.environment().appState;
            auto *binder = window->findChild<BinderListView *>();
            auto *persistence = window->findChild<WorkspaceStatePersistence *>();
            QVERIFY(binder && persistence);
            if (round > 0) {
                // The note clicked in the round before. Round 3, for example, must open with index
                // 2, "Second", and then clicks index 3.
                const NoteRecord &restored = notes.at(clicked.at(round - 1));
                QCOMPARE(state->selectedNoteID(), std::optional<QUuid>(restored.id));
            }
            if (round == clicked.size()) {
                auto *pane = window->findChild<EditorPaneView *>();
                // The last round also waits for the editor, to show that the note's text is on
                // screen and not just that its id is selected.
                QTRY_VERIFY(pane && pane->editor());
                QTRY_COMPARE(DeferredRichContent::plainText(*pane->editor()->textView()->document()),
                             notes.at(clicked.constLast()).body);
                closeAllWindows();
                break;
            }
            // The first round waits until saving is allowed, so that a workspace does get stored.
            // The later rounds must click before that moment, so they check without waiting: a
            // wait would run the event loop and could let saving become allowed.
            if (round == 0)
                QTRY_VERIFY(persistence->canPersistWorkspaceState());
            else
                QVERIFY(!persistence->canPersistWorkspaceState());
            const QUuid target = notes.at(clicked.at(round)).id;
            const QPoint row = binderRowCenter(binder, target);
            // Not waited for either, for the same reason: the row must be in view as soon as the
            // window is up.
            QVERIFY(binder->viewport()->rect().contains(row));
            QTest::mouseClick(binder->viewport(), Qt::LeftButton, {}, row);
            QCOMPARE(state->selectedNoteID(), std::optional<QUuid>(target));
            // What Quit does: the will-terminate step, then every window closes.
            ApplicationTermination::shared().run();
            closeAllWindows();
            // The termination object is shared by the process, which lives on here after the quit,
            // so its run is called off before the next round launches an app.
            ApplicationTermination::shared().abandon();
        }
    }
};

QUILLSTEAD_TEST_MAIN(MainWindowEndToEndTest)
#include "tst_MainWindowEndToEnd.moc"
