#pragma once

#include "Models/Binder/BinderIconEditTarget.h"
#include "State/Binder/BinderRowID.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class BinderChromeHeader;
class BinderRowNameEditor;
class BinderListModel;
class BinderListView;
class QuillsteadProjectSearchModel;
struct BinderListRow;

// The binder sidebar: the chrome header (when asked for) over the list of
// the open project's outline, its tags and its Trash. It keeps no selection
// and no order of its own: it reads AppState and changes it only through
// AppState's operations.
class BinderView final : public QWidget {
    Q_OBJECT
public:
    // Asks for a tag; absent when cancelled or blank. Replaceable in tests.
    using TagPromptRunner = std::function<std::optional<QString>(QWidget *parent)>;

    BinderView(AppState *appState, QuillsteadProjectSearchModel *projectSearch, bool showsChromeHeader,
               QWidget *parent = nullptr);

    BinderListModel *model() const { return m_model; }
    BinderListView *listView() const { return m_listView; }
    // Absent when built without its chrome header.
    BinderChromeHeader *chromeHeader() const { return m_header; }

    bool trashExpanded() const;
    void setTrashExpanded(bool expanded);

    // The tag item of the context menus asks for the prompt through this:
    // a value runs the prompt once the menu has closed, then goes back to absent.
    std::optional<BinderIconEditTarget> pendingTagTarget() const { return m_pendingTagTarget; }
    void setPendingTagTarget(const std::optional<BinderIconEditTarget> &target);
    void setTagPromptRunner(TagPromptRunner runner) { m_tagPromptRunner = std::move(runner); }
    // Runs the prompt for the target and stores the new tag through AppState.
    void presentTagPrompt(const BinderIconEditTarget &target);

    // Builds the context menu of a row; null for rows without one.
    QMenu *contextMenuForRow(int row);

    // The line naming a row in place, while it is open.
    BinderRowNameEditor *rowNameEditor() const;

private:
    void handleRowClick(int row, bool onChevron);
    QWidget *makeRowWidget(const BinderListRow &row);
    void emptyTrash();
    // Whether this binder names the folder just made: the one in the active
    // window, or, with none there, the one that last took the binder's focus.
    bool namesNewFolders() const;
    void editRowName(const BinderRowID &row);
    // F2 and Delete on the list: the selected folder or note row.
    void renameSelectedRow();
    void trashSelectedRow();

    QPointer<AppState> m_appState;
    BinderChromeHeader *m_header = nullptr;
    BinderListModel *m_model = nullptr;
    BinderListView *m_listView = nullptr;
    std::optional<BinderIconEditTarget> m_pendingTagTarget;
    TagPromptRunner m_tagPromptRunner;
    QPointer<BinderRowNameEditor> m_rowNameEditor;
};
