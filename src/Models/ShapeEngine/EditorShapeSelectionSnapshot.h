#pragma once

#include "QuillNoteShapeType.h"

#include <QColor>
#include <QList>
#include <QMetaType>

#include <optional>

struct QuillNoteShape;

// The selected shapes' common values, as the inspector's Shape tab shows
// them. A value is common when every selected shape holds exactly it;
// colours compare component by component.
struct EditorShapeSelectionSnapshot {
    int selectedCount = 0;
    std::optional<QColor> commonFillColor;
    std::optional<QColor> commonStrokeColor;
    std::optional<QColor> commonTextColor;
    std::optional<double> commonStrokeWidth;
    std::optional<double> commonOpacity;
    std::optional<double> commonRotation;
    std::optional<double> commonTextFontSize;
    std::optional<ShapeTextAlignment> commonTextAlignment;
    bool hasTextCapableSelection = false;
    bool allLocked = false;
    bool hasConnectorSelection = false;
    bool hasAttachedConnectorSelection = false;
    // Over the selected connectors only.
    std::optional<double> commonConnectorInset;

    bool operator==(const EditorShapeSelectionSnapshot &) const = default;

    static EditorShapeSelectionSnapshot make(const QList<QuillNoteShape> &selected);

    // The user-info key the snapshot travels under.
    static inline const QString userInfoKey = QStringLiteral("Quillstead.shapeSelection.snapshot");
};

Q_DECLARE_METATYPE(EditorShapeSelectionSnapshot)
