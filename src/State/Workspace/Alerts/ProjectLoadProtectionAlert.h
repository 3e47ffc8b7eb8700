#pragma once

#include "Models/Store/StoreOpenProblem.h"

#include <QString>
#include <QUuid>

#include <optional>

// Raised when a project stays closed because its store had to be recovered
// ("Project Data Protected"), or because its store exists but could not be
// opened and was left as it is (`unavailableReason` set). The main window
// shows it with one "OK" button.
struct ProjectLoadProtectionAlert {
    QUuid id;
    QString projectName;
    QString backupPath;
    QString errorDescription;
    std::optional<StoreOpenProblem::Reason> unavailableReason;

    static constexpr auto title = "Project Data Protected";
    static constexpr auto unavailableTitle = "Project Not Opened";

    QString alertTitle() const;
    QString message() const;
    // The reason in plain words, one sentence.
    static QString reasonSentence(StoreOpenProblem::Reason reason);

    bool operator==(const ProjectLoadProtectionAlert &other) const = default;
};
