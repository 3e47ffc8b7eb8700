/*
 * Turns the inspector's tab and filter cases into their labels and back, and links the view state
 * to the settings. The preference getters go to the store at each call and the struct keeps no
 * copy, so a value set elsewhere is seen at the next read. Reads pass through SettingsKeyRegistry,
 * while writes go straight to UserDefaults under the same key. The starting snapshot and the size
 * text come from here too, so the state is usable before an editor has reported anything.
 */
#include "InspectorViewState.h"

#include "Formatting/InspectorControls.h"

#include "Platform/UserDefaults.h"
#include "State/Settings/SettingsKeyRegistry.h"
#include "Utilities/Formatting/ParagraphStyleValues.h"

#include <QApplication>
#include <QPalette>
#include <QTextBlockFormat>

namespace InspectorTabs {

namespace {

// Searches the cases by their own rawValue(), so each label is written once and the two directions
// cannot drift apart. The match is exact: "Shape" finds its case, "shape" gives nullopt.
template <typename Enum>
std::optional<Enum> fromRaw(const QList<Enum> &cases, const QString &raw)
{
    for (Enum value : cases) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}

} // namespace

QString rawValue(InspectorPrimaryTab tab)
{
    switch (tab) {
    case InspectorPrimaryTab::text:
        return QStringLiteral("Text");
    case InspectorPrimaryTab::shape:
        return QStringLiteral("Shape");
    case InspectorPrimaryTab::document:
        return QStringLiteral("Document");
    }
    // Reached only by a value outside the enum. With no default label, compilers can warn when a
    // new case is left out of the switch.
    return {};
}

QString rawValue(InspectorTextTab tab)
{
    switch (tab) {
    case InspectorTextTab::style:
        return QStringLiteral("Style");
    case InspectorTextTab::layout:
        return QStringLiteral("Layout");
    case InspectorTextTab::more:
        return QStringLiteral("More");
    }
    return {};
}

QString rawValue(PDFAnnotationInspectorFilter filter)
{
    switch (filter) {
    case PDFAnnotationInspectorFilter::all:
        return QStringLiteral("All");
    case PDFAnnotationInspectorFilter::highlights:
        return QStringLiteral("Highlights");
    case PDFAnnotationInspectorFilter::comments:
        return QStringLiteral("Comments");
    case PDFAnnotationInspectorFilter::markup:
        return QStringLiteral("Markup");
    case PDFAnnotationInspectorFilter::ink:
        return QStringLiteral("Ink");
    }
    return {};
}

std::optional<InspectorPrimaryTab> primaryTab(const QString &raw)
{
    return fromRaw(allPrimaryTabs, raw);
}

std::optional<InspectorTextTab> textTab(const QString &raw)
{
    // This list stands only here, so a new sub-tab must be added to it as well, or its label will
    // not map back to a case.
    return fromRaw(QList<InspectorTextTab>{InspectorTextTab::style, InspectorTextTab::layout, InspectorTextTab::more}, raw);
}

std::optional<PDFAnnotationInspectorFilter> annotationFilter(const QString &raw)
{
    return fromRaw(allAnnotationFilters, raw);
}

} // namespace InspectorTabs

QString InspectorViewState::highlightStrengthRaw() const
{
    return SettingsKeyRegistry::stringValue(InspectorPreferences::highlightStrength);
}

// The value is stored as given, with no check. InspectorView redraws on the store's valueChanged
// signal for this key, not on this call.
void InspectorViewState::setHighlightStrengthRaw(const QString &value)
{
    UserDefaults::standard().setString(InspectorPreferences::highlightStrength, value);
}

QString InspectorViewState::editorMode() const
{
    return SettingsKeyRegistry::stringValue(InspectorPreferences::editorMode);
}

bool InspectorViewState::documentTagsExpanded() const
{
    return SettingsKeyRegistry::boolValue(InspectorPreferences::documentTagsExpanded);
}

void InspectorViewState::setDocumentTagsExpanded(bool value)
{
    UserDefaults::standard().setBool(InspectorPreferences::documentTagsExpanded, value);
}

bool InspectorViewState::documentTagLibraryExpanded() const
{
    return SettingsKeyRegistry::boolValue(InspectorPreferences::documentTagLibraryExpanded);
}

void InspectorViewState::setDocumentTagLibraryExpanded(bool value)
{
    UserDefaults::standard().setBool(InspectorPreferences::documentTagLibraryExpanded, value);
}

EditorSelectionSnapshot InspectorViewState::defaultSnapshot()
{
    EditorSelectionSnapshot snapshot;
    snapshot.fontName = QStringLiteral("Georgia");
    // Has to agree with the "16" that fontSizeDraft starts with, or the size text and the snapshot
    // would differ until the first selection arrives.
    snapshot.fontSize = 16;
    // Read once, when the state is made; a later palette change does not reach a snapshot already
    // built.
    snapshot.foregroundColor = QApplication::palette().color(QPalette::WindowText);
    snapshot.defaultTabInterval = ParagraphStyleValues::defaultTabInterval(QTextBlockFormat());
    return snapshot;
}

QString InspectorViewState::fontSizeString(double size)
{
    return InspectorControls::fontSizeString(size);
}
