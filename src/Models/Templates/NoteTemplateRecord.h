#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// A saved note template: the content a new note starts from. Its own id,
// name and dates identify the template and are not copied into notes.
struct NoteTemplateRecord {
    QUuid id;
    QString name;
    QDateTime createdAt;
    QDateTime updatedAt;
    QString title;
    QString body;
    std::optional<QByteArray> bodyRTF;
    std::optional<QByteArray> richContentPayload;
    std::optional<QByteArray> editorTypingAttributesPayload;
    std::optional<QByteArray> titleRTF;
    std::optional<QString> iconName;
    QStringList tags;
    // Where the listed template was read from; neither stored nor compared.
    QString filePath;

    bool operator==(const NoteTemplateRecord &other) const
    {
        return id == other.id && name == other.name && createdAt == other.createdAt && updatedAt == other.updatedAt
            && title == other.title && body == other.body && bodyRTF == other.bodyRTF
            && richContentPayload == other.richContentPayload
            && editorTypingAttributesPayload == other.editorTypingAttributesPayload && titleRTF == other.titleRTF
            && iconName == other.iconName && tags == other.tags;
    }
};
