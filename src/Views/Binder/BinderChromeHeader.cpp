/*
 * Builds the bar above the binder and wires its controls. Folder and note creation go straight to
 * AppState, sorting happens in a menu attached to its button, and the project-search command
 * reaches the search control through the notification centre. The buttons are made without icons;
 * updateButtonTint() gives them theirs, and runs again when the palette or a chrome icon
 * preference changes.
 */
#include "BinderChromeHeader.h"

#include "BinderSearchControl.h"
#include "BinderSortPopoverContent.h"

#include "Platform/NotificationCenter.h"
#include "Platform/SystemSymbolIcons.h"
#include "Platform/UserDefaults.h"
#include "Platform/Widgets/PaletteFollowing.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Painting/ChromeIconTint.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

constexpr int headerHeight = 40;
// The group has no margins of its own, so 28 in a header of 40 leaves 6 above and below.
constexpr int buttonSide = 28;
constexpr int symbolSide = 13;

// The rounded plate behind the three buttons: a translucent fill with a faint outline.
class BinderChromeActionGroup final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset puts the centre of the 1-wide outline on pixel centres, so the line
        // fills whole pixels and isn't cut off at the widget's edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
        QColor fill = palette().color(QPalette::Base);
        fill.setAlphaF(0.55f);
        painter.fillPath(path, fill);
        QColor outline = palette().color(QPalette::WindowText);
        outline.setAlphaF(0.11f);
        painter.setPen(QPen(outline, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.drawPath(path);
    }
};

} // namespace

BinderChromeHeader::BinderChromeHeader(AppState *appState, QuillsteadProjectSearchModel *projectSearch, QWidget *parent)
    : QWidget(parent), m_appState(appState)
{
    setFixedHeight(headerHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(8);

    m_searchControl = new BinderSearchControl(projectSearch, this);
    layout->addWidget(m_searchControl, 0, Qt::AlignVCenter);
    // The stretch takes all spare width, which keeps the button group at the trailing edge.
    layout->addStretch(1);

    auto *group = new BinderChromeActionGroup(this);
    auto *groupLayout = new QHBoxLayout(group);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->setSpacing(0);
    m_sortButton = binderGroupedChromeButton(QStringLiteral("arrow.up.arrow.down.circle"), tr("Sort notes"));
    m_sortMenu = new BinderSortPopoverContent(m_sortButton);
    m_sortButton->setMenu(m_sortMenu);
    m_sortButton->setPopupMode(QToolButton::InstantPopup);
    m_newFolderButton = binderGroupedChromeButton(QStringLiteral("folder.badge.plus"), tr("New folder"));
    m_newNoteButton = binderGroupedChromeButton(QStringLiteral("square.and.pencil"), tr("New note"));
    // Each button was made as a child of the header; adding it to this layout makes the group its
    // parent, so it is drawn on top of the plate.
    for (QToolButton *button : {m_sortButton, m_newFolderButton, m_newNoteButton})
        groupLayout->addWidget(button);
    layout->addWidget(group, 0, Qt::AlignVCenter);

    connect(m_newFolderButton, &QToolButton::clicked, this, [this] {
        // The header doesn't own AppState; the pointer turns null if that is destroyed first, and
        // the click then does nothing.
        if (m_appState)
            m_appState->createFolder(tr("New Folder"));
    });
    connect(m_newNoteButton, &QToolButton::clicked, this, [this] {
        if (m_appState)
            m_appState->createNote();
    });
    NotificationCenter::defaultCenter().addObserver(AppCommandEvents::projectSearch, this,
                                                    [this](const Notification &) { m_searchControl->expandAndFocus(); });
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (ChromeIconTint::isChromeIconKey(key))
            updateButtonTint();
    });
    // Must come after the three buttons are made, since updateButtonTint() uses them without a
    // null check.
    PaletteFollowing::follow(this, [this] { updateButtonTint(); });
}

QToolButton *BinderChromeHeader::binderGroupedChromeButton(const QString &symbol, const QString &label)
{
    auto *button = new QToolButton(this);
    // The symbol's name stays on the button, because updateButtonTint() needs it to draw the icon
    // anew in each new tint.
    button->setProperty("binderSymbol", symbol);
    button->setFixedSize(buttonSide, buttonSide);
    button->setIconSize(QSize(symbolSide, symbolSide));
    button->setAutoRaise(true);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setCursor(Qt::PointingHandCursor);
    // The menu arrow would crowd the square; the sort button opens its menu on click.
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                         " QToolButton::menu-indicator { image: none; width: 0px; }"));
    return button;
}

void BinderChromeHeader::updateButtonTint()
{
    const QColor tint = chromeIconTint(palette().color(QPalette::PlaceholderText));
    for (QToolButton *button : {m_sortButton, m_newFolderButton, m_newNoteButton}) {
        button->setIcon(SystemSymbolIcons::tintedIcon(button->property("binderSymbol").toString(), tint));
    }
}
