#pragma once

#include <QByteArray>

#include <optional>

// The rich text of a note or template as stored: compact JSON
// {"version":1,"archiveData":"<Base64>"}, where archiveData is a
// TextDocumentArchive. Only AttachmentManager makes and reads these.
struct RichNoteContentPayload {
    qint64 version = 1;
    QByteArray archiveData;

    QByteArray toJson() const;
    // toJson() is jsonHead(version), the archive in Base64, then jsonTail.
    static QByteArray jsonHead(qint64 version);
    static constexpr char jsonTail[] = "\"}";
    // Both keys are required; "version" must be an integer and
    // "archiveData" strict Base64. Any other version is read as given, for
    // the caller to refuse.
    static std::optional<RichNoteContentPayload> fromJson(const QByteArray &json);
};
