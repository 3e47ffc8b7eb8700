#pragma once

#include "SettingsPane.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Where a search of the settings leads: the pane to select and the anchor (a
// section's row anchor or the pane's top anchor) to scroll to.
struct SettingsSearchHit {
    SettingsPane pane;
    QString anchor;

    bool operator==(const SettingsSearchHit &) const = default;
};

// The fixed tables the settings search runs over, and the search itself: a
// plain two-way substring test of the trimmed, lower-cased query against each
// word, first match wins, no scoring.
namespace SettingsSearchIndex {

struct RowEntry {
    SettingsPane pane;
    QString anchor;
    QStringList tokens;
};

// The 27 section entries in search order.
const std::vector<RowEntry> &rowEntries();
// A pane's own words, searched after every entry failed.
const QStringList &tokensByPane(SettingsPane pane);

std::optional<SettingsSearchHit> firstHit(const QString &query);

} // namespace SettingsSearchIndex
