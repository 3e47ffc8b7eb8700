// The keyring through qtkeychain, built as a library of its own
// (KeychainSecretStore loads it on first use).
#include "Integrations/SecretStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>

#include <qt6keychain/keychain.h>

namespace {

// Sets up read, write and delete jobs alike, so no job type can miss a setting. The returned job
// is not yet started: the caller connects to finished first and then calls start().
template <typename Job>
Job *makeJob(const QString &service, const QString &account)
{
    auto *job = new Job(service);
    job->setKey(account);
    // With the fallback off, qtkeychain reports an error when it finds no keyring instead of
    // storing the secret unencrypted.
    job->setInsecureFallback(false);
    // The job deletes itself after it has finished, so callers must neither delete it nor keep the
    // pointer.
    job->setAutoDelete(true);
    return job;
}

// Whether the session bus has, or can start, a keyring service.
bool keyringOnSessionBus()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // interface() can be null without a connection, and the calls below go through it.
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    for (const QString &service : {QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd5"),
                                   QStringLiteral("org.kde.kwalletd6")}) {
        // A service that is running or one the bus can start on demand is enough. If the list of
        // startable names could not be fetched, only running services count.
        if (bus.interface()->isServiceRegistered(service).value()
            || (activatable.isValid() && activatable.value().contains(service)))
            return true;
    }
    return false;
}

// Meant for a job that has failed. The bus is asked only when the library did not itself report a
// missing backend; if no keyring is found there, the job's own code and text are replaced by
// NoBackendAvailable and the sentence below.
KeychainError errorOf(const QKeychain::Job *job)
{
    // Without a session bus, or without a keyring on it, the library only says "Unknown error".
    if (job->error() == QKeychain::NoBackendAvailable || !keyringOnSessionBus())
        return KeychainError{static_cast<int>(QKeychain::NoBackendAvailable),
                             QStringLiteral("No desktop keyring (Secret Service) is running, so the Google Drive "
                                            "sign-in cannot be kept.")};
    return KeychainError{static_cast<int>(job->error()), job->errorString()};
}

// Keeps no state: each call makes its own job, and the answer travels through that job's finished
// signal.
class QtKeychainSecretStore final : public SecretStore {
public:
    void load(const QString &service, const QString &account, QObject *context,
              std::function<void(LoadResult)> handler) override;
    void save(const QByteArray &data, const QString &service, const QString &account, QObject *context,
              std::function<void(SaveResult)> handler) override;
    void deleteItem(const QString &service, const QString &account, QObject *context,
                    std::function<void()> done) override;
};

} // namespace

// C linkage keeps the name unmangled, because KeychainSecretStore looks it up as a string; a
// rename must be made in both places. The caller owns the returned store.
extern "C" Q_DECL_EXPORT SecretStore *quillsteadKeychainSecretStore()
{
    return new QtKeychainSecretStore;
}

void QtKeychainSecretStore::load(const QString &service, const QString &account, QObject *context,
                                 std::function<void(LoadResult)> handler)
{
    auto *job = makeJob<QKeychain::ReadPasswordJob>(service, account);
    // With context as the receiver, destroying it drops the connection: the handler is then not
    // called, though the job still runs and cleans up after itself.
    QObject::connect(job, &QKeychain::Job::finished, context, [handler = std::move(handler)](QKeychain::Job *finished) {
        // The signal passes the base type; the cast holds because the job connected here was made
        // as a ReadPasswordJob.
        auto *read = static_cast<QKeychain::ReadPasswordJob *>(finished);
        if (read->error() == QKeychain::NoError)
            handler(LoadResult(std::optional<QByteArray>(read->binaryData())));
        else if (read->error() == QKeychain::EntryNotFound)
            handler(LoadResult(std::optional<QByteArray>()));
        else
            handler(LoadResult(errorOf(read)));
    });
    job->start();
}

void QtKeychainSecretStore::save(const QByteArray &data, const QString &service, const QString &account,
                                 QObject *context, std::function<void(SaveResult)> handler)
{
    // qtkeychain's write replaces an existing entry, so nothing is deleted
    // first and a failed write keeps the old secret.
    auto *job = makeJob<QKeychain::WritePasswordJob>(service, account);
    // Written as binary to match binaryData() in load, so the bytes are not converted as text on
    // the way.
    job->setBinaryData(data);
    QObject::connect(job, &QKeychain::Job::finished, context, [handler = std::move(handler)](QKeychain::Job *finished) {
        if (finished->error() == QKeychain::NoError)
            handler(SaveResult());
        else
            handler(SaveResult(errorOf(finished)));
    });
    job->start();
}

void QtKeychainSecretStore::deleteItem(const QString &service, const QString &account, QObject *context,
                                       std::function<void()> done)
{
    auto *job = makeJob<QKeychain::DeletePasswordJob>(service, account);
    // The job's error is ignored, so done also runs after a failed delete and is no proof that the
    // secret is gone.
    QObject::connect(job, &QKeychain::Job::finished, context, [done = std::move(done)](QKeychain::Job *) { done(); });
    job->start();
}
