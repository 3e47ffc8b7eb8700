/*
 * Edits a row's name in a line laid over the list's viewport. The constructor fills the line, ties
 * it to the model's signals and places it; after each model change it is either placed again or
 * closed. Return, Escape, losing the keyboard and losing the row all end in finish, which acts
 * once and then has the line deleted later.
 */
#include "BinderRowNameEditor.h"

#include "BinderListModel.h"
#include "BinderListView.h"
#include "BinderRowDelegate.h"

#include "State/Workspace/AppState.h"
#include "Utilities/RichText/BinderRTF.h"

#include <QKeyEvent>

BinderRowNameEditor::BinderRowNameEditor(AppState *appState, BinderListView *list, const BinderRowID &row)
    : QLineEdit(list->viewport()), m_appState(appState), m_list(list), m_row(row)
{
    setAccessibleName(row.isFolder() ? tr("Folder name") : tr("Note name"));
    setFont(list->font());
    m_shownName = shownName().value_or(QString());
    // setText also clears the modified flag, so isModified() in finish tells whether the user has
    // edited the text.
    setText(m_shownName);
    selectAll();
    // The rows are rebuilt from the store after every change; find ours again.
    const auto follow = [this] {
        // place() moves the line as well as testing for the row. Signals can still arrive between
        // finish and the deferred deletion, hence the check of m_finished.
        if (!m_finished && (!place() || shownName() != m_shownName))
            finish(false);
    };
    connect(list->binderModel(), &QAbstractItemModel::modelReset, this, follow);
    // A long list's rows come in a part at a time.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(list->binderModel(), signal, this, follow);
    connect(list->binderModel(), &QAbstractItemModel::dataChanged, this, follow);
    list->viewport()->installEventFilter(this);
    // Placed before it is shown, so it does not appear elsewhere first. Without a row the new line
    // is already on its way to deletion when the constructor returns.
    if (place()) {
        show();
        setFocus(Qt::OtherFocusReason);
    } else {
        finish(false);
    }
}

// A folder's rich title wins over its plain name. No value means no record or no AppState, which
// is not the same as an empty name.
std::optional<QString> BinderRowNameEditor::shownName() const
{
    if (!m_appState)
        return std::nullopt;
    if (m_row.isFolder()) {
        for (const FolderRecord &folder : m_appState->folders()) {
            if (folder.id == m_row.id)
                return BinderRTF::plainString(folder.titleRTF).value_or(folder.name);
        }
    } else {
        for (const NoteRecord &note : m_appState->notes()) {
            if (note.id == m_row.id)
                return note.titleForList();
        }
    }
    return std::nullopt;
}

bool BinderRowNameEditor::place()
{
    const BinderListRow::Kind kind = m_row.isFolder() ? BinderListRow::Kind::folder : BinderListRow::Kind::note;
    BinderListModel *model = m_list->binderModel();
    model->ensureCurrent();
    for (int i = 0; i < model->rowCount(); ++i) {
        const BinderListRow &row = model->row(i);
        if (row.kind != kind || row.id != m_row.id)
            continue;
        const QModelIndex index = model->index(i);
        // Scrolling moves the rows, so visualRect must be asked for after it.
        m_list->scrollTo(index);
        const QRect title = BinderRowDelegate::titleArea(m_list->visualRect(index), row);
        const int height = qMin(title.height(), fontMetrics().height() + 8);
        // The line starts 4 further left and is 4 wider, which leaves its right edge where the
        // title's is.
        setGeometry(title.left() - 4, title.center().y() - height / 2 + 1, title.width() + 4, height);
        return true;
    }
    return false;
}

void BinderRowNameEditor::store(const QString &name)
{
    // Needs a live AppState; finish makes sure of it, as shownName() is empty without one.
    // Returning right after the update keeps the loop from walking a list the update may have
    // changed.
    if (m_row.isFolder()) {
        for (const FolderRecord &folder : m_appState->folders()) {
            if (folder.id == m_row.id) {
                m_appState->updateFolderBinderTitle(m_row.id, name, BinderRTF::retitled(folder.titleRTF, name));
                return;
            }
        }
    } else {
        for (const NoteRecord &note : m_appState->notes()) {
            if (note.id == m_row.id) {
                m_appState->updateNoteBinderTitle(m_row.id, name, BinderRTF::retitled(note.titleRTF, name));
                return;
            }
        }
    }
}

void BinderRowNameEditor::finish(bool storeName)
{
    if (m_finished)
        return;
    // Set before anything else, because storing, moving the focus and hiding can each lead back
    // here through the model's signals or focusOutEvent.
    m_finished = true;
    const QString name = text().trimmed();
    // Trimming comes before comparing, so "Plan " typed over "Plan" stores nothing.
    if (storeName && isModified() && !name.isEmpty() && shownName() && shownName() != name)
        store(name);
    // The keyboard stays in the binder, here or when the window is back.
    if (window()->focusWidget() == this)
        m_list->setFocus(Qt::OtherFocusReason);
    hide();
    // finish runs inside this object's own event handlers, so it cannot be deleted on the spot.
    deleteLater();
}

void BinderRowNameEditor::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        finish(event->key() != Qt::Key_Escape);
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void BinderRowNameEditor::select()
{
    if (!m_appState)
        return;
    if (m_row.isFolder())
        m_appState->selectFolder(m_row.id);
    else
        m_appState->selectNote(m_row.id);
}

void BinderRowNameEditor::mousePressEvent(QMouseEvent *event)
{
    // Selecting can change the list and so close this line; the press goes on to the line edit
    // only if it is still open.
    select();
    if (!m_finished)
        QLineEdit::mousePressEvent(event);
}

void BinderRowNameEditor::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A menu or a window over this one takes the keyboard only for a while.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        finish(true);
}

bool BinderRowNameEditor::eventFilter(QObject *watched, QEvent *event)
{
    // A viewport of another size gives the title another width. The event is only watched, so the
    // viewport still handles it.
    if (event->type() == QEvent::Resize && !m_finished)
        place();
    return QLineEdit::eventFilter(watched, event);
}
