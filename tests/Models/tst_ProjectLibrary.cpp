/*
 * Exercises the project library on a real Documents folder: creating, listing, sorting, rewriting
 * and trashing projects, and decoding their manifests. Tests either let the library make a folder
 * or lay one out by hand with the small helpers, then compare the returned records with the bytes
 * found on disk. The two project roots are the state the tests share, so init() empties both
 * before each test and each data row. Links, hard links and a bind mount are real ones, because
 * the listing has to tell folders apart by what they lead to.
 */
#include "support/HardLinkedCopy.h"
#include "support/TestEnvironment.h"

#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "Models/Store/Library/QuillsteadLaunchDestination.h"

#include "Platform/JsonCodec.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace PLC = ProjectLibraryController;

namespace {

// True only when the file opened and took the full length. The result of making the parent folders
// is not checked, as a failure there shows up when the open fails.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile does not create missing folders, so without this a manifest could not be written into
    // a project folder that does not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that is missing or cannot be opened gives an empty array, the same as an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each call makes a new id, so two calls with one name describe two different projects. A test
// that needs copies sharing an id has to reuse one returned manifest. The creation time is set one
// day before the update time.
QuillProjectManifest manifestNamed(const QString &name, const QDateTime &updated)
{
    return {QUuid::createUuid(), name, updated.addDays(-1), updated, std::nullopt, std::nullopt};
}

// A project folder written by hand, with its manifest under `manifestName`.
QString placeProject(const QString &root, const QString &folder, const QuillProjectManifest &manifest,
                     const QString &manifestName = QStringLiteral("quillstead-project.json"))
{
    const QString path = root + '/' + folder;
    // The write adds to whatever the folder already holds, so calling this twice for one folder
    // with different manifest names leaves both manifests side by side.
    writeFile(path + '/' + manifestName, manifest.encoded());
    return path;
}

// Exists in memory only: nothing is created at the path. Only the hour varies in the update time,
// so a sorting test picks the order by hour and makes a tie by repeating it. The hour must be 0 to
// 23 for a valid time.
QuillProjectRecord record(const QString &name, int hour, std::optional<QByteArray> titleRTF = std::nullopt)
{
    return {QUuid::createUuid(), name, {}, QDateTime(QDate(2024, 5, 1), QTime(hour, 0), Qt::UTC),
            QStringLiteral("/p/") + name, std::nullopt, titleRTF};
}

// Keeps the order of the records, so comparing the result checks sorting as well as membership.
QStringList names(const QList<QuillProjectRecord> &projects)
{
    QStringList list;
    for (const auto &project : projects)
        list.append(project.name);
    return list;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot it is named after, which then runs once per row.
class ProjectLibraryTest : public QObject {
    Q_OBJECT
private slots:
    // Called by Qt Test before each test function and each row, so a test may count projects from
    // zero but must create the roots it writes into.
    void init()
    {
        QDir(PLC::projectsDirectoryURL()).removeRecursively();
        // An earlier root that is a link goes as a link.
        QFile::remove(PLC::legacyProjectsDirectoryURL());
        // QFile::remove leaves a real directory in place, so that case is handled here. Once a
        // link has been removed above, there is nothing left for this to do.
        QDir(PLC::legacyProjectsDirectoryURL()).removeRecursively();
    }

    void rootsLiveInDocuments()
    {
        const QString documents = TestEnvironment::instance().documents();
        QCOMPARE(PLC::projectsDirectoryURL(), documents + "/Quillstead");
        // The current root is reported although init() has just removed it, while the earlier root
        // appears only after it exists on disk.
        QCOMPARE(PLC::readableProjectsDirectoryURLs(), QStringList{documents + "/Quillstead"});
        QDir().mkpath(documents + "/Quillbook");
        QCOMPARE(PLC::readableProjectsDirectoryURLs(), (QStringList{documents + "/Quillstead", documents + "/Quillbook"}));
        QVERIFY(PLC::loadProjects().isEmpty());
        // Nothing in this test creates the current root, so it must exist by now as a result of
        // the library calls alone.
        QVERIFY(QFileInfo(PLC::projectsDirectoryURL()).isDir());
    }

    void createdProjectsGetSafeUniqueFolders()
    {
        // Outer blanks are trimmed from the name, but its slash and colon stay. Only the folder
        // name replaces them, giving “Plans-Q1- Ideas”, so the title a user typed does not depend
        // on what a file name may hold.
        const auto first = PLC::createProject(QStringLiteral("  Plans/Q1: Ideas  "), std::nullopt);
        QVERIFY2(first.ok(), qPrintable(first.errorMessage()));
        QCOMPARE(first->name, QStringLiteral("Plans/Q1: Ideas"));
        QCOMPARE(QFileInfo(first->rootURL).fileName(), QStringLiteral("Plans-Q1- Ideas"));
        QVERIFY(QFileInfo(first->rootURL + "/.quillstead").isDir());
        QCOMPARE(first->createdAt, first->updatedAt);

        const QByteArray manifest = readFile(first->rootURL + "/quillstead-project.json");
        const QJsonObject json = JsonCodec::parseObject(manifest).value();
        // An icon or rich title that was not given leaves no key behind. QJsonObject returns its
        // keys sorted, so this says nothing about their order in the file; the byte positions
        // compared next do.
        QCOMPARE(json.keys(), (QStringList{"createdAt", "id", "name", "updatedAt"}));
        QVERIFY(manifest.indexOf("\"createdAt\"") < manifest.indexOf("\"id\""));
        // Dates are written in UTC to the whole second, with a four-digit year and no fraction.
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$").match(json.value("createdAt").toString()).hasMatch());

        // Both names collide with the first folder once made safe. Numbering starts at 2 and moves
        // on to the next free number.
        const auto second = PLC::createProject(QStringLiteral("Plans/Q1: Ideas"), QStringLiteral("sf:star"));
        const auto third = PLC::createProject(QStringLiteral("Plans/Q1: Ideas"), std::nullopt);
        QCOMPARE(QFileInfo(second->rootURL).fileName(), QStringLiteral("Plans-Q1- Ideas 2"));
        QCOMPARE(QFileInfo(third->rootURL).fileName(), QStringLiteral("Plans-Q1- Ideas 3"));
        QCOMPARE(JsonCodec::parseObject(readFile(second->rootURL + "/quillstead-project.json"))->value("iconName").toString(),
                 QStringLiteral("sf:star"));

        const QList<QuillProjectRecord> listed = PLC::loadProjects();
        QCOMPARE(listed.size(), 3);
        // Compares the record returned by createProject with the one read back, so creation may
        // not return anything that the manifest fails to preserve.
        QVERIFY(listed.contains(first.value()));
    }

    // The name column is what the manifest keeps and the folder column is what reaches the disk.
    // Only a blank request changes the name itself.
    void hostileNames_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::newRow("empty") << "" << "Untitled Project" << "Untitled Project";
        QTest::newRow("blank") << " \t\n " << "Untitled Project" << "Untitled Project";
        // Each of the four separators becomes one dash. The request is not blank, so the name is
        // kept as typed.
        QTest::newRow("separators only") << "/:/:" << "/:/:" << "----";
        // Leading dots are dropped from folder names. Here that leaves nothing, so the folder
        // falls back to the default while the name stays a dot.
        QTest::newRow("dot") << "." << "." << "Untitled Project";
        QTest::newRow("dot dot") << ".." << ".." << "Untitled Project";
        // The two leading dots go and both slashes become dashes. The inner dots may stay, since
        // without slashes around them they no longer form a path step.
        QTest::newRow("climbing") << "../../etc" << "../../etc" << "-..-etc";
        QTest::newRow("hidden") << ".config" << ".config" << "config";
        // Leading dots and blanks are dropped in any mixture up to the first other character, not
        // just one run of dots.
        QTest::newRow("dots and blanks") << ". . Notes" << ". . Notes" << "Notes";
        // Control characters are removed from the folder name without a replacement, so the one
        // space left is the one that was typed.
        QTest::newRow("control characters") << "Draft\x01\x7f One" << "Draft\x01\x7f One" << "Draft One";
        QTest::newRow("embedded newline") << "Two\nLines" << "Two\nLines" << "TwoLines";
    }
    void hostileNames()
    {
        QFETCH(QString, requested);
        const auto project = PLC::createProject(requested, std::nullopt);
        QVERIFY2(project.ok(), qPrintable(project.errorMessage()));
        QTEST(project->name, "name");
        QTEST(QFileInfo(project->rootURL).fileName(), "folder");
        // The parent must be exactly the projects folder, which proves that the request neither
        // climbed out nor created a nested folder.
        QCOMPARE(QFileInfo(project->rootURL).absolutePath(), PLC::projectsDirectoryURL());
        QCOMPARE(PLC::loadProjects().size(), 1);
    }

    // The limit for a file name is 255 bytes, not characters, so the expected sizes are counted in
    // UTF-8.
    void longNamesFitAFileName()
    {
        const QString longName = QString(300, QChar(0x00E9));
        const auto first = PLC::createProject(longName, std::nullopt);
        const auto second = PLC::createProject(longName, std::nullopt);
        QVERIFY(first.ok() && second.ok());
        QCOMPARE(first->name, longName);
        // The letter takes two bytes, so 300 of them need 600. 127 letters make 254 bytes, and one
        // more would make 256.
        QCOMPARE(QFileInfo(first->rootURL).fileName().toUtf8().size(), 254);
        QVERIFY(QFileInfo(second->rootURL).fileName().endsWith(" 2"));
        // The number has to fit within the limit too, so the text is cut further to make room for
        // it rather than the suffix being cut off.
        QVERIFY(QFileInfo(second->rootURL).fileName().toUtf8().size() <= 255);
        // A four-byte character is never cut in half.
        const auto emoji = PLC::createProject(QString("x") + QString::fromUtf8("\U0001F600").repeated(70), std::nullopt);
        QVERIFY(emoji.ok());
        // The x takes one byte and each emoji four: 63 emoji give 1 + 252 = 253 bytes, and a 64th
        // would give 257. The leading x keeps the character boundaries off multiples of four.
        QCOMPARE(QFileInfo(emoji->rootURL).fileName().toUtf8().size(), 253);
    }

    void existingItemsAreNotReused()
    {
        QDir().mkpath(PLC::projectsDirectoryURL());
        QVERIFY(writeFile(PLC::projectsDirectoryURL() + "/Notes", "a plain file"));
        // The link leads to nothing, and an existence check that follows links would report the
        // name as free. It still counts as taken, hence “Links 2” below.
        QVERIFY(QFile::link(PLC::projectsDirectoryURL() + "/nowhere", PLC::projectsDirectoryURL() + "/Links"));
        QCOMPARE(QFileInfo(PLC::createProject("Notes", std::nullopt)->rootURL).fileName(), QStringLiteral("Notes 2"));
        QCOMPARE(QFileInfo(PLC::createProject("Links", std::nullopt)->rootURL).fileName(), QStringLiteral("Links 2"));
        // The file that held the name keeps its contents.
        QCOMPARE(readFile(PLC::projectsDirectoryURL() + "/Notes"), QByteArray("a plain file"));
    }

    void discovery()
    {
        const QString root = PLC::projectsDirectoryURL();
        const QString earlier = PLC::legacyProjectsDirectoryURL();
        const QDateTime t(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
        placeProject(root, "Current", manifestNamed("Current", t));
        placeProject(earlier, "Old", manifestNamed("Old", t.addSecs(60)), ".quillbook-project.json");
        // Neither a hidden folder nor a hidden manifest name keeps a project out of the list.
        placeProject(root, ".Hidden", manifestNamed("Hidden", t), ".quillstead-project.json");
        QDir().mkpath(root + "/Templates");
        QVERIFY(writeFile(root + "/Loose.json", manifestNamed("Loose", t).encoded()));
        QVERIFY(writeFile(root + "/Broken/quillstead-project.json", "{ not json"));
        // Valid JSON without a createdAt, which the manifest decoder refuses. It differs from the
        // folder above, whose manifest cannot be parsed at all.
        QVERIFY(writeFile(root + "/NoDate/quillstead-project.json",
                          R"({"id":"00000000-0000-4000-8000-000000000009","name":"n","updatedAt":"2024-05-01T10:00:00Z"})"));

        const QStringList found = PLC::projectRootURLsWithManifests();
        // The five are Current, .Hidden, Broken, NoDate and Old. This search asks only whether a
        // folder has a manifest, not whether it decodes. Templates has none, and Loose.json is not
        // a folder.
        QCOMPARE(found.size(), 5);
        QCOMPARE(found.last(), earlier + "/Old");
        // Loading also decodes, which drops Broken and NoDate. Old is 60 seconds newer and comes
        // first; Current and Hidden share a time and fall back to their titles.
        QCOMPARE(names(PLC::loadProjects()), (QStringList{"Old", "Current", "Hidden"}));
    }

    // A project folder copied in the file manager keeps its manifest's id.
    // Every copy but one gets an id of its own, written to its manifest; the
    // open project's folder keeps the id whichever copy is found first.
    void copiedProjectFoldersGetIdsOfTheirOwn()
    {
        const QString root = PLC::projectsDirectoryURL();
        const QDateTime t(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
        const QuillProjectManifest manifest = manifestNamed("Novel", t);
        const QString original = placeProject(root, "Novel", manifest);
        // Reusing the same manifest value gives both folders one id, as a copy made in a file
        // manager would.
        const QString copy = placeProject(root, "Novel copy", manifest);
        const QString other = placeProject(root, "Other", manifestNamed("Other", t));
        // Taken before the first listing, since that listing is what may write manifests.
        const QByteArray otherBytes = readFile(other + "/quillstead-project.json");

        // The open project is the copy: the first folder found gives its id up.
        const QList<QuillProjectRecord> listed = PLC::loadProjects(copy);
        QCOMPARE(listed.size(), 3);
        QHash<QString, QUuid> ids;
        for (const QuillProjectRecord &project : listed)
            ids.insert(QFileInfo(project.rootURL).fileName(), project.id);
        QCOMPARE(ids.value("Novel copy"), manifest.id);
        QVERIFY(ids.value("Novel") != manifest.id);
        // The new id must be on disk and not just in the returned record, or the next listing
        // would hand out another.
        QCOMPARE(QuillProjectManifest::decode(readFile(original + "/quillstead-project.json"))->id, ids.value("Novel"));
        // Everything else in the manifest stays; other projects are untouched.
        const auto rewritten = QuillProjectManifest::decode(readFile(original + "/quillstead-project.json"));
        QCOMPARE(rewritten->name, manifest.name);
        // Changing the id does not count as an edit. A new update time would move the project up
        // the list, which is sorted by that time.
        QCOMPARE(rewritten->updatedAt, manifest.updatedAt);
        QCOMPARE(readFile(other + "/quillstead-project.json"), otherBytes);

        // Settled: later listings keep every id.
        const QList<QuillProjectRecord> again = PLC::loadProjects();
        // No open project is named this time, yet the ids hold because they already differ. Sets
        // are compared so that the order of the listing does not matter.
        QCOMPARE(QSet<QUuid>({again.at(0).id, again.at(1).id, again.at(2).id}),
                 QSet<QUuid>(ids.cbegin(), ids.cend()));
    }

    // A second way to a folder already listed (a link beside its project, a
    // second link, an earlier root that leads to the library) once made the
    // library take the project for its own copy and give it a new id through
    // the link, at every listing. The folder is listed once and no manifest
    // is written; a link is listed as itself only when it leads out of the
    // projects folder to a folder nothing else leads to.
    void foldersReachedTwiceAreListedOnce_data()
    {
        // Selects the branch of the test that builds the folders. The other columns hold what the
        // listing must then report.
        QTest::addColumn<QString>("layout");
        // Relative to the Documents folder.
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("damaged");
        // Text that the problem of each damaged folder must contain, naming the folder that was
        // listed in its place. It plays no part in rows without damaged folders.
        QTest::addColumn<QString>("damagedSays");
        QTest::newRow("link beside its project") << "beside" << QStringList{"Quillstead/Novel"}
                                                 << QStringList{"Quillstead/Alias"} << "“Novel”, inside the projects folder";
        QTest::newRow("link to a project elsewhere") << "elsewhere" << QStringList{"Quillstead/Away"} << QStringList()
                                                     << QString();
        QTest::newRow("two links to one project elsewhere")
            << "two links" << QStringList{"Quillstead/Away"} << QStringList{"Quillstead/Away again"}
            << "the same folder as “Away”";
        QTest::newRow("earlier root a link to the library") << "earlier root" << QStringList{"Quillstead/Novel"}
                                                            << QStringList() << QString();
        QTest::newRow("link into the earlier root") << "into earlier" << QStringList{"Quillbook/Old"}
                                                    << QStringList{"Quillstead/Old"} << "“Old”, inside the projects folder";
        // A bind mount sorts first by path; the user's own folder is listed.
        QTest::newRow("bind mount beside its project") << "bind mount" << QStringList{"Quillstead/Mine"}
                                                       << QStringList{"Quillstead/Bound Project"}
                                                       << "the same folder as “Mine”";
        // New folders around the same files: one store for two projects.
        QTest::newRow("copy made with hard links") << "hard links" << QStringList{"Quillstead/Mine"}
                                                   << QStringList{"Quillstead/A copy"}
                                                   << "the same store file as those of “Mine”";
    }
    void foldersReachedTwiceAreListedOnce()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, damaged);
        QFETCH(QString, damagedSays);
        const QString documents = TestEnvironment::instance().documents();
        const QString root = PLC::projectsDirectoryURL();
        // Lies outside the projects folders, so init() does not clear it; it is removed when the
        // test returns. It has to outlive the listings, because links lead into it.
        QTemporaryDir elsewhere;
        const QDateTime t(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
        // Some layouts put only links in this root, and making a link does not create the folder
        // that holds it.
        QDir().mkpath(root);
        QStringList manifests;
        if (layout == u"beside" || layout == u"earlier root") {
            manifests.append(placeProject(root, "Novel", manifestNamed("Novel", t)) + "/quillstead-project.json");
            // Both link targets are relative, so they resolve from the folder that holds the link:
            // Alias leads to Novel beside it, and the earlier root leads to the Quillstead folder
            // beside it.
            if (layout == u"beside")
                QVERIFY(QFile::link("Novel", root + "/Alias"));
            else
                QVERIFY(QFile::link("Quillstead", PLC::legacyProjectsDirectoryURL()));
        } else if (layout == u"bind mount" || layout == u"hard links") {
            // Bound, the folder is not named after its project: the mount alone tells the two apart.
            const QString mine = placeProject(root, "Mine", manifestNamed(layout == u"bind mount" ? "Novel" : "Mine", t));
            manifests.append(mine + "/quillstead-project.json");
            // Copies made with hard links are recognised by sharing a store file, so the project
            // needs one. Writing it also creates the data folder.
            QVERIFY(writeFile(PersistenceController::storeURLIn(PLC::projectDataDirectoryURL(mine)), "notes"));
            const QString other = root + (layout == u"bind mount" ? "/Bound Project" : "/A copy");
            if (layout == u"hard links") {
                QVERIFY(copyWithHardLinks(mine, other));
                // This manifest is the same file as the first one under another path, so writing
                // through either path would show in both.
                manifests.append(other + "/quillstead-project.json");
            } else {
                // Root can bind in a mount namespace of this thread's own, which nothing else sees.
                if (::geteuid() != 0)
                    QSKIP("Bind mounts need root.");
                // The new namespace must exist before the bind mount is made. Marking the whole
                // tree private stops mounts from spreading back to the namespace it was copied
                // from, which unshare alone does not ensure where mounts are shared. A system that
                // refuses either call skips the row.
                if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                    QSKIP("No mount namespace of its own here.");
                // A bind mount needs an existing directory to cover.
                QVERIFY(QDir().mkpath(other));
                QVERIFY(::mount(QFile::encodeName(mine).constData(), QFile::encodeName(other).constData(), nullptr, MS_BIND,
                                nullptr) == 0);
            }
        } else if (layout == u"into earlier") {
            manifests.append(placeProject(PLC::legacyProjectsDirectoryURL(), "Old", manifestNamed("Old", t))
                             + "/quillstead-project.json");
            QVERIFY(QFile::link(PLC::legacyProjectsDirectoryURL() + "/Old", root + "/Old"));
        } else {
            // Serves both “elsewhere” and “two links”, which differ only in the second link.
            manifests.append(placeProject(elsewhere.path(), "Away", manifestNamed("Away", t)) + "/quillstead-project.json");
            QVERIFY(QFile::link(elsewhere.path() + "/Away", root + "/Away"));
            if (layout == u"two links")
                QVERIFY(QFile::link(elsewhere.path() + "/Away", root + "/Away again"));
        }
        if (layout == u"earlier root")
            QCOMPARE(PLC::readableProjectsDirectoryURLs(), QStringList{root});
        // A failed check returns from the test at once, so the unmount is tied to leaving the
        // scope. Otherwise the next init() would delete through the mount and could not remove the
        // mount point. MNT_DETACH detaches it even while something still uses it.
        const auto unmount = qScopeGuard([&] {
            if (layout == u"bind mount")
                ::umount2(QFile::encodeName(root + "/Bound Project").constData(), MNT_DETACH);
        });
        // Read before the first listing, so a write made by that listing cannot slip into the
        // expected bytes.
        QList<QByteArray> before;
        for (const QString &manifest : std::as_const(manifests))
            before.append(readFile(manifest));

        // Every listing, as the browser refreshes, gives the same answer and writes nothing.
        for (int listing = 0; listing < 3; ++listing) {
            const PLC::ProjectListing found = PLC::loadProjectListing();
            QStringList paths;
            for (const QuillProjectRecord &project : found.projects) {
                paths.append(QDir(documents).relativeFilePath(project.rootURL));
                // Each row lists a single project, and the first manifest recorded is the one that
                // belongs to it.
                QCOMPARE(project.id, QuillProjectManifest::decode(before.first())->id);
            }
            // Compares the whole list, so a folder listed twice fails just as a missing one does.
            QCOMPARE(paths, listed);
            QStringList damagedPaths;
            for (const DamagedProjectFolder &folder : found.damaged) {
                damagedPaths.append(QDir(documents).relativeFilePath(folder.rootURL));
                QVERIFY2(folder.problem.contains(damagedSays), qPrintable(folder.problem));
            }
            QCOMPARE(damagedPaths, damaged);
            for (qsizetype i = 0; i < manifests.size(); ++i)
                QCOMPARE(readFile(manifests.at(i)), before.at(i));
        }
    }

    void manifestNamesAndDataFolders()
    {
        const QString root = PLC::projectsDirectoryURL();
        const QDateTime t(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
        // This folder gets two manifests: a hidden one under the earlier name and, from the next
        // call, a visible one under the current name.
        const QString both = placeProject(root, "Both", manifestNamed("Hidden wins", t), ".quillbook-project.json");
        placeProject(root, "Both", manifestNamed("Visible", t), "quillstead-project.json");
        // The hidden manifest is chosen even though the visible one carries the current name.
        QCOMPARE(PLC::manifestURL(both), both + "/.quillbook-project.json");
        // The visible counterpart is the chosen manifest's name without its leading dot, so it
        // stays with the earlier name. That file does not exist yet.
        QCOMPARE(PLC::visibleManifestURL(both), both + "/quillbook-project.json");
        QuillProjectRecord project = PLC::loadProjects().value(0);
        QCOMPARE(project.name, QStringLiteral("Hidden wins"));
        project.name = QStringLiteral("Renamed");
        QVERIFY(PLC::saveManifest(project));
        QCOMPARE(QuillProjectManifest::decode(readFile(both + "/.quillbook-project.json"))->name, QStringLiteral("Renamed"));
        // Saving writes the chosen manifest and its visible counterpart with the same bytes.
        QCOMPARE(readFile(both + "/quillbook-project.json"), readFile(both + "/.quillbook-project.json"));
        // The manifest under the other name is left as it was. Loading goes by the hidden one, so
        // the old name here does not show.
        QCOMPARE(QuillProjectManifest::decode(readFile(both + "/quillstead-project.json"))->name, QStringLiteral("Visible"));

        const QString hidden = placeProject(root, "HiddenOnly", manifestNamed("H", t), ".quillstead-project.json");
        QVERIFY(PLC::saveManifest(QuillProjectRecord::fromManifest(manifestNamed("H", t), hidden)));
        QVERIFY(QFileInfo::exists(hidden + "/quillstead-project.json"));

        // The order of the steps matters here. With neither data folder present the current name
        // is the answer, with only the earlier one present that is used, and once both exist the
        // current one wins.
        QCOMPARE(PLC::projectDataDirectoryURL(hidden), hidden + "/.quillstead");
        QDir().mkpath(hidden + "/.quillbook");
        QCOMPARE(PLC::projectDataDirectoryURL(hidden), hidden + "/.quillbook");
        QDir().mkpath(hidden + "/.quillstead");
        QCOMPARE(PLC::projectDataDirectoryURL(hidden), hidden + "/.quillstead");
    }

    void manifestWithAnEdgeDateStaysListed()
    {
        // Its creation date is year 10000 in UTC: once written back as "",
        // the project vanished from the list.
        const QString folder = PLC::projectsDirectoryURL() + "/Novel";
        QVERIFY(writeFile(folder + "/quillstead-project.json", readFile(TestEnvironment::hostileInput("manifest-edge-date.json"))));
        QuillProjectRecord project = PLC::loadProjects().value(0);
        QCOMPARE(project.name, QStringLiteral("Novel"));
        // Only the update time changes, so the creation date written below comes from the value
        // that was read.
        project.updatedAt = QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5), Qt::UTC);
        QVERIFY(PLC::saveManifest(project));
        const QJsonObject written = JsonCodec::parseObject(readFile(folder + "/quillstead-project.json")).value();
        // The written form has room for four year digits, so a later date is held at the last
        // second that fits.
        QCOMPARE(written.value("createdAt").toString(), QStringLiteral("9999-12-31T23:59:59Z"));
        QCOMPARE(names(PLC::loadProjects()), QStringList{"Novel"});
    }

    // The target must lie beneath the project once links and parent steps are followed, but it
    // need not exist yet.
    void staysInsideProject_data()
    {
        QTest::addColumn<QString>("layout"); // what "<data>/history" is
        QTest::addColumn<QString>("target"); // relative to the project
        QTest::addColumn<bool>("inside");
        QTest::newRow("not made yet") << "missing" << ".quillstead/history/n.json" << true;
        QTest::newRow("a folder") << "folder" << ".quillstead/history/n.json" << true;
        QTest::newRow("a link out of the project") << "link out" << ".quillstead/history/n.json" << false;
        QTest::newRow("a link to a sibling inside") << "link in" << ".quillstead/history/n.json" << true;
        // The link exists but its target does not, so it must not pass for a history folder that
        // has not been made yet.
        QTest::newRow("a dangling link") << "dangling" << ".quillstead/history/n.json" << false;
        // The first parent step leaves the data folder and the second leaves the project, ending
        // in the elsewhere folder beside it.
        QTest::newRow("climbing out by name") << "missing" << ".quillstead/../../elsewhere/n.json" << false;
        // Being inside means strictly beneath, so the project's own root is refused.
        QTest::newRow("the project folder itself") << "missing" << "." << false;
    }

    void staysInsideProject()
    {
        QFETCH(QString, layout);
        QFETCH(QString, target);
        QFETCH(bool, inside);
        QTemporaryDir scratch;
        // The project sits one level down, so that places outside it are still within the
        // temporary folder and are removed with it.
        const QString root = scratch.filePath(QStringLiteral("Project"));
        const QString elsewhere = scratch.filePath(QStringLiteral("elsewhere"));
        // Also creates the data folder that will hold the history link. The “missing” layout adds
        // nothing further.
        QVERIFY(QDir().mkpath(root + QStringLiteral("/.quillstead/kept")));
        QVERIFY(QDir().mkpath(elsewhere));
        const QString history = root + QStringLiteral("/.quillstead/history");
        if (layout == u"folder")
            QVERIFY(QDir().mkpath(history));
        else if (layout == u"link out")
            QVERIFY(QFile::link(elsewhere, history));
        else if (layout == u"link in")
            QVERIFY(QFile::link(root + QStringLiteral("/.quillstead/kept"), history));
        else if (layout == u"dangling")
            QVERIFY(QFile::link(scratch.filePath(QStringLiteral("gone")), history));
        QCOMPARE(PLC::staysInsideProject(root, root + QLatin1Char('/') + target), inside);
    }

    void manifestJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        // An unknown key does not prevent decoding, and it is gone when the manifest is turned
        // back into JSON.
        QTest::newRow("minimal") << QByteArray(R"({"id":"6f9619ff-8b86-d011-b42d-00cf4fc964ff","name":"P",
            "createdAt":"2024-05-01T10:00:00Z","updatedAt":"2024-05-01T11:00:00Z","other":true})") << true;
        QTest::newRow("no createdAt") << QByteArray(R"({"id":"6f9619ff-8b86-d011-b42d-00cf4fc964ff","name":"P",
            "updatedAt":"2024-05-01T11:00:00Z"})") << false;
        // Dates are accepted as text only; a number is refused rather than converted.
        QTest::newRow("numeric updatedAt") << QByteArray(R"({"id":"6f9619ff-8b86-d011-b42d-00cf4fc964ff","name":"P",
            "createdAt":"2024-05-01T10:00:00Z","updatedAt":736000000})") << false;
    }
    void manifestJson()
    {
        QFETCH(QByteArray, json);
        const auto manifest = QuillProjectManifest::decode(json);
        QTEST(manifest.ok(), "decodes");
        if (manifest.ok()) {
            QVERIFY(!manifest->iconName && !manifest->titleRTF);
            QCOMPARE(manifest->toJson().keys(), (QStringList{"createdAt", "id", "name", "updatedAt"}));
            // The id is read in lower case but written in upper case, without the braces QUuid
            // adds by default.
            QCOMPARE(manifest->toJson().value("id").toString(), QStringLiteral("6F9619FF-8B86-D011-B42D-00CF4FC964FF"));
        }
    }

    // The rich title's text comes first, then the plain name, then the default title. A candidate
    // that is blank or cannot be read gives way to the next.
    void titleForDisplay_data()
    {
        using Bytes = std::optional<QByteArray>;
        QTest::addColumn<QString>("name");
        QTest::addColumn<Bytes>("titleRTF");
        QTest::addColumn<QString>("shown");
        // A name with visible characters is shown with its padding; blanks are looked at only to
        // decide whether the name is empty.
        QTest::newRow("padded name kept") << "  word  " << Bytes() << "  word  ";
        QTest::newRow("blank name") << "   " << Bytes() << "Untitled Project";
        QTest::newRow("rich title") << "plain" << Bytes("{\\rtf1\\ansi Rich}") << "Rich";
        // Spaces and paragraph breaks alone do not make a title, so the plain name is shown.
        QTest::newRow("blank rich title") << "plain" << Bytes("{\\rtf1\\ansi  \\par \\par }") << "plain";
        QTest::newRow("unreadable rich title") << "plain" << Bytes("garbage") << "plain";
    }
    void titleForDisplay()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<QByteArray>, titleRTF);
        QTEST(record(name, 10, titleRTF).titleForDisplay(), "shown");
    }

    void projectOrdering()
    {
        // The most recently updated comes first: hours 12, 11 and 10 give b, c, a.
        QCOMPARE(names(PLC::sortProjects({record("a", 10), record("b", 12), record("c", 11)})), (QStringList{"b", "c", "a"}));
        // Titles break a tie in time without regard to case. Compared by character code, Beta
        // would come first, as capitals precede small letters.
        QCOMPARE(names(PLC::sortProjects({record("Beta", 10), record("alpha", 10)})), (QStringList{"alpha", "Beta"}));
        // These titles are equal apart from case, so the input order is kept. The same pair
        // reversed on the next line shows that case does not decide it.
        QCOMPARE(names(PLC::sortProjects({record("same", 10), record("SAME", 10)})), (QStringList{"same", "SAME"}));
        QCOMPARE(names(PLC::sortProjects({record("SAME", 10), record("same", 10)})), (QStringList{"SAME", "same"}));
        // The rich title decides among projects changed at the same instant.
        QCOMPARE(names(PLC::sortProjects({record("m", 10), record("z", 10, QByteArray("{\\rtf1 Aardvark}"))})),
                 (QStringList{"z", "m"}));
    }

    void launchDestinations()
    {
        using D = QuillsteadLaunchDestination;
        QCOMPARE(QuillsteadLaunchDestinations::allCases(), (QList<D>{D::projects, D::lastProject, D::lastNote}));
        for (D destination : QuillsteadLaunchDestinations::allCases())
            QCOMPARE(QuillsteadLaunchDestinations::fromRawValue(QuillsteadLaunchDestinations::rawValue(destination)), destination);
        QCOMPARE(QuillsteadLaunchDestinations::rawValue(D::lastNote), QStringLiteral("lastNote"));
        // A string that is not recognised gives an empty result instead of a default destination.
        QVERIFY(!QuillsteadLaunchDestinations::fromRawValue("LastProject"));
    }

    void trashingAClosedProject()
    {
        const auto project = PLC::createProject("Doomed", std::nullopt);
        {
            // The inner block closes the store before the move, because a live controller keeps
            // hold of it. The save creates the store file looked for in the trash below.
            PersistenceController store(PLC::projectDataDirectoryURL(project->rootURL));
            QVERIFY(store.save({}));
        }
        const auto trashed = PLC::moveProjectToTrash(project.value());
        QVERIFY2(trashed.ok(), qPrintable(trashed.errorMessage()));
        QVERIFY(!QFileInfo::exists(project->rootURL));
        // The result can succeed without carrying a location, so this is checked before the double
        // dereference below: one star for the result, one for the optional path.
        QVERIFY(trashed->has_value());
        QVERIFY(QFileInfo::exists(**trashed + "/.quillstead/Quillstead.store"));
        QVERIFY(PLC::loadProjects().isEmpty());
        QVERIFY(!PLC::moveProjectToTrash(project.value()).ok());
        // Saving must fail for a folder that is gone instead of creating it again, which would
        // bring the trashed project back as an almost empty one. The check after it confirms that
        // no folder appeared.
        QVERIFY(!PLC::saveManifest(project.value()).ok());
        QVERIFY(!QFileInfo::exists(project->rootURL));
    }
};

QUILLSTEAD_TEST_MAIN(ProjectLibraryTest)
#include "tst_ProjectLibrary.moc"
