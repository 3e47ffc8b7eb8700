/*
 * Builds the themes that ship with the application from compact tables of hexadecimal colours.
 * all() calls one function per theme, each passing a BundleSpec to build(), which turns both
 * colour lists into palettes and each palette into a complete AppearanceTheme. The IDs and dates
 * are constants, so repeated calls describe the same themes and the library can recognise them by
 * ID. The colour lists are positional: their order must match the members of Palette.
 */
#include "BundledAppearanceThemes.h"

#include <QTimeZone>

// For example, "#1A73E8" becomes the number 0x1A73E8; its bytes 26, 115 and 232 divided by 255
// give about 0.102, 0.451 and 0.910. Short forms are not expanded: "#FFF" is read as 0x000FFF,
// which gives red 0, green 15/255 and blue 1.
AppearanceThemeRGB::AppearanceThemeRGB(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char('#'))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char('#'))
        --end;
    while (begin < end && text.at(begin).isSpace())
        ++begin;
    // Unsigned and wrapping, so any number of digits is safe; only the low
    // 24 bits are used.
    quint64 number = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = text.at(i).unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        // The first other character ends the number; the digits read so far still count.
        if (digit < 0)
            break;
        // Each digit shifts the earlier ones up by four bits. With eight digits the first two fall
        // outside the 24 bits used, so the last six decide the colour.
        number = (number << 4) | quint64(digit);
    }
    red = double((number >> 16) & 0xFF) / 255.0;
    green = double((number >> 8) & 0xFF) / 255.0;
    blue = double(number & 0xFF) / 255.0;
}

namespace BundledAppearanceThemes {

namespace {

// The member order is the order of the hexadecimal lists below. Moving a member means moving the
// entry in each list too, as the compiler cannot notice a swap of two colours.
struct Palette {
    AppearanceThemeRGB cursor, editorBackground, windowBackdrop, binderBackground, inspectorBackground, pagePaper,
        toolbarBackground, toolbarText, editorChromeText, binderText, editorText, binderRail, inspectorRail, pageBorder,
        formattingToolbar, statusBar;
};

// Entry 0 is the cursor and entry 15 the status bar; entry 7, for instance, becomes toolbarText. A
// list with more than 16 entries does not compile, but a shorter one does, so count them when
// editing.
Palette palette(const std::array<const char *, 16> &hex)
{
    const auto c = [&hex](int i) { return AppearanceThemeRGB(QLatin1String(hex[std::size_t(i)])); };
    return Palette{c(0), c(1), c(2), c(3), c(4), c(5), c(6), c(7), c(8), c(9), c(10), c(11), c(12), c(13), c(14), c(15)};
}

// Sets one colour group: enabled, opaque, the palette's components.
#define QUILL_SET_GROUP(theme, prefix, rgb)  \
    theme.prefix##Enabled = true;            \
    theme.prefix##Red = (rgb).red;           \
    theme.prefix##Green = (rgb).green;       \
    theme.prefix##Blue = (rgb).blue;         \
    theme.prefix##Alpha = 1.0;

// Pastes the prefix onto the field names, so a wrong prefix fails to compile. It expands to two
// separate statements and must not be the body of an if without braces.
#define QUILL_GLASS_OFF(theme, prefix) \
    theme.prefix##QuillEnabled = false; \
    theme.prefix##QuillStrength = 1.0;

// Spreads 16 colours over more groups than that: the window backdrop also fills the brain map, the
// toolbar text also colours the chrome icons, and each rail colour serves both the rail and its
// top rail. The window backdrop is set by its three components alone, without the macro.
AppearanceTheme bundledWorkspaceTheme(const QString &id, const QString &name, const QDateTime &createdAt,
                                      const Palette &p)
{
    // A field not assigned below keeps the default that AppearanceTheme gives it.
    AppearanceTheme t;
    t.id = QUuid::fromString(id);
    t.name = name;
    t.createdAt = createdAt;

    QUILL_SET_GROUP(t, editorCursorColor, p.cursor)
    QUILL_SET_GROUP(t, editorBackground, p.editorBackground)
    t.windowBackdropRed = p.windowBackdrop.red;
    t.windowBackdropGreen = p.windowBackdrop.green;
    t.windowBackdropBlue = p.windowBackdrop.blue;
    QUILL_SET_GROUP(t, brainMapBackground, p.windowBackdrop)
    QUILL_SET_GROUP(t, binderBackground, p.binderBackground)
    QUILL_SET_GROUP(t, inspectorBackground, p.inspectorBackground)
    QUILL_SET_GROUP(t, pagePaperBackground, p.pagePaper)
    QUILL_SET_GROUP(t, toolbarBackground, p.toolbarBackground)
    QUILL_SET_GROUP(t, toolbarText, p.toolbarText)
    QUILL_SET_GROUP(t, chromeIconColor, p.toolbarText)
    QUILL_SET_GROUP(t, editorChromeText, p.editorChromeText)
    QUILL_SET_GROUP(t, binderText, p.binderText)
    QUILL_SET_GROUP(t, editorText, p.editorText)
    QUILL_SET_GROUP(t, binderTopRailBackground, p.binderRail)
    QUILL_SET_GROUP(t, binderRailBackground, p.binderRail)
    QUILL_SET_GROUP(t, inspectorTopRailBackground, p.inspectorRail)
    QUILL_SET_GROUP(t, inspectorRailBackground, p.inspectorRail)
    QUILL_SET_GROUP(t, pageBorderBackground, p.pageBorder)
    QUILL_SET_GROUP(t, fmtToolbarBackground, p.formattingToolbar)
    QUILL_SET_GROUP(t, statusBarBackground, p.statusBar)

    t.quillGlassEnabled = true;
    // The general switch above is on while the binder, editor and inspector switches are off, and
    // the macro calls below turn off the remaining areas one by one.
    t.quillGlassBinder = t.quillGlassEditor = t.quillGlassInspector = false;
    t.quillGlassOpacityBinder = t.quillGlassOpacityEditor = t.quillGlassOpacityInspector = 1.0;
    t.shieldEnabled = false;
    t.shieldStrength = 1.0;
    t.deskMatEnabled = false;
    t.deskMatStrength = 0.7;
    t.windowBackdropGradient = false;
    QUILL_GLASS_OFF(t, pagePaper)
    QUILL_GLASS_OFF(t, pageBorder)
    QUILL_GLASS_OFF(t, statusBar)
    QUILL_GLASS_OFF(t, fmtToolbar)
    QUILL_GLASS_OFF(t, binderTopRail)
    QUILL_GLASS_OFF(t, binderRail)
    QUILL_GLASS_OFF(t, inspectorTopRail)
    QUILL_GLASS_OFF(t, inspectorRail)
    QUILL_GLASS_OFF(t, topToolbarBand)
    QUILL_GLASS_OFF(t, brainMap)
    t.editorHighlightStrength = QStringLiteral("Standard");
    t.exportPageMode = QStringLiteral("appPageColor");
    return t;
}

#undef QUILL_SET_GROUP
#undef QUILL_GLASS_OFF

// Filled by position in the functions below, so the order of the fields matters: several
// neighbours are strings and could be swapped unnoticed.
struct BundleSpec {
    QString id, name;
    qint64 epochSeconds;
    QString lightID, lightName, darkID, darkName;
    std::array<const char *, 16> lightHex, darkHex;
};

AppearanceThemeBundle build(const BundleSpec &s)
{
    // UTC is given explicitly so that the date does not depend on the time zone of the machine.
    const QDateTime date = QDateTime::fromSecsSinceEpoch(s.epochSeconds, QTimeZone::utc());
    AppearanceThemeBundle bundle;
    // QUuid::fromString() gives a null ID for malformed text instead of failing, so a typing error
    // in an ID would go unnoticed here.
    bundle.id = QUuid::fromString(s.id);
    bundle.name = s.name;
    bundle.createdAt = date;
    bundle.updatedAt = date;
    bundle.light = bundledWorkspaceTheme(s.lightID, s.lightName, date, palette(s.lightHex));
    bundle.dark = bundledWorkspaceTheme(s.darkID, s.darkName, date, palette(s.darkHex));
    return bundle;
}

} // namespace

// The bundle ID is how the library finds this theme again after the user renames it. Both variants
// bear the bundle's name.
AppearanceThemeBundle googleWorkspace()
{
    return build({googleWorkspaceBundleID, QStringLiteral("Google Workspace"), 1775779200,
                  QStringLiteral("D6E093D8-C893-4D46-8C3D-8347F6C83048"), QStringLiteral("Google Workspace"),
                  QStringLiteral("0CB0BAF2-113A-49FC-9C47-87CE07089A83"), QStringLiteral("Google Workspace"),
                  {"#1A73E8", "#FFFFFF", "#F8F9FA", "#F1F3F4", "#F8F9FA", "#FFFFFF", "#E8EAED", "#202124", "#202124",
                   "#202124", "#202124", "#EA4335", "#34A853", "#DADCE0", "#FBBC04", "#34A853"},
                  {"#8AB4F8", "#0F0F1A", "#0A0A14", "#1A1A2E", "#141428", "#111120", "#1E1E34", "#F0F0F5", "#F0F0F5",
                   "#F0F0F5", "#E8EAED", "#F28B82", "#81C995", "#2A2A44", "#FDD663", "#81C995"}});
}

// Here the variants have names of their own, ending in "Light" and "Dark". The library applies the
// dark variant as the default look in a fresh store.
AppearanceThemeBundle quillsteadSignature()
{
    return build({quillsteadSignatureBundleID, QStringLiteral("Quillstead Signature"), 1777420800,
                  QStringLiteral("AC97DB2D-8867-45F1-A24C-7224282AB883"), QStringLiteral("Quillstead Signature Light"),
                  QStringLiteral("25C5A7DD-F020-412F-AEAE-4D3E6FDE8D4B"), QStringLiteral("Quillstead Signature Dark"),
                  {"#0098B8", "#FFFFFF", "#EAF0F4", "#F4F8FA", "#F4F8FA", "#FFFFFF", "#F4F8FA", "#2A2A3C", "#6E6E82",
                   "#2A2A3C", "#1A1A2E", "#EAF0F4", "#EAF0F4", "#D8E0E8", "#FFFFFF", "#EAF0F4"},
                  {"#00D4FF", "#0D1117", "#07070C", "#0A0E16", "#0A0E16", "#0D1117", "#0A0E16", "#D0D0DD", "#8A8A9A",
                   "#D0D0DD", "#E6EDF3", "#07070C", "#07070C", "#1E1E2E", "#0D1117", "#07070C"}});
}

// Pairs each theme with the key that marks it as installed. The library also uses that key to tell
// which entry is the signature theme, so the pairs must stay matched.
std::array<Bundled, 2> all()
{
    return {Bundled{googleWorkspace(), googleWorkspaceInstalledKey},
            Bundled{quillsteadSignature(), quillsteadSignatureInstalledKey}};
}

} // namespace BundledAppearanceThemes
