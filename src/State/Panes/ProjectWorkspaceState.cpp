/*
 * Turns a project's window state into a JSON object and back, and reads it from the project's data
 * folder. read caps the file size, parses the bytes and hands the object to fromJson, which
 * collects errors while it fills the fields and decides at the end whether the state is usable.
 * Colours, strengths, widths and presets are brought into range on the way in; toJson writes the
 * members as they are. The key names in toJson and fromJson must stay in step.
 */
#include "ProjectWorkspaceState.h"

#include "Models/Store/RecordJsonReader.h"

#include "Platform/BoundedFileRead.h"
#include "Platform/JsonCodec.h"
#include "Utilities/Painting/SplitLayoutEngine.h"

#include <algorithm>
#include <cmath>

#include <QDir>

namespace {

void insertOptional(QJsonObject &object, const QString &key, const std::optional<QUuid> &id)
{
    if (id)
        object.insert(key, JsonCodec::uuidString(*id));
}

void insertOptional(QJsonObject &object, const QString &key, const std::optional<double> &value)
{
    if (value)
        object.insert(key, *value);
}

// Strengths and colour components are fractions: whatever a file holds
// outside 0…1 is read as the nearest end, so it is never written back.
double fraction(double stored, double fallback)
{
    // The finite test comes first because std::clamp hands NaN back unchanged. So 1.4 gives 1,
    // -0.2 gives 0, and NaN or infinity gives the fallback.
    return std::isfinite(stored) ? std::clamp(stored, 0.0, 1.0) : fallback;
}

CodableRGBAColor clamped(const CodableRGBAColor &color)
{
    // A colour component that is not finite becomes 0, but such an alpha becomes 1, so the colour
    // stays opaque instead of vanishing.
    return {fraction(color.red, 0), fraction(color.green, 0), fraction(color.blue, 0), fraction(color.alpha, 1)};
}

// A pane shows its presets as a row of bubbles: a file's thousands would
// build thousands of them. The applied one must be one of those kept.
constexpr qsizetype maxPresets = 64;
// Counted in UTF-16 units, as QString::truncate does; shorter names are untouched.
constexpr qsizetype maxPresetNameLength = 200;

// Takes its own copy, trims it and returns it, so callers pass the old value with std::move and
// assign the result back.
PanePresetCollection clamped(PanePresetCollection collection)
{
    // The first 64 are kept, in order.
    if (collection.presets.size() > maxPresets)
        collection.presets.resize(maxPresets);
    // Must follow the trimming, since it tests against the new size. With 100 stored presets and
    // active index 80, the list shrinks to 64 and the index is cleared; index 10 would stay.
    if (collection.activeIndex && *collection.activeIndex >= collection.presets.size())
        collection.activeIndex.reset();
    for (PaneAppearancePreset &preset : collection.presets) {
        preset.name.truncate(maxPresetNameLength);
        preset.bubbleTint = clamped(preset.bubbleTint);
        preset.backgroundColor = clamped(preset.backgroundColor);
        // Falls back to the same 0.65 that the pane strengths use.
        preset.quillStrength = fraction(preset.quillStrength, 0.65);
    }
    return collection;
}

// Decodes one nested record, keeping the first failure.
template <typename T>
T nested(RecordJsonReader &reader, std::optional<Error> &failure, const QString &key)
{
    // Read before the check below, so a missing key is recorded in the reader even when an earlier
    // record has already failed.
    const QJsonObject object = reader.requiredObject(key);
    if (!reader.ok() || failure)
        return {};
    // T needs a default constructor and a static fromJson that returns Result<T>. An empty T
    // stands in after a failure and never leaves ProjectWorkspaceState::fromJson, which returns
    // the error instead.
    Result<T> decoded = T::fromJson(object);
    if (!decoded) {
        // Kept apart from the reader's own error, because this one arises inside T::fromJson,
        // which sees only the inner object.
        failure = decoded.error();
        return {};
    }
    return *decoded;
}

} // namespace

QJsonObject ProjectWorkspaceState::toJson() const
{
    // fromJson requires each of these keys, so they are written unconditionally. Making a further
    // key required there would reject every file saved without it.
    QJsonObject object{
        {QStringLiteral("selectedProjectRoot"), selectedProjectRoot},
        {QStringLiteral("binderVisible"), binderVisible},
        {QStringLiteral("inspectorVisible"), inspectorVisible},
        {QStringLiteral("binderLocked"), binderLocked},
        {QStringLiteral("editorLocked"), editorLocked},
        {QStringLiteral("inspectorLocked"), inspectorLocked},
        {QStringLiteral("quillGlassEnabled"), quillGlassEnabled},
        {QStringLiteral("quillGlassBinder"), quillGlassBinder},
        {QStringLiteral("quillGlassEditor"), quillGlassEditor},
        {QStringLiteral("quillGlassInspector"), quillGlassInspector},
        {QStringLiteral("quillGlassOpacityBinder"), quillGlassOpacityBinder},
        {QStringLiteral("quillGlassOpacityEditor"), quillGlassOpacityEditor},
        {QStringLiteral("quillGlassOpacityInspector"), quillGlassOpacityInspector},
        {QStringLiteral("binderBackgroundEnabled"), binderBackgroundEnabled},
        {QStringLiteral("binderBackgroundColor"), binderBackgroundColor.toJson()},
        {QStringLiteral("editorBackgroundEnabled"), editorBackgroundEnabled},
        {QStringLiteral("editorBackgroundColor"), editorBackgroundColor.toJson()},
        {QStringLiteral("inspectorBackgroundEnabled"), inspectorBackgroundEnabled},
        {QStringLiteral("inspectorBackgroundColor"), inspectorBackgroundColor.toJson()},
        {QStringLiteral("binderPresets"), binderPresets.toJson()},
        {QStringLiteral("editorPresets"), editorPresets.toJson()},
        {QStringLiteral("inspectorPresets"), inspectorPresets.toJson()},
    };
    insertOptional(object, QStringLiteral("selectedFolderID"), selectedFolderID);
    insertOptional(object, QStringLiteral("selectedNoteID"), selectedNoteID);
    insertOptional(object, QStringLiteral("binderPaneNoteID"), binderPaneNoteID);
    insertOptional(object, QStringLiteral("inspectorPaneNoteID"), inspectorPaneNoteID);
    // Stored by raw value, the form fromRawValue turns back into a pane.
    if (openQuickSettingsPane)
        object.insert(QStringLiteral("openQuickSettingsPane"), QuickSettingsPanes::rawValue(*openQuickSettingsPane));
    insertOptional(object, QStringLiteral("binderWidth"), binderWidth);
    insertOptional(object, QStringLiteral("editorWidth"), editorWidth);
    insertOptional(object, QStringLiteral("inspectorWidth"), inspectorWidth);
    return object;
}

Result<ProjectWorkspaceState> ProjectWorkspaceState::fromJson(const QJsonObject &object)
{
    RecordJsonReader reader(object, QStringLiteral("workspace state"));
    std::optional<Error> failure;
    ProjectWorkspaceState state;
    state.selectedFolderID = reader.optionalUuid(QStringLiteral("selectedFolderID"));
    state.selectedNoteID = reader.optionalUuid(QStringLiteral("selectedNoteID"));
    state.binderPaneNoteID = reader.optionalUuid(QStringLiteral("binderPaneNoteID"));
    state.inspectorPaneNoteID = reader.optionalUuid(QStringLiteral("inspectorPaneNoteID"));
    state.selectedProjectRoot = reader.requiredBool(QStringLiteral("selectedProjectRoot"));
    state.binderVisible = reader.requiredBool(QStringLiteral("binderVisible"));
    state.inspectorVisible = reader.requiredBool(QStringLiteral("inspectorVisible"));
    state.binderLocked = reader.requiredBool(QStringLiteral("binderLocked"));
    state.editorLocked = reader.requiredBool(QStringLiteral("editorLocked"));
    state.inspectorLocked = reader.requiredBool(QStringLiteral("inspectorLocked"));
    state.quillGlassEnabled = reader.requiredBool(QStringLiteral("quillGlassEnabled"));
    state.quillGlassBinder = reader.requiredBool(QStringLiteral("quillGlassBinder"));
    state.quillGlassEditor = reader.requiredBool(QStringLiteral("quillGlassEditor"));
    state.quillGlassInspector = reader.requiredBool(QStringLiteral("quillGlassInspector"));
    // Widths are held to 0…10,000 so an absurd one never reaches the split
    // view or the next save; a width that is not finite is absent.
    const auto strength = [&reader](const QString &key) { return fraction(reader.requiredDouble(key), 0.65); };
    // Both returns name std::optional<double> because a lambda's returns must all deduce to one
    // type. A stored -5 becomes 0, and an absent width stays absent.
    const auto width = [&reader](const QString &key) {
        const std::optional<double> stored = reader.optionalDouble(key);
        if (!stored || !std::isfinite(*stored))
            return std::optional<double>();
        return std::optional<double>(std::clamp(*stored, 0.0, SplitLayoutEngine::unboundedThickness));
    };
    state.quillGlassOpacityBinder = strength(QStringLiteral("quillGlassOpacityBinder"));
    state.quillGlassOpacityEditor = strength(QStringLiteral("quillGlassOpacityEditor"));
    state.quillGlassOpacityInspector = strength(QStringLiteral("quillGlassOpacityInspector"));
    state.binderBackgroundEnabled = reader.requiredBool(QStringLiteral("binderBackgroundEnabled"));
    state.binderBackgroundColor = nested<CodableRGBAColor>(reader, failure, QStringLiteral("binderBackgroundColor"));
    state.editorBackgroundEnabled = reader.requiredBool(QStringLiteral("editorBackgroundEnabled"));
    state.editorBackgroundColor = nested<CodableRGBAColor>(reader, failure, QStringLiteral("editorBackgroundColor"));
    state.inspectorBackgroundEnabled = reader.requiredBool(QStringLiteral("inspectorBackgroundEnabled"));
    state.inspectorBackgroundColor =
        nested<CodableRGBAColor>(reader, failure, QStringLiteral("inspectorBackgroundColor"));
    if (const std::optional<QString> pane = reader.optionalString(QStringLiteral("openQuickSettingsPane"))) {
        state.openQuickSettingsPane = QuickSettingsPanes::fromRawValue(*pane);
        // An absent name is fine, but an unknown one is reported as a failure, so the two are not
        // confused.
        if (!state.openQuickSettingsPane)
            reader.fail(QStringLiteral("openQuickSettingsPane"), QStringLiteral("names no pane"));
    }
    state.binderWidth = width(QStringLiteral("binderWidth"));
    state.editorWidth = width(QStringLiteral("editorWidth"));
    state.inspectorWidth = width(QStringLiteral("inspectorWidth"));
    state.binderPresets = nested<PanePresetCollection>(reader, failure, QStringLiteral("binderPresets"));
    state.editorPresets = nested<PanePresetCollection>(reader, failure, QStringLiteral("editorPresets"));
    state.inspectorPresets = nested<PanePresetCollection>(reader, failure, QStringLiteral("inspectorPresets"));
    // The reader's error wins over a nested one, even when the nested record failed first. Both
    // checks must pass before the state is returned, so a half-filled one never gets out.
    if (!reader.ok())
        return reader.error();
    if (failure)
        return *failure;
    // Strengths and widths were limited as they were read; colours and presets are limited here,
    // once they are known to have decoded. CodableRGBAColor::fromJson itself applies no range.
    state.binderBackgroundColor = clamped(state.binderBackgroundColor);
    state.editorBackgroundColor = clamped(state.editorBackgroundColor);
    state.inspectorBackgroundColor = clamped(state.inspectorBackgroundColor);
    state.binderPresets = clamped(std::move(state.binderPresets));
    state.editorPresets = clamped(std::move(state.editorPresets));
    state.inspectorPresets = clamped(std::move(state.inspectorPresets));
    return state;
}

std::optional<ProjectWorkspaceState> ProjectWorkspaceState::read(const QString &projectDataDirectory)
{
    const auto bytes = BoundedFileRead::read(QDir(projectDataDirectory).filePath(QLatin1String(fileName)), maxFileBytes);
    if (!bytes)
        return std::nullopt;
    const std::optional<QJsonObject> object = JsonCodec::parseObject(*bytes);
    if (!object)
        return std::nullopt;
    // Drops the error, so a caller sees the same absence for a missing file and for one that fails
    // to decode.
    return fromJson(*object).toOptional();
}
