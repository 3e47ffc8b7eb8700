#pragma once

#include "Platform/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// Pane settings kept with a teleprompter file. Nothing reads or sets them;
// they only survive loading and saving. An absent field differs from every
// present value, and an environment of four absent fields from none at all.
struct TeleprompterFileEnvironment {
    std::optional<bool> binderVisible;
    std::optional<bool> inspectorVisible;
    std::optional<qint64> editorPresetIndex;
    std::optional<QByteArray> reservedPayload;

    bool operator==(const TeleprompterFileEnvironment &) const = default;

    QJsonObject toJson() const;
    // Absent when a present field has the wrong type.
    static std::optional<TeleprompterFileEnvironment> fromJson(const QJsonObject &object);
};

// One note prepared for playing: it holds no text, only the note it plays,
// its speed and when it was created and last opened.
struct TeleprompterFile {
    QUuid id;
    QUuid noteID;
    // Stored as read: only the controller's changes pass through the clamp.
    qint64 speedPercent = 100;
    QDateTime createdAt;
    QDateTime lastOpenedAt;
    std::optional<TeleprompterFileEnvironment> environment;

    bool operator==(const TeleprompterFile &) const = default;

    // The nearest multiple of 5 (halves away from zero), held to 50…300;
    // safe at the 64-bit extremes.
    static qint64 clampSpeedPercent(qint64 speed);

    QJsonObject toJson() const;
    // Absent when a required key is missing or any value has the wrong type.
    static std::optional<TeleprompterFile> fromJson(const QJsonObject &object);
};

// The files of one project, in the order they were added.
struct TeleprompterLibrary {
    QList<TeleprompterFile> files;

    bool operator==(const TeleprompterLibrary &) const = default;

    // The most recently opened first; equal times keep their stored order.
    QList<TeleprompterFile> orderedByRecency() const;

    // Pretty-printed, keys sorted.
    QByteArray encode() const;
    // Absent unless the whole document decodes.
    static std::optional<TeleprompterLibrary> decode(const QByteArray &data);
};

// Where a library lives: "teleprompter-library.json" in a project's data
// folder, or the data preference "Quillstead.Teleprompter.GlobalLibrary"
// without a project. Neither call ever fails visibly.
namespace TeleprompterLibraryStore {

inline const QString fileName = QStringLiteral("teleprompter-library.json");
inline const QString globalLibraryKey = QStringLiteral("Quillstead.Teleprompter.GlobalLibrary");
// Where an undecodable global library is copied before it is written over.
inline const QString unreadableGlobalLibraryKey = QStringLiteral("Quillstead.Teleprompter.GlobalLibrary.unreadable");
// Larger stored libraries are not read.
constexpr qint64 maximumLibraryBytes = 8 * 1024 * 1024;

QString libraryFilePath(const QString &projectRootURL);

// The empty library for anything missing or unreadable.
TeleprompterLibrary load(const std::optional<QString> &projectRootURL);
// A stored library that does not decode is set aside (the file renamed, the
// preference copied) before it is replaced, so nothing the user had is lost.
// On failure the previous file stays.
Status save(const TeleprompterLibrary &library, const std::optional<QString> &projectRootURL);

} // namespace TeleprompterLibraryStore
