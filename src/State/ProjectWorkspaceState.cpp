/*
 * Decodes a project's workspace state from its JSON file. fromJson reports why an object was
 * refused, while read turns every failure, from opening the file to decoding a field, into an
 * absent state.
 */
#include "ProjectWorkspaceState.h"

#include "Models/RecordJsonReader.h"

#include "Platform/JsonCodec.h"

#include <QDir>
#include <QFile>

Result<ProjectWorkspaceState> ProjectWorkspaceState::fromJson(const QJsonObject &object)
{
    RecordJsonReader reader(object, QStringLiteral("workspace state"));
    ProjectWorkspaceState state;
    state.selectedFolderID = reader.optionalUuid(QStringLiteral("selectedFolderID"));
    state.selectedNoteID = reader.optionalUuid(QStringLiteral("selectedNoteID"));
    state.binderPaneNoteID = reader.optionalUuid(QStringLiteral("binderPaneNoteID"));
    state.inspectorPaneNoteID = reader.optionalUuid(QStringLiteral("inspectorPaneNoteID"));
    state.selectedProjectRoot = reader.requiredBool(QStringLiteral("selectedProjectRoot"));
    // Asked once after all the fields, so a partly filled state is never returned.
    if (!reader.ok())
        return reader.error();
    return state;
}

std::optional<ProjectWorkspaceState> ProjectWorkspaceState::read(const QString &projectDataDirectory)
{
    QFile file(QDir(projectDataDirectory).filePath(QLatin1String(fileName)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<QJsonObject> object = JsonCodec::parseObject(file.readAll());
    if (!object)
        return std::nullopt;
    // The error is dropped here, so callers cannot tell a damaged file from a missing one.
    return fromJson(*object).toOptional();
}
