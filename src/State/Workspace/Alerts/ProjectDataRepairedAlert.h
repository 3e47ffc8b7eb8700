#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

// Raised when a project opened only after parts of its store that
// Quillstead did not make (triggers, views, tables, indexes) were removed;
// a copy of the store as it was is kept in `copyDirectory`. The main window
// shows it with one "OK" button.
struct ProjectDataRepairedAlert {
    QUuid id;
    QString projectName;
    QString copyDirectory;
    QStringList removed;

    static constexpr auto title = "Project Data Repaired";

    QString message() const;

    bool operator==(const ProjectDataRepairedAlert &other) const = default;
};
