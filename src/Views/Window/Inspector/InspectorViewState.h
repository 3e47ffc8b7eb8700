#pragma once

#include "Models/Records/NoteVersionSnapshot.h"
#include "Models/ShapeEngine/EditorShapeSelectionSnapshot.h"
#include "Utilities/Text/EditorSelectionSnapshot.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The inspector's primary tabs; the raw value is the label shown.
enum class InspectorPrimaryTab { text, shape, document };
// The sub-tabs of the Text tab.
enum class InspectorTextTab { style, layout, more };
// The type filter of the PDF annotation list.
enum class PDFAnnotationInspectorFilter { all, highlights, comments, markup, ink };

// Raw values, and the case for an exact raw value (case counts).
namespace InspectorTabs {
QString rawValue(InspectorPrimaryTab tab);
QString rawValue(InspectorTextTab tab);
QString rawValue(PDFAnnotationInspectorFilter filter);
std::optional<InspectorPrimaryTab> primaryTab(const QString &raw);
std::optional<InspectorTextTab> textTab(const QString &raw);
std::optional<PDFAnnotationInspectorFilter> annotationFilter(const QString &raw);
inline const QList<InspectorPrimaryTab> allPrimaryTabs{InspectorPrimaryTab::text, InspectorPrimaryTab::shape,
                                                      InspectorPrimaryTab::document};
inline const QList<PDFAnnotationInspectorFilter> allAnnotationFilters{
    PDFAnnotationInspectorFilter::all, PDFAnnotationInspectorFilter::highlights, PDFAnnotationInspectorFilter::comments,
    PDFAnnotationInspectorFilter::markup, PDFAnnotationInspectorFilter::ink};
} // namespace InspectorTabs

// The preference keys the inspector binds; SettingsKeyRegistry declares them.
namespace InspectorPreferences {
inline const QString highlightStrength = QStringLiteral("settings.appearance.editor.highlightStrength");
inline const QString editorMode = QStringLiteral("settings.editor.mode");
inline const QString documentTagsExpanded = QStringLiteral("settings.inspector.documentTagsExpanded");
inline const QString documentTagLibraryExpanded = QStringLiteral("settings.inspector.documentTagLibraryExpanded");
} // namespace InspectorPreferences

// Everything the inspector shows beside the stores: four preferences (read
// through to the defaults store, so every inspector stays in step) and the
// view state, which lives as long as the inspector and is never saved. The
// sections of every tab read and write this one struct.
struct InspectorViewState {
    QString highlightStrengthRaw() const;
    void setHighlightStrengthRaw(const QString &value);
    QString editorMode() const;
    bool documentTagsExpanded() const;
    void setDocumentTagsExpanded(bool value);
    bool documentTagLibraryExpanded() const;
    void setDocumentTagLibraryExpanded(bool value);

    InspectorPrimaryTab primaryTab = InspectorPrimaryTab::text;
    InspectorTextTab textTab = InspectorTextTab::style;
    EditorSelectionSnapshot snapshot = defaultSnapshot();
    QString currentTagDraft;
    std::optional<QString> renameSourceTag;
    QString renameDraft;
    QString fontSizeDraft = QStringLiteral("16");
    QStringList tagSuggestions;
    std::optional<QString> tagPendingDelete;
    PDFAnnotationInspectorFilter pdfAnnotationFilter = PDFAnnotationInspectorFilter::all;
    QString pdfAnnotationColorFilter = QStringLiteral("All");
    QString pdfAnnotationPageFilter = QStringLiteral("All");
    EditorShapeSelectionSnapshot shapeSnapshot;
    QList<NoteVersionSnapshot> versionSnapshots;
    bool showVersionHistorySheet = false;
    std::optional<NoteVersionSnapshot> selectedSnapshotForPreview;

    // Georgia 16 in the label colour, body role, left aligned, no list, every
    // metric 0 but the default tab interval, nothing selected.
    static EditorSelectionSnapshot defaultSnapshot();
    // A whole size as an integer ("16"), any other with one decimal ("10.5"),
    // one that is not finite as "—".
    static QString fontSizeString(double size);
};
