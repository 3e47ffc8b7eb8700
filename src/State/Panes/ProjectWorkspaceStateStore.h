#pragma once

#include "Platform/Result.h"

#include <QString>

struct ProjectWorkspaceState;

// Writes a project's workspace state file.
namespace ProjectWorkspaceStateStore {

// Pretty-printed JSON with sorted keys, written atomically into the project's
// data folder (created first, but never the project folder itself). On any
// failure the previous file stays, and the next save writes again.
Status save(const ProjectWorkspaceState &state, const QString &projectRootURL);

} // namespace ProjectWorkspaceStateStore
