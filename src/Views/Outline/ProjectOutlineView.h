#pragma once

#include "OutlinePageView.h"

#include "Models/Store/Library/QuillProjectRecord.h"

// The page the editor pane shows when the project root is selected: the
// project's icon, title and folder and note counts, then the whole project
// depth-first in its stored binder order (never the display sort), each
// folder's notes before its subfolders and the root notes last, without
// the Trash.
class ProjectOutlineView final : public OutlinePageView {
    Q_OBJECT
public:
    ProjectOutlineView(AppState *appState, const QuillProjectRecord &project, QWidget *parent = nullptr);

    void setProject(const QuillProjectRecord &project);
    QUuid projectID() const { return m_project.id; }

    // "2 folders, 1 note"; "Empty project" for none.
    static QString summaryText(int folders, int notes);
    // Folders and notes outside the Trash (not only those the outline shows).
    int folderCount() const;
    int noteCount() const;
    // Every row at once; the list itself takes a long outline a part at a time.
    QList<OutlineRow> outlineRows() const;

protected:
    void refreshHeader() override;

private:
    class RowWalk;

    OutlineListModel::RowStream rowStream() const;
    void completeRow(OutlineRow &row, bool withTitle, bool withPreview) const;

    QuillProjectRecord m_project;
};
