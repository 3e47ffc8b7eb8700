#pragma once

#include "Platform/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// One note. Equality covers every field; lists and look-ups go by `id`.
struct NoteRecord {
    QUuid id;
    // A note at the project root carries the project's id here.
    QUuid folderID;
    QString title;
    QString body;
    QDateTime createdAt;
    QDateTime updatedAt;
    QStringList tags;
    std::optional<QByteArray> bodyRTF;
    std::optional<QByteArray> richContentPayload;
    std::optional<QByteArray> editorTypingAttributesPayload;
    std::optional<QByteArray> titleRTF;
    std::optional<QString> iconName;
    std::optional<QString> embeddedFileType;
    std::optional<QString> embeddedFileAssetID;
    std::optional<QByteArray> embeddedFilePayload;
    bool isPinned = false;
    std::optional<QByteArray> shapesPayload;
    std::optional<QString> pdfSourceURLString;
    // False for a note read without its content: the body, RTF, rich
    // payload, typing attributes, embedded file and shapes are empty here and
    // only the store holds them. The body stays when the title is blank (the
    // list shows its first line), the embedded file when it alone makes the
    // note a PDF note. Such a record is never written over the stored content.
    bool contentLoaded = true;
    // Set on a record read without its content whose stored body is longer
    // than any note is edited with: `body` holds only its first
    // cutBodyCharacters, to be shown. Like any record without its content, it
    // is never written over the stored content.
    bool bodyCut = false;

    static constexpr auto pdfFileType = "com.adobe.pdf";
    static constexpr qsizetype cutBodyCharacters = 200'000;

    bool operator==(const NoteRecord &other) const = default;

    // Drops the content as a record read without it would hold it.
    void unloadContent();
    // Takes the content `source` holds whole: body, RTF, rich payload, typing
    // attributes, embedded file and shapes.
    void loadContentFrom(const NoteRecord &source);

    // A note with an asset id and no type counts as a PDF note.
    bool isEmbeddedPDF() const;
    // The name a note is shown under: its rich title, its plain title, the
    // first non-empty line of its body, or "Untitled"; cut to ShownTitle::maxLength.
    QString titleForList() const;
    // The same from those three parts alone.
    static QString titleForList(const std::optional<QByteArray> &titleRTF, const QString &title, const QString &body);

    QJsonObject toJson() const;
    // Missing optional fields are absent, missing tags empty, a missing pin false;
    // a wrong type anywhere fails the whole record.
    static Result<NoteRecord> fromJson(const QJsonObject &object);
};

// Its members hold no pointer into themselves: a list of a million notes
// that grows or closes a gap moves its records' bytes instead of copying
// each record.
Q_DECLARE_TYPEINFO(NoteRecord, Q_RELOCATABLE_TYPE);

size_t qHash(const NoteRecord &note, size_t seed = 0);
