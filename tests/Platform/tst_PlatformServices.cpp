/*
 * Checks the services around the application: file locations, themed icons, fonts, bundle values,
 * the guard that keeps one instance per set of data folders, and UUID hash keys. The icon tests
 * compare the app's drawing with Qt's, pixel by pixel. The instance tests use real lock files and
 * sockets in the private runtime folder, and each picks its own data folders so that their keys
 * differ. Theme, environment and folder changes affect the whole process, so the tests put them
 * back before they finish.
 */
#include "support/RecordingUserInteraction.h"
#include "support/StderrCapture.h"
#include "support/TestEnvironment.h"

#include "Platform/BundleInfo.h"
#include "Platform/FileLocations.h"
#include "Utilities/Process/FontConfigurationPreload.h"
#include "Platform/SingleInstanceGuard.h"
#include "Platform/SystemSymbolIcons.h"
#include "Platform/UuidKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QProcess>
#include <QSysInfo>

#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

class PlatformServicesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // As the launch does: the symbols drawn below come from the indexes read ahead.
        SystemSymbolIcons::loadThemeAhead();
    }

    // The other tests write and delete files under these locations, so they have to lie within the
    // test's own home.
    void locationsStayInsideTheTestHome()
    {
        const QString home = TestEnvironment::instance().home();
        QVERIFY(FileLocations::documentsDirectory().startsWith(home));
        QCOMPARE(FileLocations::applicationSupportDirectory(), TestEnvironment::instance().applicationSupport());
    }

    void privateTemporaryFolderIsOwnerOnly()
    {
        const auto folder = FileLocations::privateTemporaryDirectory();
        QVERIFY(folder.has_value());
        // The shared temporary folder itself would not do: it has to be a separate folder whose
        // permissions can be closed to others.
        QVERIFY(*folder != QDir::tempPath());
        struct stat info {};
        // lstat() looks at the entry itself, so a symbolic link would not pass with the
        // permissions of its target.
        QCOMPARE(::lstat(QFile::encodeName(*folder).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0700);

        // A loosened folder is tightened again before use.
        ::chmod(QFile::encodeName(*folder).constData(), 0777);
        // The same path comes back, so the folder is repaired in place and not swapped for a new
        // one.
        QCOMPARE(FileLocations::privateTemporaryDirectory(), folder);
        QCOMPARE(::lstat(QFile::encodeName(*folder).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0700);
    }

    // The real folder is replaced by a link to a folder that exists and could be written to.
    // Following it would put private files somewhere else, so no folder is returned at all.
    void symlinkInPlaceOfTheTemporaryFolderIsRefused()
    {
        const auto folder = FileLocations::privateTemporaryDirectory();
        QVERIFY(folder.has_value());
        QVERIFY(QDir(*folder).removeRecursively());
        QTemporaryDir elsewhere;
        QVERIFY(QFile::link(elsewhere.path(), *folder));
        QVERIFY(!FileLocations::privateTemporaryDirectory().has_value());
        // Removes the link and not its target, so that a later call can make a real folder again.
        QFile::remove(*folder);
    }

    void symbolIcons()
    {
        QCOMPARE(SystemSymbolIcons::themeIconName(QStringLiteral("trash")), QStringLiteral("user-trash"));
        // A symbol with no mapping gives a null icon that callers can test for.
        QVERIFY(SystemSymbolIcons::icon(QStringLiteral("no.such.symbol")).isNull());
        // The offscreen platform names no theme of its own: breeze is looked in first.
        QVERIFY(!SystemSymbolIcons::icon(QStringLiteral("trash")).isNull());
        QCOMPARE(QIcon::themeName(), QStringLiteral("breeze"));
    }

    // The projects tiles draw their symbols through the app's own reading of
    // the theme, which skips Qt's slower one: the pixels are Qt's.
    void tintedSymbolsMatchTheThemesOwnDrawing_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("side");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("new project tile") << QStringLiteral("plus") << 30 << 1.0;
        QTest::newRow("project tile") << QStringLiteral("archivebox.fill") << 42 << 1.0;
        // The side is in logical units: 42 at a ratio of 2 is drawn 84 pixels wide, which may
        // select another drawing than 42 does.
        QTest::newRow("project tile at 2x") << QStringLiteral("archivebox.fill") << 42 << 2.0;
        QTest::newRow("folder") << QStringLiteral("folder") << 42 << 1.0;
        QTest::newRow("binder row") << QStringLiteral("doc.text") << 16 << 1.0;
    }

    void tintedSymbolsMatchTheThemesOwnDrawing()
    {
        QFETCH(QString, symbol);
        QFETCH(int, side);
        QFETCH(qreal, ratio);
        const QColor ink(30, 90, 200);
        const QImage ours = SystemSymbolIcons::tintedThemePixmap(symbol, QSize(side, side), ratio, ink).toImage();
        QPixmap theirs = QIcon::fromTheme(SystemSymbolIcons::themeIconName(symbol)).pixmap(QSize(side, side), ratio);
        QVERIFY(!theirs.isNull());
        {
            // SourceIn keeps the alpha of Qt's drawing and replaces its colour with the ink. The
            // block ends the painter before the pixmap is read.
            QPainter tint(&theirs);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(theirs.rect(), ink);
        }
        QCOMPARE(ours.size(), theirs.size());
        // Both images are brought to one pixel format first. In a premultiplied format, fully
        // transparent pixels hold no colour that could differ.
        QCOMPARE(ours.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 theirs.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    // The app's reading of a theme's index picks the drawing Qt's own reading
    // picks, in an index written loosely: CRLF lines, comments, spaces around
    // '=', a section's fields split, fields in any order. The symbol is one
    // the tests above do not draw: drawings are kept by name, whatever the theme.
    void tintedSymbolsFollowALooselyWrittenIndex_data()
    {
        QTest::addColumn<int>("side");
        // 16 matches the fixed folder exactly. 12 does not, but lies between the scalable folder's
        // 8 and 64.
        QTest::newRow("the fixed folder's size") << 16;
        QTest::newRow("only in the scalable folder's range") << 12;
    }

    void tintedSymbolsFollowALooselyWrittenIndex()
    {
        QFETCH(int, side);
        const QString symbol = QStringLiteral("trash");
        const QString iconName = SystemSymbolIcons::themeIconName(symbol);
        const QString root = TestEnvironment::instance().home() + QStringLiteral("/icons");
        const QString theme = QStringLiteral("loose-%1").arg(side);
        // QVERIFY returns from the function it stands in, so a failed check marks the test as
        // failed but leaves just this lambda.
        const auto write = [](const QString &path, const QByteArray &bytes) {
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        // The scalable folder's fields come in two parts with the fixed folder between them:
        // MinSize and Type first, then MaxSize and Size. A reader that starts afresh at the second
        // header loses the lower limit and the type.
        write(root + QLatin1Char('/') + theme + QStringLiteral("/index.theme"),
              "# written by hand\r\n[Icon Theme]\r\nName = Loose\r\nComment=a = b\r\n"
              "Directories=16/actions, scalable/actions\r\n\r\n[scalable/actions]\r\nMinSize = 8\r\n"
              "Type=Scalable\r\n[16/actions]\r\nSize=16\r\nType=Fixed\r\n[scalable/actions]\r\n"
              "MaxSize= 64\r\n  Size=48  \r\n");
        // The two folders hold different shapes, a square and a circle, so the pixels tell which
        // folder was chosen.
        const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>%1</svg>";
        write(root + QLatin1Char('/') + theme + QStringLiteral("/16/actions/") + iconName + QStringLiteral(".svg"),
              QByteArray(svg).replace("%1", "<rect x='2' y='2' width='12' height='12'/>"));
        write(root + QLatin1Char('/') + theme + QStringLiteral("/scalable/actions/") + iconName + QStringLiteral(".svg"),
              QByteArray(svg).replace("%1", "<circle cx='8' cy='8' r='7'/>"));
        // Search paths and theme name belong to the whole process, so they are saved here for
        // putting back.
        const QStringList searchPaths = QIcon::themeSearchPaths();
        const QString themeName = QIcon::themeName();
        QIcon::setThemeSearchPaths(QStringList{root} + searchPaths);
        QIcon::setThemeName(theme);
        const QColor ink(30, 90, 200);
        const QImage ours = SystemSymbolIcons::tintedThemePixmap(symbol, QSize(side, side), 1.0, ink).toImage();
        // Qt's pixmap is made while the loose theme is still set. The old theme returns before the
        // first check, since a failing check would skip the lines after it.
        QPixmap theirs = QIcon::fromTheme(iconName).pixmap(QSize(side, side), 1.0);
        QIcon::setThemeName(themeName);
        QIcon::setThemeSearchPaths(searchPaths);
        QVERIFY(!theirs.isNull());
        {
            QPainter tint(&theirs);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(theirs.rect(), ink);
        }
        QCOMPARE(ours.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 theirs.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    void fontsResolveWhileTheirConfigurationIsReadAhead()
    {
        // Qt's first font use can race the read ahead: either may build the
        // configuration, and fonts resolve the same.
        {
            // The first preload is destroyed at the end of this block, so the second starts after
            // fonts have already been used.
            FontConfigurationPreload preload;
            QVERIFY(QFontMetrics(QFont()).height() > 0);
        }
        FontConfigurationPreload again;
        QVERIFY(!QFontDatabase::families().isEmpty());
    }

    void bundleKeysHonourEnvironment()
    {
        QCOMPARE(BundleInfo::shortVersion(), QStringLiteral(QUILLSTEAD_VERSION));
        // A bundle key doubles as the name of an environment variable. It is unset again below so
        // that later tests do not read this value.
        qputenv(BundleInfo::UpdateManifestURLKey, "http://127.0.0.1:9/latest.json");
        QCOMPARE(BundleInfo::value(BundleInfo::UpdateManifestURLKey), QStringLiteral("http://127.0.0.1:9/latest.json"));
        qunsetenv(BundleInfo::UpdateManifestURLKey);
        // A key with no value reads as empty text.
        QVERIFY(BundleInfo::value(BundleInfo::GoogleDriveClientSecretKey).isEmpty());
    }

    // A launch on the same data folders hands over to the running instance,
    // saying so; one on other data folders (another HOME) runs beside it.
    void instancesAreOnePerDataFolder()
    {
        const QDir home(TestEnvironment::instance().home());
        const QStringList data{home.filePath(QStringLiteral("one/.local/share/Quillstead")),
                               home.filePath(QStringLiteral("one/Documents/Quillstead"))};
        const QStringList otherData{home.filePath(QStringLiteral("two/.local/share/Quillstead")),
                                    home.filePath(QStringLiteral("two/Documents/Quillstead"))};
        // All the guards share one name, so it is the data folders that make the keys differ and
        // let two instances run side by side.
        SingleInstanceGuard first(QStringLiteral("quillstead-test-guard"), data);
        QVERIFY(first.acquire());
        SingleInstanceGuard beside(QStringLiteral("quillstead-test-guard"), otherData);
        QVERIFY(beside.acquire());
        QVERIFY(beside.instanceKey() != first.instanceKey());

        QSignalSpy reopen(&first, &SingleInstanceGuard::reopenRequested);
        // Starts as true, so a launch that never gets as far as acquire() fails the test instead
        // of passing unnoticed.
        bool secondAcquired = true;
        QString printed;
        // The second launch runs on its own thread because reopen.wait() runs the event loop here,
        // on the thread where the first guard was made and can answer.
        QThread *launcher = QThread::create([&] {
            StderrCapture output;
            // The same folders spelt another way are the same folders.
            SingleInstanceGuard second(QStringLiteral("quillstead-test-guard"),
                                       {data.at(0) + QStringLiteral("/../Quillstead/"), data.at(1)});
            secondAcquired = second.acquire();
            printed = output.text();
        });
        launcher->start();
        QVERIFY(reopen.wait(5000));
        // The thread has to finish before its results are read, as secondAcquired and printed are
        // plain variables that it writes.
        QVERIFY(launcher->wait(5000));
        delete launcher;
        QVERIFY(!secondAcquired);
        // One line break means one message, however many steps the hand-over takes.
        QCOMPARE(printed.count(QLatin1Char('\n')), 1);
        QVERIFY(printed.contains(QStringLiteral("already running")));
    }

    // A crashed instance leaves its lock and socket behind: the next launch
    // takes both over and listens owner-only. A caller that asks something
    // else is hung up on, and the instance still answers the next launch.
    void aCrashedInstancesSocketIsTakenOver()
    {
        const QStringList data{TestEnvironment::instance().home() + QStringLiteral("/crashed/data")};
        const QDir runtime(*FileLocations::privateRuntimeDirectory());
        // This guard is made just to learn the key and does not acquire anything. The same name
        // and folders give the same key, which names the lock and socket files.
        const QString key = SingleInstanceGuard(QStringLiteral("quillstead-test-guard"), data).instanceKey();
        const QByteArray socketPath = QFile::encodeName(runtime.filePath(key + QStringLiteral(".socket")));

        // A process that has finished and been waited for supplies a process id whose owner is
        // gone.
        QProcess gone;
        gone.start(QStringLiteral("true"), {});
        QVERIFY(gone.waitForStarted());
        const qint64 gonePid = gone.processId();
        QVERIFY(gone.waitForFinished());
        QFile lock(runtime.filePath(key + QStringLiteral(".lock")));
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The lock's contents are the process id, the program's name and this machine's name, one
        // to a line. With this host's name, the id can be looked up here and found dead.
        lock.write(QByteArray::number(gonePid) + "\ntrue\n" + QSysInfo::machineHostName().toUtf8() + '\n');
        lock.close();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path is copied without its ending zero, which the zeroed structure supplies. It must
        // be shorter than sun_path.
        std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        const int leftover = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Binding creates the socket file, and closing the descriptor does not remove it. The file
        // stays with nobody listening, as after a crash.
        QCOMPARE(::bind(leftover, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(leftover);

        SingleInstanceGuard first(QStringLiteral("quillstead-test-guard"), data);
        QVERIFY(first.acquire());
        struct stat info {};
        QCOMPARE(::lstat(socketPath.constData(), &info), 0);
        QVERIFY(S_ISSOCK(info.st_mode));
        // The mask keeps the bits for group and others, and all of them must be clear.
        QCOMPARE(int(info.st_mode & 077), 0);

        QSignalSpy reopen(&first, &SingleInstanceGuard::reopenRequested);
        const int stranger = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The kernel completes this connection from the listening queue, so it succeeds before the
        // guard's event loop has run.
        QCOMPARE(::connect(stranger, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        QCOMPARE(::write(stranger, "status\n", 7), ssize_t(7));
        char reply = 0;
        // A result of 0 means the other end has closed. While nothing has arrived, the call gives
        // -1 without blocking, and the retry lets the guard's events run in between.
        QTRY_COMPARE(::recv(stranger, &reply, 1, MSG_DONTWAIT), ssize_t(0));
        ::close(stranger);
        // The unknown request must not be taken for a launch. The spy is still empty, so the
        // signal awaited below belongs to the real launch.
        QCOMPARE(reopen.size(), 0);

        bool secondAcquired = true;
        QThread *launcher = QThread::create([&] {
            StderrCapture output;
            secondAcquired = SingleInstanceGuard(QStringLiteral("quillstead-test-guard"), data).acquire();
        });
        launcher->start();
        QVERIFY(reopen.wait(5000));
        QVERIFY(launcher->wait(5000));
        delete launcher;
        QVERIFY(!secondAcquired);
    }

    // The lock is the open lock file's: held while its holder runs, whatever
    // the holder is, and let go when the holder is killed.
    void theLockGoesWithItsHolder()
    {
        const QStringList data{TestEnvironment::instance().home() + QStringLiteral("/held/data")};
        const QDir runtime(*FileLocations::privateRuntimeDirectory());
        const QString key = SingleInstanceGuard(QStringLiteral("quillstead-test-guard"), data).instanceKey();
        const QString lockPath = runtime.filePath(key + QStringLiteral(".lock"));
        QProcess holder;
        // One process holding it: a shell that locks it and becomes `sleep`.
        holder.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 9<>\"$0\" && flock 9 && exec sleep 60"),
                                            lockPath});
        QVERIFY(holder.waitForStarted());
        // Tries the lock without waiting, through a descriptor of its own. flock() locks belong to
        // the open file, so this conflicts even with a holder in the same process. A lock won by
        // the probe is released by close(), and a file that does not exist yet counts as not held.
        const auto heldElsewhere = [&lockPath] {
            const int probe = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC);
            const bool held = probe >= 0 && ::flock(probe, LOCK_EX | LOCK_NB) != 0;
            if (probe >= 0)
                ::close(probe);
            return held;
        };
        // The shell needs a moment to take the lock, and acquiring before then could succeed.
        QTRY_VERIFY(heldElsewhere());
        // The holder wrote nothing into the lock file, so the refusal has to come from the lock
        // itself and not from a recorded process id.
        QVERIFY(!SingleInstanceGuard(QStringLiteral("quillstead-test-guard"), data).acquire());

        holder.kill();
        QVERIFY(holder.waitForFinished());
        SingleInstanceGuard next(QStringLiteral("quillstead-test-guard"), data);
        QVERIFY(next.acquire());
        // After the takeover the lock is held again, this time by the guard in this process.
        QVERIFY(heldElsewhere());
    }

    // Ids made in a pattern, as a crafted store may hold them, share one
    // bucket under Qt's own hash of a QUuid; as keys they spread as random
    // ids do, for any seed, and an id finds its entry either way it is held.
    void uuidKeysOfPatternedIdsSpreadOverBuckets()
    {
        // Each id holds its number twice, in the first group and the last: number 1 gives
        // 00000001-0000-4000-8000-000000000001.
        constexpr int count = 100000;
        constexpr size_t buckets = size_t(1) << 17;
        QList<QUuid> ids;
        for (int i = 1; i <= count; ++i)
            ids.append(QUuid(QStringLiteral("%1-0000-4000-8000-%2")
                                 .arg(i, 8, 16, QLatin1Char('0'))
                                 .arg(i, 12, 16, QLatin1Char('0'))));
        for (const size_t seed : {size_t(0), size_t(1), size_t(QHashSeed::globalSeed())}) {
            QSet<size_t> used;
            // The number of buckets is a power of two, so the mask keeps the low 17 bits of the
            // hash, and those are the bits that must vary.
            for (const QUuid &id : ids)
                used.insert(qHash(UuidKey(id), seed) & (buckets - 1));
            // Random hashes fill 1 - e^(-count / buckets) of them: 53%.
            QVERIFY2(used.size() > count / 2, qPrintable(QString::number(used.size())));
        }
        // The seed has to change the hash itself, or ids chosen to collide would do so in every
        // run.
        QVERIFY(qHash(UuidKey(ids.at(0)), 1) != qHash(UuidKey(ids.at(0)), 2));

        QHash<UuidKey, int> positions;
        // Plain QUuids are passed where the table expects keys, so this also relies on the
        // conversion between the two.
        for (int i = 0; i < count; ++i)
            positions.insert(ids.at(i), i);
        QCOMPARE(positions.size(), count);
        // The default of -1 is no valid position, so a failed lookup cannot look like a hit.
        QCOMPARE(positions.value(ids.at(count - 1), -1), count - 1);
        const UuidKey held = ids.at(7);
        QCOMPARE(positions.value(held), 7);
        QVERIFY(held == ids.at(7) && ids.at(7) == held);
        QVERIFY(!positions.contains(QUuid::createUuid()));
    }

    void recordingDoubleCapturesAlerts()
    {
        // Making the recorder is enough to put it in place: the calls below go through
        // UserInteraction::current() and are recorded here instead of being shown.
        RecordingUserInteraction recorder;
        UserInteraction::current().showAlert({QStringLiteral("Title"), QStringLiteral("Body"), UserInteraction::AlertStyle::Warning});
        UserInteraction::current().beep();
        QCOMPARE(recorder.alerts.size(), 1);
        QCOMPARE(recorder.alerts.first().title, QStringLiteral("Title"));
        QCOMPARE(recorder.beeps, 1);
    }
};

QUILLSTEAD_TEST_MAIN(PlatformServicesTest)
#include "tst_PlatformServices.moc"
