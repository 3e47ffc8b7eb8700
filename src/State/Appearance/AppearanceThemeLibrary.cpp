/*
 * Keeps the saved themes, the active ID and the active mode in memory and mirrors them in a
 * preferences store. load() decodes the stored value or migrates the older one, repairs old names,
 * restores the active ID and mode, then adds the bundled themes. The editing methods change
 * m_bundles, announce it and end in save(), which rewrites the library together with the active ID
 * and mode. The look in use lives in the same store: capturing a theme reads m_defaults, applying
 * one writes to it.
 */
#include "AppearanceThemeLibrary.h"

#include "AppearanceThemeDisplayNameNormalizer.h"
#include "BundledAppearanceThemes.h"
#include "Platform/Diagnostics.h"
#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserInteraction.h"

#include <QCollator>
#include <QJsonArray>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace {

// An empty list and nullopt mean different things to load(): an empty list is a valid library
// without themes, while nullopt, for absent or unreadable data, sends it on to the legacy value.
std::optional<QList<AppearanceThemeBundle>> decodeBundles(const std::optional<QByteArray> &data)
{
    if (!data)
        return std::nullopt;
    const auto array = JsonCodec::parseArray(*data);
    if (!array)
        return std::nullopt;
    QList<AppearanceThemeBundle> bundles;
    bundles.reserve(array->size());
    for (const QJsonValue &element : *array) {
        auto bundle = AppearanceThemeBundle::fromJson(element);
        if (!bundle)
            return std::nullopt; // one bad element makes the whole value unreadable
        bundles.append(std::move(*bundle));
    }
    return bundles;
}

// The older format is an array of single themes without variants. Each becomes a bundle with the
// theme's ID and name, its creation date as both dates, and the same look for light and dark.
std::optional<QList<AppearanceThemeBundle>> decodeLegacyThemes(const std::optional<QByteArray> &data)
{
    if (!data)
        return std::nullopt;
    const auto array = JsonCodec::parseArray(*data);
    if (!array)
        return std::nullopt;
    QList<AppearanceThemeBundle> bundles;
    for (const QJsonValue &element : *array) {
        auto theme = AppearanceTheme::fromJson(element);
        if (!theme)
            return std::nullopt;
        bundles.append(AppearanceThemeBundle{theme->id, theme->name, theme->createdAt, theme->createdAt, *theme, *theme});
    }
    return bundles;
}

// The QPointer becomes null by itself when the owning store deletes the library, which is how
// shared() notices that it must build a new one.
QPointer<AppearanceThemeLibrary> &sharedLibrary()
{
    static QPointer<AppearanceThemeLibrary> library;
    return library;
}

} // namespace

// Signals emitted by this first load() reach no listener, since nobody can connect before the
// constructor returns. Users read the state afterwards.
AppearanceThemeLibrary::AppearanceThemeLibrary(UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults)
{
    assertMainThread();
    load();
}

AppearanceThemeLibrary::~AppearanceThemeLibrary() = default;

AppearanceThemeLibrary &AppearanceThemeLibrary::shared()
{
    QPointer<AppearanceThemeLibrary> &library = sharedLibrary();
    UserDefaults &defaults = UserDefaults::standard();
    // Owned by the store it reads, so it never outlives it (tests replace the store).
    if (!library || &library->m_defaults != &defaults) {
        // Deleted while the QPointer still refers to it; deleting null does nothing.
        delete library.data();
        // The constructor runs load() before this assignment, so nothing called from that load may
        // use shared(): it would find no library and build another.
        library = new AppearanceThemeLibrary(defaults, &defaults);
    }
    return *library;
}

// Asks without creating. Also false when the library belongs to a store that is no longer the
// standard one.
bool AppearanceThemeLibrary::hasShared()
{
    const QPointer<AppearanceThemeLibrary> &library = sharedLibrary();
    return library && &library->m_defaults == &UserDefaults::standard();
}

// The pointer leads into m_bundles, so it must not be kept across a change to the list.
const AppearanceThemeBundle *AppearanceThemeLibrary::bundle(const QUuid &id) const
{
    for (const AppearanceThemeBundle &b : m_bundles) {
        if (b.id == id)
            return &b;
    }
    return nullptr;
}

// Writing through this pointer bypasses setBundles(), so the caller has to emit
// themeBundlesChanged() and save by itself.
AppearanceThemeBundle *AppearanceThemeLibrary::findBundle(const QUuid &id)
{
    for (AppearanceThemeBundle &b : m_bundles) {
        if (b.id == id)
            return &b;
    }
    return nullptr;
}

void AppearanceThemeLibrary::setActiveThemeID(const std::optional<QUuid> &id)
{
    if (m_activeID == id)
        return;
    m_activeID = id;
    emit activeThemeIDChanged();
}

void AppearanceThemeLibrary::setActiveMode(AppearanceThemeMode mode)
{
    if (m_activeMode == mode)
        return;
    m_activeMode = mode;
    emit activeModeChanged();
}

// Announces without comparing old and new lists, and stores nothing; callers save afterwards.
void AppearanceThemeLibrary::setBundles(QList<AppearanceThemeBundle> bundles)
{
    m_bundles = std::move(bundles);
    emit themeBundlesChanged();
}

void AppearanceThemeLibrary::load()
{
    assertMainThread();
    // Asked before anything else, because the migration and the bundled themes below write keys,
    // after which the store no longer looks new.
    const bool fresh = shouldApplySignatureDefault();

    const std::optional<QByteArray> stored = m_defaults.dataValue(libraryKey);
    if (auto bundles = decodeBundles(stored)) {
        setBundles(std::move(*bundles));
    } else {
        // Tests for the key and not for the decoded data, so a stored value that yields no data at
        // all is kept too.
        if (m_defaults.contains(libraryKey))
            keepUnreadableLibraryValue();
        if (auto migrated = decodeLegacyThemes(m_defaults.dataValue(legacyLibraryKey))) {
            setBundles(std::move(*migrated));
            QJsonArray array;
            bool encoded = true;
            for (const AppearanceThemeBundle &b : m_bundles) {
                auto json = b.toJson();
                encoded = encoded && json.ok();
                if (json)
                    array.append(*json);
            }
            // Written only when each bundle could be encoded, so a migration is never stored with
            // themes missing. The legacy value is left in place.
            if (encoded)
                m_defaults.setData(libraryKey, JsonCodec::compactBytes(array));
        } else {
            setBundles({});
        }
    }

    // The save for renamed themes waits until the end of load(): save() also writes the active ID
    // and mode, and at this point they have not been read from the store yet.
    const bool renamed = normalizeLegacyThemeDisplayNames();

    // Text that is not a UUID leaves no theme active.
    if (const auto text = m_defaults.stringValue(activeIDKey))
        setActiveThemeID(JsonCodec::parseUuid(*text));
    if (const auto text = m_defaults.stringValue(activeModeKey)) {
        if (const auto mode = AppearanceThemeModes::fromRawValue(*text))
            setActiveMode(*mode);
    }

    // Must follow the two reads above, since it may set the active ID and mode itself and may
    // save.
    installBundledThemesIfNeeded(fresh);
    if (renamed)
        save();
}

// One unreadable bundle makes the whole value unreadable, and this load is
// about to write the library over it: keep the user's data where it can be
// recovered instead of losing every theme silently.
void AppearanceThemeLibrary::keepUnreadableLibraryValue()
{
    // Copies the raw value without decoding it. A value kept there earlier is replaced.
    m_defaults.setValue(unreadableLibraryKey, m_defaults.value(libraryKey));
    Diagnostics::printLine(QStringLiteral("Appearance themes: the saved theme library could not be read; "
                                          "its value is kept under \"%1\".")
                               .arg(unreadableLibraryKey));
}

// The whole array is built before anything is written, and the first bundle that cannot be encoded
// stops it, so the stored library is replaced completely or not at all.
void AppearanceThemeLibrary::save()
{
    assertMainThread();
    QJsonArray array;
    std::optional<QString> failure;
    for (const AppearanceThemeBundle &b : m_bundles) {
        auto json = b.toJson();
        if (!json) {
            failure = json.errorMessage();
            break;
        }
        array.append(*json);
    }
    if (failure) {
        // The stored library stays as it was; the change is not kept.
        UserInteraction::current().showAlert({QStringLiteral("Unable to Save Themes"),
                                              QStringLiteral("Quillstead could not save the theme library. ") + *failure,
                                              UserInteraction::AlertStyle::Warning});
    } else {
        m_defaults.setData(libraryKey, JsonCodec::compactBytes(array));
    }
    // The active ID and mode are stored even if the library could not be. With no active theme the
    // key is removed, so the next load finds none.
    if (m_activeID)
        m_defaults.setString(activeIDKey, JsonCodec::uuidString(*m_activeID));
    else
        m_defaults.removeObject(activeIDKey);
    m_defaults.setString(activeModeKey, AppearanceThemeModes::rawValue(m_activeMode));
}

void AppearanceThemeLibrary::saveCurrentAsTheme(const QString &name)
{
    const AppearanceTheme theme = AppearanceTheme::captureCurrentState(name, m_defaults);
    QList<AppearanceThemeBundle> bundles = m_bundles;
    // One capture fills both variants, and the bundle shares the captured theme's ID.
    bundles.append(AppearanceThemeBundle{theme.id, name, theme.createdAt, theme.createdAt, theme, theme});
    setBundles(std::move(bundles));
    // Set after the bundles, so a listener to the active ID can already look the new theme up.
    setActiveThemeID(theme.id);
    save();
}

// Replaces one variant with the look now in the store. The variant keeps its ID and creation date
// and takes the bundle's name; the other variant is untouched.
void AppearanceThemeLibrary::updateTheme(const QUuid &id, AppearanceThemeMode mode)
{
    AppearanceThemeBundle *found = findBundle(id);
    if (!found)
        return;
    AppearanceTheme captured = AppearanceTheme::captureCurrentState(found->name, m_defaults);
    // A reference to the very object overwritten below, so its ID and date have to be copied out
    // first.
    const AppearanceTheme &replaced = found->variant(mode);
    captured.id = replaced.id;
    captured.createdAt = replaced.createdAt;
    found->variant(mode) = std::move(captured);
    found->updatedAt = QDateTime::currentDateTimeUtc();
    emit themeBundlesChanged();
    save();
}

void AppearanceThemeLibrary::applyTheme(const QUuid &id, AppearanceThemeMode mode)
{
    const AppearanceThemeBundle *found = findBundle(id);
    if (!found)
        return;
    // The look is written before the signals go out, so listeners that read the store see the new
    // values.
    found->variant(mode).applyToUserDefaults(m_defaults);
    setActiveThemeID(id);
    setActiveMode(mode);
    save();
}

// The name is held in three places, the bundle and both variants, and they are changed together.
// The update date stays as it was.
void AppearanceThemeLibrary::renameTheme(const QUuid &id, const QString &newName)
{
    AppearanceThemeBundle *found = findBundle(id);
    if (!found)
        return;
    found->name = newName;
    found->light.name = newName;
    found->dark.name = newName;
    emit themeBundlesChanged();
    save();
}

void AppearanceThemeLibrary::copyVariant(const QUuid &id, AppearanceThemeMode from, AppearanceThemeMode to)
{
    // Without this, copying a variant onto itself would still move the update date and save.
    if (from == to)
        return;
    AppearanceThemeBundle *found = findBundle(id);
    if (!found)
        return;
    found->variant(to) = found->variant(from);
    found->updatedAt = QDateTime::currentDateTimeUtc();
    emit themeBundlesChanged();
    save();
}

// The copy gets new IDs for itself and both variants, and one common time for its dates. The
// active theme does not change; the caller receives the new ID to select it if wanted.
std::optional<QUuid> AppearanceThemeLibrary::duplicateTheme(const QUuid &id)
{
    const AppearanceThemeBundle *source = findBundle(id);
    if (!source)
        return std::nullopt;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    AppearanceThemeBundle copy;
    copy.id = QUuid::createUuid();
    copy.name = uniqueThemeName(QStringLiteral("Copy of ") + source->name);
    copy.createdAt = now;
    copy.updatedAt = now;
    copy.light = source->light;
    copy.dark = source->dark;
    for (AppearanceTheme *variant : {&copy.light, &copy.dark}) {
        variant->id = QUuid::createUuid();
        variant->name = copy.name;
        variant->createdAt = now;
    }
    // Read before the copy is moved into the list.
    const QUuid newID = copy.id;
    QList<AppearanceThemeBundle> bundles = m_bundles;
    bundles.append(std::move(copy));
    setBundles(std::move(bundles));
    save();
    return newID;
}

void AppearanceThemeLibrary::deleteTheme(const QUuid &id)
{
    QList<AppearanceThemeBundle> bundles = m_bundles;
    const auto removed = bundles.removeIf([&id](const AppearanceThemeBundle &b) { return b.id == id; });
    if (removed > 0)
        setBundles(std::move(bundles));
    // Runs even if no bundle was removed, so an active ID that matches no bundle can be cleared as
    // well.
    if (m_activeID == id)
        setActiveThemeID(std::nullopt);
    save();
}

// Names are compared without regard to case. With "copy of dawn" taken, the base "Copy of Dawn"
// gives "Copy of Dawn 2", then "Copy of Dawn 3". The loop ends because the list of taken names is
// finite.
QString AppearanceThemeLibrary::uniqueThemeName(const QString &base) const
{
    QSet<QString> taken;
    for (const AppearanceThemeBundle &b : m_bundles)
        taken.insert(b.name.toLower());
    if (!taken.contains(base.toLower()))
        return base;
    for (qint64 n = 2;; ++n) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(n);
        if (!taken.contains(candidate.toLower()))
            return candidate;
    }
}

// A theme counts as already present by ID or by name, ignoring case, so a user's theme of the same
// name prevents a second entry. The first match in list order wins.
const AppearanceThemeBundle *AppearanceThemeLibrary::existingBundledTheme(const AppearanceThemeBundle &bundled) const
{
    for (const AppearanceThemeBundle &b : m_bundles) {
        if (b.id == bundled.id || QString::compare(b.name, bundled.name, Qt::CaseInsensitive) == 0)
            return &b;
    }
    return nullptr;
}

// Only the bundle's name is tested; when it changes, both variants take the new one. The result
// tells load() that a save is due.
bool AppearanceThemeLibrary::normalizeLegacyThemeDisplayNames()
{
    bool changed = false;
    for (AppearanceThemeBundle &b : m_bundles) {
        const QString normalized = AppearanceThemeDisplayNameNormalizer::normalized(b.name);
        if (normalized == b.name)
            continue;
        b.name = normalized;
        b.light.name = normalized;
        b.dark.name = normalized;
        changed = true;
    }
    if (changed)
        emit themeBundlesChanged();
    return changed;
}

void AppearanceThemeLibrary::installBundledThemesIfNeeded(bool applySignatureAsFreshDefault)
{
    bool changed = false;
    QUuid signatureID;
    for (const BundledAppearanceThemes::Bundled &bundled : BundledAppearanceThemes::all()) {
        const AppearanceThemeBundle *standing = existingBundledTheme(bundled.bundle);
        if (!standing || !m_defaults.boolValue(bundled.installedKey, false))
            m_defaults.setBool(bundled.installedKey, true);
        // If a present theme stands in for the bundled one, its ID is used, so the fresh default
        // below activates a theme that is in the list.
        QUuid standsFor = standing ? standing->id : bundled.bundle.id;
        if (!standing) {
            m_bundles.append(bundled.bundle);
            changed = true;
        }
        if (bundled.installedKey == BundledAppearanceThemes::quillsteadSignatureInstalledKey)
            signatureID = standsFor;
    }
    // Sorted only when a theme was added; otherwise the stored order stays. The stable sort keeps
    // themes with equal names in their previous order.
    if (changed) {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(m_bundles.begin(), m_bundles.end(),
                         [&collator](const AppearanceThemeBundle &a, const AppearanceThemeBundle &b) {
                             return collator.compare(a.name, b.name) < 0;
                         });
        emit themeBundlesChanged();
    }
    if (applySignatureAsFreshDefault) {
        // Looked up by ID only now, because appending and sorting move the elements and would
        // invalidate an earlier pointer.
        if (const AppearanceThemeBundle *signature = bundle(signatureID))
            signature->dark.applyToUserDefaults(m_defaults);
        setActiveThemeID(signatureID);
        setActiveMode(AppearanceThemeMode::dark);
    }
    // A fresh store is saved even without additions, since its active ID and mode were just set.
    if (changed || applySignatureAsFreshDefault)
        save();
}

// Only a store without a single key counts as fresh, so a user with any saved preference keeps the
// present look.
bool AppearanceThemeLibrary::shouldApplySignatureDefault() const
{
    if (m_defaults.dataValue(libraryKey) || m_defaults.dataValue(legacyLibraryKey) || m_defaults.contains(activeIDKey))
        return false;
    return m_defaults.keys().isEmpty();
}
