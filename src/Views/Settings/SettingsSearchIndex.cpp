/*
 * Turns a typed query into a pane and an anchor, using two word tables fixed in the code.
 * firstHit() trims and lower-cases the query, walks the section entries of rowEntries() in order,
 * and only when none matches goes through the panes, testing each title and its tokensByPane()
 * words. The first match ends the search, so table order is the ranking: moving an entry can
 * change where a query leads. Both tables are built on first use and only read after that.
 */
#include "SettingsSearchIndex.h"

#include <array>

namespace SettingsSearchIndex {

namespace {

// Words must be plain ASCII, since fromLatin1() would read a two-byte UTF-8 letter as two
// characters. They must also be lower case, because the query is lower-cased and contains() minds
// case, and never empty, because every query contains the empty string.
QStringList words(std::initializer_list<const char *> list)
{
    QStringList out;
    out.reserve(int(list.size()));
    for (const char *word : list)
        out.append(QString::fromLatin1(word));
    return out;
}

RowEntry row(SettingsPane pane, const QString &anchor, std::initializer_list<const char *> tokens)
{
    return {pane, anchor, words(tokens)};
}

// Either word holds the other as a plain substring.
bool matches(const QStringList &tokens, const QString &query)
{
    // The first test serves a query still being typed: "numb" finds "page number". The second
    // serves a longer one: "fonts" finds "font". It also lets a short token match inside another
    // word, as "red" does in "shared", so a short token widens what its entry catches.
    for (const QString &token : tokens) {
        if (token.contains(query) || query.contains(token))
            return true;
    }
    return false;
}

} // namespace

// Order decides between entries that share a word. "toolbar" stands under editorAssistance,
// appearanceChrome and toolbarMain, and a query for it leads to editorAssistance, the earliest, as
// long as the editor pane is listed. Two entries may carry one anchor, as the appearanceGlobal
// pair does; a hit on either leads to the same place.
const std::vector<RowEntry> &rowEntries()
{
    using P = SettingsPane;
    // Made on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<RowEntry> entries = {
        row(P::general, SettingsAnchors::generalStartup, {"open", "last", "note", "startup", "launch"}),
        row(P::general, SettingsAnchors::generalAutosave, {"autosave", "auto", "save", "delay"}),
        row(P::editor, SettingsAnchors::editorBody,
            {"font", "family", "size", "line", "spacing", "height", "rich", "plain", "markdown", "mode"}),
        row(P::editor, SettingsAnchors::editorHeadings, {"heading", "title", "h1", "h2", "h3", "typography"}),
        row(P::editor, SettingsAnchors::editorLayout,
            {"editor", "width", "column", "narrow", "wide", "zoom", "scale", "page", "rogue", "fixed", "layout"}),
        row(P::editor, SettingsAnchors::editorAssistance,
            {"writing", "assistance", "typewriter", "completion", "smart", "paste", "bracket", "quotes", "focus",
             "toolbar", "padding"}),
        row(P::editor, SettingsAnchors::editorHeaders,
            {"header", "footer", "export", "print", "page number", "date", "title"}),
        row(P::editor, SettingsAnchors::editorColorRing, {"color", "ring", "palette", "swatch"}),
        row(P::editor, SettingsAnchors::editorBullets, {"bullet", "ring", "library", "emoji", "custom"}),
        row(P::appearance, SettingsAnchors::appearanceThemes,
            {"theme", "preset", "save", "load", "appearance", "custom", "light", "dark"}),
        row(P::appearance, SettingsAnchors::appearanceGlobal,
            {"global", "shield", "wallpaper", "protection", "desktop", "workspace", "master", "quill", "glass",
             "accessibility", "reduce transparency", "transparency"}),
        row(P::appearance, SettingsAnchors::appearanceGlobal,
            {"backdrop", "background", "tint", "icon", "icons", "icon color", "chrome", "red", "green", "blue",
             "gradient", "depth", "empty"}),
        row(P::appearance, SettingsAnchors::appearanceDocument,
            {"document", "surface", "paper", "page", "font", "text", "cursor", "highlight", "border", "white", "tint"}),
        row(P::appearance, SettingsAnchors::appearancePanes,
            {"binder", "inspector", "pane", "panel", "font", "background"}),
        row(P::appearance, SettingsAnchors::appearanceChrome,
            {"status", "bar", "word", "count", "formatting", "toolbar", "strip", "top", "main", "band", "icons"}),
        row(P::appearance, SettingsAnchors::appearanceRails,
            {"binder", "inspector", "rail", "top", "bottom", "navigation", "transparent", "launcher"}),
        row(P::appearance, SettingsAnchors::appearanceSpecialty,
            {"quill", "glass", "opacity", "brain", "map", "brainmap", "graph", "network", "nodes", "export", "print",
             "pdf"}),
        row(P::toolbar, SettingsAnchors::toolbarMain,
            {"toolbar", "main", "customize", "customization", "display", "mode", "icons", "text", "space", "flexible",
             "divider", "google", "drive"}),
        row(P::tags, SettingsAnchors::tagsMain,
            {"tag", "label", "color", "add", "alias", "aliases", "sub", "subword", "sub-word", "variation", "tagging",
             "tagged"}),
        row(P::tags, SettingsAnchors::tagsAutotag,
            {"auto", "tag", "automatic", "color", "exception", "detect", "uppercase", "capitalize", "font", "size",
             "delta", "increase", "bold", "italic", "underline", "style"}),
        row(P::shortcuts, SettingsAnchors::shortcutsMain,
            {"shortcut", "keyboard", "record", "jump", "binder", "search", "project", "toggle", "inspector"}),
        row(P::binder, SettingsAnchors::binderBehavior,
            {"show", "hide", "visible", "left", "pane", "sidebar", "lock", "width", "collapse"}),
        row(P::binder, SettingsAnchors::binderList,
            {"sort", "order", "custom", "recent", "oldest", "alphabetical", "created", "tags", "tag section"}),
        row(P::binder, SettingsAnchors::binderIcons, {"icon", "title", "emoji", "custom", "artwork", "symbol", "binder"}),
        row(P::binder, SettingsAnchors::binderDefaults, {"reset", "restore", "defaults", "binder", "navigation"}),
        row(P::integrations, SettingsAnchors::integrationsMain,
            {"google", "drive", "cloud", "import", "export", "privacy", "connected", "account"}),
        row(P::teleprompter, SettingsAnchors::teleprompterMain,
            {"teleprompter", "prompter", "scroll", "speed", "script", "speaking", "reading"}),
    };
    return entries;
}

const QStringList &tokensByPane(SettingsPane pane)
{
    // Sized for nine panes and indexed by the enum's number, so those numbers must lie within 0 to
    // 8. operator[] does no bounds check: a tenth pane needs a larger array as well as its own
    // set() call.
    static const std::array<QStringList, 9> tokens = [] {
        std::array<QStringList, 9> byPane;
        // Fills by position, so the order of the calls below is free; a pane left out would keep
        // an empty list, which matches nothing.
        const auto set = [&byPane](SettingsPane p, std::initializer_list<const char *> list) {
            byPane[std::size_t(p)] = words(list);
        };
        set(SettingsPane::general, {"workspace", "window", "windows", "autosave", "save", "delay", "startup", "launch"});
        set(SettingsPane::editor, {"editor", "writing", "font", "line spacing", "line height", "rich", "plain",
                                   "markdown", "heading", "toolbar", "layout", "zoom", "page width", "rogue"});
        set(SettingsPane::binder, {"binder", "navigation", "sidebar", "left pane", "icons", "titles", "emoji",
                                   "folders", "sort", "tags", "lock"});
        set(SettingsPane::integrations, {"integrations", "google", "drive", "cloud", "import", "export"});
        set(SettingsPane::toolbar, {"toolbar", "main toolbar", "customize", "customization", "icons", "spaces",
                                    "divider", "google drive", "share", "export"});
        set(SettingsPane::appearance,
            {"theme", "accent", "dark", "light", "glass", "opacity", "quill", "background", "backdrop", "window",
             "shield", "wallpaper", "protection", "paper", "border", "status bar", "formatting", "toolbar", "icon",
             "icons", "icon color", "rail", "top rail", "bottom rail", "export", "brain map", "brainmap",
             "accessibility", "reduce transparency", "transparency"});
        set(SettingsPane::tags, {"tags", "automation", "labels", "colors", "aliases", "sub words", "auto tagging"});
        set(SettingsPane::shortcuts, {"shortcuts", "keys", "commands", "keyboard", "hotkey"});
        set(SettingsPane::teleprompter, {"teleprompter", "prompter", "scroll", "reading", "autoscroll", "speech",
                                         "script", "speed", "rehearse", "presentation", "speaking"});
        return byPane;
    }();
    return tokens[std::size_t(pane)];
}

// For example, "  Fonts " becomes "fonts", which contains the "font" of editorBody, so with the
// editor pane listed the hit is that pane and anchor.
std::optional<SettingsSearchHit> firstHit(const QString &query)
{
    // QString::trimmed drops Unicode white space and line breaks alike.
    const QString normalized = query.trimmed().toLower();
    // Has to come before the tables: each token contains the empty string, so a blank query would
    // hit the first listed entry.
    if (normalized.isEmpty())
        return std::nullopt;

    for (const RowEntry &entry : rowEntries()) {
        // Only this entry is passed over; a later one with the same word can still answer.
        if (!SettingsPanes::isListed(entry.pane))
            continue;
        if (matches(entry.tokens, normalized))
            return SettingsSearchHit{entry.pane, entry.anchor};
    }
    // Reached only when no listed section matched, as with "accent", which stands in no entry but
    // among the appearance pane's words. The hit then names the pane's top, not a section.
    for (SettingsPane pane : SettingsPanes::orderedCases()) {
        // The title only ever holds the query, never the other way round.
        if (SettingsPanes::rawValue(pane).toLower().contains(normalized) || matches(tokensByPane(pane), normalized))
            return SettingsSearchHit{pane, SettingsPanes::topAnchor(pane)};
    }
    // SettingsView::search() takes this as a reason to leave the pane and the scroll position
    // alone.
    return std::nullopt;
}

} // namespace SettingsSearchIndex
