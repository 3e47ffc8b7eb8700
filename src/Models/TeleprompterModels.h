#pragma once

#include <QDateTime>
#include <QList>
#include <QUuid>

// One note prepared for playing as scrolling teleprompter text.
struct TeleprompterFile {
    QUuid id;
    QUuid noteID;
    qint64 speedPercent = 100;
    QDateTime createdAt;
    QDateTime lastOpenedAt;

    // The speed the system stores and plays: to the nearest 5, held to 50…300.
    static qint64 clampSpeedPercent(qint64 speed);

    friend bool operator==(const TeleprompterFile &, const TeleprompterFile &) = default;
};

// The teleprompter files of one project, in the order they were added.
struct TeleprompterLibrary {
    QList<TeleprompterFile> files;

    // The files, most recently opened first; equal dates keep their order.
    QList<TeleprompterFile> orderedByRecency() const;

    friend bool operator==(const TeleprompterLibrary &, const TeleprompterLibrary &) = default;
};
