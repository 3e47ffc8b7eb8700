/*
 * Puts the scene's id and value in front of each name and passes reads and writes on to one
 * UserDefaults store shared by all scenes. Windows are kept apart by that prefix alone, so two
 * objects with the same id and value see the same values.
 */
#include "SceneStorage.h"

#include "UserDefaults.h"

#include <QCoreApplication>

#include <cmath>

namespace {
UserDefaults *s_defaults = nullptr;
} // namespace

UserDefaults &SceneStorage::defaults()
{
    if (!s_defaults)
        s_defaults = new UserDefaults(UserDefaults::domainFilePath(domainName), UserDefaults::Access::ReadWrite,
                                      QCoreApplication::instance());
    return *s_defaults;
}

// The previous store is not deleted. Passing null makes the next defaults() call create the usual
// one again.
void SceneStorage::setDefaults(UserDefaults *defaults) { s_defaults = defaults; }

SceneStorage::SceneStorage(const QString &sceneID, const QString &value)
    : m_prefix(value.isEmpty() ? sceneID + QLatin1Char('/') : sceneID + QLatin1Char('/') + value + QLatin1Char('/'))
{
}

// Scene "editor" with value "7" turns "zoom" into "editor/7/zoom"; with an empty value it is
// "editor/zoom".
QString SceneStorage::key(const QString &name) const { return m_prefix + name; }

bool SceneStorage::boolValue(const QString &name, bool fallback) const
{
    return defaults().boolValue(key(name), fallback);
}

double SceneStorage::doubleValue(const QString &name, double fallback) const
{
    const std::optional<double> stored = defaults().doubleValue(key(name));
    // A stored infinity or NaN also gives way to the fallback.
    return stored && std::isfinite(*stored) ? *stored : fallback;
}

std::optional<QByteArray> SceneStorage::dataValue(const QString &name) const
{
    return defaults().dataValue(key(name));
}

void SceneStorage::setBool(const QString &name, bool value) const { defaults().setBool(key(name), value); }
void SceneStorage::setDouble(const QString &name, double value) const { defaults().setDouble(key(name), value); }
void SceneStorage::setData(const QString &name, const QByteArray &value) const { defaults().setData(key(name), value); }
