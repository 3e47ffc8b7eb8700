#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <functional>

class AppState;
class QAbstractItemView;
class QModelIndex;

// Reads ahead the content of the note whose row in a list the pointer rests
// on, presses, or makes current from the keyboard, and from the keyboard
// the notes of the rows above and below it, so that the click or key that
// shows the note finds it read.
class NoteRowReadAhead final : public QObject {
    Q_OBJECT
public:
    // `noteAt` gives the note of a row of the list; null for any other row.
    NoteRowReadAhead(AppState *appState, QAbstractItemView *list, std::function<QUuid(int row)> noteAt);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QUuid noteAt(const QPoint &position) const;
    void pointAtCurrent(const QModelIndex &current);
    // Reads the notes once they have stayed the ones pointed at for a
    // moment, in this order; null ids are skipped.
    void point(const QList<QUuid> &notes);

    QPointer<AppState> m_appState;
    QAbstractItemView *m_list;
    std::function<QUuid(int row)> m_noteAt;
    QTimer m_rest;
    QList<QUuid> m_pointedNotes;
    // A key, not a click, was the list's last input.
    bool m_keysLastUsed = false;
};
