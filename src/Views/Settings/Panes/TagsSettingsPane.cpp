/*
 * Builds the tag settings page out of option checkboxes, an exception list and a tag library, with
 * AppState as the one source of the data shown. Edits go to AppState setters, the auto-tag
 * options, exceptions and tag colours are also saved explicitly, and its change signals bring the
 * result back to the page. The exception and tag rows are thrown away and built again on a change,
 * through one queued rebuild, while the checkboxes and the size field are built once and refreshed
 * in place. What must outlive a rebuild, namely the rename source and draft and the alias drafts,
 * is therefore kept in members and not in the row widgets.
 */
#include "TagsSettingsPane.h"

#include "Views/Settings/SettingsColorWell.h"
#include "Views/Settings/SettingsPaneRegistry.h"
#include "Views/Settings/SettingsRows.h"
#include "Views/Settings/SettingsSearchIndex.h"

#include "Models/Records/TagRecord.h"
#include "Utilities/Text/LabelText.h"
#include "Platform/SemanticFont.h"
#include "Platform/SystemSymbolIcons.h"
#include "Platform/UserInteraction.h"
#include "Platform/Widgets/PaletteFollowing.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Painting/ColorExtensions.h"
#include "Utilities/Painting/TagColorPalette.h"
#include "Views/Window/Inspector/TagFlowLayout.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Upper end of the size increase, shared by the parser, the clamp and the guard on the stored
// value, so all three agree on the range.
constexpr double maxFontSizeDelta = 72;
// Counted in grapheme clusters, not in QChar units; see graphemes().
constexpr int maxTagLength = 50;

// Plain text is forced because tag names and aliases are user input: with QLabel's automatic
// detection, a tag called "<b>x</b>" would be rendered as markup. With no parent given, the label
// belongs to nobody until a layout that sits on a widget adopts it.
QLabel *plainLabel(const QString &text, SemanticFont::Role role, bool secondary, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(SemanticFont::font(role));
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// Draws a 10 by 10 filled circle into a pixmap, so the colour is fixed at creation; a changed tag
// colour shows only because the exception rows are built again.
QLabel *dot(const QColor &color)
{
    QPixmap pixmap(10, 10);
    // A new pixmap has undefined contents, so the corners outside the circle must be cleared
    // first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, 10, 10));
    // Painting has to finish before the pixmap is handed to the label, since a pixmap should not
    // be copied while a painter is active on it.
    painter.end();
    auto *label = new QLabel;
    label->setPixmap(pixmap);
    return label;
}

// The button shows no text, so the help string also serves as its accessible name; without it a
// screen reader would have nothing to announce.
QToolButton *plainButton(const QString &help)
{
    auto *button = new QToolButton;
    button->setAutoRaise(true);
    button->setToolTip(help);
    button->setAccessibleName(help);
    return button;
}

// The symbol in the button's `ink` of the moment: the icon theme draws it for
// one mode only, and a theme switch tints it anew.
QToolButton *symbolButton(const QString &symbol, const QString &help, QPalette::ColorRole ink = QPalette::PlaceholderText)
{
    QToolButton *button = plainButton(help);
    PaletteFollowing::follow(button, [button, symbol, ink] {
        button->setIcon(SystemSymbolIcons::tintedIcon(symbol, button->palette().color(ink)));
    });
    return button;
}

// Counts what a reader sees as characters. The finder starts at position 0 and each step lands on
// the end of one cluster, so "abc" gives 1, 2, 3, then -1, and the count is 3; an "e" followed by
// a combining accent counts as 1.
qsizetype graphemes(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

// Holds a size increase to 0 up to maxFontSizeDelta: -1 gives 0, 2.5 stays 2.5, 100 gives 72.
double clampedDelta(double delta)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // up as 0; "delta < 0" would let it through.
    if (!(delta >= 0))
        return 0;
    return std::min(delta, maxFontSizeDelta);
}

} // namespace

// The order matters: both cards and the tag section must exist before the first rebuild(), which
// writes to the layouts and labels they create. AppState is kept by reference and has to outlive
// the page.
TagsSettingsPane::TagsSettingsPane(AppState &appState, QWidget *parent) : QWidget(parent), m_appState(appState)
{
    setObjectName(SettingsPanes::topAnchor(SettingsPane::tags));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);

    QWidget *autoTag = header(QStringLiteral("Auto-Tagging"),
                              QStringLiteral("Automatically tag notes when you type a word that matches an existing tag."));
    autoTag->setObjectName(SettingsAnchors::tagsAutotag);
    layout->addWidget(autoTag);
    layout->addWidget(optionsCard());
    layout->addWidget(exceptionsCard());
    layout->addWidget(SettingsRows::divider());
    layout->addWidget(header(QStringLiteral("Tag Library"),
                             QStringLiteral("All tags used across the current project. Rename or delete tags globally.")));
    m_tagsSection = new QWidget(this);
    m_tagsSection->setObjectName(SettingsAnchors::tagsMain);
    m_tagRows = new QVBoxLayout(m_tagsSection);
    m_tagRows->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tagsSection);
    m_countCaption = plainLabel(QString(), SemanticFont::Role::caption, true, this);
    layout->addWidget(m_countCaption);
    layout->addStretch(1);

    // Whatever changes the tags, their counts, colours, aliases or exceptions ends in the same
    // full rebuild, so no signal needs its own partial update. The list deduces one common type,
    // so a signal with another signature cannot simply be added to it.
    for (auto signal : {&AppState::notesChanged, &AppState::foldersChanged, &AppState::tagColorHexesChanged,
                        &AppState::tagAliasesChanged, &AppState::autoTagExceptionsChanged, &AppState::currentProjectChanged})
        connect(&m_appState, signal, this, &TagsSettingsPane::scheduleRebuild);
    // The guard runs first so that the field shows the corrected value. Should storing the
    // correction raise this signal again, the nested call finds a value in range and goes no
    // further.
    connect(&m_appState, &AppState::autoTagFontSizeDeltaChanged, this, [this] {
        guardFontSizeDelta();
        showFontSizeDelta();
    });
    guardFontSizeDelta();
    showFontSizeDelta();
    // Called directly, not scheduled, so the page already has its rows when the constructor
    // returns.
    rebuild();
}

// Either way the widget comes back without a parent, so the caller has to take ownership of it.
QWidget *TagsSettingsPane::build(const SettingsPaneStores &stores)
{
    if (!stores.appState)
        return new QWidget;
    return new TagsSettingsPane(*stores.appState);
}

// Only exactly 1 takes the singular, so 0 reads "0 tags in this project."; the number follows the
// default locale, for example with digit grouping from the thousands on.
QString TagsSettingsPane::countCaption(int tags)
{
    return QLocale().toString(tags) + QStringLiteral(" tag") + (tags == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" in this project.");
}

QString TagsSettingsPane::noteCountText(int notes)
{
    return QLocale().toString(notes) + QStringLiteral(" note") + (notes == 1 ? QString() : QStringLiteral("s"));
}

// With an English locale " 12 " gives 12, "100" gives 72 and "-3" gives 0, while "1.5" and "abc"
// are not whole numbers and give nullopt. The clamp runs on the integer, before the conversion to
// double.
std::optional<double> TagsSettingsPane::parsedFontSizeDelta(const QString &text)
{
    bool ok = false;
    const qlonglong whole = QLocale().toLongLong(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return double(std::clamp<qlonglong>(whole, 0, qlonglong(maxFontSizeDelta)));
}

QString TagsSettingsPane::fontSizeDeltaText(double delta)
{
    // Held to the range before rounding, so no value overflows the cast.
    return QLocale().toString(qlonglong(std::round(clampedDelta(delta))));
}

// The blank check and the length check both look at the trimmed text, so 50 characters with spaces
// around them still pass.
bool TagsSettingsPane::isRenameDraftUsable(const QString &draft)
{
    const QString trimmed = draft.trimmed();
    return !trimmed.isEmpty() && graphemes(trimmed) <= maxTagLength;
}

// The lookup key is lower-cased, as it is where a picked colour is stored, so "Work" and "work"
// share one entry; both places must keep the same rule. A stored string that does not parse falls
// through to the automatic colour just as a missing one does.
QColor TagsSettingsPane::tagColor(const QString &name) const
{
    const auto stored = m_appState.tagColorHexes().constFind(name.toLower());
    if (stored != m_appState.tagColorHexes().constEnd())
        if (const std::optional<QColor> color = ColorExtensions::colorFromHex(*stored))
            return *color;
    return TagColorPalette::autoColor(name);
}

QWidget *TagsSettingsPane::header(const QString &title, const QString &caption)
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(plainLabel(title, SemanticFont::Role::title2, false, box));
    // findChild returns the title only because it is the sole label in the box at this point;
    // creating the caption earlier would make the result depend on child order.
    box->findChild<QLabel *>()->setFont(SemanticFont::font(SemanticFont::Role::title2, QFont::DemiBold));
    auto *text = plainLabel(caption, SemanticFont::Role::callout, true, box);
    text->setWordWrap(true);
    layout->addWidget(text);
    return box;
}

// Turns a table of AppState member pointers into one checkbox per row and gives the font size
// option an extra field with step buttons. Adding an option means adding a table row with its
// getter, setter and change signal.
QWidget *TagsSettingsPane::optionsCard()
{
    QFrame *options = SettingsRows::card(QStringLiteral("autoTagOptions"), QStringLiteral("Auto-Tagging"), 0.22, 14, 16);
    // This cast, like the others on card layouts here, is unchecked and relies on
    // SettingsRows::card() installing a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(options->layout());
    layout->setSpacing(12);

    struct Option {
        const char *title;
        bool (AppState::*getter)() const;
        void (AppState::*setter)(bool);
        void (AppState::*changed)();
    };
    const Option list[] = {
        {"Enable auto-tagging", &AppState::autoTagEnabled, &AppState::setAutoTagEnabled, &AppState::autoTagEnabledChanged},
        {"Color tag words in the editor", &AppState::autoColorTagWords, &AppState::setAutoColorTagWords,
         &AppState::autoColorTagWordsChanged},
        {"Uppercase tag words", &AppState::autoCapitalizeTagWords, &AppState::setAutoCapitalizeTagWords,
         &AppState::autoCapitalizeTagWordsChanged},
        {"Increase tag word font size", &AppState::autoIncreaseTagFontSize, &AppState::setAutoIncreaseTagFontSize,
         &AppState::autoIncreaseTagFontSizeChanged},
        {"Bold tag words", &AppState::autoBoldTagWords, &AppState::setAutoBoldTagWords, &AppState::autoBoldTagWordsChanged},
        {"Italicize tag words", &AppState::autoItalicTagWords, &AppState::setAutoItalicTagWords,
         &AppState::autoItalicTagWordsChanged},
        {"Underline tag words", &AppState::autoUnderlineTagWords, &AppState::setAutoUnderlineTagWords,
         &AppState::autoUnderlineTagWordsChanged},
    };
    QWidget *sizeGroup = nullptr;
    bool first = true;
    for (const Option &option : list) {
        auto *box = new QCheckBox(LabelText::literal(QString::fromLatin1(option.title)), options);
        box->setAccessibleName(QString::fromLatin1(option.title));
        // Copied out of the table because the lambdas live on after this method returns, while the
        // table is a local array.
        const auto getter = option.getter;
        const auto setter = option.setter;
        const auto refresh = [this, box, getter] {
            // Without the blocker, setChecked() would emit toggled, and a change coming from
            // AppState would be written back and saved again.
            const QSignalBlocker blocker(box);
            box->setChecked((m_appState.*getter)());
        };
        refresh();
        // The checkbox is the context object, so the connection ends with it and the captured
        // pointer is not used afterwards.
        connect(&m_appState, option.changed, box, refresh);
        connect(box, &QCheckBox::toggled, this, [this, setter](bool checked) {
            (m_appState.*setter)(checked);
            m_appState.saveAutoTagSettings();
        });
        // The first table row is the master switch; it must stay first and stay enabled, or
        // auto-tagging could not be turned on again from here.
        if (!first) {
            // Disabled, with values kept, while auto-tagging is off.
            const auto enable = [this, box] { box->setEnabled(m_appState.autoTagEnabled()); };
            enable();
            connect(&m_appState, &AppState::autoTagEnabledChanged, box, enable);
        }
        first = false;
        // The setter's address identifies the font size option. Every other option is a plain
        // checkbox line, and only this one goes on to build the size controls beside its checkbox.
        if (option.setter != &AppState::setAutoIncreaseTagFontSize) {
            layout->addWidget(box);
            continue;
        }
        auto *line = new QHBoxLayout;
        line->addWidget(box);
        line->addStretch(1);
        sizeGroup = new QWidget(options);
        auto *group = new QHBoxLayout(sizeGroup);
        group->setContentsMargins(0, 0, 0, 0);
        group->setSpacing(4);
        group->addWidget(plainLabel(QStringLiteral("+"), SemanticFont::Role::body, true, sizeGroup));
        m_fontSizeField = new QLineEdit(sizeGroup);
        m_fontSizeField->setObjectName(QStringLiteral("tagFontSizeDelta"));
        m_fontSizeField->setFixedWidth(48);
        m_fontSizeField->setPlaceholderText(QStringLiteral("2"));
        m_fontSizeField->setAccessibleName(QStringLiteral("Tag word size increase"));
        // Text that does not parse stores nothing, and the redraw then puts the current value
        // back: typing "abc" over "4" returns the field to "4", while "100" is stored and shown as
        // "72".
        connect(m_fontSizeField, &QLineEdit::editingFinished, this, [this] {
            if (const std::optional<double> delta = parsedFontSizeDelta(m_fontSizeField->text()))
                storeFontSizeDelta(*delta);
            showFontSizeDelta();
        });
        group->addWidget(m_fontSizeField);
        group->addWidget(plainLabel(QStringLiteral("pt"), SemanticFont::Role::body, true, sizeGroup));
        for (const auto &[text, step] : {std::pair{QStringLiteral("−"), -1.0}, std::pair{QStringLiteral("+"), 1.0}}) {
            auto *button = new QToolButton(sizeGroup);
            button->setText(text);
            button->setAccessibleName(step < 0 ? QStringLiteral("Decrease tag word size")
                                               : QStringLiteral("Increase tag word size"));
            // A plain copy, because a lambda could not portably capture a structured binding
            // before C++20.
            const double by = step;
            // The step is taken from the stored value, not from the field's text, and stops at the
            // ends: 72 plus 1 stays 72 and 0 minus 1 stays 0.
            connect(button, &QToolButton::clicked, this,
                    [this, by] { storeFontSizeDelta(clampedDelta(m_appState.autoTagFontSizeDelta() + by)); });
            group->addWidget(button);
        }
        line->addWidget(sizeGroup);
        layout->addLayout(line);
    }
    // The size controls need both the master switch and their own option, so they listen to both
    // signals. sizeGroup is set only while the font size option is handled in the loop above;
    // without that table row it would be null here.
    const auto enableSize = [this, sizeGroup] {
        sizeGroup->setEnabled(m_appState.autoTagEnabled() && m_appState.autoIncreaseTagFontSize());
    };
    enableSize();
    connect(&m_appState, &AppState::autoTagEnabledChanged, sizeGroup, enableSize);
    connect(&m_appState, &AppState::autoIncreaseTagFontSizeChanged, sizeGroup, enableSize);

    auto *note = plainLabel(QStringLiteral("When enabled, each typed tag word is auto-tagged and styled in place. New "
                                           "typing after the tag returns to the user's previous formatting."),
                            SemanticFont::Role::caption, true, options);
    note->setWordWrap(true);
    layout->addWidget(note);
    return options;
}

// The common way for the field, the step buttons and the guard to write the value: clamp, set,
// then save. Clamping here keeps the stored range intact even if a caller forgets to.
void TagsSettingsPane::storeFontSizeDelta(double delta)
{
    m_appState.setAutoTagFontSizeDelta(clampedDelta(delta));
    m_appState.saveAutoTagSettings();
}

// Repairs a value that reached AppState from elsewhere. Like the clamp, the test is negated so
// that NaN counts as out of range: 100 is stored back as 72, and NaN or -4 as 0. A value in range
// is left alone, so nothing is saved without need.
void TagsSettingsPane::guardFontSizeDelta()
{
    const double delta = m_appState.autoTagFontSizeDelta();
    if (!(delta >= 0 && delta <= maxFontSizeDelta))
        storeFontSizeDelta(delta);
}

// Setting the text from code does not emit editingFinished, so showing a value cannot lead to
// storing it again. The field is null until optionsCard() has run.
void TagsSettingsPane::showFontSizeDelta()
{
    if (m_fontSizeField)
        m_fontSizeField->setText(fontSizeDeltaText(m_appState.autoTagFontSizeDelta()));
}

// Builds the fixed frame of the exceptions part once; rebuildExceptions() later swaps the rows
// inside the inner list and shows either that list or the "No exceptions" label.
QWidget *TagsSettingsPane::exceptionsCard()
{
    QFrame *exceptions = SettingsRows::card(QStringLiteral("autoTagExceptions"), QStringLiteral("Exceptions"), 0.22, 14, 16);
    auto *layout = static_cast<QVBoxLayout *>(exceptions->layout());
    layout->setSpacing(8);
    QLabel *title = plainLabel(QStringLiteral("Exceptions"), SemanticFont::Role::body, false, exceptions);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    layout->addWidget(title);
    QLabel *caption = plainLabel(QStringLiteral("Tags in this list will still be auto-tagged, but their text will not "
                                                "receive automatic color, uppercase, size, bold, italic, or underline styling."),
                                 SemanticFont::Role::caption, true, exceptions);
    caption->setWordWrap(true);
    layout->addWidget(caption);
    m_noExceptions = plainLabel(QStringLiteral("No exceptions. All tags can receive enabled auto-styling when typed."),
                                SemanticFont::Role::callout, true, exceptions);
    layout->addWidget(m_noExceptions);
    m_exceptionList = SettingsRows::card(QStringLiteral("autoTagExceptionList"), QStringLiteral("Exceptions"), 0.18, 10, 0);
    m_exceptionRows = static_cast<QVBoxLayout *>(m_exceptionList->layout());
    m_exceptionRows->setSpacing(0);
    layout->addWidget(m_exceptionList);

    auto *add = new QToolButton(exceptions);
    add->setIcon(SystemSymbolIcons::icon(QStringLiteral("plus")));
    add->setText(QStringLiteral("Add Exception"));
    add->setAccessibleName(add->text());
    add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    add->setAutoRaise(true);
    add->setPopupMode(QToolButton::InstantPopup);
    m_exceptionMenu = new QMenu(add);
    // The menu is filled each time it is about to open, so it reflects the tags and exceptions of
    // that moment and does not have to take part in rebuild().
    connect(m_exceptionMenu, &QMenu::aboutToShow, this, &TagsSettingsPane::fillExceptionMenu);
    add->setMenu(m_exceptionMenu);
    layout->addWidget(add, 0, Qt::AlignLeft);
    return exceptions;
}

// Offers only the tags AppState does not already treat as excepted. Clearing first is required, or
// each opening would append the same entries once more.
void TagsSettingsPane::fillExceptionMenu()
{
    m_exceptionMenu->clear();
    const QList<TagRecord> tags = m_appState.tagLibrary();
    for (const TagRecord &tag : tags) {
        if (m_appState.isTagExcludedFromAutoColor(tag.name))
            continue;
        // Menu text reads "&" as a shortcut marker, so the shown name goes through
        // LabelText::literal(), while the action below passes on the unaltered name.
        QAction *action = m_exceptionMenu->addAction(SystemSymbolIcons::icon(QStringLiteral("tag")), LabelText::literal(tag.name));
        const QString name = tag.name;
        connect(action, &QAction::triggered, this, [this, name] { m_appState.addAutoTagException(name); });
    }
    // Leaves one disabled line in place of an empty popup.
    if (m_exceptionMenu->isEmpty())
        m_exceptionMenu->addAction(QStringLiteral("All tags are already excepted"))->setEnabled(false);
}

void TagsSettingsPane::scheduleRebuild()
{
    // Deferred: the signal may come from a button inside a row about to go.
    if (m_rebuildScheduled)
        return;
    // Several signals raised before control returns to the event loop thus cost one rebuild, not
    // one each.
    m_rebuildScheduled = true;
    QMetaObject::invokeMethod(this, &TagsSettingsPane::rebuild, Qt::QueuedConnection);
}

void TagsSettingsPane::rebuild()
{
    // Reset before the work starts, so that a change signalled while the rows are being built
    // queues another pass and is not lost.
    m_rebuildScheduled = false;
    rebuildExceptions();
    rebuildTags();
}

void TagsSettingsPane::rebuildExceptions()
{
    // takeAt() hands the item to the caller, and deleting a layout item does not delete its
    // widget, so both have to be deleted, the widget first because it is reached through the item.
    // The loop removes the dividers too.
    while (QLayoutItem *item = m_exceptionRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList exceptions = m_appState.autoTagExceptions();
    m_noExceptions->setVisible(exceptions.isEmpty());
    m_exceptionList->setVisible(!exceptions.isEmpty());
    for (qsizetype index = 0; index < exceptions.size(); ++index) {
        // A divider goes before each row except the first, so three exceptions get two lines and
        // none trails at the end.
        if (index > 0) {
            QFrame *line = SettingsRows::divider();
            line->setContentsMargins(12, 0, 0, 0);
            m_exceptionRows->addWidget(line);
        }
        const QString text = exceptions.at(index);
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(12, 6, 12, 6);
        layout->addWidget(dot(tagColor(text)));
        layout->addWidget(plainLabel(text, SemanticFont::Role::callout, false, row));
        layout->addStretch(1);
        QToolButton *remove = symbolButton(QStringLiteral("xmark.circle.fill"), QStringLiteral("Remove exception"));
        connect(remove, &QToolButton::clicked, this, [this, text] {
            // The list is read again at the moment of the click, so entries added since this row
            // was built are kept. Matching ignores case, so "Work" and "work" both go.
            QStringList kept = m_appState.autoTagExceptions();
            kept.removeIf([&text](const QString &entry) { return entry.compare(text, Qt::CaseInsensitive) == 0; });
            m_appState.setAutoTagExceptions(kept);
            m_appState.saveAutoTagSettings();
        });
        layout->addWidget(remove);
        m_exceptionRows->addWidget(row);
    }
}

void TagsSettingsPane::rebuildTags()
{
    // The old rows go only once the new ones stand: saving a picked colour
    // rebuilds them, and the well the colour panel reports to hands it over
    // to its tag's new well, so the next pick counts.
    QList<QLayoutItem *> oldRows;
    while (QLayoutItem *item = m_tagRows->takeAt(0))
        oldRows.append(item);
    // Points into the old rows, so it may be used only until they are deleted at the end of this
    // method.
    const SettingsColorWell *picking = nullptr;
    for (QLayoutItem *item : std::as_const(oldRows)) {
        if (!item->widget())
            continue;
        for (const SettingsColorWell *well : item->widget()->findChildren<SettingsColorWell *>()) {
            if (well->servesPanel())
                picking = well;
        }
    }

    const QList<TagRecord> tags = m_appState.tagLibrary();
    m_countCaption->setText(countCaption(int(tags.size())));
    if (tags.isEmpty()) {
        m_tagRows->addWidget(emptyState());
    } else {
        QFrame *list = SettingsRows::card(QStringLiteral("tagLibraryList"), QStringLiteral("Tag Library"), 0.22, 14, 0);
        auto *rows = static_cast<QVBoxLayout *>(list->layout());
        rows->setSpacing(0);
        for (qsizetype index = 0; index < tags.size(); ++index) {
            if (index > 0) {
                QFrame *line = SettingsRows::divider();
                line->setContentsMargins(16, 0, 0, 0);
                rows->addWidget(line);
            }
            rows->addWidget(settingsTagRow(tags.at(index)));
        }
        m_tagRows->addWidget(list);
        if (picking) {
            for (SettingsColorWell *well : list->findChildren<SettingsColorWell *>()) {
                // Wells are matched by exact tag name. If the tag was renamed or deleted
                // meanwhile, no new well matches and the panel is not handed over.
                if (well->property("tagName") == picking->property("tagName"))
                    well->takeOverPanel(picking);
            }
        }
    }
    // Must come after takeOverPanel(), which still needs the old well alive.
    for (QLayoutItem *item : std::as_const(oldRows)) {
        delete item->widget();
        delete item;
    }
}

QWidget *TagsSettingsPane::emptyState()
{
    QFrame *empty = SettingsRows::card(QStringLiteral("tagLibraryEmpty"), QStringLiteral("No tags yet"), 0.18, 14, 32);
    auto *layout = static_cast<QVBoxLayout *>(empty->layout());
    layout->setSpacing(10);
    auto *symbol = new QLabel(empty);
    symbol->setPixmap(SystemSymbolIcons::icon(QStringLiteral("tag")).pixmap(32, 32));
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    QLabel *title = plainLabel(QStringLiteral("No tags yet"), SemanticFont::Role::body, false, empty);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    QLabel *hint = plainLabel(QStringLiteral("Open the Inspector panel and select a note or folder to add tags."),
                              SemanticFont::Role::callout, true, empty);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    return empty;
}

// Builds one library entry: colour well, name with note count, rename and delete buttons, the
// rename editor if it is open for this tag, and the sub-words box. The entry holds no state of its
// own and can be discarded at any rebuild.
QWidget *TagsSettingsPane::settingsTagRow(const TagRecord &tag)
{
    // Copied because the record belongs to a list local to rebuildTags(), while the lambdas below
    // keep using the name long after it is gone.
    const QString name = tag.name;
    auto *entry = new QWidget;
    entry->setObjectName(QStringLiteral("tagRow"));
    entry->setProperty("tagName", name);
    auto *layout = new QVBoxLayout(entry);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *main = new QHBoxLayout;
    main->setContentsMargins(14, 10, 14, 10);
    main->setSpacing(14);
    auto *well = new SettingsColorWell(entry);
    well->setFixedSize(22, 22);
    well->setColor(tagColor(name));
    // rebuildTags() finds the successor of the well in use by this property, so it has to be set
    // on the well itself and not just on the row.
    well->setProperty("tagName", name);
    well->setToolTip(QStringLiteral("Change tag color"));
    well->setAccessibleName(QStringLiteral("Change tag color"));
    connect(well, &SettingsColorWell::colorPicked, this, [this, name](const QColor &color) {
        // Changes a copy of the whole map and sets it back, so the colours of the other tags are
        // carried along. The key is lower-cased to match the lookup in tagColor().
        QMap<QString, QString> colors = m_appState.tagColorHexes();
        colors.insert(name.toLower(), ColorExtensions::toHex(color));
        m_appState.setTagColorHexes(colors);
        m_appState.saveTagColors();
    });
    main->addWidget(well);
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    QLabel *title = plainLabel(name, SemanticFont::Role::body, false, entry);
    title->setObjectName(QStringLiteral("tagName"));
    text->addWidget(title);
    QLabel *count = plainLabel(noteCountText(m_appState.tagCount(name)), SemanticFont::Role::caption, true, entry);
    count->setObjectName(QStringLiteral("tagNoteCount"));
    text->addWidget(count);
    main->addLayout(text, 1);
    QToolButton *rename = symbolButton(QStringLiteral("pencil"), QStringLiteral("Rename tag globally"));
    connect(rename, &QToolButton::clicked, this, [this, name] { openRename(name); });
    main->addWidget(rename);
    QToolButton *remove = plainButton(QStringLiteral("Delete tag from all notes"));
    SettingsRows::showTrash(remove);
    connect(remove, &QToolButton::clicked, this, [this, name] { requestDelete(name); });
    main->addWidget(remove);
    layout->addLayout(main);

    // An unset optional equals no string, so no row gets the editor while no rename is open. The
    // comparison is case-sensitive, and a source name that has left the library simply shows no
    // editor.
    if (m_renameSource == name)
        layout->addWidget(renameEditor());

    QFrame *aliases = SettingsRows::card(QStringLiteral("aliasBox"), QStringLiteral("Sub-words"), 0.16, 10, 10);
    aliases->layout()->addWidget(aliasEditor(tag, m_appState.aliases(name)));
    auto *aliasHolder = new QHBoxLayout;
    aliasHolder->setContentsMargins(14, 0, 14, 10);
    aliasHolder->addWidget(aliases);
    layout->addLayout(aliasHolder);
    return entry;
}

// The field starts from m_renameDraft and writes each edit back to it, so a rebuild caused by some
// unrelated change brings the editor back with the text typed so far.
QWidget *TagsSettingsPane::renameEditor()
{
    auto *editor = new QWidget;
    editor->setObjectName(QStringLiteral("renameEditor"));
    auto *layout = new QHBoxLayout(editor);
    layout->setContentsMargins(14, 0, 14, 10);
    layout->setSpacing(8);
    auto *field = new QLineEdit(m_renameDraft, editor);
    field->setPlaceholderText(QStringLiteral("New name"));
    field->setAccessibleName(QStringLiteral("New name"));
    layout->addWidget(field, 1);
    auto *save = new QPushButton(QStringLiteral("Save"), editor);
    save->setAccessibleName(save->text());
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), editor);
    cancel->setAccessibleName(cancel->text());
    layout->addWidget(save);
    layout->addWidget(cancel);
    const auto update = [this, save] { save->setEnabled(isRenameDraftUsable(m_renameDraft)); };
    connect(field, &QLineEdit::textEdited, this, [this, update](const QString &text) {
        m_renameDraft = text;
        update();
    });
    update();
    // Return on a draft AppState would refuse keeps the editor open, as the
    // disabled "Save" does.
    connect(field, &QLineEdit::returnPressed, this, [this] {
        if (isRenameDraftUsable(m_renameDraft))
            commitRename();
    });
    connect(save, &QPushButton::clicked, this, &TagsSettingsPane::commitRename);
    connect(cancel, &QPushButton::clicked, this, &TagsSettingsPane::cancelRename);
    // Focus is queued because the field is not yet part of the page here; by the time the call
    // runs, rebuildTags() has placed the row. qOverload<> picks the setFocus() without arguments.
    // If the field is destroyed first, the queued call is dropped.
    QMetaObject::invokeMethod(field, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    return editor;
}

// There is a single source and draft, so opening a rename on one tag closes the editor of another
// and drops its draft. The draft starts as the current name, and the editor itself appears with
// the queued rebuild.
void TagsSettingsPane::openRename(const QString &name)
{
    m_renameSource = name;
    m_renameDraft = name;
    scheduleRebuild();
}

void TagsSettingsPane::commitRename()
{
    // Both values are copied out first because cancelRename() clears them.
    const QString source = m_renameSource.value_or(QString());
    const QString draft = m_renameDraft;
    // Closing comes before the rename, so the editor goes away even when AppState refuses the new
    // name. The draft is passed on untrimmed.
    cancelRename();
    m_appState.renameTag(source, draft);
}

// Schedules the rebuild itself, since closing the editor changes nothing in AppState and so no
// signal would trigger one.
void TagsSettingsPane::cancelRename()
{
    m_renameSource.reset();
    m_renameDraft.clear();
    scheduleRebuild();
}

// Nothing happens unless the dialog is confirmed. The page does not touch its rows here; they
// follow from the signals AppState sends after the removal.
void TagsSettingsPane::requestDelete(const QString &name)
{
    UserInteraction::Confirmation confirmation;
    confirmation.title = QStringLiteral("Delete Tag");
    confirmation.message = QStringLiteral("Remove \"") + name +
                           QStringLiteral("\" from every note and folder in this project? This cannot be undone.");
    confirmation.confirmLabel = QStringLiteral("Delete from All Notes");
    confirmation.cancelLabel = QStringLiteral("Cancel");
    confirmation.destructive = true;
    if (UserInteraction::current().confirm(confirmation))
        m_appState.removeTagFromLibrary(name);
}

// Shows the aliases as removable chips above an entry field. The field is filled from
// m_aliasDrafts, so half-typed text survives the rebuilds that replace this widget.
QWidget *TagsSettingsPane::aliasEditor(const TagRecord &tag, const QStringList &aliases)
{
    const QString name = tag.name;
    auto *editor = new QWidget;
    editor->setObjectName(QStringLiteral("aliasEditor"));
    auto *layout = new QVBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(plainLabel(QStringLiteral("Sub-words"), SemanticFont::Role::caption, true, editor));
    // Relies on the "Sub-words" label being the first item in the heading layout.
    heading->itemAt(0)->widget()->setFont(SemanticFont::font(SemanticFont::Role::caption, QFont::DemiBold));
    if (aliases.isEmpty())
        heading->addWidget(plainLabel(QStringLiteral("None"), SemanticFont::Role::caption2, true, editor));
    heading->addStretch(1);
    layout->addLayout(heading);

    if (!aliases.isEmpty()) {
        auto *chips = new QWidget(editor);
        chips->setObjectName(QStringLiteral("aliasChips"));
        auto *flow = new TagFlowLayout(6, 6, chips);
        QColor fill = tagColor(name);
        fill.setAlphaF(0.14f);
        for (const QString &alias : aliases) {
            auto *chip = new QFrame(chips);
            chip->setObjectName(QStringLiteral("aliasChip"));
            // The selector names the chip, so the background does not spread to the label and
            // button inside it. HexArgb is needed because the default colour name leaves out the
            // alpha set above and would give a solid fill.
            chip->setStyleSheet(QStringLiteral("#aliasChip { background: %1; border-radius: 10px; }")
                                    .arg(fill.name(QColor::HexArgb)));
            auto *line = new QHBoxLayout(chip);
            line->setContentsMargins(8, 4, 8, 4);
            line->setSpacing(5);
            line->addWidget(plainLabel(alias, SemanticFont::Role::caption, false, chip));
            QToolButton *remove = symbolButton(QStringLiteral("xmark"), QStringLiteral("Remove ") + alias, QPalette::WindowText);
            remove->setIconSize(QSize(8, 8));
            connect(remove, &QToolButton::clicked, this, [this, alias, name] { m_appState.removeAlias(alias, name); });
            line->addWidget(remove);
            flow->addWidget(chip);
        }
        layout->addWidget(chips);
    }

    auto *add = new QHBoxLayout;
    add->setSpacing(8);
    auto *field = new QLineEdit(m_aliasDrafts.value(name.toLower()), editor);
    field->setObjectName(QStringLiteral("aliasField"));
    field->setFont(SemanticFont::font(SemanticFont::Role::caption));
    field->setPlaceholderText(QStringLiteral("Add alias, e.g. ") + name + QStringLiteral("s"));
    field->setAccessibleName(QStringLiteral("Add alias for ") + name);
    add->addWidget(field, 1);
    auto *button = new QPushButton(QStringLiteral("Add"), editor);
    button->setAccessibleName(QStringLiteral("Add"));
    add->addWidget(button);
    const auto update = [button, field] { button->setEnabled(!field->text().trimmed().isEmpty()); };
    update();
    // Each change is stored at once under the lower-cased name, the same key used to fill the
    // field and to read the draft in addAliasDraft().
    connect(field, &QLineEdit::textChanged, this, [this, name, update](const QString &text) {
        m_aliasDrafts.insert(name.toLower(), text);
        update();
    });
    connect(field, &QLineEdit::returnPressed, this, [this, name] { addAliasDraft(name); });
    connect(button, &QPushButton::clicked, this, [this, name] { addAliasDraft(name); });
    layout->addLayout(add);
    return editor;
}

// Works from the stored draft, not from the field, so it needs no pointer to a widget that a
// rebuild may have replaced. The draft is emptied before AppState is called, so any rebuild that
// follows creates an empty field.
void TagsSettingsPane::addAliasDraft(const QString &tag)
{
    const QString draft = m_aliasDrafts.value(tag.toLower());
    m_aliasDrafts.insert(tag.toLower(), QString());
    m_appState.addAlias(draft, tag);
    // A refused alias changes nothing in AppState, yet the field still empties.
    scheduleRebuild();
}
