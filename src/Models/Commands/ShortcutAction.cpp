#include "ShortcutAction.h"

#include <QHash>

namespace ShortcutActions {

namespace {

struct Definition {
    ShortcutAction action;
    const char *raw;
    const char *title;
    quint16 keyCode;
    quint64 flags;
};

constexpr quint64 cmd = ShortcutData::command;
constexpr quint64 shiftCmd = ShortcutData::shift | ShortcutData::command;
constexpr quint64 ctrlCmd = ShortcutData::control | ShortcutData::command;
constexpr quint64 optCmd = ShortcutData::option | ShortcutData::command;
constexpr quint64 optShiftCmd = ShortcutData::option | ShortcutData::shift | ShortcutData::command;

// Case order; no two defaults are equal.
const Definition definitions[] = {
    {ShortcutAction::newNote, "newNote", "New Note", 45, cmd},
    {ShortcutAction::newFolder, "newFolder", "New Folder", 45, ctrlCmd},
    {ShortcutAction::newWindow, "newWindow", "New Window", 45, shiftCmd},
    {ShortcutAction::newNoteFromTemplate, "newNoteFromTemplate", "New Note from Template", 45, optCmd},
    {ShortcutAction::saveDocument, "saveDocument", "Save", 1, cmd},
    {ShortcutAction::saveAsTemplate, "saveAsTemplate", "Save as Template", 1, shiftCmd},
    {ShortcutAction::exportPDF, "exportPDF", "Export as PDF", 14, shiftCmd},
    {ShortcutAction::exportPlainText, "exportPlainText", "Export as Plain Text", 14, optCmd},
    {ShortcutAction::exportMarkdown, "exportMarkdown", "Export as Markdown", 14, optShiftCmd},
    {ShortcutAction::printDocument, "printDocument", "Print", 35, cmd},
    {ShortcutAction::showInFinder, "showInFinder", "Show Project Library in File Manager", 31, optCmd},
    {ShortcutAction::showProjects, "showProjects", "Open Project", 31, cmd},
    {ShortcutAction::versionHistory, "versionHistory", "Version History", 34, optShiftCmd},
    {ShortcutAction::shareNote, "shareNote", "Share Note", 1, optCmd},
    {ShortcutAction::closeWindow, "closeWindow", "Close Window", 13, cmd},
    {ShortcutAction::settings, "settings", "Settings", 43, cmd},
    {ShortcutAction::findInNote, "findInNote", "Find & Replace in Note", 3, cmd},
    {ShortcutAction::findInBinder, "findInBinder", "Find in Binder", 3, shiftCmd},
    {ShortcutAction::projectSearch, "projectSearch", "Project Search", 5, optCmd},
    {ShortcutAction::insertEditLink, "insertEditLink", "Insert / Edit Link", 40, cmd},
    {ShortcutAction::openQuillClipboard, "openQuillClipboard", "Quill Clipboard", 9, optCmd},
    {ShortcutAction::openBrainMap, "openBrainMap", "Brain Map", 11, shiftCmd},
    {ShortcutAction::bold, "bold", "Bold", 11, cmd},
    {ShortcutAction::italic, "italic", "Italic", 34, cmd},
    {ShortcutAction::underline, "underline", "Underline", 32, cmd},
    {ShortcutAction::strikethrough, "strikethrough", "Strikethrough", 7, shiftCmd},
    {ShortcutAction::toggleFormattingBar, "toggleFormattingBar", "Toggle Formatting Toolbar", 17, optCmd},
    {ShortcutAction::toggleBinder, "toggleBinder", "Toggle Left Pane", 42, cmd},
    {ShortcutAction::toggleInspector, "toggleInspector", "Toggle Right Pane", 42, optCmd},
    {ShortcutAction::focusBinder, "focusBinder", "Jump to Binder", 11, optCmd},
    {ShortcutAction::heading1, "heading1", "Heading 1", 18, cmd},
    {ShortcutAction::heading2, "heading2", "Heading 2", 19, cmd},
    {ShortcutAction::heading3, "heading3", "Heading 3", 20, cmd},
    {ShortcutAction::heading4, "heading4", "Heading 4", 21, cmd},
    {ShortcutAction::heading5, "heading5", "Heading 5", 23, cmd},
    {ShortcutAction::heading6, "heading6", "Heading 6", 22, cmd},
    {ShortcutAction::colorRing, "colorRing", "Color Ring", 40, shiftCmd},
    {ShortcutAction::bulletRing, "bulletRing", "Bullet Ring", 38, shiftCmd},
    {ShortcutAction::makeUppercase, "makeUppercase", "Make Uppercase", 32, optCmd},
    {ShortcutAction::makeLowercase, "makeLowercase", "Make Lowercase", 37, optCmd},
    {ShortcutAction::capitalize, "capitalize", "Capitalize", 8, optCmd},
    {ShortcutAction::toggleRuler, "toggleRuler", "Toggle Ruler", 15, cmd},
    {ShortcutAction::togglePageView, "togglePageView", "Toggle Page View", 15, shiftCmd},
    {ShortcutAction::insertPageBreak, "insertPageBreak", "Insert Page Break", 36, cmd},
};

const Definition &definition(ShortcutAction action)
{
    return definitions[int(action)];
}

} // namespace

const QList<ShortcutAction> &allCases()
{
    static const QList<ShortcutAction> cases = [] {
        QList<ShortcutAction> list;
        for (const Definition &entry : definitions)
            list.append(entry.action);
        return list;
    }();
    return cases;
}

QString rawValue(ShortcutAction action)
{
    return QString::fromLatin1(definition(action).raw);
}

std::optional<ShortcutAction> fromRawValue(const QString &raw)
{
    static const QHash<QString, ShortcutAction> byRaw = [] {
        QHash<QString, ShortcutAction> map;
        for (const Definition &entry : definitions)
            map.insert(QString::fromLatin1(entry.raw), entry.action);
        return map;
    }();
    const auto found = byRaw.constFind(raw);
    return found == byRaw.constEnd() ? std::nullopt : std::optional(*found);
}

QString title(ShortcutAction action)
{
    return QString::fromLatin1(definition(action).title);
}

ShortcutData defaultShortcut(ShortcutAction action)
{
    return {definition(action).keyCode, definition(action).flags};
}

} // namespace ShortcutActions
