#pragma once

#include "OutlinePageView.h"

#include "Models/Records/FolderRecord.h"

// The page the editor pane shows when a folder is selected: the folder's
// icon, title and counts of its direct subfolders and notes, then a
// "Subfolders" section (when it has any) and a "Notes" section, each in the
// stored binder order. A row dragged to a new place within its section
// rewrites the folder's stored order through AppState; the page shows the
// new order when AppState publishes it.
class FolderOutlineView final : public OutlinePageView {
    Q_OBJECT
public:
    FolderOutlineView(AppState *appState, const FolderRecord &folder, QWidget *parent = nullptr);

    void setFolder(const FolderRecord &folder);
    QUuid folderID() const { return m_folder.id; }

    // "1 subfolder, 2 notes"; "Empty folder" for none.
    static QString summaryText(int subfolders, int notes);
    QList<OutlineRow> outlineRows() const;

protected:
    void refreshHeader() override;
    void moveRows(int section, const QSet<int> &fromOffsets, int toOffset) override;

private:
    void completeRow(OutlineRow &row, qsizetype index, bool withTitle, bool withPreview) const;

    FolderRecord m_folder;
    // The notes of the last build, in their rows' order from m_firstNoteRow.
    mutable QList<NoteRecord> m_rowNotes;
    mutable qsizetype m_firstNoteRow = 0;
    // The header's counts, taken from the lists the last rows were built from.
    mutable int m_subfolderCount = 0;
    mutable int m_noteCount = 0;
};
