/*
 * Holds the settings key registry against the code that reads the settings. It walks the
 * declarations for duplicate keys and for defaults outside their bounds, looks up the keys
 * gathered by boundKeys, and compares the toolbar appearance's own defaults with the declared
 * ones. Defaults are reset before each case, which the last comparison depends on.
 */
#include "support/TestEnvironment.h"

#include "State/Settings/SettingsKeyRegistry.h"
#include "Utilities/Painting/ChromeIconTint.h"
#include "Utilities/Painting/FormattingToolbarAppearance.h"
#include "Views/Binder/BinderAppearance.h"
#include "Views/Editor/Formatting/FormattingToolbarCommands.h"
#include "Views/Editor/Pane/EditorPaneSettings.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Window/SidePanes/BinderPaneRoot.h"
#include "Views/Window/Inspector/InspectorViewState.h"
#include "Views/Window/SidePanes/InspectorPaneRoot.h"

#include <QSet>

using SettingsKeyRegistry::ValueType;

namespace {

// The keys views bind by name.
QStringList boundKeys()
{
    // The list is put together by hand from the constants each view exposes. When a view binds a
    // new key that is not part of one of the lists used here, add it, or its declaration goes
    // unchecked. A key listed twice does no harm, since each is only looked up.
    QStringList keys;
    for (const auto &binding : EditorPaneSettings::defaults())
        keys << binding.first;
    // The binder and inspector panes describe themselves with the same config type, and each
    // contributes one key for visibility and one for its lock.
    for (const auto &config : {BinderPaneRoot::config(), InspectorPaneRoot::config()})
        keys << config.visibilityKey << config.lockKey;
    keys << InspectorPreferences::highlightStrength << InspectorPreferences::editorMode
         << InspectorPreferences::documentTagsExpanded << InspectorPreferences::documentTagLibraryExpanded;
    keys << FormattingToolbarCommands::editorFontFamilyKey << FormattingToolbarCommands::editorFontSizeKey;
    keys << QuillsteadTextView::focusModeEnabledKey << QuillsteadTextView::focusModeGranularityKey;
    keys << BinderAppearance::tagsVisibleKey << BinderAppearance::textEnabledKey << BinderAppearance::textRedKey
         << BinderAppearance::textGreenKey << BinderAppearance::textBlueKey << BinderAppearance::textAlphaKey;
    keys << ChromeIconTint::enabledKey << ChromeIconTint::redKey << ChromeIconTint::greenKey << ChromeIconTint::blueKey
         << ChromeIconTint::alphaKey;
    // Appends the whole list at once, so a key added to preferenceKeys is covered here without an
    // edit.
    keys << FormattingToolbarAppearance::preferenceKeys();
    return keys;
}

} // namespace

// Each preference is declared once, with its type, default and range, and
// every key a view binds is one of those declarations.
class PreferenceDeclarationsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { TestEnvironment::instance().resetDefaults(); }

    void eachPreferenceIsDeclaredOnce()
    {
        // Serves twice: during the loop it exposes a repeated key, and afterwards it is the full
        // set that the settings window's entries are checked against.
        QSet<QString> keys;
        for (const SettingsKeyRegistry::Entry &entry : SettingsKeyRegistry::declarations()) {
            QVERIFY2(!keys.contains(entry.key), qPrintable(entry.key + QStringLiteral(" is declared twice")));
            keys.insert(entry.key);
            if (entry.bounds) {
                QCOMPARE(entry.type, ValueType::number);
                const double value = entry.defaultValue.toDouble();
                QVERIFY2(entry.bounds->lo <= value && value <= entry.bounds->hi, qPrintable(entry.key));
            }
        }
        // Needs the finished set, so it runs after the loop. Each entry must be marked for the
        // settings window and use a declared key.
        for (const SettingsKeyRegistry::Entry &entry : SettingsKeyRegistry::entries())
            QVERIFY(entry.inSettingsWindow && keys.contains(entry.key));
    }

    void everyKeyAViewBindsIsDeclared()
    {
        const QStringList keys = boundKeys();
        for (const QString &key : keys)
            QVERIFY2(SettingsKeyRegistry::entry(key), qPrintable(key + QStringLiteral(" is bound but not declared")));
    }

    // Readers below the settings layer keep their defaults as member values;
    // they must be the declared ones.
    void formattingToolbarReadsTheDeclaredDefaults()
    {
        // Nothing is stored after the reset in init, so each member still holds its built-in
        // default.
        const FormattingToolbarAppearance fresh = FormattingToolbarAppearance::current();
        // QVariant lets switches and numbers share one table, and it is also what the registry's
        // defaults are compared as.
        const std::pair<const QString &, QVariant> fields[] = {
            {FormattingToolbarAppearance::quillEnabledKey, fresh.quillEnabled},
            {FormattingToolbarAppearance::fmtToolbarQuillEnabledKey, fresh.fmtToolbarQuillEnabled},
            {FormattingToolbarAppearance::fmtToolbarQuillStrengthKey, fresh.fmtToolbarQuillStrength},
            {FormattingToolbarAppearance::fmtToolbarBgEnabledKey, fresh.fmtToolbarBgEnabled},
            {FormattingToolbarAppearance::fmtToolbarBgRedKey, fresh.fmtToolbarBgRed},
            {FormattingToolbarAppearance::fmtToolbarBgGreenKey, fresh.fmtToolbarBgGreen},
            {FormattingToolbarAppearance::fmtToolbarBgBlueKey, fresh.fmtToolbarBgBlue},
            {FormattingToolbarAppearance::fmtToolbarBgAlphaKey, fresh.fmtToolbarBgAlpha},
            {FormattingToolbarAppearance::editorChromeTextEnabledKey, fresh.editorChromeTextEnabled},
            {FormattingToolbarAppearance::editorChromeTextRedKey, fresh.editorChromeTextRed},
            {FormattingToolbarAppearance::editorChromeTextGreenKey, fresh.editorChromeTextGreen},
            {FormattingToolbarAppearance::editorChromeTextBlueKey, fresh.editorChromeTextBlue},
            {FormattingToolbarAppearance::editorChromeTextAlphaKey, fresh.editorChromeTextAlpha},
        };
        // Keeps the table complete: it has 13 rows, so a fourteenth preference key fails here
        // until it gets a row of its own.
        QCOMPARE(std::size(fields), size_t(FormattingToolbarAppearance::preferenceKeys().size()));
        for (const auto &[key, value] : fields)
            QVERIFY2(SettingsKeyRegistry::defaultValue(key) == value, qPrintable(key));
    }
};

QUILLSTEAD_TEST_MAIN(PreferenceDeclarationsTest)
#include "tst_PreferenceDeclarations.moc"
