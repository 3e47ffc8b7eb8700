#pragma once

#include "Models/Store/Library/QuillsteadLaunchDestination.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

// Every preference that the settings window edits or that more than one part
// of the app binds, declared once: its key, type, default and, for a number
// held to a range when read, the range. Reading gives the default for an
// absent key or a value of another type, and never writes it. A view binds a
// key through this table; a value a view captures into a record of its own
// (a theme, a workspace state) may default otherwise.
namespace SettingsKeyRegistry {

enum class ValueType { boolean, number, text };

struct Bounds {
    double lo;
    double hi;
};

struct Entry {
    QString key;
    ValueType type;
    QVariant defaultValue;
    // Where readers hold a stored number; a settings control may offer less.
    std::optional<Bounds> bounds = std::nullopt;
    bool inSettingsWindow = true;
};

// Keys read by name in more than one place.
inline const QString lastPane = QStringLiteral("settings.window.lastPane");
inline const QString launchDestination = QString::fromLatin1(QuillsteadLaunchDestinations::preferenceKey);
inline const QString autosaveEnabled = QStringLiteral("settings.general.autosaveEnabled");
inline const QString autoSaveSeconds = QStringLiteral("settings.general.autoSaveSeconds");
inline const QString binderVisible = QStringLiteral("settings.layout.binderVisible");
inline const QString inspectorVisible = QStringLiteral("settings.layout.inspectorVisible");
// A side pane hidden because the window had no room for it, not by the user.
inline const QString binderHiddenForRoom = QStringLiteral("settings.layout.binderHiddenForRoom");
inline const QString inspectorHiddenForRoom = QStringLiteral("settings.layout.inspectorHiddenForRoom");
inline const QString binderLocked = QStringLiteral("settings.layout.lock.binder");
inline const QString editorLocked = QStringLiteral("settings.layout.lock.editor");
inline const QString inspectorLocked = QStringLiteral("settings.layout.lock.inspector");
inline const QString confirmBeforeOpeningProject = QStringLiteral("settings.projects.confirmBeforeOpen");

// The 181 keys the settings window edits, in declaration order; built on
// first use, when the window grey of the binder and inspector backgrounds is
// worked out for the run.
const std::vector<Entry> &entries();
// Every declared key, those above first.
const std::vector<Entry> &declarations();
// Null for an undeclared key.
const Entry *entry(const QString &key);
// Invalid for an undeclared key.
QVariant defaultValue(const QString &key);

// Through the standard store. An undeclared key reads as false, 0 or empty
// while absent (the ring switches rely on this).
bool boolValue(const QString &key);
double doubleValue(const QString &key);
QString stringValue(const QString &key);
// doubleValue, held to the key's bounds when it has them.
double boundedDoubleValue(const QString &key);

} // namespace SettingsKeyRegistry
