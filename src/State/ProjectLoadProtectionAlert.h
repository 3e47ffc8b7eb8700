#pragma once

#include <QString>
#include <QUuid>

// Raised when a project stays closed because its store had to be recovered.
// The main window shows it as "Project Data Protected" with one "OK" button.
struct ProjectLoadProtectionAlert {
    QUuid id;
    QString projectName;
    QString backupPath;
    QString errorDescription;

    static constexpr auto title = "Project Data Protected";

    QString message() const;

    bool operator==(const ProjectLoadProtectionAlert &other) const = default;
};
