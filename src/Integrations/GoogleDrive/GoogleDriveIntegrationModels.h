#pragma once

#include "Platform/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct GoogleDriveDecodingError;

// A Drive file the user picked for import.
struct GoogleDrivePickedItem {
    QString id;
    QString name;
    QString mimeType;
    std::optional<QString> url;

    bool operator==(const GoogleDrivePickedItem &other) const;

    // "id", "name", "mimeType", then "url" when present.
    QByteArray encoded() const;
    // The three strings are required; "url" may be missing or null.
    static Result<GoogleDrivePickedItem, GoogleDriveDecodingError> decode(const QByteArray &data);
};

// A Drive folder that can receive an export. My Drive has no parentFolderID.
struct GoogleDriveExportDestination {
    QString id;
    QString name;
    std::optional<QString> parentFolderID;

    bool operator==(const GoogleDriveExportDestination &other) const;
};

// The Drive workflows' own failures.
struct GoogleDriveIntegrationError {
    enum class Kind { pickerFailed, unsupportedFile, missingProject, cancelled, invalidResponse, noSelectedNote, noSelectedPDF };

    Kind kind;
    // The message of pickerFailed, or the file named by unsupportedFile.
    QString payload;

    QString errorDescription() const;
};
