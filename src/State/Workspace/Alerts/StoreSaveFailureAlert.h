#pragma once

#include "Models/Store/StoreOpenProblem.h"

#include <QString>
#include <QUuid>

// Raised when a save into the open project's store fails after saves worked
// (the disk is full, the store was removed, SQLite found it damaged…).
// Edits stay in memory and in the editor's draft, and the next save tries
// again. The main window shows it with one "OK" button, or, for a damaged
// store, offers to repair it.
struct StoreSaveFailureAlert {
    enum class Cause {
        // Anything but damage: the file may be fine, the disk or folder not.
        notSaved,
        // SQLite found the store damaged as it wrote.
        storeDamaged,
        // A repair of the damaged store did not succeed.
        repairFailed,
    };

    QUuid id;
    QString projectName;
    QString errorDescription;
    Cause cause = Cause::notSaved;
    // The cause the store gave, which the advice follows.
    StoreOpenProblem::Reason reason = StoreOpenProblem::Reason::other;

    static constexpr auto title = "Changes Not Saved";
    // The button of a damaged store's alert that repairs it.
    static constexpr auto repairButton = "Repair";

    QString message() const;

    bool operator==(const StoreSaveFailureAlert &other) const = default;
};
