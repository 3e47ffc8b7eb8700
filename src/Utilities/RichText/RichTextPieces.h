#pragma once

#include "SharedPieces.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A text's saved forms as shared pieces (see SharedPieces): its plain text
// and, for rich text, its RTF and rich payload. Joining them gives the
// whole forms; any thread may join them. The plain text's pieces are whole
// paragraphs and the line feeds between them.
struct RichTextPieces {
    SharedPieces<QString> plainText;
    std::optional<SharedPieces<QByteArray>> rtf;
    std::optional<SharedPieces<QByteArray>> payload;
    // In place of the payload: the rich archive it holds, whose Base64 is
    // made as the payload is joined (RichNoteContentPayload, version 1).
    std::optional<SharedPieces<QByteArray>> archive;

    // The whole forms.
    void joinInto(QString &wholePlainText, std::optional<QByteArray> &wholeRtf, std::optional<QByteArray> &wholePayload) const;
    // How many bytes the forms hold, the payload's Base64 as the archive's.
    qint64 size() const;

    static std::optional<QByteArray> joined(const std::optional<SharedPieces<QByteArray>> &pieces)
    {
        return pieces ? std::optional<QByteArray>(pieces->joined()) : std::nullopt;
    }
};
