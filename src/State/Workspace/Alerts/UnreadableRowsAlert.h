#pragma once

#include "Models/Store/UnreadableStoredRow.h"

#include <QList>
#include <QString>
#include <QUuid>

// Raised when the project just opened holds rows its store could not read
// as notes or folders (one with no id, a date of another type…): they are
// not shown, and stay in the store as they are. The main window shows it
// with one "OK" button, naming how many rows and which.
struct UnreadableRowsAlert {
    QUuid id;
    QUuid projectID;
    QString projectName;
    QList<UnreadableStoredRow> rows;

    QString title() const;
    QString message() const;

    bool operator==(const UnreadableRowsAlert &other) const = default;
};
