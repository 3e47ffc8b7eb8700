#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class UserDefaults;

// Carries the earlier product's preferences over into the current store. Run
// at every launch before anything reads a preference: once per user (under
// its flags) it copies settings, session values and feature libraries the
// current store lacks, merges the per-note editor profiles and the theme
// library; at every launch it renames the clipboard pad's earlier default
// title. It never overwrites a current value, never removes one, and only
// reads the earlier domain.
namespace QuillsteadDefaultsMigration {

inline const QString legacyDomainName = QStringLiteral("com.quillbook.mac");
inline const QString copyFlagKey = QStringLiteral("migration.defaultsFromQuillbook.v1");
inline const QString themeFlagKey = QStringLiteral("migration.themeLibraryFromQuillbook.v1");

// Copied whatever their prefix.
const QStringList &migratedExactKeys();
// Copied when a key starts with one of these, in this order.
const QStringList &migratedPrefixes();

// `defaults` is the current domain's store; the earlier domain is opened by
// name, read-only. Writes nothing when neither domain has a value.
void migrateFromLegacyBundleIfNeeded(UserDefaults &defaults, const QString &legacyDomain = legacyDomainName);

// The current library with the earlier bundles it lacks (by id, then by name
// in any letter case), sorted by name; absent when the earlier value is no
// non-empty JSON array of objects.
std::optional<QByteArray> mergedThemeLibrary(const QVariant &legacyValue, const QVariant &currentValue);
// The earlier profiles with the current ones laid over them; absent when the
// earlier value is no JSON object.
std::optional<QByteArray> mergedPerNoteEditorProfiles(const QVariant &legacyValue, const QVariant &currentValue);

} // namespace QuillsteadDefaultsMigration
