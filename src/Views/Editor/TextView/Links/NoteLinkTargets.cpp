/*
 * Fills a flat list of linkable notes once, from a background task. The constructor starts the
 * task, ordered() filters and sorts the headings there, and takeList() moves the result into the
 * model on the main thread, when the task finishes or sooner if isEmpty() has to wait for it.
 * Until then there are no rows, so noteID() finds nothing. The stop flag is how the destructor
 * reaches the task.
 */
#include "NoteLinkTargets.h"

#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteHeading.h"
#include "Models/Store/StoreReadCancellation.h"
#include "State/Workspace/AppState.h"

#include <QCollator>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <vector>

namespace {

bool isTarget(const QUuid &id, const QUuid &folderID, const std::optional<QUuid> &selected)
{
    return (!selected || id != *selected) && folderID != FolderRecord::trashFolderID;
}

} // namespace

NoteLinkTargets::NoteLinkTargets(const AppState &appState, QObject *parent)
    : QAbstractListModel(parent)
    , m_stop(std::make_shared<StoreReadCancellation>())
{
    const std::optional<QUuid> selected = appState.selectedNoteID();
    m_targetHere = std::any_of(appState.notes().cbegin(), appState.notes().cend(),
                               [&selected](const NoteRecord &note) { return isTarget(note.id, note.folderID, selected); });
    // Connected before the future is set, so that a task that ends at once is still noticed.
    connect(&m_gathering, &QFutureWatcherBase::finished, this, &NoteLinkTargets::takeList);
    // The task captures no pointer to the model, which may be destroyed while it still runs; the
    // shared flag lives until both have let go of it.
    m_gathering.setFuture(QtConcurrent::run([gather = appState.noteHeadingsGather(), selected, stop = m_stop] {
        return ordered(gather(stop), selected, *stop);
    }));
}

NoteLinkTargets::~NoteLinkTargets()
{
    m_stop->cancel();
}

bool NoteLinkTargets::isEmpty()
{
    if (m_targetHere)
        return false;
    takeList();
    return m_targets.isEmpty();
}

std::optional<QUuid> NoteLinkTargets::noteID(int row) const
{
    if (row < 0 || row >= m_targets.size())
        return std::nullopt;
    return m_targets.at(row).id;
}

int NoteLinkTargets::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_targets.size());
}

QVariant NoteLinkTargets::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return m_targets.at(index.row()).title;
}

QModelIndexList NoteLinkTargets::match(const QModelIndex &start, int role, const QVariant &value, int hits,
                                       Qt::MatchFlags flags) const
{
    if (role != Qt::DisplayRole || (flags & ~Qt::MatchWrap) != Qt::MatchStartsWith
        || !checkIndex(start, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QAbstractListModel::match(start, role, value, hits, flags);
    const QString prefix = value.toString();
    const int rows = int(m_targets.size());
    const int from = start.row();
    // From row 3 of 5, a wrapping search reads rows 3, 4, 0, 1, 2 and one without wrapping reads 3
    // and 4. The check on start above means there is at least one row, so the modulo never divides
    // by zero.
    const int span = flags.testFlag(Qt::MatchWrap) ? rows : rows - from;
    QModelIndexList found;
    for (int step = 0; step < span && (hits < 0 || found.size() < hits); ++step) {
        const int row = (from + step) % rows;
        if (m_targets.at(row).title.startsWith(prefix, Qt::CaseInsensitive))
            found.append(index(row));
    }
    return found;
}

QList<NoteLinkTargets::Target> NoteLinkTargets::ordered(const QList<NoteHeading> &notes, const std::optional<QUuid> &selected,
                                                        const StoreReadCancellation &stop)
{
    if (stop.isCancelled())
        return {};
    std::vector<qsizetype> order;
    order.reserve(size_t(notes.size()));
    for (qsizetype at = 0; at < notes.size(); ++at) {
        if (isTarget(notes.at(at).id, notes.at(at).folderID, selected))
            order.push_back(at);
    }
    if (stop.isCancelled())
        return {};
    // Titles are compared as they are: a sort key made for each of a million
    // titles cost more than the comparisons it saved.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Positions were added in gathered order and the sort is stable, so equal titles keep that
    // order.
    std::stable_sort(order.begin(), order.end(), [&notes, &collator](qsizetype a, qsizetype b) {
        return collator.compare(notes.at(a).title, notes.at(b).title) < 0;
    });
    if (stop.isCancelled())
        return {};
    QList<Target> targets;
    targets.reserve(qsizetype(order.size()));
    for (const qsizetype at : order)
        targets.append({notes.at(at).id, notes.at(at).title});
    return targets;
}

void NoteLinkTargets::takeList()
{
    // The finished signal can still arrive after isEmpty() has taken the list; without this the
    // model would be reset a second time under an open chooser.
    if (m_taken)
        return;
    m_taken = true;
    QList<Target> targets = m_gathering.future().result();
    beginResetModel();
    m_targets = std::move(targets);
    endResetModel();
}
