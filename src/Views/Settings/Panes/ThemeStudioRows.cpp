// The Theme Studio's saved-theme rows: members of ThemeStudioSectionContent.
#include "AppearanceThemeSectionContent.h"

#include "Platform/Widgets/PlainText.h"

#include "ThemeStudioCard.h"

#include "Platform/SystemSymbolIcons.h"
#include "Platform/UserInteraction.h"
#include "State/Appearance/AppearanceThemeLibrary.h"
#include "Utilities/Painting/ColorContrast.h"
#include "Views/Window/SignalColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The width in pixels at which a theme name in a row is cut; the tooltip carries the full name.
constexpr int rowNameWidth = 280;
// Counted in characters, for prompts and accessible names, where no font is at hand to measure
// with.
constexpr int messageNameLength = 80;

// Takes the colour by value, so the caller's own colour keeps its alpha.
QColor withAlpha(QColor color, float alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// The ellipsis counts towards the limit: a name of 81 characters becomes its first 79 plus "…", 80
// in all, while one of exactly 80 is left alone.
QString shortName(const QString &name)
{
    return name.size() <= messageNameLength ? name : name.left(messageNameLength - 1) + QStringLiteral("…");
}

} // namespace

// Shows one variant of a theme as its mode name and two colour dots. The stronger fill marks the
// library's active mode, not the active theme, so the same badge is highlighted in every row.
QWidget *ThemeStudioSectionContent::modeBadge(AppearanceThemeMode mode, const AppearanceTheme &theme)
{
    auto *badge = new ThemeCapsule;
    badge->setObjectName(QStringLiteral("modeBadge:") + AppearanceThemeModes::rawValue(mode));
    badge->setFill(mode == m_library.activeMode() ? withAlpha(palette().color(QPalette::WindowText), 0.1f)
                                                  : withAlpha(Qt::gray, 0.12f));
    auto *layout = new QHBoxLayout(badge);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    auto *label = new QLabel(AppearanceThemeModes::rawValue(mode), badge);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() - 2);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    layout->addWidget(label);
    // The backdrop is passed as opaque and enabled, while the text dot below follows the theme's
    // own alpha and on/off switch.
    layout->addWidget(new ThemePreviewDot(theme.windowBackdropRed, theme.windowBackdropGreen, theme.windowBackdropBlue,
                                          1.0, true, badge));
    layout->addWidget(new ThemePreviewDot(theme.editorTextRed, theme.editorTextGreen, theme.editorTextBlue,
                                          theme.editorTextAlpha, theme.editorTextEnabled, badge));
    return badge;
}

// Builds one row as a snapshot of the bundle and of the library's active mode. Nothing in it
// updates itself; a renamed theme, another active theme or a mode switch shows only after the rows
// are built again.
QWidget *ThemeStudioSectionContent::themeRow(const AppearanceThemeBundle &bundle)
{
    // The click handlers below keep the id and not the bundle reference, which need not live as
    // long as the row.
    const QUuid id = bundle.id;
    const bool active = m_library.activeThemeID() == id;
    const QString mode = modeText();
    const AppearanceTheme &shown = bundle.variant(m_library.activeMode());

    auto *row = new ThemeStudioCard(m_rowsHost);
    // startRename builds the same string to find this row again, so the two formats have to match.
    row->setObjectName(QStringLiteral("themeRow:") + bundle.id.toString(QUuid::WithoutBraces).toUpper());
    row->setAccessibleName(bundle.name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);

    auto *summary = new QVBoxLayout;
    summary->setSpacing(8);
    auto *badges = new QHBoxLayout;
    badges->setSpacing(8);
    badges->addWidget(modeBadge(AppearanceThemeMode::light, bundle.light));
    badges->addWidget(modeBadge(AppearanceThemeMode::dark, bundle.dark));
    badges->addStretch(1);
    summary->addLayout(badges);

    // The row being renamed gets a text field in place of its name and marker. m_renamingID is
    // empty when no rename is open, and an empty optional equals no id.
    if (m_renamingID == id) {
        auto *field = new QLineEdit(m_renameDraft, row);
        field->setObjectName(QStringLiteral("renameField"));
        field->setPlaceholderText(QStringLiteral("Name"));
        field->setAccessibleName(QStringLiteral("Name"));
        field->setMaximumWidth(220);
        // The draft is kept outside the field, so a rebuild in the middle of typing brings the
        // text back in the new field. textEdited fires for the user's edits only, not for text set
        // by code.
        connect(field, &QLineEdit::textEdited, this, [this](const QString &text) { m_renameDraft = text; });
        connect(field, &QLineEdit::returnPressed, this, [this, id] { commitRename(id); });
        summary->addWidget(field);
    } else {
        auto *nameLine = new QHBoxLayout;
        nameLine->setSpacing(6);
        auto *name = new QLabel(row);
        name->setTextFormat(Qt::PlainText);
        name->setObjectName(QStringLiteral("themeName"));
        name->setTextFormat(Qt::PlainText);
        QFont font = name->font();
        font.setBold(false);
        font.setWeight(active ? QFont::DemiBold : QFont::Normal);
        name->setFont(font);
        // Measured with the font just set, because the heavier weight of the active theme makes
        // the same name wider.
        name->setText(QFontMetrics(font).elidedText(bundle.name, Qt::ElideRight, rowNameWidth));
        name->setToolTip(PlainText::toolTip(bundle.name));
        nameLine->addWidget(name);
        if (active) {
            auto *marker = new ThemeCapsule(row);
            marker->setObjectName(QStringLiteral("activeMarker"));
            marker->setFill(withAlpha(SignalColors::green(), 0.18f));
            auto *markerLayout = new QHBoxLayout(marker);
            markerLayout->setContentsMargins(6, 2, 6, 2);
            auto *markerText = new QLabel(mode, marker);
            markerText->setTextFormat(Qt::PlainText);
            QFont markerFont = markerText->font();
            markerFont.setPointSizeF(markerFont.pointSizeF() - 2);
            markerFont.setBold(true);
            markerText->setFont(markerFont);
            // Read on its capsule over the card.
            SignalColors::keepText(markerText, SignalColors::green(), [](const QPalette &palette) {
                // Rebuilds the background behind the text from the bottom up: a translucent grey
                // over the window colour, then the marker's green over that. The 0.18 has to
                // follow the value given to setFill above, or the text is matched to a background
                // that is not there.
                const QColor card = ColorContrast::composited(QColor(128, 128, 128, 82), palette.color(QPalette::Window));
                return QList<QColor>{ColorContrast::composited(withAlpha(SignalColors::green(), 0.18f), card)};
            });
            markerLayout->addWidget(markerText);
            nameLine->addWidget(marker);
        }
        nameLine->addStretch(1);
        summary->addLayout(nameLine);
    }

    auto *dots = new QHBoxLayout;
    dots->setSpacing(5);
    // These dots come from the variant for the active mode, in the order window backdrop, binder,
    // editor and page paper. The backdrop again has no alpha or switch of its own here.
    dots->addWidget(new ThemePreviewDot(shown.windowBackdropRed, shown.windowBackdropGreen, shown.windowBackdropBlue, 1.0,
                                        true, row));
    dots->addWidget(new ThemePreviewDot(shown.binderBackgroundRed, shown.binderBackgroundGreen,
                                        shown.binderBackgroundBlue, shown.binderBackgroundAlpha,
                                        shown.binderBackgroundEnabled, row));
    dots->addWidget(new ThemePreviewDot(shown.editorBackgroundRed, shown.editorBackgroundGreen,
                                        shown.editorBackgroundBlue, shown.editorBackgroundAlpha,
                                        shown.editorBackgroundEnabled, row));
    dots->addWidget(new ThemePreviewDot(shown.pagePaperBackgroundRed, shown.pagePaperBackgroundGreen,
                                        shown.pagePaperBackgroundBlue, shown.pagePaperBackgroundAlpha,
                                        shown.pagePaperBackgroundEnabled, row));
    dots->addStretch(1);
    summary->addLayout(dots);
    // Adding the summary to the row's layout also makes the row the parent of widgets created
    // without one, such as the two badges.
    layout->addLayout(summary, 1);

    auto *apply = new QPushButton(QStringLiteral("Apply ") + mode, row);
    apply->setObjectName(QStringLiteral("applyTheme"));
    // Each row has the same two buttons, so the theme's name is added to tell them apart in a
    // screen reader.
    apply->setAccessibleName(apply->text() + QLatin1Char(' ') + shortName(bundle.name));
    auto *update = new QPushButton(QStringLiteral("Update ") + mode, row);
    update->setObjectName(QStringLiteral("updateTheme"));
    update->setAccessibleName(update->text() + QLatin1Char(' ') + shortName(bundle.name));
    update->setToolTip(QStringLiteral("Overwrite this theme's ") + mode +
                       QStringLiteral(" version with the current appearance."));
    // The mode is read at the click, whereas the button text keeps the mode from when the row was
    // built. The rows therefore have to be rebuilt on a mode switch for the two to agree.
    connect(apply, &QPushButton::clicked, this, [this, id] { m_library.applyTheme(id, m_library.activeMode()); });
    connect(update, &QPushButton::clicked, this, [this, id] { m_library.updateTheme(id, m_library.activeMode()); });
    layout->addWidget(apply);
    layout->addWidget(update);
    layout->addWidget(rowMenuButton(bundle));
    return row;
}

// Holds the actions that name their mode outright, so they work on Light or Dark whichever is
// active, along with rename, duplicate and delete.
QWidget *ThemeStudioSectionContent::rowMenuButton(const AppearanceThemeBundle &bundle)
{
    const QUuid id = bundle.id;
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("themeRowMenu"));
    button->setIcon(SystemSymbolIcons::icon(QStringLiteral("ellipsis.circle")));
    button->setText(QStringLiteral("…"));
    button->setAccessibleName(QStringLiteral("Theme actions for ") + shortName(bundle.name));
    button->setToolTip(QStringLiteral("Theme actions"));
    button->setAutoRaise(true);
    button->setFixedWidth(24);
    button->setPopupMode(QToolButton::InstantPopup);
    // setMenu does not take ownership, so the button is made the parent and the menu goes away
    // with it.
    auto *menu = new QMenu(button);
    // Rename keeps a copy of the whole bundle because it needs the name for the draft; the other
    // actions need the id alone.
    menu->addAction(QStringLiteral("Rename"), this, [this, bundle] { startRename(bundle); });
    menu->addAction(QStringLiteral("Duplicate Theme"), this, [this, id] {
        // The selection moves to the copy only if one was made.
        if (const auto copy = m_library.duplicateTheme(id))
            setSelectedThemeID(copy);
    });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Apply Light"), this, [this, id] { m_library.applyTheme(id, AppearanceThemeMode::light); });
    menu->addAction(QStringLiteral("Apply Dark"), this, [this, id] { m_library.applyTheme(id, AppearanceThemeMode::dark); });
    menu->addSeparator();
    // The source mode comes first and the target second; swapping them would overwrite the variant
    // the user meant to keep.
    menu->addAction(QStringLiteral("Copy Light to Dark"), this,
                    [this, id] { m_library.copyVariant(id, AppearanceThemeMode::light, AppearanceThemeMode::dark); });
    menu->addAction(QStringLiteral("Copy Dark to Light"), this,
                    [this, id] { m_library.copyVariant(id, AppearanceThemeMode::dark, AppearanceThemeMode::light); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Delete"), this, [this, id] { confirmDelete(id); });
    button->setMenu(menu);
    return button;
}

// Opens the name field in one row. Only one rename can be open, so starting another replaces the
// draft and closes the earlier field without saving it.
void ThemeStudioSectionContent::startRename(const AppearanceThemeBundle &bundle)
{
    // Both members are set before the rebuild, because themeRow reads them to decide which row
    // gets the field and what it contains.
    m_renameDraft = bundle.name;
    m_renamingID = bundle.id;
    rebuildRows();
    // The keyboard in the new field, the name selected to type over, once
    // the menu Rename was chosen from has closed and given the keyboard back.
    const QString rowName = QStringLiteral("themeRow:") + bundle.id.toString(QUuid::WithoutBraces).toUpper();
    // The row is looked up by name when the timer fires, not captured as a pointer, since the rows
    // may have been rebuilt by then. If the row or its field is gone, nothing happens.
    QTimer::singleShot(0, this, [this, rowName] {
        QWidget *row = m_rowsHost->findChild<QWidget *>(rowName, Qt::FindDirectChildrenOnly);
        if (auto *field = row ? row->findChild<QLineEdit *>(QStringLiteral("renameField")) : nullptr) {
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
        }
    });
}

// Ends the rename with the trimmed draft: "  Dusk " is saved as "Dusk", while a draft of spaces
// alone leaves the old name.
void ThemeStudioSectionContent::commitRename(const QUuid &id)
{
    const QString name = m_renameDraft.trimmed();
    // Cleared before the library is called, since the rebuild that follows would otherwise draw
    // the text field again.
    m_renamingID.reset();
    if (!name.isEmpty())
        m_library.renameTheme(id, name); // rebuilds the rows
    else
        rebuildRows();
}

// Looks the theme up again by id, since the menu action holds nothing else, and stops if it is
// already gone.
void ThemeStudioSectionContent::confirmDelete(const QUuid &id)
{
    const AppearanceThemeBundle *bundle = m_library.bundle(id);
    if (!bundle)
        return;
    UserInteraction::Confirmation confirmation;
    confirmation.title = QStringLiteral("Delete Theme?");
    confirmation.message = QStringLiteral("Delete \"") + shortName(bundle->name) +
                           QStringLiteral("\" and both its Light and Dark versions?");
    confirmation.confirmLabel = QStringLiteral("Delete");
    confirmation.cancelLabel = QStringLiteral("Cancel");
    confirmation.destructive = true;
    // Deletes by id and does not touch the bundle pointer again, as the library may have changed
    // while the prompt was open.
    if (UserInteraction::current().confirm(confirmation))
        m_library.deleteTheme(id);
}
