/*
 * Holds its own list of the app state's projects and offers it as rows, with row 0 set aside for
 * the new-project tile. A project's row is therefore its list position plus one, a shift that
 * data, project and indexOfProject must all apply alike. projectsChanged replaces the list inside
 * a model reset, so indexes taken earlier are not to be used after it, while the highlighted id is
 * held apart and outlasts the reload.
 */
#include "ProjectTileModel.h"

#include "State/Workspace/AppState.h"

ProjectTileModel::ProjectTileModel(AppState *appState, QObject *parent)
    : QAbstractListModel(parent), m_appState(appState), m_projects(appState->projects())
{
    connect(appState, &AppState::projectsChanged, this, &ProjectTileModel::reload);
}

int ProjectTileModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_projects.size()) + 1;
}

QVariant ProjectTileModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (index.row() == 0) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return tr("New Project");
        case IsNewProjectTileRole:
            return true;
        case HighlightedRole:
            return false;
        default:
            return {};
        }
    }
    const QuillProjectRecord &project = m_projects.at(index.row() - 1);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return project.titleForDisplay();
    case IsNewProjectTileRole:
        return false;
    case ProjectIDRole:
        return project.id;
    case IconNameRole:
        return project.iconName ? QVariant(*project.iconName) : QVariant();
    case HighlightedRole:
        // With no highlighted id set, the empty optional equals no project's id.
        return m_highlightedProjectID == project.id;
    default:
        return {};
    }
}

void ProjectTileModel::setHighlightedProjectID(const std::optional<QUuid> &id)
{
    if (m_highlightedProjectID == id)
        return;
    m_highlightedProjectID = id;
    // One range covers both the tile losing the highlight and the one gaining it, rows 1 to 3 for
    // three projects. Without projects there is no row 1 to name.
    if (!m_projects.isEmpty())
        emit dataChanged(index(1), index(rowCount() - 1), {HighlightedRole});
}

std::optional<QuillProjectRecord> ProjectTileModel::project(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() < 1 || index.row() > m_projects.size())
        return std::nullopt;
    return m_projects.at(index.row() - 1);
}

QModelIndex ProjectTileModel::indexOfProject(const QUuid &id) const
{
    for (qsizetype row = 0; row < m_projects.size(); ++row) {
        if (m_projects.at(row).id == id)
            return index(static_cast<int>(row) + 1);
    }
    return {};
}

void ProjectTileModel::reload()
{
    beginResetModel();
    // The pointer turns null once the app state is destroyed, and the list is then emptied.
    m_projects = m_appState ? m_appState->projects() : QList<QuillProjectRecord>();
    endResetModel();
}
