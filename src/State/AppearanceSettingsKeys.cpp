/*
 * Carries settings stored under older keys over to the current pane keys, writing only where a key
 * has no value yet, so a repeated run keeps what is there.
 */
#include "AppearanceSettingsKeys.h"

#include "Platform/MainThread.h"
#include "Platform/UserDefaults.h"

namespace AppearanceSettingsKeys {

void migrateFromLegacyIfNeeded()
{
    assertMainThread();
    UserDefaults &defaults = UserDefaults::standard();
    const QString paneKeys[] = {binderGlassOpacity, editorGlassOpacity, inspectorGlassOpacity};
    bool allPresent = true;
    for (const QString &key : paneKeys)
        allPresent = allPresent && defaults.contains(key);
    if (allPresent)
        return;

    // With no old value the default is used, so afterwards each pane key is filled.
    const double shared = defaults.doubleValue(legacyGlassOpacity, defaultGlassOpacity);
    for (const QString &key : paneKeys) {
        if (!defaults.contains(key))
            defaults.setDouble(key, shared);
    }

    if (!defaults.contains(editorPageWidth)) {
        // Without an old width nothing is written and the key stays absent.
        if (const auto idealWidth = defaults.doubleValue(legacyEditorIdealWidth))
            defaults.setDouble(editorPageWidth, *idealWidth);
    }
}

} // namespace AppearanceSettingsKeys
