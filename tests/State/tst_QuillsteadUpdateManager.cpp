/*
 * Tests the update check in two layers. The plain rules are called directly: how version strings
 * are split and ordered, when a manifest counts as an offer, how strictly its JSON is decoded and
 * which feed addresses are accepted. The other tests point a QuillsteadUpdateManager at a local
 * server, start a check, wait on a signal spy and then read the offer or the error from the
 * manager. The installed version and the feed address travel through environment variables, which
 * outlive a single test, so init() sets the version again each time.
 */
#include "support/LocalFeedServer.h"
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "State/Updates/QuillsteadInstalledVersion.h"
#include "State/Updates/QuillsteadUpdateManager.h"
#include "State/Updates/QuillsteadUpdateManifest.h"
#include "State/Updates/QuillsteadUpdateService.h"

#include <QThreadPool>

namespace {

// JSON written with ' for ".
QByteArray json(const char *text)
{
    // Turns every apostrophe into a double quote, so the text can't hold a literal apostrophe.
    // Backslashes pass through untouched, which is how the \\n in goodFeed reaches the decoder as
    // a JSON newline escape.
    return QByteArray(text).replace('\'', '"');
}

// Counts as newer than the 2.4 build 118 set in init(). The title has outer whitespace and markup,
// and checkFindsAnOffer expects it trimmed with the tags kept as text. The unknown key must not
// stop the manifest from decoding.
const QByteArray goodFeed = json("{'version':'2.5','build':120,'downloadURL':'https://quillstead.app/download',"
                                 "'releaseNotesURL':'https://quillstead.app/notes','title':'  New <b>build</b>\\n','extra':1}");

QuillsteadUpdateManifest manifest(const QString &version, qint64 build)
{
    // The optional fields stay unset, so offersOnlyNewerBuilds gets the stock title and message.
    return {version, build, QUrl(QStringLiteral("https://quillstead.app/download")), std::nullopt, std::nullopt,
            std::nullopt};
}

} // namespace

class QuillsteadUpdateManagerTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again for each data row, so every offer is
    // judged against 2.4 build 118.
    void init()
    {
        qputenv("CFBundleShortVersionString", "2.4");
        qputenv("CFBundleVersion", "118");
    }

    void versionsCompare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // The order is seen from a: 1 when a is newer, -1 when it is older, 0 when they are equal.
        // The test also swaps the arguments and expects the negated value, so each row covers both
        // directions.
        QTest::addColumn<int>("order");
        // Missing trailing components count as 0, so {2, 4} equals {2, 4, 0}.
        QTest::newRow("same") << "2.4" << "2.4.0" << 0;
        // Components compare as numbers: 10 is above 9, although as text "2.10" would sort before
        // "2.9".
        QTest::newRow("minor by value") << "2.10" << "2.9" << 1;
        QTest::newRow("older patch") << "2.3.9" << "2.4" << -1;
        // A component keeps just its leading digits, so "4b2" reads as 4 and a beta ranks the same
        // as its release.
        QTest::newRow("suffix ignored") << "2.4b2" << "2.4" << 0;
        // "beta2" doesn't start with a digit and becomes 0, while the piece after the dot still
        // counts, giving {0, 1}.
        QTest::newRow("word prefix reads 0") << "beta2.1" << "0.1" << 0;
        QTest::newRow("empty pieces dropped") << ".1..2." << "1.2" << 0;
        // The empty string yields no components and "beta" yields {0}; they are equal because a
        // missing component is 0.
        QTest::newRow("no components") << "" << "beta" << 0;
        // A 64-bit integer holds at most 19 digits here, so this piece overflows and reads as 0
        // without spoiling the ".1" that follows.
        QTest::newRow("20 digits read as 0") << "99999999999999999999.1" << "0.1" << 0;
        QTest::newRow("non-ASCII digits read as 0") << QStringLiteral("٣.1") << "0.1" << 0;
        QTest::newRow("major") << "3" << "2.99.99" << 1;
    }
    void versionsCompare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(QuillsteadUpdateService::compareVersions(a, b), order);
        QCOMPARE(QuillsteadUpdateService::compareVersions(b, a), -order);
    }

    void normalisesVersions()
    {
        using List = QList<qint64>;
        QCOMPARE(QuillsteadUpdateService::normalizedVersion(QStringLiteral("2.4.1")), (List{2, 4, 1}));
        QCOMPARE(QuillsteadUpdateService::normalizedVersion(QStringLiteral("2.10b3")), (List{2, 10}));
        QCOMPARE(QuillsteadUpdateService::normalizedVersion(QStringLiteral("beta2.1")), (List{0, 1}));
        // No text gives an empty list, not {0}.
        QCOMPARE(QuillsteadUpdateService::normalizedVersion(QString()), List{});
    }

    void offersOnlyNewerBuilds_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("build");
        QTest::addColumn<bool>("offered");
        // The version is compared first and the build just breaks ties, so the installed build
        // itself is no offer.
        QTest::newRow("same build") << "2.4" << qint64(118) << false;
        QTest::newRow("same version, newer build") << "2.4.0" << qint64(119) << true;
        // A high build number can't lift an older version: 2.3.9 loses to 2.4 before 500 is ever
        // weighed against 118.
        QTest::newRow("older version, any build") << "2.3.9" << qint64(500) << false;
        QTest::newRow("newer minor") << "2.10" << qint64(1) << true;
        // The reverse also holds: a newer version is offered even though its build, 0, is below
        // the installed 118.
        QTest::newRow("newer major") << "3" << qint64(0) << true;
    }
    void offersOnlyNewerBuilds()
    {
        QFETCH(QString, version);
        QFETCH(qint64, build);
        QFETCH(bool, offered);
        const auto update = QuillsteadUpdateService::availableUpdate(manifest(version, build),
                                                                     QuillsteadInstalledVersion::current());
        QCOMPARE(update.has_value(), offered);
        if (update) {
            QCOMPARE(update->title, QStringLiteral("Update Available"));
            QCOMPARE(update->message, QStringLiteral("A newer Quillstead build is ready."));
            // The id uses the version text as the feed wrote it, not the normalised form, so the
            // second row gives "2.4.0-119".
            QCOMPARE(update->id(), version + QLatin1Char('-') + QString::number(build));
        }
    }

    void readsTheInstalledVersion()
    {
        // Joins both fields into one string, so a single comparison shows the version and the
        // parsed build together.
        const auto read = [](const char *version, const char *build) {
            const QuillsteadInstalledVersion installed =
                QuillsteadInstalledVersion::from(QString::fromUtf8(version), QString::fromUtf8(build));
            return installed.version + QLatin1Char('/') + QString::number(installed.build);
        };
        QCOMPARE(read("2.4", "118"), QStringLiteral("2.4/118"));
        // An empty version falls back to 0.0 and a build that isn't a number to 0, so a reading
        // comes back in either case.
        QCOMPARE(read("", "x"), QStringLiteral("0.0/0"));
        // A leading sign is part of a valid integer, and a negative build is kept, not clamped. A
        // leading space or a value too large for 64 bits makes the whole build 0.
        QCOMPARE(read("1", "+5"), QStringLiteral("1/5"));
        QCOMPARE(read("1", "-3"), QStringLiteral("1/-3"));
        QCOMPARE(read("1", ""), QStringLiteral("1/0"));
        QCOMPARE(read("1", " 5"), QStringLiteral("1/0"));
        QCOMPARE(read("1", "99999999999999999999"), QStringLiteral("1/0"));
    }

    void decodesManifestsStrictly_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        // Holds the members without braces and without a build, so each row can add its own build
        // and close the object.
        const QByteArray base = json("'version':'2.5','downloadURL':'https://x.example/d'");
        QTest::newRow("good") << goodFeed << true;
        // An explicit null in an optional key is treated like an absent key.
        QTest::newRow("optional keys null") << QByteArray("{" + base + json(",'build':1,'title':null,'releaseNotesURL':null}")) << true;
        // The build must be a JSON integer: a numeric string isn't converted and 1.5 isn't
        // rounded.
        QTest::newRow("build as string") << QByteArray("{" + base + json(",'build':'120'}")) << false;
        QTest::newRow("build with a fraction") << QByteArray("{" + base + json(",'build':1.5}")) << false;
        QTest::newRow("build missing") << QByteArray("{" + base + "}") << false;
        QTest::newRow("relative URL") << QByteArray(json("{'version':'1','build':1,'downloadURL':'download'}")) << false;
        QTest::newRow("invalid URL") << QByteArray(json("{'version':'1','build':1,'downloadURL':'http://[::1'}")) << false;
        QTest::newRow("notes URL not a string") << QByteArray("{" + base + json(",'build':1,'releaseNotesURL':3}")) << false;
        QTest::newRow("not an object") << QByteArray("[1]") << false;
        QTest::newRow("not JSON") << QByteArray("<html>") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void decodesManifestsStrictly()
    {
        // From here on this variable hides the json() helper within the function.
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const auto decoded = QuillsteadUpdateManifest::decode(json);
        // decode() returns a variant that holds either the manifest or something else for a
        // failure, so the test asks which alternative is present.
        QCOMPARE(std::holds_alternative<QuillsteadUpdateManifest>(decoded), decodes);
    }

    void feedAddressMustBeSecure_data()
    {
        QTest::addColumn<QByteArray>("configured");
        QTest::addColumn<QString>("used");
        const QString fallback = QStringLiteral("https://quillstead.app/updates/latest.json");
        QTest::newRow("https") << QByteArray("https://feeds.example/latest.json") << "https://feeds.example/latest.json";
        // Plain http is accepted for the local machine, which is what lets LocalFeedServer serve
        // the manager tests.
        QTest::newRow("loopback http") << QByteArray("http://127.0.0.1:8080/f.json") << "http://127.0.0.1:8080/f.json";
        QTest::newRow("localhost") << QByteArray("http://localhost/f.json") << "http://localhost/f.json";
        // An address that isn't accepted is replaced by the built-in one; the check isn't switched
        // off.
        QTest::newRow("remote http") << QByteArray("http://feeds.example/latest.json") << fallback;
        QTest::newRow("file") << QByteArray("file:///etc/passwd") << fallback;
        QTest::newRow("garbage") << QByteArray("::not a url") << fallback;
        QTest::newRow("empty") << QByteArray() << fallback;
    }
    void feedAddressMustBeSecure()
    {
        QFETCH(QByteArray, configured);
        QFETCH(QString, used);
        // Other tests use the same variable, so its earlier value goes back afterwards. If it was
        // unset it returns as empty, which the last row shows leads to the same fallback.
        const QByteArray saved = qgetenv("QuillsteadUpdateManifestURL");
        qputenv("QuillsteadUpdateManifestURL", configured);
        QCOMPARE(QuillsteadUpdateService::defaultManifestURL().toString(), used);
        qputenv("QuillsteadUpdateManifestURL", saved);
    }

    void checkFindsAnOffer()
    {
        LocalFeedServer server;
        server.body = goodFeed;
        qputenv("QuillsteadUpdateManifestURL", server.url().toEncoded());
        QuillsteadUpdateManager manager(QuillsteadUpdateService::defaultManifestURL());
        QCOMPARE(manager.manifestURL(), server.url());
        QSignalSpy finished(&manager, &QuillsteadUpdateManager::checkFinished);
        manager.checkForUpdatesIfNeeded(false);
        // The reply arrives through the event loop, which wait() runs until the signal comes or
        // its time limit passes.
        QVERIFY(finished.wait());
        QVERIFY(manager.availableUpdate());
        QCOMPARE(manager.availableUpdate()->id(), QStringLiteral("2.5-120"));
        QCOMPARE(manager.availableUpdate()->title, QStringLiteral("New <b>build</b>"));
        QCOMPARE(manager.availableUpdate()->releaseNotesURL, QUrl(QStringLiteral("https://quillstead.app/notes")));
        QCOMPARE(manager.lastCheckError(), std::nullopt);
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(server.requests.first().startsWith("GET /updates/latest.json HTTP/1.1\r\n"));

        // Once per run unless forced.
        manager.checkForUpdatesIfNeeded(false);
        // The unforced call returns without starting a request. The count of 2 further down
        // confirms it, since that one extra request belongs to the forced check.
        QVERIFY(!manager.isChecking());
        server.status = 503;
        manager.checkForUpdatesIfNeeded(true);
        QVERIFY(finished.wait());
        QCOMPARE(server.requests.size(), 2);
        // A failed check also withdraws the offer that the earlier successful one had found.
        QCOMPARE(manager.availableUpdate(), std::nullopt);
        QCOMPARE(manager.lastCheckError(), QStringLiteral("Update check returned HTTP 503."));
    }

    // The launch's check waits for the TLS library on a worker thread; a
    // manager gone by then is never called back.
    void checkOnceNetworkIsReady()
    {
        LocalFeedServer server;
        server.body = goodFeed;
        qputenv("QuillsteadUpdateManifestURL", server.url().toEncoded());
        QuillsteadUpdateManager manager(QuillsteadUpdateService::defaultManifestURL());
        QSignalSpy finished(&manager, &QuillsteadUpdateManager::checkFinished);
        manager.checkForUpdatesOnceNetworkIsReady();
        QVERIFY(finished.wait());
        QVERIFY(manager.availableUpdate());
        QCOMPARE(server.requests.size(), 1);

        // Deleted before control returns to the event loop. Waiting for the thread pool lets the
        // worker finish, and processEvents() then delivers anything it queued, so an unchanged
        // request count shows that no check was started for the dead manager.
        auto *gone = new QuillsteadUpdateManager(QuillsteadUpdateService::defaultManifestURL());
        gone->checkForUpdatesOnceNetworkIsReady();
        delete gone;
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(server.requests.size(), 1);
    }

    void failuresLeaveNoOffer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<QString>("error");
        // The body is a valid offer, so this row shows that the HTTP status is judged before the
        // content.
        QTest::newRow("503") << 503 << goodFeed << false << "Update check returned HTTP 503.";
        QTest::newRow("404") << 404 << QByteArray() << false << "Update check returned HTTP 404.";
        QTest::newRow("bad JSON") << 200 << QByteArray("{\"version\":") << false << "not JSON";
        QTest::newRow("build as string")
            << 200 << QByteArray(json("{'version':'3','build':'1','downloadURL':'https://x.example/'}")) << false
            << "\"build\" is not an integer";
        QTest::newRow("http download page")
            << 200 << QByteArray(json("{'version':'3','build':1,'downloadURL':'http://x.example/'}")) << false
            << "download address is not secure";
        // 100 * 1024 is 102400 bytes, above the limit of 65536.
        QTest::newRow("huge body") << 200 << QByteArray(100 * 1024, ' ') << false << "larger than 64 KiB";
        QTest::newRow("stalled server") << 200 << QByteArray() << true << "timed out";
    }
    void failuresLeaveNoOffer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, stall);
        QFETCH(QString, error);
        LocalFeedServer server;
        server.status = status;
        server.body = body;
        server.stall = stall;
        // Declared before the manager, so it is destroyed after it and can record for the
        // manager's whole life.
        RecordingUserInteraction interaction;
        QuillsteadUpdateManager manager(server.url());
        // Must be set before the check starts. It ends the stalled row after 300 ms, well inside
        // the 10 seconds that the spy waits.
        manager.setTransferTimeout(300);
        QSignalSpy finished(&manager, &QuillsteadUpdateManager::checkFinished);
        manager.checkForUpdatesIfNeeded(false);
        QVERIFY(finished.wait(10000));
        QCOMPARE(manager.availableUpdate(), std::nullopt);
        // The expected text is a fragment of the message, so it is searched for, not compared
        // whole.
        QVERIFY2(manager.lastCheckError().value_or(QString()).contains(error), qPrintable(manager.lastCheckError().value_or(QString())));
        // A failed unforced check is kept in lastCheckError() and raises no alert. Without an
        // offer, openDownloadPage() has no address and must do nothing.
        QVERIFY(interaction.alerts.isEmpty());
        manager.openDownloadPage();
        QVERIFY(interaction.openedUrls.isEmpty());
    }

    void opensTheDownloadPage()
    {
        LocalFeedServer server;
        server.body = goodFeed;
        RecordingUserInteraction interaction;
        QuillsteadUpdateManager manager(server.url());
        // Called before any check, so there is no offer yet and nothing may open. The same call
        // after the offer arrives opens the manifest's download address.
        manager.openDownloadPage();
        QVERIFY(interaction.openedUrls.isEmpty());
        QSignalSpy changed(&manager, &QuillsteadUpdateManager::availableUpdateChanged);
        manager.checkForUpdatesIfNeeded(false);
        QVERIFY(changed.wait());
        manager.openDownloadPage();
        QCOMPARE(interaction.openedUrls, QList<QUrl>{QUrl(QStringLiteral("https://quillstead.app/download"))});
    }
};

QUILLSTEAD_TEST_MAIN(QuillsteadUpdateManagerTest)
#include "tst_QuillsteadUpdateManager.moc"
