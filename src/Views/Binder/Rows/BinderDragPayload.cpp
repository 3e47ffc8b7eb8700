/*
 * Writes and reads the text of a dragged binder row. makeMimeData puts the process marker beside
 * the text, and fromMimeData compares that marker before it hands the text to parse, so a drag
 * from another running copy is refused however well its text reads.
 */
#include "BinderDragPayload.h"

#include <QCoreApplication>
#include <QMimeData>

namespace {

constexpr int uuidTextLength = 36;

std::optional<QUuid> strictUuid(const QString &text)
{
    // QUuid also reads ids in braces, 38 characters long; the length check refuses those.
    if (text.size() != uuidTextLength)
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    // Unreadable text gives a null id too, so a null result counts only when the text spells it
    // out.
    if (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

QByteArray processMarker()
{
    return QByteArray::number(QCoreApplication::applicationPid());
}

} // namespace

namespace BinderDragPayload {

QString folderPayload(const QUuid &id)
{
    return QStringLiteral("folder:") + id.toString(QUuid::WithoutBraces).toUpper();
}

QString notePayload(const QUuid &id)
{
    return QStringLiteral("note:") + id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<Parsed> parse(const QString &text)
{
    static const QString folderPrefix = QStringLiteral("folder:");
    static const QString notePrefix = QStringLiteral("note:");
    if (text.startsWith(folderPrefix)) {
        if (const std::optional<QUuid> id = strictUuid(text.mid(folderPrefix.size())))
            return Parsed{true, *id};
    }
    if (text.startsWith(notePrefix)) {
        if (const std::optional<QUuid> id = strictUuid(text.mid(notePrefix.size())))
            return Parsed{false, *id};
    }
    return std::nullopt;
}

QMimeData *makeMimeData(const QString &payload)
{
    // Has no parent; the caller must pass it on or delete it.
    auto *mimeData = new QMimeData;
    mimeData->setText(payload);
    mimeData->setData(privateMimeType, processMarker());
    return mimeData;
}

std::optional<Parsed> fromMimeData(const QMimeData *mimeData)
{
    if (!mimeData || !mimeData->hasText() || mimeData->data(privateMimeType) != processMarker())
        return std::nullopt;
    return parse(mimeData->text());
}

} // namespace BinderDragPayload
