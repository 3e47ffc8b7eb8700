/*
 * Builds the Appearance page as a column of sections whose rows are bound to keys under one common
 * prefix. build() makes the page and calls one builder per section; a builder hands its rows their
 * keys, so the values live in the user defaults and not in the page. Rows that depend on a switch,
 * and the Global Look footer, follow that switch's key through SettingsBinding. The reset
 * functions hold no widget pointers: they change stored values and leave it to the bindings to
 * bring the controls up to date.
 */
#include "AppearanceSettingsPane.h"

#include "AppearanceThemeSectionContent.h"
#include "Views/Settings/SettingsBinding.h"
#include "Views/Settings/SettingsPaneRegistry.h"
#include "Views/Settings/SettingsRows.h"
#include "Views/Settings/SettingsSearchIndex.h"
#include "Views/Settings/SettingsSection.h"

#include "Platform/SemanticFont.h"
#include "Platform/UserDefaults.h"
#include "State/Appearance/AppearanceThemeLibrary.h"
#include "State/Settings/SettingsKeyRegistry.h"
#include "Utilities/Formatting/EditorHighlightStrength.h"
#include "Views/Window/DeskMatConfigurator.h"
#include "Views/Window/DesktopCompositorMonitor.h"

#include <QCheckBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace AppearanceSettingsPane {

namespace {

// Common start of the keys this page binds or resets. ThemeStudioSectionContent spells the same
// prefix out in full for paper, font and cursor, so a change here alone would part the two.
const QString a = QStringLiteral("settings.appearance.");

// Turns a short suffix into a full key: "shield.enabled" gives
// "settings.appearance.shield.enabled". The suffix must be null-terminated Latin-1, since
// QLatin1String reads it as such.
QString key(const char *suffix)
{
    return a + QLatin1String(suffix);
}

// Shown only while a Boolean key is true; hiding never touches the row's value.
QWidget *shownWhile(QWidget *row, const QString &flagKey)
{
    // The lambda runs again after this function has returned, so it copies the row pointer and the
    // key instead of holding references.
    SettingsBinding::follow(row, {flagKey}, [row, flagKey] { row->setVisible(SettingsKeyRegistry::boolValue(flagKey)); });
    return row;
}

// The title doubles as object name and accessible name, so rewording it also changes the name by
// which the button can be looked up.
QPushButton *resetButton(const QString &title, void (*reset)())
{
    auto *button = new QPushButton(title);
    button->setObjectName(title);
    button->setAccessibleName(title);
    SettingsRows::makeDestructive(button);
    // The button is its own context object, so the connection ends with it. The function takes no
    // argument, and Qt drops the checked flag that clicked carries.
    QObject::connect(button, &QPushButton::clicked, button, reset);
    return button;
}

// A disclosure arrow over a container; open state lives with the widget only.
QWidget *disclosureGroup(const QString &title, const QString &objectName, QWidget *content)
{
    auto *group = new QWidget;
    group->setObjectName(objectName);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *arrow = new QToolButton(group);
    // Derived from the group's name: "workspaceBackdrop" gives "workspaceBackdropToggle".
    arrow->setObjectName(objectName + QStringLiteral("Toggle"));
    arrow->setText(title);
    arrow->setAccessibleName(title);
    arrow->setCheckable(true);
    arrow->setChecked(false);
    arrow->setAutoRaise(true);
    arrow->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    arrow->setArrowType(Qt::RightArrow);
    layout->addWidget(arrow);
    // From here the group owns the content and deletes it with itself, so a caller must not delete
    // it or place it elsewhere.
    content->setParent(group);
    // Hidden explicitly to match the unchecked arrow. An explicit hide survives the parent being
    // shown, whereas a child left alone would appear together with the group.
    content->setVisible(false);
    layout->addWidget(content);
    // The arrow's direction and the content's visibility both come from the one checked state,
    // which keeps them in step.
    QObject::connect(arrow, &QToolButton::toggled, content, [arrow, content](bool open) {
        arrow->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        content->setVisible(open);
    });
    return group;
}

// Stacks several rows in one widget, which is the form disclosureGroup takes its content in. The
// layout reparents each row to the box, and the left margin of 12 sets the rows in from the arrow
// above them.
QWidget *column(std::initializer_list<QWidget *> rows)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 0, 0, 0);
    for (QWidget *row : rows)
        layout->addWidget(row);
    return box;
}

// Writes the five keys that make up one optional color. The components are stored even when
// enabled is false, so switching the color on later starts from these values. Nothing is clamped
// here; callers pass components from 0 to 1.
void writeGroup(UserDefaults &defaults, const QString &prefix, bool enabled, double red, double green, double blue,
                double alpha)
{
    defaults.setBool(prefix + QStringLiteral(".enabled"), enabled);
    defaults.setDouble(prefix + QStringLiteral(".red"), red);
    defaults.setDouble(prefix + QStringLiteral(".green"), green);
    defaults.setDouble(prefix + QStringLiteral(".blue"), blue);
    defaults.setDouble(prefix + QStringLiteral(".alpha"), alpha);
}

// The Desktop Shield's switch, and under it why the shield cannot show
// here, kept current as a compositor starts or stops.
QWidget *desktopShieldRow()
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    QCheckBox *toggle = SettingsRows::toggle(QStringLiteral("Desktop Shield"), key("deskmat.enabled"));
    layout->addWidget(toggle);
    auto *reason = new QLabel(box);
    reason->setObjectName(QStringLiteral("deskmatUnavailableReason"));
    reason->setTextFormat(Qt::PlainText);
    reason->setWordWrap(true);
    reason->setFont(SemanticFont::font(SemanticFont::Role::caption));
    reason->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(reason);
    // Works out the reason anew on each run and gives it to both the label and the switch's
    // accessible description, so a screen reader gets it too. An empty reason hides the label and
    // clears the description. The switch itself is not disabled in either case.
    const auto show = [toggle, reason] {
        QString text = DeskMatConfigurator::unavailableReason(DeskMatConfigurator::detectAvailability());
        // Turns a phrase into a sentence: "no compositor found" would become "No compositor
        // found." An empty text is left alone, as the added full stop would make it count as a
        // reason and keep the label visible.
        if (!text.isEmpty())
            text = text.left(1).toUpper() + text.mid(1) + QLatin1Char('.');
        reason->setText(text);
        reason->setVisible(!text.isEmpty());
        toggle->setAccessibleDescription(text);
    };
    // The signal reports later changes only, so show() is also called once below to set the first
    // state. With the label as context, the connection to the shared monitor ends when the row
    // goes.
    QObject::connect(&DesktopCompositorMonitor::shared(), &DesktopCompositorMonitor::runningChanged, reason, show);
    show();
    return box;
}

// Each shield's strength slider sits right under its switch and is hidden while that switch is
// off. The desktop shield has a row builder of its own because it may need to explain why it
// cannot show.
SettingsSection *globalLook(QWidget *page)
{
    auto *section = new SettingsSection(QStringLiteral("Global Look"), SettingsAnchors::appearanceGlobal, page);
    section->addRow(SettingsRows::toggle(QStringLiteral("Master Quill Glass"), key("quill.enabled")));
    section->addRow(SettingsRows::toggle(QStringLiteral("Respect Desktop Reduce Transparency"),
                                         key("reduceTransparency.respectSystem")));
    section->addRow(SettingsRows::toggle(QStringLiteral("Workspace Shield"), key("shield.enabled")));
    section->addRow(shownWhile(SettingsRows::sliderRow(QStringLiteral("Workspace shield strength"), key("shield.strength"),
                                                       0, 1, QStringLiteral("%"), SettingsRows::SliderDisplay::percentage),
                               key("shield.enabled")));
    section->addRow(desktopShieldRow());
    section->addRow(shownWhile(SettingsRows::sliderRow(QStringLiteral("Desktop shield strength"), key("deskmat.strength"),
                                                       0, 1, QStringLiteral("%"), SettingsRows::SliderDisplay::percentage),
                               key("deskmat.enabled")));
    // Backdrop components are shown as plain numbers with two decimals, unlike the percentages of
    // the shield sliders, so a stored 0.14 reads as 0.14 and not as 14%.
    const auto backdrop = [](const QString &title, const char *suffix) {
        return SettingsRows::sliderRow(title, key(suffix), 0, 1, QString(), SettingsRows::SliderDisplay::twoDecimals);
    };
    // Built by hand and not through resetButton, so it goes without the destructive styling the
    // page's other two reset buttons have.
    auto *reset = new QPushButton(QStringLiteral("Reset backdrop"));
    reset->setObjectName(QStringLiteral("Reset backdrop"));
    reset->setAccessibleName(reset->text());
    QObject::connect(reset, &QPushButton::clicked, reset, &resetBackdrop);
    section->addRow(disclosureGroup(QStringLiteral("Workspace Backdrop"), QStringLiteral("workspaceBackdrop"),
                                    column({backdrop(QStringLiteral("Backdrop red"), "windowBackdrop.red"),
                                            backdrop(QStringLiteral("Backdrop green"), "windowBackdrop.green"),
                                            backdrop(QStringLiteral("Backdrop blue"), "windowBackdrop.blue"),
                                            SettingsRows::toggle(QStringLiteral("Subtle gradient"),
                                                                 key("windowBackdrop.useGradient")),
                                            reset})));
    section->addRow(SettingsRows::optionalColorRow(QStringLiteral("Chrome icon color"), key("chrome.icon")));
    // The footer text depends on the master glass switch, so it is set from a follower of that key
    // and nowhere else in this function.
    const QString glassKey = key("quill.enabled");
    SettingsBinding::follow(section, {glassKey}, [section, glassKey] {
        section->setFooter(globalLookCaption(SettingsKeyRegistry::boolValue(glassKey)));
    });
    return section;
}

// The Paper, Font and Cursor rows use the same keys as the rows of the Theme Studio, so both
// places edit one value. The glass strength sliders are not wrapped in shownWhile and stay visible
// while their glass is off.
SettingsSection *documentSurface(QWidget *page)
{
    auto *section = new SettingsSection(QStringLiteral("Document Surface"),
                                        SettingsAnchors::appearanceDocument, page);
    section->addRow(SettingsRows::optionalColorRow(QStringLiteral("Paper"), key("pagePaper.background")));
    section->addRow(SettingsRows::optionalColorRow(QStringLiteral("Font"), key("editor.text")));
    section->addRow(SettingsRows::optionalColorRow(QStringLiteral("Canvas"), key("editor.background")));
    section->addRow(SettingsRows::optionalColorRow(QStringLiteral("Cursor"), key("editor.cursor")));
    // The raw value serves as both halves of each pair, so renaming one changes the menu text and
    // the stored string together. The list follows allCases(), so a new strength appears without a
    // change here.
    QList<std::pair<QString, QString>> strengths;
    for (EditorHighlightStrength strength : EditorHighlightStrengths::allCases())
        strengths.append({EditorHighlightStrengths::rawValue(strength), EditorHighlightStrengths::rawValue(strength)});
    section->addRow(SettingsRows::menuPickerRow(QStringLiteral("Highlight strength"), key("editor.highlightStrength"),
                                                strengths));
    section->addRow(SettingsRows::optionalColorRow(QStringLiteral("Border color"), key("pageBorder.background")));
    section->addRow(SettingsRows::divider());
    section->addRow(SettingsRows::toggle(QStringLiteral("Paper Quill Glass"), key("pagePaper.quill.enabled")));
    section->addRow(SettingsRows::opacitySliderRow(QStringLiteral("Paper glass strength"), key("pagePaper.quill.strength")));
    section->addRow(SettingsRows::toggle(QStringLiteral("Border Quill Glass"), key("pageBorder.quill.enabled")));
    section->addRow(SettingsRows::opacitySliderRow(QStringLiteral("Border glass strength"), key("pageBorder.quill.strength")));
    section->addRow(resetButton(QStringLiteral("Reset Document Surface"), &resetDocumentSurface));
    section->setFooter(QStringLiteral("Controls the writing surface: paper, font, cursor, canvas, highlight, and "
                                      "page-view border."));
    return section;
}

// Glass keys here start with "quill.", as in "quill.binder" and "quill.opacity.binder", while
// colors sit under the pane's own name. Rails and toolbars put ".quill.enabled" and
// ".quill.strength" after the surface's name instead, so railGroup does not fit these panes.
SettingsSection *panes(QWidget *page)
{
    auto *section = new SettingsSection(QStringLiteral("Panes"), SettingsAnchors::appearancePanes, page);
    section->addRow(SettingsRows::toggle(QStringLiteral("Binder Quill Glass"), key("quill.binder")));
    section->addRow(SettingsRows::opacitySliderRow(QStringLiteral("Binder glass strength"), key("quill.opacity.binder")));
    section->addRow(SettingsRows::optionalColorRow(QStringLiteral("Binder background"), key("binder.background")));
    section->addRow(SettingsRows::optionalColorRow(QStringLiteral("Binder font"), key("binder.text")));
    section->addRow(SettingsRows::divider());
    section->addRow(SettingsRows::toggle(QStringLiteral("Inspector Quill Glass"), key("quill.inspector")));
    section->addRow(SettingsRows::opacitySliderRow(QStringLiteral("Inspector glass strength"),
                                                   key("quill.opacity.inspector")));
    section->addRow(SettingsRows::optionalColorRow(QStringLiteral("Inspector background"), key("inspector.background")));
    section->setFooter(QStringLiteral("Matches the binder and inspector quick settings, with binder text color for "
                                      "light or transparent backgrounds."));
    return section;
}

// The text toolbar and the status bar share one text color, "editorChrome.text", but have their
// own glass and background keys. The reset button at the end covers both strips and the shared
// color.
SettingsSection *editorChrome(QWidget *page)
{
    auto *section = new SettingsSection(QStringLiteral("Editor Chrome"), SettingsAnchors::appearanceChrome, page);
    section->addRow(SettingsRows::optionalColorRow(QStringLiteral("Text toolbar/status text"), key("editorChrome.text")));
    section->addRow(SettingsRows::toggle(QStringLiteral("Text toolbar glass"), key("fmtToolbar.quill.enabled")));
    section->addRow(SettingsRows::opacitySliderRow(QStringLiteral("Text toolbar strength"), key("fmtToolbar.quill.strength")));
    section->addRow(SettingsRows::optionalColorRow(QStringLiteral("Text toolbar background"), key("fmtToolbar.background")));
    section->addRow(SettingsRows::divider());
    section->addRow(SettingsRows::toggle(QStringLiteral("Status bar glass"), key("statusBar.quill.enabled")));
    section->addRow(SettingsRows::opacitySliderRow(QStringLiteral("Status bar strength"), key("statusBar.quill.strength")));
    section->addRow(SettingsRows::optionalColorRow(QStringLiteral("Status bar background"), key("statusBar.background")));
    section->addRow(resetButton(QStringLiteral("Reset Text Toolbar Colors"), &resetToolbarColors));
    section->setFooter(QStringLiteral("Controls the Rich Text formatting toolbar and word-count status strip. Main "
                                      "toolbar layout customization lives in Settings > Toolbar."));
    return section;
}

// Builds one rail's rows from its key prefix: "settings.appearance.binderRail" is extended with
// ".quill.enabled", ".quill.strength" and ".background". Two of the row labels read the same in
// each rail, so the heading is also the group's accessible name, to tell them apart.
QWidget *railGroup(const QString &heading, const QString &glassLabel, const QString &prefix)
{
    auto *group = new QWidget;
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(heading, group);
    title->setTextFormat(Qt::PlainText);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    layout->addWidget(SettingsRows::toggle(glassLabel, prefix + QStringLiteral(".quill.enabled")));
    layout->addWidget(SettingsRows::opacitySliderRow(QStringLiteral("Glass strength"), prefix + QStringLiteral(".quill.strength")));
    layout->addWidget(SettingsRows::optionalColorRow(QStringLiteral("Background"), prefix + QStringLiteral(".background")));
    group->setAccessibleName(heading);
    return group;
}

SettingsSection *paneRails(QWidget *page)
{
    auto *section = new SettingsSection(QStringLiteral("Pane Rails"), SettingsAnchors::appearanceRails, page);
    auto *rails = new QWidget;
    auto *layout = new QVBoxLayout(rails);
    layout->setContentsMargins(12, 0, 0, 0);
    // Heading, glass label and key suffix of each rail. The keys of the bottom rails do not say
    // "bottom"; altering them to match the headings would lose touch with values already stored.
    const std::tuple<QString, QString, const char *> table[] = {
        {QStringLiteral("Binder top rail"), QStringLiteral("Binder top rail glass"), "binderTopRail"},
        {QStringLiteral("Binder bottom rail"), QStringLiteral("Binder bottom rail glass"), "binderRail"},
        {QStringLiteral("Inspector top rail"), QStringLiteral("Inspector top rail glass"), "inspectorTopRail"},
        {QStringLiteral("Inspector bottom rail"), QStringLiteral("Inspector bottom rail glass"), "inspectorRail"},
    };
    bool first = true;
    for (const auto &rail : table) {
        // A divider goes before each rail but the first: three dividers for four rails, and none
        // at either end.
        if (!first)
            layout->addWidget(SettingsRows::divider());
        first = false;
        layout->addWidget(railGroup(std::get<0>(rail), std::get<1>(rail), key(std::get<2>(rail))));
    }
    section->addRow(disclosureGroup(QStringLiteral("Show rail overrides"), QStringLiteral("railOverrides"), rails));
    section->setFooter(QStringLiteral("Advanced per-rail controls. Disable glass and set background opacity to 0% for "
                                      "transparent rails while keeping controls visible."));
    return section;
}

SettingsSection *specialtySurfaces(QWidget *page)
{
    auto *section = new SettingsSection(QStringLiteral("Specialty Surfaces"),
                                        SettingsAnchors::appearanceSpecialty, page);
    section->addRow(SettingsRows::toggle(QStringLiteral("Editor Quill Glass"), key("quill.editor")));
    section->addRow(SettingsRows::opacitySliderRow(QStringLiteral("Editor glass strength"), key("quill.opacity.editor")));
    section->addRow(SettingsRows::divider());
    section->addRow(SettingsRows::optionalColorRow(QStringLiteral("Brain Map background"), key("brainMap.background")));
    // Edits the alpha part of the color group that the row above binds, so it is shown only while
    // that group's own ".enabled" key is true.
    section->addRow(shownWhile(SettingsRows::opacitySliderRow(QStringLiteral("Brain Map background opacity"),
                                                              key("brainMap.background.alpha")),
                               key("brainMap.background.enabled")));
    section->addRow(SettingsRows::divider());
    section->addRow(SettingsRows::toggle(QStringLiteral("Quill Glass Background"), key("brainMap.quill.enabled")));
    section->addRow(shownWhile(SettingsRows::opacitySliderRow(QStringLiteral("Brain Map glass opacity"),
                                                              key("brainMap.quill.strength")),
                               key("brainMap.quill.enabled")));
    section->addRow(SettingsRows::divider());
    // In these pairs the menu text and the stored string differ: "White Page" stands for
    // "whitePage". The text may be reworded freely, the stored string may not.
    section->addRow(SettingsRows::menuPickerRow(QStringLiteral("Export page color"), key("export.pageMode"),
                                                {{QStringLiteral("White Page"), QStringLiteral("whitePage")},
                                                 {QStringLiteral("Use App Page Color"), QStringLiteral("appPageColor")}}));
    section->setFooter(QStringLiteral("Less frequently changed surfaces: editor glass, Brain Map background, and "
                                      "export/print page color."));
    return section;
}

} // namespace

// Depends on its argument alone, so the follower in globalLook can call it on each change of the
// switch. The fallback backdrop and the shields are explained only in the text for glass switched
// on.
QString globalLookCaption(bool quillGlassEnabled)
{
    if (!quillGlassEnabled)
        return QStringLiteral("Controls app-wide glass, chrome icon tint, and the window backdrop behind the split view.");
    return QStringLiteral("Controls app-wide glass, shields, chrome icon tint, and the fallback window backdrop used "
                          "when Master Quill Glass is off. Reduce Transparency only makes shared decorative pane/card "
                          "glass more solid when the desktop requests it; it does not disable transparent windows, shields, "
                          "teleprompter transparency, or your custom opacity choices.");
}

// Writes the four keys behind the Workspace Backdrop rows. Blue is set a little above red and
// green, 0.17 against 0.14, which gives a dark gray with a blue cast.
void resetBackdrop()
{
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setDouble(key("windowBackdrop.red"), 0.14);
    defaults.setDouble(key("windowBackdrop.green"), 0.14);
    defaults.setDouble(key("windowBackdrop.blue"), 0.17);
    defaults.setBool(key("windowBackdrop.useGradient"), true);
}

// Handles the editor colors through resetEditorColors, then writes paper and border itself. Both
// come back switched on and white, and differ in opacity: 0.92 for the paper, 0.18 for the border.
void resetDocumentSurface()
{
    SettingsRows::resetEditorColors();
    UserDefaults &defaults = UserDefaults::standard();
    writeGroup(defaults, key("pagePaper.background"), true, 1.0, 1.0, 1.0, 0.92);
    defaults.setBool(key("pagePaper.quill.enabled"), true);
    defaults.setDouble(key("pagePaper.quill.strength"), 0.92);
    writeGroup(defaults, key("pageBorder.background"), true, 1.0, 1.0, 1.0, 0.18);
    defaults.setBool(key("pageBorder.quill.enabled"), true);
    defaults.setDouble(key("pageBorder.quill.strength"), 0.82);
}

// Unlike the paper and border, these colors are written as disabled, yet with full components:
// enabling the toolbar background afterwards starts from 0.16, 0.16, 0.18 at opacity 0.74. Glass
// is switched on for both strips, at 0.92 for the toolbar and 0.8 for the status bar.
void resetToolbarColors()
{
    UserDefaults &defaults = UserDefaults::standard();
    writeGroup(defaults, key("editorChrome.text"), false, 1.0, 1.0, 1.0, 1.0);
    writeGroup(defaults, key("fmtToolbar.background"), false, 0.16, 0.16, 0.18, 0.74);
    defaults.setBool(key("fmtToolbar.quill.enabled"), true);
    defaults.setDouble(key("fmtToolbar.quill.strength"), 0.92);
    writeGroup(defaults, key("statusBar.background"), false, 0.16, 0.16, 0.18, 0.74);
    defaults.setBool(key("statusBar.quill.enabled"), true);
    defaults.setDouble(key("statusBar.quill.strength"), 0.8);
}

// Returns a page without a parent, so the caller has to take ownership. The sections are children
// of the page and go with it. The order of the addWidget calls is the order on screen.
QWidget *build(const SettingsPaneStores &)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    auto *themes = new SettingsSection(QStringLiteral("Theme Studio"), SettingsAnchors::appearanceThemes, page);
    themes->addRow(new ThemeStudioSectionContent(AppearanceThemeLibrary::shared()));
    themes->setFooter(QStringLiteral("Save paired Light and Dark versions of your workspace. Applying a theme uses the "
                                     "selected mode."));
    layout->addWidget(themes);
    layout->addWidget(globalLook(page));
    layout->addWidget(documentSurface(page));
    layout->addWidget(panes(page));
    layout->addWidget(editorChrome(page));
    layout->addWidget(paneRails(page));
    layout->addWidget(specialtySurfaces(page));
    // Takes up spare height below the last section; without it a tall window would spread that
    // height among the sections.
    layout->addStretch(1);
    return page;
}

} // namespace AppearanceSettingsPane
