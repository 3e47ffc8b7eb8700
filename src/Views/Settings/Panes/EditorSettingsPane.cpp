/*
 * Builds the editor page as one vertical stack of sections. Each builder function creates its
 * section through section(), which appends it to the page, and then fills it with rows that are
 * given a settings key instead of a value. Rows that make sense only while a switch is on are
 * bound to that switch's key by addDependentRow. The page needs its layout before the first
 * builder runs, and the order of the calls in build is the order on screen.
 */
#include "EditorSettingsPane.h"

#include "BulletLibrarySettingsSection.h"
#include "ColorRingPaletteSettingsSection.h"
#include "Views/Settings/SettingsBinding.h"
#include "Views/Settings/SettingsRows.h"
#include "Views/Settings/SettingsSearchIndex.h"
#include "Views/Settings/SettingsSection.h"

#include "State/Settings/SettingsKeyRegistry.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace EditorSettingsPane {

namespace {

using SettingsRows::SliderDisplay;

// These keys are named once because several places must agree on them: the row that edits the
// setting and the rows or caption that follow it. With two different spellings, the followers
// would no longer react to the switch.
const QString editorModeKey = QStringLiteral("settings.editor.mode");
const QString pageViewKey = QStringLiteral("settings.editor.pageViewEnabled");
const QString focusModeKey = QStringLiteral("settings.editor.focusMode.enabled");
const QString headerKey = QStringLiteral("settings.editor.headerEnabled");
const QString footerKey = QStringLiteral("settings.editor.footerEnabled");

// Completes a key from its last part: key("fontSize") gives "settings.editor.fontSize". Keys with
// another prefix are written out in full where they are used.
QString key(const char *name)
{
    return QStringLiteral("settings.editor.") + QLatin1String(name);
}

// Present only while `switchKey` is on; the row's own value is left alone.
void showWhile(QWidget *row, const QString &switchKey)
{
    // Bound to the stored setting and not to the switch's widget, so the two rows need not know
    // each other. The callback holds its own copy of the key, since it runs after this call has
    // returned.
    SettingsBinding::follow(row, {switchKey}, [row, switchKey] {
        row->setVisible(SettingsKeyRegistry::boolValue(switchKey));
    });
}

// Requires a page that already has a layout, since page->layout() is used unchecked. Adding the
// section to that layout leaves the page owning it, so callers use the returned pointer only to
// add rows or change the caption.
SettingsSection *section(QWidget *page, const QString &title, const QString &anchor, const QString &caption)
{
    auto *section = new SettingsSection(title, anchor, page);
    section->setFooter(caption);
    page->layout()->addWidget(section);
    return section;
}

// The row goes into the section before its visibility is bound. In Qt, a widget made visible while
// it has no parent opens as a window of its own.
void addDependentRow(SettingsSection *section, QWidget *row, const QString &switchKey)
{
    section->addRow(row);
    showWhile(row, switchKey);
}

void writingDefaults(QWidget *page)
{
    // The caption starts empty because it depends on the stored mode; the binding below supplies
    // it.
    SettingsSection *defaults = section(page, QStringLiteral("Writing Defaults"), SettingsAnchors::editorBody, {});
    // Tied to the mode's key, so choosing another mode in the row below also changes the text
    // under the section.
    SettingsBinding::follow(defaults, {editorModeKey}, [defaults] {
        defaults->setFooter(writingDefaultsCaption(SettingsKeyRegistry::stringValue(editorModeKey)));
    });
    // writingDefaultsCaption compares the stored mode with "Rich Text" and "Markdown" letter for
    // letter, so a mode renamed here has to be renamed there as well.
    defaults->addRow(SettingsRows::segmentedRow(QStringLiteral("Default mode"), editorModeKey,
                                                {QStringLiteral("Rich Text"), QStringLiteral("Plain Text"),
                                                 QStringLiteral("Markdown")}));
    defaults->addRow(SettingsRows::fontPickerRow(QStringLiteral("Default font"), key("fontFamily")));
    defaults->addRow(SettingsRows::stepperRow(QStringLiteral("Body size"), key("fontSize"), 12, 28));
    defaults->addRow(SettingsRows::sliderRow(QStringLiteral("Line height"), key("lineSpacing"), 1.0, 2.0, {},
                                             SliderDisplay::twoDecimals));
}

// The rows come from a table, and their labels are counted up along the way, so a label depends on
// an entry's position and not on its key.
void headingSizes(QWidget *page)
{
    SettingsSection *headings = section(page, QStringLiteral("Heading sizes"), SettingsAnchors::editorHeadings,
                                        QStringLiteral("Configure the font size for each heading level. Heading 1 is "
                                                       "the largest, Heading 6 the smallest."));
    // Level n reads the key numbered n − 1; level 1 reads "headingTitle".
    struct Level {
        // Only the last part of the key; the loop completes it with key().
        const char *key;
        double min;
        double max;
    };
    // Keep the entries in this order. The third one, "heading2" with 16 to 36, is labelled
    // "Heading 3"; moving it would put another label on the same stored value. Both limits fall
    // from level to level, though neighbouring ranges overlap, so the steppers themselves do not
    // force a smaller heading to stay smaller.
    const Level levels[] = {{"headingTitle", 20, 48}, {"heading1", 18, 40}, {"heading2", 16, 36},
                            {"heading3", 14, 32},     {"heading4", 12, 28}, {"heading5", 10, 24}};
    int number = 1;
    for (const Level &level : levels)
        headings->addRow(SettingsRows::stepperRow(QStringLiteral("Heading %1").arg(number++), key(level.key), level.min,
                                                  level.max));
}

void pageLayout(QWidget *page)
{
    SettingsSection *layout = section(page, QStringLiteral("Page Layout"), SettingsAnchors::editorLayout,
                                      QStringLiteral("Controls page simulation, margins, preserved editor width, and "
                                                     "visual zoom. Zoom is visual only and does not change saved wrapping."));
    layout->addRow(SettingsRows::toggle(QStringLiteral("Page view"), pageViewKey));
    // Each pair holds the text shown and then the value stored, so the measurements in the text
    // can be reworded without affecting saved settings. The value on the right must stay as it is,
    // or stored choices no longer match an entry.
    addDependentRow(layout,
                    SettingsRows::menuPickerRow(QStringLiteral("Paper size"), key("pageSizePreset"),
                                                {{QStringLiteral("US Letter (8.5 × 11″)"), QStringLiteral("US Letter")},
                                                 {QStringLiteral("A4 (210 × 297 mm)"), QStringLiteral("A4")},
                                                 {QStringLiteral("US Legal (8.5 × 14″)"), QStringLiteral("US Legal")},
                                                 {QStringLiteral("A5 (148 × 210 mm)"), QStringLiteral("A5")}}),
                    pageViewKey);
    // Title and last key part of each margin. The four rows share one range, 36 to 144 pt, which
    // is half an inch to two inches at 72 pt to the inch.
    const std::pair<const char *, const char *> margins[] = {{"Left margin", "pageMarginLeft"},
                                                             {"Right margin", "pageMarginRight"},
                                                             {"Top margin", "pageMarginTop"},
                                                             {"Bottom margin", "pageMarginBottom"}};
    for (const auto &margin : margins)
        addDependentRow(layout,
                        SettingsRows::sliderRow(QString::fromLatin1(margin.first), key(margin.second), 36, 144,
                                                QStringLiteral("pt"), SliderDisplay::wholeNumber),
                        pageViewKey);
    // Added as an ordinary row, so it remains visible while page view is off, unlike the paper
    // size and the margins above.
    layout->addRow(SettingsRows::toggle(QStringLiteral("Show ruler"), key("rulerVisible")));
    layout->addRow(SettingsRows::divider());
    // From here on the keys begin with "settings.appearance.", so they are spelled out; key()
    // would put them under the editor prefix.
    layout->addRow(SettingsRows::sliderRow(QStringLiteral("Main editor page width"),
                                           QStringLiteral("settings.appearance.editorPageWidth"), 480, 728,
                                           QStringLiteral("pt"), SliderDisplay::wholeNumber));
    // The range is a factor and not a percentage: 0.75 to 1.75 stands for 75% to 175%.
    layout->addRow(SettingsRows::sliderRow(QStringLiteral("Main editor zoom"),
                                           QStringLiteral("settings.appearance.editor.displayZoom"), 0.75, 1.75,
                                           QStringLiteral("%"), SliderDisplay::percentage));
    // The zoom row that follows does not depend on this switch and stays visible whichever way it
    // is set.
    layout->addRow(SettingsRows::toggle(QStringLiteral("Rogue fixed page layout"),
                                        QStringLiteral("settings.appearance.rogueEditor.fixedLayoutEnabled")));
    layout->addRow(SettingsRows::sliderRow(QStringLiteral("Doduz arazuz zoom"),
                                           QStringLiteral("settings.appearance.rogueEditor.displayZoom"), 0.75, 1.75,
                                           QStringLiteral("%"), SliderDisplay::percentage));
}

void writingAssistance(QWidget *page)
{
    SettingsSection *assistance = section(page, QStringLiteral("Writing Assistance"),
                                          SettingsAnchors::editorAssistance,
                                          QStringLiteral("Controls typing behavior, context-menu writing helpers, focus "
                                                         "mode, and the Rich Text toolbar."));
    assistance->addRow(SettingsRows::toggle(QStringLiteral("Show formatting toolbar"), key("showFormattingToolbar")));
    assistance->addRow(SettingsRows::toggle(QStringLiteral("Typewriter mode"), key("typewriterModeEnabled")));
    assistance->addRow(SettingsRows::toggle(QStringLiteral("Word completion suggestions"), key("wordCompletionEnabled")));
    assistance->addRow(SettingsRows::toggle(QStringLiteral("Smart paste rich text"), key("smartPaste.enabled")));
    assistance->addRow(SettingsRows::toggle(QStringLiteral("Auto-pair brackets and quotes"), key("autoBracketing.enabled")));
    // Uses the shared constant because the two rows below follow the same key.
    assistance->addRow(SettingsRows::toggle(QStringLiteral("Focus mode"), focusModeKey));
    // The stored values are the lower-case words on the right; the capitalized ones are only
    // shown.
    addDependentRow(assistance,
                    SettingsRows::menuPickerRow(QStringLiteral("Focus range"), key("focusMode.granularity"),
                                                {{QStringLiteral("Paragraph"), QStringLiteral("paragraph")},
                                                 {QStringLiteral("Sentence"), QStringLiteral("sentence")}}),
                    focusModeKey);
    // The lower limit of 0.05 keeps the slider from making dimmed text fully transparent; the
    // upper limit of 1.0 means no dimming at all.
    addDependentRow(assistance,
                    SettingsRows::sliderRow(QStringLiteral("Dimmed text opacity"), key("focusMode.dimOpacity"), 0.05, 1.0,
                                            QStringLiteral("%"), SliderDisplay::percentage),
                    focusModeKey);
    // Not tied to focus mode, so it stays in place when the two rows above are hidden.
    assistance->addRow(SettingsRows::sliderRow(QStringLiteral("End-of-document padding"), key("bottomDocumentPadding"), 60,
                                               420, QStringLiteral("pt"), SliderDisplay::wholeNumber));
}

void headersAndFooters(QWidget *page)
{
    SettingsSection *headers = section(page, QStringLiteral("Export Headers & Footers"),
                                       SettingsAnchors::editorHeaders,
                                       QStringLiteral("Headers and footers appear in PDF export and print output only, "
                                                      "not in the editor."));
    // Describes what differs between header and footer, so that one loop can build both groups
    // with the same rows in the same order.
    struct Part {
        const char *title;
        // Refers to one of the key constants at the top of the namespace, which outlive this
        // table.
        const QString &switchKey;
        const char *includeTitle;
        const char *includeDate;
        const char *text;
        const char *textTitle;
    };
    const Part parts[] = {
        {"Header (print/export)", headerKey, "headerIncludeTitle", "headerIncludeDate", "headerText", "Custom header text"},
        {"Footer (print/export)", footerKey, "footerIncludeTitle", "footerIncludeDate", "footerText", "Custom footer text"},
    };
    // The switch itself is always visible, and the three rows after it follow only their own
    // part's key. Turning the header off hides its title, date and text rows and leaves those of
    // the footer alone.
    for (const Part &part : parts) {
        headers->addRow(SettingsRows::toggle(QString::fromUtf8(part.title), part.switchKey));
        addDependentRow(headers, SettingsRows::toggle(QStringLiteral("Include document title"), key(part.includeTitle)),
                        part.switchKey);
        addDependentRow(headers, SettingsRows::toggle(QStringLiteral("Include date"), key(part.includeDate)), part.switchKey);
        addDependentRow(headers, SettingsRows::textRow(QString::fromLatin1(part.textTitle), key(part.text)), part.switchKey);
    }
}

void rings(QWidget *page)
{
    SettingsSection *colorRing = section(page, QStringLiteral("Color Ring"), SettingsAnchors::editorColorRing,
                                         QStringLiteral("The Color Ring (Ctrl+Shift+K) gives keyboard-first access to a 12-color "
                                                        "palette arranged in two rows."));
    // Six wells in each of two rows make the 12 colours named in the caption. The default palette
    // is only a starting value, because the section loads the stored one when it is shown.
    colorRing->addRow(new ColorRingPaletteSettingsSection(6, ColorRingPalette::defaultPalette()));
    colorRing->addRow(SettingsRows::colorRingCloseOnSelectionToggle());

    SettingsSection *bulletRing = section(
        page, QStringLiteral("Bullet Ring"), SettingsAnchors::editorBullets,
        QStringLiteral("Create custom bullets using any character or emoji. Open the Character Viewer "
                       "(Icons and Titles) or the desktop's emoji picker to pick characters. Text character bullets can have a "
                       "custom color that applies only to the bullet marker. The first 12 bullets appear in the Bullet "
                       "Ring (Ctrl+Shift+J), a keyboard-first HUD for rapid bullet selection. Drag to reorder bullets and "
                       "control which ones appear in the ring."));
    // Built without a library argument, so it edits the application's shared library.
    bulletRing->addRow(new BulletLibrarySettingsSection);
    bulletRing->addRow(SettingsRows::bulletRingCloseOnSelectionToggle());
}

} // namespace

// The comparison is exact and case-sensitive. Any other value, an empty string or "markdown"
// included, gets the Plain Text caption.
QString writingDefaultsCaption(const QString &mode)
{
    if (mode == QLatin1String("Rich Text"))
        return QStringLiteral("Rich Text supports bold, italic, colors, alignment, and other formatting. New notes will "
                              "open in Rich Text mode.");
    if (mode == QLatin1String("Markdown"))
        return QStringLiteral("Markdown uses lightweight syntax (# headings, **bold**, *italic*) with live highlighting. "
                              "New notes will open in Markdown mode.");
    return QStringLiteral("Plain Text stores content without formatting. New notes will open in Plain Text mode.");
}

// Returns a page without a parent, so the caller has to place or delete it. The stores are not
// used here, since the rows work on settings keys.
QWidget *build(const SettingsPaneStores &)
{
    auto *page = new QWidget;
    // Must come before the builder calls, because section() appends to this layout.
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    writingDefaults(page);
    headingSizes(page);
    pageLayout(page);
    writingAssistance(page);
    headersAndFooters(page);
    rings(page);
    // Takes up the spare height, so the sections keep together at the top of a tall window.
    layout->addStretch(1);
    return page;
}

} // namespace EditorSettingsPane
