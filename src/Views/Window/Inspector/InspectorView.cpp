/*
 * Picks the one page that stands below the tab picker and keeps it current. Store signals,
 * preference changes and editor notifications update the shared view state where needed and then
 * lead to refresh(), which brings the matching page up to date before showPage() swaps it in.
 * context() decides between chart, note, folder and text from the tab, the stored snapshot and the
 * selection. Refreshes asked for while the inspector is hidden are folded into one at the next
 * show. Version history takes its own path: a background read fills the list and
 * versionSnapshotsLoaded() announces it, without a refresh.
 */
#include "InspectorView.h"

#include "InspectorCards.h"
#include "InspectorDocumentTab.h"
#include "InspectorTabPicker.h"
#include "Formatting/InspectorChartCard.h"
#include "Formatting/InspectorShapeTab.h"
#include "Formatting/InspectorTextPage.h"

#include "Models/ShapeEngine/EditorShapeSelectionSnapshot.h"
#include "Platform/NotificationCenter.h"
#include "Platform/SystemSymbolIcons.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "State/Workspace/AppStateSupport.h"
#include "State/Workspace/History/NoteVersionHistoryStore.h"
#include "Utilities/RichText/BinderRTF.h"
#include "Utilities/Painting/ColorExtensions.h"
#include "Utilities/Text/EditorSelectionSnapshot.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Platform/Widgets/FocusChain.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace {

const QString richTextMode = QStringLiteral("Rich Text");
const QString markdownMode = QStringLiteral("Markdown");

// Takes a value only when the variant holds exactly T. QVariant could turn a string into a QUuid,
// but here a string under a QUuid key counts as absent, the same as a missing key.
template <typename T>
std::optional<T> typedValue(const QVariantMap &userInfo, const QString &key)
{
    const auto found = userInfo.constFind(key);
    if (found == userInfo.cend() || found->metaType() != QMetaType::fromType<T>())
        return std::nullopt;
    return found->value<T>();
}

// The page comes with an empty vertical layout, so callers add their cards through page->layout().
QWidget *cardColumn(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    return page;
}

} // namespace

// The pages must exist before the signals are connected and before the closing refresh(), since
// both lead to showPage().
InspectorView::InspectorView(AppState *appState, QWidget *parent) : QWidget(parent), m_appState(appState)
{
    setObjectName(QStringLiteral("InspectorView"));
    setAccessibleName(tr("Inspector"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    FocusChain::leaveToControls(m_scrollArea);
    m_scrollArea->setWidgetResizable(true);
    // Scrolled by wheel and touchpad, without a bar beside the cards.
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setAutoFillBackground(false);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scrollArea);

    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(14, 14, 14, 14);
    columnLayout->setSpacing(16);
    // The labels follow allPrimaryTabs, so a picker index is also an index into that list: 1 is
    // "Shape" in both.
    QStringList tabLabels;
    for (InspectorPrimaryTab tab : InspectorTabs::allPrimaryTabs)
        tabLabels.append(InspectorTabs::rawValue(tab));
    m_tabPicker = new InspectorTabPicker(tabLabels, tr("Inspector Tabs"), column);
    columnLayout->addWidget(m_tabPicker);
    auto *pages = new QWidget(column);
    m_pages = new QVBoxLayout(pages);
    m_pages->setContentsMargins(0, 0, 0, 0);
    m_pages->setSpacing(0);
    columnLayout->addWidget(pages);
    columnLayout->addStretch(1);
    // setWidget() takes ownership of the parentless column and switches its background fill on, so
    // the call that switches it off has to come after this one.
    m_scrollArea->setWidget(column);
    // The scroll area fills its widget with the window colour; the cards sit on the pane's own surface.
    column->setAutoFillBackground(false);
    buildPages();

    // value() gives a default-constructed tab for an index out of range, so -1 would select Text
    // instead of reading past the list.
    connect(m_tabPicker, &InspectorTabPicker::currentIndexChanged, this,
            [this](int index) { setPrimaryTab(InspectorTabs::allPrimaryTabs.value(index)); });

    // The braced list needs signals of one pointer type; a signal with other parameters needs a
    // connect of its own.
    for (auto signal : {&AppState::notesChanged, &AppState::foldersChanged, &AppState::selectedFolderIDChanged,
                        &AppState::activeTagFilterChanged, &AppState::tagColorHexesChanged, &AppState::currentProjectChanged})
        connect(appState, signal, this, &InspectorView::refresh);
    connect(appState, &AppState::selectedNoteIDChanged, this, &InspectorView::handleSelectedNoteChanged);
    // Preferences are read from the store at each refresh, so a key that affects a page must be
    // named here, or its change shows only at the next refresh for another reason.
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == InspectorPreferences::editorMode || key == InspectorPreferences::documentTagsExpanded
            || key == InspectorPreferences::documentTagLibraryExpanded || key == InspectorPreferences::highlightStrength)
            refresh();
    });

    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(EditorSelectionSnapshotNotifications::didChange, this,
                       [this](const Notification &notification) { handleSelectionSnapshot(notification); });
    center.addObserver(EditorShapeSelectionSnapshotNotifications::didChange, this,
                       [this](const Notification &notification) { handleShapeSnapshot(notification); });
    center.addObserver(QLatin1String(NoteVersionHistoryStore::snapshotsDidChange), this,
                       [this](const Notification &notification) { handleVersionHistoryChange(notification); });
    // No page is current yet, so this refresh runs even though the inspector is still hidden, and
    // a page is in place before the first show.
    refresh();
}

InspectorView::~InspectorView() = default;

void InspectorView::buildPages()
{
    QWidget *host = m_pages->parentWidget();

    // The editor-mode notice: the mode's name with its symbol, then why the
    // rich text controls are missing.
    m_noticePage = new QWidget(host);
    auto *notice = new QVBoxLayout(m_noticePage);
    notice->setContentsMargins(0, 8, 0, 8);
    notice->setSpacing(12);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    m_noticeIcon = new QLabel(m_noticePage);
    // The labels are made without a parent; the layouts hand them to the notice page once they are
    // installed in it.
    m_noticeTitle = InspectorCards::label(QString(), SemanticFont::Role::body, InspectorCards::Tone::secondary, QFont::DemiBold);
    titleRow->addWidget(m_noticeIcon);
    titleRow->addWidget(m_noticeTitle, 1);
    notice->addLayout(titleRow);
    m_noticeText = InspectorCards::label(QString(), SemanticFont::Role::caption, InspectorCards::Tone::tertiary);
    m_noticeText->setWordWrap(true);
    notice->addWidget(m_noticeText);

    m_emptyPage = cardColumn(host);
    m_emptyPage->layout()->addWidget(InspectorCards::emptyStateCard(
        QStringLiteral("Inspector"), tr("Select a note, folder, or image to edit its details."), SemanticFont::Role::callout));

    // The other pages hold many controls and only one page shows at a time,
    // so each is built when first needed.
    addPage(m_noticePage);
    addPage(m_emptyPage);
}

// The explicit hide() matters for pages built later: a layout shows a child added to a visible
// host unless that child was hidden on purpose. From then on showPage() decides what is seen.
void InspectorView::addPage(QWidget *page)
{
    page->hide();
    m_pages->addWidget(page);
}

// Takes the member pointer by reference, so the first call fills the member and later calls return
// it and ignore the arguments. The host goes in last, so each page's constructor must take its
// parent as the final parameter. The member is still null while that constructor runs, so a page
// must not ask the inspector for itself there.
template <typename Page, typename... Arguments>
Page *InspectorView::builtOnce(Page *&page, Arguments &&...arguments)
{
    if (!page) {
        page = new Page(std::forward<Arguments>(arguments)..., m_pages->parentWidget());
        addPage(page);
    }
    return page;
}

InspectorShapeTab *InspectorView::shapeTab()
{
    return builtOnce(m_shapePage, m_appState, &m_state);
}

InspectorChartCard *InspectorView::chartCard()
{
    return builtOnce(m_chartPage, m_appState);
}

InspectorTextPage *InspectorView::textPage()
{
    return builtOnce(m_textPage, m_appState, &m_state);
}

InspectorDocumentTab *InspectorView::documentTab()
{
    return builtOnce(m_documentTab, this);
}

// The tab is stored before the picker moves: if the picker reports the move, the handler comes
// back here with the same tab, and any refresh on the way already reads the new one.
void InspectorView::setPrimaryTab(InspectorPrimaryTab tab)
{
    m_state.primaryTab = tab;
    m_tabPicker->setCurrentIndex(int(InspectorTabs::allPrimaryTabs.indexOf(tab)));
    refresh();
}

// The order of the checks is the priority. A selected chart wins on the Text and Document tabs,
// then the selected note, then the selected folder. A folder has no text context, so with a folder
// and no note the Text tab also gets folderMetadata and shows the document page.
InspectorSelectionContext InspectorView::context() const
{
    InspectorSelectionContext result;
    if (m_state.primaryTab != InspectorPrimaryTab::shape && m_state.snapshot.selectedChart) {
        result.kind = InspectorSelectionContext::Kind::chartSelection;
        result.chart = m_state.snapshot.selectedChart;
        return result;
    }
    if (!m_appState)
        return result;
    if (std::optional<NoteRecord> note = m_appState->selectedNote()) {
        if (m_state.primaryTab == InspectorPrimaryTab::document) {
            result.kind = InspectorSelectionContext::Kind::noteMetadata;
            result.note = std::move(note);
        } else {
            result.kind = InspectorSelectionContext::Kind::textSelection;
        }
        return result;
    }
    if (std::optional<FolderRecord> folder = m_appState->selectedFolder()) {
        result.kind = InspectorSelectionContext::Kind::folderMetadata;
        result.folder = std::move(folder);
    }
    return result;
}

QString InspectorView::currentFolderName() const
{
    // The name stands in when the title's RTF yields no plain string.
    const auto folderTitle = [](const FolderRecord &folder) {
        return BinderRTF::plainString(folder.titleRTF).value_or(folder.name);
    };
    if (!m_appState)
        return QStringLiteral("None");
    if (const std::optional<NoteRecord> note = m_appState->selectedNote()) {
        // A selected note settles the answer here: if its folder ID matches no folder the result
        // is "None", even while a folder is selected.
        for (const FolderRecord &folder : m_appState->folders()) {
            if (folder.id == note->folderID)
                return folderTitle(folder);
        }
        return QStringLiteral("None");
    }
    if (const std::optional<FolderRecord> folder = m_appState->selectedFolder())
        return folderTitle(*folder);
    return QStringLiteral("None");
}

void InspectorView::loadVersionSnapshots(const QUuid &noteID)
{
    // Numbers the reads so that only the newest may fill the list. If read 4 is still running when
    // read 5 starts, the counter is 5 and read 4's result is dropped, whichever finishes first.
    const quint64 read = ++m_versionSnapshotsRead;
    // A reload for the same note keeps the old list on view until the new one is in; only another
    // note's list is cleared at once.
    if (m_versionSnapshotsNoteID != noteID) {
        m_versionSnapshotsNoteID = noteID;
        m_state.versionSnapshots.clear();
    }
    if (!m_appState)
        return;
    auto *watcher = new QFutureWatcher<QList<NoteVersionSnapshot>>(this);
    // Connected before setFuture(), so a read that finishes at once is still reported.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, read] {
        // Comes before the check so that outdated reads free their watcher too. Deletion waits for
        // the event loop, so result() can still be read below.
        watcher->deleteLater();
        // A later read, or another note's, is the one shown.
        if (read != m_versionSnapshotsRead)
            return;
        m_state.versionSnapshots = watcher->result();
        emit versionSnapshotsLoaded();
    });
    // The project root is fetched here, on the calling thread, and the worker gets it as an
    // argument, so the task itself does not reach into AppState.
    watcher->setFuture(QtConcurrent::run(&NoteVersionHistoryStore::snapshots, noteID, m_appState->currentProjectRootURL()));
}

// The notice symbol is a pixmap tinted with the palette of the moment, so a new palette means
// painting it again. The event can arrive before buildPages() has made the labels, hence the null
// check.
void InspectorView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_noticeTitle)
        refreshNotice();
}

// Qt marks the widget visible before it sends this event, so the refresh() here gets past its own
// hidden check.
void InspectorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_refreshPending)
        refresh();
}

void InspectorView::refresh()
{
    // A hidden inspector (its pane folded away) catches up when shown.
    if (!isVisible() && m_currentPage) {
        m_refreshPending = true;
        return;
    }
    m_refreshPending = false;
    // The Shape tab is settled without context(): its page shows whatever note, folder or chart is
    // selected.
    if (m_state.primaryTab == InspectorPrimaryTab::shape) {
        // The accessor has to run before showPage(), since it is what fills m_shapePage on first
        // use. The chart, document and text branches below rely on the same order.
        shapeTab()->refresh();
        showPage(m_shapePage);
        return;
    }
    const InspectorSelectionContext current = context();
    switch (current.kind) {
    // context() sets the chart together with this kind, so it can be dereferenced without a check.
    case InspectorSelectionContext::Kind::chartSelection:
        chartCard()->refresh(*current.chart);
        showPage(m_chartPage);
        break;
    // Notes and folders share one page; the folder is passed on only when there is no note.
    case InspectorSelectionContext::Kind::noteMetadata:
    case InspectorSelectionContext::Kind::folderMetadata:
        // Before the tab shows: the version card loads when it comes on screen.
        documentTab()->update(current.note, current.note ? std::nullopt : current.folder);
        showPage(m_documentTab);
        break;
    case InspectorSelectionContext::Kind::textSelection:
        // Any mode other than exactly "Rich Text" gets the notice in place of the text controls.
        if (m_state.editorMode() == richTextMode) {
            textPage()->refresh();
            showPage(m_textPage);
        } else {
            refreshNotice();
            showPage(m_noticePage);
        }
        break;
    case InspectorSelectionContext::Kind::empty:
        showPage(m_emptyPage);
        break;
    }
}

void InspectorView::showPage(QWidget *page)
{
    // A refresh that stays on the same page ends here, so the document tab is not told that it
    // left the screen.
    if (m_currentPage == page)
        return;
    if (m_currentPage)
        m_currentPage->hide();
    // At the first call both pointers can be null and would compare equal, so the null check keeps
    // leftScreen() from being called on nothing.
    if (m_documentTab && m_currentPage == m_documentTab)
        m_documentTab->leftScreen();
    m_currentPage = page;
    page->show();
}

void InspectorView::refreshNotice()
{
    const QString mode = m_state.editorMode();
    const bool markdown = mode == markdownMode;
    m_noticeTitle->setText(mode);
    // The symbol is drawn as a square as high as the title's line, so it follows the font size.
    const int size = m_noticeTitle->fontMetrics().height();
    // The symbol takes its title's colour.
    m_noticeIcon->setPixmap(ColorExtensions::tintedForChromeIcon(
        SystemSymbolIcons::icon(markdown ? QStringLiteral("number") : QStringLiteral("textformat")).pixmap(size, size),
        InspectorCards::toneColor(palette(), InspectorCards::Tone::secondary)));
    // The object name tells which symbol is shown, since the finished pixmap carries no name.
    m_noticeIcon->setObjectName(markdown ? QStringLiteral("number") : QStringLiteral("textformat"));
    m_noticeText->setText(markdown ? tr("Markdown mode uses lightweight syntax for formatting. Rich text controls are not available.")
                                   : tr("Plain Text mode stores content without formatting. Rich text controls are not available."));
}

// Accepts a snapshot only when it names the selected note as its target. One without a target, or
// from an editor on another note, leaves the state as it was.
void InspectorView::handleSelectionSnapshot(const Notification &notification)
{
    const std::optional<EditorSelectionSnapshot> snapshot =
        typedValue<EditorSelectionSnapshot>(notification.userInfo, EditorSelectionSnapshotNotifications::snapshotKey);
    if (!snapshot || !m_appState)
        return;
    const std::optional<QUuid> selected = m_appState->selectedNoteID();
    if (!selected)
        return;
    const std::optional<QUuid> target =
        typedValue<QUuid>(notification.userInfo, EditorSelectionSnapshotNotifications::targetNoteIDKey);
    if (!target || *target != *selected)
        return;
    // The size draft is replaced along with the snapshot, so text typed there but not applied
    // gives way to the selection's size: 10.5 becomes "10.5".
    m_state.snapshot = *snapshot;
    m_state.fontSizeDraft = InspectorViewState::fontSizeString(snapshot->fontSize);
    logSelection(QStringLiteral("snapshot"), selected);
    refresh();
}

// Shape snapshots are stored on every tab and without a check of the note, but only the Shape tab
// redraws at once. On the others the value waits until setPrimaryTab() refreshes.
void InspectorView::handleShapeSnapshot(const Notification &notification)
{
    const std::optional<EditorShapeSelectionSnapshot> snapshot =
        typedValue<EditorShapeSelectionSnapshot>(notification.userInfo, EditorShapeSelectionSnapshot::userInfoKey);
    if (!snapshot)
        return;
    m_state.shapeSnapshot = *snapshot;
    if (m_state.primaryTab == InspectorPrimaryTab::shape)
        refresh();
}

void InspectorView::handleVersionHistoryChange(const Notification &notification)
{
    const std::optional<QUuid> noteID =
        typedValue<QUuid>(notification.userInfo, QLatin1String(NoteVersionHistoryStore::noteIDUserInfoKey));
    // noteID is known to hold a value by the last comparison, so an empty selection counts as
    // different and returns as well.
    if (!noteID || !m_appState || m_appState->selectedNoteID() != noteID)
        return;
    loadVersionSnapshots(*noteID);
}

void InspectorView::handleSelectedNoteChanged()
{
    const std::optional<QUuid> selected = m_appState ? m_appState->selectedNoteID() : std::nullopt;
    // Only an empty selection resets the shape snapshot; moving from note to note keeps the last
    // one until another is posted.
    if (!selected)
        m_state.shapeSnapshot = EditorShapeSelectionSnapshot();
    logSelection(QStringLiteral("selectedNoteIDChanged"), selected);
    refresh();
}

void InspectorView::logSelection(const QString &reason, const std::optional<QUuid> &selectedID) const
{
    // Leaves before the title is decoded from RTF, so selection changes cost next to nothing while
    // debug logging is off.
    if (!lcSelectionSync().isDebugEnabled() || !m_appState)
        return;
    const std::optional<NoteRecord> note = m_appState->selectedNote();
    const QString title = note ? BinderRTF::plainString(note->titleRTF).value_or(note->titleForList()) : QStringLiteral("nil");
    // All four values go into one arg() call, which fills the places in a single pass. With
    // chained calls a title containing "%4" would be taken for a place to fill.
    qCDebug(lcSelectionSync).noquote()
        << QStringLiteral("inspectorSelection reason=%1 selectedDocumentID=%2 selectedDocumentTitle=%3 "
                          "inspectorLoadedDocumentID=%4")
               .arg(reason, AppStateSupport::uuidOrNil(selectedID), title,
                    AppStateSupport::uuidOrNil(note ? std::optional<QUuid>(note->id) : std::nullopt));
}
