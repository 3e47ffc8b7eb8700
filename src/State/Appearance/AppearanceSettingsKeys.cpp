/*
 * Fills missing appearance preferences from the values held under earlier keys. A key that is
 * already stored is left as it is, so running this again does not overwrite a later choice.
 */
#include "AppearanceSettingsKeys.h"

#include "Platform/MainThread.h"
#include "Platform/UserDefaults.h"
#include "Utilities/Painting/SplitLayoutEngine.h"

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

    const double shared = defaults.boundedDouble(legacyGlassOpacity, defaultGlassOpacity, 0, 1);
    for (const QString &key : paneKeys) {
        // With a shared opacity of 0.5 and only the editor's stored, at 0.8, binder and inspector
        // become 0.5 and the editor keeps 0.8.
        if (!defaults.contains(key))
            defaults.setDouble(key, shared);
    }

    // The copied width is held to the editor's 480…920 points.
    if (!defaults.contains(editorPageWidth) && defaults.doubleValue(legacyEditorIdealWidth))
        defaults.setDouble(editorPageWidth, defaults.boundedDouble(legacyEditorIdealWidth, 0, SplitLayoutEngine::editorMinimumFloor,
                                                                SplitLayoutEngine::editorMinimumCeiling));
}

} // namespace AppearanceSettingsKeys
