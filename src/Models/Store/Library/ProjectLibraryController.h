#pragma once

#include "DamagedProjectFolder.h"
#include "QuillProjectRecord.h"

#include "Platform/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The layout of the project library on disk: the library root in the user's
// Documents folder, one folder per project with a manifest and a hidden data
// folder. Every per-project file is placed relative to projectDataDirectoryURL().
// Earlier names ("Quillbook", ".quillbook") are read, and kept up to date,
// wherever they are the ones that exist. All paths are local file paths.
namespace ProjectLibraryController {

inline constexpr auto dataFolderName = ".quillstead";
inline constexpr auto earlierDataFolderName = ".quillbook";
inline constexpr auto visibleManifestName = "quillstead-project.json";
inline constexpr auto earlierVisibleManifestName = "quillbook-project.json";
// Looked for in this order.
inline constexpr const char *manifestNames[] = {".quillstead-project.json", ".quillbook-project.json",
                                                "quillstead-project.json", "quillbook-project.json"};
// A manifest is a few hundred bytes, more only with a rich title that holds
// pictures: anything larger is not one and is not read.
inline constexpr qint64 maxManifestBytes = 16 * 1024 * 1024;

struct ProjectListing {
    QList<QuillProjectRecord> projects;
    // In discovery order.
    QList<DamagedProjectFolder> damaged;
};

QString projectsDirectoryURL();
QString legacyProjectsDirectoryURL();
// The library root, then the earlier root when it exists and is another folder.
QStringList readableProjectsDirectoryURLs();
Status ensureProjectsDirectoryExists();

// Existence is checked; nothing is created.
QString projectDataDirectoryURL(const QString &projectRootURL);
// The data folder, created when missing, but only inside a project folder
// that exists: writing must not bring back a project that was moved away.
Result<QString> ensureProjectDataDirectory(const QString &projectRootURL);
QString manifestURL(const QString &projectRootURL);
QString visibleManifestURL(const QString &projectRootURL);
// Whether `path`, once every link on the way is resolved, lies inside the
// project's folder. A path not made yet is judged by its deepest existing
// folder; a dangling link never passes. Every write into the hidden data
// folder asks first: a "history" or "assets" that is a link (a project copied
// from elsewhere) must not carry files out of the project.
bool staysInsideProject(const QString &projectRootURL, const QString &path);

// The project folders of every readable root in listing order, unsorted and
// not de-duplicated. A folder counts when it holds any of the manifest names.
QStringList projectRootURLsWithManifests();
// Every project whose manifest reads, in the project ordering. A folder, and
// a notebook store, is listed once however many entries lead to it (the
// user's own path kept: a plain folder before a link or a bind mount, the
// open project's, the one made first), and a link only when it leads out of
// the projects folder; the other entries are damaged, with why.
// Folders that share a manifest id (a copied project folder, told apart by
// device and inode, not path) get ids of their own first:
// every folder but one gets a new id written to its manifest. The one kept is
// the folder at `keptRootURL` (the open project's) when it is among them,
// else the one made first, else the first found.
QList<QuillProjectRecord> loadProjects(const std::optional<QString> &keptRootURL = std::nullopt);
// The same, with the folders whose manifest does not read or that are not listed.
ProjectListing loadProjectListing(const std::optional<QString> &keptRootURL = std::nullopt);

// The folder is named after the project (made safe as one path component,
// made unique in the library root); the manifest's dates are whole seconds.
Result<QuillProjectRecord> createProject(const QString &name, const std::optional<QString> &iconName);
// Writes the manifest, then refreshes the visible copy (best effort).
Status saveManifest(const QuillProjectRecord &project);
// The caller closes the project's store first. Returns the folder's path in the Trash.
Result<std::optional<QString>> moveProjectToTrash(const QuillProjectRecord &project);

// Most recently changed first; equal times by the localised case-insensitive
// order of titleForDisplay(); otherwise discovery order (stable).
QList<QuillProjectRecord> sortProjects(QList<QuillProjectRecord> projects);

} // namespace ProjectLibraryController
