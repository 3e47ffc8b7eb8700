/*
 * Creates the Drive account, Drive files and update services on first request and returns the same
 * objects afterwards. A getter asks factory() for the function that makes its service, then calls
 * it with this object as parent. When no such function is found the getter returns null, and
 * unavailableMessage() supplies the reason.
 */
#include "NetworkServices.h"

#include "Platform/AppModuleLibrary.h"
#include "Platform/MainThread.h"

// Defined by the network code (NetworkModule.cpp); resolved when the program
// links it, else null and looked up in the library.
extern "C" {
// A weak reference that nothing defines has a null address instead of failing the link, and
// factory() tests for that. C linkage carries no parameter types, so these declarations must be
// kept equal to the definitions by hand.
GoogleDriveAccount *quillsteadGoogleDriveAccount(SecretStore *secretStore, QObject *parent) __attribute__((weak));
GoogleDriveFiles *quillsteadGoogleDriveFiles(QObject *parent) __attribute__((weak));
QuillsteadUpdateChecker *quillsteadUpdateChecker(const QUrl &manifestURL, QObject *parent) __attribute__((weak));
}

namespace {

AppModuleLibrary &library()
{
    static AppModuleLibrary *module =
        new AppModuleLibrary(QStringLiteral("libquillstead_network.so"), QStringLiteral("Network support"));
    return *module;
}

// The module's definition when one is given, else the linked one, else the app's library's.
template <typename Function>
Function *factory(AppModuleLibrary *module, Function *linked, const char *name)
{
    // A given module wins even when the program links the code. With linked code and no module,
    // the app's library is not touched here.
    if (!module && linked)
        return linked;
    // Nothing checks the symbol's signature, so the name must belong to a function of exactly this
    // type. A null from resolve() stays null.
    return reinterpret_cast<Function *>((module ? *module : library()).resolve(name));
}

} // namespace

NetworkServices::NetworkServices(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_dependencies(std::move(dependencies))
{
}

GoogleDriveAccount *NetworkServices::googleDrive()
{
    assertMainThread();
    // Only success is remembered: after a failed lookup the next call tries again.
    if (!m_googleDrive) {
        if (const auto make = factory(m_dependencies.module, quillsteadGoogleDriveAccount, "quillsteadGoogleDriveAccount"))
            m_googleDrive = make(m_dependencies.secretStore, this);
    }
    return m_googleDrive;
}

GoogleDriveFiles *NetworkServices::googleDriveClient()
{
    assertMainThread();
    if (!m_googleDriveClient) {
        if (const auto make = factory(m_dependencies.module, quillsteadGoogleDriveFiles, "quillsteadGoogleDriveFiles"))
            m_googleDriveClient = make(this);
    }
    return m_googleDriveClient;
}

QuillsteadUpdateChecker *NetworkServices::updateChecker()
{
    assertMainThread();
    if (!m_updateChecker) {
        // An empty manifestURL is passed on as it is; the function in NetworkModule.cpp replaces
        // it with the default feed.
        if (const auto make = factory(m_dependencies.module, quillsteadUpdateChecker, "quillsteadUpdateChecker"))
            m_updateChecker = make(m_dependencies.manifestURL, this);
    }
    return m_updateChecker;
}

QString NetworkServices::unavailableMessage() const
{
    // Picks the library as factory() does, so the reason concerns the one that was searched.
    const AppModuleLibrary &module = m_dependencies.module ? *m_dependencies.module : library();
    const QString reason = module.isLoaded() ? QStringLiteral("It has no network functions.") : module.error();
    return QStringLiteral("Quillstead's network support could not be loaded. ") + reason;
}
