#pragma once

#include <QString>
#include <QVariant>

#include <vector>

// Every preference the settings window edits, with its type and the default
// the window shows while the key has never been written. Reading gives the
// default for an absent key or a value of another type, and never writes it.
// Other views that bind the same keys keep their own defaults.
namespace SettingsKeyRegistry {

enum class ValueType { boolean, number, text };

struct Entry {
    QString key;
    ValueType type;
    QVariant defaultValue;
};

inline const QString lastPane = QStringLiteral("settings.window.lastPane");
inline const QString launchDestination = QStringLiteral("settings.general.launchDestination");
inline const QString autosaveEnabled = QStringLiteral("settings.general.autosaveEnabled");
inline const QString autoSaveSeconds = QStringLiteral("settings.general.autoSaveSeconds");

// The 181 keys in declaration order; built on first use, when the window grey
// of the binder and inspector backgrounds is worked out for the run.
const std::vector<Entry> &entries();
// Null for a key outside the registry.
const Entry *entry(const QString &key);
// Invalid for a key outside the registry.
QVariant defaultValue(const QString &key);

// Through the standard store. A key outside the registry reads as false, 0 or
// empty while absent (the ring switches rely on this).
bool boolValue(const QString &key);
double doubleValue(const QString &key);
QString stringValue(const QString &key);

} // namespace SettingsKeyRegistry
