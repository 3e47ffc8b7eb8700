/*
 * Holds one page's rows and keeps them in step with AppState. Change signals reach
 * scheduleRebuild, which sets a flag and posts a zero timer; the timer, or a caller that cannot
 * wait, runs ensureCurrent, and rebuild swaps the new rows in. Row contents are read through
 * rows(), which runs the completer on the first build. The row count is read without it, so a
 * completer must keep the number of rows as it found them.
 */
#include "OutlineListModel.h"

#include "State/Workspace/AppState.h"

#include <QTimer>

#include <algorithm>

OutlineListModel::OutlineListModel(AppState *appState, RowBuilder builder, RowCompleter completer, QObject *parent)
    : QAbstractListModel(parent)
    , m_appState(appState)
    , m_builder(std::move(builder))
    , m_completer(std::move(completer))
{
    // The list's type is deduced, so the signals in it must all have the same signature.
    const auto signalsToFollow = {
        &AppState::foldersChanged,         &AppState::notesChanged,          &AppState::currentProjectChanged,
        &AppState::rootFolderOrderChanged, &AppState::childFolderOrderChanged, &AppState::noteOrderByFolderChanged,
    };
    for (auto signal : signalsToFollow)
        connect(appState, signal, this, &OutlineListModel::scheduleRebuild);
    m_rows = m_builder();
    // Stays false without a completer, so rows() never calls an empty function.
    m_incomplete = bool(m_completer);
}

const QList<OutlineRow> &OutlineListModel::rows() const
{
    if (m_incomplete) {
        // Cleared before the completer runs, so reading rows() from inside it does not start it
        // again.
        m_incomplete = false;
        if (m_appState)
            m_completer(m_rows);
    }
    return m_rows;
}

int OutlineListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant OutlineListModel::data(const QModelIndex &index, int role) const
{
    // The range check uses m_rows, so a refused index does not set off the completer.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const OutlineRow &row = rows().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.title;
    case Qt::AccessibleDescriptionRole: {
        // Untranslated, a detail "Draft", a badge count of 3 and a pin read as "Draft, 3 note(s),
        // Pinned"; empty parts leave no stray comma.
        QStringList parts;
        if (!row.detail.isEmpty())
            parts.append(row.detail);
        if (row.badgeCount > 0)
            parts.append(tr("%n note(s)", nullptr, row.badgeCount));
        if (row.isPinned)
            parts.append(tr("Pinned"));
        return parts.join(QStringLiteral(", "));
    }
    default:
        return {};
    }
}

int OutlineListModel::itemCount(int section) const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(),
                             [section](const OutlineRow &row) { return row.isItem() && row.section == section; }));
}

void OutlineListModel::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, &OutlineListModel::ensureCurrent);
}

void OutlineListModel::ensureCurrent()
{
    // When a caller got here first, the timer still fires, finds the flag cleared and does
    // nothing.
    if (m_rebuildPending)
        rebuild();
}

void OutlineListModel::rebuild()
{
    // Cleared before building, so a change signalled during the build schedules another one.
    m_rebuildPending = false;
    // The rows shown are completed first: the builder may reuse what the
    // completer reads.
    this->rows();
    // Once AppState is gone the list becomes empty.
    QList<OutlineRow> rows = m_appState ? m_builder() : QList<OutlineRow>();
    if (m_appState && m_completer)
        m_completer(rows);
    // Sizes are compared first because std::equal reads as many of the old rows as there are new
    // ones.
    const bool sameShape = rows.size() == m_rows.size()
                           && std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(), [](const OutlineRow &a, const OutlineRow &b) {
                                  // A line appearing or going changes the row's height.
                                  return a.kind == b.kind && a.id == b.id && a.depth == b.depth && a.section == b.section
                                         && a.detail.isEmpty() == b.detail.isEmpty();
                              });
    // A reset loses a view's selection and current row, so it is kept for changes of shape.
    if (!sameShape) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    } else if (rows != m_rows) {
        // Two empty lists are equal, so there is at least one row here and the last index is
        // valid.
        m_rows = std::move(rows);
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
    }
    emit rebuilt();
}
