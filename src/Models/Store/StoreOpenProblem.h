#pragma once

#include <QString>

// Why a notebook store that is not damaged could not be opened. Such a file
// is left exactly where it is; the reason is what the user is told.
struct StoreOpenProblem {
    enum class Reason {
        // Another program holds the store's write lock.
        locked,
        // Another copy of this application has the project open.
        inUse,
        // The file or its folder may not be read or created (permissions,
        // no free file descriptors).
        unreadable,
        readOnly,
        diskFull,
        // One of the store's files is a link or not a file at all: SQLite
        // would read and write wherever it leads.
        notOwnFile,
        // Saved by a newer version of the app (a schema version beyond ours):
        // opening it here could lose what that version stored.
        newerVersion,
        // It holds triggers, views or tables Quillstead did not make, which
        // could not be removed.
        foreignSchema,
        // Its indexes do not match its notes, and could not be rebuilt.
        mismatchedIndexes,
        other,
    };

    Reason reason = Reason::other;
    // What the storage layer reported.
    QString errorDescription;

    // SQLite's primary result code read as a reason.
    static Reason reasonForResultCode(int resultCode);

    bool operator==(const StoreOpenProblem &) const = default;
};
