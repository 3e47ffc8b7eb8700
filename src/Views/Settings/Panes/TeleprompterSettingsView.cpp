/*
 * Builds the Teleprompter settings page and keeps it in step with the stores behind it. The
 * constructor stacks four sections, connects the change signals and then runs two refreshers, one
 * for the file rows and one for the colour well. User actions go out to the controller or to
 * UserDefaults, and the page redraws from the signals that come back instead of editing its own
 * rows. The section builders have to run before either refresher, because they create the widgets
 * the refreshers write to. The controller is held weakly and tested before use, so the page can
 * outlast it.
 */
#include "TeleprompterSettingsView.h"

#include "Platform/UuidKey.h"
#include "Views/Settings/SettingsColorWell.h"
#include "Views/Settings/SettingsPaneRegistry.h"
#include "Views/Settings/SettingsRows.h"
#include "Views/Settings/SettingsSearchIndex.h"
#include "Views/Settings/SettingsSection.h"

#include "Models/Records/NoteRecord.h"
#include "Models/Teleprompter/TeleprompterModels.h"
#include "Utilities/Text/LabelText.h"
#include "Platform/MainThread.h"
#include "Platform/SemanticFont.h"
#include "Platform/SystemSymbolIcons.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserInteraction.h"
#include "State/Workspace/AppState.h"
#include "State/Teleprompter/TeleprompterController.h"

#include <QCollator>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The colour keys are this prefix plus one of the names below, for example
// settings.teleprompter.textColorRed. The constructor matches changed keys against the same
// prefix, so another key that starts this way would also trigger refreshColor.
const QString colorKeyPrefix = QStringLiteral("settings.teleprompter.textColor");
// storeScriptColor and refreshColor pair these names with channel values by index, so all three
// places have to keep the order red, green, blue, alpha.
const char *const colorComponents[] = {"Red", "Green", "Blue", "Alpha"};

// Plain text is forced because QLabel otherwise guesses the format, and a note title with HTML
// tags in it would be drawn as markup. The setting lasts, so updateRow can later put any title
// into these labels with setText.
QLabel *plainLabel(const QString &text, SemanticFont::Role role, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(SemanticFont::font(role, weight));
    return label;
}

QLabel *symbol(const QString &name, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(SystemSymbolIcons::icon(name).pixmap(size, size));
    label->setFixedSize(size, size);
    label->setEnabled(false); // the secondary style
    return label;
}

QString speedText(qint64 speed)
{
    return QString::number(speed) + QLatin1Char('%');
}

} // namespace

TeleprompterSettingsView::TeleprompterSettingsView(AppState &appState, TeleprompterController &teleprompter,
                                                   QWidget *parent)
    : QWidget(parent), m_appState(appState), m_teleprompter(&teleprompter)
{
    assertMainThread();
    setObjectName(SettingsPanes::topAnchor(SettingsPane::teleprompter));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(headerSection());
    layout->addWidget(librarySection());
    layout->addWidget(appearanceSection());
    layout->addWidget(helpSection());

    // With this as the context, each connection ends when the page is destroyed; the lambda below
    // captures this and must not run after that.
    connect(&teleprompter, &TeleprompterController::libraryChanged, this, &TeleprompterSettingsView::refreshLibrary);
    // Note changes count as library changes here, since row titles, the missing-note texts and the
    // add button's state are all worked out from AppState's notes.
    connect(&appState, &AppState::notesChanged, this, &TeleprompterSettingsView::refreshLibrary);
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key.startsWith(colorKeyPrefix))
            refreshColor();
    });
    // The signals report later changes only, so the first fill is done by hand.
    refreshLibrary();
    refreshColor();
}

// The widget comes back without a parent, so the caller has to take ownership of it in both cases.
QWidget *TeleprompterSettingsView::build(const SettingsPaneStores &stores)
{
    if (!stores.appState || !stores.teleprompter)
        return new QWidget;
    return new TeleprompterSettingsView(*stores.appState, *stores.teleprompter);
}

// Sorts a copy, leaving the library's own order alone. The sort has to be stable: refreshLibrary
// compares rows by position, and files with equal dates must come out in the same order each time
// for their rows to be kept.
QList<TeleprompterFile> TeleprompterSettingsView::orderedRows(const QList<TeleprompterFile> &files)
{
    QList<TeleprompterFile> ordered = files;
    std::stable_sort(ordered.begin(), ordered.end(), [](const TeleprompterFile &a, const TeleprompterFile &b) {
        if (a.lastOpenedAt != b.lastOpenedAt)
            return a.lastOpenedAt > b.lastOpenedAt;
        return a.createdAt > b.createdAt;
    });
    return ordered;
}

// Picks the largest unit that fits and drops the remainder. For 10 days, 864000 seconds, the year
// and month are too big, the week fits, and 864000 / 604800 gives 1, so the text is "1 wk. ago".
// An invalid date reads "now", because secsTo returns 0 for it.
QString TeleprompterSettingsView::relativeTimeText(const QDateTime &date, const QDateTime &now)
{
    const qint64 seconds = date.secsTo(now);
    const qint64 magnitude = seconds < 0 ? -seconds : seconds;
    // Tested on the magnitude, so 59 seconds ahead and 59 seconds ago both read "now".
    if (magnitude < 60)
        return QStringLiteral("now");
    struct Unit {
        qint64 seconds;
        const char *one;
        const char *many;
    };
    // Largest first, because the loop stops at the first unit that fits. A month counts as 30 days
    // and a year as 365, so 364 days gives "12 mo. ago".
    static const Unit units[] = {
        {365 * 86400, "yr.", "yr."}, {30 * 86400, "mo.", "mo."}, {7 * 86400, "wk.", "wk."},
        {86400, "day", "days"},      {3600, "hr.", "hr."},       {60, "min.", "min."},
    };
    for (const Unit &unit : units) {
        if (magnitude < unit.seconds)
            continue;
        const qint64 count = magnitude / unit.seconds;
        const QString amount = QString::number(count) + QLatin1Char(' ')
            + QString::fromLatin1(count == 1 ? unit.one : unit.many);
        return seconds < 0 ? QStringLiteral("in ") + amount : amount + QStringLiteral(" ago");
    }
    return QStringLiteral("now");
}

// A linear search by id that gives null when the note is not among AppState's current notes. The
// callers here use the pointer at once and do not keep it, since the note list can change.
const NoteRecord *TeleprompterSettingsView::noteFor(const TeleprompterFile &file) const
{
    for (const NoteRecord &note : m_appState.notes()) {
        if (note.id == file.noteID)
            return &note;
    }
    return nullptr;
}

QString TeleprompterSettingsView::title(const TeleprompterFile &file) const
{
    const NoteRecord *note = noteFor(file);
    return note ? note->titleForList() : tr("Missing note");
}

// The time text is worked out at the moment of the call, so a row shows the age it had at its last
// refresh.
QString TeleprompterSettingsView::subtitle(const TeleprompterFile &file) const
{
    if (!noteFor(file))
        return tr("The underlying note was deleted or is in another project");
    return tr("Last opened ") + relativeTimeText(file.lastOpenedAt, QDateTime::currentDateTimeUtc());
}

// Collects the note ids already in the library, keeps the notes outside that set and sorts them by
// title. Without a controller the set stays empty and every note is returned.
QList<NoteRecord> TeleprompterSettingsView::addableNotes() const
{
    QSet<UuidKey> inLibrary;
    if (m_teleprompter) {
        for (const TeleprompterFile &file : m_teleprompter->library().files)
            inLibrary.insert(file.noteID);
    }
    QList<NoteRecord> notes;
    for (const NoteRecord &note : m_appState.notes()) {
        if (!inLibrary.contains(note.id))
            notes.append(note);
    }
    // Each title is worked out once; the sort compares them many times.
    QList<std::pair<QString, qsizetype>> keyed;
    keyed.reserve(notes.size());
    // The sort moves small pairs of title and index instead of whole records. Titles "b", "A", "c"
    // become (b,0), (A,1), (c,2) and sort to A, b, c, so the notes are then copied out at 1, 0, 2.
    for (qsizetype i = 0; i < notes.size(); ++i)
        keyed.append({notes.at(i).titleForList(), i});
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Notes whose titles compare as equal, such as "Draft" and "draft", keep the order AppState
    // has them in.
    std::stable_sort(keyed.begin(), keyed.end(), [&collator](const auto &a, const auto &b) {
        return collator.compare(a.first, b.first) < 0;
    });
    QList<NoteRecord> sorted;
    sorted.reserve(notes.size());
    for (const auto &entry : keyed)
        sorted.append(notes.at(entry.second));
    return sorted;
}

QWidget *TeleprompterSettingsView::headerSection()
{
    auto *section = new SettingsSection(QString(), SettingsAnchors::teleprompterMain, this);
    // No heading over it: it is the pane's own introduction.
    section->setGroupName(tr("Teleprompter"));
    auto *box = new QWidget(section);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel *intro = plainLabel(tr("Curate the notes that can be opened directly from the Teleprompter toolbar button."),
                               SemanticFont::Role::callout, QFont::Normal, box);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    QLabel *keys = plainLabel(tr("During a live reading, use Space to play or pause and the Up/Down arrows to adjust "
                                 "speed in 5% increments. Live speed changes do not overwrite the saved value here."),
                              SemanticFont::Role::caption, QFont::Normal, box);
    keys->setWordWrap(true);
    keys->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(keys);
    section->addRow(box);
    return section;
}

// Creates the row container, the empty-state row and the add button. No file rows are made here;
// refreshLibrary adds them to m_rowsLayout later.
QWidget *TeleprompterSettingsView::librarySection()
{
    auto *section = new SettingsSection(tr("Teleprompter Files"), QString(), this);
    auto *rows = new QWidget(section);
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(4);
    // This row is created once and stays first in the layout; refreshLibrary only shows or hides
    // it. New file rows find their container through its parentWidget(), so it must not be moved
    // elsewhere.
    m_emptyRow = emptyLibraryRow();
    m_emptyRow->setParent(rows);
    m_rowsLayout->addWidget(m_emptyRow);
    section->addRow(rows);

    m_addButton = new QToolButton(section);
    m_addButton->setText(tr("Add Note…"));
    m_addButton->setAccessibleName(tr("Add Note…"));
    m_addButton->setIcon(SystemSymbolIcons::icon(QStringLiteral("plus")));
    m_addButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A click opens the menu straight away; the button has no action of its own.
    m_addButton->setPopupMode(QToolButton::InstantPopup);
    m_addMenu = new QMenu(m_addButton);
    // QMenu hides action tooltips by default, and fillAddMenu relies on them to show titles in
    // full.
    m_addMenu->setToolTipsVisible(true);
    m_addButton->setMenu(m_addMenu);
    // The menu is filled each time it opens, so it offers the notes as they are at that moment.
    connect(m_addMenu, &QMenu::aboutToShow, this, &TeleprompterSettingsView::fillAddMenu);
    section->addRow(m_addButton);
    section->setFooter(tr("Teleprompter files are stored per project in teleprompter-library.json, next to the other "
                          "project data."));
    return section;
}

QWidget *TeleprompterSettingsView::emptyLibraryRow()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(10);
    layout->addWidget(symbol(QStringLiteral("text.viewfinder"), 22, row));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLabel(tr("No teleprompter files yet"), SemanticFont::Role::callout, QFont::Medium, row));
    QLabel *hint = plainLabel(tr("Add a note below to use it as a script."), SemanticFont::Role::caption, QFont::Normal, row);
    hint->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(hint);
    layout->addLayout(texts);
    layout->addStretch(1);
    return row;
}

// Builds the widgets for one file and returns the pointers to them. The row widget has no parent
// yet; refreshLibrary places it. Texts and speed are left to updateRow, so new and kept rows are
// filled by the same code.
TeleprompterSettingsView::Row TeleprompterSettingsView::libraryRow(const TeleprompterFile &file)
{
    Row row;
    row.fileID = file.id;
    row.widget = new QWidget;
    auto *layout = new QHBoxLayout(row.widget);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    layout->addWidget(symbol(QStringLiteral("text.viewfinder"), 16, row.widget));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    row.title = plainLabel(QString(), SemanticFont::Role::callout, QFont::Medium, row.widget);
    row.subtitle = plainLabel(QString(), SemanticFont::Role::caption, QFont::Normal, row.widget);
    row.subtitle->setForegroundRole(QPalette::PlaceholderText);
    // With the width hint ignored, a long title cannot push the slider and the remove button out
    // of the row; both labels take whatever width the stretch leaves.
    for (QLabel *label : {row.title, row.subtitle})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(row.title);
    texts->addWidget(row.subtitle);
    layout->addLayout(texts, 1);

    auto *speed = new QHBoxLayout;
    speed->setSpacing(8);
    row.slider = new QSlider(Qt::Horizontal, row.widget);
    // Set before valueChanged is connected: the range lifts the slider's initial 0 to 50, and with
    // the connection in place that would be stored as a new speed.
    row.slider->setRange(50, 300);
    row.slider->setSingleStep(5);
    row.slider->setPageStep(25);
    row.slider->setFixedWidth(140);
    row.slider->setAccessibleName(tr("Saved speed"));
    // The lambdas outlive this call, so they capture the id and the slider pointer by value and
    // not the file or the local row.
    const QUuid id = file.id;
    QSlider *slider = row.slider;
    connect(slider, &QSlider::valueChanged, this, [this, id, slider](int value) {
        const int snapped = int(TeleprompterFile::clampSpeedPercent(value));
        // When the allowed speed differs from the slider's value, the slider is moved and this
        // handler runs again inside setValue. That inner call does the write, and the return keeps
        // the outer one from storing the unsnapped value.
        if (snapped != value) {
            slider->setValue(snapped); // reports again, snapped
            return;
        }
        if (m_teleprompter)
            m_teleprompter->updateSpeedPercent(id, value);
    });
    speed->addWidget(row.slider);
    row.speed = plainLabel(QString(), SemanticFont::Role::caption, QFont::Medium, row.widget);
    row.speed->setForegroundRole(QPalette::PlaceholderText);
    // A fixed width keeps the slider in place as the text changes between, say, 50% and 300%.
    row.speed->setFixedWidth(44);
    row.speed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    speed->addWidget(row.speed);
    layout->addLayout(speed);

    row.remove = new QToolButton(row.widget);
    row.remove->setAutoRaise(true);
    SettingsRows::showTrash(row.remove);
    row.remove->setToolTip(tr("Remove from teleprompter library"));
    row.remove->setAccessibleName(tr("Remove from teleprompter library"));
    connect(row.remove, &QToolButton::clicked, this, [this, id] { requestRemoval(id); });
    layout->addWidget(row.remove);
    updateRow(row, file);
    return row;
}

// Writes the file's current data into an existing row without replacing any widget. It runs both
// for a new row and for each refresh that keeps the rows.
void TeleprompterSettingsView::updateRow(Row &row, const TeleprompterFile &file)
{
    row.title->setText(title(file));
    row.subtitle->setText(subtitle(file));
    row.speed->setText(speedText(file.speedPercent));
    row.slider->setAccessibleDescription(speedText(file.speedPercent));
    // Showing the stored speed is not a change: nothing is written for it.
    const QSignalBlocker blocker(row.slider);
    // Clamped to the slider's range while still 64 bits wide, so a very large stored number cannot
    // wrap in the conversion to int. The label above shows the number as stored.
    row.slider->setValue(int(std::clamp<qint64>(file.speedPercent, 50, 300)));
}

// Compares the sorted files with the shown rows by id and position. If they match, the rows are
// updated where they are; an added, removed or reordered file rebuilds them all. Without a
// controller the page stays as it was.
void TeleprompterSettingsView::refreshLibrary()
{
    if (!m_teleprompter)
        return;
    const QList<TeleprompterFile> files = orderedRows(m_teleprompter->library().files);
    // A different count settles it at once, which also keeps the loop from reading past the end of
    // m_rows.
    bool sameRows = files.size() == m_rows.size();
    for (qsizetype i = 0; sameRows && i < files.size(); ++i)
        sameRows = files.at(i).id == m_rows.at(i).fileID;
    if (sameRows) {
        // In place: a slider being dragged stays where the user holds it.
        for (qsizetype i = 0; i < files.size(); ++i)
            updateRow(m_rows[i], files.at(i));
    } else {
        // Deletion is deferred because this can run while a slider or button of the same row is
        // still handling its signal. Hiding comes first, so old rows do not appear beside the new
        // ones until the event loop deletes them.
        for (Row &row : m_rows) {
            row.widget->hide();
            row.widget->deleteLater();
        }
        m_rows.clear();
        for (const TeleprompterFile &file : files) {
            Row row = libraryRow(file);
            row.widget->setParent(m_emptyRow->parentWidget());
            m_rowsLayout->addWidget(row.widget);
            // setParent leaves a widget hidden, so it has to be shown explicitly.
            row.widget->show();
            m_rows.append(row);
        }
    }
    m_emptyRow->setVisible(files.isEmpty());
    // Goes by the notes still left to add, so the button is disabled both when there are no notes
    // and when all are in the library.
    m_addButton->setEnabled(!addableNotes().isEmpty());
}

void TeleprompterSettingsView::fillAddMenu()
{
    m_addMenu->clear();
    const QList<NoteRecord> notes = addableNotes();
    // The limit applies after sorting: with 75 addable notes the menu holds the first 60 by title,
    // and later ones move up as earlier ones are added.
    for (qsizetype i = 0; i < notes.size() && i < addMenuLimit; ++i) {
        // Copied out because the action fires after this list is gone.
        const QUuid id = notes.at(i).id;
        const QString title = notes.at(i).titleForList();
        QAction *action = m_addMenu->addAction(LabelText::menuTitle(title, m_addMenu->font()), this, [this, id] {
            if (m_teleprompter)
                m_teleprompter->addFile(id, 100);
        });
        // The whole title, for a cut one.
        action->setToolTip(title);
    }
}

QWidget *TeleprompterSettingsView::appearanceSection()
{
    auto *section = new SettingsSection(tr("Appearance"), QString(), this);
    m_colorWell = new SettingsColorWell(section);
    connect(m_colorWell, &SettingsColorWell::colorPicked, this, &TeleprompterSettingsView::storeScriptColor);
    section->addRow(SettingsRows::row(tr("Script text color"), m_colorWell));
    section->setFooter(tr("Changes apply live while teleprompter mode is active."));
    return section;
}

void TeleprompterSettingsView::storeScriptColor(const QColor &color)
{
    if (!color.isValid())
        return;
    // A colour can be held in another model such as HSV; converting first gives the channels in
    // the form the keys store.
    const QColor rgb = color.toRgb();
    const double components[] = {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
    UserDefaults &defaults = UserDefaults::standard();
    for (int i = 0; i < 4; ++i)
        defaults.setDouble(colorKeyPrefix + QLatin1String(colorComponents[i]), components[i]);
}

// Reads back what storeScriptColor wrote, one key per channel, with each value limited to 0 to 1
// before it becomes a colour. Any change to a key with the prefix leads here, so edits made
// outside this page show up too.
void TeleprompterSettingsView::refreshColor()
{
    float components[4];
    for (int i = 0; i < 4; ++i) {
        components[i] = float(UserDefaults::standard().boundedDouble(
            colorKeyPrefix + QLatin1String(colorComponents[i]), 1.0, 0.0, 1.0));
    }
    m_colorWell->setColor(QColor::fromRgbF(components[0], components[1], components[2], components[3]));
}

// Descriptive text only; no key is bound here, so a change to the live controls has to be repeated
// in these labels by hand.
QWidget *TeleprompterSettingsView::helpSection()
{
    auto *section = new SettingsSection(tr("Live Controls"), QString(), this);
    auto *box = new QWidget(section);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(labeledShortcut(tr("Play / Pause"), tr("Space")));
    layout->addWidget(labeledShortcut(tr("Increase Speed"), QStringLiteral("↑")));
    layout->addWidget(labeledShortcut(tr("Decrease Speed"), QStringLiteral("↓")));
    layout->addWidget(labeledShortcut(tr("Exit"), tr("Click Teleprompter toolbar button")));
    section->addRow(box);
    return section;
}

QWidget *TeleprompterSettingsView::labeledShortcut(const QString &label, const QString &shortcut)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plainLabel(label, SemanticFont::Role::body, QFont::Normal, row));
    layout->addStretch(1);
    QLabel *key = plainLabel(shortcut, SemanticFont::Role::caption, QFont::Normal, row);
    // Starts from the label's caption font so that the size is kept and only the family changes.
    // The style hint guides the fallback where no family called "monospace" exists.
    QFont mono = key->font();
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    key->setFont(mono);
    // The style sheet selects by this name, so the two have to change together.
    key->setObjectName(QStringLiteral("teleprompterKeyCap"));
    key->setStyleSheet(QStringLiteral("QLabel#teleprompterKeyCap { padding: 3px 8px; border-radius: 6px; "
                                      "background: rgba(128, 128, 128, 0.18); color: palette(placeholder-text); }"));
    layout->addWidget(key);
    return row;
}

// The id is held in m_pendingDeletionFileID while the question is open and cleared whatever the
// answer is.
void TeleprompterSettingsView::requestRemoval(const QUuid &fileID)
{
    m_pendingDeletionFileID = fileID;
    UserInteraction::Confirmation prompt;
    prompt.title = tr("Remove Teleprompter File?");
    prompt.message = tr("This only removes the teleprompter entry. The underlying note and its contents are not affected.");
    prompt.confirmLabel = tr("Remove");
    prompt.cancelLabel = tr("Cancel");
    prompt.destructive = true;
    prompt.window = window();
    const bool confirmed = UserInteraction::current().confirm(prompt);
    // Copied and cleared before the removal, so nothing that reacts to it still sees a pending id.
    // The controller is tested only now, because it may have been destroyed while the prompt was
    // open.
    const std::optional<QUuid> pending = m_pendingDeletionFileID;
    m_pendingDeletionFileID.reset();
    if (confirmed && pending && m_teleprompter)
        m_teleprompter->removeFile(*pending);
}
