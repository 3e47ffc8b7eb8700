/*
 * Builds the settings window's content and keeps sidebar, title and page in step. Sidebar clicks,
 * selectPane(), the two observed commands, a search hit in another pane and the restore at show
 * all go through select(), which sets the current pane and shows its page. scrollArea() makes a
 * page on first request and keeps it in m_scrollAreas. A search selects the pane first and scrolls
 * after a short delay, finding the anchor as an object name within the page.
 */
#include "SettingsView.h"

#include "SettingsSearchIndex.h"
#include "SettingsWindowConfigurator.h"

#include "Platform/MainThread.h"
#include "Platform/NotificationCenter.h"
#include "Platform/SemanticFont.h"
#include "Platform/SystemSymbolIcons.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Settings/SettingsKeyRegistry.h"
#include "Platform/Widgets/SearchField.h"
#include "Platform/Widgets/FocusChain.h"
#include "Utilities/Painting/ColorContrast.h"

#include <QEasingCurve>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int searchScrollDelayMs = 72;
constexpr int searchScrollDurationMs = 220;
constexpr int contentMaximumWidth = 720;
constexpr int contentPadding = 20;

} // namespace

// The view keeps only a reference to the registry, which must therefore outlive it.
SettingsView::SettingsView(const SettingsPaneStores &stores, QWidget *parent, const SettingsPaneRegistry &registry)
    : QWidget(parent), m_stores(stores), m_registry(registry)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *toolbar = new QToolBar(this);
    toolbar->setMovable(false);
    auto *spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    m_searchField = new QLineEdit(toolbar);
    SearchField::setUp(m_searchField, QStringLiteral("Search settings"));
    m_searchField->setFixedWidth(240);
    toolbar->addWidget(m_searchField);
    layout->addWidget(toolbar);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);

    auto *sidebarColumn = new QWidget(splitter);
    sidebarColumn->setMinimumWidth(196);
    sidebarColumn->setMaximumWidth(280);
    auto *sidebarLayout = new QVBoxLayout(sidebarColumn);
    sidebarLayout->setContentsMargins(8, 10, 8, 8);
    auto *sidebarTitle = new QLabel(QStringLiteral("Quillstead"), sidebarColumn);
    sidebarTitle->setTextFormat(Qt::PlainText);
    sidebarTitle->setFont(SemanticFont::font(SemanticFont::Role::body, QFont::DemiBold));
    sidebarLayout->addWidget(sidebarTitle);
    m_sidebar = new QListWidget(sidebarColumn);
    m_sidebar->setAccessibleName(QStringLiteral("Settings panes"));
    m_sidebar->setFrameShape(QFrame::NoFrame);
    m_sidebar->setIconSize(QSize(18, 18));
    for (SettingsPane pane : SettingsPanes::orderedCases()) {
        auto *item = new QListWidgetItem(SettingsPanes::rawValue(pane), m_sidebar);
        // The pane travels with the item, so row changes and tintSidebarIcons() read it back
        // without counting on the row order.
        item->setData(Qt::UserRole, int(pane));
        item->setSizeHint(QSize(0, 30));
    }
    tintSidebarIcons();
    sidebarLayout->addWidget(m_sidebar);

    auto *detail = new QWidget(splitter);
    auto *detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    m_title = new QLabel(detail);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(SemanticFont::font(SemanticFont::Role::title2, QFont::DemiBold));
    m_title->setContentsMargins(contentPadding, 12, contentPadding, 4);
    detailLayout->addWidget(m_title);
    m_pages = new QStackedWidget(detail);
    detailLayout->addWidget(m_pages, 1);

    splitter->addWidget(sidebarColumn);
    splitter->addWidget(detail);
    splitter->setStretchFactor(1, 1);
    // 228 + 732 is the 960 of sizeHint().
    splitter->setSizes({228, 732});
    layout->addWidget(splitter, 1);

    // Connected once the title and the pages exist, as select() uses both. Row -1, for no current
    // item, gives a null item and is ignored.
    connect(m_sidebar, &QListWidget::currentRowChanged, this, [this](int row) {
        if (QListWidgetItem *item = m_sidebar->item(row))
            select(SettingsPane(item->data(Qt::UserRole).toInt()), Remember::yes);
    });
    connect(m_searchField, &QLineEdit::textChanged, this, &SettingsView::search);

    // Owned by this view, its parent; on each show it queues the sizing of the window, with 760 ×
    // 560 as the minimum.
    new SettingsWindowConfigurator(this, QSize(760, 560));
    select(SettingsPane::appearance, Remember::no);
    observeCommands();
}

QSize SettingsView::sizeHint() const
{
    return {960, 720};
}

void SettingsView::observeCommands()
{
    // Posts reach the window only while it is shown.
    const auto selectWhileShown = [this](SettingsPane pane) {
        return [this, pane](const Notification &) {
            if (isVisible())
                select(pane, Remember::yes);
        };
    };
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(AppCommandEvents::openTeleprompterSettings, this, selectWhileShown(SettingsPane::teleprompter));
    center.addObserver(AppCommandEvents::openBulletLibrarySettings, this, selectWhileShown(SettingsPane::editor));
}

void SettingsView::selectPane(SettingsPane pane)
{
    select(pane, Remember::yes);
}

void SettingsView::select(SettingsPane pane, Remember remember)
{
    assertMainThread();
    // Compared before the member is overwritten, otherwise no change would be seen and nothing
    // remembered.
    const bool changed = pane != m_selectedPane;
    m_selectedPane = pane;
    {
        // Without this, setCurrentRow() would enter select() again through currentRowChanged. The
        // highlighted row still moves, since only the list's own signals are held back.
        const QSignalBlocker blocker(m_sidebar);
        const int row = int(SettingsPanes::orderedCases().indexOf(pane));
        m_sidebar->setCurrentRow(row);
    }
    m_title->setText(SettingsPanes::rawValue(pane));
    m_pages->setCurrentWidget(scrollArea(pane));
    // Choosing the current pane again writes nothing, nor does showing an unlisted one, which
    // restoreLastPane() would turn down anyway.
    if (changed && remember == Remember::yes && SettingsPanes::isListed(pane))
        UserDefaults::standard().setString(SettingsKeyRegistry::lastPane, SettingsPanes::rawValue(pane));
}

QScrollArea *SettingsView::scrollArea(SettingsPane pane)
{
    // operator[] adds a null entry for a pane asked for the first time; the end of this method
    // fills it.
    if (QScrollArea *existing = m_scrollAreas[pane])
        return existing;

    auto *area = new QScrollArea(m_pages);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    FocusChain::leaveToControls(area);
    auto *holder = new QWidget(area);
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(contentPadding, contentPadding, contentPadding, contentPadding);
    auto *row = new QHBoxLayout;
    // Integrations is never listed, and its detail stays empty even with a builder.
    const SettingsPaneRegistry::Builder build =
        SettingsPanes::isListed(pane) ? m_registry.builder(pane) : SettingsPaneRegistry::Builder();
    QWidget *content = build ? build(m_stores) : new QWidget;
    content->setParent(holder);
    // In a viewport 1000 wide the padding leaves 960: the content stops at 720 and the stretch
    // beside it takes the other 240, keeping the page at the left.
    content->setMaximumWidth(contentMaximumWidth);
    // Panes that mark their own top keep that mark; Integrations carries none.
    if (content->objectName().isEmpty() && SettingsPanes::isListed(pane))
        content->setObjectName(SettingsPanes::topAnchor(pane));
    row->addWidget(content, 1);
    row->addStretch(0);
    outer->addLayout(row);
    outer->addStretch(1);
    area->setWidget(holder);
    m_pages->addWidget(area);
    m_scrollAreas[pane] = area;
    return area;
}

QWidget *SettingsView::page(SettingsPane pane)
{
    return scrollArea(pane)->widget();
}

QScrollArea *SettingsView::currentScrollArea() const
{
    return qobject_cast<QScrollArea *>(m_pages->currentWidget());
}

void SettingsView::tintSidebarIcons()
{
    // Its own palette: the list's takes a change after this view's.
    const QPalette &palette = this->palette();
    const QColor ink = palette.color(QPalette::Text);
    const QColor chosenInk = ColorContrast::readableOn(palette.color(QPalette::HighlightedText), palette.color(QPalette::Highlight),
                                                       ColorContrast::iconMinimum);
    for (int row = 0; row < m_sidebar->count(); ++row) {
        QListWidgetItem *item = m_sidebar->item(row);
        const QString symbol = SettingsPanes::iconName(SettingsPane(item->data(Qt::UserRole).toInt()));
        item->setIcon(SystemSymbolIcons::tintedIcon(symbol, ink, chosenInk));
    }
}

void SettingsView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // m_sidebar is null until the constructor has made the list, and tintSidebarIcons() uses it
    // unchecked.
    if (event->type() == QEvent::PaletteChange && m_sidebar)
        tintSidebarIcons();
}

void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window returns; the
    // pane in use then stays selected without a new look at the stored one.
    if (event->spontaneous())
        return;
    restoreLastPane();
    // Rows rebuilt by a theme switch (the saved themes) keep their place for Tab.
    if (window() != this)
        FocusChain::keepReadingOrder(window());
}

void SettingsView::restoreLastPane()
{
    const std::optional<SettingsPane> stored =
        SettingsPanes::fromRawValue(SettingsKeyRegistry::stringValue(SettingsKeyRegistry::lastPane));
    // Without a recognised stored text, or with an unlisted pane, the choice falls back to
    // appearance.
    const SettingsPane pane = stored && SettingsPanes::isListed(*stored) ? *stored : SettingsPane::appearance;
    select(pane, Remember::no);
}

void SettingsView::search(const QString &query)
{
    const std::optional<SettingsSearchHit> hit = SettingsSearchIndex::firstHit(query);
    if (!hit)
        return;
    if (hit->pane != m_selectedPane)
        select(hit->pane, Remember::yes);
    // Every query schedules its own scroll; earlier ones still run, in order.
    const QString anchor = hit->anchor;
    // The wait gives the event loop time to lay out a page select() may just have built, since the
    // scroll needs real positions. With this view as context, the call is dropped if the view goes
    // first. The scroll ends about 72 + 220 = 292 ms after the keystroke.
    QTimer::singleShot(searchScrollDelayMs, this, [this, anchor] { scrollToAnchor(anchor); });
}

void SettingsView::scrollToAnchor(const QString &anchor)
{
    // Looked up when the timer fires, so after a pane change in the meantime the anchor is sought
    // in the page shown by then; if it is not there, nothing scrolls.
    QScrollArea *area = currentScrollArea();
    QWidget *content = area ? area->widget() : nullptr;
    if (!content)
        return;
    // findChild() looks below the holder, so it can also find the content itself, which may carry
    // the pane's top anchor.
    QWidget *target = content->findChild<QWidget *>(anchor);
    if (!target)
        return;
    QScrollBar *bar = area->verticalScrollBar();
    const int centre = target->mapTo(content, QPoint(0, 0)).y() + target->height() / 2;
    // Centres the target where the range allows. A target at y 900, 100 high, has its centre at
    // 950; a viewport 600 high asks for 650, and a bar ending at 500 gives 500. A target near the
    // top can ask for a negative value and gets the minimum.
    const int value = std::clamp(centre - area->viewport()->height() / 2, bar->minimum(), bar->maximum());
    auto *animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(searchScrollDurationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(value);
    // The animation deletes itself when it ends; as a child of the view it also goes if the view
    // is destroyed first.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
