/*
 * Edits a folder's name in place, as a line edit laid over the folder's row in the list's
 * viewport. The constructor fills in the stored name, and place() finds the row and fits the field
 * to it, again after each model reset and viewport resize. Return, Enter and a real loss of focus
 * store the name; Escape or a vanished row drops it. All of them end in finish(), which works once
 * and has the editor delete itself.
 */
#include "BinderFolderNameEditor.h"

#include "BinderListModel.h"
#include "BinderListView.h"
#include "BinderRowDelegate.h"

#include "State/Workspace/AppState.h"

#include <QKeyEvent>

BinderFolderNameEditor::BinderFolderNameEditor(AppState *appState, BinderListView *list, const QUuid &folderID)
    : QLineEdit(list->viewport()), m_appState(appState), m_list(list), m_folderID(folderID)
{
    setAccessibleName(tr("Folder name"));
    setFont(list->font());
    for (const FolderRecord &folder : appState->folders()) {
        if (folder.id == folderID)
            setText(folder.name);
    }
    selectAll();
    // The rows are rebuilt from the store after every change; find ours again.
    connect(list->binderModel(), &QAbstractItemModel::modelReset, this, [this] {
        if (!m_finished && !place())
            finish(false);
    });
    list->viewport()->installEventFilter(this);
    if (place()) {
        show();
        setFocus(Qt::OtherFocusReason);
    } else {
        finish(false);
    }
}

bool BinderFolderNameEditor::place()
{
    BinderListModel *model = m_list->binderModel();
    // A rebuild still pending would leave the row numbers and title area stale.
    model->ensureCurrent();
    for (int i = 0; i < model->rowCount(); ++i) {
        const BinderListRow &row = model->row(i);
        if (row.kind != BinderListRow::Kind::folder || row.id != m_folderID)
            continue;
        const QModelIndex index = model->index(i);
        m_list->scrollTo(index);
        const QRect title = BinderRowDelegate::titleArea(m_list->visualRect(index), row);
        const int height = qMin(title.height(), fontMetrics().height() + 8);
        // The right edge stays at the title's. The + 1 offsets QRect::center() rounding down: a
        // title at 0 with height 20 has its centre at 9, and 9 - 10 + 1 puts a field of that
        // height at 0.
        setGeometry(title.left() - 4, title.center().y() - height / 2 + 1, title.width() + 4, height);
        return true;
    }
    return false;
}

void BinderFolderNameEditor::finish(bool store)
{
    if (m_finished)
        return;
    // Set before hide(), which takes the focus away and so can call finish(true) from
    // focusOutEvent(); after Escape that would store the name.
    m_finished = true;
    const QString name = text().trimmed();
    if (store && m_appState && !name.isEmpty()) {
        for (const FolderRecord &folder : m_appState->folders()) {
            if (folder.id == m_folderID && folder.name != name)
                m_appState->updateFolderBinderTitle(m_folderID, name, std::nullopt);
        }
    }
    hide();
    // Deferred, because finish() runs inside the editor's own event handlers and its constructor.
    deleteLater();
}

void BinderFolderNameEditor::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: {
        // The list first: losing the focus would store the name on its own.
        BinderListView *list = m_list;
        const bool store = event->key() != Qt::Key_Escape;
        finish(store);
        list->setFocus(Qt::OtherFocusReason);
        event->accept();
        return;
    }
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void BinderFolderNameEditor::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A menu or a window over this one takes the keyboard only for a while.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        finish(true);
}

bool BinderFolderNameEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && !m_finished)
        place();
    return QLineEdit::eventFilter(watched, event);
}
