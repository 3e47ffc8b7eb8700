#pragma once

#include "Models/Commands/MainToolbarConfiguration.h"

#include <QObject>

class UserDefaults;

// The main toolbar's configuration, shared by every main window. It reads the
// stored configuration once, at creation. Assigning `configuration` shows a
// change (the customisation sheet's live preview) without keeping it; only
// save() writes the preference.
class MainToolbarStore final : public QObject {
    Q_OBJECT
public:
    static inline const QString configurationKey = QStringLiteral("settings.mainToolbar.configuration.v1");
    // A stored value larger than this is not read at all.
    static constexpr qsizetype maximumStoredSize = 64 * 1024;
    // Nor one listing more items than this, which no toolbar could show:
    // each becomes widgets in every main window and tiles in the sheet.
    static constexpr qsizetype maximumStoredItems = 256;

    // The standard defaults when none are given.
    explicit MainToolbarStore(UserDefaults *defaults = nullptr, QObject *parent = nullptr);

    const MainToolbarConfiguration &configuration() const { return m_configuration; }
    void setConfiguration(const MainToolbarConfiguration &configuration);
    // Writes the configuration as given; `configuration` is left alone.
    void save(const MainToolbarConfiguration &configuration);

    // What a store created now would hold: the validated stored value, or the
    // default configuration for anything missing, unreadable or invalid.
    static MainToolbarConfiguration loadConfiguration(const UserDefaults &defaults);

signals:
    void configurationChanged();

private:
    UserDefaults &m_defaults;
    MainToolbarConfiguration m_configuration;
};
