/*
 * Builds the paragraph and spacing controls once, then keeps them in step with the snapshot held
 * in the shared InspectorViewState. Values come in through refresh(), which copies the snapshot
 * into the widgets. Edits go out as format notifications through InspectorCommandPosts and are not
 * written into the snapshot here, so a widget settles on its new value at a later refresh().
 * Highlight strength differs: it is stored in the view state itself. The build functions run from
 * the constructor and have to finish before refresh(), which uses the widget pointers without null
 * checks.
 */
#include "InspectorStyleSection.h"

#include "InspectorCommandPosts.h"
#include "InspectorControls.h"
#include "InspectorImageCards.h"
#include "InspectorListStyleMenu.h"

#include "Utilities/Text/LabelText.h"
#include "Utilities/Formatting/EditorFontCatalog.h"
#include "Utilities/Formatting/EditorHighlightStrength.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Window/Inspector/InspectorCards.h"
#include "Views/Window/Inspector/InspectorViewState.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

namespace Key = EditorFormatNotifications::UserInfoKey;
using namespace InspectorControls;

// Formatter for the spacing steppers. The unit is display text only; the number they post carries
// none.
QString points(double value)
{
    return wholeNumberString(value, QStringLiteral(" pt"));
}

// A row label over its control, as one block of a card.
QWidget *labelled(const QString &title, QWidget *control)
{
    // The block starts without a parent. Its layout makes the label and the control its children,
    // and the block itself gets an owner when the caller passes it to addBlock().
    auto *block = new QWidget;
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(rowLabel(title));
    layout->addWidget(control);
    return block;
}

// Gathers the controls in one row widget before calling labelled(), so a group such as the four
// trait buttons shares a single title.
QWidget *labelledRow(const QString &title, const QList<QWidget *> &controls)
{
    auto *row = new QWidget;
    QHBoxLayout *layout = controlRow(row);
    for (QWidget *control : controls)
        layout->addWidget(control);
    return labelled(title, row);
}

// The notification is kept as a pointer, so this table copies no string during static
// initialisation; the name is read when the button is built.
struct AlignmentButton {
    const char *symbol;
    const char *title;
    Qt::Alignment alignment;
    const QString *notification;
};

// Row order is the button order on screen and also the link to m_alignments: refresh() compares
// button i with row i. Reordering is fine here, but the buttons must go on being made by walking
// this table.
const AlignmentButton alignmentTable[] = {
    {"text.alignleft", "Align Left", Qt::AlignLeft, &EditorFormatNotifications::alignLeft},
    {"text.aligncenter", "Align Center", Qt::AlignHCenter, &EditorFormatNotifications::alignCenter},
    {"text.alignright", "Align Right", Qt::AlignRight, &EditorFormatNotifications::alignRight},
    {"text.justify", "Justify", Qt::AlignJustify, &EditorFormatNotifications::alignJustified},
};

// Starting colour for the highlight panel when the selection has no highlight of its own.
QColor systemYellow()
{
    return QColor(0xFF, 0xCC, 0x00);
}

} // namespace

// The list is made on first use and lives until the program ends, so the returned reference stays
// valid.
const QList<double> &InspectorStyleSection::standardFontSizes()
{
    static const QList<double> sizes{8, 9, 10, 11, 12, 14, 18, 24, 36, 48, 72};
    return sizes;
}

// Adds the picture's style card first, then the two cards built here, which sets their order on
// screen. The section keeps using imageCards in refresh(), so that object has to outlive it.
// Nothing is filled in from the snapshot yet; the owner calls refresh() for that.
InspectorStyleSection::InspectorStyleSection(const AppState *appState, InspectorViewState *state,
                                             InspectorImageCards *imageCards, QWidget *parent)
    : QWidget(parent), m_appState(appState), m_state(state), m_imageCards(imageCards)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(imageCards->styleCard());
    buildParagraphCard();
    buildSpacingCard();
}

void InspectorStyleSection::buildParagraphCard()
{
    InspectorSectionCard *card = InspectorCards::sectionCard(QStringLiteral("Paragraph"));
    layout()->addWidget(card);

    // The item text is the role's raw name, while its data is the enum as an int. refresh() looks
    // roles up by that int, so both places must use the same conversion.
    m_role = new QComboBox;
    m_role->setAccessibleName(QStringLiteral("Style"));
    for (EditorParagraphStyleRole role : EditorParagraphStyleRoles::allCases())
        m_role->addItem(EditorParagraphStyleRoles::rawValue(role), int(role));
    // QComboBox::activated fires only on a user's choice, so setCurrentIndex() in refresh() does
    // not send the role back as an edit. The other menus in this card rely on the same signal.
    connect(m_role, &QComboBox::activated, this, [this](int index) {
        InspectorCommandPosts::postFormat(m_appState, EditorFormatNotifications::setParagraphRole,
                                          {{Key::paragraphRole, EditorParagraphStyleRoles::rawValue(
                                                                    EditorParagraphStyleRole(m_role->itemData(index).toInt()))}});
    });
    card->addBlock(m_role);

    m_font = new QComboBox;
    m_font->setAccessibleName(QStringLiteral("Font"));
    // Sizes the menu from the 12-character minimum below instead of its longest entry, so one long
    // family name cannot widen the whole pane.
    m_font->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_font->setMinimumContentsLength(12);
    // Posts the item's data, not its text: choosing the entry shown as "SF Pro" sends
    // ".AppleSystemUIFont". The size is left out of the command.
    connect(m_font, &QComboBox::activated, this,
            [this](int index) { postFont(m_font->itemData(index).toString(), std::nullopt); });
    card->addBlock(labelled(QStringLiteral("Font"), m_font));

    // The row gets bounds of 8 to 96 in steps of 1, so its range goes beyond 72, the largest
    // preset. The draft belongs to the view state and is passed by address.
    m_size = new EditableStepperRow(QStringLiteral("Size"), &m_state->fontSizeDraft, 8, 96, 1, standardFontSizes());
    connect(m_size, &EditableStepperRow::valueRequested, this, [this](double size) { postFont(std::nullopt, size); });
    card->addBlock(m_size);

    QList<QWidget *> traits;
    struct Trait {
        QString title;
        QString name;
        const QString *notification;
    };
    const Trait traitButtons[] = {{QStringLiteral("B"), tr("Bold"), &EditorFormatNotifications::bold},
                                  {QStringLiteral("I"), tr("Italic"), &EditorFormatNotifications::italic},
                                  {QStringLiteral("U"), tr("Underline"), &EditorFormatNotifications::underline},
                                  {QStringLiteral("S"), tr("Strikethrough"), &EditorFormatNotifications::strikethrough}};
    for (const Trait &trait : traitButtons) {
        TileButton *button = formatMiniButton(trait.title);
        // The letter alone means nothing read aloud.
        button->setAccessibleName(trait.name);
        button->setToolTip(trait.name);
        // Copied so the lambda owns the name. The trait array is local and is gone by the time a
        // button is clicked.
        const QString name = *trait.notification;
        connect(button, &QAbstractButton::clicked, this, [this, name] { postFormat(name); });
        traits.append(button);
    }
    card->addBlock(labelledRow(QStringLiteral("Text"), traits));

    m_foreground = new ColorWellButton(QStringLiteral("Text Color"));
    // The snapshot is read at the click, not when the button is built, so the panel opens on the
    // colour of the current selection.
    connect(m_foreground, &QAbstractButton::clicked, this, [this] {
        presentColorPanel(this, m_state->snapshot.foregroundColor, [this](const QColor &color) { postForegroundColor(color); });
    });
    auto *highlighter = new TileButton(QString(), QStringLiteral("highlighter"), QSize(26, 22));
    highlighter->setAccessibleName(QStringLiteral("Highlight Color"));
    highlighter->setToolTip(highlighter->accessibleName());
    connect(highlighter, &QAbstractButton::clicked, this, [this] {
        presentColorPanel(this, m_state->snapshot.highlightColor.value_or(systemYellow()),
                          [this](const QColor &color) { postHighlightColor(color); });
    });
    QAbstractButton *clear = textButton(QStringLiteral("Clear"));
    clear->setAccessibleName(QStringLiteral("Clear Highlight"));
    // An empty optional becomes an explicit null value in postHighlightColor(), which is what asks
    // for the highlight to be removed.
    connect(clear, &QAbstractButton::clicked, this, [this] { postHighlightColor(std::nullopt); });
    card->addBlock(labelledRow(QStringLiteral("Color"), {m_foreground, highlighter, clear}));

    // Here text and data are the same raw string, since the view state holds the strength in raw
    // form and refresh() searches for it that way.
    m_strength = new QComboBox;
    m_strength->setAccessibleName(QStringLiteral("Highlight Strength"));
    for (EditorHighlightStrength strength : EditorHighlightStrengths::allCases())
        m_strength->addItem(EditorHighlightStrengths::rawValue(strength), EditorHighlightStrengths::rawValue(strength));
    connect(m_strength, &QComboBox::activated, this,
            [this](int index) { setHighlightStrength(m_strength->itemData(index).toString()); });
    card->addBlock(labelled(QStringLiteral("Highlight Strength"), m_strength));

    QList<QWidget *> alignments;
    for (const AlignmentButton &entry : alignmentTable) {
        auto *button = new TileButton(QString(), QString::fromLatin1(entry.symbol), QSize(28, 24));
        button->setAccessibleName(QString::fromLatin1(entry.title));
        button->setToolTip(button->accessibleName());
        const QString name = *entry.notification;
        connect(button, &QAbstractButton::clicked, this, [this, name] { postFormat(name); });
        // Kept a second time as TileButton pointers because refresh() needs setMarked(); the local
        // list only serves the row's layout.
        m_alignments.append(button);
        alignments.append(button);
    }
    card->addBlock(labelledRow(QStringLiteral("Alignment"), alignments));

    // The order matters: bullet becomes index 0 and numbered index 1, both for the row below and
    // for callers of listMenu().
    for (InspectorListStyleMenu::Kind kind : {InspectorListStyleMenu::Kind::bullet, InspectorListStyleMenu::Kind::numbered})
        m_lists.append(new InspectorListStyleMenu(kind, m_appState));
    card->addBlock(labelledRow(QStringLiteral("Lists"), {m_lists.at(0), m_lists.at(1)}));
}

void InspectorStyleSection::buildSpacingCard()
{
    InspectorSectionCard *card = InspectorCards::sectionCard(QStringLiteral("Spacing"));
    layout()->addWidget(card);
    // Makes one stepper from 0 to the given upper bound. The key is captured by value because the
    // handler outlives this function. Each row posts only its own key: asking for 7 in "Before
    // Paragraph" sends paragraphSpacingBefore = 7 and leaves the other two metrics out of the
    // command.
    const auto metricRow = [this, card](const QString &title, double upper, const QString &key) {
        auto *row = new StepperRow(title, 0, upper, 1, points);
        connect(row, &StepperRow::valueRequested, this, [this, key](double value) {
            InspectorCommandPosts::postFormat(m_appState, EditorFormatNotifications::setParagraphMetrics, {{key, value}});
        });
        card->addBlock(row);
        return row;
    };
    m_line = metricRow(QStringLiteral("Line"), 36, Key::lineSpacing);
    m_before = metricRow(QStringLiteral("Before Paragraph"), 60, Key::paragraphSpacingBefore);
    m_after = metricRow(QStringLiteral("After Paragraph"), 60, Key::paragraphSpacingAfter);
}

// Pushes the snapshot into the existing widgets without creating new ones, apart from font menu
// entries.
void InspectorStyleSection::refresh()
{
    const EditorSelectionSnapshot &snapshot = m_state->snapshot;
    m_imageCards->update(snapshot.selectedImage);
    // findData() gives -1 for a role that is not listed, and setCurrentIndex(-1) then leaves the
    // menu with no choice instead of a wrong one.
    m_role->setCurrentIndex(m_role->findData(int(snapshot.paragraphRole)));
    showFontFamily(snapshot.fontName);
    m_size->setValue(snapshot.fontSize);
    m_size->showDraft();
    m_foreground->setFill(snapshot.foregroundColor, false);
    m_strength->setCurrentIndex(m_strength->findData(m_state->highlightStrengthRaw()));
    // The match is exact equality: with Qt::AlignRight only button 2 is marked, and a value that
    // also carried a vertical flag would mark none.
    for (int i = 0; i < m_alignments.size(); ++i)
        m_alignments.at(i)->setMarked(snapshot.alignment == alignmentTable[i].alignment);
    for (InspectorListStyleMenu *menu : m_lists)
        menu->setCurrentStyle(snapshot.listStyle);
    m_line->setValue(snapshot.lineSpacing);
    m_before->setValue(snapshot.paragraphSpacingBefore);
    m_after->setValue(snapshot.paragraphSpacingAfter);
}

// Selects the family by item data. The first call finds an empty menu, gets -1 and builds the
// list; later calls for a listed family only move the selection.
void InspectorStyleSection::showFontFamily(const QString &family)
{
    int index = m_font->findData(family);
    if (index < 0) {
        // The font database is slow to ask, so the list is built once and
        // again only for a family it lacks (one not installed stays listed).
        const QSignalBlocker blocker(m_font);
        m_font->clear();
        // The family is passed in so that the catalog's list can include it. Only the visible text
        // of the system font is swapped; the data keeps the real name, which findData() and
        // postFont() depend on.
        for (const QString &name : EditorFontCatalog::families(family))
            m_font->addItem(LabelText::literal(name == systemFontFamily ? QStringLiteral("SF Pro") : name), name);
        ++m_fontListBuilds;
        index = m_font->findData(family);
    }
    m_font->setCurrentIndex(index);
}

// Only the values given are put in the map, so a missing key means that part was not edited:
// postFont(std::nullopt, 14) sends the size 14 and no family.
void InspectorStyleSection::postFont(const std::optional<QString> &family, std::optional<double> size)
{
    QVariantMap userInfo;
    if (family)
        userInfo.insert(Key::fontName, *family);
    if (size)
        userInfo.insert(Key::fontSize, *size);
    InspectorCommandPosts::postFormat(m_appState, EditorFormatNotifications::setFont, userInfo);
}

// For commands whose name says everything, such as Bold or Align Left, so no values go with them.
void InspectorStyleSection::postFormat(const QString &name)
{
    InspectorCommandPosts::postFormat(m_appState, name);
}

void InspectorStyleSection::postForegroundColor(const QColor &color)
{
    InspectorCommandPosts::postFormat(m_appState, EditorFormatNotifications::setForegroundNSColor,
                                      {{Key::foregroundNSColor, color}});
}

// The key is present even without a colour: it then holds nullValue(), which keeps "remove the
// highlight" distinct from a command that carries no colour entry.
void InspectorStyleSection::postHighlightColor(const std::optional<QColor> &color)
{
    InspectorCommandPosts::postFormat(m_appState, EditorFormatNotifications::setHighlightNSColor,
                                      {{Key::highlightNSColor, color ? QVariant(*color) : EditorFormatNotifications::nullValue()}});
}

// The strength has to be stored before the repost, or the highlight would be fitted to the old
// one. If the selection has no highlight, nothing is posted and the strength just waits in the
// view state.
void InspectorStyleSection::setHighlightStrength(const QString &raw)
{
    m_state->setHighlightStrengthRaw(raw);
    // The text view fits a highlight to the strength when it is applied, so
    // the selection's highlight is applied again.
    if (m_state->snapshot.highlightColor)
        postHighlightColor(m_state->snapshot.highlightColor);
}
