/*
 * Runs KeychainSecretStore against a private dbus-daemon and checks how save, load and delete end.
 * initTestCase starts the daemon and puts its address in the environment, which has to happen
 * before the store looks for a session bus. The test then makes the three calls one after another,
 * waiting for each callback, and finally searches the test home for the secret. cleanupTestCase
 * stops the daemon.
 */
#include "Integrations/KeychainSecretStore.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

// The real keyring store on a session bus of its own that has no keyring
// service and can start none (no service folders): every call must fail with
// a readable error, and the secret must never land in a file. A missing bus
// is the module probe's case (tst_QuillsteadApp).
class tst_KeychainSecretStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QFile config(QDir(TestEnvironment::instance().home()).filePath(QStringLiteral("session-bus.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                     "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
        // Closing flushes the buffered text, so the daemon started next reads a complete
        // configuration.
        config.close();
        // Without forking, the daemon stays the direct child of m_bus, so kill() reaches it. The
        // address goes to descriptor 1, standard output, where m_bus can read it.
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                    QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY2(m_bus.waitForStarted(), qPrintable(m_bus.errorString()));
        // Waits for a full line, since reading earlier could return an empty or cut-off address.
        QTRY_VERIFY(m_bus.canReadLine());
        // The line ends in a newline, which must not become part of the address.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.readLine().trimmed());
    }

    void cleanupTestCase()
    {
        m_bus.kill();
        m_bus.waitForFinished();
    }

    void withoutAKeyringEveryCallFailsAndNothingIsWritten()
    {
        KeychainSecretStore store;
        const QByteArray secret = "quillstead-test-secret-9f2c";
        // Stays empty until the callback runs, which tells "not answered yet" apart from "answered
        // with an error".
        std::optional<SecretStore::SaveResult> saved;
        store.save(secret, QStringLiteral("com.quillstead.mac.google-drive.test"), QStringLiteral("oauth-token"), this,
                   [&](SecretStore::SaveResult result) { saved = std::move(result); });
        QTRY_VERIFY_WITH_TIMEOUT(saved.has_value(), 30000);
        QVERIFY(!saved->ok());
        QCOMPARE(saved->error().errorDescription(),
                 QStringLiteral("No desktop keyring (Secret Service) is running, so the Google Drive sign-in cannot be kept."));

        std::optional<SecretStore::LoadResult> loaded;
        store.load(QStringLiteral("com.quillstead.mac.google-drive.test"), QStringLiteral("oauth-token"), this,
                   [&](SecretStore::LoadResult result) { loaded = std::move(result); });
        QTRY_VERIFY_WITH_TIMEOUT(loaded.has_value(), 30000);
        QVERIFY(!loaded->ok());
        // Load must report the same status as save, since both meet the same missing keyring.
        QCOMPARE(loaded->error().status, saved->error().status);

        // The delete callback carries no result, so the test can only check that it is called.
        bool deleted = false;
        store.deleteItem(QStringLiteral("com.quillstead.mac.google-drive.test"), QStringLiteral("oauth-token"), this,
                         [&] { deleted = true; });
        QTRY_VERIFY_WITH_TIMEOUT(deleted, 30000);

        // Hidden entries are skipped by default, so they are asked for here to include dot files
        // in the search.
        QDirIterator files(TestEnvironment::instance().home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // Looks for the raw bytes and for the base64 form of the whole secret, and names the
            // file on failure.
            QVERIFY2(!bytes.contains(secret) && !bytes.contains(secret.toBase64()), qPrintable(file.fileName()));
        }
    }

private:
    QProcess m_bus;
};

QUILLSTEAD_TEST_MAIN(tst_KeychainSecretStore)
#include "tst_KeychainSecretStore.moc"
