/*
 * Shows and edits the tags of one note or folder, and below them a library of the project's tags
 * to filter by, recolour, rename or delete. update() stores the item and calls render(), which
 * takes drafts, suggestions and fold states from the InspectorView's state, and colours, filter
 * and notes from AppState. Edits go the other way: a control writes to that state or calls
 * AppState, while the stored item stays as it was until the next update(). Chips and library rows
 * are kept per tag between renders and matched against the new lists.
 */
#include "InspectorTagsSection.h"

#include "InspectorView.h"
#include "TagFlowLayout.h"

#include "Utilities/Text/LabelText.h"
#include "Platform/SystemSymbolIcons.h"
#include "Platform/UserInteraction.h"
#include "State/Workspace/AppState.h"
#include "State/Workspace/Tags/NoteTagTally.h"
#include "Utilities/Painting/ColorExtensions.h"
#include "Utilities/Painting/TagColorPalette.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int maxSuggestions = 6;

QPixmap dotPixmap(const QColor &color, int diameter, qreal ratio)
{
    // The pixmap is sized in device pixels but painted in logical ones: a dot of 7 at ratio 2 has
    // 14 × 14 pixels, and the painter still draws a circle 7 across.
    QPixmap pixmap(QSize(diameter, diameter) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap starts with undefined contents, so it is cleared before the circle is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, diameter, diameter));
    return pixmap;
}

QLabel *dotLabel(const QColor &color, int diameter, QWidget *parent)
{
    auto *dot = new QLabel(parent);
    dot->setPixmap(dotPixmap(color, diameter, parent->devicePixelRatioF()));
    dot->setFixedSize(diameter, diameter);
    return dot;
}

using InspectorCards::ToneSymbolButton;

bool equalIgnoringCase(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// One suggestion: a dot, the name and the "return" symbol; the whole row clicks.
class TagSuggestionRow final : public QAbstractButton {
public:
    TagSuggestionRow(const QString &tag, const QColor &color, QWidget *parent) : QAbstractButton(parent), m_color(color)
    {
        setText(LabelText::literal(tag));
        // The accessible name holds the tag unaltered; sizing and painting read it from there, not
        // from text().
        setAccessibleName(tag);
        setObjectName(QStringLiteral("tagSuggestion:") + tag);
        setFont(SemanticFont::font(SemanticFont::Role::caption));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // paintEvent() keeps 26 before the name and 12 + 14 after it, 52 in all, so a row at its
        // hinted width has 8 to spare and doesn't elide.
        return {metrics.horizontalAdvance(accessibleName()) + 60, metrics.height() + 10};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse())
            painter.fillRect(rect(), InspectorCards::paneOverlay(palette(), 0.06));
        // The 8-high dot and the 12-high symbol are both centred on this line, by taking off half
        // of their heights.
        const int middle = height() / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(10, middle - 4, 8, 8));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        const int symbol = 12;
        painter.drawText(QRect(26, 0, width() - 26 - symbol - 14, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(accessibleName(), Qt::ElideRight, width() - 26 - symbol - 14));
        SystemSymbolIcons::icon(QStringLiteral("return")).paint(&painter, QRect(width() - 10 - symbol, middle - symbol / 2, symbol, symbol));
    }

private:
    QColor m_color;
};

// A flat button showing a tag's name, elided to the width it is given.
class ElidedNameButton final : public QPushButton {
public:
    ElidedNameButton(const QString &name, QWidget *parent) : QPushButton(parent), m_name(name) { showName(); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The elision depends on the current width and font, so both events run showName() again,
        // after the base class has handled them.
        QPushButton::resizeEvent(event);
        showName();
    }
    void changeEvent(QEvent *event) override
    {
        QPushButton::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            showName();
    }

private:
    void showName()
    {
        // It elides m_name afresh each time, never the text on show, so a button that grows gets
        // its letters back. Without a width yet, the whole name is set.
        const QString shown = width() > 0 ? fontMetrics().elidedText(m_name, Qt::ElideRight, width()) : m_name;
        // Setting a button's text can ask for a new layout. The comparison keeps a resize that
        // leaves the text the same from starting another.
        if (text() != LabelText::literal(shown))
            setText(LabelText::literal(shown));
    }

    QString m_name;
};

// The suggestion list's rounded frame.
class SuggestionFrame final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(shape, InspectorCards::paneOverlay(palette(), 0.08));
        painter.setPen(QPen(InspectorCards::paneOverlay(palette(), 0.1), 1));
        painter.drawPath(shape);
    }
};

class Divider final : public QWidget {
public:
    explicit Divider(QWidget *parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor color = palette().color(QPalette::Mid);
        color.setAlphaF(0.4f);
        painter.fillRect(rect(), color);
    }
};

void deleteChildren(QLayout *layout)
{
    // takeAt() hands the layout item to the caller, and deleting an item doesn't delete its
    // widget, so the two are disposed of separately.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // A row's own button may be the sender of the change that rebuilds it.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

// A tag on the item: a dot, the name and a remove button, on a capsule
// tinted with the tag's colour. Made once per tag shown and kept while the
// item carries it.
class TagChip final : public QWidget {
public:
    TagChip(const QString &tag, const QColor &color, QWidget *parent) : QWidget(parent), m_color(color)
    {
        setObjectName(QStringLiteral("tagChip:") + tag);
        setAccessibleName(tag);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(9, 5, 9, 5);
        layout->setSpacing(5);
        m_dot = dotLabel(color, 7, this);
        layout->addWidget(m_dot);
        QLabel *name = InspectorCards::label(tag, SemanticFont::Role::caption, InspectorCards::Tone::primary,
                                             QFont::Medium, this);
        // A long name elides, so the chip fits the narrowest inspector.
        const QString shown = name->fontMetrics().elidedText(tag, Qt::ElideRight, maximumNameWidth);
        if (shown != tag) {
            // The tooltip is set just for a shortened name, where the chip itself no longer tells
            // the full tag.
            name->setText(shown);
            name->setToolTip(tag);
        }
        layout->addWidget(name);
        // The button is a public member because the section, which knows the item, connects its
        // click.
        remove = new ToneSymbolButton(QStringLiteral("xmark"), InspectorCards::Tone::primary,
                                      QObject::tr("Remove %1").arg(tag), this);
        remove->setIconSize(QSize(8, 8));
        remove->setFixedSize(12, 12);
        layout->addWidget(remove);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QColor color() const { return m_color; }
    void setColor(const QColor &color)
    {
        m_color = color;
        // The dot is a prepared pixmap and has to be made again, while the capsule reads m_color
        // as it paints and needs only update().
        m_dot->setPixmap(dotPixmap(color, 7, devicePixelRatioF()));
        update();
    }

    QToolButton *remove;
    static constexpr int maximumNameWidth = 170;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath capsule;
        // A radius of half the height makes the ends semicircles: an area 25 high gets 12.5.
        capsule.addRoundedRect(area, area.height() / 2, area.height() / 2);
        QColor fill = m_color;
        fill.setAlphaF(0.15f);
        painter.fillPath(capsule, fill);
        QColor edge = m_color;
        edge.setAlphaF(0.35f);
        painter.setPen(QPen(edge, 1));
        painter.drawPath(capsule);
    }

private:
    QColor m_color;
    QLabel *m_dot;
};

// One tag of the library, made once and shown again with the tag's count,
// filter state and colour as they change: a store change touches only the
// rows whose values moved, however many tags the project has.
class TagLibraryRow final : public QWidget {
public:
    struct Look {
        // -1 stands for a row that has shown nothing yet, and setLook() tests for it.
        int count = -1;
        bool filtered = false;
        QColor color;

        bool operator==(const Look &other) const = default;
    };

    TagLibraryRow(const QString &tag, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("tagLibraryRow:") + tag);
        setAccessibleName(tag);
        // The outer layout is vertical so that renderLibrary() can add the rename line beneath the
        // row's own line.
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 3, 0, 3);
        layout->setSpacing(6);
        auto *line = new QHBoxLayout;
        line->setSpacing(8);

        well = new QToolButton(this);
        well->setObjectName(QStringLiteral("colorWell"));
        well->setAccessibleName(tr("Change tag color"));
        well->setToolTip(tr("Change tag color"));
        well->setFixedSize(22, 22);
        well->setAutoRaise(true);
        well->setIconSize(QSize(16, 16));
        line->addWidget(well);

        // Symbol, tooltip and accessible name stay empty until the first setLook(), so a new row
        // needs that call before it is shown.
        filterButton = new ToneSymbolButton(QString(), InspectorCards::Tone::secondary, QString(), this);
        filterButton->setObjectName(QStringLiteral("filterButton"));
        // The filtered look: the button sits pressed.
        filterButton->setCheckable(true);
        line->addWidget(filterButton);

        name = new ElidedNameButton(tag, this);
        name->setObjectName(QStringLiteral("nameButton"));
        name->setAccessibleName(tag);
        name->setToolTip(tr("Add to current note"));
        name->setFlat(true);
        name->setFont(SemanticFont::font(SemanticFont::Role::caption));
        name->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 0; }"));
        // The name takes the width left and no more: a long one elides instead
        // of pushing the count and the buttons out of the pane.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        name->setCursor(Qt::PointingHandCursor);
        line->addWidget(name, 1);

        // In the text's own colour: the secondary tone is held to 4.5:1 on the
        // card, not on the count's capsule over it.
        badge = InspectorCards::label(QString(), SemanticFont::Role::caption2, InspectorCards::Tone::primary);
        badge->setObjectName(QStringLiteral("countBadge"));
        QFont digits = badge->font();
        digits.setFamily(QStringLiteral("monospace"));
        digits.setStyleHint(QFont::Monospace);
        badge->setFont(digits);
        const QColor fill = InspectorCards::toneColor(palette(), InspectorCards::Tone::primary);
        badge->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1, %2, %3, 0.07); border-radius: 7px; padding: 2px 5px; }")
                                 .arg(fill.red())
                                 .arg(fill.green())
                                 .arg(fill.blue()));
        line->addWidget(badge);

        rename = new ToneSymbolButton(QStringLiteral("pencil"), InspectorCards::Tone::secondary, tr("Rename tag"), this);
        rename->setObjectName(QStringLiteral("renameButton"));
        line->addWidget(rename);
        remove = new ToneSymbolButton(QStringLiteral("trash"), InspectorCards::Tone::destructive, tr("Delete tag"), this);
        remove->setObjectName(QStringLiteral("deleteButton"));
        line->addWidget(remove);
        layout->addLayout(line);
    }

    void setLook(const Look &look)
    {
        if (look == m_look)
            return;
        if (look.count != m_look.count)
            badge->setText(QLocale().toString(look.count));
        // A new row's stored look says "not filtered", the same as most first looks would, so the
        // flag alone would leave the button without its symbol. The count still at -1 forces the
        // first pass through here.
        if (look.filtered != m_look.filtered || m_look.count < 0) {
            const QString help = look.filtered ? tr("Remove from filter") : tr("Filter by this tag");
            filterButton->setSymbol(look.filtered ? QStringLiteral("line.3.horizontal.decrease.circle.fill")
                                                  : QStringLiteral("line.3.horizontal.decrease.circle"),
                                    look.filtered ? InspectorCards::Tone::accent : InspectorCards::Tone::secondary);
            filterButton->setToolTip(help);
            filterButton->setAccessibleName(help);
            filterButton->setChecked(look.filtered);
            InspectorCards::setTone(name, look.filtered ? InspectorCards::Tone::accent : InspectorCards::Tone::primary);
        }
        // The stored colour starts out invalid, so the first valid colour differs from it and sets
        // the icon.
        if (look.color != m_look.color)
            well->setIcon(QIcon(dotPixmap(look.color, 16, devicePixelRatioF())));
        // Stored last, because each comparison above needs the look that is still on screen.
        m_look = look;
    }

    QToolButton *well;
    ToneSymbolButton *filterButton;
    QPushButton *name;
    QLabel *badge;
    ToneSymbolButton *rename;
    ToneSymbolButton *remove;

private:
    Look m_look;
};

// Builds the widgets once and connects them. What they show, and whether each part is visible, is
// left to render(), apart from the suggestions and the rename line, which start hidden.
InspectorTagsSection::InspectorTagsSection(InspectorView *view, QWidget *parent)
    : InspectorSectionCard(QStringLiteral("Tags"), parent), m_view(view)
{
    setObjectName(QStringLiteral("InspectorTagsSection"));

    auto *header = new QWidget(this);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    m_count = InspectorCards::label(QString(), SemanticFont::Role::caption, InspectorCards::Tone::secondary);
    m_count->setObjectName(QStringLiteral("tagCount"));
    m_showTags = new QCheckBox(tr("Show Tags"), header);
    m_showTags->setAccessibleName(tr("Show Tags"));
    m_showTags->setFont(SemanticFont::font(SemanticFont::Role::caption));
    headerLayout->addWidget(m_count);
    headerLayout->addStretch(1);
    headerLayout->addWidget(m_showTags);
    addBlock(header);

    m_editor = new QWidget(this);
    auto *editorLayout = new QVBoxLayout(m_editor);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(6);
    auto *fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(8);
    m_tagField = new QLineEdit(m_editor);
    m_tagField->setPlaceholderText(tr("Add tag…"));
    m_tagField->setAccessibleName(tr("Add tag…"));
    m_addButton = new QPushButton(tr("Add"), m_editor);
    m_addButton->setAccessibleName(tr("Add"));
    m_addButton->setDefault(true);
    fieldRow->addWidget(m_tagField, 1);
    fieldRow->addWidget(m_addButton);
    editorLayout->addLayout(fieldRow);
    m_suggestions = new SuggestionFrame(m_editor);
    m_suggestions->setObjectName(QStringLiteral("tagSuggestions"));
    m_suggestionRows = new QVBoxLayout(m_suggestions);
    m_suggestionRows->setContentsMargins(0, 0, 0, 0);
    m_suggestionRows->setSpacing(0);
    m_suggestions->hide();
    editorLayout->addWidget(m_suggestions);
    m_noTags = InspectorCards::label(tr("No tags yet."), SemanticFont::Role::caption, InspectorCards::Tone::secondary);
    editorLayout->addWidget(m_noTags);
    m_chips = new QWidget(m_editor);
    m_chips->setObjectName(QStringLiteral("tagChips"));
    // The chips are placed by this layout, but renderChips() makes, orders and removes them.
    m_chipLayout = new TagFlowLayout(6, 6, m_chips);
    editorLayout->addWidget(m_chips);
    addBlock(m_editor);

    addBlock(divider());
    auto *switchRow = new QWidget(this);
    auto *switchLayout = new QHBoxLayout(switchRow);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    switchLayout->addWidget(InspectorCards::label(tr("Tag Library"), SemanticFont::Role::caption,
                                                  InspectorCards::Tone::secondary, QFont::DemiBold));
    switchLayout->addStretch(1);
    m_librarySwitch = new QCheckBox(switchRow);
    m_librarySwitch->setAccessibleName(tr("Tag Library"));
    switchLayout->addWidget(m_librarySwitch);
    addBlock(switchRow);

    m_library = new QWidget(this);
    auto *libraryLayout = new QVBoxLayout(m_library);
    libraryLayout->setContentsMargins(0, 0, 0, 0);
    libraryLayout->setSpacing(8);
    libraryLayout->addWidget(divider());
    auto *libraryHeader = new QHBoxLayout;
    libraryHeader->setSpacing(6);
    libraryHeader->addWidget(InspectorCards::label(tr("Tag Library"), SemanticFont::Role::caption,
                                                   InspectorCards::Tone::secondary, QFont::DemiBold));
    libraryHeader->addStretch(1);
    auto *clearFilter = new QToolButton(m_library);
    clearFilter->setText(tr("Clear Filter"));
    clearFilter->setAccessibleName(tr("Clear Filter"));
    clearFilter->setAutoRaise(true);
    clearFilter->setFont(SemanticFont::font(SemanticFont::Role::caption2, QFont::DemiBold));
    InspectorCards::setTone(clearFilter, InspectorCards::Tone::accent);
    m_clearFilter = clearFilter;
    libraryHeader->addWidget(m_clearFilter);
    libraryLayout->addLayout(libraryHeader);
    m_noLibraryTags = InspectorCards::label(tr("No tags in project yet."), SemanticFont::Role::caption,
                                            InspectorCards::Tone::secondary);
    libraryLayout->addWidget(m_noLibraryTags);
    m_libraryRows = new QWidget(m_library);
    m_libraryRowLayout = new QVBoxLayout(m_libraryRows);
    m_libraryRowLayout->setContentsMargins(0, 0, 0, 0);
    m_libraryRowLayout->setSpacing(0);
    libraryLayout->addWidget(m_libraryRows);
    addBlock(m_library);

    // The rename line moves to the row being renamed; it is never rebuilt.
    m_renameLine = new QWidget(m_library);
    auto *renameLayout = new QHBoxLayout(m_renameLine);
    renameLayout->setContentsMargins(0, 0, 0, 0);
    renameLayout->setSpacing(6);
    m_renameField = new QLineEdit(m_renameLine);
    m_renameField->setPlaceholderText(tr("Rename tag"));
    m_renameField->setAccessibleName(tr("Rename tag"));
    m_renameField->setFont(SemanticFont::font(SemanticFont::Role::caption));
    auto *save = new QPushButton(tr("Save"), m_renameLine);
    save->setAccessibleName(tr("Save"));
    save->setFont(SemanticFont::font(SemanticFont::Role::caption, QFont::DemiBold));
    auto *cancel = new QPushButton(tr("Cancel"), m_renameLine);
    cancel->setAccessibleName(tr("Cancel"));
    cancel->setFont(SemanticFont::font(SemanticFont::Role::caption));
    renameLayout->addWidget(m_renameField, 1);
    renameLayout->addWidget(save);
    renameLayout->addWidget(cancel);
    m_renameLine->hide();

    // The two check boxes write only to the view's state. The parts they fold are shown or hidden
    // when render() reads that state again.
    connect(m_showTags, &QCheckBox::toggled, this, [this](bool on) { m_view->state().setDocumentTagsExpanded(on); });
    connect(m_librarySwitch, &QCheckBox::toggled, this,
            [this](bool on) { m_view->state().setDocumentTagLibraryExpanded(on); });
    // textChanged also comes when render() sets the field, so the Add button follows a cleared or
    // restored draft as well. A draft of spaces alone counts as empty.
    connect(m_tagField, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_view->state().currentTagDraft = text;
        m_addButton->setEnabled(!text.trimmed().isEmpty());
    });
    // Only the user's edits recompute the suggestions.
    connect(m_tagField, &QLineEdit::textEdited, this, [this](const QString &text) {
        // The draft is written here too, so the suggestions are computed from the new text
        // whichever of the field's two signals arrives first.
        m_view->state().currentTagDraft = text;
        updateTagSuggestions();
    });
    connect(m_tagField, &QLineEdit::returnPressed, this, &InspectorTagsSection::addCurrentTag);
    connect(m_addButton, &QPushButton::clicked, this, &InspectorTagsSection::addCurrentTag);
    // An empty set means no filter, and renderLibrary() hides this button in that state.
    connect(m_clearFilter, &QAbstractButton::clicked, this, [this] { m_view->appState()->setActiveTagFilter({}); });
    // The rename draft follows every change of its field, and saveRename() takes the new name from
    // the draft, not from the field.
    connect(m_renameField, &QLineEdit::textChanged, this, [this](const QString &text) { m_view->state().renameDraft = text; });
    connect(m_renameField, &QLineEdit::returnPressed, this, &InspectorTagsSection::saveRename);
    connect(save, &QPushButton::clicked, this, &InspectorTagsSection::saveRename);
    connect(cancel, &QPushButton::clicked, this, &InspectorTagsSection::cancelRename);
    // The field has not emitted textChanged yet, so the button's state for an empty draft is set
    // by hand.
    m_addButton->setEnabled(false);
}

QWidget *InspectorTagsSection::divider()
{
    return new Divider(this);
}

void InspectorTagsSection::update(const std::optional<NoteRecord> &note, const std::optional<FolderRecord> &folder)
{
    m_note = note;
    // A note wins over a folder, and the folder is dropped then, so at most one of the two is set.
    // currentTags() and the edits below rely on this.
    m_folder = note ? std::nullopt : folder;
    render();
}

QStringList InspectorTagsSection::currentTags() const
{
    if (m_note)
        return m_note->tags;
    if (m_folder)
        return m_folder->tags;
    // With neither note nor folder the section shows no tags, and the edits below do nothing.
    return {};
}

QColor InspectorTagsSection::displayColor(const QString &tag) const
{
    const QMap<QString, QString> &colors = m_view->appState()->tagColorHexes();
    // Colours are stored under the lower-case name, as setTagColor() writes them, so "Work" and
    // "work" share one.
    const auto stored = colors.constFind(tag.toLower());
    if (stored != colors.cend()) {
        // A stored value that doesn't parse as a colour falls through to the automatic one, just
        // like a tag without an entry.
        if (const std::optional<QColor> color = ColorExtensions::colorFromHex(*stored))
            return *color;
    }
    return TagColorPalette::autoColor(tag);
}

QString InspectorTagsSection::toHex(const QColor &color)
{
    // A picked colour may be held in another model, such as HSV, so it is converted before its
    // channels are read.
    const QColor rgb = color.toRgb();
    // Extended colours can lie outside 0 to 1 and are clamped so that each channel stays two
    // digits: 0.2 becomes 51 and is written "33", while 1.3 becomes 255 and is written "FF".
    const auto channel = [](float value) { return int(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); };
    return QString::asprintf("#%02X%02X%02X", channel(rgb.redF()), channel(rgb.greenF()), channel(rgb.blueF()));
}

// Brings every part in line with the view's state and the stored item. It may run at any time and
// repeatedly: the parts below compare with what they last showed and rebuild only the differences.
void InspectorTagsSection::render()
{
    InspectorViewState &state = m_view->state();
    const QStringList tags = currentTags();
    m_count->setText(tr("%1 assigned").arg(tags.size()));
    const bool expanded = state.documentTagsExpanded();
    const bool libraryShown = state.documentTagLibraryExpanded();
    {
        // setChecked() emits toggled, which would write the value just read back into the state,
        // so both boxes are silenced for this block.
        const QSignalBlocker blockShow(m_showTags);
        const QSignalBlocker blockLibrary(m_librarySwitch);
        m_showTags->setChecked(expanded);
        m_librarySwitch->setChecked(libraryShown);
    }
    m_librarySwitch->setToolTip(libraryShown ? tr("Hide tag library") : tr("Show tag library"));
    m_editor->setVisible(expanded);
    // The field shows the draft; setting the same text keeps the cursor.
    if (m_tagField->text() != state.currentTagDraft)
        m_tagField->setText(state.currentTagDraft);
    renderSuggestions();
    renderChips();
    m_library->setVisible(libraryShown);
    // Its counts take a pass over every note: a folded library waits until it is shown.
    if (libraryShown)
        renderLibrary();
}

void InspectorTagsSection::renderSuggestions()
{
    const QStringList &suggestions = m_view->state().tagSuggestions;
    // Visibility is set on every call, before the early return, because the frame may have to
    // change even when the rows don't.
    m_suggestions->setVisible(!suggestions.isEmpty());
    if (suggestions == m_shownSuggestions)
        return;
    m_shownSuggestions = suggestions;
    // The old rows are hidden at once and deleted later. One of them may be the row whose click
    // led here.
    deleteChildren(m_suggestionRows);
    for (const QString &tag : suggestions) {
        auto *row = new TagSuggestionRow(tag, displayColor(tag), m_suggestions);
        // The lambda keeps its own copy of the tag. pickSuggestion() clears the suggestion list,
        // so a reference into it would dangle.
        connect(row, &QAbstractButton::clicked, this, [this, tag] { pickSuggestion(tag); });
        m_suggestionRows->addWidget(row);
        row->show();
    }
}

void InspectorTagsSection::renderChips()
{
    const QStringList tags = currentTags();
    m_noTags->setVisible(tags.isEmpty());
    // Each tag keeps its chip: an edit makes and lays out only the chips of
    // tags it brought, whatever the item carries.
    QMultiHash<QString, TagChip *> gone = std::exchange(m_chipsByTag, {});
    QList<QWidget *> order;
    order.reserve(tags.size());
    // Chips made in this pass, needed below to decide on showing them together and on their
    // stacking.
    QSet<QWidget *> made;
    for (const QString &tag : tags) {
        const QColor color = displayColor(tag);
        TagChip *chip = nullptr;
        // A chip is taken out of `gone` when its tag is met again, so whatever is left there
        // afterwards has lost its tag. Going from {a, b} to {b, c} keeps b's chip, makes one for c
        // and leaves a's. The multi-hash lets a tag listed twice have two chips.
        if (const auto kept = gone.find(tag); kept != gone.end()) {
            chip = kept.value();
            gone.erase(kept);
            if (chip->color() != color)
                chip->setColor(color);
        } else {
            chip = new TagChip(tag, color, m_chips);
            connect(chip->remove, &QToolButton::clicked, this, [this, tag] { removeTag(tag); });
            made.insert(chip);
        }
        m_chipsByTag.insert(tag, chip);
        order.append(chip);
    }
    // The list compares widgets, not names, so it differs exactly when a chip was added, dropped
    // or moved; a new colour alone doesn't touch the layout.
    if (order != m_shownChips) {
        // A chip shown in a shown row lays out the row and the cards above
        // it at once: many new chips are shown with their row, in one layout.
        const bool showRowOnce = made.size() > 1 && m_chips->isVisible();
        if (showRowOnce)
            m_chips->hide();
        m_chipLayout->setWidgets(order);
        // A screen reader meets the chips in the order of the row: a new chip
        // goes before the one after it, when that one was there already.
        bool keptAfter = false;
        // It runs backwards so that the chip after each new one already has its place. In [n1, n2,
        // b] with b kept, n2 goes under b and then n1 under n2. New chips at the end stay put,
        // since a new child is already last.
        for (qsizetype i = order.size() - 1; i >= 0; --i) {
            if (!made.contains(order.at(i)))
                keptAfter = true;
            else if (keptAfter)
                order.at(i)->stackUnder(order.at(i + 1));
        }
        for (QWidget *chip : std::as_const(order))
            chip->show();
        if (showRowOnce)
            m_chips->show();
        m_shownChips = order;
    }
    // Without tags the row is hidden and the "No tags yet." label stands in its place.
    m_chips->setVisible(!tags.isEmpty());
    // A chip's own button may be the sender of the change that removes it.
    for (TagChip *chip : std::as_const(gone)) {
        chip->hide();
        chip->deleteLater();
    }
}

void InspectorTagsSection::renderLibrary()
{
    AppState *appState = m_view->appState();
    const InspectorViewState &state = m_view->state();
    const QSet<QString> &filter = appState->activeTagFilter();
    m_clearFilter->setVisible(!filter.isEmpty());
    // One pass over the notes for the names and every count.
    const NoteTagTally tally = NoteTagTally::of(appState->notes(), appState->folders());
    const QStringList names = tally.names();
    m_noLibraryTags->setVisible(names.isEmpty());
    m_libraryRows->setVisible(!names.isEmpty());
    // Filter names and tag names are both case-folded before they are compared, so a filter set as
    // "Work" also marks the row "work".
    QSet<QString> filtered;
    for (const QString &name : filter)
        filtered.insert(name.toCaseFolded());

    // Each tag keeps its row; only the values that changed are shown anew.
    QHash<QString, TagLibraryRow *> gone = std::exchange(m_libraryRowsByTag, {});
    QList<QWidget *> order;
    order.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        // take() removes the row from `gone`, so after the loop `gone` holds the rows whose tag is
        // no longer in the project.
        TagLibraryRow *row = gone.take(name);
        if (!row)
            row = makeLibraryRow(name);
        // Called for every row, kept or new. The row itself drops a look equal to its last one,
        // which keeps this loop cheap for tags that did not change.
        row->setLook({tally.count(name), filtered.contains(name.toCaseFolded()), displayColor(name)});
        m_libraryRowsByTag.insert(name, row);
        order.append(row);
    }
    // The layout is touched only when tags come, go or move.
    if (order != m_shownLibraryRows) {
        // Deleting the items empties the layout but leaves the row widgets alive, as most of them
        // are added back just below.
        while (QLayoutItem *item = m_libraryRowLayout->takeAt(0))
            delete item;
        for (QWidget *row : std::as_const(order)) {
            m_libraryRowLayout->addWidget(row);
            row->show();
        }
        m_shownLibraryRows = order;
    }

    // The rename line stands under the row being renamed, and leaves a row
    // before that row goes.
    QWidget *owner = state.renameSourceTag ? m_libraryRowsByTag.value(*state.renameSourceTag) : nullptr;
    // The line is moved only when its owner changes. A render in the middle of a rename leaves it
    // alone, with the cursor and selection in its field.
    if (m_renameLine->parentWidget() != (owner ? owner : m_library)) {
        // Hiding and reparenting take the focus away, so it is noted first and given back once the
        // line is in its new row.
        const bool renaming = m_renameField->hasFocus();
        m_renameLine->hide();
        m_renameLine->setParent(owner ? owner : m_library);
        if (owner) {
            owner->layout()->addWidget(m_renameLine);
            if (renaming)
                m_renameField->setFocus();
        }
    }
    // setParent() leaves a widget hidden, so the line has to be shown again after a move. If the
    // tag being renamed has no row any more, owner is null and the line stays out of sight.
    m_renameLine->setVisible(owner != nullptr);

    // A row's own button may be the sender of the change that removes it.
    for (TagLibraryRow *row : std::as_const(gone)) {
        row->hide();
        row->deleteLater();
    }
}

QWidget *InspectorTagsSection::libraryRow(const QString &tag) const
{
    // Gives null when the tag has no row, for example because the library has not been shown yet.
    return m_libraryRowsByTag.value(tag);
}

// A row serves one name for its whole life, so the lambdas can hold a copy of it. A renamed tag is
// a new name to renderLibrary() and gets a new row.
TagLibraryRow *InspectorTagsSection::makeLibraryRow(const QString &tag)
{
    auto *row = new TagLibraryRow(tag, m_libraryRows);
    connect(row->well, &QToolButton::clicked, this, [this, tag] {
        // Closing the dialog without a choice returns no colour, and the stored one is left alone.
        if (const std::optional<QColor> chosen = UserInteraction::current().chooseColor(displayColor(tag), tr("Tag Color")))
            setTagColor(tag, *chosen);
    });
    connect(row->filterButton, &QToolButton::clicked, this, [this, tag] { m_view->appState()->toggleTagFilter(tag); });
    // A click on the name adds the tag to the note or folder in view, the same path that typed and
    // suggested tags take.
    connect(row->name, &QPushButton::clicked, this, [this, tag] { appendTagToCurrent(tag); });
    connect(row->rename, &QToolButton::clicked, this, [this, tag] { beginRename(tag); });
    connect(row->remove, &QToolButton::clicked, this, [this, tag] { confirmDelete(tag); });
    return row;
}

void InspectorTagsSection::addCurrentTag()
{
    InspectorViewState &state = m_view->state();
    // The trimmed draft is a copy, so clearing the draft further down doesn't affect the tag being
    // added.
    const QString tag = state.currentTagDraft.trimmed();
    if (tag.isEmpty())
        return;
    appendTagToCurrent(tag);
    state.currentTagDraft.clear();
    state.tagSuggestions.clear();
    // Empties the field and hides the suggestions, since both are drawn from the state just
    // cleared.
    render();
}

// Finds library tags that contain the draft and are not on the item yet, without regard to case.
// With "art" on the item and Art, Market and Blue in the library, typing "AR" skips Art as
// present, offers Market and passes over Blue.
void InspectorTagsSection::updateTagSuggestions()
{
    InspectorViewState &state = m_view->state();
    const QString query = state.currentTagDraft.trimmed().toLower();
    state.tagSuggestions.clear();
    // A blank draft offers nothing; an empty query would be contained in every name.
    if (!query.isEmpty()) {
        QSet<QString> present;
        for (const QString &tag : currentTags())
            present.insert(tag.toLower());
        for (const TagRecord &tag : m_view->appState()->tagLibrary()) {
            const QString lower = tag.name.toLower();
            if (lower.contains(query) && !present.contains(lower))
                state.tagSuggestions.append(tag.name);
            // The size is tested after each tag, so the list stops at exactly maxSuggestions, and
            // the matches come in the library's own order.
            if (state.tagSuggestions.size() == maxSuggestions)
                break;
        }
    }
    // Only the suggestions are drawn again, so typing doesn't disturb the field or rebuild chips
    // and library rows.
    renderSuggestions();
}

void InspectorTagsSection::pickSuggestion(const QString &tag)
{
    InspectorViewState &state = m_view->state();
    // Draft and suggestions are cleared before the tag is added, so any render set off by that
    // change already finds them empty.
    state.currentTagDraft.clear();
    state.tagSuggestions.clear();
    appendTagToCurrent(tag);
    render();
}

// Hands AppState the item's whole new tag list, with the tag at the end. The stored note or folder
// is not edited here; the new tag shows up with the next update().
void InspectorTagsSection::appendTagToCurrent(const QString &tag)
{
    AppState *appState = m_view->appState();
    if (m_note)
        appState->updateNoteTags(m_note->id, m_note->tags + QStringList{tag});
    else if (m_folder)
        appState->updateFolderTags(m_folder->id, m_folder->tags + QStringList{tag});
}

void InspectorTagsSection::removeTag(const QString &tag)
{
    QStringList remaining = currentTags();
    // Every spelling goes at once: removing "Art" also drops "art" from the item.
    remaining.removeIf([&tag](const QString &candidate) { return equalIgnoringCase(candidate, tag); });
    AppState *appState = m_view->appState();
    if (m_note)
        appState->updateNoteTags(m_note->id, remaining);
    else if (m_folder)
        appState->updateFolderTags(m_folder->id, remaining);
}

void InspectorTagsSection::setTagColor(const QString &tag, const QColor &color)
{
    AppState *appState = m_view->appState();
    // The map is copied, changed and handed back whole, so the colours of all other tags are kept.
    QMap<QString, QString> colors = appState->tagColorHexes();
    colors.insert(tag.toLower(), toHex(color));
    appState->setTagColorHexes(colors);
    // saveTagColors() takes no argument, so the new map has to be set in AppState before this
    // call.
    appState->saveTagColors();
}

void InspectorTagsSection::beginRename(const QString &tag)
{
    InspectorViewState &state = m_view->state();
    state.renameSourceTag = tag;
    // Setting the field normally writes the draft through textChanged, but not when the text stays
    // the same. After a cancelled rename the field still holds the old name while the draft is
    // empty, so opening the same tag again needs this line.
    state.renameDraft = tag;
    m_renameField->setText(tag);
    // Moves the rename line under the tag's row, which it finds through renameSourceTag, so that
    // must be set by now.
    renderLibrary();
    // Focus comes last, when the line is in its row and visible; the whole name is selected so
    // that typing replaces it.
    m_renameField->setFocus();
    m_renameField->selectAll();
}

void InspectorTagsSection::saveRename()
{
    InspectorViewState &state = m_view->state();
    // Both names are copied out before the state is reset, which would otherwise empty them.
    // Return and the Save button both lead here.
    const QString oldName = state.renameSourceTag.value_or(QString());
    const QString newName = state.renameDraft;
    // The rename is over in the state before AppState changes anything, so a render set off by
    // renameTag() doesn't place the line under a row again.
    state.renameSourceTag.reset();
    state.renameDraft.clear();
    m_renameLine->hide();
    m_view->appState()->renameTag(oldName, newName);
    render();
}

// Drops the rename without a call to AppState. The field keeps its text, and beginRename() sets it
// anew next time.
void InspectorTagsSection::cancelRename()
{
    InspectorViewState &state = m_view->state();
    state.renameSourceTag.reset();
    state.renameDraft.clear();
    m_renameLine->hide();
    // With no source tag left, this takes the line out of the row and back to m_library.
    renderLibrary();
}

void InspectorTagsSection::confirmDelete(const QString &tag)
{
    InspectorViewState &state = m_view->state();
    // The tag is marked as pending just while the question is open; the mark is lifted on either
    // answer, before anything is removed.
    state.tagPendingDelete = tag;
    UserInteraction::Confirmation confirmation;
    confirmation.title = tr("Delete Tag");
    confirmation.message = tr("Remove \"%1\" from every note and folder? This cannot be undone.").arg(tag);
    confirmation.confirmLabel = tr("Delete from All Notes");
    confirmation.cancelLabel = tr("Cancel");
    confirmation.destructive = true;
    // confirm() returns the answer directly, so the code below runs only after the user has
    // decided.
    const bool confirmed = UserInteraction::current().confirm(confirmation);
    state.tagPendingDelete.reset();
    if (confirmed)
        m_view->appState()->removeTagFromLibrary(tag);
}
