#pragma once

#include <QString>

struct ProjectWorkspaceState;

// Writes a project's workspace state file.
namespace ProjectWorkspaceStateStore {

// Pretty-printed JSON with sorted keys, written atomically into the project's
// data folder (created first). Every failure is dropped: the previous file
// stays, and the next save writes again.
void save(const ProjectWorkspaceState &state, const QString &projectRootURL);

} // namespace ProjectWorkspaceStateStore
