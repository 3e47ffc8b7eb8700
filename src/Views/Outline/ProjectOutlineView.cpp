#include "ProjectOutlineView.h"

#include "Models/Records/FolderRecord.h"
#include "State/Workspace/AppState.h"

#include <QSet>

#include <algorithm>

ProjectOutlineView::ProjectOutlineView(AppState *appState, const QuillProjectRecord &project, QWidget *parent)
    : OutlinePageView(appState, parent)
    , m_project(project)
{
    setAccessibleName(tr("Project Outline"));
    // Previews come last: right after a project opens the store's body starts
    // may still be read on another thread while the window is built and shown.
    setUpList([this] { return outlineRows(); }, false,
              [this](OutlineRow &row, qsizetype index, bool withTitle, bool withPreview) {
                  completeRow(row, index, withTitle, withPreview);
              });
    refreshHeader();
}

void ProjectOutlineView::setProject(const QuillProjectRecord &project)
{
    if (project == m_project)
        return;
    m_project = project;
    refreshHeader();
    model()->scheduleRebuild();
}

void ProjectOutlineView::completeRow(OutlineRow &row, qsizetype index, bool withTitle, bool withPreview) const
{
    // The note the row was built from; one moved or gone since is left to
    // the rebuild its change schedules.
    const AppState *state = appState();
    if (!state || index >= m_rowNotes.size())
        return;
    // A folder's count line waits for every note.
    if (row.kind == OutlineRow::Kind::folder && withPreview && !state->isNotebookComplete()) {
        row.detailPending = true;
        return;
    }
    const qsizetype note = m_rowNotes.at(index);
    const QList<NoteRecord> &notes = state->notes();
    if (note >= 0 && note < notes.size() && notes.at(note).id == row.id)
        completeNoteRow(row, *state, notes.at(note), withTitle, withPreview, titleCache());
}

QString ProjectOutlineView::summaryText(int folders, int notes)
{
    return countLine(folders, notes, tr("Empty project"));
}

int ProjectOutlineView::folderCount() const
{
    const QList<FolderRecord> &folders = appState()->folders();
    return int(std::count_if(folders.cbegin(), folders.cend(),
                             [](const FolderRecord &folder) { return folder.id != FolderRecord::trashFolderID; }));
}

int ProjectOutlineView::noteCount() const
{
    const QList<NoteRecord> &notes = appState()->notes();
    return int(std::count_if(notes.cbegin(), notes.cend(),
                             [](const NoteRecord &note) { return note.folderID != FolderRecord::trashFolderID; }));
}

void ProjectOutlineView::refreshHeader()
{
    // The counts come with every note.
    setHeader(m_project.iconName, QStringLiteral("archivebox.fill"), m_project.titleForDisplay(),
              appState()->isNotebookComplete() ? summaryText(folderCount(), noteCount()) : QString());
}

QList<OutlineRow> ProjectOutlineView::outlineRows() const
{
    QList<OutlineRow> rows;
    m_rowNotes.clear();
    const AppState *state = appState();
    if (!state)
        return rows;
    BinderTitleCache &titles = titleCache();
    // A row per folder and note and the heading: sized once, as growing a
    // list of ten thousand rows copies them into fresh memory at every step.
    rows.reserve(state->folders().size() + state->notes().size() + 1);
    OutlineRow heading;
    heading.kind = OutlineRow::Kind::sectionHeader;
    heading.title = tr("Project Outline");
    rows.append(heading);
    m_rowNotes.reserve(rows.capacity());

    int offset = 0;
    // Depth first with an explicit stack and a visited set: a stored order
    // with a cycle, or a folder listed twice, ends the walk instead of
    // recursing forever or repeating rows.
    struct Pending {
        FolderRecord folder;
        int depth;
    };
    QList<Pending> stack;
    const QList<FolderRecord> roots = state->orderedRootFolders();
    for (auto root = roots.crbegin(); root != roots.crend(); ++root)
        stack.append({*root, 0});
    QSet<QUuid> visitedFolders;
    QSet<QUuid> listedNotes;
    listedNotes.reserve(state->notes().size());
    // One pass over the notes for every folder: ten thousand notes in two
    // hundred folders would otherwise be scanned and copied once per folder.
    const QHash<QUuid, QList<const NoteRecord *>> notesByContainer = state->orderedNotesByContainer();
    const auto appendNote = [&](const NoteRecord *note, int depth) {
        if (listedNotes.contains(note->id))
            return;
        listedNotes.insert(note->id);
        m_rowNotes.resize(rows.size(), -1);
        m_rowNotes.append(note - state->notes().constData());
        rows.append(pendingNoteRow(*note, depth, 0, offset++));
    };
    while (!stack.isEmpty()) {
        const Pending pending = stack.takeLast();
        const FolderRecord &folder = pending.folder;
        if (folder.id == FolderRecord::trashFolderID || visitedFolders.contains(folder.id))
            continue;
        visitedFolders.insert(folder.id);
        const QList<const NoteRecord *> notes = notesByContainer.value(folder.id);
        const QList<FolderRecord> children = state->orderedChildFolders(folder.id);
        const int childCount = int(std::count_if(children.cbegin(), children.cend(), [](const FolderRecord &child) {
            return child.id != FolderRecord::trashFolderID;
        }));

        OutlineRow row;
        row.kind = OutlineRow::Kind::folder;
        row.id = folder.id;
        row.depth = pending.depth;
        row.offset = offset++;
        row.title = titles.plainTitle(folder.titleRTF).value_or(folder.name);
        // Known once every note is there; the line is kept for it meanwhile.
        if (state->isNotebookComplete())
            row.detail = countLine(childCount, int(notes.size()), tr("Empty folder"));
        else
            row.detailPending = true;
        row.iconName = folder.iconName;
        row.fallbackSymbol = QStringLiteral("folder");
        row.hasChevron = true;
        rows.append(row);
        for (const NoteRecord *note : notes)
            appendNote(note, pending.depth + 1);
        for (auto child = children.crbegin(); child != children.crend(); ++child)
            stack.append({*child, pending.depth + 1});
    }

    if (const std::optional<QUuid> rootID = state->projectRootContainerID()) {
        for (const NoteRecord *note : notesByContainer.value(*rootID))
            appendNote(note, 0);
    }
    if (rows.size() == 1) {
        OutlineRow message;
        message.kind = OutlineRow::Kind::message;
        message.title = tr("No folders or notes in this project yet.");
        rows.append(message);
    }
    return rows;
}
