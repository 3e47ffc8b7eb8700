/*
 * Runs the three-tab page that gives the selected binder item an icon or title and fills the two
 * slot libraries. A click on a filled slot applies its icon; on an empty one it starts a character
 * capture or an image import. A capture arms m_characterCaptureTarget, and the text that then
 * reaches the hidden field becomes an icon value for that target and disarms it. Slot changes go
 * to the preferences alone; their change signal leads to refreshSlots, which decodes them again
 * for the grids.
 */
#include "IconsAndTitlesView.h"

#include "CharacterPalette.h"
#include "CustomIconImport.h"
#include "IconSlotLibrary.h"
#include "RichTitlesPane.h"
#include "SlotPreview.h"

#include "Platform/MainThread.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserInteraction.h"
#include "Platform/Widgets/WindowOrdering.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Text/EmojiPresentation.h"
#include "Views/Binder/Rows/BinderIconStorage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QColor accentYellow = QColor::fromRgbF(0.95f, 0.79f, 0.2f);

// Bordered prominent, tinted yellow, a dark label, large.
void styleAccentButton(QPushButton *button)
{
    button->setMinimumHeight(32);
    // The disabled fill repeats the accent by hand: 0.95, 0.79 and 0.2 of 255 are 242, 201 and 51,
    // here at alpha 90. A change to accentYellow has to be made there as well.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: rgba(0, 0, 0, 224); border: none;"
                                         " border-radius: 7px; padding: 5px 16px; }"
                                         "QPushButton:pressed { background: %2; }"
                                         "QPushButton:disabled { background: rgba(242, 201, 51, 90);"
                                         " color: rgba(0, 0, 0, 110); }")
                              .arg(accentYellow.name(), accentYellow.darker(115).name()));
}

QPushButton *makeAccentButton(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setAccessibleName(title);
    // In a dialog, an auto-default button becomes the default while it has the focus, and would
    // take Return away from Done.
    button->setAutoDefault(false);
    styleAccentButton(button);
    return button;
}

// The order of the segments in the strip. A tab's integer value is also its button id and its page
// index in m_panes.
constexpr IconsTitlesTab allTabs[] = {IconsTitlesTab::icons, IconsTitlesTab::customIcons, IconsTitlesTab::titles};

BinderIconValue imageValue(const QString &fileName)
{
    return {BinderIconValue::Kind::image, fileName};
}

} // namespace

IconsAndTitlesView::IconsAndTitlesView(AppState *appState, QWidget *parent) : QWidget(parent), m_appState(appState)
{
    assertMainThread();
    setObjectName(QStringLiteral("IconsAndTitlesView"));
    setMinimumSize(520, 440);
    // In the application's look, which the theme sets, as every window is.
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    m_divider = new QWidget(this);
    m_divider->setFixedHeight(1);
    layout->addWidget(m_divider);
    layout->addWidget(buildTabStrip());
    // Needs both the divider and the tab buttons, so it comes after the strip is built.
    applyChromeStyle();

    m_panes = new QStackedWidget(this);
    m_titlesPane = new RichTitlesPane(appState, m_panes);
    // The pages go in by the enum's integer values, since setTab picks a page with int(tab). A
    // page added out of order would show under the wrong segment.
    m_panes->addWidget(buildIconsPane());
    m_panes->addWidget(buildCustomIconsPane());
    m_panes->addWidget(m_titlesPane);
    auto *content = new QVBoxLayout;
    content->setContentsMargins(24, 0, 24, 20);
    content->addWidget(m_panes, 1);
    layout->addLayout(content, 1);

    // The hidden field that typed or palette characters land in: 1 × 1 in
    // the top-leading corner, nearly transparent, deaf to the mouse.
    m_captureField = new QLineEdit(this);
    m_captureField->setObjectName(QStringLiteral("characterCaptureField"));
    m_captureField->setAccessibleName(tr("Character capture"));
    m_captureField->setGeometry(0, 0, 1, 1);
    m_captureField->setFrame(false);
    m_captureField->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_captureField->setStyleSheet(QStringLiteral("background: transparent; border: none; color: transparent;"));
    // Tab skips the field and the mouse passes through it, so it gets the keyboard when
    // beginCharacterCapture sets the focus on it.
    m_captureField->setFocusPolicy(Qt::ClickFocus);
    m_captureField->installEventFilter(this);
    // textChanged also reports changes made by code, which is how a palette pick, put in with
    // insert(), takes the same path as typing. It reports clear() as well, so the handler has to
    // ignore empty text.
    connect(m_captureField, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_characterCaptureValue = text;
        handleCharacterCapture(text);
    });

    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == IconSlotLibrary::favoriteIconsKey || key == IconSlotLibrary::customIconsKey)
            refreshSlots();
    });
    for (auto signal : {&AppState::selectedNoteIDChanged, &AppState::selectedFolderIDChanged,
                        &AppState::selectedProjectIDChanged})
        connect(appState, signal, this, &IconsAndTitlesView::refreshTarget);
    // A request for a tab while the window is already on screen (Rename on
    // another item) switches to it too.
    connect(appState, &AppState::iconsAndTitlesInitialTabChanged, this, [this] {
        // While the view is hidden the request stays in AppState, and showEvent picks it up.
        if (isVisible())
            applyWaitingInitialTab();
    });

    // These calls use the panes, grids and buttons made above, so they come last. Icons is only
    // the starting tab: a tab waiting in AppState replaces it when the view is shown.
    setTab(IconsTitlesTab::icons);
    refreshSlots();
    refreshTarget();
}

QWidget *IconsAndTitlesView::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 14, 20, 14);
    auto *title = new QLabel(tr("Icons and Titles"), header);
    QFont headline = title->font();
    headline.setWeight(QFont::DemiBold);
    headline.setPointSizeF(headline.pointSizeF() + 1);
    title->setFont(headline);
    row->addWidget(title);
    row->addStretch(1);
    m_doneButton = makeAccentButton(tr("Done"), header);
    // Lifts the 32-pixel minimum that makeAccentButton sets, so the header button keeps its
    // natural height.
    m_doneButton->setMinimumHeight(0);
    // Return in the window presses it, as in a dialog.
    m_doneButton->setDefault(true);
    // Closes the window that shows this view, never some other key window.
    connect(m_doneButton, &QPushButton::clicked, this, [this] { window()->close(); });
    row->addWidget(m_doneButton);
    return header;
}

QString IconsAndTitlesView::tabTitle(IconsTitlesTab tab)
{
    switch (tab) {
    case IconsTitlesTab::icons:
        return tr("Icons");
    case IconsTitlesTab::customIcons:
        return tr("Custom Icons");
    case IconsTitlesTab::titles:
        return tr("Titles");
    }
    return {};
}

QWidget *IconsAndTitlesView::buildTabStrip()
{
    auto *strip = new QWidget(this);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(24, 14, 24, 14);
    row->setSpacing(0);
    m_tabGroup = new QButtonGroup(strip);
    m_tabGroup->setExclusive(true);
    for (IconsTitlesTab tab : allTabs) {
        auto *segment = new QPushButton(tabTitle(tab), strip);
        segment->setCheckable(true);
        segment->setAccessibleName(segment->text());
        segment->setAutoDefault(false);
        segment->setFocusPolicy(Qt::TabFocus);
        segment->setMinimumHeight(26);
        m_tabGroup->addButton(segment, int(tab));
        row->addWidget(segment, 1);
    }
    // idClicked answers clicks, not setChecked(), so the check that setTab puts on a segment does
    // not call setTab again.
    connect(m_tabGroup, &QButtonGroup::idClicked, this, [this](int id) { setTab(IconsTitlesTab(id)); });
    return strip;
}

void IconsAndTitlesView::applyChromeStyle()
{
    const QColor text = palette().color(QPalette::WindowText);
    // Tints are the window text colour at a low alpha, so they stand out on a light or a dark
    // background alike. Alpha 31 of 255 is about 12 percent.
    const auto faint = [&text](int alpha) {
        return QStringLiteral("rgba(%1, %2, %3, %4)").arg(text.red()).arg(text.green()).arg(text.blue()).arg(alpha);
    };
    m_divider->setStyleSheet(QStringLiteral("background: %1;").arg(faint(31)));
    const QString segment = QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                           " padding: 3px 10px; }"
                                           "QPushButton:checked { background: %4; color: rgba(0, 0, 0, 224); }")
                                .arg(faint(20), text.name(), faint(30), accentYellow.name());
    for (QAbstractButton *button : m_tabGroup->buttons())
        button->setStyleSheet(segment);
}

bool IconsAndTitlesView::eventFilter(QObject *watched, QEvent *event)
{
    // Takes Escape only while a capture is armed or the palette is on screen; otherwise the key
    // goes its usual way.
    if (watched == m_captureField && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
        && (m_characterCaptureTarget || (m_characterPalette && m_characterPalette->isVisible()))) {
        m_characterCaptureTarget.reset();
        // Hiding a visible palette emits closed, whose handler gives the keyboard back. With no
        // palette on screen there is no such signal, so it is done directly.
        if (m_characterPalette && m_characterPalette->isVisible())
            m_characterPalette->hide();
        else
            giveKeyboardBack();
        // Swallows the key, so the same Escape does not travel on and act on the window too.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void IconsAndTitlesView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A palette change can arrive before the strip exists. m_divider is made before m_tabGroup, so
    // testing the group covers both widgets that applyChromeStyle touches.
    if (event->type() == QEvent::PaletteChange && m_tabGroup)
        applyChromeStyle();
}

QWidget *IconsAndTitlesView::buildIconsPane()
{
    auto *pane = new QWidget(m_panes);
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_characterViewerButton = makeAccentButton(tr("Character Viewer"), pane);
    connect(m_characterViewerButton, &QPushButton::clicked, this,
            [this] { beginCharacterCapture(CharacterCaptureTarget::selectedItem()); });
    column->addWidget(m_characterViewerButton, 0, Qt::AlignHCenter);
    auto *favorites = new QLabel(tr("Favorites"), pane);
    favorites->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(favorites);
    m_favoriteGrid = new IconSlotGrid(IconSlotGrid::Library::favorites, pane);
    connect(m_favoriteGrid, &IconSlotGrid::slotClicked, this,
            [this](int index) { slotClicked(IconSlotGrid::Library::favorites, index); });
    connect(m_favoriteGrid, &IconSlotGrid::slotMenuRequested, this, [this](int index, const QPoint &position) {
        slotMenu(IconSlotGrid::Library::favorites, index)->exec(position);
    });
    column->addWidget(m_favoriteGrid);
    column->addStretch(1);
    return pane;
}

QWidget *IconsAndTitlesView::buildCustomIconsPane()
{
    auto *pane = new QWidget(m_panes);
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_importButton = makeAccentButton(tr("+ Import from Device"), pane);
    connect(m_importButton, &QPushButton::clicked, this, [this] {
        // The slot is looked up at the click, from the stored text, so it reflects earlier imports
        // and deletions. In a full library the index is 0, and the import replaces the first icon.
        importCustomIcon(IconSlotLibrary::firstAvailableIndex(IconSlotLibrary::storedSlots(IconSlotLibrary::customIconsKey)));
    });
    column->addWidget(m_importButton, 0, Qt::AlignHCenter);
    m_customGrid = new IconSlotGrid(IconSlotGrid::Library::custom, pane);
    connect(m_customGrid, &IconSlotGrid::slotClicked, this,
            [this](int index) { slotClicked(IconSlotGrid::Library::custom, index); });
    connect(m_customGrid, &IconSlotGrid::slotMenuRequested, this, [this](int index, const QPoint &position) {
        slotMenu(IconSlotGrid::Library::custom, index)->exec(position);
    });
    for (int index = 0; index < IconSlotLibrary::slotCount; ++index) {
        // The handler's result tells the preview whether the drop was taken, not whether the
        // picture proved usable.
        m_customGrid->slotPreview(index)->setDropHandler(
            [this, index](const QMimeData *mime) { return importCustomIcon(mime, index); });
    }
    column->addWidget(m_customGrid);
    column->addStretch(1);
    return pane;
}

// Switches page and segment together, whether a click or AppState asked for it. Qt marks a widget
// visible before sending its show event, so a Titles request applied from showEvent also moves the
// focus to the title, while the constructor's call, made before showing, leaves the focus alone.
void IconsAndTitlesView::setTab(IconsTitlesTab tab)
{
    m_tab = tab;
    m_panes->setCurrentIndex(int(tab));
    if (QAbstractButton *segment = m_tabGroup->button(int(tab)))
        segment->setChecked(true);
    // Rename opens this tab: the title is ready for typing.
    if (tab == IconsTitlesTab::titles && isVisible())
        m_titlesPane->focusTitle();
}

CharacterPalette *IconsAndTitlesView::characterPalette() const
{
    return m_characterPalette;
}

QPushButton *IconsAndTitlesView::tabButton(IconsTitlesTab tab) const
{
    return qobject_cast<QPushButton *>(m_tabGroup->button(int(tab)));
}

void IconsAndTitlesView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // those leave the current tab as it is.
    if (!event->spontaneous())
        applyWaitingInitialTab();
}

void IconsAndTitlesView::applyWaitingInitialTab()
{
    if (!m_appState)
        return;
    if (const std::optional<IconsTitlesTab> waiting = m_appState->iconsAndTitlesInitialTab()) {
        setTab(*waiting);
        // Used up once applied, so the next opening does not jump to this tab again. If clearing
        // it signals a change, the handler finds nothing waiting and stops.
        m_appState->setIconsAndTitlesInitialTab(std::nullopt);
    }
}

std::optional<QUuid> IconsAndTitlesView::binderTitleEditorItemID() const
{
    return m_titlesPane->binderTitleEditorItemID();
}

void IconsAndTitlesView::refreshSlots()
{
    m_favoriteGrid->setSlots(IconSlotLibrary::storedSlots(IconSlotLibrary::favoriteIconsKey));
    m_customGrid->setSlots(IconSlotLibrary::storedSlots(IconSlotLibrary::customIconsKey));
}

void IconsAndTitlesView::refreshTarget()
{
    // The button's capture ends in the selected item, so it needs one. Captures for favorite slots
    // start from the grid and do not depend on it.
    m_characterViewerButton->setEnabled(binderTitleEditorItemID().has_value());
}

void IconsAndTitlesView::slotClicked(IconSlotGrid::Library library, int index)
{
    const bool favorites = library == IconSlotGrid::Library::favorites;
    // Read from the preference, not from the grid. An index outside the list gives an absent
    // value, the same as an empty slot.
    const std::optional<BinderIconValue> value =
        IconSlotLibrary::storedSlots(favorites ? IconSlotLibrary::favoriteIconsKey : IconSlotLibrary::customIconsKey)
            .value(index);
    if (value)
        applyIcon(*value);
    else if (favorites)
        beginCharacterCapture(CharacterCaptureTarget::favoriteSlot(index));
    else
        importCustomIcon(index);
}

// Builds the menu for the slot's state at this moment and hands it to the caller. The callers run
// exec() on the returned temporary, which lives until that statement ends, so the menu outlasts
// the action chosen in it and is then deleted.
std::unique_ptr<QMenu> IconsAndTitlesView::slotMenu(IconSlotGrid::Library library, int index)
{
    auto menu = std::make_unique<QMenu>();
    const bool favorites = library == IconSlotGrid::Library::favorites;
    const bool filled =
        IconSlotLibrary::storedSlots(favorites ? IconSlotLibrary::favoriteIconsKey : IconSlotLibrary::customIconsKey)
            .value(index)
            .has_value();
    if (favorites) {
        menu->addAction(filled ? tr("Replace Icon…") : tr("Add Icon…"), this,
                        [this, index] { beginCharacterCapture(CharacterCaptureTarget::favoriteSlot(index)); });
        if (filled)
            menu->addAction(tr("Delete Icon"), this, [this, index] { updateFavoriteSlot(index, std::nullopt); });
    } else {
        menu->addAction(filled ? tr("Replace Image…") : tr("Import Image…"), this,
                        [this, index] { importCustomIcon(index); });
        // The image file stays: items that use it keep showing it.
        if (filled)
            menu->addAction(tr("Delete Custom Icon"), this, [this, index] { updateCustomSlot(index, std::nullopt); });
    }
    return menu;
}

void IconsAndTitlesView::applyIcon(const BinderIconValue &value)
{
    if (!m_appState)
        return;
    BinderIconValue applied = value;
    // An image payload that does not pass as an icon file name is swapped for the "photo" symbol.
    // Only the applied copy changes; the library slot keeps its value.
    if (value.kind == BinderIconValue::Kind::image && !BinderIconStorage::isIconFileName(value.payload))
        applied = {BinderIconValue::Kind::sfSymbol, QStringLiteral("photo")};
    const QString stored = applied.storedValue();
    // One item gets the icon: the note if one is selected, else the folder, else the project. With
    // both a note and a folder selected, the folder stays as it was. With nothing selected,
    // nothing happens.
    if (const std::optional<QUuid> note = m_appState->selectedNoteID())
        m_appState->updateNoteIcon(*note, stored);
    else if (const std::optional<QUuid> folder = m_appState->selectedFolderID())
        m_appState->updateFolderIcon(*folder, stored);
    else if (const std::optional<QUuid> project = m_appState->selectedProjectID())
        m_appState->updateProjectIcon(*project, stored);
}

void IconsAndTitlesView::updateFavoriteSlot(int index, const std::optional<BinderIconValue> &value)
{
    IconSlotLibrary::updateSlot(IconSlotLibrary::favoriteIconsKey, index, value);
}

void IconsAndTitlesView::updateCustomSlot(int index, const std::optional<BinderIconValue> &value)
{
    IconSlotLibrary::updateSlot(IconSlotLibrary::customIconsKey, index, value);
}

// Replaces the slot's icon with a file from the open panel. The import runs on the calling thread,
// so the window waits for it, unlike an import from a drop. An empty choice returns before
// anything is changed.
void IconsAndTitlesView::importCustomIcon(int index)
{
    WindowOrdering::makeKeyAndOrderFront(window());
    UserInteraction::FilePanel panel;
    panel.nameFilters = CustomIconImport::openPanelNameFilters();
    const QStringList chosen = UserInteraction::current().chooseOpenFiles(panel, false);
    if (chosen.isEmpty())
        return;
    finishImport(index, CustomIconImport::importImageFile(chosen.constFirst()));
}

bool IconsAndTitlesView::importCustomIcon(const QMimeData *mime, int index)
{
    const std::optional<QString> file = CustomIconImport::droppedLocalFile(mime);
    if (!file)
        return false;
    // Decoding and re-encoding a large picture takes a while: off the main thread.
    auto *watcher = new QFutureWatcher<std::optional<QString>>(this);
    // Connected before setFuture, so that an import which finishes at once is not missed. The
    // watcher is a child of the view: if the view goes first, the result is dropped, though the
    // worker still runs to its end and may leave its file in the icon folder.
    connect(watcher, &QFutureWatcher<std::optional<QString>>::finished, this, [this, watcher, index] {
        finishImport(index, watcher->result());
        watcher->deleteLater();
        emit dropImportFinished();
    });
    watcher->setFuture(QtConcurrent::run(&CustomIconImport::importImageFile, *file));
    // True means the import has started. A picture that turns out unusable is dealt with later, in
    // finishImport.
    return true;
}

void IconsAndTitlesView::finishImport(int index, const std::optional<QString> &fileName)
{
    // A file that is not a usable image leaves the slot and the item as they were.
    if (!fileName)
        return;
    // The slot is filled first, then the same picture goes on whatever item is selected now. For a
    // drop that is the selection when the background work ends, not when the file was dropped.
    updateCustomSlot(index, imageValue(*fileName));
    applyIcon(imageValue(*fileName));
}

void IconsAndTitlesView::beginCharacterCapture(const CharacterCaptureTarget &target)
{
    // A new request replaces one still waiting. Arming before the clear is harmless, because the
    // clear reports empty text, which handleCharacterCapture ignores. The clear itself matters:
    // text that arrived with no target armed stays in the field and would otherwise be joined to
    // the new pick.
    m_characterCaptureTarget = target;
    m_captureField->clear();
    // Where the keyboard goes back to once the pick is over.
    if (QWidget *focus = QApplication::focusWidget(); focus && focus != m_captureField && isAncestorOf(focus))
        m_captureOrigin = focus;
    // The focus moves only after its old place has been noted above; the other way round, the
    // capture field itself would be what is found.
    WindowOrdering::makeKeyAndOrderFront(window());
    m_captureField->setFocus(Qt::OtherFocusReason);
    // Built on first use and kept, so its signals are connected once and later captures bring the
    // same palette forward.
    if (!m_characterPalette) {
        m_characterPalette = new CharacterPalette(this);
        connect(m_characterPalette, &CharacterPalette::charactersChosen, this,
                [this](const QString &characters) { m_captureField->insert(characters); });
        // Closing the palette ends the wait for a character.
        connect(m_characterPalette, &CharacterPalette::closed, this, [this] {
            m_characterCaptureTarget.reset();
            giveKeyboardBack();
        });
    }
    // Last, so the palette ends up in front of the window. The capture field keeps the window's
    // own focus, and characters typed there after a switch back are captured too.
    WindowOrdering::makeKeyAndOrderFront(m_characterPalette);
}

void IconsAndTitlesView::giveKeyboardBack()
{
    // Not while the window itself goes.
    if (!isVisible())
        return;
    WindowOrdering::makeKeyAndOrderFront(window());
    // The widget may sit on a tab that has been switched away since, so it gets the focus only
    // while it can be seen.
    if (m_captureOrigin && m_captureOrigin->isVisible())
        m_captureOrigin->setFocus(Qt::OtherFocusReason);
}

// Turns the field's whole text into one icon value. Spaces alone keep the capture waiting, " A "
// becomes the text icon "A", and text that passes the emoji test becomes an emoji icon. Several
// characters inserted at once by the palette stay together as one value.
void IconsAndTitlesView::handleCharacterCapture(const QString &text)
{
    const QString captured = text.trimmed();
    if (captured.isEmpty() || !m_characterCaptureTarget)
        return;
    const BinderIconValue value{EmojiPresentation::isEmojiPresentationText(captured) ? BinderIconValue::Kind::emoji
                                                                                      : BinderIconValue::Kind::text,
                                captured};
    // Copied out, because the reset below empties the optional while the kind and slot index are
    // still needed.
    const CharacterCaptureTarget target = *m_characterCaptureTarget;
    // Disarmed before the field empties, so the emptying captures nothing.
    m_characterCaptureTarget.reset();
    // A capture for a favorite slot fills that slot and leaves the selected item alone; one for
    // the selected item changes no slot.
    if (target.kind == CharacterCaptureTarget::Kind::favoriteSlot)
        updateFavoriteSlot(target.slotIndex, value);
    else
        applyIcon(value);
    // Leaves the field empty for the next capture. This calls the handler again through
    // textChanged, and it returns at its first test.
    m_captureField->clear();
}
