#pragma once

#include <QString>
#include <QUuid>

#include <optional>

class QMimeData;

// The text a dragged binder row carries: "folder:<UUID>" or "note:<UUID>",
// upper-case id, nothing else.
namespace BinderDragPayload {

struct Parsed {
    bool isFolder = false;
    QUuid id;
    bool operator==(const Parsed &other) const = default;
};

// Drops act only on drags of this process, which carry this type beside the text.
inline const QString privateMimeType = QStringLiteral("application/x-quillstead-binder-row");

QString folderPayload(const QUuid &id);
QString notePayload(const QUuid &id);
// Exact: no trimming, prefix case matters, the rest must be a whole UUID.
std::optional<Parsed> parse(const QString &text);

// Plain text plus the private marker holding this process's id.
QMimeData *makeMimeData(const QString &payload);
// The payload of a drag that started in this process; absent otherwise.
std::optional<Parsed> fromMimeData(const QMimeData *mimeData);

} // namespace BinderDragPayload
