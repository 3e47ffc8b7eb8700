/*
 * Turns a window's state into a JSON object and back. The two directions are lists of key names
 * kept in step by hand: a member added to one and not the other is lost between runs. Reading
 * passes through one RecordJsonReader, whose verdict is asked for once at the end, and holds
 * strengths and colours to their range; writing stores them as they are. The session store also
 * uses these key names when it splices the text members into a record itself.
 */
#include "RogueEditorWindowState.h"

#include "Models/Store/RecordJsonReader.h"

#include "Platform/JsonCodec.h"

#include <algorithm>
#include <cmath>

namespace {

// Base64 is plain ASCII, so the Latin-1 conversion loses nothing. Bytes that are present but empty
// are written as an empty string, while absent ones leave no key.
void putBytes(QJsonObject &object, const QString &key, const std::optional<QByteArray> &bytes)
{
    if (bytes)
        object.insert(key, QString::fromLatin1(bytes->toBase64()));
}

template <typename T>
void putValue(QJsonObject &object, const QString &key, const std::optional<T> &value)
{
    // This tests presence, not the value: a stored false or 0 is still written, and only an empty
    // optional leaves the key out.
    if (value)
        object.insert(key, *value);
}

} // namespace

QJsonObject RogueEditorWindowState::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), id);
    // JSON has no UUID type, so the id goes in as text and cannot pass through putValue().
    if (sourceNoteID)
        object.insert(QStringLiteral("sourceNoteID"), JsonCodec::uuidString(*sourceNoteID));
    putValue(object, QStringLiteral("sourceIsPDF"), sourceIsPDF);
    // Written even when empty, because fromJson() fails a record that lacks it.
    object.insert(QStringLiteral("plainBody"), plainBody);
    putBytes(object, QStringLiteral("bodyRTF"), bodyRTF);
    putBytes(object, QStringLiteral("richBody"), richBody);
    putBytes(object, QStringLiteral("typingAttributesPayload"), typingAttributesPayload);
    object.insert(QStringLiteral("isOpen"), isOpen);
    putValue(object, QStringLiteral("windowX"), windowX);
    putValue(object, QStringLiteral("windowY"), windowY);
    putValue(object, QStringLiteral("windowWidth"), windowWidth);
    putValue(object, QStringLiteral("windowHeight"), windowHeight);
    putValue(object, QStringLiteral("shieldEnabled"), shieldEnabled);
    putValue(object, QStringLiteral("shieldStrength"), shieldStrength);
    putValue(object, QStringLiteral("quillEnabled"), quillEnabled);
    putValue(object, QStringLiteral("quillStrength"), quillStrength);
    putValue(object, QStringLiteral("paneLocked"), paneLocked);
    putValue(object, QStringLiteral("backgroundRed"), backgroundRed);
    putValue(object, QStringLiteral("backgroundGreen"), backgroundGreen);
    putValue(object, QStringLiteral("backgroundBlue"), backgroundBlue);
    putValue(object, QStringLiteral("backgroundAlpha"), backgroundAlpha);
    return object;
}

Result<RogueEditorWindowState> RogueEditorWindowState::fromJson(const QJsonObject &object)
{
    RecordJsonReader reader(object, QStringLiteral("floating editor window"));
    RogueEditorWindowState state;
    state.id = reader.requiredString(QStringLiteral("id"));
    state.sourceNoteID = reader.optionalUuid(QStringLiteral("sourceNoteID"));
    state.sourceIsPDF = reader.optionalBool(QStringLiteral("sourceIsPDF"));
    state.plainBody = reader.requiredString(QStringLiteral("plainBody"));
    state.bodyRTF = reader.optionalBytes(QStringLiteral("bodyRTF"));
    state.richBody = reader.optionalBytes(QStringLiteral("richBody"));
    state.typingAttributesPayload = reader.optionalBytes(QStringLiteral("typingAttributesPayload"));
    state.isOpen = reader.requiredBool(QStringLiteral("isOpen"));
    // The frame numbers are taken as stored, without the range that the strengths and colours get
    // below.
    state.windowX = reader.optionalDouble(QStringLiteral("windowX"));
    state.windowY = reader.optionalDouble(QStringLiteral("windowY"));
    state.windowWidth = reader.optionalDouble(QStringLiteral("windowWidth"));
    state.windowHeight = reader.optionalDouble(QStringLiteral("windowHeight"));
    state.shieldEnabled = reader.optionalBool(QStringLiteral("shieldEnabled"));
    state.quillEnabled = reader.optionalBool(QStringLiteral("quillEnabled"));
    // The strengths and the colour components are 0…1 whatever the file
    // holds; a value that is not finite reads as absent, so the default.
    const auto unit = [&reader](const QString &key) -> std::optional<double> {
        // A stored 1.7 becomes 1.0 and -0.2 becomes 0.0. The finite test has to come first, since
        // clamping a NaN would give the NaN back.
        const std::optional<double> stored = reader.optionalDouble(key);
        return stored && std::isfinite(*stored) ? std::optional<double>(std::clamp(*stored, 0.0, 1.0)) : std::nullopt;
    };
    state.shieldStrength = unit(QStringLiteral("shieldStrength"));
    state.quillStrength = unit(QStringLiteral("quillStrength"));
    state.paneLocked = reader.optionalBool(QStringLiteral("paneLocked"));
    state.backgroundRed = unit(QStringLiteral("backgroundRed"));
    state.backgroundGreen = unit(QStringLiteral("backgroundGreen"));
    state.backgroundBlue = unit(QStringLiteral("backgroundBlue"));
    state.backgroundAlpha = unit(QStringLiteral("backgroundAlpha"));
    // The reads above, those inside the lambda included, go through this reader, so a single check
    // covers them. On failure the partly filled state is dropped and the caller gets the error.
    if (!reader.ok())
        return reader.error();
    return state;
}
