#pragma once

#include "Platform/Result.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// The per-project workspace state, file "workspace-state.json" in the
// project's data folder. These are the fields at the head of the record:
// the binder selection and the notes shown in the side panes.
struct ProjectWorkspaceState {
    std::optional<QUuid> selectedFolderID;
    std::optional<QUuid> selectedNoteID;
    std::optional<QUuid> binderPaneNoteID;
    std::optional<QUuid> inspectorPaneNoteID;
    bool selectedProjectRoot = true;

    static constexpr auto fileName = "workspace-state.json";

    bool operator==(const ProjectWorkspaceState &other) const = default;

    // A missing or null optional is absent; a missing "selectedProjectRoot"
    // or a value of the wrong type fails the whole state.
    static Result<ProjectWorkspaceState> fromJson(const QJsonObject &object);
    // The state in a project's data folder; absent when the file is missing,
    // unreadable or does not decode.
    static std::optional<ProjectWorkspaceState> read(const QString &projectDataDirectory);
};
