/*
 * Lets the user pick, apply, update and save themes, switch between modes, and edit the paper,
 * font and cursor colors in use. The theme library holds the themes, the active theme and the
 * mode, while this widget adds only a selection of its own, which may differ from the active
 * theme. Library signals and selection changes end in refresh(), which rewrites the labels, picker
 * and buttons and then has rebuildRows() replace the theme rows. The color rows go another way:
 * they write to UserDefaults and redraw from a follower of their keys. The block builders must run
 * before the first refresh(), which uses the widgets they create.
 */
#include "AppearanceThemeSectionContent.h"

#include "Views/Settings/SettingsBinding.h"
#include "Views/Settings/SettingsColorWell.h"
#include "Views/Settings/SettingsRows.h"
#include "ThemeStudioCard.h"

#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"
#include "State/Appearance/AppearanceThemeLibrary.h"
#include "State/Settings/SettingsKeyRegistry.h"
#include "Views/Window/LegibleControlStyle.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Widest a theme name may be in the picker, in pixels, before it is cut short with an ellipsis.
constexpr int pickerNameWidth = 260;
// A slider holds whole numbers, so opacity from 0 to 1 is spread over this many steps: 0.735 is
// position 735.
constexpr int alphaPositions = 1000;

// Fixes the format to plain text, because a QLabel left to itself guesses and would render a
// string that looks like markup.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel *captionLabel(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() - 1);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// Joins a group's prefix and one part of it: "settings.appearance.editor.text" and "red" give
// "settings.appearance.editor.text.red".
QString componentKey(const QString &prefix, const char *component)
{
    return prefix + QLatin1Char('.') + QLatin1String(component);
}

// Brings a stored number into the range QColor accepts: 1.3 becomes 1, -0.2 becomes 0. NaN and
// infinities become 0, and they are tested first because std::clamp would pass a NaN through.
double unit(double value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

} // namespace

// Keeps a reference to the library, which must outlive this widget. The selection starts at the
// active theme, or at none if there is no active one.
ThemeStudioSectionContent::ThemeStudioSectionContent(AppearanceThemeLibrary &library, QWidget *parent)
    : QWidget(parent), m_library(library), m_selectedThemeID(library.activeThemeID())
{
    setObjectName(QStringLiteral("themeStudio"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(savedThemeBlock());
    layout->addWidget(modeBlock());
    m_rowsHost = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(8);
    layout->addWidget(m_rowsHost);
    auto *surface = new ThemeStudioCard(this);
    surface->setObjectName(QStringLiteral("documentSurfaceCard"));
    auto *surfaceLayout = new QVBoxLayout(surface);
    surfaceLayout->setContentsMargins(12, 12, 12, 12);
    surfaceLayout->setSpacing(12);
    surfaceLayout->addWidget(documentSurfaceControls());
    layout->addWidget(surface);

    // A change to the bundles or the mode only redraws. A change of the active theme also moves
    // the selection to it, replacing whatever the user had picked.
    connect(&m_library, &AppearanceThemeLibrary::themeBundlesChanged, this, &ThemeStudioSectionContent::refresh);
    connect(&m_library, &AppearanceThemeLibrary::activeModeChanged, this, &ThemeStudioSectionContent::refresh);
    connect(&m_library, &AppearanceThemeLibrary::activeThemeIDChanged, this, [this] {
        setSelectedThemeID(m_library.activeThemeID());
    });
    // The signals report later changes only, so the first texts, picker entries and rows come from
    // this call.
    refresh();
}

// Theme rows are built anew after a palette change. The call is queued, and Qt drops it if this
// widget is destroyed before it runs. The test of m_rowsLayout skips a change that arrives before
// the constructor has made the rows' holder.
void ThemeStudioSectionContent::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Once the change has reached the rows' holder too, which takes it after this.
    if (event->type() == QEvent::PaletteChange && m_rowsLayout)
        QMetaObject::invokeMethod(this, &ThemeStudioSectionContent::rebuildRows, Qt::QueuedConnection);
}

// The mode's raw value is also display text: refresh() puts it into button labels, the tooltip and
// the caption.
QString ThemeStudioSectionContent::modeText() const
{
    return AppearanceThemeModes::rawValue(m_library.activeMode());
}

// Creates the picker and its two buttons without entries or labels. Those depend on the library
// and the mode, so refresh() fills them in.
QWidget *ThemeStudioSectionContent::savedThemeBlock()
{
    auto *block = new QWidget(this);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(plainLabel(QStringLiteral("Saved theme"), block));
    m_picker = new QComboBox(block);
    m_picker->setObjectName(QStringLiteral("savedThemePicker"));
    m_picker->setAccessibleName(QStringLiteral("Saved theme"));
    m_picker->setMinimumWidth(240);
    // Sizes the picker by a fixed count of characters and not by its entries, so a long theme name
    // cannot widen the row.
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_picker->setMinimumContentsLength(24);
    row->addWidget(m_picker);
    m_applySelected = new QPushButton(block);
    m_applySelected->setObjectName(QStringLiteral("applySelectedTheme"));
    m_applySelected->setDefault(true);
    row->addWidget(m_applySelected);
    m_updateSelected = new QPushButton(block);
    m_updateSelected->setObjectName(QStringLiteral("updateSelectedTheme"));
    row->addWidget(m_updateSelected);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(captionLabel(QStringLiteral("Applying a saved theme changes the workspace. It does not overwrite "
                                                  "saved themes unless you press Update Selected."),
                                   block));

    // activated fires only when the user chooses an entry, so refilling the picker in refresh()
    // does not come back here. The "Choose Theme" entry carries no id; its empty string clears the
    // selection.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        const QString id = m_picker->itemData(index).toString();
        setSelectedThemeID(id.isEmpty() ? std::nullopt : std::optional<QUuid>(QUuid::fromString(id)));
    });
    // Applies the selected theme's version for the active mode. The selection is tested here as
    // well as in the button's enabled state, since dereferencing an empty optional is undefined.
    connect(m_applySelected, &QPushButton::clicked, this, [this] {
        if (m_selectedThemeID)
            m_library.applyTheme(*m_selectedThemeID, m_library.activeMode());
    });
    // Works in the other direction from Apply: the current appearance goes into the selected
    // theme, for the active mode only.
    connect(m_updateSelected, &QPushButton::clicked, this, [this] {
        if (m_selectedThemeID)
            m_library.updateTheme(*m_selectedThemeID, m_library.activeMode());
    });
    return block;
}

QWidget *ThemeStudioSectionContent::modeBlock()
{
    auto *block = new QWidget(this);
    auto *row = new QHBoxLayout(block);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *segments = new QWidget(block);
    segments->setObjectName(QStringLiteral("themeModePicker"));
    segments->setAccessibleName(QStringLiteral("Theme mode"));
    segments->setFixedWidth(180);
    auto *segmentLayout = new QHBoxLayout(segments);
    segmentLayout->setContentsMargins(0, 0, 0, 0);
    segmentLayout->setSpacing(0);
    m_modeButtons = new QButtonGroup(segments);
    m_modeButtons->setExclusive(true);
    for (AppearanceThemeMode mode : AppearanceThemeModes::allCases) {
        auto *button = new QPushButton(AppearanceThemeModes::rawValue(mode), segments);
        button->setCheckable(true);
        LegibleControlStyle::markAsSegment(button);
        button->setAccessibleName(QStringLiteral("Theme mode ") + button->text());
        segmentLayout->addWidget(button);
        // The mode's number is the button's id, which lets idClicked be cast back to a mode and
        // refresh() find the button to check.
        m_modeButtons->addButton(button, int(mode));
    }
    // idClicked comes from clicks only. The setChecked call in refresh() does not raise it, so
    // showing the mode never sets it again.
    connect(m_modeButtons, &QButtonGroup::idClicked, this,
            [this](int id) { setMode(static_cast<AppearanceThemeMode>(id)); });
    row->addWidget(segments);
    row->addStretch(1);

    m_newThemeName = new QLineEdit(block);
    m_newThemeName->setObjectName(QStringLiteral("newThemeName"));
    m_newThemeName->setPlaceholderText(QStringLiteral("New theme name"));
    m_newThemeName->setAccessibleName(QStringLiteral("New theme name"));
    m_newThemeName->setFixedWidth(190);
    row->addWidget(m_newThemeName);
    m_saveAs = new QPushButton(QStringLiteral("Save Theme As"), block);
    m_saveAs->setObjectName(QStringLiteral("saveThemeAs"));
    m_saveAs->setAccessibleName(m_saveAs->text());
    row->addWidget(m_saveAs);
    // A name of spaces alone counts as empty, the same test saveTheme() makes. textChanged has not
    // fired yet at this point, so the direct call below gives the button its disabled start.
    const auto updateSaveAs = [this] { m_saveAs->setEnabled(!m_newThemeName->text().trimmed().isEmpty()); };
    connect(m_newThemeName, &QLineEdit::textChanged, this, updateSaveAs);
    connect(m_saveAs, &QPushButton::clicked, this, &ThemeStudioSectionContent::saveTheme);
    updateSaveAs();
    return block;
}

// These controls edit the appearance in use and not a saved theme, which changes only through
// Update or Save.
QWidget *ThemeStudioSectionContent::documentSurfaceControls()
{
    auto *controls = new QWidget(this);
    auto *layout = new QVBoxLayout(controls);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    QLabel *title = plainLabel(QStringLiteral("Document Surface"), controls);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    titles->addWidget(title);
    // Left empty because the text names the current mode; refresh() writes it.
    m_surfaceCaption = captionLabel(QString(), controls);
    m_surfaceCaption->setObjectName(QStringLiteral("documentSurfaceCaption"));
    titles->addWidget(m_surfaceCaption);
    header->addLayout(titles, 1);
    auto *black = new QPushButton(QStringLiteral("Black Paper"), controls);
    auto *white = new QPushButton(QStringLiteral("White Paper"), controls);
    black->setObjectName(QStringLiteral("blackPaperPreset"));
    white->setObjectName(QStringLiteral("whitePaperPreset"));
    black->setAccessibleName(black->text());
    white->setAccessibleName(white->text());
    header->addWidget(black);
    header->addWidget(white);
    // The arguments are paper, text and cursor. The presets touch no row directly: the rows follow
    // the same keys and pick up the new values from there.
    connect(black, &QPushButton::clicked, this, [this] { applyDocumentPreset(Qt::black, Qt::white, Qt::white); });
    connect(white, &QPushButton::clicked, this, [this] { applyDocumentPreset(Qt::white, Qt::black, Qt::black); });
    layout->addLayout(header);
    layout->addWidget(themeColorRow(QStringLiteral("Paper"), QStringLiteral("settings.appearance.pagePaper.background")));
    layout->addWidget(themeColorRow(QStringLiteral("Font"), QStringLiteral("settings.appearance.editor.text")));
    layout->addWidget(themeColorRow(QStringLiteral("Cursor"), QStringLiteral("settings.appearance.editor.cursor")));
    return controls;
}

// Builds a row whose controls only write keys, while the follower below is the one place that sets
// what they show. A change made elsewhere, such as a preset, therefore takes the same path as one
// made in the row.
QWidget *ThemeStudioSectionContent::themeColorRow(const QString &title, const QString &prefix)
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("themeColorRow:") + title);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    QLabel *name = plainLabel(title, row);
    name->setFixedWidth(70);
    layout->addWidget(name);
    auto *well = new SettingsColorWell(row);
    well->setFixedWidth(40);
    well->setAccessibleName(title + QStringLiteral(" color"));
    well->setToolTip(title + QStringLiteral(" color"));
    layout->addWidget(well);
    auto *alpha = new QSlider(Qt::Horizontal, row);
    alpha->setFixedWidth(130);
    alpha->setRange(0, alphaPositions);
    alpha->setAccessibleName(title + QStringLiteral(" opacity"));
    layout->addWidget(alpha);
    QLabel *percent = plainLabel(QString(), row);
    percent->setObjectName(QStringLiteral("percentage"));
    percent->setFixedWidth(38);
    percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    percent->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(percent);
    layout->addStretch(1);
    auto *toggle = new QPushButton(row);
    toggle->setFlat(true);
    toggle->setFixedWidth(44);
    layout->addWidget(toggle);

    const QString enabledKey = componentKey(prefix, "enabled");
    // The order red, green, blue, alpha matters, since the lambdas below reach the keys by index 0
    // to 3.
    const QStringList components = {componentKey(prefix, "red"), componentKey(prefix, "green"),
                                    componentKey(prefix, "blue"), componentKey(prefix, "alpha")};
    SettingsBinding::follow(row, QStringList(components) << enabledKey,
                            [well, alpha, percent, toggle, enabledKey, components, title] {
        const bool enabled = SettingsKeyRegistry::boolValue(enabledKey);
        const double storedAlpha = SettingsKeyRegistry::doubleValue(components[3]);
        QColor shown;
        shown.setRgbF(float(unit(SettingsKeyRegistry::doubleValue(components[0]))),
                      float(unit(SettingsKeyRegistry::doubleValue(components[1]))),
                      float(unit(SettingsKeyRegistry::doubleValue(components[2]))), float(unit(storedAlpha)));
        well->setColor(shown);
        well->setDimmed(!enabled);
        alpha->setEnabled(enabled);
        {
            // Without the blocker, setValue would emit valueChanged and write the rounded position
            // back: a stored 0.7346 would go to position 735 and be overwritten with 0.735 merely
            // by being shown.
            const QSignalBlocker blocker(alpha);
            alpha->setValue(int(std::lround(unit(storedAlpha) * alphaPositions)));
        }
        percent->setText(SettingsRows::sliderLabel(storedAlpha, QStringLiteral("%"), SettingsRows::SliderDisplay::percentage));
        toggle->setText(enabled ? QStringLiteral("Clear") : QStringLiteral("Use"));
        toggle->setAccessibleName(toggle->text() + QLatin1Char(' ') + title);
    });
    // Picking a color also turns the group on. The flag is written after the components, so the
    // new color is already in place when it takes effect.
    connect(well, &SettingsColorWell::colorPicked, row, [enabledKey, components](const QColor &picked) {
        if (!picked.isValid())
            return;
        // The picked color may be in another model such as HSV, so it is converted before its
        // parts are read.
        const QColor rgb = picked.toRgb();
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setDouble(components[0], rgb.redF());
        defaults.setDouble(components[1], rgb.greenF());
        defaults.setDouble(components[2], rgb.blueF());
        defaults.setDouble(components[3], rgb.alphaF());
        defaults.setBool(enabledKey, true);
    });
    // The cast to double comes before the division; in whole numbers each position below 1000
    // would give 0.
    connect(alpha, &QSlider::valueChanged, row, [key = components[3]](int position) {
        UserDefaults::standard().setDouble(key, double(position) / alphaPositions);
    });
    // Flips the flag alone and leaves the components, so "Use" after "Clear" brings the earlier
    // color back.
    connect(toggle, &QPushButton::clicked, row, [enabledKey] {
        UserDefaults::standard().setBool(enabledKey, !SettingsKeyRegistry::boolValue(enabledKey));
    });
    return row;
}

// Overwrites all five keys of the paper, text and cursor groups. The presets pass opaque colors,
// so alpha becomes 1: White Paper stores 1, 1, 1, 1 for the paper and 0, 0, 0, 1 for text and
// cursor.
void ThemeStudioSectionContent::applyDocumentPreset(const QColor &paper, const QColor &text, const QColor &cursor)
{
    UserDefaults &defaults = UserDefaults::standard();
    const std::pair<QString, QColor> groups[] = {
        {QStringLiteral("settings.appearance.pagePaper.background"), paper},
        {QStringLiteral("settings.appearance.editor.text"), text},
        {QStringLiteral("settings.appearance.editor.cursor"), cursor},
    };
    for (const auto &group : groups) {
        const QColor rgb = group.second.toRgb();
        if (!rgb.isValid())
            continue; // nothing to convert: the group keeps what it holds
        defaults.setDouble(componentKey(group.first, "alpha"), rgb.alphaF());
        defaults.setDouble(componentKey(group.first, "blue"), rgb.blueF());
        defaults.setDouble(componentKey(group.first, "green"), rgb.greenF());
        defaults.setDouble(componentKey(group.first, "red"), rgb.redF());
        // Written last, so a group that was off comes on only once its new color is complete.
        defaults.setBool(componentKey(group.first, "enabled"), true);
    }
}

// Stands in for the rows while the library has no themes. It is parented to m_rowsHost, which has
// to exist by then; rebuildRows() places it in the layout and removes it like any row.
QWidget *ThemeStudioSectionContent::emptyLibraryCard()
{
    auto *card = new ThemeStudioCard(m_rowsHost);
    card->setObjectName(QStringLiteral("noSavedThemesCard"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(6);
    QLabel *headline = plainLabel(QStringLiteral("No saved themes yet"), card);
    QFont font = headline->font();
    font.setBold(true);
    headline->setFont(font);
    layout->addWidget(headline);
    QLabel *callout = plainLabel(QStringLiteral("Customize the sections below, then save the current look as a paired "
                                                "Light/Dark theme."),
                                 card);
    callout->setWordWrap(true);
    callout->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(callout);
    return card;
}

// Refreshes even when the id is unchanged, as saveTheme() relies on it to redraw after a save.
void ThemeStudioSectionContent::setSelectedThemeID(const std::optional<QUuid> &id)
{
    m_selectedThemeID = id;
    refresh();
}

void ThemeStudioSectionContent::refresh()
{
    const QString mode = modeText();
    // With nothing selected the picker shows the active theme instead. This is for display only:
    // Apply and Update look at m_selectedThemeID itself and stay disabled.
    const auto shown = m_selectedThemeID ? m_selectedThemeID : m_library.activeThemeID();
    {
        // Clearing and refilling moves the current index several times; the blocker hides those
        // steps from listeners.
        const QSignalBlocker blocker(m_picker);
        m_picker->clear();
        // Index 0 stands for no theme and has no data, so the themes start at index 1.
        m_picker->addItem(QStringLiteral("Choose Theme"));
        const QFontMetrics metrics(m_picker->font());
        for (const AppearanceThemeBundle &bundle : m_library.themeBundles()) {
            // The visible name may be cut short and two names may look alike, so the id travels as
            // item data and the full name as tooltip.
            m_picker->addItem(metrics.elidedText(bundle.name, Qt::ElideRight, pickerNameWidth),
                              JsonCodec::uuidString(bundle.id));
            m_picker->setItemData(m_picker->count() - 1, bundle.name, Qt::ToolTipRole);
        }
        // The id must be turned into text the same way as above, or findData would not match. An
        // id no longer in the list gives -1, which leaves the picker with no current entry.
        m_picker->setCurrentIndex(shown ? m_picker->findData(JsonCodec::uuidString(*shown)) : 0);
    }
    m_applySelected->setText(QStringLiteral("Apply Selected ") + mode);
    m_applySelected->setAccessibleName(m_applySelected->text());
    m_updateSelected->setText(QStringLiteral("Update Selected ") + mode);
    m_updateSelected->setAccessibleName(m_updateSelected->text());
    m_updateSelected->setToolTip(QStringLiteral("Overwrite only the selected theme's ") + mode +
                                 QStringLiteral(" version with the current appearance."));
    m_applySelected->setEnabled(m_selectedThemeID.has_value());
    m_updateSelected->setEnabled(m_selectedThemeID.has_value());
    m_modeButtons->button(int(m_library.activeMode()))->setChecked(true);
    m_surfaceCaption->setText(QStringLiteral("These values belong to the current ") + mode +
                              QStringLiteral(" appearance. Use Update ") + mode +
                              QStringLiteral(" to store them in the selected theme."));
    rebuildRows();
}

// Replaces all rows in a fixed order: note the focus, empty the layout, add and show the new rows,
// move the focus, then drop the old rows. The old rows stay children of the holder until the end,
// so the focused control survives long enough to hand the keyboard over.
void ThemeStudioSectionContent::rebuildRows()
{
    // The control of a row that has the keyboard, named by its row and its own
    // name: the same control of the new row takes it before the old one goes,
    // so the keyboard neither falls to the next control of the window nor
    // leaves the row ("Apply Dark" pressed by keys rebuilds every row).
    QString focusedRow;
    QString focusedControl;
    if (QWidget *focus = QApplication::focusWidget(); focus && m_rowsHost->isAncestorOf(focus)) {
        // Climbs from the focused control to the widget directly under the holder, which is its
        // row. Names are kept and not pointers, because the row is about to be replaced.
        for (QWidget *row = focus; row && row != m_rowsHost; row = row->parentWidget()) {
            if (row->parentWidget() == m_rowsHost)
                focusedRow = row->objectName();
        }
        focusedControl = focus->objectName();
    }
    QList<QWidget *> old;
    // takeAt hands over the layout item, which must be deleted here; the widget inside it is not
    // deleted with it.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            old.append(widget);
        delete item;
    }
    QList<QWidget *> made;
    if (m_library.themeBundles().isEmpty()) {
        made.append(emptyLibraryCard());
    } else {
        for (const AppearanceThemeBundle &bundle : m_library.themeBundles())
            made.append(themeRow(bundle));
    }
    for (QWidget *row : std::as_const(made)) {
        m_rowsLayout->addWidget(row);
        // Shown and placed now, not on the next turn, to take the keyboard.
        row->show();
    }
    // Applies the layout at once, so the new rows have their places before one of them takes the
    // keyboard.
    m_rowsLayout->activate();
    if (!focusedRow.isEmpty()) {
        // Matching works only if a theme's new row carries the same object name as its old one.
        // After a deletion nothing matches and the picker may take over below.
        const auto found = std::find_if(made.cbegin(), made.cend(), [&](QWidget *row) { return row->objectName() == focusedRow; });
        QWidget *row = found == made.cend() ? nullptr : *found;
        QWidget *control = row && !focusedControl.isEmpty() ? row->findChild<QWidget *>(focusedControl) : nullptr;
        // A name just given: back to the row's actions, where Rename was chosen.
        if (!control && row && focusedControl == QLatin1String("renameField"))
            control = row->findChild<QWidget *>(QStringLiteral("themeRowMenu"));
        if (control && control->isEnabled()) {
            control->setFocus(Qt::OtherFocusReason);
        } else if (QWidget *focus = QApplication::focusWidget(); focus && m_rowsHost->isAncestorOf(focus)) {
            // Its row went (a theme deleted): the keyboard stays in the section.
            m_picker->setFocus(Qt::OtherFocusReason);
        }
    }
    // Rows leave the tree now but are deleted later: a row's own button may be
    // what triggered this rebuild.
    for (QWidget *widget : std::as_const(old)) {
        // Hidden before it loses its parent, since a widget without one counts as a window of its
        // own.
        widget->hide();
        widget->setParent(nullptr);
        widget->deleteLater();
    }
}

// Tests the name again because it does not rely on the button's state. After the save it selects
// whatever theme the library reports as active. Clearing the field fires textChanged, which
// disables the button until a new name is typed.
void ThemeStudioSectionContent::saveTheme()
{
    const QString name = m_newThemeName->text().trimmed();
    if (name.isEmpty())
        return;
    m_library.saveCurrentAsTheme(name);
    setSelectedThemeID(m_library.activeThemeID());
    m_newThemeName->clear();
}

// Sets the mode first, then applies the active theme's version for it. The active theme counts
// here, not the selected one: with A active and B picked, a click on a mode applies A. With no
// active theme there is nothing to apply, so the library is told to save instead.
void ThemeStudioSectionContent::setMode(AppearanceThemeMode mode)
{
    m_library.setActiveMode(mode);
    if (const auto active = m_library.activeThemeID())
        m_library.applyTheme(*active, mode);
    else
        m_library.save();
}
