#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

// Raised when a project opened only after its store was repaired: parts of
// it that Quillstead did not make (triggers, views, tables, indexes) were
// removed, or its indexes, which did not match its notes, were rebuilt. A
// copy of the store as it was is kept in `copyDirectory`. The main window
// shows it with one "OK" button.
struct ProjectDataRepairedAlert {
    QUuid id;
    QString projectName;
    QString copyDirectory;
    QStringList removed;
    QStringList rebuilt;
    // The project was shown before its store's check found the indexes
    // wrong, and opened again once they were rebuilt.
    bool reopened = false;

    static constexpr auto title = "Project Data Repaired";

    QString message() const;

    bool operator==(const ProjectDataRepairedAlert &other) const = default;
};
