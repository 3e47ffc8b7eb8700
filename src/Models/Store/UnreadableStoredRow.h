#pragma once

#include <QString>

#include <optional>

// A row of the store that gave no record: its id, or another attribute every
// record needs, is missing or of another type. Saves leave it as it is; the
// user is told of it.
struct UnreadableStoredRow {
    enum class Kind { folder, note };

    Kind kind = Kind::note;
    // Its place in its table (SQLite's rowid).
    qint64 row = 0;
    // Its id and its name (a folder's) or title (a note's), as stored, where they are text.
    std::optional<QString> id;
    std::optional<QString> name;
    // The first attribute it lacks, as the store names it; empty when unknown.
    QString attribute;

    bool operator==(const UnreadableStoredRow &) const = default;
};
