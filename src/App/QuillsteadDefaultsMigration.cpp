/*
 * Brings stored preferences from an earlier domain into the current store in two separately
 * flagged stages: first the theme library, then a filtered copy of the other keys. The order
 * matters, because the copy only fills keys that are still absent and so leaves a library the
 * merge has just written alone. Plain values are carried over as they are, while the theme library
 * and the per-note profiles are parsed as JSON and combined entry by entry. The two merge
 * functions touch no store: they take values and return bytes, or nothing when the earlier value
 * cannot be used.
 */
#include "QuillsteadDefaultsMigration.h"

#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"
#include "State/Appearance/AppearanceThemeDisplayNameNormalizer.h"

#include <QCollator>
#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <memory>

namespace QuillsteadDefaultsMigration {

namespace {

// These keys are handled by name, though each also matches a migrated prefix and so can come up in
// the general copy.
const QString themeLibraryKey = QStringLiteral("appearance.themes.library.v2");
const QString activeThemeIDKey = QStringLiteral("appearance.themes.activeID");
const QString activeThemeModeKey = QStringLiteral("appearance.themes.activeMode");
const QString perNoteProfilesKey = QStringLiteral("settings.editor.perNoteProfiles.v1");
const QString clipboardTitleKey = QStringLiteral("clipboard.pad.title");

// Earlier key to current key. A key not listed here keeps its own name when copied.
const QHash<QString, QString> &renamedKeys()
{
    static const QHash<QString, QString> renamed = {
        {QStringLiteral("Quillbook.customBulletLibrary"), QStringLiteral("Quillstead.customBulletLibrary")},
        {QStringLiteral("Quillbook.Teleprompter.GlobalLibrary"), QStringLiteral("Quillstead.Teleprompter.GlobalLibrary")},
    };
    return renamed;
}

// Tests the key as the earlier store spells it, before any renaming, so the earlier spellings must
// be in the exact list too.
bool isMigrated(const QString &key)
{
    if (migratedExactKeys().contains(key))
        return true;
    const QStringList &prefixes = migratedPrefixes();
    return std::any_of(prefixes.begin(), prefixes.end(), [&key](const QString &prefix) { return key.startsWith(prefix); });
}

// Only data holds JSON here; any other stored type counts as unreadable.
std::optional<QJsonArray> themeBundles(const QVariant &value)
{
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const std::optional<QJsonArray> array = JsonCodec::parseArray(value.toByteArray());
    if (!array)
        return std::nullopt;
    // One element that is not an object rejects the whole array, while an empty array passes and
    // is returned empty.
    for (const QJsonValue &element : *array) {
        if (!element.isObject())
            return std::nullopt;
    }
    return array;
}

std::optional<QJsonObject> jsonObject(const QVariant &value)
{
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return JsonCodec::parseObject(value.toByteArray());
}

// Bundles from both stores go through this, so that ids and names are compared in the same form.
QJsonObject normalizedBundle(const QJsonValue &bundle)
{
    return QJsonObject::fromVariantMap(
        AppearanceThemeDisplayNameNormalizer::normalizedThemeDictionary(bundle.toObject().toVariantMap()));
}

// Only this exact title is replaced, so one the user typed stays. Calling it again finds nothing
// left to rename.
void renameEarlierClipboardTitle(UserDefaults &defaults)
{
    if (defaults.stringValue(clipboardTitleKey) == QStringLiteral("Quillbook Clipboard"))
        defaults.setString(clipboardTitleKey, QStringLiteral("Quillstead Clipboard"));
}

void copyWhereAbsent(UserDefaults &defaults, const UserDefaults &legacy, const QString &key)
{
    if (!defaults.contains(key) && legacy.contains(key))
        defaults.setValue(key, legacy.value(key));
}

void mergeLegacyThemeLibraryIfNeeded(const UserDefaults &legacy, UserDefaults &defaults)
{
    if (defaults.boolValue(themeFlagKey) == true)
        return;
    if (const std::optional<QByteArray> merged = mergedThemeLibrary(legacy.value(themeLibraryKey),
                                                                    defaults.value(themeLibraryKey)))
        defaults.setData(themeLibraryKey, *merged);
    // The active theme is taken from the earlier store only if the current one has no choice of
    // its own. The id and the mode are decided separately.
    copyWhereAbsent(defaults, legacy, activeThemeIDKey);
    copyWhereAbsent(defaults, legacy, activeThemeModeKey);
    // Set even when there was nothing to merge, so this stage runs once.
    defaults.setBool(themeFlagKey, true);
}

void copyLegacyValues(const UserDefaults &legacy, UserDefaults &defaults)
{
    const QStringList keys = legacy.keys();
    for (const QString &key : keys) {
        if (!isMigrated(key))
            continue;
        const QString target = renamedKeys().value(key, key);
        const QVariant value = legacy.value(key);
        // Profiles are combined per entry, so a current value does not keep the earlier ones out.
        // An earlier value that cannot be parsed is copied unchanged, and only where the key is
        // absent.
        if (target == perNoteProfilesKey) {
            if (const std::optional<QByteArray> merged = mergedPerNoteEditorProfiles(value, defaults.value(target)))
                defaults.setData(target, *merged);
            else if (!defaults.contains(target))
                defaults.setValue(target, value);
            continue;
        }
        // An earlier store may hold both spellings of a renamed key. Both lead to the same target,
        // and the first one reached wins because the second finds it present.
        if (!defaults.contains(target))
            defaults.setValue(target, value);
    }
}

} // namespace

const QStringList &migratedExactKeys()
{
    static const QStringList keys = {
        QStringLiteral("ShapePickerRecentShapeRawValues"),      QStringLiteral("tagColors.v2"),
        QStringLiteral("Quillstead.customBulletLibrary"),       QStringLiteral("Quillstead.Teleprompter.GlobalLibrary"),
        QStringLiteral("Quillbook.customBulletLibrary"),        QStringLiteral("Quillbook.Teleprompter.GlobalLibrary"),
    };
    return keys;
}

// The closing dot is part of the match: "settings.editor" passes, "settingsEditor" does not. The
// migration flags match no entry, so an earlier store's own flags are not carried over.
const QStringList &migratedPrefixes()
{
    static const QStringList prefixes = {
        QStringLiteral("settings."),   QStringLiteral("session."),    QStringLiteral("clipboard."),
        QStringLiteral("colorRing."),  QStringLiteral("bulletRing."), QStringLiteral("appearance."),
        QStringLiteral("shortcuts."),  QStringLiteral("formattingToolbar."), QStringLiteral("dictation."),
    };
    return prefixes;
}

void migrateFromLegacyBundleIfNeeded(UserDefaults &defaults, const QString &legacyDomain)
{
    // "Present" means stored in the file; nothing here reads registered defaults.
    const bool currentExisted = !defaults.keys().isEmpty();
    // Stands before the flag test because it has no flag and must run at each launch.
    renameEarlierClipboardTitle(defaults);

    // Once both copies are done the earlier file is never opened again.
    if (defaults.boolValue(themeFlagKey) == true && defaults.boolValue(copyFlagKey) == true) {
        if (currentExisted)
            defaults.sync();
        return;
    }
    const std::unique_ptr<UserDefaults> legacy = UserDefaults::openDomain(legacyDomain);
    // Neither flag is set here, so the next launch looks at the earlier domain again.
    if (legacy->keys().isEmpty()) {
        if (currentExisted)
            defaults.sync();
        return;
    }
    // Before the copy flag is tested: it has a flag of its own.
    mergeLegacyThemeLibraryIfNeeded(*legacy, defaults);
    // The flags are independent: with the copy done but the theme flag unset, only the merge above
    // runs.
    if (defaults.boolValue(copyFlagKey) != true) {
        copyLegacyValues(*legacy, defaults);
        // Copied titles get the same rename.
        renameEarlierClipboardTitle(defaults);
        defaults.setBool(copyFlagKey, true);
    }
    defaults.sync();
}

std::optional<QByteArray> mergedThemeLibrary(const QVariant &legacyValue, const QVariant &currentValue)
{
    const std::optional<QJsonArray> legacyBundles = themeBundles(legacyValue);
    if (!legacyBundles || legacyBundles->isEmpty())
        return std::nullopt;

    QList<QJsonObject> result;
    QSet<QString> knownIDs;
    QSet<QString> knownNames;
    // Used for current and earlier bundles alike, so two earlier bundles sharing an id or a name
    // also end up as one.
    const auto remember = [&knownIDs, &knownNames](const QJsonObject &bundle) {
        if (const std::optional<QString> id = JsonCodec::stringField(bundle, QStringLiteral("id")))
            knownIDs.insert(*id);
        if (const std::optional<QString> name = JsonCodec::stringField(bundle, QStringLiteral("name")))
            knownNames.insert(name->toLower());
    };
    // Current bundles are all kept, without a duplicate test. An absent library counts as empty.
    for (const QJsonValue &bundle : themeBundles(currentValue).value_or(QJsonArray())) {
        result.append(normalizedBundle(bundle));
        remember(result.last());
    }
    for (const QJsonValue &earlier : *legacyBundles) {
        const QJsonObject bundle = normalizedBundle(earlier);
        const std::optional<QString> id = JsonCodec::stringField(bundle, QStringLiteral("id"));
        // With a current bundle of id A named "Ocean", an earlier A named "Reef" stops here, an
        // earlier B named "ocean" stops at the name test, and an earlier C named "Reef" is added.
        // A bundle lacking one of the fields skips that test.
        if (id && knownIDs.contains(*id))
            continue;
        const std::optional<QString> name = JsonCodec::stringField(bundle, QStringLiteral("name"));
        if (name && knownNames.contains(name->toLower()))
            continue;
        result.append(bundle);
        remember(bundle);
    }

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto nameOf = [](const QJsonObject &bundle) {
        return JsonCodec::stringField(bundle, QStringLiteral("name")).value_or(QString());
    };
    // The stable sort keeps bundles with equal names in the order they were appended, current
    // before earlier. A bundle without a name sorts as an empty string.
    std::stable_sort(result.begin(), result.end(), [&](const QJsonObject &a, const QJsonObject &b) {
        return collator.compare(nameOf(a), nameOf(b)) < 0;
    });
    QJsonArray sorted;
    for (const QJsonObject &bundle : std::as_const(result))
        sorted.append(bundle);
    return JsonCodec::compactBytes(sorted);
}

std::optional<QByteArray> mergedPerNoteEditorProfiles(const QVariant &legacyValue, const QVariant &currentValue)
{
    // The earlier object is the base, so that inserting the current entries replaces those with
    // the same key.
    std::optional<QJsonObject> merged = jsonObject(legacyValue);
    if (!merged)
        return std::nullopt;
    if (const std::optional<QJsonObject> current = jsonObject(currentValue)) {
        // Entries are replaced whole, not merged inside: earlier {a: 1, b: 2} with current {b: 3}
        // gives {a: 1, b: 3}.
        for (auto entry = current->constBegin(); entry != current->constEnd(); ++entry)
            merged->insert(entry.key(), entry.value());
    }
    return JsonCodec::compactBytes(*merged);
}

} // namespace QuillsteadDefaultsMigration
