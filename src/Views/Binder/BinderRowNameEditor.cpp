/*
 * Lays a line edit over one folder's row and turns the typed text into the folder's name. The
 * constructor fills it and calls place(), which finds the row by folder id and sets the geometry;
 * model signals and viewport resizes call place() again. Keys, focus loss, a vanished row and a
 * name changed elsewhere all end in finish(), whose body m_finished lets run once.
 */
#include "BinderRowNameEditor.h"

#include "BinderListModel.h"
#include "BinderListView.h"
#include "BinderRowDelegate.h"

#include "State/Workspace/AppState.h"

#include <QKeyEvent>

BinderRowNameEditor::BinderRowNameEditor(AppState *appState, BinderListView *list, const QUuid &folderID)
    : QLineEdit(list->viewport()), m_appState(appState), m_list(list), m_folderID(folderID)
{
    setAccessibleName(tr("Folder name"));
    setFont(list->font());
    for (const FolderRecord &folder : appState->folders()) {
        if (folder.id == folderID)
            m_shownName = folder.name;
    }
    setText(m_shownName);
    selectAll();
    // The rows are rebuilt from the store after every change; find ours again.
    const auto follow = [this] {
        // A deleted folder gives an absent storedName(), which also differs from m_shownName, so
        // it ends the edit just as a rename does.
        if (!m_finished && (!place() || storedName() != m_shownName))
            finish(false);
    };
    connect(list->binderModel(), &QAbstractItemModel::modelReset, this, follow);
    connect(list->binderModel(), &QAbstractItemModel::dataChanged, this, follow);
    list->viewport()->installEventFilter(this);
    if (place()) {
        show();
        setFocus(Qt::OtherFocusReason);
    } else {
        finish(false);
    }
}

std::optional<QString> BinderRowNameEditor::storedName() const
{
    if (m_appState) {
        for (const FolderRecord &folder : m_appState->folders()) {
            if (folder.id == m_folderID)
                return folder.name;
        }
    }
    return std::nullopt;
}

bool BinderRowNameEditor::place()
{
    BinderListModel *model = m_list->binderModel();
    model->ensureCurrent();
    for (int i = 0; i < model->rowCount(); ++i) {
        const BinderListRow &row = model->row(i);
        if (row.kind != BinderListRow::Kind::folder || row.id != m_folderID)
            continue;
        const QModelIndex index = model->index(i);
        m_list->scrollTo(index);
        const QRect title = BinderRowDelegate::titleArea(m_list->visualRect(index), row);
        // With a font height of 16 the line is at most 24 high, centred on the title. It starts 4
        // to the left and is 4 wider, so its right edge stays the title's.
        const int height = qMin(title.height(), fontMetrics().height() + 8);
        setGeometry(title.left() - 4, title.center().y() - height / 2 + 1, title.width() + 4, height);
        return true;
    }
    return false;
}

void BinderRowNameEditor::finish(bool store)
{
    if (m_finished)
        return;
    // Set before anything else: storing can signal the model and moving the focus sends
    // focusOutEvent, and both lead back here.
    m_finished = true;
    const QString name = text().trimmed();
    // setText() leaves isModified() false, so only typing counts. A present storedName() also
    // proves m_appState is alive for the call below.
    if (store && isModified() && !name.isEmpty() && storedName() && storedName() != name)
        m_appState->updateFolderBinderTitle(m_folderID, name, std::nullopt);
    // The keyboard stays in the binder, here or when the window is back.
    if (window()->focusWidget() == this)
        m_list->setFocus(Qt::OtherFocusReason);
    hide();
    // Deferred because finish() runs inside this widget's own event handlers.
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

void BinderRowNameEditor::mousePressEvent(QMouseEvent *event)
{
    // Selecting may change the rows and so finish this line, hence the check before the press is
    // passed on.
    if (m_appState)
        m_appState->selectFolder(m_folderID);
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
    if (event->type() == QEvent::Resize && !m_finished)
        place();
    return QLineEdit::eventFilter(watched, event);
}
