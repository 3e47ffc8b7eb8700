/*
 * Offers list styles in a popup menu under a tile button and posts the chosen one to the editor.
 * The owner feeds the selection's style in through setCurrentStyle, which updates the tile at
 * once; the menu entries pick it up when rebuildMenu runs just before the menu opens. Choosing an
 * entry only posts a command and leaves m_current alone, so the mark and the tick change only
 * after the owner reports a new style.
 */
#include "InspectorListStyleMenu.h"

#include "InspectorCommandPosts.h"
#include "InspectorControls.h"

#include "Utilities/Text/LabelText.h"
#include "Models/Editor/CustomBulletLibrary.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Editor/Formatting/FormattingToolbarCommands.h"

#include <QHBoxLayout>
#include <QMenu>

// Both lists are function statics, so the returned reference outlives the menu that asked for it.
const QList<EditorListStyle> &InspectorListStyleMenu::menuStyles(Kind kind)
{
    static const QList<EditorListStyle> bullets{
        EditorListStyle::disc,    EditorListStyle::largeBullet, EditorListStyle::circle, EditorListStyle::square,
        EditorListStyle::diamond, EditorListStyle::arrow,       EditorListStyle::dash,   EditorListStyle::star,
        EditorListStyle::checkmark, EditorListStyle::checkbox};
    static const QList<EditorListStyle> numbered{EditorListStyle::decimal, EditorListStyle::upperRoman,
                                                 EditorListStyle::lowerRoman, EditorListStyle::upperAlpha,
                                                 EditorListStyle::lowerAlpha};
    return kind == Kind::bullet ? bullets : numbered;
}

InspectorListStyleMenu::InspectorListStyleMenu(Kind kind, const AppState *appState, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_appState(appState)
{
    const bool bullet = kind == Kind::bullet;
    setObjectName(bullet ? QStringLiteral("bulletListMenu") : QStringLiteral("numberedListMenu"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new InspectorControls::TileButton(QString(), bullet ? QStringLiteral("list.bullet") : QStringLiteral("list.number"),
                                                QSize(28, 24), this);
    m_label->setAccessibleName(bullet ? tr("Bullet List Styles") : tr("Numbered List Styles"));
    m_label->setToolTip(m_label->accessibleName());
    layout->addWidget(m_label);
    m_menu = new QMenu(this);
    // The signal is emitted before the menu appears, so the entries are rebuilt in time for the
    // opening that triggered it.
    connect(m_menu, &QMenu::aboutToShow, this, &InspectorListStyleMenu::rebuildMenu);
    // The point (0, height) is the tile's lower left corner, so the menu drops down below it.
    connect(m_label, &QAbstractButton::clicked, this,
            [this] { m_menu->popup(m_label->mapToGlobal(QPoint(0, m_label->height()))); });
}

void InspectorListStyleMenu::setCurrentStyle(const std::optional<EditorListStyle> &style)
{
    m_current = style;
    m_label->setMarked(isActive());
}

// False without a style. Otherwise the style's kind must equal the menu's: a numbered style marks
// the numbered menu and leaves the bullet menu unmarked.
bool InspectorListStyleMenu::isActive() const
{
    return m_current && EditorListStyles::isNumbered(*m_current) == (m_kind == Kind::numbered);
}

void InspectorListStyleMenu::rebuildMenu()
{
    namespace Key = EditorFormatNotifications::UserInfoKey;
    // Clearing also deletes the old actions the menu owns, and their connections with them, so
    // repeated openings do not pile up handlers.
    m_menu->clear();
    const bool bullet = m_kind == Kind::bullet;
    for (EditorListStyle style : menuStyles(m_kind)) {
        const QString name = EditorListStyles::rawValue(style);
        const QString title = bullet ? EditorListStyles::bulletMarker(style) + QStringLiteral("  ") + name : name;
        QAction *action = m_menu->addAction(LabelText::literal(title));
        action->setObjectName(name);
        // An empty m_current equals no style, so nothing is ticked then. Clicking the ticked entry
        // may untick it, but the next rebuild sets it from m_current again.
        if (m_current == style) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        connect(action, &QAction::triggered, this, [this, name] {
            InspectorCommandPosts::postFormat(m_appState, EditorFormatNotifications::setListStyle, {{Key::listStyle, name}});
        });
    }
    if (!bullet)
        return;
    m_menu->addSeparator();
    const QList<CustomBullet> &bullets = CustomBulletLibrary::shared().bullets();
    for (const CustomBullet &custom : bullets) {
        QAction *action = m_menu->addAction(LabelText::literal(custom.character + QStringLiteral("  ") + custom.name));
        action->setObjectName(custom.id.toString(QUuid::WithoutBraces));
        // The handler holds its own copy of the bullet, so it does not depend on the library's
        // list staying unchanged while the menu is open.
        connect(action, &QAction::triggered, this, [this, custom] {
            QVariantMap userInfo{{Key::customBulletCharacter, custom.character}};
            // Only a bullet with all four components has a colour.
            if (const std::optional<QColor> color = custom.color())
                userInfo.insert(Key::customBulletColor, *color);
            InspectorCommandPosts::postFormat(m_appState, EditorFormatNotifications::setCustomBullet, userInfo);
        });
    }
    // Without custom bullets the separator above already sets off "Add Custom…", and a second one
    // would follow it directly.
    if (!bullets.isEmpty())
        m_menu->addSeparator();
    QAction *addCustom = m_menu->addAction(QStringLiteral("Add Custom…"));
    addCustom->setObjectName(QStringLiteral("Add Custom…"));
    connect(addCustom, &QAction::triggered, this, [] { FormattingToolbarCommands::openBulletLibrarySettings(); });
}
