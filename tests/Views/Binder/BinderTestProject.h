/*
 * Builds a known project and opens it, and offers helpers that turn a binder's list model into
 * text or row numbers to compare. The records are set up as members first, then the constructor
 * opens them as a project and applies the order, the expanded folders and the selection through
 * AppState. Tests can therefore name any folder or note by its member's id.
 */
#pragma once

// A small project for the binder's view tests, opened in a fresh AppState:
//
//   Project
//     Pinned            (pinned note, filed in Archive)
//     Drafts            (expanded)  Gamma, Beta, alpha   tags: Beta "urgent"
//       Chapters        (expanded)  Ch 1
//     Archive           (collapsed) Old
//     Empty
//     Root B, Root A    (project root)                   tags: Root A "idea", "Urgent"
//   Trash: Trashed

#include "State/AppStateOperationsFixture.h"

#include "Views/Binder/Rows/BinderListModel.h"

// Shows a binder's view at a pane's size; false if it never reached the screen.
inline bool showAtPaneSize(QWidget &view)
{
    // Sized before it is shown, so the first layout already has the pane's width.
    view.resize(300, 900);
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

// Members are initialised in the order they are declared. The folders must stay above the notes,
// and drafts above chapters, because the later ones use the earlier ones' ids.
struct BinderTestProject {
    FolderRecord drafts = AppStateTest::folder(QStringLiteral("Drafts"), std::nullopt, 1);
    FolderRecord chapters = AppStateTest::folder(QStringLiteral("Chapters"), drafts.id, 2);
    FolderRecord archive = AppStateTest::folder(QStringLiteral("Archive"), std::nullopt, 3);
    FolderRecord empty = AppStateTest::folder(QStringLiteral("Empty"), std::nullopt, 4);
    // The last two numbers are the updated and created times. Among the three notes in Drafts,
    // sorting by either one gives a different order, and both differ from the stored order set
    // below.
    NoteRecord gamma = make(QStringLiteral("Gamma"), drafts.id, 2, 2);
    NoteRecord beta = make(QStringLiteral("Beta"), drafts.id, 3, 1, {QStringLiteral("urgent")});
    NoteRecord alpha = make(QStringLiteral("alpha"), drafts.id, 1, 3);
    NoteRecord chapterOne = make(QStringLiteral("Ch 1"), chapters.id, 1, 1);
    NoteRecord old = make(QStringLiteral("Old"), archive.id, 1, 1);
    NoteRecord pinned = make(QStringLiteral("Pinned"), archive.id, 5, 5);
    // The project's id isn't known before it is opened, so the root notes start with a null
    // folder.
    NoteRecord rootB = make(QStringLiteral("Root B"), QUuid(), 4, 6);
    NoteRecord rootA = make(QStringLiteral("Root A"), QUuid(), 6, 4, {QStringLiteral("idea"), QStringLiteral("Urgent")});
    NoteRecord trashed = make(QStringLiteral("Trashed"), FolderRecord::trashFolderID, 1, 1);
    std::unique_ptr<AppStateTest::OpenedProject> opened;

    BinderTestProject()
    {
        // Must come before the project is opened, because the lists below take copies of the
        // records.
        pinned.isPinned = true;
        opened = AppStateTest::openProjectWith({drafts, chapters, archive, empty},
                                               {gamma, beta, alpha, chapterOne, old, pinned, rootB, rootA, trashed},
                                               QStringLiteral("Novel"));
        AppState &s = state();
        // Brings the fixture's own copies up to date now that the project has an id. The records
        // passed in above still had the null one.
        rootB.folderID = s.currentProject()->id;
        rootA.folderID = s.currentProject()->id;
        // Only top-level folders belong here, so Chapters, which lies in Drafts, is left out.
        s.setRootFolderOrder({drafts.id, archive.id, empty.id});
        // The root notes are ordered under the project's id, as if it were their folder.
        s.setNoteOrderByFolder({{drafts.id, {gamma.id, beta.id, alpha.id}},
                                {archive.id, {old.id, pinned.id}},
                                {s.currentProject()->id, {rootB.id, rootA.id}}});
        s.setExpandedFolderIDs({drafts.id, chapters.id});
        // Tests start with no note selected and the project root as the selection.
        s.selectNote(std::nullopt);
        s.selectProjectRoot();
    }

    AppState &state() { return *opened->state; }

    static NoteRecord make(const QString &title, const QUuid &folder, int updated, int created, QStringList tags = {})
    {
        NoteRecord note = AppStateTest::note(title, folder, updated);
        note.createdAt = AppStateTest::at(created);
        note.tags = tags;
        return note;
    }

    // "[Folder]" or "Note", each with its depth: "Drafts@0".
    static QStringList outline(BinderListModel &model)
    {
        // Brings the rows up to date before they are read, so a test can change the state and call
        // this straight away.
        model.ensureCurrent();
        QStringList result;
        for (const BinderListRow &row : model.rows()) {
            // Rows of other kinds are skipped, so the result holds folders and notes only.
            if (row.kind == BinderListRow::Kind::folder)
                result.append(QStringLiteral("[%1]@%2").arg(row.title).arg(row.depth));
            else if (row.kind == BinderListRow::Kind::note)
                result.append(QStringLiteral("%1@%2").arg(row.title).arg(row.depth));
        }
        return result;
    }

    // Gives the first match from the top, or -1 if there is none. Without a title the first row of
    // the kind is taken. The test is for a null string, so an empty one that is not null has to
    // match exactly.
    static int rowOf(BinderListModel &model, BinderListRow::Kind kind, const QString &title = {})
    {
        model.ensureCurrent();
        for (int i = 0; i < model.rowCount(); ++i) {
            if (model.row(i).kind == kind && (title.isNull() || model.row(i).title == title))
                return i;
        }
        return -1;
    }
};
