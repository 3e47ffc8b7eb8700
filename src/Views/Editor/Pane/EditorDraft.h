#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

// The editor pane's in-memory copy of the selected note.
struct EditorDraft {
    std::optional<QUuid> noteID;
    QString title;
    QString bodyPlain;
    std::optional<QByteArray> bodyRTF;
    std::optional<QByteArray> bodyRich;
    std::optional<QByteArray> editorTypingAttributesPayload;
    std::optional<QByteArray> shapesPayload;
    bool isDirty = false;

    static EditorDraft empty() { return {}; }
};
