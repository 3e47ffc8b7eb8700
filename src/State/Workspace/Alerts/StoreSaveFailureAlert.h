#pragma once

#include <QString>
#include <QUuid>

// Raised when a save into the open project's store fails after saves worked
// (the disk is full, the store was removed…). Edits stay in memory and in the
// editor's draft, and the next save tries again. The main window shows it
// with one "OK" button.
struct StoreSaveFailureAlert {
    QUuid id;
    QString projectName;
    QString errorDescription;

    static constexpr auto title = "Changes Not Saved";

    QString message() const;

    bool operator==(const StoreSaveFailureAlert &other) const = default;
};
