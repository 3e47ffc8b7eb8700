#pragma once

#include "MainToolbarConfiguration.h"
#include "MainToolbarItemID.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// One row of the toolbar's item table.
struct MainToolbarItemDefinition {
    MainToolbarItemID id;
    QString label;
    QString systemImage;
    MainToolbarItemCategory category;
    QString tooltip;
    bool allowsMultiple = false;
    // A gap or divider rather than a command.
    bool isStructure = false;

    friend bool operator==(const MainToolbarItemDefinition &, const MainToolbarItemDefinition &) = default;
};

// The items the toolbar offers and the rule every configuration passes
// before it is shown or stored. The Google Drive row is built with the
// others but never offered.
namespace MainToolbarRegistry {

// 33 definitions in table order, without googleDrive.
const QList<MainToolbarItemDefinition> &definitions();
const QHash<MainToolbarItemID, MainToolbarItemDefinition> &definitionsByID();
std::optional<MainToolbarItemDefinition> definition(MainToolbarItemID id);

// Drops ids without a definition and repeats of single-use items (the first
// wins), keeping the order; a result without a command item is the default
// configuration, display mode and icon style included.
MainToolbarConfiguration validatedConfiguration(const MainToolbarConfiguration &configuration);

} // namespace MainToolbarRegistry
