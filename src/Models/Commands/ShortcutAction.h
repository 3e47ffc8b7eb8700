#pragma once

#include "ShortcutData.h"

#include <QList>
#include <QString>

#include <optional>

// The application commands the user can bind to keys, in their fixed order:
// the order the shortcut centre tries them in (the first match wins) and the
// order the settings list shows them in. Each case is the binding of one
// command in CommandDeclarations, which gives its title and default key.
enum class ShortcutAction {
    newNote, newFolder, newWindow, newNoteFromTemplate, saveDocument, saveAsTemplate, exportPDF, exportPlainText,
    exportMarkdown, printDocument, showInFinder, showProjects, versionHistory, shareNote, closeWindow, settings,
    findInNote, findInBinder, projectSearch, insertEditLink, openQuillClipboard, openBrainMap, bold, italic,
    underline, strikethrough, toggleFormattingBar, toggleBinder, toggleInspector, focusBinder, heading1, heading2,
    heading3, heading4, heading5, heading6, colorRing, bulletRing, makeUppercase, makeLowercase, capitalize,
    toggleRuler, togglePageView, insertPageBreak,
};

namespace ShortcutActions {

inline constexpr int caseCount = 44;
const QList<ShortcutAction> &allCases();
// The case name, the action's key in the stored overrides.
QString rawValue(ShortcutAction action);
// Exact, case-sensitive.
std::optional<ShortcutAction> fromRawValue(const QString &raw);
QString title(ShortcutAction action);
ShortcutData defaultShortcut(ShortcutAction action);

} // namespace ShortcutActions
