/*
 * Reduces a list of selected shapes to one summary: values that all of them share, plus flags
 * about text, locking and connectors. A shared value is present only when every shape agrees, so
 * nullopt stands for a mixed selection as well as for an empty one.
 */
#include "EditorShapeSelectionSnapshot.h"

#include "QuillNoteShape.h"

#include <functional>

namespace {

template <typename T>
std::optional<T> commonValue(const QList<QuillNoteShape> &shapes, const std::function<T(const QuillNoteShape &)> &field)
{
    if (shapes.isEmpty())
        return std::nullopt;
    const T first = field(shapes.first());
    for (const QuillNoteShape &shape : shapes) {
        // Needs only operator== from T. Doubles are compared exactly, with no tolerance, so widths
        // of 2 and 2.0001 count as mixed.
        if (!(field(shape) == first))
            return std::nullopt;
    }
    return first;
}

// Compares the unclamped components and converts only the result. Reds of 1.0 and 1.2 therefore
// count as different, though toColor() would clamp both to 1.
std::optional<QColor> commonColor(const QList<QuillNoteShape> &shapes,
                                  const std::function<CodableColor(const QuillNoteShape &)> &field)
{
    const std::optional<CodableColor> common = commonValue<CodableColor>(shapes, field);
    return common ? std::optional<QColor>(common->toColor()) : std::nullopt;
}

} // namespace

EditorShapeSelectionSnapshot EditorShapeSelectionSnapshot::make(const QList<QuillNoteShape> &selected)
{
    EditorShapeSelectionSnapshot snapshot;
    // Leaves before allLocked is set to true below, which would otherwise claim a lock for no
    // shapes at all.
    if (selected.isEmpty())
        return snapshot;
    snapshot.selectedCount = int(selected.size());
    snapshot.commonFillColor = commonColor(selected, [](const QuillNoteShape &s) { return s.fillColor; });
    snapshot.commonStrokeColor = commonColor(selected, [](const QuillNoteShape &s) { return s.strokeColor; });
    snapshot.commonTextColor = commonColor(selected, [](const QuillNoteShape &s) { return s.textColor; });
    snapshot.commonStrokeWidth = commonValue<double>(selected, [](const QuillNoteShape &s) { return s.strokeWidth; });
    snapshot.commonOpacity = commonValue<double>(selected, [](const QuillNoteShape &s) { return s.opacity; });
    snapshot.commonRotation = commonValue<double>(selected, [](const QuillNoteShape &s) { return s.rotation; });
    snapshot.commonTextFontSize =
        commonValue<double>(selected, [](const QuillNoteShape &s) { return s.textFontSize; });
    snapshot.commonTextAlignment =
        commonValue<ShapeTextAlignment>(selected, [](const QuillNoteShape &s) { return s.textAlignment; });
    // Starts true because the loop combines it with "and": locked, unlocked, locked ends as false.
    // The other flags are combined with "or", so one matching shape is enough.
    snapshot.allLocked = true;
    QList<QuillNoteShape> connectors;
    for (const QuillNoteShape &shape : selected) {
        snapshot.hasTextCapableSelection = snapshot.hasTextCapableSelection || shape.isTextCapable();
        snapshot.allLocked = snapshot.allLocked && shape.isLocked;
        if (shape.isConnector()) {
            connectors.append(shape);
            snapshot.hasConnectorSelection = true;
            snapshot.hasAttachedConnectorSelection = snapshot.hasAttachedConnectorSelection
                || shape.isAttachedConnector();
        }
    }
    // Looks at the connectors alone, so other shapes do not make the inset mixed: a rectangle with
    // two connectors of inset 4 gives 4. Without connectors the list is empty and the result is
    // nullopt.
    snapshot.commonConnectorInset =
        commonValue<double>(connectors, [](const QuillNoteShape &s) { return s.connectorEndpointInset; });
    return snapshot;
}
