#pragma once

#include <QString>

// A write into a project folder whose path a link carries outside the
// project is refused (see ProjectLibraryController::staysInsideProject), and
// the user is told: once per file while the app runs, since every later save
// of that file is refused the same way and an alert per save would bury them.
namespace RefusedProjectWrite {

inline constexpr auto alertTitle = "Not Saved";

// Whether `path` stays inside the project. When it does not, an alert naming
// `what` ("The workspace layout") and the file follows the current event,
// never inside the save itself. Main thread.
bool allowed(const QString &projectRootURL, const QString &path, const QString &what);

} // namespace RefusedProjectWrite
