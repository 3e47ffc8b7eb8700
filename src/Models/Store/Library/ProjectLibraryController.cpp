#include "ProjectLibraryController.h"

#include "CopiedProjectIDMoves.h"

#include "Models/Store/PersistenceController.h"

#include "Platform/AtomicFile.h"
#include "Platform/BoundedFileRead.h"
#include "Platform/Diagnostics.h"
#include "Platform/FileLocations.h"
#include "Platform/UuidKey.h"

#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>

namespace ProjectLibraryController {

namespace {

constexpr qsizetype maxFolderNameBytes = 255;

QString untitledName()
{
    return QStringLiteral("Untitled Project");
}

// Any item, a dangling symbolic link included.
bool itemExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString standardized(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// What a folder is, whichever path leads to it: its device and inode, links
// followed. A folder reached through a link, a bind mount or the earlier root
// has one identity, however its paths differ.
using FolderIdentity = std::pair<quint64, quint64>;

std::optional<FolderIdentity> identityOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FolderIdentity{quint64(info.st_dev), quint64(info.st_ino)};
}

bool isSameFolder(const QString &a, const QString &b)
{
    const std::optional<FolderIdentity> first = identityOf(a);
    const std::optional<FolderIdentity> second = identityOf(b);
    if (first && second)
        return *first == *second;
    return standardized(a) == standardized(b);
}

// The longest prefix of whole code points that fits in `maxBytes` of UTF-8.
QString fittedToBytes(const QString &text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const qsizetype size = text.mid(end, units).toUtf8().size();
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        end += units;
    }
    return text.left(end);
}

QStringList projectRootURLsDiscoveredFromManifests(const QString &root)
{
    const QDir dir(root);
    if (!dir.exists())
        return {};
    QStringList found;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (!entry.isDir())
            continue;
        const QDir folder(entry.absoluteFilePath());
        const bool hasManifest = std::any_of(std::begin(manifestNames), std::end(manifestNames), [&](const char *name) {
            return itemExists(folder.filePath(QLatin1String(name)));
        });
        if (hasManifest)
            found.append(entry.absoluteFilePath());
    }
    return found;
}

QString sanitizedFolderName(const QString &name);

// A project folder found in a library root: what it is and what its store
// is, whichever paths lead to them.
struct FolderCandidate {
    QString path;
    bool link = false;
    FolderIdentity folder;
    // Its notebook store's file, when it has one.
    std::optional<FolderIdentity> store;
};

// Whether `path` is where a file system, or a bind mount, is mounted.
bool isMountRoot(const QString &path)
{
    // Not named by every C library yet; the kernel's value since Linux 5.8.
    constexpr quint64 mountRootAttribute = 0x2000;
    const QByteArray encoded = QFile::encodeName(path);
    struct statx info {};
    if (::statx(AT_FDCWD, encoded.constData(), 0, STATX_INO, &info) == 0 && (info.stx_attributes_mask & mountRootAttribute))
        return info.stx_attributes & mountRootAttribute;
    // An older kernel: only a mount of another file system shows, by its device.
    const std::optional<FolderIdentity> own = identityOf(path);
    const std::optional<FolderIdentity> parent = identityOf(QFileInfo(path).absolutePath());
    return own && parent && own->first != parent->first;
}

// Whether the folder is named after its project, as the library names it.
bool isNamedAfterItsProject(const QString &folder)
{
    const auto data = BoundedFileRead::read(manifestURL(folder), maxManifestBytes);
    const auto manifest = data ? QuillProjectManifest::decode(*data) : Result<QuillProjectManifest>(Error{});
    return manifest && sanitizedFolderName(manifest->name) == QFileInfo(folder).fileName();
}

// Of several ways to one folder or one store, the one kept comes first: a
// plain folder before a link; one that is no mount point before a bind
// mount of it; the open project's; the one made first (a copy is made
// later); one named after its project; then by path, whatever order the
// folder lists in.
void orderByOwnPath(QList<FolderCandidate> &candidates, const std::optional<QString> &keptRootURL)
{
    using Key = std::tuple<bool, bool, bool, qint64, bool, QString>;
    QList<std::pair<Key, FolderCandidate>> keyed;
    for (FolderCandidate &candidate : candidates) {
        const QFileInfo info(candidate.path);
        const QDateTime birth = info.birthTime();
        keyed.append({Key{candidate.link, isMountRoot(candidate.path),
                          !(keptRootURL && standardized(*keptRootURL) == standardized(candidate.path)),
                          birth.isValid() ? birth.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max(),
                          !isNamedAfterItsProject(candidate.path), candidate.path},
                      std::move(candidate)});
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    candidates.clear();
    for (auto &entry : keyed)
        candidates.append(std::move(entry.second));
}

// A second way to a folder listed already would show its project twice, and
// the library would take one for a copy and give the project a new id
// through it. Two folders whose store is one file (a copy made with hard
// links, or a data folder bound to another's) would each take the other's
// notes. So each folder and each store is listed once, by the path
// orderByOwnPath() puts first; a link is listed as itself only when it
// leads out of the projects folder. The others are listed as damaged, with
// why, and nothing is written to them.
QStringList foldersListedOnce(const QStringList &folders, QList<DamagedProjectFolder> &damaged,
                              const std::optional<QString> &keptRootURL)
{
    QStringList roots;
    for (const QString &root : readableProjectsDirectoryURLs()) {
        if (const QString canonical = QFileInfo(root).canonicalFilePath(); !canonical.isEmpty())
            roots.append(canonical);
    }
    QHash<QString, QString> problems;
    QList<FolderCandidate> candidates;
    std::map<FolderIdentity, int> folderUses;
    std::map<FolderIdentity, int> storeUses;
    for (const QString &folder : folders) {
        const QFileInfo info(folder);
        if (info.isSymLink()) {
            const QString target = info.canonicalFilePath();
            const auto inside = std::find_if(roots.cbegin(), roots.cend(), [&target](const QString &root) {
                return target == root || target.startsWith(root + QLatin1Char('/'));
            });
            if (inside != roots.cend()) {
                problems.insert(folder, QStringLiteral("It is a link to “%1”, inside the projects folder, so it isn't "
                                                       "shown as a project of its own.")
                                            .arg(QDir(*inside).relativeFilePath(target)));
                continue;
            }
        }
        const std::optional<FolderIdentity> identity = identityOf(folder);
        if (!identity) {
            problems.insert(folder, QStringLiteral("Its folder can't be read."));
            continue;
        }
        const std::optional<FolderIdentity> store =
            identityOf(PersistenceController::storeURLIn(projectDataDirectoryURL(folder)));
        candidates.append({folder, info.isSymLink(), *identity, store});
        ++folderUses[*identity];
        if (store)
            ++storeUses[*store];
    }

    // Only folders that share their folder or their store are compared.
    QList<FolderCandidate> sharing;
    for (const FolderCandidate &candidate : std::as_const(candidates)) {
        if (folderUses[candidate.folder] > 1 || (candidate.store && storeUses[*candidate.store] > 1))
            sharing.append(candidate);
    }
    orderByOwnPath(sharing, keptRootURL);
    std::map<FolderIdentity, QString> shownFolders;
    std::map<FolderIdentity, QString> shownStores;
    for (const FolderCandidate &candidate : std::as_const(sharing)) {
        if (const auto at = shownFolders.find(candidate.folder); at != shownFolders.end()) {
            problems.insert(candidate.path, QStringLiteral("It leads to the same folder as “%1”, which is shown already.")
                                                .arg(QFileInfo(at->second).fileName()));
            continue;
        }
        if (const auto at = candidate.store ? shownStores.find(*candidate.store) : shownStores.end();
            at != shownStores.end()) {
            problems.insert(candidate.path,
                            QStringLiteral("Its notes are kept in the same store file as those of “%1”, which is shown "
                                           "already (a copy made with hard links shares its files), so it isn't shown "
                                           "as a project of its own.")
                                .arg(QFileInfo(at->second).fileName()));
            continue;
        }
        shownFolders.emplace(candidate.folder, candidate.path);
        if (candidate.store)
            shownStores.emplace(*candidate.store, candidate.path);
    }

    QStringList listed;
    for (const QString &folder : folders) {
        if (const auto problem = problems.constFind(folder); problem != problems.cend())
            damaged.append({folder, manifestURL(folder), *problem});
        else
            listed.append(folder);
    }
    return listed;
}

QString manifestReadProblem(const QString &manifest, BoundedFileRead::Failure failure)
{
    const QString name = QFileInfo(manifest).fileName();
    switch (failure) {
    case BoundedFileRead::Failure::Missing:
        return QStringLiteral("Its manifest “%1” is a link to a file that doesn't exist.").arg(name);
    case BoundedFileRead::Failure::NotRegular:
        return QStringLiteral("Its manifest “%1” isn't a file.").arg(name);
    case BoundedFileRead::Failure::TooLarge:
        return QStringLiteral("Its manifest “%1” is larger than a manifest can be.").arg(name);
    case BoundedFileRead::Failure::Unreadable:
        break;
    }
    return QStringLiteral("Its manifest “%1” can't be read.").arg(name);
}

ProjectListing decodedProjects(const QStringList &discovered, const std::optional<QString> &keptRootURL)
{
    ProjectListing listing;
    for (const QString &folder : foldersListedOnce(discovered, listing.damaged, keptRootURL)) {
        if (!QFileInfo(folder).isDir())
            continue;
        const QString manifest = manifestURL(folder);
        const auto data = BoundedFileRead::read(manifest, maxManifestBytes);
        if (!data) {
            listing.damaged.append({folder, manifest, manifestReadProblem(manifest, data.error().failure)});
            continue;
        }
        const auto decoded = QuillProjectManifest::decode(*data);
        if (!decoded) {
            listing.damaged.append({folder, manifest, decoded.errorMessage()});
            continue;
        }
        listing.projects.append(QuillProjectRecord::fromManifest(*decoded, folder));
    }
    return listing;
}

// A project folder copied in the file manager keeps its manifest's id, and
// two tiles would then act on one folder. Of the folders sharing an id, the
// open project's keeps it, else the one made first (a copy is made later),
// else the first found; each other one gets a new id (CopiedProjectIDMoves).
// One that cannot be given it yet is left out of the list rather than shown
// under an id that is not its own. Folders are told apart by what they are,
// not by their paths: one folder is never taken for its own copy.
QList<QuillProjectRecord> withDistinctIDs(QList<QuillProjectRecord> projects, const std::optional<QString> &keptRootURL)
{
    // Its manifest may already hold the new id while the store's commit is still to come.
    const CopiedProjectIDMoves &moves = CopiedProjectIDMoves::instance();
    projects.removeIf([&moves](const QuillProjectRecord &project) { return moves.isUnderWay(project.rootURL); });
    const auto isKept = [&keptRootURL](const QString &rootURL) { return keptRootURL && isSameFolder(rootURL, *keptRootURL); };
    QHash<UuidKey, qsizetype> keeper;
    for (qsizetype i = 0; i < projects.size(); ++i) {
        const auto found = keeper.constFind(projects.at(i).id);
        if (found == keeper.cend()) {
            keeper.insert(projects.at(i).id, i);
            continue;
        }
        const QString &candidate = projects.at(i).rootURL;
        const QString &current = projects.at(*found).rootURL;
        if (isKept(current))
            continue;
        const QDateTime candidateBirth = QFileInfo(candidate).birthTime();
        const QDateTime currentBirth = QFileInfo(current).birthTime();
        if (isKept(candidate) || (candidateBirth.isValid() && currentBirth.isValid() && candidateBirth < currentBirth))
            keeper.insert(projects.at(i).id, i);
    }

    QList<QuillProjectRecord> distinct;
    distinct.reserve(projects.size());
    for (qsizetype i = 0; i < projects.size(); ++i) {
        QuillProjectRecord project = projects.at(i);
        const qsizetype kept = keeper.value(project.id);
        if (kept != i && !isSameFolder(projects.at(kept).rootURL, project.rootURL)) {
            const Result<CopiedProjectIDMoves::Start> given = CopiedProjectIDMoves::instance().start(project);
            if (!given)
                Diagnostics::printLine(QStringLiteral("Quillstead project manifest error: ") + given.errorMessage());
            if (!given || *given == CopiedProjectIDMoves::Start::underWay)
                continue;
        }
        distinct.append(std::move(project));
    }
    return distinct;
}

// A project name made safe as one folder name: "/" and ":" become "-",
// control characters and leading dots go (so "." and ".." cannot name the
// parent or the library itself), and the result fits a file name's 255 bytes.
QString sanitizedFolderName(const QString &name)
{
    QString result;
    result.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char(':'))
            result.append(QLatin1Char('-'));
        else if (c.category() != QChar::Other_Control)
            result.append(c);
    }
    result = result.trimmed();
    while (result.startsWith(QLatin1Char('.')))
        result = result.mid(1).trimmed();
    if (result.isEmpty())
        return untitledName();
    return fittedToBytes(result, maxFolderNameBytes);
}

QString uniqueProjectRootURL(const QString &name)
{
    const QDir root(projectsDirectoryURL());
    const QString base = sanitizedFolderName(name);
    QString candidate = base;
    for (int n = 2; itemExists(root.filePath(candidate)); ++n) {
        const QString suffix = QStringLiteral(" %1").arg(n);
        candidate = fittedToBytes(base, maxFolderNameBytes - suffix.toUtf8().size()) + suffix;
    }
    return root.filePath(candidate);
}

} // namespace

QString projectsDirectoryURL()
{
    return QDir(FileLocations::documentsDirectory()).filePath(QStringLiteral("Quillstead"));
}

QString legacyProjectsDirectoryURL()
{
    return QDir(FileLocations::documentsDirectory()).filePath(QStringLiteral("Quillbook"));
}

QStringList readableProjectsDirectoryURLs()
{
    QStringList roots{projectsDirectoryURL()};
    const QString earlier = legacyProjectsDirectoryURL();
    if (itemExists(earlier) && !isSameFolder(earlier, roots.first()))
        roots.append(earlier);
    return roots;
}

Status ensureProjectsDirectoryExists()
{
    const QString root = projectsDirectoryURL();
    if (!QDir().mkpath(root))
        return Error{QStringLiteral("The folder “%1” couldn't be created.").arg(QFileInfo(root).fileName())};
    return {};
}

namespace {

// `path` with every link resolved: its deepest existing part made canonical,
// followed by the parts not made yet. Empty for a dangling link.
QString resolvedPath(const QString &path)
{
    QFileInfo existing(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QString rest;
    while (!existing.exists() && !existing.isSymLink()) {
        const QString parent = existing.absolutePath();
        if (parent == existing.absoluteFilePath())
            return {};
        rest.prepend(QLatin1Char('/') + existing.fileName());
        existing = QFileInfo(parent);
    }
    const QString resolved = existing.canonicalFilePath();
    return resolved.isEmpty() ? QString() : resolved + rest;
}

} // namespace

bool staysInsideProject(const QString &projectRootURL, const QString &path)
{
    const QString root = resolvedPath(projectRootURL);
    const QString resolved = resolvedPath(path);
    return !root.isEmpty() && !resolved.isEmpty() && resolved.startsWith(root + QLatin1Char('/'));
}

QString projectDataDirectoryURL(const QString &projectRootURL)
{
    const QDir folder(projectRootURL);
    for (const char *name : {dataFolderName, earlierDataFolderName}) {
        const QString candidate = folder.filePath(QLatin1String(name));
        if (itemExists(candidate))
            return candidate;
    }
    return folder.filePath(QLatin1String(dataFolderName));
}

Result<QString> ensureProjectDataDirectory(const QString &projectRootURL)
{
    if (!QFileInfo(projectRootURL).isDir())
        return Error{QStringLiteral("The project folder doesn't exist.")};
    const QString dataDirectory = projectDataDirectoryURL(projectRootURL);
    if (!QFileInfo(dataDirectory).isDir() && !QDir(projectRootURL).mkdir(QFileInfo(dataDirectory).fileName()))
        return Error{QStringLiteral("The project's data folder couldn't be created.")};
    return dataDirectory;
}

QString manifestURL(const QString &projectRootURL)
{
    const QDir folder(projectRootURL);
    for (const char *name : manifestNames) {
        const QString candidate = folder.filePath(QLatin1String(name));
        if (itemExists(candidate))
            return candidate;
    }
    return folder.filePath(QLatin1String(visibleManifestName));
}

QString visibleManifestURL(const QString &projectRootURL)
{
    const QDir folder(projectRootURL);
    const bool earlier = itemExists(folder.filePath(QLatin1String(manifestNames[1])))
        || itemExists(folder.filePath(QLatin1String(earlierVisibleManifestName)));
    return folder.filePath(QLatin1String(earlier ? earlierVisibleManifestName : visibleManifestName));
}

QStringList projectRootURLsWithManifests()
{
    // A library root that cannot be made simply contributes nothing.
    (void)ensureProjectsDirectoryExists();
    QStringList folders;
    for (const QString &root : readableProjectsDirectoryURLs())
        folders += projectRootURLsDiscoveredFromManifests(root);
    return folders;
}

QList<QuillProjectRecord> loadProjects(const std::optional<QString> &keptRootURL)
{
    return loadProjectListing(keptRootURL).projects;
}

ProjectListing loadProjectListing(const std::optional<QString> &keptRootURL)
{
    ProjectListing listing = decodedProjects(projectRootURLsWithManifests(), keptRootURL);
    listing.projects = sortProjects(withDistinctIDs(std::move(listing.projects), keptRootURL));
    return listing;
}

Result<QuillProjectRecord> createProject(const QString &name, const std::optional<QString> &iconName)
{
    if (Status root = ensureProjectsDirectoryExists(); !root)
        return root.error();
    QString projectName = name.trimmed();
    if (projectName.isEmpty())
        projectName = untitledName();

    const QString folder = uniqueProjectRootURL(projectName);
    const QString folderName = QFileInfo(folder).fileName();
    QDir root(projectsDirectoryURL());
    const Error outside{QStringLiteral("The project folder would lie outside the project library.")};
    if (standardized(QFileInfo(folder).absolutePath()) != standardized(root.absolutePath()) || folderName.isEmpty())
        return outside;
    if (!root.mkdir(folderName))
        return Error{QStringLiteral("The project folder couldn't be created.")};
    // The folder must really sit in the library, not behind a link planted under its name.
    if (QFileInfo(QFileInfo(folder).canonicalFilePath()).canonicalPath() != QFileInfo(root.absolutePath()).canonicalFilePath())
        return outside;
    if (!QDir().mkpath(projectDataDirectoryURL(folder)))
        return Error{QStringLiteral("The project's data folder couldn't be created.")};

    // Whole seconds, as the manifest stores them, so a reload gives an equal record.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    QuillProjectManifest manifest{QUuid::createUuid(), projectName, now, now, iconName, std::nullopt};
    const QuillProjectRecord project = QuillProjectRecord::fromManifest(manifest, folder);
    if (Status saved = saveManifest(project); !saved)
        return saved.error();
    return project;
}

Status saveManifest(const QuillProjectRecord &project)
{
    if (Status root = ensureProjectsDirectoryExists(); !root)
        return root;
    // Writing must not bring back the folder of a project that was moved away.
    if (!QFileInfo(project.rootURL).isDir())
        return Error{QStringLiteral("The project folder doesn't exist.")};
    const QByteArray bytes = project.manifest().encoded();
    const QString manifest = manifestURL(project.rootURL);
    if (Status written = AtomicFile::write(manifest, bytes, project.rootURL); !written)
        return written;
    // The visible copy is a convenience; failing to refresh it is not an
    // error. Usually it is the same file, and every note save lands here.
    if (const QString visible = visibleManifestURL(project.rootURL); standardized(visible) != standardized(manifest))
        (void)AtomicFile::write(visible, bytes, project.rootURL);
    return {};
}

Result<std::optional<QString>> moveProjectToTrash(const QuillProjectRecord &project)
{
    const auto trashed = FileLocations::moveToTrash(project.rootURL);
    if (!trashed)
        return Error{QStringLiteral("The project couldn't be moved to the Trash.")};
    return std::optional<QString>(*trashed);
}

QList<QuillProjectRecord> sortProjects(QList<QuillProjectRecord> projects)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(projects.begin(), projects.end(), [&collator](const QuillProjectRecord &a, const QuillProjectRecord &b) {
        if (a.updatedAt != b.updatedAt)
            return a.updatedAt > b.updatedAt;
        return collator.compare(a.titleForDisplay(), b.titleForDisplay()) < 0;
    });
    return projects;
}

} // namespace ProjectLibraryController
