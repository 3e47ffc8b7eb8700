#include "ProjectOutlineView.h"

#include "Models/Records/FolderRecord.h"
#include "Platform/UuidKey.h"
#include "State/Binder/ContainerNoteOrder.h"
#include "State/Workspace/AppState.h"

#include <QSet>

#include <algorithm>
#include <memory>

ProjectOutlineView::ProjectOutlineView(AppState *appState, const QuillProjectRecord &project, QWidget *parent)
    : OutlinePageView(appState, parent)
    , m_project(project)
{
    setAccessibleName(tr("Project Outline"));
    // Previews come last: right after a project opens the store's body starts
    // may still be read on another thread while the window is built and shown.
    setUpList([this] { return outlineRows(); }, false,
              [this](OutlineRow &row, qsizetype, bool withTitle, bool withPreview) {
                  completeRow(row, withTitle, withPreview);
              });
    // A hundred thousand notes' rows come a part at a time, so the window
    // answers while they do: a row per folder and note, the heading and a
    // message at most.
    model()->setRowStreams([this] { return rowStream(); },
                           [this] { return this->appState()->folders().size() + this->appState()->notes().size() + 2; });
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

void ProjectOutlineView::completeRow(OutlineRow &row, bool withTitle, bool withPreview) const
{
    // The note the row was built from; one moved or gone since is left to
    // the rebuild its change schedules.
    const AppState *state = appState();
    if (!state)
        return;
    // A folder's count line waits for every note.
    if (row.kind == OutlineRow::Kind::folder && withPreview && !state->isNotebookComplete()) {
        row.detailPending = true;
        return;
    }
    const QList<NoteRecord> &notes = state->notes();
    if (row.record >= 0 && row.record < notes.size() && notes.at(row.record).id == row.id)
        completeNoteRow(row, *state, notes.at(row.record), withTitle, withPreview, titleCache());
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

// The outline's rows a part at a time: the heading, then each folder with
// its notes depth first, then the root notes. The notes are first gathered
// by folder a part at a time too. It holds the notes it was made from, so
// what it points at lasts across turns of the event loop; a change to them
// makes the list start a new walk.
class ProjectOutlineView::RowWalk {
public:
    explicit RowWalk(const ProjectOutlineView &page)
        : m_page(page)
        , m_state(*page.appState())
        // One pass over the notes for every folder: ten thousand notes in two
        // hundred folders would otherwise be scanned once per folder.
        , m_order(m_state.notes(), m_state.noteOrderByFolder())
    {
        // Grown as it fills, the set would be copied whole into a larger table at once.
        m_listedNotes.reserve(m_order.notes().size());
        const QList<FolderRecord> roots = m_state.orderedRootFolders();
        for (auto root = roots.crbegin(); root != roots.crend(); ++root)
            m_stack.append({*root, 0});
    }

    // Appends about `count` more rows; true once every row is out.
    bool next(QList<OutlineRow> &rows, qsizetype count)
    {
        const qsizetype target = rows.size() + count;
        while (rows.size() < target) {
            switch (m_phase) {
            case Phase::heading: {
                OutlineRow heading;
                heading.kind = OutlineRow::Kind::sectionHeader;
                heading.title = tr("Project Outline");
                rows.append(heading);
                m_phase = Phase::gathering;
                break;
            }
            case Phase::gathering:
                if (!m_order.gather(count))
                    return false;
                m_phase = Phase::folders;
                break;
            case Phase::folders:
                if (appendNote(rows))
                    break;
                if (m_stack.isEmpty())
                    startRootNotes();
                else
                    appendFolder(rows);
                break;
            case Phase::rootNotes:
                if (appendNote(rows))
                    break;
                if (m_offset == 0) {
                    OutlineRow message;
                    message.kind = OutlineRow::Kind::message;
                    message.title = tr("No folders or notes in this project yet.");
                    rows.append(message);
                }
                m_phase = Phase::done;
                return true;
            case Phase::done:
                return true;
            }
        }
        return m_phase == Phase::done;
    }

private:
    enum class Phase { heading, gathering, folders, rootNotes, done };
    // Depth first with an explicit stack and a visited set: a stored order
    // with a cycle, or a folder listed twice, ends the walk instead of
    // recursing forever or repeating rows.
    struct Pending {
        FolderRecord folder;
        int depth;
    };

    void startRootNotes()
    {
        m_containerNotes = {};
        if (const std::optional<QUuid> rootID = m_state.projectRootContainerID())
            m_containerNotes = m_order.notesOf(*rootID);
        m_noteDepth = 0;
        m_phase = Phase::rootNotes;
    }

    void appendFolder(QList<OutlineRow> &rows)
    {
        const Pending pending = m_stack.takeLast();
        const FolderRecord &folder = pending.folder;
        if (folder.id == FolderRecord::trashFolderID || m_visitedFolders.contains(folder.id))
            return;
        m_visitedFolders.insert(folder.id);
        m_containerNotes = m_order.notesOf(folder.id);
        m_noteDepth = pending.depth + 1;
        const QList<FolderRecord> children = m_state.orderedChildFolders(folder.id);
        const int childCount = int(std::count_if(children.cbegin(), children.cend(), [](const FolderRecord &child) {
            return child.id != FolderRecord::trashFolderID;
        }));

        OutlineRow row;
        row.kind = OutlineRow::Kind::folder;
        row.id = folder.id;
        row.depth = pending.depth;
        row.offset = m_offset++;
        row.title = m_page.titleCache().plainTitle(folder.titleRTF).value_or(folder.name);
        // Known once every note is there; the line is kept for it meanwhile.
        if (m_state.isNotebookComplete())
            row.detail = countLine(childCount, int(m_order.listedCount(folder.id)), tr("Empty folder"));
        else
            row.detailPending = true;
        row.iconName = folder.iconName;
        row.fallbackSymbol = QStringLiteral("folder");
        row.hasChevron = true;
        rows.append(row);
        for (auto child = children.crbegin(); child != children.crend(); ++child)
            m_stack.append({*child, pending.depth + 1});
    }

    // False once the container being walked has no notes left.
    bool appendNote(QList<OutlineRow> &rows)
    {
        const NoteRecord *note = m_containerNotes.next();
        if (!note)
            return false;
        if (m_listedNotes.contains(note->id))
            return true;
        m_listedNotes.insert(note->id);
        OutlineRow row = pendingNoteRow(*note, m_noteDepth, 0, m_offset++);
        row.record = note - m_order.notes().constData();
        rows.append(std::move(row));
        return true;
    }

    const ProjectOutlineView &m_page;
    const AppState &m_state;
    ContainerNoteOrder m_order;
    Phase m_phase = Phase::heading;
    QList<Pending> m_stack;
    QSet<UuidKey> m_visitedFolders;
    QSet<UuidKey> m_listedNotes;
    // The notes of the container being walked.
    ContainerNoteOrder::Cursor m_containerNotes;
    int m_noteDepth = 0;
    int m_offset = 0;
};

QList<OutlineRow> ProjectOutlineView::outlineRows() const
{
    QList<OutlineRow> rows;
    if (!appState())
        return rows;
    // A row per folder and note and the heading: sized once, as growing a
    // list of ten thousand rows copies them into fresh memory at every step.
    rows.reserve(appState()->folders().size() + appState()->notes().size() + 1);
    RowWalk walk(*this);
    while (!walk.next(rows, rows.capacity() + 1))
        ;
    return rows;
}

OutlineListModel::RowStream ProjectOutlineView::rowStream() const
{
    if (!appState())
        return {};
    return [walk = std::make_shared<RowWalk>(*this)](QList<OutlineRow> &rows, qsizetype count) {
        return walk->next(rows, count);
    };
}
