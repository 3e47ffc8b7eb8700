#include "NoteRowReadAhead.h"

#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QMouseEvent>

namespace {

// Long enough that a pointer passing over rows, or a key held down, reads none of them.
constexpr int restMilliseconds = 120;

} // namespace

NoteRowReadAhead::NoteRowReadAhead(AppState *appState, QAbstractItemView *list, std::function<QUuid(int row)> noteAt)
    : QObject(list), m_appState(appState), m_list(list), m_noteAt(std::move(noteAt))
{
    m_rest.setSingleShot(true);
    m_rest.setInterval(restMilliseconds);
    connect(&m_rest, &QTimer::timeout, this, [this] {
        if (!m_appState)
            return;
        for (const QUuid &note : std::as_const(m_pointedNotes)) {
            if (!note.isNull())
                m_appState->readNoteContentAhead(note);
        }
    });
    // The lists ignore moves without a button; they only tell this where the pointer rests.
    m_list->viewport()->setMouseTracking(true);
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, &NoteRowReadAhead::pointAtCurrent);
    // The keys that move the selection up and down, taken before the list sees them.
    for (const QString &command : {AppCommandEvents::binderPreviousItem, AppCommandEvents::binderNextItem}) {
        NotificationCenter::defaultCenter().addObserver(command, this, [this](const Notification &) {
            m_keysLastUsed = true;
            // The list's current row follows the selection once it has moved.
            QTimer::singleShot(0, this, [this] { pointAtCurrent(m_list->currentIndex()); });
        });
    }
}

void NoteRowReadAhead::pointAtCurrent(const QModelIndex &current)
{
    if (!m_list->hasFocus())
        return;
    if (!current.isValid() || !m_keysLastUsed) {
        point({current.isValid() ? m_noteAt(current.row()) : QUuid()});
        return;
    }
    // From the keyboard: the next key shows a row above or below.
    const int rows = m_list->model()->rowCount(current.parent());
    const auto noteAtRow = [&](int row) { return row >= 0 && row < rows ? m_noteAt(row) : QUuid(); };
    point({m_noteAt(current.row()), noteAtRow(current.row() + 1), noteAtRow(current.row() - 1)});
}

QUuid NoteRowReadAhead::noteAt(const QPoint &position) const
{
    const QModelIndex index = m_list->indexAt(position);
    return index.isValid() ? m_noteAt(index.row()) : QUuid();
}

void NoteRowReadAhead::point(const QList<QUuid> &notes)
{
    if (notes == m_pointedNotes)
        return;
    m_pointedNotes = notes;
    m_rest.start();
}

bool NoteRowReadAhead::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list) {
        // The list moves its current row as it handles the key, after this.
        if (event->type() == QEvent::KeyPress)
            m_keysLastUsed = true;
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *move = static_cast<QMouseEvent *>(event);
        if (move->buttons() == Qt::NoButton)
            point({noteAt(move->position().toPoint())});
        break;
    }
    case QEvent::MouseButtonPress: {
        // A quick click: the read goes on while the button is down.
        m_keysLastUsed = false;
        m_rest.stop();
        const QUuid pressed = noteAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        m_pointedNotes = {pressed};
        if (!pressed.isNull() && m_appState)
            m_appState->readNoteContentAhead(pressed);
        break;
    }
    case QEvent::Leave:
        m_rest.stop();
        m_pointedNotes.clear();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
