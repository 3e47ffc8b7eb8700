/*
 * Shows the project tiles, a rail and a row of options, and turns clicks, keys and menu choices
 * into calls on the app state. Highlight changes pass through setSelectedProjectID, which keeps
 * the held id, the model's highlight and the grid's current index in step; selectProject also
 * tells the app state. The first show refreshes the list, picks a highlight and may queue the
 * welcome sheet. Creating a project from the sheet leaves its id pending until the sheet has
 * closed, and only then is customisation opened.
 */
#include "ProjectsBrowserView.h"

#include "DamagedProjectFoldersView.h"
#include "NewProjectSheet.h"
#include "ProjectTileDelegate.h"
#include "ProjectTileGrid.h"
#include "ProjectTileModel.h"
#include "ProjectsBrowserBackdrop.h"
#include "ProjectsWindowConfigurator.h"
#include "WelcomeToQuillsteadSheet.h"

#include "Models/Store/Library/QuillsteadLaunchDestination.h"
#include "Utilities/Text/LabelText.h"
#include "Platform/MainThread.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserInteraction.h"
#include "State/Settings/SettingsKeyRegistry.h"
#include "State/Workspace/AppState.h"
#include "Views/Window/AppHelpLinks.h"
#include "Utilities/Painting/QuillPaneChrome.h"
#include "Views/Window/SceneIdentifiers.h"

#include <QActionGroup>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString &launchDestinationKey = SettingsKeyRegistry::launchDestination;
const QString &confirmBeforeOpenKey = SettingsKeyRegistry::confirmBeforeOpeningProject;
// Read with false as the default, so a user with nothing stored is shown the welcome.
const QString welcomeDismissedKey = QStringLiteral("onboarding.firstLaunchWelcomeDismissed");

// Added to the tile's width and height to make a grid cell: a tile 150 high gets a cell 172 high.
constexpr int gridSpacing = 22;

// The colour is taken by value, so the caller's palette keeps its own alpha; the old alpha is
// replaced, not multiplied.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// The frosted card's pane surface: glass at 0.96 with every corner rounded.
QuillPaneSurface::Settings frostedFieldSurface()
{
    // The shadow prepared in the constructor, the surface painted by the view and the card's
    // border all take these settings. Changing them for one alone would part the border from the
    // surface it outlines.
    QuillPaneSurface::Settings settings;
    settings.paneOpacity = 0.96;
    settings.cornerRadius = 20;
    return settings;
}

// The frosted card holding the rail and the grid. The browser paints its
// surface, whose shadow reaches past the card; the card draws the border.
class FrostedField final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QuillPaneSurface::Settings settings = frostedFieldSurface();
        // Worked out at each paint, so a changed answer from reducesTransparency() shows at the
        // next repaint.
        const QuillPaneSurface::Look look = QuillPaneSurface::look(
            settings.quillEnabled, settings.paneQuillAllowed, QuillPaneSurface::reducesTransparency(), settings.paneOpacity);
        QuillPaneSurface::paintBorder(painter, QRectF(rect()), palette(), settings, look);
    }
};

// Medium where the font's family has a face between regular and bold.
// Elsewhere Medium is drawn with the regular face, and asking for it would
// only set that face up a second time before the first paint.
QFont::Weight mediumOrRegular(const QFont &font)
{
    // The family Qt matched, which can differ from the one the font asks for; the styles have to
    // be those of the face really drawn.
    const QString family = QFontInfo(font).family();
    bool regular = false;
    bool between = false;
    for (const QString &style : QFontDatabase::styles(family)) {
        const int weight = QFontDatabase::weight(family, style);
        regular = regular || weight == QFont::Normal;
        // Both ends are excluded, so the regular and bold faces don't count as a face between
        // them, while a demi-bold one does.
        between = between || (weight > QFont::Normal && weight < QFont::Bold);
    }
    // Faces of 400 and 700 give Normal; 400, 500 and 700 give Medium. A family with no regular
    // face listed also gets Medium.
    return regular && !between ? QFont::Normal : QFont::Medium;
}

// The rail's one item, "All", always the highlighted one.
class RailItem final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(shape, withAlpha(palette().color(QPalette::Highlight), 0.14));
        // The local variable hides the method of the same name, so the call needs this-> to reach
        // the button's font.
        QFont font = this->font();
        font.setWeight(mediumOrRegular(font));
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

// The row of options and help buttons under the card.
class ActionRow final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset centres the one-pixel outline on whole pixels: a left edge at 0
        // moves to 0.5, and the line covers 0 to 1 without being clipped.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        painter.fillPath(shape, withAlpha(palette().color(QPalette::Window), 0.88));
        painter.setPen(QPen(withAlpha(palette().color(QPalette::WindowText), 0.1), 1));
        painter.drawPath(shape);
    }
};

} // namespace

ProjectsBrowserView::ProjectsBrowserView(AppState *appState, OpenWindowAction openWindow, QWidget *parent)
    : QWidget(parent), m_appState(appState), m_openWindow(std::move(openWindow))
{
    assertMainThread();
    setObjectName(QStringLiteral("ProjectsBrowserView"));
    // Blurred while the browser is built and laid out: the first paint draws it.
    QuillPaneSurface::prepareShadowAhead(frostedFieldSurface());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(18);
    // The card takes all the spare height through its stretch of 1; the action row keeps its own.
    layout->addWidget(buildFrostedField(), 1);
    layout->addWidget(buildBottomActionRow());

    // Connected after both builders have run, since the handler uses the model and the grid they
    // create.
    connect(appState, &AppState::projectsChanged, this, &ProjectsBrowserView::keepHighlightValid);
}

ProjectsBrowserView::~ProjectsBrowserView() = default;

NewProjectSheet *ProjectsBrowserView::createSheet() const
{
    // Turning the QPointer into a plain pointer casts down from QObject and needs the sheet's full
    // type, which the header only declares; hence the body is here.
    return m_createSheet;
}

WelcomeToQuillsteadSheet *ProjectsBrowserView::welcomeSheet() const
{
    return m_welcomeSheet;
}

QWidget *ProjectsBrowserView::buildFrostedField()
{
    auto *field = new FrostedField(this);
    // Kept for paintEvent, which paints the card's surface from this widget's geometry.
    m_frostedField = field;
    auto *layout = new QHBoxLayout(field);
    layout->setContentsMargins(18, 18, 18, 18);
    auto *split = new QSplitter(Qt::Horizontal, field);
    // Neither side can be dragged shut, so the rail and the grid both stay reachable.
    split->setChildrenCollapsible(false);
    split->addWidget(buildLeftRail());

    m_model = new ProjectTileModel(m_appState, this);
    auto *tiles = new QWidget(split);
    auto *tilesLayout = new QVBoxLayout(tiles);
    tilesLayout->setContentsMargins(0, 0, 0, 0);
    m_grid = new ProjectTileGrid(tiles);
    m_grid->setObjectName(QStringLiteral("ProjectGrid"));
    m_grid->setAccessibleName(tr("Projects"));
    // Installs a new selection model. The currentChanged connection below is made on that object,
    // so it must come after this call, and setting another model later would lose it.
    m_grid->setModel(m_model);
    auto *delegate = new ProjectTileDelegate(m_grid);
    m_grid->setItemDelegate(delegate);
    m_grid->setViewMode(QListView::IconMode);
    // Icon mode lets items be dragged about by default; Static pins the tiles to the layout.
    m_grid->setMovement(QListView::Static);
    // Lays the tiles out again when the view is resized, so the number of columns follows the
    // width.
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setWrapping(true);
    m_grid->setUniformItemSizes(true);
    // The highlight comes from the model's highlighted id, not from Qt's selection. The current
    // index still moves with the keys.
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The card shows through the grid.
    m_grid->viewport()->setAutoFillBackground(false);
    // Asked for with an empty option and no index, so one cell height serves every tile whatever
    // project it shows.
    const int tileHeight = delegate->sizeHint(QStyleOptionViewItem(), {}).height();
    m_grid->setGridSize(QSize(ProjectTileDelegate::tileWidth + gridSpacing, tileHeight + gridSpacing));
    tilesLayout->addWidget(m_grid, 1);
    // Made once a folder is damaged: built hidden, it cost every launch.
    const auto listDamagedFolders = [this, tiles, tilesLayout] {
        // The signal can come more than once; looking among the direct children of tiles keeps a
        // second list from being added beside the first.
        if (m_appState && !m_appState->damagedProjectFolders().isEmpty()
            && !tiles->findChild<DamagedProjectFoldersView *>(QString(), Qt::FindDirectChildrenOnly))
            tilesLayout->addWidget(new DamagedProjectFoldersView(m_appState, tiles));
    };
    // The signal reports later changes only, so folders already known to be damaged are listed
    // here.
    listDamagedFolders();
    // With tiles as the context, the connection ends when the widget captured by the lambda is
    // destroyed.
    if (m_appState)
        connect(m_appState, &AppState::damagedProjectFoldersChanged, tiles, listDamagedFolders);
    split->addWidget(tiles);
    // Index 1 is the tile side, which takes the width gained when the window grows.
    split->setStretchFactor(1, 1);
    // The second size is far more than a window offers, so in sharing out the real width the
    // splitter holds the rail to its minimum, 192, and leaves the rest to the grid.
    split->setSizes({railWidth, 10000});
    layout->addWidget(split);

    connect(m_grid, &QListView::clicked, this, [this](const QModelIndex &index) {
        // A click on a project only highlights it. The new-project tile asks for the sheet here
        // and on activation alike; presentCreateSheet ignores a request while one is up.
        if (index.data(ProjectTileModel::IsNewProjectTileRole).toBool())
            presentCreateSheet();
        else if (const std::optional<QuillProjectRecord> project = m_model->project(index))
            selectProject(project->id);
    });
    // Return, Enter, Space or a double click.
    connect(m_grid, &QListView::activated, this, [this](const QModelIndex &index) {
        if (index.data(ProjectTileModel::IsNewProjectTileRole).toBool())
            presentCreateSheet();
        else if (const std::optional<QuillProjectRecord> project = m_model->project(index))
            confirmAndOpenProject(*project);
    });
    // The arrow keys highlight the project they reach, as a click does.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &index) {
        // The id test stops an echo. With A highlighted, an arrow key reaching B finds B different
        // and selects it. When setSelectedProjectID moves the current index itself, it has already
        // stored the id, so this handler finds them equal and doesn't call the app state.
        if (const std::optional<QuillProjectRecord> project = m_model->project(index); project && project->id != m_selectedProjectID)
            selectProject(project->id);
    });
    connect(m_grid, &ProjectTileGrid::tileMenuRequested, this, [this](const QModelIndex &index, const QPoint &at) {
        const std::optional<QuillProjectRecord> project = m_model->project(index);
        // An index without a project has nothing for the menu to act on.
        if (!project)
            return;
        QMenu *menu = contextMenu(*project);
        // popup() returns at once, so the menu must outlive this handler; without the attribute
        // each one would stay until the view is destroyed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    });
    return field;
}

QWidget *ProjectsBrowserView::buildLeftRail()
{
    auto *rail = new QWidget(this);
    // With the maximum below, the splitter can move the rail's edge between 192 and 280.
    rail->setMinimumWidth(railWidth);
    rail->setMaximumWidth(280);
    auto *layout = new QVBoxLayout(rail);
    layout->setContentsMargins(0, 0, 14, 0);
    layout->setSpacing(10);
    auto *heading = new QLabel(tr("Projects"), rail);
    QFont font = heading->font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    heading->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(heading);
    auto *all = new RailItem(tr("All"), rail);
    all->setAccessibleName(tr("All"));
    all->setFlat(true);
    // Leaves 10 pixels above and below the centred text: a font 17 high gives a button of at least
    // 37.
    all->setMinimumHeight(all->fontMetrics().height() + 20);
    layout->addWidget(all);
    layout->addStretch(1);
    return rail;
}

QWidget *ProjectsBrowserView::buildBottomActionRow()
{
    auto *row = new ActionRow(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(10);

    m_optionsButton = new QToolButton(row);
    m_optionsButton->setText(tr("Options"));
    m_optionsButton->setAccessibleName(tr("Options"));
    m_optionsButton->setPopupMode(QToolButton::InstantPopup);
    m_optionsButton->setAutoRaise(true);
    auto *options = new QMenu(m_optionsButton);
    QMenu *launch = options->addMenu(tr("Launch Behavior"));
    auto *choices = new QActionGroup(launch);
    // Read once, while the row is built. Later choices stay in step because the action group is
    // exclusive and unchecks the previous one.
    const QString stored = SettingsKeyRegistry::stringValue(launchDestinationKey);
    for (QuillsteadLaunchDestination destination :
         {QuillsteadLaunchDestination::projects, QuillsteadLaunchDestination::lastProject,
          QuillsteadLaunchDestination::lastNote}) {
        QAction *action = launch->addAction(QuillsteadLaunchDestinations::label(destination));
        const QString raw = QuillsteadLaunchDestinations::rawValue(destination);
        action->setCheckable(true);
        // A stored value that matches none of the three leaves them all unchecked.
        action->setChecked(raw == stored);
        choices->addAction(action);
        // triggered follows the user's choice and not setChecked, so setting up the menu writes no
        // preference. The raw value is captured by copy because the loop's variable is gone by
        // then.
        connect(action, &QAction::triggered, this,
                [raw] { UserDefaults::standard().setString(launchDestinationKey, raw); });
    }
    m_optionsButton->setMenu(options);
    layout->addWidget(m_optionsButton);

    const auto button = [row, layout](const QString &title, auto action) {
        auto *pushButton = new QPushButton(title, row);
        pushButton->setAccessibleName(title);
        QObject::connect(pushButton, &QPushButton::clicked, row, action);
        layout->addWidget(pushButton);
    };
    button(tr("Settings…"), [this] {
        // With no window action given, the button does nothing.
        if (m_openWindow)
            m_openWindow(SceneIdentifiers::settings, std::nullopt);
    });
    button(tr("Guide"), [] { AppHelpLinks::open(AppHelpLinks::guide()); });
    button(tr("Support"), [] { AppHelpLinks::open(AppHelpLinks::support()); });
    layout->addStretch(1);
    return row;
}

void ProjectsBrowserView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The card is a direct child, so its geometry is already in this view's coordinates. Reading
    // it at each paint keeps the surface under the card after a resize.
    ProjectsBrowserBackdrop::paint(painter, rect(), QRectF(m_frostedField->geometry()), palette(), frostedFieldSurface());
}

void ProjectsBrowserView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Ahead of the first-show test, so the window is configured at each show.
    ProjectsWindowConfigurator::schedule(this, RootPresentationMode::projects);
    if (m_appeared || !m_appState)
        return;
    m_appeared = true;
    // Refreshed before the list is read, so that the fallback below picks from the current
    // projects.
    m_appState->refreshProjects();
    std::optional<QUuid> selected = m_appState->selectedProjectID();
    // Falls back to the first project when none is selected; an empty library leaves no highlight.
    if (!selected && !m_appState->projects().isEmpty())
        selected = m_appState->projects().first().id;
    // Only the highlight is set; the app state isn't told of a choice the user did not make.
    setSelectedProjectID(selected);
    // Queued so that the sheet opens after this show event has been handled.
    if (!UserDefaults::standard().boolValue(welcomeDismissedKey, false))
        QTimer::singleShot(0, this, &ProjectsBrowserView::presentWelcomeSheet);
}

void ProjectsBrowserView::setSelectedProjectID(const std::optional<QUuid> &id)
{
    // Stored before the grid's current index moves: the currentChanged handler compares against
    // it, and the old id would make it call selectProject for a change made here. With no id, the
    // current index is left where it is.
    m_selectedProjectID = id;
    m_model->setHighlightedProjectID(id);
    // The keyboard starts from the highlighted tile.
    if (id && m_grid->currentIndex() != m_model->indexOfProject(*id))
        m_grid->setCurrentIndex(m_model->indexOfProject(*id));
}

void ProjectsBrowserView::keepHighlightValid()
{
    // m_appState needs no test here, as this runs in answer to its own signal.
    const QList<QuillProjectRecord> &projects = m_appState->projects();
    if (projects.isEmpty()) {
        setSelectedProjectID(std::nullopt);
        return;
    }
    const bool stillListed = m_selectedProjectID && std::any_of(projects.begin(), projects.end(), [this](const auto &p) {
                                 return p.id == *m_selectedProjectID;
                             });
    // With A, B and C listed and B highlighted, losing C keeps B and losing B moves to A. An
    // unchanged id is set again as well, since its tile may now have another index.
    setSelectedProjectID(stillListed ? m_selectedProjectID : std::optional<QUuid>(projects.first().id));
}

void ProjectsBrowserView::selectProject(const QUuid &id)
{
    // Highlighted first, so that if the next call leads to projectsChanged, keepHighlightValid
    // already finds the new id.
    setSelectedProjectID(id);
    m_appState->selectProjectTile(id);
}

void ProjectsBrowserView::presentCreateSheet()
{
    // The QPointer clears itself once the closed sheet is deleted, which lets the next request
    // through.
    if (m_createSheet)
        return;
    m_createSheet = new NewProjectSheet([this](const QString &name) { return createProjectAndQueueCustomization(name); },
                                        this);
    m_createSheet->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes on confirming and on cancelling alike; the pending id tells createSheetClosed
    // which it was.
    connect(m_createSheet, &QDialog::finished, this, &ProjectsBrowserView::createSheetClosed);
    // Returns at once; the result arrives through the callback and the finished signal.
    m_createSheet->open();
}

void ProjectsBrowserView::confirmAndOpenProject(const QuillProjectRecord &project)
{
    // The project stays highlighted even if the question below is answered with Cancel.
    selectProject(project.id);
    if (!SettingsKeyRegistry::boolValue(confirmBeforeOpenKey)) {
        m_appState->openProject(project.id, true);
        return;
    }
    if (QWidget *top = window()) {
        top->raise();
        top->activateWindow();
    }
    UserInteraction::Confirmation confirmation;
    confirmation.title = tr("Open Quillstead project?");
    confirmation.message = project.titleForDisplay();
    confirmation.confirmLabel = tr("Open");
    confirmation.cancelLabel = tr("Cancel");
    confirmation.style = UserInteraction::AlertStyle::Informational;
    const UserInteraction::SuppressibleAnswer answer = UserInteraction::current().confirmSuppressible(confirmation);
    // Kept whichever button was pressed: after suppressing with Cancel, the next open goes ahead
    // without a question.
    if (answer.suppress)
        UserDefaults::standard().setBool(confirmBeforeOpenKey, false);
    // The app state is held by a QPointer and is tested again, as it may have been destroyed while
    // the question was up.
    if (answer.confirmed && m_appState)
        m_appState->openProject(project.id, true);
}

void ProjectsBrowserView::openProjectCustomization(const QUuid &id)
{
    if (!m_appState)
        return;
    // The app state is given the tab and the project before the window is asked for.
    m_appState->presentIconsAndTitlesWindow(IconsTitlesTab::icons, std::nullopt, std::nullopt, id);
    if (m_openWindow)
        m_openWindow(SceneIdentifiers::iconsAndTitles, std::nullopt);
}

void ProjectsBrowserView::showInfo(const QuillProjectRecord &project)
{
    const QLocale locale;
    // Converts to local time, then joins a fixed day-month-year order, with the locale's month
    // name, to the locale's short time: in British English, 5 Mar 2024, 14:07.
    const auto format = [&locale](const QDateTime &date) {
        const QDateTime local = date.toLocalTime();
        return locale.toString(local.date(), QStringLiteral("d MMM yyyy")) + QStringLiteral(", ")
             + locale.toString(local.time(), QLocale::ShortFormat);
    };
    const QString text = QStringList{tr("Name: ") + project.titleForDisplay(), tr("Location: ") + project.rootURL,
                                     tr("Created: ") + format(project.createdAt),
                                     tr("Modified: ") + format(project.updatedAt)}
                             .join(QLatin1Char('\n'));
    UserInteraction::current().showAlert({tr("Project Info"), text, UserInteraction::AlertStyle::Informational});
}

QMenu *ProjectsBrowserView::contextMenu(const QuillProjectRecord &project)
{
    // The view is the parent, so a caller that wants the menu gone sooner has to arrange it, as
    // the tile menu handler does.
    auto *menu = new QMenu(this);
    const QUuid id = project.id;
    // The record is captured by copy, since the reference passed in need not last until an entry
    // is chosen; entries that need only the id capture that.
    connect(menu->addAction(tr("Open")), &QAction::triggered, this, [this, project] { confirmAndOpenProject(project); });
    // A bare ampersand in a menu text marks a shortcut letter, so this title goes through
    // LabelText::literal.
    connect(menu->addAction(LabelText::literal(tr("Change Icon & Title…"))), &QAction::triggered, this, [this, id] {
        m_appState->selectProjectTile(id);
        openProjectCustomization(id);
    });
    connect(menu->addAction(tr("Show in File Manager")), &QAction::triggered, this,
            [this, id] { m_appState->showProjectInFinder(id); });
    connect(menu->addAction(tr("Get Info")), &QAction::triggered, this, [this, project] { showInfo(project); });
    menu->addSeparator();
    connect(menu->addAction(tr("Move to Trash")), &QAction::triggered, this,
            [this, id] { m_appState->moveProjectToTrash(id); });
    return menu;
}

bool ProjectsBrowserView::createProjectAndQueueCustomization(const QString &name)
{
    Result<QuillProjectRecord> created = m_appState->createProject(name, QStringLiteral("sf:archivebox.fill"));
    if (!created) {
        // Nothing is highlighted or left pending on failure, and false goes back to the sheet.
        UserInteraction::current().showAlert(
            {tr("Could Not Create Project"), created.errorMessage(), UserInteraction::AlertStyle::Warning});
        return false;
    }
    setSelectedProjectID(created->id);
    // Customisation waits for the sheet to close; createSheetClosed picks this id up.
    m_pendingProjectCustomizationID = created->id;
    return true;
}

void ProjectsBrowserView::createSheetClosed()
{
    // Taken and emptied in one step, so a later sheet that is cancelled can't reopen customisation
    // for this project.
    const std::optional<QUuid> pending = std::exchange(m_pendingProjectCustomizationID, std::nullopt);
    if (pending)
        openProjectCustomization(*pending);
}

QString ProjectsBrowserView::starterBody()
{
    // Joined by a blank line, so each entry is a paragraph of its own.
    return QStringList{tr("Start Here"), tr("Write or paste your first draft here."),
                       tr("Drag PDFs into the binder when you want research beside your notes."),
                       tr("Add tags in the Inspector when a project starts to branch."),
                       tr("Your projects live in ~/Documents/Quillstead/.")}
        .join(QStringLiteral("\n\n"));
}

void ProjectsBrowserView::presentWelcomeSheet()
{
    // The call is queued by showEvent, so the app state may have gone by the time it runs.
    if (m_welcomeSheet || !m_appState)
        return;
    // The first argument is true when the library already has projects. The guide callback only
    // opens its link and leaves the welcome undismissed.
    m_welcomeSheet = new WelcomeToQuillsteadSheet(
        !m_appState->projects().isEmpty(), [this] { createStarterProjectFromWelcome(); },
        [this] { showBlankProjectFromWelcome(); },
        [] { AppHelpLinks::open(AppHelpLinks::guide()); }, [this] { dismissWelcome(); }, this);
    m_welcomeSheet->setAttribute(Qt::WA_DeleteOnClose);
    // However it goes away, the welcome has been dealt with.
    connect(m_welcomeSheet, &QDialog::finished, this,
            [] { UserDefaults::standard().setBool(welcomeDismissedKey, true); });
    m_welcomeSheet->open();
}

void ProjectsBrowserView::dismissWelcome()
{
    // Stored here too, so it holds even with no sheet up; accept() then emits finished, whose
    // handler writes the same value again.
    UserDefaults::standard().setBool(welcomeDismissedKey, true);
    if (m_welcomeSheet)
        m_welcomeSheet->accept();
}

void ProjectsBrowserView::createStarterProjectFromWelcome()
{
    // Dismissed before the project is created, so a failure leaves its warning but doesn't bring
    // the welcome back.
    dismissWelcome();
    Result<QuillProjectRecord> created = m_appState->createProject(tr("My Quillstead Project"), QStringLiteral("sparkles"));
    if (!created) {
        UserInteraction::current().showAlert(
            {tr("Could Not Create Starter Project"), created.errorMessage(), UserInteraction::AlertStyle::Warning});
        return;
    }
    m_appState->createNote(starterBody(), std::nullopt);
    // Customisation opens for the project that is current at this point, and is skipped when there
    // is none.
    if (m_appState->currentProject())
        openProjectCustomization(m_appState->currentProject()->id);
}

void ProjectsBrowserView::showBlankProjectFromWelcome()
{
    // No project is made here; that waits for a name confirmed in the sheet.
    dismissWelcome();
    // The welcome sheet is on its way out when the next one is asked for.
    QTimer::singleShot(0, this, &ProjectsBrowserView::presentCreateSheet);
}
