/*
 * Remembers an editor mode, font family and font size for each note, all in one preference holding
 * a JSON object keyed by note id. apply() copies a note's profile into the shared editor settings,
 * and recordCurrentSettings() copies those settings into the note's profile. Both load the whole
 * map first, and saving replaces it whole.
 */
#include "PerNoteEditorProfiles.h"

#include "EditorPaneSettings.h"

#include "Platform/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace PerNoteEditorProfiles {

QString noteKey(const QUuid &noteID)
{
    // Lookups are case-sensitive, so reading and recording both build their keys here.
    return noteID.toString(QUuid::WithoutBraces).toUpper();
}

ProfileMap decode(const QByteArray &data)
{
    ProfileMap profiles;
    const QJsonDocument document = QJsonDocument::fromJson(data);
    // Broken JSON, or a root that isn't an object, gives an empty map rather than an error.
    if (!document.isObject())
        return profiles;
    const QJsonObject root = document.object();
    // Sizes are held to the editor font size's range.
    const SettingsKeyRegistry::Bounds fontSizes = *SettingsKeyRegistry::entry(EditorPaneSettings::fontSize)->bounds;
    for (auto it = root.begin(); it != root.end(); ++it) {
        // A value that isn't an object becomes an empty one and fails the type checks below, so a
        // malformed entry is dropped alone and the others are kept.
        const QJsonObject entry = it.value().toObject();
        const QJsonValue mode = entry.value(QStringLiteral("mode"));
        const QJsonValue family = entry.value(QStringLiteral("fontFamily"));
        const QJsonValue size = entry.value(QStringLiteral("fontSize"));
        if (!mode.isString() || !family.isString() || !size.isDouble())
            continue;
        const double held = std::clamp(size.toDouble(), fontSizes.lo, fontSizes.hi);
        profiles.insert(it.key(), PerNoteEditorProfile{mode.toString(), family.toString(), held});
    }
    return profiles;
}

// The field names must stay the same as those decode() looks for, or saved profiles would be
// skipped on loading.
QByteArray encode(const ProfileMap &profiles)
{
    QJsonObject root;
    for (auto it = profiles.begin(); it != profiles.end(); ++it) {
        root.insert(it.key(), QJsonObject{{QStringLiteral("mode"), it->mode},
                                          {QStringLiteral("fontFamily"), it->fontFamily},
                                          {QStringLiteral("fontSize"), it->fontSize}});
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

ProfileMap load()
{
    const auto data = UserDefaults::standard().dataValue(preferenceKey);
    return data ? decode(*data) : ProfileMap{};
}

void save(const ProfileMap &profiles)
{
    UserDefaults::standard().setData(preferenceKey, encode(profiles));
}

void recordCurrentSettings(const QUuid &noteID)
{
    ProfileMap profiles = load();
    const PerNoteEditorProfile current{EditorPaneSettings::stringValue(EditorPaneSettings::editorMode),
                                       EditorPaneSettings::stringValue(EditorPaneSettings::fontFamily),
                                       EditorPaneSettings::doubleValue(EditorPaneSettings::fontSize)};
    const QString key = noteKey(noteID);
    // contains() is needed as well, since value() returns a default profile for an absent key, and
    // settings equal to that default would never be recorded. Returning here also spares a write
    // of the preference.
    if (profiles.contains(key) && profiles.value(key) == current)
        return;
    profiles.insert(key, current);
    save(profiles);
}

void apply(const QUuid &noteID)
{
    const ProfileMap profiles = load();
    const auto it = profiles.constFind(noteKey(noteID));
    // A note seen for the first time adopts the settings now in force, which therefore stay
    // unchanged.
    if (it == profiles.constEnd()) {
        recordCurrentSettings(noteID);
        return;
    }
    UserDefaults &defaults = UserDefaults::standard();
    // The values come from the local map, so even if one of these writes leads to a new recording,
    // the remaining ones still carry the loaded profile.
    defaults.setString(EditorPaneSettings::editorMode, it->mode);
    defaults.setString(EditorPaneSettings::fontFamily, it->fontFamily);
    defaults.setDouble(EditorPaneSettings::fontSize, it->fontSize);
}

} // namespace PerNoteEditorProfiles
