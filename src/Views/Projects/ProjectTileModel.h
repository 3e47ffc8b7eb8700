#pragma once

#include "Models/Store/Library/QuillProjectRecord.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QUuid>

#include <optional>

class AppState;

// The projects browser's grid: the new-project tile first, then one tile per
// project of the library in the workspace store's order.
class ProjectTileModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IsNewProjectTileRole = Qt::UserRole + 1,
        ProjectIDRole,
        IconNameRole, // the stored icon string, or an invalid variant
        HighlightedRole,
    };

    explicit ProjectTileModel(AppState *appState, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The tile drawn highlighted.
    std::optional<QUuid> highlightedProjectID() const { return m_highlightedProjectID; }
    void setHighlightedProjectID(const std::optional<QUuid> &id);

    std::optional<QuillProjectRecord> project(const QModelIndex &index) const;
    QModelIndex indexOfProject(const QUuid &id) const;

private:
    void reload();

    QPointer<AppState> m_appState;
    QList<QuillProjectRecord> m_projects;
    std::optional<QUuid> m_highlightedProjectID;
};
