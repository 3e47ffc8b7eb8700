#pragma once

#include <QColor>
#include <QMetaType>
#include <QString>

#include <optional>

// The values the selected floating shapes have in common, posted by the note
// text view after each change of its shapes or their selection under
// snapshotKey. A value the shapes do not share is absent.
struct EditorShapeSelectionSnapshot {
    int selectedCount = 0;
    std::optional<QColor> commonFillColor;
    std::optional<QColor> commonStrokeColor;
    std::optional<QColor> commonTextColor;
    std::optional<double> commonStrokeWidth;
    std::optional<double> commonOpacity;
    std::optional<double> commonRotation;
    std::optional<double> commonTextFontSize;
    std::optional<Qt::Alignment> commonTextAlignment;
    bool hasTextCapableSelection = false;
    bool allLocked = false;
    bool hasConnectorSelection = false;
    bool hasAttachedConnectorSelection = false;
    std::optional<double> commonConnectorInset;

    bool operator==(const EditorShapeSelectionSnapshot &) const = default;
};

Q_DECLARE_METATYPE(EditorShapeSelectionSnapshot)

// Posted by the note text view after every change of its shapes or their selection.
namespace EditorShapeSelectionSnapshotNotifications {
inline const QString didChange = QStringLiteral("Quillstead.EditorShapeSelectionSnapshot.DidChange");
inline const QString snapshotKey = QStringLiteral("Quillstead.shapeSelection.snapshot");
}
