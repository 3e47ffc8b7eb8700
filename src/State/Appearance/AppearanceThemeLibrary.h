#pragma once

#include "AppearanceThemeBundle.h"

#include <QObject>

#include <optional>

class UserDefaults;

// The one store of saved appearance themes, kept in the preferences as JSON.
// Every theme operation goes through it; it lives on the main thread.
class AppearanceThemeLibrary final : public QObject {
    Q_OBJECT
public:
    static inline const QString libraryKey = QStringLiteral("appearance.themes.library.v2");
    static inline const QString legacyLibraryKey = QStringLiteral("appearance.themes.library.v1");
    static inline const QString activeIDKey = QStringLiteral("appearance.themes.activeID");
    static inline const QString activeModeKey = QStringLiteral("appearance.themes.activeMode");
    // Where an unreadable library value is kept before it is written over.
    static inline const QString unreadableLibraryKey = QStringLiteral("appearance.themes.library.v2.unreadable");

    // Loads from the given store at once; the store must outlive the library.
    explicit AppearanceThemeLibrary(UserDefaults &defaults, QObject *parent = nullptr);
    ~AppearanceThemeLibrary() override;

    // The application's library over the standard store, made on first use.
    static AppearanceThemeLibrary &shared();
    static bool hasShared();

    const QList<AppearanceThemeBundle> &themeBundles() const { return m_bundles; }
    std::optional<QUuid> activeThemeID() const { return m_activeID; }
    AppearanceThemeMode activeMode() const { return m_activeMode; }
    const AppearanceThemeBundle *bundle(const QUuid &id) const;

    // Direct writes are announced but stored only by the next save().
    void setActiveThemeID(const std::optional<QUuid> &id);
    void setActiveMode(AppearanceThemeMode mode);

    void load();
    void save();

    // The name is stored as given; callers refuse blank names.
    void saveCurrentAsTheme(const QString &name);
    void updateTheme(const QUuid &id, AppearanceThemeMode mode);
    void applyTheme(const QUuid &id, AppearanceThemeMode mode);
    void renameTheme(const QUuid &id, const QString &newName);
    void copyVariant(const QUuid &id, AppearanceThemeMode from, AppearanceThemeMode to);
    std::optional<QUuid> duplicateTheme(const QUuid &id);
    // Saves even when no bundle has the id.
    void deleteTheme(const QUuid &id);

signals:
    void themeBundlesChanged();
    void activeThemeIDChanged();
    void activeModeChanged();

private:
    AppearanceThemeBundle *findBundle(const QUuid &id);
    void setBundles(QList<AppearanceThemeBundle> bundles);
    QString uniqueThemeName(const QString &base) const;
    const AppearanceThemeBundle *existingBundledTheme(const AppearanceThemeBundle &bundled) const;
    bool normalizeLegacyThemeDisplayNames();
    void installBundledThemesIfNeeded(bool applySignatureAsFreshDefault);
    bool shouldApplySignatureDefault() const;
    void keepUnreadableLibraryValue();

    UserDefaults &m_defaults;
    QList<AppearanceThemeBundle> m_bundles;
    std::optional<QUuid> m_activeID;
    AppearanceThemeMode m_activeMode = AppearanceThemeMode::dark;
};
