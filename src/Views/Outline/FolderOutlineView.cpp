/*
 * Builds the page of one folder as a flat list of rows and passes drags in it on to AppState.
 * outlineRows() makes the rows and, const as it is, also records the notes, the place of the first
 * note row and both counts. completeRow() and refreshHeader() read those records later, so they
 * speak of the last build. Note rows start out pending; completeRow() fills in their title and
 * preview on request.
 */
#include "FolderOutlineView.h"

#include "OutlineListView.h"

#include "Platform/UuidKey.h"
#include "State/Workspace/AppState.h"

#include <QHash>

FolderOutlineView::FolderOutlineView(AppState *appState, const FolderRecord &folder, QWidget *parent)
    : OutlinePageView(appState, parent)
    , m_folder(folder)
{
    setAccessibleName(tr("Folder Outline"));
    // Previews come last, as on the project page.
    setUpList([this] { return outlineRows(); }, true,
              [this](OutlineRow &row, qsizetype index, bool withTitle, bool withPreview) {
                  completeRow(row, index, withTitle, withPreview);
              });
    refreshHeader();
}

void FolderOutlineView::setFolder(const FolderRecord &folder)
{
    if (folder == m_folder)
        return;
    // Compared before the assignment below overwrites the old id; m_folder must then be set before
    // the rebuild, as outlineRows() reads it.
    const bool otherFolder = folder.id != m_folder.id;
    m_folder = folder;
    if (otherFolder) {
        // Another folder's page starts afresh, at the top.
        model()->scheduleRebuild();
        model()->ensureCurrent();
        listView()->scrollToTop();
    } else {
        // The rows depend on the folder's id alone, so a new title or icon touches only the
        // header.
        refreshHeader();
    }
}

void FolderOutlineView::completeRow(OutlineRow &row, qsizetype index, bool withTitle, bool withPreview) const
{
    // With two subfolders the rows are heading 0, folders 1 and 2, heading 3, so notes start at 4
    // and row 5 is note 1. Rows before the notes come out negative, and the id check turns away a
    // row that a newer build has put elsewhere.
    const qsizetype note = index - m_firstNoteRow;
    if (const AppState *state = appState(); state && note >= 0 && note < m_rowNotes.size() && m_rowNotes.at(note).id == row.id)
        completeNoteRow(row, *state, m_rowNotes.at(note), withTitle, withPreview, titleCache());
}

QString FolderOutlineView::summaryText(int subfolders, int notes)
{
    return countLine(subfolders, notes, tr("Empty folder"), true);
}

void FolderOutlineView::refreshHeader()
{
    // The count line stays blank until the notebook is complete, so a partial count is not shown
    // as final.
    setHeader(m_folder.iconName, QStringLiteral("folder.fill"),
              titleCache().plainTitle(m_folder.titleRTF).value_or(m_folder.name),
              appState() && appState()->isNotebookComplete() ? summaryText(m_subfolderCount, m_noteCount) : QString());
}

QList<OutlineRow> FolderOutlineView::outlineRows() const
{
    QList<OutlineRow> rows;
    const AppState *state = appState();
    if (!state)
        return rows;
    BinderTitleCache &titles = titleCache();
    const QList<FolderRecord> subfolders = state->orderedChildFolders(m_folder.id);
    m_rowNotes = state->orderedNotes(m_folder.id);
    const QList<NoteRecord> &notes = m_rowNotes;
    m_subfolderCount = int(subfolders.size());
    m_noteCount = int(notes.size());
    int section = 0;

    const auto heading = [&](const QString &title) {
        OutlineRow row;
        row.kind = OutlineRow::Kind::sectionHeader;
        row.section = section;
        row.title = title;
        rows.append(row);
    };

    if (!subfolders.isEmpty()) {
        // The badges count each subfolder's own notes, whatever their order.
        // They are known once every note is there.
        QHash<UuidKey, int> noteCounts;
        // Seeding every subfolder with zero makes the hash a filter too: one pass over all notes
        // skips those whose folder has no entry.
        for (const FolderRecord &subfolder : subfolders)
            noteCounts.insert(subfolder.id, 0);
        if (state->isNotebookComplete()) {
            for (const NoteRecord &note : state->notes()) {
                const auto found = noteCounts.find(note.folderID);
                if (found != noteCounts.end())
                    ++*found;
            }
        }
        heading(tr("Subfolders"));
        for (int i = 0; i < subfolders.size(); ++i) {
            const FolderRecord &subfolder = subfolders.at(i);
            OutlineRow row;
            row.kind = OutlineRow::Kind::folder;
            row.id = subfolder.id;
            row.section = section;
            // Counted within the section: the first subfolder has offset 0 though it is row 1.
            row.offset = i;
            row.title = titles.plainTitle(subfolder.titleRTF).value_or(subfolder.name);
            row.iconName = subfolder.iconName;
            row.fallbackSymbol = QStringLiteral("folder");
            row.badgeCount = noteCounts.value(subfolder.id);
            row.hasChevron = true;
            rows.append(row);
        }
        // Notes are section 1 after subfolders but section 0 without them, so a section number
        // alone does not tell the kind.
        ++section;
    }

    heading(tr("Notes"));
    if (notes.isEmpty()) {
        OutlineRow message;
        message.kind = OutlineRow::Kind::message;
        message.section = section;
        message.title = tr("No notes in this folder yet.");
        rows.append(message);
    }
    // Taken after the heading and any message, so that it is the index of the first note.
    m_firstNoteRow = rows.size();
    for (int i = 0; i < notes.size(); ++i)
        rows.append(pendingNoteRow(notes.at(i), 0, section, i));
    return rows;
}

void FolderOutlineView::moveRows(int section, const QSet<int> &fromOffsets, int toOffset)
{
    AppState *state = appState();
    if (!state)
        return;
    // The offsets are those of the rows shown; their kind says which order they are in.
    for (const OutlineRow &row : model()->rows()) {
        // Headings carry a section number too, and would otherwise pass for notes below.
        if (!row.isItem() || row.section != section)
            continue;
        if (row.kind == OutlineRow::Kind::folder)
            state->reorderChildFolders(m_folder.id, fromOffsets, toOffset);
        else
            state->reorderNotes(m_folder.id, fromOffsets, toOffset);
        // One item settles the kind; going on would repeat the move for each further row of the
        // section.
        return;
    }
}
