#include "NoteRowReadAhead.h"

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
        if (!m_pointedNote.isNull() && m_appState)
            m_appState->readNoteContentAhead(m_pointedNote);
    });
    // The lists ignore moves without a button; they only tell this where the pointer rests.
    m_list->viewport()->setMouseTracking(true);
    m_list->viewport()->installEventFilter(this);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (m_list->hasFocus())
            point(current.isValid() ? m_noteAt(current.row()) : QUuid());
    });
}

QUuid NoteRowReadAhead::noteAt(const QPoint &position) const
{
    const QModelIndex index = m_list->indexAt(position);
    return index.isValid() ? m_noteAt(index.row()) : QUuid();
}

void NoteRowReadAhead::point(const QUuid &note)
{
    if (note == m_pointedNote)
        return;
    m_pointedNote = note;
    m_rest.start();
}

bool NoteRowReadAhead::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *move = static_cast<QMouseEvent *>(event);
        if (move->buttons() == Qt::NoButton)
            point(noteAt(move->position().toPoint()));
        break;
    }
    case QEvent::MouseButtonPress: {
        // A quick click: the read goes on while the button is down.
        m_rest.stop();
        m_pointedNote = noteAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (!m_pointedNote.isNull() && m_appState)
            m_appState->readNoteContentAhead(m_pointedNote);
        break;
    }
    case QEvent::Leave:
        m_rest.stop();
        m_pointedNote = QUuid();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
