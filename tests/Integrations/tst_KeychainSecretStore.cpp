#include "Integrations/KeychainSecretStore.h"
#include "support/TestEnvironment.h"

#include <QDirIterator>
#include <QFile>

// The real keyring store where no keyring service can be reached: every call
// must fail with a readable error, and the secret must never land in a file.
class tst_KeychainSecretStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Never the developer's own keyring: a session bus that is not there.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillstead-test-bus");
    }

    void withoutAKeyringEveryCallFailsAndNothingIsWritten()
    {
        KeychainSecretStore store;
        const QByteArray secret = "quillstead-test-secret-9f2c";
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
        QCOMPARE(loaded->error().status, saved->error().status);

        bool deleted = false;
        store.deleteItem(QStringLiteral("com.quillstead.mac.google-drive.test"), QStringLiteral("oauth-token"), this,
                         [&] { deleted = true; });
        QTRY_VERIFY_WITH_TIMEOUT(deleted, 30000);

        QDirIterator files(TestEnvironment::instance().home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QVERIFY2(!bytes.contains(secret) && !bytes.contains(secret.toBase64()), qPrintable(file.fileName()));
        }
    }
};

QUILLSTEAD_TEST_MAIN(tst_KeychainSecretStore)
#include "tst_KeychainSecretStore.moc"
