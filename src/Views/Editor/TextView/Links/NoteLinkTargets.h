#pragma once

#include <QAbstractListModel>
#include <QFutureWatcher>
#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class AppState;
class StoreReadCancellation;
struct NoteHeading;

// The notes a selection may be linked to: every note of the open project,
// arrived or not, but the one selected and those filed in the Trash, by list
// title in the user's locale without regard to case, equal titles in the
// order gathered. Gathered and ordered beside the main thread: the list is
// empty until that is done, then fills at once. Main thread.
class NoteLinkTargets final : public QAbstractListModel {
    Q_OBJECT
public:
    struct Target {
        QUuid id;
        QString title;
    };

    explicit NoteLinkTargets(const AppState &appState, QObject *parent = nullptr);
    // Stops the gathering, without waiting for it.
    ~NoteLinkTargets() override;

    // Whether no note can be linked to: answered at once when a note here
    // can be, else once the list is in, waiting for it.
    bool isEmpty();
    std::optional<QUuid> noteID(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // A list's search as a key is typed (titles starting with the text typed,
    // in any case) reads the titles in place; other matches as any model's.
    QModelIndexList match(const QModelIndex &start, int role, const QVariant &value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

private:
    // Those of `notes` a selection may be linked to, in the list's order;
    // none once `stop` is cancelled (the chooser closed).
    static QList<Target> ordered(const QList<NoteHeading> &notes, const std::optional<QUuid> &selected,
                                 const StoreReadCancellation &stop);
    void takeList();

    std::shared_ptr<StoreReadCancellation> m_stop;
    QFutureWatcher<QList<Target>> m_gathering;
    bool m_targetHere = false;
    bool m_taken = false;
    QList<Target> m_targets;
};
