/*
 * Turns stored bytes into a usable toolbar configuration and holds the one on show. Loading tests
 * the byte size before decoding and the item count before the registry validates, and a failed
 * test gives the default. Showing and saving are separate, so a change that should show now and
 * last needs both setConfiguration and save.
 */
#include "MainToolbarStore.h"

#include "Models/Commands/MainToolbarRegistry.h"
#include "Platform/MainThread.h"
#include "Platform/UserDefaults.h"

// m_defaults is a reference, so a UserDefaults passed in must outlive the store.
MainToolbarStore::MainToolbarStore(UserDefaults *defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults ? *defaults : UserDefaults::standard())
{
    assertMainThread();
    m_configuration = loadConfiguration(m_defaults);
}

void MainToolbarStore::setConfiguration(const MainToolbarConfiguration &configuration)
{
    assertMainThread();
    if (m_configuration == configuration)
        return;
    m_configuration = configuration;
    emit configurationChanged();
}

void MainToolbarStore::save(const MainToolbarConfiguration &configuration)
{
    assertMainThread();
    m_defaults.setData(configurationKey, configuration.encoded());
}

MainToolbarConfiguration MainToolbarStore::loadConfiguration(const UserDefaults &defaults)
{
    const std::optional<QByteArray> data = defaults.dataValue(configurationKey);
    if (!data || data->size() > maximumStoredSize)
        return MainToolbarConfiguration::defaultConfiguration();
    const std::optional<MainToolbarConfiguration> decoded = MainToolbarConfiguration::decoded(*data);
    if (!decoded || decoded->items.size() > maximumStoredItems)
        return MainToolbarConfiguration::defaultConfiguration();
    return MainToolbarRegistry::validatedConfiguration(*decoded);
}
