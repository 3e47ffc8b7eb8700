/*
 * Declares the app's preferences in one table and reads them through it. The table is built on
 * first use: buildTable() passes each declaration to Table::add(), which appends it, indexes its
 * position and, for keys the settings window edits, copies it to a second list. The value readers
 * look up the default with entry() and hand it to UserDefaults as the fallback, with the range as
 * well in the bounded case. They must run on the main thread. The table does not change once
 * built, so references and entry pointers stay good for the whole run.
 */
#include "SettingsKeyRegistry.h"

#include "Platform/MainThread.h"
#include "Platform/UserDefaults.h"
#include "State/QuickSettings/QuickSettingsDefaults.h"
#include "Utilities/RichText/ExportManager.h"

#include <QHash>

namespace SettingsKeyRegistry {

namespace {

constexpr Bounds unit{0, 1};

// Holds the full list in declaration order, a copy of the window's part of it, and an index into
// the full list. The index stores positions and not pointers, because declarations may move its
// entries in memory as it grows.
struct Table {
    std::vector<Entry> declarations;
    std::vector<Entry> windowEntries;
    QHash<QString, std::size_t> indexByKey;
    // Declarations after this are bound by views but not edited in the window.
    bool inSettingsWindow = true;

    void flag(const QString &key, bool value) { add(key, ValueType::boolean, value); }
    // Leaving out the bounds means that boundedDoubleValue() reads the number without a range.
    void number(const QString &key, double value, std::optional<Bounds> bounds = std::nullopt)
    {
        add(key, ValueType::number, value, bounds);
    }
    void text(const QString &key, const QString &value) { add(key, ValueType::text, value); }

    // Each component is held to 0…1.
    void color(const QString &prefix, bool enabled, double red, double green, double blue, double alpha)
    {
        // One call declares five keys: the prefix settings.appearance.editor.text gives .enabled,
        // .red, .green, .blue and .alpha beneath it. The enabled argument is the default of the
        // first key alone; the components get their defaults whether it is true or false.
        add(prefix + QStringLiteral(".enabled"), ValueType::boolean, enabled);
        add(prefix + QStringLiteral(".red"), ValueType::number, red, unit);
        add(prefix + QStringLiteral(".green"), ValueType::number, green, unit);
        add(prefix + QStringLiteral(".blue"), ValueType::number, blue, unit);
        add(prefix + QStringLiteral(".alpha"), ValueType::number, alpha, unit);
    }
    void glass(const QString &prefix, bool enabled, double strength)
    {
        // Declares two keys for one prefix, the switch and a strength held to 0…1.
        add(prefix + QStringLiteral(".enabled"), ValueType::boolean, enabled);
        add(prefix + QStringLiteral(".strength"), ValueType::number, strength, unit);
    }
    void add(const QString &key, ValueType type, const QVariant &value, std::optional<Bounds> bounds = std::nullopt)
    {
        // The check vanishes in builds without Qt's assertions. There a repeated key would stand
        // twice in declarations, with the index pointing at the later one.
        Q_ASSERT_X(!indexByKey.contains(key), "SettingsKeyRegistry", "preference declared twice");
        // Must come before the push: the size at this moment is the position the new entry is
        // about to take, 0 for the first key.
        indexByKey.insert(key, declarations.size());
        declarations.push_back({key, type, value, bounds, inSettingsWindow});
        // The window's list gets a copy, so a pointer from entry() does not point into the list
        // that entries() returns.
        if (inSettingsWindow)
            windowEntries.push_back(declarations.back());
    }
};

Table buildTable()
{
    // The order of the calls below is the order in which entries() and declarations() hand out the
    // keys, so moving a line changes what their callers walk through.
    Table t;
    t.text(lastPane, QStringLiteral("Appearance"));
    t.text(launchDestination, QStringLiteral("projects"));
    t.flag(autosaveEnabled, true);
    // A stored delay past an hour is taken as an hour, so no timer overflows.
    t.number(autoSaveSeconds, 1.5, Bounds{0.3, 3600});
    t.flag(binderVisible, true);
    t.flag(binderLocked, false);
    t.flag("settings.binder.tagsVisible", true);
    t.text("settings.binder.sortOrder", QStringLiteral("Custom"));

    t.text("settings.editor.mode", QStringLiteral("Plain Text"));
    t.text("settings.editor.fontFamily", QStringLiteral("Georgia"));
    // The formatting toolbar's range, which holds the settings window's.
    t.number("settings.editor.fontSize", 16, Bounds{8, 96});
    // Declared without bounds, so a stored spacing is read back as it is, even through
    // boundedDoubleValue().
    t.number("settings.editor.lineSpacing", 1.4);
    t.number("settings.editor.bottomDocumentPadding", 220, Bounds{60, 420});
    t.flag("settings.editor.showFormattingToolbar", true);
    t.flag("settings.editor.typewriterModeEnabled", false);
    t.flag("settings.editor.wordCompletionEnabled", true);
    t.flag("settings.editor.focusMode.enabled", false);
    t.text("settings.editor.focusMode.granularity", QStringLiteral("paragraph"));
    // The lower bound is above zero: a stored 0 is read as 0.05 by the bounded reader.
    t.number("settings.editor.focusMode.dimOpacity", 0.3, Bounds{0.05, 1});
    t.flag("settings.editor.smartPaste.enabled", true);
    t.flag("settings.editor.autoBracketing.enabled", true);
    // The heading sizes have defaults but no bounds, unlike the font size above.
    t.number("settings.editor.headingTitle", 34);
    t.number("settings.editor.heading1", 28);
    t.number("settings.editor.heading2", 22);
    t.number("settings.editor.heading3", 18);
    t.number("settings.editor.heading4", 16);
    t.number("settings.editor.heading5", 14);
    t.flag("settings.editor.pageViewEnabled", false);
    t.text("settings.editor.pageSizePreset", QStringLiteral("US Letter"));
    // With these bounds a stored margin of 10 is read as 36 and one of 200 as 144.
    t.number("settings.editor.pageMarginTop", 72, Bounds{36, 144});
    t.number("settings.editor.pageMarginBottom", 72, Bounds{36, 144});
    t.number("settings.editor.pageMarginLeft", 72, Bounds{36, 144});
    t.number("settings.editor.pageMarginRight", 72, Bounds{36, 144});
    t.flag("settings.editor.rulerVisible", false);
    // The export reads these with the same defaults.
    namespace HeaderFooter = ExportManager::HeaderFooterDefaults;
    // Taken from the export's own constants and not typed again, so a change there changes the
    // default here too.
    t.flag("settings.editor.headerEnabled", HeaderFooter::headerEnabled);
    t.flag("settings.editor.footerEnabled", HeaderFooter::footerEnabled);
    t.text("settings.editor.headerText", QString());
    t.text("settings.editor.footerText", QString());
    t.flag("settings.editor.headerIncludePageNumber", false);
    t.flag("settings.editor.footerIncludePageNumber", false);
    t.flag("settings.editor.headerIncludeTitle", HeaderFooter::headerIncludeTitle);
    t.flag("settings.editor.footerIncludeTitle", HeaderFooter::footerIncludeTitle);
    // Header and footer share one constant, so their date switches cannot come to differ by
    // default.
    t.flag("settings.editor.headerIncludeDate", HeaderFooter::includeDate);
    t.flag("settings.editor.footerIncludeDate", HeaderFooter::includeDate);

    // The stem for the color() and glass() calls, which add the part and then the component, as in
    // settings.appearance.editor.text.red. The single declarations spell out their whole key.
    const QString a = QStringLiteral("settings.appearance.");
    t.flag("settings.appearance.quill.enabled", true);
    t.number("settings.appearance.quill.opacity.binder", 0.92, unit);
    t.number("settings.appearance.quill.opacity.editor", 0.92, unit);
    t.number("settings.appearance.quill.opacity.inspector", 0.92, unit);
    t.flag("settings.appearance.quill.binder", true);
    t.flag("settings.appearance.quill.editor", true);
    t.flag("settings.appearance.quill.inspector", true);
    t.flag("settings.appearance.reduceTransparency.respectSystem", true);
    // Worked out once and used for both the binder and the inspector background. As the table is
    // built a single time, this grey stays their default until the app ends.
    const CodableRGBAColor grey = QuickSettingsDefaults::neutralGray();
    t.color(a + QStringLiteral("binder.background"), true, grey.red, grey.green, grey.blue, 1.0);
    t.color(a + QStringLiteral("binder.text"), false, 1.0, 1.0, 1.0, 1.0);
    t.color(a + QStringLiteral("inspector.background"), true, grey.red, grey.green, grey.blue, 1.0);
    // Declared one by one because the backdrop has no .enabled or .alpha key, both of which
    // color() would add.
    t.number("settings.appearance.windowBackdrop.red", 0.14, unit);
    t.number("settings.appearance.windowBackdrop.green", 0.14, unit);
    t.number("settings.appearance.windowBackdrop.blue", 0.17, unit);
    t.flag("settings.appearance.windowBackdrop.useGradient", true);
    t.flag("settings.appearance.shield.enabled", true);
    t.number("settings.appearance.shield.strength", 1.0, unit);
    t.flag("settings.appearance.deskmat.enabled", false);
    t.number("settings.appearance.deskmat.strength", 0.7, unit);
    t.number("settings.appearance.editorPageWidth", 612);
    // This zoom has a range, so a stored 3 is read as 2 by the bounded reader; the rogue editor's
    // zoom below has none.
    t.number("settings.appearance.editor.displayZoom", 1.25, Bounds{0.75, 2});
    t.flag("settings.appearance.rogueEditor.fixedLayoutEnabled", false);
    t.number("settings.appearance.rogueEditor.displayZoom", 1.0);
    t.color(a + QStringLiteral("editor.background"), false, 0.0, 0.0, 0.0, 1.0);
    t.color(a + QStringLiteral("editor.text"), false, 1.0, 1.0, 1.0, 1.0);
    t.color(a + QStringLiteral("editor.cursor"), false, 1.0, 1.0, 1.0, 1.0);
    t.text("settings.appearance.editor.highlightStrength", QStringLiteral("Standard"));
    t.color(a + QStringLiteral("toolbar.background"), false, 0.16, 0.16, 0.18, 0.94);
    t.color(a + QStringLiteral("toolbar.text"), false, 0.95, 0.95, 0.97, 1.0);
    t.color(a + QStringLiteral("chrome.icon"), false, 0.95, 0.95, 0.97, 1.0);
    t.glass(a + QStringLiteral("topToolbar.quill"), true, 0.78);
    t.color(a + QStringLiteral("pagePaper.background"), true, 1.0, 1.0, 1.0, 0.92);
    t.glass(a + QStringLiteral("pagePaper.quill"), true, 0.92);
    t.color(a + QStringLiteral("pageBorder.background"), true, 1.0, 1.0, 1.0, 0.18);
    t.glass(a + QStringLiteral("pageBorder.quill"), true, 0.82);
    t.color(a + QStringLiteral("statusBar.background"), false, 0.16, 0.16, 0.18, 0.74);
    t.glass(a + QStringLiteral("statusBar.quill"), true, 0.8);
    t.color(a + QStringLiteral("editorChrome.text"), false, 1.0, 1.0, 1.0, 1.0);
    t.color(a + QStringLiteral("fmtToolbar.background"), false, 0.16, 0.16, 0.18, 0.74);
    t.glass(a + QStringLiteral("fmtToolbar.quill"), true, 0.92);
    t.color(a + QStringLiteral("binderTopRail.background"), false, 0.16, 0.16, 0.18, 0.74);
    t.glass(a + QStringLiteral("binderTopRail.quill"), true, 0.78);
    t.color(a + QStringLiteral("binderRail.background"), false, 0.16, 0.16, 0.18, 0.74);
    t.glass(a + QStringLiteral("binderRail.quill"), true, 0.78);
    t.color(a + QStringLiteral("inspectorTopRail.background"), false, 0.16, 0.16, 0.18, 0.74);
    t.glass(a + QStringLiteral("inspectorTopRail.quill"), true, 0.78);
    t.color(a + QStringLiteral("inspectorRail.background"), false, 0.16, 0.16, 0.18, 0.74);
    t.glass(a + QStringLiteral("inspectorRail.quill"), true, 0.78);
    t.text("settings.appearance.export.pageMode", QStringLiteral("whitePage"));
    t.color(a + QStringLiteral("brainMap.background"), false, 0.0, 0.0, 0.0, 0.45);
    t.glass(a + QStringLiteral("brainMap.quill"), true, 1.0);

    // add() looks at this switch for each key, so its place matters: a key declared above this
    // line is in both lists, one below it is missing from entries(). The index covers both kinds.
    t.inSettingsWindow = false;
    t.flag(inspectorVisible, true);
    t.flag(binderHiddenForRoom, false);
    t.flag(inspectorHiddenForRoom, false);
    t.flag(editorLocked, false);
    t.flag(inspectorLocked, false);
    t.flag("settings.inspector.documentTagsExpanded", true);
    t.flag("settings.inspector.documentTagLibraryExpanded", false);
    t.flag(confirmBeforeOpeningProject, true);
    return t;
}

const Table &table()
{
    // A local static is initialised once, even when several threads arrive together, and whichever
    // function of the registry is called first pays for the building.
    static const Table built = buildTable();
    return built;
}

} // namespace

const std::vector<Entry> &entries()
{
    return table().windowEntries;
}

const std::vector<Entry> &declarations()
{
    return table().declarations;
}

const Entry *entry(const QString &key)
{
    const Table &t = table();
    const auto found = t.indexByKey.constFind(key);
    // The stored value is a position in declarations. The pointer stays valid because nothing is
    // added after buildTable() returns.
    return found == t.indexByKey.constEnd() ? nullptr : &t.declarations[*found];
}

QVariant defaultValue(const QString &key)
{
    const Entry *found = entry(key);
    // An invalid QVariant converts to false, 0.0 or an empty string, which is how an undeclared
    // key gets its fallback in the readers below.
    return found ? found->defaultValue : QVariant();
}

bool boolValue(const QString &key)
{
    assertMainThread();
    // The declared type is not checked: QVariant converts the default to whatever is asked for.
    // Read a key with the function for its type, or the fallback may mean nothing, as when a font
    // name becomes 0.
    return UserDefaults::standard().boolValue(key, defaultValue(key).toBool());
}

double doubleValue(const QString &key)
{
    assertMainThread();
    // Bounds are not applied here, even for a key that has them. With a font size of 200 stored,
    // this gives 200 and boundedDoubleValue() gives 96.
    return UserDefaults::standard().doubleValue(key, defaultValue(key).toDouble());
}

QString stringValue(const QString &key)
{
    assertMainThread();
    return UserDefaults::standard().stringValue(key, defaultValue(key).toString());
}

double boundedDoubleValue(const QString &key)
{
    assertMainThread();
    // One lookup serves both the default and the range, and an undeclared key gets 0.0 just as in
    // doubleValue().
    const Entry *found = entry(key);
    const double fallback = found ? found->defaultValue.toDouble() : 0.0;
    // For the autosave delay, a stored 7200 comes back as 3600 and 0.1 as 0.3.
    if (found && found->bounds)
        return UserDefaults::standard().boundedDouble(key, fallback, found->bounds->lo, found->bounds->hi);
    return UserDefaults::standard().doubleValue(key, fallback);
}

} // namespace SettingsKeyRegistry
