#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "Platform/BundleInfo.h"
#include "Platform/FileLocations.h"
#include "Platform/SingleInstanceGuard.h"
#include "Platform/SystemSymbolIcons.h"

#include <QFileInfo>

#include <sys/stat.h>

class PlatformServicesTest : public QObject {
    Q_OBJECT
private slots:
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
        QVERIFY(*folder != QDir::tempPath());
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(*folder).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0700);

        // A loosened folder is tightened again before use.
        ::chmod(QFile::encodeName(*folder).constData(), 0777);
        QCOMPARE(FileLocations::privateTemporaryDirectory(), folder);
        QCOMPARE(::lstat(QFile::encodeName(*folder).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0700);
    }

    void symlinkInPlaceOfTheTemporaryFolderIsRefused()
    {
        const auto folder = FileLocations::privateTemporaryDirectory();
        QVERIFY(folder.has_value());
        QVERIFY(QDir(*folder).removeRecursively());
        QTemporaryDir elsewhere;
        QVERIFY(QFile::link(elsewhere.path(), *folder));
        QVERIFY(!FileLocations::privateTemporaryDirectory().has_value());
        QFile::remove(*folder);
    }

    void symbolIcons()
    {
        QCOMPARE(SystemSymbolIcons::themeIconName(QStringLiteral("trash")), QStringLiteral("user-trash"));
        QVERIFY(SystemSymbolIcons::icon(QStringLiteral("no.such.symbol")).isNull());
    }

    void bundleKeysHonourEnvironment()
    {
        QCOMPARE(BundleInfo::shortVersion(), QStringLiteral(QUILLSTEAD_VERSION));
        qputenv(BundleInfo::UpdateManifestURLKey, "http://127.0.0.1:9/latest.json");
        QCOMPARE(BundleInfo::value(BundleInfo::UpdateManifestURLKey), QStringLiteral("http://127.0.0.1:9/latest.json"));
        qunsetenv(BundleInfo::UpdateManifestURLKey);
        QVERIFY(BundleInfo::value(BundleInfo::GoogleDriveClientSecretKey).isEmpty());
    }

    void secondInstanceAsksTheFirstToReopen()
    {
        SingleInstanceGuard first(QStringLiteral("quillstead-test-guard"));
        QVERIFY(first.acquire());
        QSignalSpy reopen(&first, &SingleInstanceGuard::reopenRequested);
        bool secondAcquired = true;
        QThread *launcher = QThread::create([&] {
            SingleInstanceGuard second(QStringLiteral("quillstead-test-guard"));
            secondAcquired = second.acquire();
        });
        launcher->start();
        QVERIFY(reopen.wait(5000));
        QVERIFY(launcher->wait(5000));
        delete launcher;
        QVERIFY(!secondAcquired);
    }

    void recordingDoubleCapturesAlerts()
    {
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
