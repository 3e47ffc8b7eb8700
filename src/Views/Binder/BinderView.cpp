/*
 * Connects the binder list to AppState. Clicks, keys and menu requests arrive from the list as
 * signals, row numbers are turned into the item's kind and id through the model, and the matching
 * AppState operation is called. The name editor for a new folder and the tag prompt wait for a
 * zero timer, so the menu that asked can close first. AppState is held by a QPointer and tested
 * before use, since it can go while a prompt or a row's button is still up.
 */
#include "BinderView.h"

#include "BinderAppearance.h"
#include "BinderChromeHeader.h"
#include "BinderContextMenus.h"
#include "BinderFocusController.h"
#include "NoteRowReadAhead.h"
#include "Views/Binder/Rows/BinderRowNameEditor.h"
#include "Views/Binder/Rows/BinderListModel.h"
#include "Views/Binder/Rows/BinderListView.h"
#include "Views/Binder/Rows/BinderRowWidgets.h"
#include "BinderTagPrompt.h"

#include "Platform/UserDefaults.h"
#include "Platform/UserInteraction.h"
#include "State/Workspace/AppState.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

using Kind = BinderListRow::Kind;

BinderView::BinderView(AppState *appState, QuillsteadProjectSearchModel *projectSearch, bool showsChromeHeader,
                       QWidget *parent)
    : QWidget(parent), m_appState(appState), m_tagPromptRunner(&BinderTagPrompt::run)
{
    setAccessibleName(tr("Binder"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (showsChromeHeader) {
        m_header = new BinderChromeHeader(appState, projectSearch, this);
        layout->addWidget(m_header);
    }
    m_model = new BinderListModel(appState, this);
    m_listView = new BinderListView(m_model, this);
    layout->addWidget(m_listView, 1);
    // Gives the read-ahead a note's id, or a null id for a row past the end or of another kind.
    new NoteRowReadAhead(appState, m_listView, [model = m_model](int row) {
        return row < model->rowCount() && model->row(row).kind == Kind::note ? model->row(row).id : QUuid();
    });

    m_listView->setRowWidgetFactory([this](const BinderListRow &row) { return makeRowWidget(row); });
    connect(m_listView, &BinderListView::rowClicked, this, &BinderView::handleRowClick);
    connect(m_listView, &BinderListView::renameRequested, this, &BinderView::renameSelectedRow);
    connect(m_listView, &BinderListView::trashRequested, this, &BinderView::trashSelectedRow);
    connect(m_listView, &BinderListView::rowContextMenuRequested, this, [this](int row, const QPoint &position) {
        // A menu is built for each request and deletes itself on closing; popup() returns at once,
        // so nothing here may own it.
        if (QMenu *menu = contextMenuForRow(row)) {
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(position);
        }
    });
    // On the next pass: a menu that asked hands the keyboard back as it closes.
    connect(appState, &AppState::folderCreated, this, [this](const QUuid &folderID) {
        QTimer::singleShot(0, this, [this, folderID] {
            // Asked on the later pass, when the closing menu no longer affects which window is
            // active.
            if (namesNewFolders())
                editRowName(BinderRowID::folder(folderID));
        });
    });
}

bool BinderView::namesNewFolders() const
{
    // A hidden binder has no row to lay the line over.
    if (!isVisible())
        return false;
    QWidget *active = QApplication::activeWindow();
    if (active == window())
        return true;
    // Another window is active. If it shows a binder, the naming is left to that one, so the
    // folder does not get a line in both windows.
    if (active) {
        for (const BinderView *other : active->findChildren<BinderView *>()) {
            if (other->isVisible())
                return false;
        }
    }
    // With no binder in the active window, or no active window, the list the focus controller
    // holds decides.
    return BinderFocusController::focusView() == m_listView;
}

BinderRowNameEditor *BinderView::rowNameEditor() const
{
    return m_rowNameEditor;
}

void BinderView::editRowName(const BinderRowID &row)
{
    if (!m_appState)
        return;
    // Stores what was typed in a line still open before another replaces it. The old line deletes
    // itself later, so the pointer can be reassigned at once.
    if (m_rowNameEditor)
        m_rowNameEditor->finish(true);
    m_rowNameEditor = new BinderRowNameEditor(m_appState, m_listView, row);
}

void BinderView::renameSelectedRow()
{
    if (!m_appState)
        return;
    // An editor that finds no row for its item hides itself at once but is deleted later, so the
    // pointer alone does not show success; being hidden is tested too.
    if (const std::optional<BinderRowID> row = m_appState->selectedBinderRowID())
        editRowName(*row);
    // No row selected, or it is inside a closed folder.
    if (!m_rowNameEditor || m_rowNameEditor->isHidden())
        UserInteraction::current().beep();
}

void BinderView::trashSelectedRow()
{
    if (!m_appState)
        return;
    // Acts on AppState's selection rather than on a row number, so it does not depend on the list
    // being up to date.
    const std::optional<BinderRowID> row = m_appState->selectedBinderRowID();
    if (!row) {
        UserInteraction::current().beep();
        return;
    }
    // As the rows' Move to Trash does.
    if (row->isFolder())
        m_appState->deleteFolder(row->id);
    else
        m_appState->moveNoteToTrash(row->id);
}

bool BinderView::trashExpanded() const
{
    return m_model->trashExpanded();
}

void BinderView::setTrashExpanded(bool expanded)
{
    m_model->setTrashExpanded(expanded);
}

void BinderView::setPendingTagTarget(const std::optional<BinderIconEditTarget> &target)
{
    m_pendingTagTarget = target;
    if (!target)
        return;
    // After the menu that asked has gone.
    QTimer::singleShot(0, this, [this, target = *target] {
        // A target replaced or cleared before this pass is dropped: set A and then B, and A's
        // timer finds B pending and stops, while B's runs the prompt.
        if (m_pendingTagTarget != target)
            return;
        presentTagPrompt(target);
        // Cleared only after the prompt returns, so pendingTagTarget() stays present while it is
        // up.
        m_pendingTagTarget.reset();
    });
}

void BinderView::presentTagPrompt(const BinderIconEditTarget &target)
{
    if (!m_appState || !m_tagPromptRunner)
        return;
    const std::optional<QString> tag = m_tagPromptRunner(this);
    // The prompt runs its own event loop, during which AppState may be destroyed, so the pointer
    // is tested again.
    if (!tag || !m_appState)
        return;
    // AppState tidies the list: trimming, case-insensitive duplicates, order.
    if (target.kind == BinderIconEditTarget::Kind::note) {
        // Read after the prompt, so tags changed while it was up are kept. The whole list is
        // passed on: with "a" and "b" there and "c" entered, it is "a", "b", "c".
        QStringList tags;
        for (const NoteRecord &note : m_appState->notes()) {
            if (note.id == target.id) {
                tags = note.tags;
                break;
            }
        }
        tags.append(*tag);
        m_appState->updateNoteTags(target.id, tags);
    } else {
        QStringList tags;
        for (const FolderRecord &folder : m_appState->folders()) {
            if (folder.id == target.id) {
                tags = folder.tags;
                break;
            }
        }
        tags.append(*tag);
        m_appState->updateFolderTags(target.id, tags);
    }
}

QMenu *BinderView::contextMenuForRow(int rowNumber)
{
    // The row number is checked before the model is brought up to date, since it refers to the
    // rows as they are now.
    if (!m_appState || rowNumber < 0 || rowNumber >= m_model->rowCount())
        return nullptr;
    // The number names the row as the list shows it; bringing the list up to
    // date may move another row under it, so the menu is for this row's item.
    const Kind kind = m_model->row(rowNumber).kind;
    const QUuid id = m_model->row(rowNumber).id;
    m_model->ensureCurrent();
    // The menus only note the target; the prompt itself waits until the menu has gone.
    const auto requestTag = [this](const BinderIconEditTarget &target) { setPendingTagTarget(target); };
    switch (kind) {
    case Kind::projectRoot:
        return BinderContextMenus::projectRootContextMenu(m_appState, this);
    case Kind::folder:
        // The record is looked up afresh by id, and an item that has gone in the meantime gives no
        // menu.
        for (const FolderRecord &folder : m_appState->folders()) {
            if (folder.id == id)
                return BinderContextMenus::folderContextMenu(folder, m_appState, requestTag, this);
        }
        return nullptr;
    case Kind::note:
        for (const NoteRecord &note : m_appState->notes()) {
            if (note.id == id)
                return BinderContextMenus::noteContextMenu(note, m_appState, requestTag, this);
        }
        return nullptr;
    case Kind::trashedNote:
        // Trashed notes are found in the same notes() list as the others; only the row's kind
        // selects this menu.
        for (const NoteRecord &note : m_appState->notes()) {
            if (note.id == id)
                return BinderContextMenus::trashedNoteContextMenu(note, m_appState, this);
        }
        return nullptr;
    default:
        return nullptr;
    }
}

void BinderView::handleRowClick(int rowNumber, bool onChevron)
{
    if (!m_appState || rowNumber < 0 || rowNumber >= m_model->rowCount())
        return;
    // A copy, because the operations below can rebuild the rows while row.id or row.title is still
    // in use.
    const BinderListRow row = m_model->row(rowNumber);
    switch (row.kind) {
    case Kind::projectRoot:
        m_appState->selectProjectRoot();
        break;
    case Kind::folder:
        // The chevron matters for folders alone: there it opens or closes the folder and leaves
        // the selection to a click elsewhere on the row.
        if (onChevron)
            m_appState->toggleExpanded(row.id);
        else
            m_appState->selectFolder(row.id);
        break;
    case Kind::note:
        m_appState->selectNote(row.id);
        break;
    case Kind::tag:
        m_appState->toggleTagFilter(row.title);
        break;
    default:
        break;
    }
}

QWidget *BinderView::makeRowWidget(const BinderListRow &row)
{
    // The callbacks capture this guarded pointer, so a button pressed after AppState has gone does
    // nothing.
    const QPointer<AppState> state = m_appState;
    switch (row.kind) {
    case Kind::filterHeader:
        return BinderRowWidgets::filterBanner([state] {
            if (state)
                state->setActiveTagFilter({});
        });
    case Kind::tagsHeader:
        // An unset preference counts as shown, so the first click stores false and hides the tags.
        return BinderRowWidgets::tagsHeader(row.isExpanded, m_listView->palette(), [] {
            UserDefaults &defaults = UserDefaults::standard();
            defaults.setBool(BinderAppearance::tagsVisibleKey, !defaults.boolValue(BinderAppearance::tagsVisibleKey, true));
        });
    case Kind::trashHeader:
        return BinderRowWidgets::trashHeader(row, m_listView->palette(), [this] { setTrashExpanded(!trashExpanded()); });
    case Kind::trashedNote:
        // The id is captured by value, since the row reference need not outlive this call.
        return BinderRowWidgets::trashedNote(row, m_listView->palette(), [state, id = row.id] {
            if (state)
                state->restoreNoteFromTrash(id);
        });
    case Kind::emptyTrash:
        return BinderRowWidgets::emptyTrashButton(m_listView->palette(), [this] { emptyTrash(); });
    // The remaining kinds, folders and notes among them, get no widget from here.
    default:
        return nullptr;
    }
}

void BinderView::emptyTrash()
{
    // A second request during a run is ignored; otherwise it would add another connection, and one
    // failure would be shown twice.
    if (!m_appState || m_appState->isEmptyingTrash())
        return;
    // A failure is shown, never passed over: the notes it left stay in the Trash.
    // Queued: the end comes from within a slice, or while quitting.
    connect(
        m_appState, &AppState::trashEmptyingFinished, this,
        [](const QString &failure) {
            // An empty string means success and shows nothing.
            if (!failure.isEmpty())
                UserInteraction::current().showAlert({tr("Could Not Empty Trash"), failure, UserInteraction::AlertStyle::Warning});
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    // Started only after the connection is made, so even an end signalled during this call is
    // caught.
    m_appState->emptyTrashToMacOSUserTrash();
}
