#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <functional>

class AppState;
class QAbstractItemView;

// Reads ahead the content of the note whose row in a list the pointer rests
// on, presses, or makes current from the keyboard, so that the click or key
// that shows the note finds it read.
class NoteRowReadAhead final : public QObject {
    Q_OBJECT
public:
    // `noteAt` gives the note of a row of the list; null for any other row.
    NoteRowReadAhead(AppState *appState, QAbstractItemView *list, std::function<QUuid(int row)> noteAt);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QUuid noteAt(const QPoint &position) const;
    // Reads the note once it has stayed the one pointed at for a moment.
    void point(const QUuid &note);

    QPointer<AppState> m_appState;
    QAbstractItemView *m_list;
    std::function<QUuid(int row)> m_noteAt;
    QTimer m_rest;
    QUuid m_pointedNote;
};
