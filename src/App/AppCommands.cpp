/*
 * Fills a command registry with the application's menu commands: files, export, search,
 * formatting, panes, headings, letter case and charts. One function holds the whole table, and a
 * small local helper turns each row (id, English title, key, event name, optional values) into a
 * command that posts its event. Nothing here carries out the work: a row ties a title and key to
 * an event name, and whatever listens for that name acts on it. Titles are translated while the
 * table is built, so a translator has to be installed before the registration runs.
 */
#include "AppCommands.h"

#include "App/CommandRegistry.h"
#include "State/Workspace/AppCommandEvents.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"

#include <QCoreApplication>

namespace AppCommands {

namespace {

// Looks the English text up under the context "AppCommands", which translation files must use too.
// Without a matching translation Qt returns the English text itself, so a new row still gets a
// readable title.
QString title(const char *text)
{
    // Qt reads the source text as UTF-8, which the "…" in many titles needs: it takes three bytes,
    // and read as Latin-1 would turn into three wrong characters.
    return QCoreApplication::translate("AppCommands", text);
}

// Key equivalents: Command is Ctrl, Option is Alt, Control is Meta.
constexpr auto Cmd = Qt::CTRL;
constexpr auto Opt = Qt::ALT;
// On macOS, Qt by default reports the Command key as CTRL and the Control key as META, so these
// aliases name the right physical keys there. Elsewhere, Cmd | Ctl | Qt::Key_N means Ctrl+Meta+N.
constexpr auto Ctl = Qt::META;
constexpr auto Shift = Qt::SHIFT;

} // namespace

// Each row with a key has one no other row here uses; keep that when adding one, since a shared
// key can't tell two commands apart.
void registerCommands(CommandRegistry &registry)
{
    namespace Events = AppCommandEvents;
    // Captures the registry by reference, which is fine because the helper is gone when the
    // function returns. Rows that leave out the last argument post their event with an empty map.
    const auto add = [&registry](const char *id, const char *text, const QKeySequence &key, const QString &name,
                                 const QVariantMap &userInfo = {}) {
        // Ids go through Latin-1 and stay untranslated, so they must be plain ASCII and are the
        // same in every language; only the title changes.
        registry.add(AppCommand::posting(QString::fromLatin1(id), title(text), key, name, userInfo));
    };
    // An empty sequence stands for "no shortcut", so these commands are reached by other means
    // than a key.
    const QKeySequence none;

    // File: the New items.
    add("newWindow", "New Window", Cmd | Shift | Qt::Key_N, Events::openMainDocumentWindow);
    add("newRogueEditor", "New Doduz Arazuz", none, Events::openRogueEditor);
    add("newNote", "New Note", Cmd | Qt::Key_N, Events::newNote);
    add("newNoteFromTemplate", "New Note from Template…", Cmd | Opt | Qt::Key_N, Events::newNoteFromTemplate);
    add("newFolder", "New Folder", Cmd | Ctl | Qt::Key_N, Events::newFolder);
    add("showProjects", "Open Project…", Cmd | Qt::Key_O, Events::showProjects);
    // The id, title and event name are independent strings: this row's id is showInFinder, while
    // it posts openNotesLibrary. Changing the title leaves the other two alone.
    add("showInFinder", "Show Project Library in File Manager…", Cmd | Opt | Qt::Key_O, Events::openNotesLibrary);

    // File: saving, export and print.
    add("saveDocument", "Save", Cmd | Qt::Key_S, Events::saveDocument);
    add("saveAsTemplate", "Save Current Note as Template…", Cmd | Shift | Qt::Key_S, Events::saveCurrentNoteAsTemplate);
    add("exportPDF", "Export as PDF…", Cmd | Shift | Qt::Key_E, Events::exportCurrentNoteAsPDF);
    add("exportPlainText", "Export as Plain Text…", Cmd | Opt | Qt::Key_E, Events::exportCurrentNoteAsPlainText);
    add("exportMarkdown", "Export as Markdown…", Cmd | Opt | Shift | Qt::Key_E, Events::exportCurrentNoteAsMarkdown);
    add("printDocument", "Print…", Cmd | Qt::Key_P, Events::printCurrentNote);
    add("versionHistory", "Open Version History Folder", Cmd | Opt | Shift | Qt::Key_I, Events::openVersionHistoryFolder);

    // Edit, after the text editing items.
    add("openQuillClipboard", "Open Quill Clipboard", Cmd | Opt | Qt::Key_V, Events::openQuillClipboard);
    add("openBrainMap", "Brain Map…", Cmd | Shift | Qt::Key_B, Events::openBrainMap);
    add("projectSearch", "Project Search", Cmd | Opt | Qt::Key_G, Events::projectSearch);
    // Posts the same event as the row above, with no values to tell them apart, so a listener
    // can't see which of the two was chosen.
    add("findInBinder", "Find & Replace in Binder", Cmd | Shift | Qt::Key_F, Events::projectSearch);
    add("findInNote", "Find & Replace in Note", Cmd | Qt::Key_F, Events::toggleDocumentFind);
    add("insertEditLink", "Insert / Edit Link", Cmd | Qt::Key_K, Events::insertEditLink);
    add("linkSelectionToNote", "Link Selection to Note…", none, Events::linkSelectionToNote);
    add("colorRing", "Color Ring", Cmd | Shift | Qt::Key_K, Events::showColorRing);
    add("bulletRing", "Bullet Ring", Cmd | Shift | Qt::Key_J, Events::showBulletRing);

    // Format, after the text formatting items. Strikethrough goes to the
    // editor's own formatting commands, without a target note.
    add("strikethrough", "Strikethrough", Cmd | Shift | Qt::Key_X, EditorFormatNotifications::strikethrough);
    add("toggleFormattingBar", "Toggle Formatting Toolbar", Cmd | Opt | Qt::Key_T, Events::toggleFormattingBar);
    add("toggleRuler", "Toggle Ruler", Cmd | Qt::Key_R, Events::toggleRuler);
    add("togglePageView", "Toggle Page View", Cmd | Shift | Qt::Key_R, Events::togglePageView);
    add("insertImage", "Insert Image…", Cmd | Shift | Qt::Key_I, Events::insertImage);
    // Key_Return is the main Return key; Qt reports the keypad's Enter as the separate Key_Enter,
    // which this sequence doesn't name.
    add("insertPageBreak", "Insert Page Break", Cmd | Qt::Key_Return, Events::insertPageBreak);
    // The event carries the starting size, 3 rows by 3 columns, as integers under the keys its
    // listener looks up.
    add("insertTable", "Insert Table…", Cmd | Opt | Shift | Qt::Key_T, Events::insertTable,
        {{Events::UserInfoKey::tableRows, 3}, {Events::UserInfoKey::tableCols, 3}});
    add("insertShape", "Insert Shape…", Cmd | Opt | Shift | Qt::Key_8, Events::openShapePicker);

    // View, after the sidebar items.
    add("toggleBinder", "Toggle Left Pane", Cmd | Qt::Key_Backslash, Events::toggleBinder);
    add("toggleInspector", "Toggle Right Pane", Cmd | Opt | Qt::Key_Backslash, Events::toggleInspector);
    add("customizeToolbar", "Customize Toolbar…", none, Events::customizeMainToolbar);
    add("focusBinder", "Jump to Binder", Cmd | Opt | Qt::Key_B, Events::focusBinder);
    add("shareNote", "Share Note…", Cmd | Opt | Qt::Key_S, Events::shareCurrentNote);
    add("iconsAndTitles", "Icons and Titles…", none, Events::openIconsAndTitles);

    // Headings.
    add("heading1", "Heading 1", Cmd | Qt::Key_1, Events::applyHeading1);
    add("heading2", "Heading 2", Cmd | Qt::Key_2, Events::applyHeading2);
    add("heading3", "Heading 3", Cmd | Qt::Key_3, Events::applyHeading3);
    add("heading4", "Heading 4", Cmd | Qt::Key_4, Events::applyHeading4);
    add("heading5", "Heading 5", Cmd | Qt::Key_5, Events::applyHeading5);
    add("heading6", "Heading 6", Cmd | Qt::Key_6, Events::applyHeading6);

    // Transform.
    add("makeUppercase", "Make Uppercase", Cmd | Opt | Qt::Key_U, Events::makeUppercase);
    add("makeLowercase", "Make Lowercase", Cmd | Opt | Qt::Key_L, Events::makeLowercase);
    add("capitalize", "Capitalize", Cmd | Opt | Qt::Key_C, Events::capitalize);

    // Insert ▸ Chart, without key equivalents.
    add("insertBarChart", "Bar", none, Events::insertChart, {{Events::UserInfoKey::chartKind, QStringLiteral("bar")}});
    add("insertLineChart", "Line", none, Events::insertChart, {{Events::UserInfoKey::chartKind, QStringLiteral("line")}});
    add("insertPieChart", "Pie", none, Events::insertChart, {{Events::UserInfoKey::chartKind, QStringLiteral("pie")}});
    add("insertDonutChart", "Donut", none, Events::insertChart,
        {{Events::UserInfoKey::chartKind, QStringLiteral("donut")}});
}

} // namespace AppCommands
