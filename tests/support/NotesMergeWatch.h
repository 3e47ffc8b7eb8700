#pragma once

#include "Models/Store/PersistenceController.h"

#include <QCoreApplication>
#include <QEvent>

#include <functional>

// Calls `began` each time the store of a project being opened hands over the
// rest of its notes, just after the workspace has begun merging them. The
// store reports to itself through an event first, which is where it is found.
class NotesMergeWatch final : public QObject {
public:
    explicit NotesMergeWatch(std::function<void()> began) : m_began(std::move(began))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (auto *store = qobject_cast<PersistenceController *>(watched))
            connect(store, &PersistenceController::notesArrived, this, &NotesMergeWatch::arrived, Qt::UniqueConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    void arrived() { m_began(); }

    std::function<void()> m_began;
};
