/*
 * Builds the editor's formatting bar and keeps it in step with the selection. Clicks and menu
 * choices go to m_commands; its stateChanged signal leads to refresh, which reads every shown
 * value back from it, so the widgets hold no formatting state of their own. Colours follow
 * preferences and the palette through refreshColors instead. The controls sit in one row inside a
 * scroll area without visible scroll bars. When the row is wider than the bar, updateOverflow
 * shows a button whose menu offers the clipped buttons, and hideClippedControls hides whatever
 * does not fit completely.
 */
#include "FormattingToolbar.h"

#include "EditorFormatNotifications.h"
#include "EditorToolbarColorSwatch.h"
#include "FormattingToolbarCommands.h"
#include "ToolbarMenuLabelButton.h"
#include "ToolbarSymbolButton.h"

#include "Utilities/Text/LabelText.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Utilities/Painting/ChromeIconTint.h"
#include "Models/Editor/CustomBulletLibrary.h"
#include "Utilities/Formatting/EditorFontCatalog.h"
#include "Utilities/Text/EditorSelectionSnapshotNotifications.h"
#include "Utilities/Painting/FormattingToolbarAppearance.h"
#include "Utilities/Formatting/ToolbarFontSettingName.h"
#include "Utilities/Painting/TopRoundedToolbarShape.h"
#include "Platform/Widgets/FocusChain.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Stands in for the platform's regular material behind a bar without glass.
constexpr double regularMaterialOpacity = 0.9;

// Sizes are in pixels because the controls around the text have fixed pixel sizes too; a point
// size would grow with the screen's resolution setting.
QFont systemFont(int pixelSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// A thin vertical rule between groups of controls.
class ToolbarDivider final : public QWidget {
public:
    explicit ToolbarDivider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(1, 18);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor line = palette().color(QPalette::WindowText);
        // The two factors give an opacity of 0.175 over the palette's text colour, so the rule
        // follows light and dark palettes.
        line.setAlphaF(0.35f * 0.5f);
        painter.fillRect(rect(), line);
    }
};

} // namespace

// m_commands is created in the initializer list because buildRow connects controls to it. The
// scroll area and row must exist before the first refresh and refreshColors at the end, which use
// the controls without null checks.
FormattingToolbar::FormattingToolbar(AppState *appState, const std::optional<QUuid> &targetNoteID, QWidget *parent)
    : QWidget(parent)
    , m_commands(new FormattingToolbarCommands(appState, targetNoteID, this))
{
    setObjectName(QStringLiteral("FormattingToolbar"));
    setAccessibleName(tr("Formatting"));

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    FocusChain::leaveToControls(m_scrollArea);
    // Hiding the scroll bars does not disable them. The horizontal one still holds the scroll
    // offset, which eventFilter changes and updateOverflow resets.
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setAutoFillBackground(false);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    // The viewport, not the scroll area, receives the wheel events, so the filter has to sit
    // there.
    m_scrollArea->viewport()->installEventFilter(this);
    // Any scrolling moves controls across the edges, so their visibility is worked out again on
    // each change of offset.
    connect(m_scrollArea->horizontalScrollBar(), &QScrollBar::valueChanged, this, &FormattingToolbar::hideClippedControls);
    QWidget *row = buildRow();
    m_scrollArea->setWidget(row);
    // The scroll area makes its widget paint the window colour; the bar's own surface shows instead.
    row->setAutoFillBackground(false);
    // The height is fixed to the row's own hint, margins included, so the bar can never scroll
    // vertically and the row is not cut off.
    m_scrollArea->setFixedHeight(row->sizeHint().height());

    // An empty symbol name goes with a text label: this button shows a character instead of an
    // icon.
    m_overflowButton = new ToolbarSymbolButton(QString(), 0, this);
    m_overflowButton->setObjectName(QStringLiteral("moreFormatting"));
    m_overflowButton->setText(QStringLiteral("\u00BB"));
    m_overflowButton->setFont(systemFont(15, QFont::DemiBold));
    m_overflowButton->setToolTip(tr("More formatting"));
    m_overflowButton->setAccessibleName(tr("More formatting"));
    m_overflowButton->setPopupMode(QToolButton::InstantPopup);
    auto *overflowMenu = new QMenu(m_overflowButton);
    // Filled as it opens, because which controls are clipped depends on the current width and
    // scroll offset.
    connect(overflowMenu, &QMenu::aboutToShow, this, [this, overflowMenu] { populateOverflowMenu(overflowMenu); });
    m_overflowButton->setMenu(overflowMenu);
    m_overflowButton->hide();
    // Membership in m_symbolButtons is what gets a button its tint in refreshColors. A new symbol
    // button that is not added keeps its initial colour.
    m_symbolButtons.append(m_overflowButton);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 8, 0);
    layout->setSpacing(0);
    // The stretch factor of 1 gives the scroll area all spare width; the overflow button takes
    // only its own size, and none while hidden.
    layout->addWidget(m_scrollArea, 1);
    layout->addWidget(m_overflowButton, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    connect(m_commands, &FormattingToolbarCommands::stateChanged, this, &FormattingToolbar::refresh);
    // The snapshot goes to the command object and not straight to the controls, so that selection
    // changes and toolbar actions update the bar by the same route, stateChanged and refresh.
    NotificationCenter::defaultCenter().addObserver(
        EditorSelectionSnapshotNotifications::didChange, this,
        [this](const Notification &notification) { m_commands->applySelectionSnapshot(notification); });
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        // The signal reports every preference, so keys are sorted here: a new editor font is added
        // to the recent fonts, appearance and icon keys recolour the bar, and others are ignored.
        // If the font key has no value, nothing is recorded.
        if (key == FormattingToolbarCommands::editorFontFamilyKey) {
            if (const std::optional<QString> family = UserDefaults::standard().stringValue(key))
                m_commands->recordRecentFont(*family);
        } else if (FormattingToolbarAppearance::preferenceKeys().contains(key) || ChromeIconTint::isChromeIconKey(key)) {
            refreshColors();
        }
    });
    // Neither stateChanged nor a preference change has occurred yet, so the first state and
    // colours are set by hand.
    refresh();
    refreshColors();
}

FormattingToolbar::~FormattingToolbar() = default;

QString FormattingToolbar::formatButtonAccessibilityLabel(const QString &symbolName)
{
    // Built once, on the first call. A symbol without an entry is returned unchanged, so a new
    // format button still gets a non-empty label and tooltip.
    static const QHash<QString, QString> labels{
        {QStringLiteral("bold"), QStringLiteral("Bold")},
        {QStringLiteral("italic"), QStringLiteral("Italic")},
        {QStringLiteral("underline"), QStringLiteral("Underline")},
        {QStringLiteral("strikethrough"), QStringLiteral("Strikethrough")},
        {QStringLiteral("text.alignleft"), QStringLiteral("Align left")},
        {QStringLiteral("text.aligncenter"), QStringLiteral("Align center")},
        {QStringLiteral("text.alignright"), QStringLiteral("Align right")},
        {QStringLiteral("text.justify"), QStringLiteral("Justify")},
    };
    return labels.value(symbolName, symbolName);
}

FormattingToolbar::ListKind FormattingToolbar::listKind(EditorListStyle style)
{
    // Only tells numbered from bullet and never gives none; refresh chooses none itself when no
    // list is active.
    return EditorListStyles::isNumbered(style) ? ListKind::numbered : ListKind::bullet;
}

QList<EditorListStyle> FormattingToolbar::listStyles(ListKind kind)
{
    using S = EditorListStyle;
    // The order here is the order in the list menus. The none kind has no styles and falls out to
    // the empty list.
    switch (kind) {
    case ListKind::bullet:
        return {S::disc, S::largeBullet, S::circle, S::square, S::diamond,
                S::arrow, S::dash, S::star, S::checkmark, S::checkbox};
    case ListKind::numbered:
        return {S::decimal, S::upperRoman, S::lowerRoman, S::upperAlpha, S::lowerAlpha};
    case ListKind::none:
        break;
    }
    return {};
}

QString FormattingToolbar::fontMenuTitle(const QString &family)
{
    // Changes only the displayed title. The setting name itself is still what is compared and
    // applied, so the title must not be passed back as a family.
    return family == systemFontSettingName ? QStringLiteral("SF Pro") : family;
}

QColor FormattingToolbar::editorChromeTextColor() const
{
    // The nearly opaque palette colour is only a fallback; the current appearance decides whether
    // to use it.
    QColor fallback = palette().color(QPalette::WindowText);
    fallback.setAlphaF(0.92f);
    return FormattingToolbarAppearance::current().editorChromeTextColor(fallback);
}

// --- Building ---

QWidget *FormattingToolbar::buildRow()
{
    // Created without a parent because QScrollArea::setWidget takes ownership of it in the
    // constructor.
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("FormattingToolbarRow"));
    row->setAutoFillBackground(false);
    row->setFont(systemFont(12, QFont::Medium));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(10);

    m_roleMenuButton = new ToolbarMenuLabelButton(92, 110, row);
    m_roleMenuButton->setObjectName(QStringLiteral("paragraphRoleMenu"));
    m_roleMenuButton->setAccessibleDescription(tr("Paragraph style"));
    auto *roleMenu = new QMenu(m_roleMenuButton);
    // This menu and the font and list menus are rebuilt on each opening, so their check marks and
    // entries match the state at that moment without refresh having to maintain them.
    connect(roleMenu, &QMenu::aboutToShow, this, [this, roleMenu] { populateRoleMenu(roleMenu); });
    m_roleMenuButton->setMenu(roleMenu);
    layout->addWidget(m_roleMenuButton, 0, Qt::AlignVCenter);

    m_fontMenuButton = new ToolbarMenuLabelButton(96, 140, row);
    m_fontMenuButton->setObjectName(QStringLiteral("fontFamilyMenu"));
    m_fontMenuButton->setAccessibleDescription(tr("Font"));
    auto *fontMenu = new QMenu(m_fontMenuButton);
    connect(fontMenu, &QMenu::aboutToShow, this, [this, fontMenu] { populateFontMenu(fontMenu); });
    m_fontMenuButton->setMenu(fontMenu);
    layout->addWidget(m_fontMenuButton, 0, Qt::AlignVCenter);

    layout->addWidget(toolbarFontSizeControl(), 0, Qt::AlignVCenter);
    layout->addWidget(divider(), 0, Qt::AlignVCenter);

    // formatButton creates its button without a parent; adding it to the row's layout makes the
    // row its parent. The dividers and the font size control rely on the same rule.
    layout->addWidget(formatButton(QStringLiteral("bold"), EditorFormatNotifications::bold));
    layout->addWidget(formatButton(QStringLiteral("italic"), EditorFormatNotifications::italic));
    layout->addWidget(formatButton(QStringLiteral("underline"), EditorFormatNotifications::underline));
    layout->addWidget(formatButton(QStringLiteral("strikethrough"), EditorFormatNotifications::strikethrough));
    layout->addWidget(divider(), 0, Qt::AlignVCenter);

    // Not added to m_symbolButtons: its fill shows the text colour and comes from refresh, so it
    // must not take the icon tint.
    m_inkButton = new EditorToolbarColorSwatch(row);
    m_inkButton->setObjectName(QStringLiteral("textColor"));
    m_inkButton->setToolTip(tr("Text color"));
    m_inkButton->setAccessibleName(tr("Text color"));
    connect(m_inkButton, &QAbstractButton::clicked, m_commands, &FormattingToolbarCommands::presentForegroundColorPanel);
    layout->addWidget(m_inkButton, 0, Qt::AlignVCenter);

    m_highlightButton = new ToolbarSymbolButton(QStringLiteral("highlighter"), 15, row);
    m_highlightButton->setObjectName(QStringLiteral("highlight"));
    // Makes a right click emit customContextMenuRequested, while a left click still toggles the
    // highlight.
    m_highlightButton->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_highlightButton, &QToolButton::clicked, this, &FormattingToolbar::highlightClicked);
    connect(m_highlightButton, &QWidget::customContextMenuRequested, this, &FormattingToolbar::showHighlightContextMenu);
    m_symbolButtons.append(m_highlightButton);
    layout->addWidget(m_highlightButton, 0, Qt::AlignVCenter);
    layout->addWidget(divider(), 0, Qt::AlignVCenter);

    layout->addWidget(formatButton(QStringLiteral("text.alignleft"), EditorFormatNotifications::alignLeft));
    layout->addWidget(formatButton(QStringLiteral("text.aligncenter"), EditorFormatNotifications::alignCenter));
    layout->addWidget(formatButton(QStringLiteral("text.alignright"), EditorFormatNotifications::alignRight));
    layout->addWidget(formatButton(QStringLiteral("text.justify"), EditorFormatNotifications::alignJustified));
    layout->addWidget(divider(), 0, Qt::AlignVCenter);

    // Builds either list button, with kind captured by value so that the menu can be filled long
    // after this call. InstantPopup opens the menu on a press, so the button has no click action
    // of its own.
    const auto listMenuButton = [this, row](ListKind kind, const QString &symbol, const QString &name,
                                            const QString &label) {
        auto *button = new ToolbarSymbolButton(symbol, 14, row);
        button->setObjectName(name);
        button->setAccessibleName(label);
        button->setToolTip(label);
        button->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(button);
        connect(menu, &QMenu::aboutToShow, this, [this, menu, kind] { populateListStyleMenu(menu, kind); });
        button->setMenu(menu);
        m_symbolButtons.append(button);
        return button;
    };
    m_bulletListButton = listMenuButton(ListKind::bullet, QStringLiteral("list.bullet"), QStringLiteral("bulletListMenu"),
                                        tr("Bullet list"));
    m_numberedListButton = listMenuButton(ListKind::numbered, QStringLiteral("list.number"),
                                          QStringLiteral("numberedListMenu"), tr("Numbered list"));
    layout->addWidget(m_bulletListButton, 0, Qt::AlignVCenter);
    layout->addWidget(m_numberedListButton, 0, Qt::AlignVCenter);

    // Takes up the spare width and so pushes the font panel and find buttons to the right end. In
    // a narrow bar it shrinks to nothing and they follow the list buttons directly.
    layout->addStretch(1);

    auto *fontPanelButton = new ToolbarSymbolButton(QString(), 0, row);
    fontPanelButton->setObjectName(QStringLiteral("fontPanel"));
    fontPanelButton->setText(QStringLiteral("Aa"));
    fontPanelButton->setFont(systemFont(13, QFont::DemiBold));
    fontPanelButton->setToolTip(tr("Fonts"));
    fontPanelButton->setAccessibleName(tr("Fonts"));
    connect(fontPanelButton, &QToolButton::clicked, m_commands, &FormattingToolbarCommands::presentNativeFontPanel);
    m_symbolButtons.append(fontPanelButton);
    layout->addWidget(fontPanelButton, 0, Qt::AlignVCenter);

    auto *findButton = new ToolbarSymbolButton(QStringLiteral("magnifyingglass"), 15, row);
    findButton->setObjectName(QStringLiteral("find"));
    findButton->setToolTip(tr("Find in note"));
    findButton->setAccessibleName(tr("Find in note"));
    connect(findButton, &QToolButton::clicked, m_commands, &FormattingToolbarCommands::postToggleDocumentFind);
    m_symbolButtons.append(findButton);
    layout->addWidget(findButton, 0, Qt::AlignVCenter);
    // A control past the bar's edge is hidden (to screen readers too) but
    // keeps its place, so the bar lays out and scrolls as before.
    for (int i = 0; i < layout->count(); ++i) {
        // Runs after all controls are in, or later ones would miss the policy. The stretch is a
        // layout item without a widget and is skipped. Without the retained size, hiding a control
        // would pull its neighbours into the gap, change which ones are clipped, and shrink the
        // width that updateOverflow compares.
        if (QWidget *control = layout->itemAt(i)->widget()) {
            QSizePolicy policy = control->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            control->setSizePolicy(policy);
        }
    }
    return row;
}

ToolbarSymbolButton *FormattingToolbar::formatButton(const QString &symbolName, const QString &notification)
{
    // The symbol name also serves as object name and as the key for the label, which becomes both
    // accessible name and tooltip.
    auto *button = new ToolbarSymbolButton(symbolName, 14);
    button->setObjectName(symbolName);
    const QString label = formatButtonAccessibilityLabel(symbolName);
    button->setAccessibleName(label);
    button->setToolTip(label);
    // The notification name is copied into the lambda because the argument is gone by the time of
    // a click. The button itself does not show whether its format is active.
    connect(button, &QToolButton::clicked, m_commands, [this, notification] { m_commands->postFormat(notification); });
    m_symbolButtons.append(button);
    return button;
}

QWidget *FormattingToolbar::toolbarFontSizeControl()
{
    // Groups the minus button, field, presets and plus button in a widget of their own, so the row
    // treats them as one item with one gap around it and hides or shows them together.
    auto *control = new QWidget;
    control->setObjectName(QStringLiteral("fontSizeControl"));
    control->setFont(systemFont(11, QFont::DemiBold));
    auto *layout = new QHBoxLayout(control);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto *minus = new ToolbarSymbolButton(QStringLiteral("minus"), 12, control);
    minus->setObjectName(QStringLiteral("fontSizeDecrease"));
    minus->setFaceSize({20, 20});
    minus->setAccessibleName(tr("Decrease font size"));
    minus->setToolTip(tr("Decrease font size"));
    connect(minus, &QToolButton::clicked, m_commands, [this] { m_commands->stepFontSize(-1); });
    m_symbolButtons.append(minus);

    m_sizeField = new QLineEdit(control);
    m_sizeField->setObjectName(QStringLiteral("fontSizeField"));
    m_sizeField->setAccessibleName(tr("Font size"));
    m_sizeField->setFixedWidth(42);
    m_sizeField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // textEdited fires only for the user's typing, not for setText, so the text that refresh
    // writes into the field is not sent back as a draft. Typing just updates the draft; Return is
    // what commits it.
    connect(m_sizeField, &QLineEdit::textEdited, m_commands, &FormattingToolbarCommands::setFontSizeDraft);
    connect(m_sizeField, &QLineEdit::returnPressed, m_commands, &FormattingToolbarCommands::commitToolbarFontSizeDraft);

    auto *presets = new ToolbarSymbolButton(QStringLiteral("chevron.down"), 10, control);
    presets->setObjectName(QStringLiteral("fontSizePresets"));
    presets->setFaceSize({20, 20});
    presets->setAccessibleName(tr("Font size presets"));
    presets->setToolTip(tr("Font size presets"));
    presets->setPopupMode(QToolButton::InstantPopup);
    auto *presetMenu = new QMenu(presets);
    // The presets are added once here, as the entries carry no check marks and depend on no state.
    // Each action keeps its own copy of size.
    for (double size : FormattingToolbarCommands::presetFontSizes()) {
        presetMenu->addAction(FormattingToolbarCommands::fontSizeString(size), m_commands,
                              [this, size] { m_commands->applyToolbarFontSize(size); });
    }
    presets->setMenu(presetMenu);
    m_symbolButtons.append(presets);

    auto *plus = new ToolbarSymbolButton(QStringLiteral("plus"), 12, control);
    plus->setObjectName(QStringLiteral("fontSizeIncrease"));
    plus->setFaceSize({20, 20});
    plus->setAccessibleName(tr("Increase font size"));
    plus->setToolTip(tr("Increase font size"));
    connect(plus, &QToolButton::clicked, m_commands, [this] { m_commands->stepFontSize(1); });
    m_symbolButtons.append(plus);

    layout->addWidget(minus);
    layout->addWidget(m_sizeField);
    layout->addWidget(presets);
    layout->addWidget(plus);
    return control;
}

QWidget *FormattingToolbar::divider()
{
    return new ToolbarDivider(nullptr);
}

// --- Menus ---

void FormattingToolbar::populateRoleMenu(QMenu *menu)
{
    // Removes the entries of the previous opening; without this the roles would be listed again
    // every time.
    menu->clear();
    const EditorParagraphStyleRole current = m_commands->paragraphRole();
    for (EditorParagraphStyleRole role : EditorParagraphStyleRoles::allCases()) {
        QAction *action = menu->addAction(EditorParagraphStyleRoles::rawValue(role), m_commands,
                                          [this, role] { m_commands->setParagraphRole(role); });
        action->setCheckable(true);
        action->setChecked(role == current);
    }
}

void FormattingToolbar::addFontFamilyEntry(QMenu *menu, const QString &family)
{
    // The action applies the family name, not the title shown, which may differ. The title passes
    // through LabelText::literal, so that a family name is shown as it is written.
    QAction *action = menu->addAction(LabelText::literal(fontMenuTitle(family)), m_commands,
                                      [this, family] { m_commands->applyToolbarFontFamily(family); });
    action->setCheckable(true);
    // A family can be listed under several headings at once, and it is checked in each of them
    // when it is the displayed one.
    action->setChecked(family == m_commands->displayedFontFamily());
}

void FormattingToolbar::populateFontMenu(QMenu *menu)
{
    menu->clear();
    const QString shown = m_commands->displayedFontFamily();
    const QStringList allFamilies = EditorFontCatalog::families();
    QStringList recent;
    // Recent fonts are kept only if the catalogue still lists them, in their stored order. A font
    // removed since its last use therefore does not appear, though it is not deleted from the
    // stored list here.
    for (const QString &family : m_commands->recentFonts()) {
        if (allFamilies.contains(family))
            recent.append(family);
    }
    // With nothing left, the heading and its separator are dropped too, so the menu starts with
    // the recommended fonts.
    if (!recent.isEmpty()) {
        menu->addSection(tr("Recent"));
        for (const QString &family : std::as_const(recent))
            addFontFamilyEntry(menu, family);
        menu->addSeparator();
    }
    menu->addSection(tr("Recommended"));
    for (const QString &family : EditorFontCatalog::recommendedFamilies(shown))
        addFontFamilyEntry(menu, family);
    menu->addSeparator();
    QMenu *allFonts = menu->addMenu(tr("All Fonts"));
    // The displayed family is handed to the catalogue, as for the recommended list, and the result
    // is shown as one submenu per group.
    for (const EditorFontCatalog::FontGroup &group : EditorFontCatalog::alphabeticalGroups(shown)) {
        QMenu *groupMenu = allFonts->addMenu(group.title);
        for (const QString &family : group.families)
            addFontFamilyEntry(groupMenu, family);
    }
    menu->addSeparator();
    menu->addAction(tr("Show Font Panel..."), m_commands, &FormattingToolbarCommands::presentNativeFontPanel);
}

void FormattingToolbar::populateListStyleMenu(QMenu *menu, ListKind kind)
{
    menu->clear();
    // With no active list this is empty and equals none of the styles, so no entry is checked.
    const std::optional<EditorListStyle> active = m_commands->activeListStyle();
    for (EditorListStyle style : listStyles(kind)) {
        // Bullet entries show the marker itself before the name; numbered ones show only the name.
        const QString title = kind == ListKind::bullet
            ? EditorListStyles::bulletMarker(style) + QStringLiteral("  ") + EditorListStyles::rawValue(style)
            : EditorListStyles::rawValue(style);
        QAction *action = menu->addAction(title, m_commands, [this, style] { m_commands->postListStyle(style); });
        action->setCheckable(true);
        action->setChecked(active == style);
    }
    // Custom bullets belong to the bullet menu alone, so the numbered menu is complete here.
    if (kind != ListKind::bullet)
        return;
    menu->addSeparator();
    const QList<CustomBullet> &bullets = CustomBulletLibrary::shared().bullets();
    if (!bullets.isEmpty()) {
        // The action holds its own copy of the bullet, because the reference into the library's
        // list must not be relied on after the menu is filled. With no custom bullets, only the
        // entry for adding one follows.
        for (const CustomBullet &bullet : bullets) {
            menu->addAction(bullet.character + QStringLiteral("  ") + bullet.name, m_commands,
                            [this, bullet] { m_commands->postCustomBullet(bullet); });
        }
        menu->addSeparator();
    }
    menu->addAction(tr("Add Custom…"), m_commands, &FormattingToolbarCommands::openBulletLibrarySettings);
}

void FormattingToolbar::showHighlightContextMenu(const QPoint &position)
{
    // The menu lives on the stack, which works because exec returns only after it has closed. The
    // position is relative to the highlight button, hence the mapping to global coordinates.
    QMenu menu(this);
    menu.addAction(tr("Choose Highlight Color…"), m_commands, &FormattingToolbarCommands::presentHighlightColorPanel);
    // Offered only when there is a highlight to clear, the same test that decides what a plain
    // click does.
    if (m_commands->highlightActive())
        menu.addAction(tr("Clear Highlight"), m_commands, &FormattingToolbarCommands::postClearHighlight);
    menu.exec(m_highlightButton->mapToGlobal(position));
}

void FormattingToolbar::highlightClicked()
{
    // One button does both jobs: it clears when the selection is highlighted and otherwise applies
    // the swatch colour. refresh uses the same flag for the slash and the tooltip, so the button
    // announces what the next click will do.
    if (m_commands->highlightActive())
        m_commands->postClearHighlight();
    else
        m_commands->postHighlightColor(m_commands->highlightSwatch());
}

// --- Showing state ---

void FormattingToolbar::refresh()
{
    m_roleMenuButton->setTitle(EditorParagraphStyleRoles::rawValue(m_commands->paragraphRole()));
    m_fontMenuButton->setTitle(fontMenuTitle(m_commands->displayedFontFamily()));
    // setText moves the text cursor to the end, so matching text is left alone; otherwise a
    // refresh during typing in the middle of the number would make the cursor jump.
    if (m_sizeField->text() != m_commands->fontSizeDraft())
        m_sizeField->setText(m_commands->fontSizeDraft());
    m_inkButton->setFill(m_commands->inkSwatch());

    const bool highlighted = m_commands->highlightActive();
    QColor highlightBacking = m_commands->highlightSwatch();
    // Scales the swatch's own opacity instead of replacing it: an alpha of 0.5 becomes 0.175, and
    // an opaque colour becomes 0.35.
    highlightBacking.setAlphaF(highlightBacking.alphaF() * 0.35f);
    m_highlightButton->setBacking(highlighted ? highlightBacking : QColor(Qt::transparent));
    m_highlightButton->setShowsSlash(!highlighted);
    const QString highlightHelp = highlighted ? tr("Clear highlight") : tr("Apply highlight");
    m_highlightButton->setToolTip(highlightHelp);
    m_highlightButton->setAccessibleName(highlightHelp);

    QColor activeBacking = palette().color(QPalette::WindowText);
    activeBacking.setAlphaF(0.16f);
    const std::optional<EditorListStyle> list = m_commands->activeListStyle();
    // At most one of the two list buttons gets a backing. Both are set every time, so a backing
    // left from the previous selection is cleared.
    const ListKind kind = list ? listKind(*list) : ListKind::none;
    m_bulletListButton->setBacking(kind == ListKind::bullet ? activeBacking : QColor(Qt::transparent));
    m_numberedListButton->setBacking(kind == ListKind::numbered ? activeBacking : QColor(Qt::transparent));
}

void FormattingToolbar::refreshColors()
{
    // The icon tint is derived from the text colour, so the two are worked out together and handed
    // to the controls in one pass.
    const QColor text = editorChromeTextColor();
    const QColor tint = chromeIconTint(text);
    m_roleMenuButton->setTextColor(text);
    m_roleMenuButton->setTint(tint);
    m_fontMenuButton->setTextColor(text);
    m_fontMenuButton->setTint(tint);
    for (ToolbarSymbolButton *button : std::as_const(m_symbolButtons))
        button->setTint(tint);
    // The controls got their colours above; this repaints the bar itself, whose surface paintEvent
    // reads from the current appearance.
    update();
}

// --- Events ---

void FormattingToolbar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TopRoundedToolbarShape shape{FormattingToolbarAppearance::toolbarCornerRadius, 0};
    const FormattingToolbarAppearance appearance = FormattingToolbarAppearance::current();
    const FormattingToolbarAppearance::Surface surface = appearance.surface();
    const QPainterPath outline = shape.path(rect());
    // Only the fill depends on the surface kind. Glass is imitated with a window colour four
    // percent lighter at the surface's opacity, and clear draws no fill at all, leaving just the
    // border below.
    switch (surface.kind) {
    case FormattingToolbarAppearance::SurfaceKind::glass:
        painter.setOpacity(surface.opacity);
        painter.fillPath(outline, palette().color(QPalette::Window).lighter(104));
        break;
    case FormattingToolbarAppearance::SurfaceKind::clear:
        break;
    case FormattingToolbarAppearance::SurfaceKind::solidColor:
        painter.setOpacity(surface.opacity);
        painter.fillPath(outline, surface.color);
        break;
    case FormattingToolbarAppearance::SurfaceKind::regularMaterial:
        painter.setOpacity(regularMaterialOpacity);
        painter.fillPath(outline, palette().color(QPalette::Window));
        break;
    }
    // The opacity set for the fill would otherwise also dim the border, on top of the border's own
    // alpha.
    painter.setOpacity(1);
    // A border one point wide drawn inside the outline.
    QColor stroke = palette().color(QPalette::WindowText);
    stroke.setAlphaF(float(FormattingToolbarAppearance::toolbarStrokeOpacity));
    painter.setPen(QPen(stroke, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape.inset(0.5).path(rect()));
}

void FormattingToolbar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs each time the bar is shown, not just the first time, so appear must tolerate repeated
    // calls.
    m_commands->appear();
    updateOverflow();
}

void FormattingToolbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateOverflow();
}

// --- Overflow ---

QToolButton *FormattingToolbar::overflowButton() const
{
    return m_overflowButton;
}

void FormattingToolbar::updateOverflow()
{
    const QMargins margins = layout()->contentsMargins();
    // Compares the row's minimum width with the whole bar, not with the room left beside the
    // overflow button. The button's appearance therefore cannot change the answer and make it
    // flicker. With margins of 0 and 8, a bar 800 wide offers 792, so a row needing 850 overflows.
    // Hidden controls still count, as they retain their size.
    const bool overflows = m_scrollArea->widget()->minimumSizeHint().width() > width() - margins.left() - margins.right();
    m_overflowButton->setVisible(overflows);
    // Once everything fits, an old scroll offset must not linger.
    if (!overflows)
        m_scrollArea->horizontalScrollBar()->setValue(0);
    // After the overflow button took its room, and the row its new width.
    QMetaObject::invokeMethod(this, &FormattingToolbar::hideClippedControls, Qt::QueuedConnection);
}

void FormattingToolbar::hideClippedControls()
{
    QWidget *viewport = m_scrollArea->viewport();
    QLayout *row = m_scrollArea->widget()->layout();
    // Looks at the row's direct items only, so the font size control is hidden or shown as one
    // piece.
    for (int i = 0; i < row->count(); ++i) {
        QWidget *control = row->itemAt(i)->widget();
        if (!control)
            continue;
        // The control must lie completely inside the viewport. In one 600 wide, a control at x 590
        // that is 30 wide is hidden although its first 10 pixels would show. Hidden controls keep
        // their geometry, so the same test brings them back when there is room.
        const QRect placed(control->mapTo(viewport, QPoint(0, 0)), control->size());
        control->setVisible(viewport->rect().contains(placed));
    }
}

QList<QAbstractButton *> FormattingToolbar::overflowingControls() const
{
    QList<QAbstractButton *> hidden;
    QWidget *viewport = m_scrollArea->viewport();
    // Goes by position and not by visibility, so the result does not depend on whether the queued
    // hideClippedControls has run yet. findChildren also descends into nested widgets and so
    // reaches the buttons within the font size control.
    for (QAbstractButton *button : m_scrollArea->widget()->findChildren<QAbstractButton *>()) {
        const QRect placed(button->mapTo(viewport, QPoint(0, 0)), button->size());
        if (!viewport->rect().contains(placed))
            hidden.append(button);
    }
    // Left to right, as the bar shows them.
    std::sort(hidden.begin(), hidden.end(), [viewport](QAbstractButton *a, QAbstractButton *b) {
        // Positions are mapped to the viewport because x() alone is relative to the parent, and
        // nested buttons have a different parent from the row's own.
        return a->mapTo(viewport, QPoint(0, 0)).x() < b->mapTo(viewport, QPoint(0, 0)).x();
    });
    return hidden;
}

void FormattingToolbar::populateOverflowMenu(QMenu *menu)
{
    menu->clear();
    for (QAbstractButton *button : overflowingControls()) {
        QString label = button->accessibleName();
        // The first non-empty text wins, in the order accessible name, tooltip, accessible
        // description, button text. Later candidates are ignored once a label is found.
        for (const QString &other : {button->toolTip(), button->accessibleDescription(), button->text()}) {
            if (label.isEmpty())
                label = other;
        }
        auto *tool = qobject_cast<QToolButton *>(button);
        // A button with a menu becomes a submenu, since clicking a hidden button could not open
        // its popup in a sensible place. The others get an entry that clicks the real button,
        // which works while it is hidden and runs the same handler as the bar.
        if (tool && tool->menu()) {
            QMenu *sub = menu->addMenu(label);
            // The button's own menu fills itself as it opens; its entries go along.
            connect(sub, &QMenu::aboutToShow, sub, [sub, source = QPointer<QMenu>(tool->menu())] {
                // The shared actions belong to the source menu, so clearing here only takes them
                // out of this submenu. It comes before the signal below, whose handlers delete and
                // recreate those actions.
                sub->clear();
                if (!source)
                    return;
                // Sending the signal by hand runs the source menu's own populate function without
                // showing that menu. The submenu then displays the very same actions, so check
                // marks and handlers need no copy. The source is watched through a QPointer in
                // case its button is destroyed first.
                emit source->aboutToShow();
                sub->addActions(source->actions());
            });
        } else {
            menu->addAction(label, button, [button = QPointer<QAbstractButton>(button)] {
                if (button)
                    button->click();
            });
        }
    }
}

void FormattingToolbar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Both passes are needed: refresh mixes the palette's text colour into the list backings, and
    // refreshColors uses it as the fallback for text and icons.
    if (event->type() == QEvent::PaletteChange) {
        refresh();
        refreshColors();
    }
}

// Without a scroll bar, a vertical wheel scrolls the bar sideways.
bool FormattingToolbar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scrollArea->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // A trackpad's pixel distance is used as it is. A mouse wheel reports only an angle in
        // eighths of a degree, so one usual notch of 120 becomes 15.
        const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() / 8 : wheel->pixelDelta();
        // A sideways movement takes priority; the vertical one counts only when there is none.
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        QScrollBar *bar = m_scrollArea->horizontalScrollBar();
        // Subtracting makes a wheel turn upwards scroll to the left: from offset 40, a step of 15
        // leads to 25. The scroll bar keeps the value within its range, and a changed value
        // triggers hideClippedControls.
        bar->setValue(bar->value() - step);
        // The event is used up here, so the scroll area does not also react to it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
