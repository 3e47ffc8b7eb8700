/*
 * Builds the binder's context menus for notes, folders, the project and PDF sources, mostly
 * without showing them, and checks both their items and what triggering them does. The helpers
 * address an item by the path of its shown texts, so a test reads like the clicks of a user.
 * Effects are then looked up where they land: in AppState, on the clipboard, in notifications
 * caught by PostRecorder, or in the dialogs that RecordingUserInteraction answers. Some actions
 * finish only in a later turn of the event loop, and those checks retry. The last test goes
 * through a visible BinderView, with a right click on a row in the Trash.
 */
#include "support/PdfFixtures.h"
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "Views/Binder/BinderTestProject.h"

#include "Views/Binder/BinderContextMenus.h"
#include "Views/Binder/Rows/BinderListView.h"
#include "Views/Binder/BinderPDFMenus.h"
#include "Views/Binder/BinderView.h"

#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "Utilities/Pdf/AnnotatedPDFDocument.h"
#include "Utilities/Pdf/PDFAssetStore.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QTemporaryDir>

namespace {

// The visible items of a menu, "-" for a separator.
// The text a menu shows: "&&" is one ampersand, a lone "&" marks a mnemonic.
QString shownText(const QAction *action)
{
    QString shown;
    const QString text = action->text();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Whatever follows an ampersand is copied as it stands, so "R&&D" reads "R&D" and "&Open"
        // reads "Open". An ampersand at the very end has nothing to mark and is dropped.
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        else if (text.at(i) == u'&')
            continue;
        shown.append(text.at(i));
    }
    return shown;
}

// Separators keep their place in the list, so a comparison fixes the grouping and order of a menu
// as well as its texts.
QStringList itemTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : shownText(action));
    return texts;
}

// Follows the path one submenu at a time, passing on the rest of it. The first item with a
// matching text decides, even if a later one has the same text. The result is null when nothing
// matches or when the path goes on below an item without a submenu. The path needs at least one
// entry.
QAction *item(QMenu *menu, const QStringList &path)
{
    for (QAction *action : menu->actions()) {
        if (shownText(action) != path.first())
            continue;
        if (path.size() == 1)
            return action;
        return action->menu() ? item(action->menu(), path.mid(1)) : nullptr;
    }
    return nullptr;
}

void trigger(QMenu *menu, const QStringList &path)
{
    QAction *action = item(menu, path);
    // A failed check leaves only this helper, not the test that called it. It does keep a null
    // action from being triggered and reports the path, such as "Copy/Copy Title".
    QVERIFY2(action, qPrintable(path.join(u'/')));
    action->trigger();
}

// Collects notifications of several names in one list, so their order across names can be checked
// too. The observers hold a pointer to this object, so it has to stay at its address; the QObject
// member already rules out copying.
struct PostRecorder {
    QList<Notification> posts;
    QObject receiver;
    explicit PostRecorder(const QStringList &names)
    {
        for (const QString &name : names)
            NotificationCenter::defaultCenter().addObserver(name, &receiver, [this](const Notification &n) { posts.append(n); });
    }
};

// A PDF note of the project, its file holding a highlight and a free-text box.
NoteRecord importPaper(AppState &state, const QTemporaryDir &dir)
{
    using namespace PdfFixtures;
    const QString path = dir.filePath(QStringLiteral("Paper.pdf"));
    QFile file(path);
    // A default record tells the caller that the import failed, here as well as at the end.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // "Marked" belongs to the highlight and "Boxed" to the free-text box. The extraction test
    // tells the two kinds apart by these words.
    file.write(editedWithQpdf(
        makePdf(2), {{1, std::nullopt, std::nullopt,
                      {highlightObject(QRectF(72, 600, 100, 12), QStringLiteral("Marked")),
                       QStringLiteral("<< /Type /Annot /Subtype /FreeText /Rect [72 400 272 440] /Contents (Boxed) "
                                      "/DA (/Helv 12 Tf 0 g) >>")}}}));
    // The import reads the file by its path, so the buffered bytes must be on disk first.
    file.close();
    const Result<NoteRecord> imported = state.importPDFFileIntoCurrentProject(path, std::nullopt);
    return imported ? imported.value() : NoteRecord();
}

} // namespace

class BinderContextMenusTest final : public QObject {
    Q_OBJECT
private slots:
    void init() { AppStateTest::resetWorkspace(); }

    void noteMenuItems()
    {
        BinderTestProject project;
        // The function hands back a bare pointer and no parent is given, so the test owns the menu
        // and deletes it.
        std::unique_ptr<QMenu> menu(BinderContextMenus::noteContextMenu(project.alpha, &project.state(), {}, nullptr));
        QCOMPARE(itemTexts(menu.get()),
                 (QStringList{"Open in", "-", "Pin to Top", "-", "Tags", "Duplicate", "Save as Template…", "Copy", "-",
                              "Move to", "-", "Customize Icon & Title…", "-", "Rename", "Move to Trash"}));
        QCOMPARE(itemTexts(item(menu.get(), {"Open in"})->menu()),
                 (QStringList{"Main Editor", "Doduz Arazuz", "Left Pane", "Right Pane"}));
        // A note without tags gets the add item alone, with no separator after it. The tag test
        // below covers the longer form.
        QCOMPARE(itemTexts(item(menu.get(), {"Tags"})->menu()), QStringList{"Add Tag…"});
        QCOMPARE(itemTexts(item(menu.get(), {"Copy"})->menu()), (QStringList{"Copy Title", "Copy Note Text", "Copy Note Link"}));
        // Every folder but the Trash, A to Z, the note's own folder included.
        QCOMPARE(itemTexts(item(menu.get(), {"Move to"})->menu()), (QStringList{"Archive", "Chapters", "Drafts", "Empty"}));

        // The same place in the menu carries the opposite action once a note is pinned.
        std::unique_ptr<QMenu> pinned(BinderContextMenus::noteContextMenu(project.pinned, &project.state(), {}, nullptr));
        QVERIFY(item(pinned.get(), {"Unpin from Top"}));
    }

    void folderMenuItems()
    {
        BinderTestProject project;
        std::unique_ptr<QMenu> menu(BinderContextMenus::folderContextMenu(project.drafts, &project.state(), {}, nullptr));
        QCOMPARE(itemTexts(menu.get()),
                 (QStringList{"Pin to Top", "-", "Tags", "Duplicate", "Copy", "-", "Move to", "-", "Customize Icon & Title…",
                              "-", "Rename", "Move to Trash"}));
        // A folder has no text and no link to copy, so only its title is offered.
        QCOMPARE(itemTexts(item(menu.get(), {"Copy"})->menu()), QStringList{"Copy Title"});
        // Never itself or its descendants; the root item even at the top level.
        QCOMPARE(itemTexts(item(menu.get(), {"Move to"})->menu()), (QStringList{"Root (top level)", "Archive", "Empty"}));
        // Chapters lies inside Drafts. Its own menu therefore offers Drafts, the parent it already
        // has, while the menu of Drafts above had to leave out both.
        std::unique_ptr<QMenu> chapters(BinderContextMenus::folderContextMenu(project.chapters, &project.state(), {}, nullptr));
        QCOMPARE(itemTexts(item(chapters.get(), {"Move to"})->menu()),
                 (QStringList{"Root (top level)", "Archive", "Drafts", "Empty"}));
    }

    void moveTargetsKeepOrderOfEqualNames()
    {
        // The two names differ only in case and count as equal, so they must keep the order in
        // which they were passed: "notes", then "Notes". A comparison by character code would put
        // "Notes" first, even before "apple".
        FolderRecord lower = AppStateTest::folder(QStringLiteral("notes"));
        FolderRecord upper = AppStateTest::folder(QStringLiteral("Notes"));
        FolderRecord trash = AppStateTest::folder(QStringLiteral("Trash"));
        // The Trash is known by this fixed id, which a folder made by the helper does not have.
        trash.id = FolderRecord::trashFolderID;
        FolderRecord apple = AppStateTest::folder(QStringLiteral("apple"));
        const QList<FolderRecord> targets = BinderContextMenus::moveTargets({lower, trash, upper, apple});
        QCOMPARE(targets.size(), 3);
        QCOMPARE(targets.at(0).name, QStringLiteral("apple"));
        QCOMPARE(targets.at(1).id, lower.id);
        QCOMPARE(targets.at(2).id, upper.id);
    }

    void tagItemsRemoveEveryCaseOfTheTag()
    {
        BinderTestProject project;
        // "Urgent2" begins like the tag to be removed, in another case, and must survive because
        // only whole tags are compared. "R&D" is there for the ampersand.
        project.state().updateNoteTags(project.alpha.id, {"urgent", "Urgent2", "R&D"});
        // The menu lists the tags of the record it is given, so the record is read again after the
        // change.
        NoteRecord alpha = *AppStateTest::findNote(project.state(), project.alpha.id);
        std::unique_ptr<QMenu> menu(BinderContextMenus::noteContextMenu(alpha, &project.state(), {}, nullptr));
        // One remove item per tag, in the record's order.
        QStringList expected{"Add Tag…", "-"};
        // Built from the stored order, so the test does not depend on how the update arranges the
        // tags.
        QStringList remaining;
        for (const QString &tag : alpha.tags) {
            expected.append(QStringLiteral("Remove ") + tag);
            if (tag != QStringLiteral("urgent"))
                remaining.append(tag);
        }
        // Two fixed entries and three tags make five. Without this check a lost tag would shorten
        // the expected list too, and the comparison below would still pass.
        QCOMPARE(expected.size(), 5);
        QCOMPARE(itemTexts(item(menu.get(), {"Tags"})->menu()), expected);
        // A tag's ampersand shows as itself, not as a mnemonic.
        QCOMPARE(item(menu.get(), {"Tags", "Remove R&D"})->text(), QStringLiteral("Remove R&&D"));
        // The path uses the shown text of an item; the doubled ampersand exists only in the
        // action's raw text.
        trigger(menu.get(), {"Tags", "Remove urgent"});
        QCOMPARE(AppStateTest::findNote(project.state(), project.alpha.id)->tags, remaining);

        FolderRecord drafts = project.drafts;
        // These tags are set on a local copy, not in the state. The list left after the removal is
        // thus worked out from the record the menu was built with: "Keep" and "keep" both go,
        // "Other" is stored.
        drafts.tags = {"Keep", "keep", "Other"};
        std::unique_ptr<QMenu> folderMenu(BinderContextMenus::folderContextMenu(drafts, &project.state(), {}, nullptr));
        trigger(folderMenu.get(), {"Tags", "Remove keep"});
        QCOMPARE(AppStateTest::findFolder(project.state(), project.drafts.id)->tags, QStringList{"Other"});

        std::optional<BinderIconEditTarget> requested;
        std::unique_ptr<QMenu> add(BinderContextMenus::noteContextMenu(
            alpha, &project.state(), [&](const BinderIconEditTarget &target) { requested = target; }, nullptr));
        // "Add Tag…" edits nothing itself. It selects the note and hands the target to the
        // callback, which has already run when trigger returns.
        trigger(add.get(), {"Tags", "Add Tag…"});
        QCOMPARE(requested, std::optional(BinderIconEditTarget::note(project.alpha.id)));
        QCOMPARE(project.state().selectedNoteID(), std::optional<QUuid>(project.alpha.id));
    }

    void noteActionsReachAppState()
    {
        BinderTestProject project;
        AppState &state = project.state();
        // Makes a new menu from the stored record for every step, since the items depend on it:
        // after "Pin to Top" only a fresh menu offers "Unpin from Top". The temporary pointer
        // lives to the end of the full statement, so the menu outlasts its trigger.
        const auto menu = [&](const QUuid &id) {
            return std::unique_ptr<QMenu>(
                BinderContextMenus::noteContextMenu(*AppStateTest::findNote(state, id), &state, {}, nullptr));
        };
        trigger(menu(project.alpha.id).get(), {"Pin to Top"});
        QVERIFY(AppStateTest::findNote(state, project.alpha.id)->isPinned);
        trigger(menu(project.alpha.id).get(), {"Unpin from Top"});
        QVERIFY(!AppStateTest::findNote(state, project.alpha.id)->isPinned);

        const qsizetype before = state.notes().size();
        trigger(menu(project.alpha.id).get(), {"Duplicate"});
        QCOMPARE(state.notes().size(), before + 1);

        trigger(menu(project.alpha.id).get(), {"Move to", "Archive"});
        QCOMPARE(AppStateTest::findNote(state, project.alpha.id)->folderID, project.archive.id);
        // A note moved by menu joins the end of the target folder's order.
        QCOMPARE(state.orderedNotes(project.archive.id).last().id, project.alpha.id);

        trigger(menu(project.alpha.id).get(), {"Move to Trash"});
        // Moving to the Trash is a change of folder; the record itself stays in the list of notes.
        QCOMPARE(AppStateTest::findNote(state, project.alpha.id)->folderID, FolderRecord::trashFolderID);
    }

    void noteOpenAndWindowItemsPost()
    {
        BinderTestProject project;
        AppState &state = project.state();
        // All five names go to one recorder, so the positions in the list below also prove the
        // order of the posts.
        PostRecorder recorder({AppCommandEvents::openRogueEditorWithNote, AppCommandEvents::openNoteInBinderPane,
                               AppCommandEvents::openNoteInInspectorPane, AppCommandEvents::saveCurrentNoteAsTemplate,
                               AppCommandEvents::openIconsAndTitles});
        std::unique_ptr<QMenu> menu(BinderContextMenus::noteContextMenu(project.beta, &state, {}, nullptr));
        trigger(menu.get(), {"Open in", "Doduz Arazuz"});
        trigger(menu.get(), {"Open in", "Left Pane"});
        trigger(menu.get(), {"Open in", "Right Pane"});
        QCOMPARE(recorder.posts.size(), 3);
        // The separate editor is told its note under "noteID", the two panes under "paneNoteID".
        // Observers read these keys by name.
        QCOMPARE(recorder.posts.at(0).userInfo.value(QStringLiteral("noteID")), QVariant::fromValue(project.beta.id));
        QCOMPARE(recorder.posts.at(1).name, AppCommandEvents::openNoteInBinderPane);
        QCOMPARE(recorder.posts.at(1).userInfo.value(QStringLiteral("paneNoteID")), QVariant::fromValue(project.beta.id));
        QCOMPARE(recorder.posts.at(2).userInfo.value(QStringLiteral("paneNoteID")), QVariant::fromValue(project.beta.id));

        // The command speaks of the current note, so the menu's note has to become the selection,
        // not just be named.
        trigger(menu.get(), {"Save as Template…"});
        QCOMPARE(state.selectedNoteID(), std::optional<QUuid>(project.beta.id));
        QCOMPARE(recorder.posts.last().name, AppCommandEvents::saveCurrentNoteAsTemplate);

        // Another note is selected first; otherwise beta would still be selected from the step
        // before and the check would prove nothing.
        state.selectNote(project.gamma.id);
        trigger(menu.get(), {"Rename"});
        QCOMPARE(state.selectedNoteID(), std::optional<QUuid>(project.beta.id));
        // Rename opens the same window as the customize item, but on the titles tab.
        QCOMPARE(state.iconsAndTitlesInitialTab(), std::optional(IconsTitlesTab::titles));
        QCOMPARE(recorder.posts.last().name, AppCommandEvents::openIconsAndTitles);

        // "Main Editor" clears the selection at once and selects again a turn later.
        QSignalSpy selections(&state, &AppState::selectedNoteIDChanged);
        trigger(menu.get(), {"Open in", "Main Editor"});
        // Checked before the event loop runs again, so the cleared state is still there to see.
        // Beta was already selected, which makes the clearing one change and the later selection a
        // second.
        QCOMPARE(state.selectedNoteID(), std::nullopt);
        QTRY_COMPARE(state.selectedNoteID(), std::optional<QUuid>(project.beta.id));
        QVERIFY(selections.size() >= 2);
    }

    void copyItemsWritePlainText()
    {
        BinderTestProject project;
        NoteRecord note = project.beta;
        // Without a title, "Copy Title" falls back to the first line of the text: "Body\ntext"
        // gives "Body". Only the local record is changed, so the copied texts must come from the
        // record passed to the menu.
        note.title.clear();
        note.body = QStringLiteral("Body\ntext");
        std::unique_ptr<QMenu> menu(BinderContextMenus::noteContextMenu(note, &project.state(), {}, nullptr));
        QClipboard *clipboard = QGuiApplication::clipboard();
        trigger(menu.get(), {"Copy", "Copy Title"});
        QCOMPARE(clipboard->text(), QStringLiteral("Body"));
        trigger(menu.get(), {"Copy", "Copy Note Text"});
        QCOMPARE(clipboard->text(), QStringLiteral("Body\ntext"));
        trigger(menu.get(), {"Copy", "Copy Note Link"});
        // The link writes the id in capitals and without braces.
        QCOMPARE(clipboard->text(), QStringLiteral("quillstead://note/") + note.id.toString(QUuid::WithoutBraces).toUpper());

        std::unique_ptr<QMenu> folderMenu(BinderContextMenus::folderContextMenu(project.drafts, &project.state(), {}, nullptr));
        trigger(folderMenu.get(), {"Copy", "Copy Title"});
        QCOMPARE(clipboard->text(), QStringLiteral("Drafts"));
    }

    void pdfSubmenusAppearWhereTheyApply()
    {
        BinderTestProject project;
        QTemporaryDir dir;
        const NoteRecord paper = importPaper(project.state(), dir);
        QVERIFY(!paper.id.isNull());
        std::unique_ptr<QMenu> menu(BinderContextMenus::noteContextMenu(paper, &project.state(), {}, nullptr));
        // Only the start of the menu differs from that of a plain note, so four entries are enough
        // to compare.
        QCOMPARE(itemTexts(menu.get()).mid(0, 4), (QStringList{"Open in", "-", "PDF", "-"}));
        QVERIFY(!item(menu.get(), {"PDF Source"}));
        QCOMPARE(itemTexts(item(menu.get(), {"PDF"})->menu()),
                 (QStringList{"Show Annotations in Inspector", "Reveal PDF in File Manager", "Export Annotated Copy…", "-",
                              "Extract Highlights to Note", "Extract Comments to Note", "Extract All Annotations to Note"}));

        // A plain note with a PDF link in its text: the source menu only.
        NoteRecord linked = project.beta;
        // The link stands in the middle of a sentence and has its id in small letters. Reading it
        // must stop at the space before "here" and must not insist on capitals.
        linked.body = QStringLiteral("See quillstead://pdf/") + paper.id.toString(QUuid::WithoutBraces) + QStringLiteral("?page=1 here");
        std::unique_ptr<QMenu> source(BinderContextMenus::noteContextMenu(linked, &project.state(), {}, nullptr));
        QCOMPARE(itemTexts(source.get()).mid(0, 4), (QStringList{"Open in", "-", "PDF Source", "-"}));
        QVERIFY(!item(source.get(), {"PDF"}));
        QCOMPARE(itemTexts(item(source.get(), {"PDF Source"})->menu()), (QStringList{"Open Source PDF", "Copy Source Reference"}));
        // A stored link that does not read falls back to the text.
        linked.pdfSourceURLString = QStringLiteral("quillstead://pdf/not-a-uuid");
        // The number in the link is the page index itself, so "page=1" gives 1. Had the unreadable
        // stored link been taken as final, there would be no link to read the index from.
        QCOMPARE(BinderPDFMenus::pdfSourceLink(linked, &project.state())->pageIndex, 1);
    }

    void pdfMenuActions()
    {
        // Takes the place of dialogs, opened addresses and beeps for this test, and keeps them for
        // the checks.
        RecordingUserInteraction interaction;
        BinderTestProject project;
        AppState &state = project.state();
        QTemporaryDir dir;
        const NoteRecord paper = importPaper(state, dir);
        PostRecorder recorder({AppCommandEvents::openNoteInInspectorPane});
        std::unique_ptr<QMenu> menu(BinderContextMenus::noteContextMenu(paper, &state, {}, nullptr));

        // Starting from another note shows that the action itself selects the paper.
        state.selectNote(project.beta.id);
        trigger(menu.get(), {"PDF", "Show Annotations in Inspector"});
        QCOMPARE(state.selectedNoteID(), std::optional<QUuid>(paper.id));
        QCOMPARE(recorder.posts.size(), 1);
        QCOMPARE(recorder.posts.front().userInfo.value(QStringLiteral("paneNoteID")), QVariant::fromValue(paper.id));

        // Without a file manager on the bus, the asset's folder opens.
        trigger(menu.get(), {"PDF", "Reveal PDF in File Manager"});
        QCOMPARE(interaction.openedUrls.size(), 1);
        // The opened address is the folder holding the asset, not the PDF file.
        QCOMPARE(interaction.openedUrls.front().toLocalFile(),
                 QFileInfo(*PDFAssetStore::resolvedPDFURL(paper, state.currentProjectRootURL())).absolutePath());
        NoteRecord missing = paper;
        // A fresh id matches no stored file. Revealing then beeps, exporting shows an alert and
        // extracting finds nothing, as the steps below check one after another.
        missing.embeddedFileAssetID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        std::unique_ptr<QMenu> missingMenu(BinderContextMenus::noteContextMenu(missing, &state, {}, nullptr));
        trigger(missingMenu.get(), {"PDF", "Reveal PDF in File Manager"});
        QCOMPARE(interaction.beeps, 1);

        // Export: the proposed name, a cancel, a copy with its ids, a failure.
        trigger(menu.get(), {"PDF", "Export Annotated Copy…"});
        // No answer has been set yet, so this first save panel counts as cancelled, though its
        // proposed name is still recorded.
        QCOMPARE(interaction.savePanels.front().suggestedName, QStringLiteral("Paper-Annotated.pdf"));
        interaction.saveAnswer = dir.filePath(QStringLiteral("Copy.pdf"));
        trigger(menu.get(), {"PDF", "Export Annotated Copy…"});
        QFile copy(dir.filePath(QStringLiteral("Copy.pdf")));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        const QByteArray bytes = copy.readAll();
        // The exported file carries the app's own ids for its annotations, so the key must appear
        // in the raw bytes.
        QVERIFY(bytes.contains("/QuillsteadID"));
        // The highlight and the free-text box make two.
        QCOMPARE(PDFAssetStore::summaries(*AnnotatedPDFDocument::fromData(bytes)).size(), 2);
        // Covers both exports so far: neither the cancelled nor the successful one may raise an
        // alert.
        QVERIFY(interaction.alerts.isEmpty());
        trigger(missingMenu.get(), {"PDF", "Export Annotated Copy…"});
        QCOMPARE(interaction.alerts.size(), 1);
        QCOMPARE(interaction.alerts.front().title, QStringLiteral("Unable to Export PDF"));

        // Extraction: a note per kind found, an alert for none.
        const qsizetype before = state.notes().size();
        trigger(menu.get(), {"PDF", "Extract Comments to Note"});
        QCOMPARE(state.notes().size(), before + 1);
        const NoteRecord comments = state.notes().back();
        QCOMPARE(comments.title, QStringLiteral("Comments - Paper"));
        // The body is a heading line, an empty line, the extracted entries, another empty line and
        // the source line. The text in between is only searched for the words of the two
        // annotations.
        QVERIFY(comments.body.startsWith(QStringLiteral("Comments from Paper\n\n")));
        // A free-text box counts as a comment, a highlight without one does not.
        QVERIFY(comments.body.contains(QStringLiteral("Boxed")));
        QVERIFY(!comments.body.contains(QStringLiteral("Marked")));
        QVERIFY(comments.body.endsWith(QStringLiteral("\n\nSource: Paper")));
        // Checked on its own line because the next one reads through the optional.
        QVERIFY(BinderPDFMenus::pdfSourceLink(comments, &state));
        QCOMPARE(BinderPDFMenus::pdfSourceLink(comments, &state)->pdfNoteID, paper.id);
        QCOMPARE(state.selectedNoteID(), std::optional<QUuid>(comments.id));
        trigger(menu.get(), {"PDF", "Extract All Annotations to Note"});
        QVERIFY(state.notes().back().body.contains(QStringLiteral("Marked")));
        trigger(missingMenu.get(), {"PDF", "Extract Highlights to Note"});
        // The two successful extractions added one note each; the one on the missing file added
        // none and raised the alert instead.
        QCOMPARE(state.notes().size(), before + 2);
        QCOMPARE(interaction.alerts.last().title, QStringLiteral("No Highlights Found"));
        QCOMPARE(interaction.alerts.last().message, QStringLiteral("Save PDF markup first, then try again."));
    }

    void pdfSourceActions()
    {
        BinderTestProject project;
        AppState &state = project.state();
        QTemporaryDir dir;
        const NoteRecord paper = importPaper(state, dir);
        // Page indexes start at 0 and readers count from 1, so index 3 appears as "page 4" in the
        // copied reference.
        const PDFSourceLink link{paper.id, 3, QStringLiteral("ANN-1")};
        std::unique_ptr<QMenu> menu(BinderPDFMenus::pdfSourceContextMenu(link, &state, nullptr));
        trigger(menu.get(), {"Copy Source Reference"});
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Quillstead PDF Source: Paper, page 4, annotation ANN-1"));
        // A PDF note that is gone is "PDF"; the largest page index still counts on by one.
        const PDFSourceLink far{QUuid::createUuid(), std::numeric_limits<int>::max(), std::nullopt};
        // 2147483647 is the largest int, so the addition has to happen in a wider type to reach
        // 2147483648. A link without an annotation ends after the page.
        QCOMPARE(BinderPDFMenus::sourceReference(far, state), QStringLiteral("Quillstead PDF Source: PDF, page 2147483648"));

        // Open: the selection clears at once, the PDF note comes next, then three jump requests.
        PostRecorder recorder({AppCommandEvents::navigatePDFAnnotation});
        // Selection and inspector pane are both filled beforehand, so that clearing either can be
        // seen.
        state.selectNote(paper.id);
        state.setInspectorPaneNoteID(project.beta.id);
        trigger(menu.get(), {"Open Source PDF"});
        QCOMPARE(state.selectedNoteID(), std::nullopt);
        QCOMPARE(state.inspectorPaneNoteID(), std::nullopt);
        QTRY_COMPARE(state.selectedNoteID(), std::optional<QUuid>(paper.id));
        // The requests arrive over later turns of the event loop, hence the retrying check. Only
        // the content of the first one is examined.
        QTRY_COMPARE(recorder.posts.size(), 3);
        const QVariantMap info = recorder.posts.front().userInfo;
        QCOMPARE(info.value(QStringLiteral("pdfNoteID")), QVariant::fromValue(paper.id));
        // The notification keeps the index counted from 0, unlike the copied text.
        QCOMPARE(info.value(QStringLiteral("pdfPageIndex")), QVariant(3));
        QCOMPARE(info.value(QStringLiteral("pdfAnnotationID")), QVariant(QStringLiteral("ANN-1")));
    }

    void folderActionsReachAppState()
    {
        BinderTestProject project;
        AppState &state = project.state();
        // A new menu for every step, built from the folder as it is stored at that moment.
        const auto menu = [&](const QUuid &id) {
            return std::unique_ptr<QMenu>(
                BinderContextMenus::folderContextMenu(*AppStateTest::findFolder(state, id), &state, {}, nullptr));
        };
        trigger(menu(project.empty.id).get(), {"Pin to Top"});
        QVERIFY(AppStateTest::findFolder(state, project.empty.id)->isPinned);

        trigger(menu(project.chapters.id).get(), {"Move to", "Root (top level)"});
        // The top level is the absence of a parent, not the id of some root folder.
        QCOMPARE(AppStateTest::findFolder(state, project.chapters.id)->parentFolderID, std::nullopt);
        QCOMPARE(state.orderedRootFolders().last().id, project.chapters.id);
        // This also prepares the last step, which needs a subfolder inside Archive.
        trigger(menu(project.chapters.id).get(), {"Move to", "Archive"});
        QCOMPARE(AppStateTest::findFolder(state, project.chapters.id)->parentFolderID, std::optional(project.archive.id));

        const qsizetype folders = state.folders().size();
        trigger(menu(project.empty.id).get(), {"Duplicate"});
        QCOMPARE(state.folders().size(), folders + 1);

        trigger(menu(project.drafts.id).get(), {"Customize Icon & Title…"});
        QCOMPARE(state.iconsAndTitlesInitialTab(), std::optional(IconsTitlesTab::icons));

        // Trashing a folder removes its record and that of its subfolder Chapters, while the note
        // "old" lives on in the Trash.
        trigger(menu(project.archive.id).get(), {"Move to Trash"});
        QVERIFY(!AppStateTest::findFolder(state, project.archive.id));
        QVERIFY(!AppStateTest::findFolder(state, project.chapters.id));
        QCOMPARE(AppStateTest::findNote(state, project.old.id)->folderID, FolderRecord::trashFolderID);
    }

    void projectRootMenu()
    {
        BinderTestProject project;
        // A note is selected so that the customize item can be seen to clear the selection, which
        // leaves the project as the thing to edit.
        project.state().selectNote(project.beta.id);
        std::unique_ptr<QMenu> menu(BinderContextMenus::projectRootContextMenu(&project.state(), nullptr));
        QCOMPARE(itemTexts(menu.get()), (QStringList{"Customize Icon & Title…", "Show in File Manager", "Get Info"}));
        trigger(menu.get(), {"Customize Icon & Title…"});
        QCOMPARE(project.state().selectedNoteID(), std::nullopt);
        QCOMPARE(project.state().iconsAndTitlesInitialTab(), std::optional(IconsTitlesTab::icons));

        RecordingUserInteraction interaction;
        trigger(menu.get(), {"Get Info"});
        QCOMPARE(interaction.alerts.size(), 1);
        QCOMPARE(interaction.alerts.first().title, QStringLiteral("Project Info"));
        QCOMPARE(interaction.alerts.first().message, project.state().currentProject()->rootURL);
    }

    // A right click on a note in the Trash opens its menu: Put Back, and
    // Delete Permanently once the user confirms.
    void trashedNoteMenu()
    {
        BinderTestProject project;
        AppState &state = project.state();
        state.moveNoteToTrash(project.alpha.id);
        BinderView view(&state, nullptr, false);
        QVERIFY(showAtPaneSize(view));
        // openMenuOn looks for rows of trashed notes, so the Trash has to be open.
        view.setTrashExpanded(true);
        // Finds the note's row in the Trash, sends a right click to its widget and returns the
        // menu that came up, or null if there is no such row or no menu. The menu must open
        // without waiting for its answer, as the event would otherwise not return here.
        const auto openMenuOn = [&](const NoteRecord &note) -> QMenu * {
            BinderListModel &model = *view.model();
            // Earlier steps may have changed the notes, so the model is brought up to date before
            // its rows are counted.
            model.ensureCurrent();
            int row = -1;
            for (int i = 0; i < model.rowCount(); ++i) {
                if (model.row(i).kind == BinderListRow::Kind::trashedNote && model.row(i).id == note.id)
                    row = i;
            }
            if (row < 0)
                return nullptr;
            // The click lands on the row's widget, which leaves it to the list.
            QTest::qWait(0);
            // The event loop has run once by now, giving the view its chance to create the widget
            // for the row.
            QWidget *rowWidget = view.listView()->indexWidget(model.index(row));
            const QPoint at(20, rowWidget->height() / 2);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, rowWidget->mapToGlobal(at));
            QApplication::sendEvent(rowWidget, &event);
            return qobject_cast<QMenu *>(QApplication::activePopupWidget());
        };

        QMenu *menu = openMenuOn(project.alpha);
        QVERIFY(menu);
        QCOMPARE(itemTexts(menu), (QStringList{"Put Back", "-", "Delete Permanently…"}));
        trigger(menu, {"Put Back"});
        // An open menu would remain the active popup and could be mistaken for the next one.
        menu->close();
        // The project's id stands for its root. Alpha goes there, not to Drafts where it was
        // before.
        QCOMPARE(AppStateTest::findNote(state, project.alpha.id)->folderID, state.currentProject()->id);

        RecordingUserInteraction interaction;
        // The refusal comes first: the question is asked once, marked as destructive, and the note
        // must still exist.
        interaction.confirmAnswer = false;
        menu = openMenuOn(project.trashed);
        QVERIFY(menu);
        trigger(menu, {"Delete Permanently…"});
        menu->close();
        QCOMPARE(interaction.confirmations.size(), 1);
        QCOMPARE(interaction.confirmations.first().title, QStringLiteral("Delete “Trashed” permanently?"));
        QVERIFY(interaction.confirmations.first().destructive);
        QVERIFY(AppStateTest::findNote(state, project.trashed.id));

        interaction.confirmAnswer = true;
        menu = openMenuOn(project.trashed);
        QVERIFY(menu);
        trigger(menu, {"Delete Permanently…"});
        menu->close();
        QVERIFY(!AppStateTest::findNote(state, project.trashed.id));
        // Alpha was put back earlier, so deleting the other note leaves nothing in the Trash.
        QVERIFY(state.notesInTrash().isEmpty());
    }
};

QUILLSTEAD_TEST_MAIN(BinderContextMenusTest)
#include "tst_BinderContextMenus.moc"
