#pragma once

#include "Platform/Result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// The saved state of one floating editor window: its text in three forms,
// whether it counts as open, and its appearance. The frame fields are kept
// for the stored format; nothing fills them.
struct RogueEditorWindowState {
    QString id;
    std::optional<QUuid> sourceNoteID;
    // The source note is a PDF: until it is found in an open project the
    // window waits for it instead of offering its text to edit.
    std::optional<bool> sourceIsPDF;
    QString plainBody;
    std::optional<QByteArray> bodyRTF;
    std::optional<QByteArray> richBody;
    std::optional<QByteArray> typingAttributesPayload;
    bool isOpen = false;
    std::optional<double> windowX;
    std::optional<double> windowY;
    std::optional<double> windowWidth;
    std::optional<double> windowHeight;
    std::optional<bool> shieldEnabled;
    // The window's own Workspace Shield strength.
    std::optional<double> shieldStrength;
    std::optional<bool> quillEnabled;
    std::optional<double> quillStrength;
    std::optional<bool> paneLocked;
    std::optional<double> backgroundRed;
    std::optional<double> backgroundGreen;
    std::optional<double> backgroundBlue;
    std::optional<double> backgroundAlpha;

    bool operator==(const RogueEditorWindowState &other) const = default;

    // Absent fields are left out; bytes are Base64.
    QJsonObject toJson() const;
    // A missing id, plainBody or isOpen, or a value of the wrong type, fails
    // the state; a missing or null optional member is absent.
    static Result<RogueEditorWindowState> fromJson(const QJsonObject &object);
};
