/*
 * Lists the graph's tags, one row each, with recolouring, renaming and highlighting. The rows are
 * throwaway views: edgesChanged replaces them all, while highlightedTagChanged only updates their
 * look. What must outlive a row, the tag being renamed and the text typed so far, is therefore
 * held by the section, and refreshRows() pushes it into the rows. Clicks go from a row to the
 * section, which changes the highlight in the view model, or names and colours in the app state.
 * At most one tag is being renamed at a time.
 */
#include "BrainMapTagGroupsSection.h"

#include "Platform/Widgets/PlainText.h"

#include "BrainMapPanelHeader.h"
#include "BrainMapSymbolButton.h"
#include "BrainMapWindowView.h"

#include "Platform/UserInteraction.h"
#include "Platform/Widgets/PaletteFollowing.h"
#include "State/Workspace/AppState.h"
#include "State/BrainMap/BrainMapViewModel.h"
#include "Utilities/Painting/ColorExtensions.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// An 18 × 18 swatch of the tag's colour; a click asks for a new one.
class ColorWell final : public QAbstractButton {
public:
    explicit ColorWell(QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("colorWell"));
        setToolTip(BrainMapTagGroupsSection::tr("Change color"));
        setAccessibleName(toolTip());
        setFixedSize(18, 18);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

    QColor color() const { return m_color; }
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in from the edge, so that the one-wide outline falls on whole pixels. The
        // 18-wide button gives a frame of 17, and the swatch inside, another 2.5 in on each side,
        // is 12 wide and starts at 3.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(ColorExtensions::withAlphaScaled(palette().color(QPalette::WindowText), isDown() ? 0.6 : 0.3), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame, 4, 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawRoundedRect(frame.adjusted(2.5, 2.5, -2.5, -2.5), 2.5, 2.5);
    }

private:
    QColor m_color;
};

// A name on one line, as typed: plain text, line breaks as spaces, cut to
// the width with an ellipsis.
class ElidedName final : public QLabel {
public:
    explicit ElidedName(const QString &name, QWidget *parent)
        : QLabel(parent)
        , m_name(name)
    {
        setObjectName(QStringLiteral("nameLabel"));
        setTextFormat(Qt::PlainText);
        setWordWrap(false);
        // Taken from the name as passed in, before the line breaks are replaced below, so the full
        // name can still be read when the label is cut.
        setToolTip(PlainText::toolTip(name));
        // With the width ignored, a long name cannot push the row wider; the label gets what the
        // buttons leave over.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_name.replace(QLatin1Char('\n'), QLatin1Char(' '));
        m_name.replace(QChar::LineSeparator, QLatin1Char(' '));
        m_name.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // The label has no text until its first resize. The cut starts from m_name each time, not
        // from the shown text, so widening the row brings back letters that were lost.
        setText(fontMetrics().elidedText(m_name, Qt::ElideRight, std::max(0, width())));
    }

private:
    QString m_name;
};

// One tag: the main line (colour well, name or editor, rename and highlight
// buttons) on a tinted plate while highlighted, and Save/Cancel under it while
// its name is edited.
class TagGroupRow final : public QWidget {
public:
    // Takes two colours that may differ: entry.color tints the highlight plate, and wellColor
    // fills the swatch. Both are fixed here or set once, as a recoloured tag gets a new row.
    TagGroupRow(const BrainMapViewModel::TagSummaryEntry &entry, const QColor &wellColor, QWidget *parent)
        : QWidget(parent)
        , m_name(entry.name)
        , m_nodeColor(entry.color)
    {
        setAccessibleName(entry.name);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);

        // The main line is a widget of its own so that the plate can be painted behind it alone,
        // without reaching down to Save and Cancel.
        m_line = new QWidget(this);
        auto *line = new QHBoxLayout(m_line);
        line->setContentsMargins(8, 4, 8, 4);
        line->setSpacing(7);
        m_well = new ColorWell(m_line);
        m_well->setColor(wellColor);
        line->addWidget(m_well);

        QFont caption = font();
        caption.setPixelSize(11);
        m_label = new ElidedName(entry.name, m_line);
        m_label->setFont(caption);
        line->addWidget(m_label, 1);
        m_field = new QLineEdit(m_line);
        m_field->setObjectName(QStringLiteral("renameField"));
        m_field->setAccessibleName(tr("Tag name"));
        m_field->setFont(caption);
        // The field and the label share one place in the layout with equal stretch; setRenaming()
        // shows one and hides the other, so the buttons beside them stay put.
        m_field->hide();
        line->addWidget(m_field, 1);

        m_renameButton = new BrainMapSymbolButton(QStringLiteral("pencil"), tr("Rename tag"), 16, 9, m_line);
        m_renameButton->setObjectName(QStringLiteral("renameButton"));
        line->addWidget(m_renameButton);
        m_highlightButton = new BrainMapSymbolButton(QStringLiteral("circle"), tr("Highlight tag"), 16, 10, m_line);
        m_highlightButton->setObjectName(QStringLiteral("highlightButton"));
        line->addWidget(m_highlightButton);
        column->addWidget(m_line);

        m_actions = new QWidget(this);
        auto *actions = new QHBoxLayout(m_actions);
        actions->setContentsMargins(8, 0, 0, 0);
        actions->setSpacing(4);
        QFont mini = font();
        mini.setPixelSize(10);
        m_save = new QPushButton(tr("Save"), m_actions);
        m_save->setObjectName(QStringLiteral("saveButton"));
        QFont bold = mini;
        bold.setWeight(QFont::DemiBold);
        m_save->setFont(bold);
        m_save->setDefault(true);
        m_cancel = new QPushButton(tr("Cancel"), m_actions);
        m_cancel->setObjectName(QStringLiteral("cancelButton"));
        m_cancel->setFont(mini);
        actions->addWidget(m_save);
        actions->addWidget(m_cancel);
        actions->addStretch(1);
        m_actions->hide();
        column->addWidget(m_actions);

        // The plate is painted from eventFilter(), which needs to see this widget's paint events.
        m_line->installEventFilter(this);
        // The tones are the card's and the accent: taken again when the look changes.
        PaletteFollowing::follow(this, [this] { tint(); });
    }

    const QString &name() const { return m_name; }
    ColorWell *well() const { return m_well; }
    QLineEdit *field() const { return m_field; }
    QPushButton *save() const { return m_save; }
    QPushButton *cancel() const { return m_cancel; }
    BrainMapSymbolButton *renameButton() const { return m_renameButton; }
    BrainMapSymbolButton *highlightButton() const { return m_highlightButton; }
    bool isHighlighted() const { return m_highlighted; }

    // Changes the symbol, the tip and the colours together. The line is repainted explicitly
    // because its plate depends on m_highlighted, and nothing else here asks for that.
    void setHighlighted(bool highlighted)
    {
        m_highlighted = highlighted;
        m_highlightButton->setSymbol(highlighted ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
        m_highlightButton->setTip(highlighted ? tr("Remove highlight") : tr("Highlight tag"));
        tint();
        m_line->update();
    }

    void setRenaming(bool renaming, const QString &draft)
    {
        // refreshRows() calls this for rows whose editor is already open, too. Only the step from
        // closed to open fills the field and takes the focus; doing so on every call would move
        // the cursor while the user types.
        const bool opening = renaming && !m_renaming;
        if (opening) {
            m_field->setText(draft);
            // setText() does not emit textEdited, so the Save button has to be brought up to date
            // by hand for the first text.
            refreshSave();
        }
        m_renaming = renaming;
        m_label->setVisible(!renaming);
        m_field->setVisible(renaming);
        m_actions->setVisible(renaming);
        m_renameButton->setSymbol(renaming ? QStringLiteral("xmark") : QStringLiteral("pencil"));
        m_renameButton->setTip(renaming ? tr("Cancel rename") : tr("Rename tag"));
        if (opening)
            m_field->setFocus();
    }

    // Save is of no use while the trimmed text is empty.
    void refreshSave() { m_save->setEnabled(!m_field->text().trimmed().isEmpty()); }

protected:
    // Draws the plate before the line handles its own paint event. The event is not swallowed, so
    // the line and then its child widgets are painted on top.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_line && event->type() == QEvent::Paint && m_highlighted) {
            // The plate takes the node colour of the graph, not the well's.
            QPainter painter(m_line);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(ColorExtensions::withAlphaScaled(m_nodeColor, 0.15));
            painter.drawRoundedRect(QRectF(m_line->rect()), 7, 7);
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // The name in the secondary style unless highlighted; the rename symbol
    // in the tertiary; the highlight symbol in the accent, faint unless
    // highlighted. Each held to read on the card, or on the highlighted
    // row's plate; the symbols, a few points across and thin, as text is.
    void tint()
    {
        const QColor primary = palette().color(QPalette::WindowText);
        const QColor plate = m_highlighted ? ColorExtensions::withAlphaScaled(m_nodeColor, 0.15) : QColor();
        // Fades the wanted colour first and then hands it over with the surface it lies on. An
        // invalid plate colour stands for a row without a plate.
        const auto shown = [&](const QColor &wanted, double opacity) {
            return brainMapReadable(ColorExtensions::withAlphaScaled(wanted, opacity), palette(), plate);
        };
        // Works on a copy of the label's palette, so that only its text colour changes.
        QPalette names = m_label->palette();
        names.setColor(QPalette::WindowText, m_highlighted ? primary : shown(primary, 0.6));
        m_label->setPalette(names);
        m_renameButton->setTint(shown(primary, 0.35));
        m_highlightButton->setTint(shown(palette().color(QPalette::Highlight), m_highlighted ? 1.0 : 0.22));
    }

    QString m_name;
    QColor m_nodeColor;
    QWidget *m_line;
    ColorWell *m_well;
    ElidedName *m_label;
    QLineEdit *m_field;
    BrainMapSymbolButton *m_renameButton;
    BrainMapSymbolButton *m_highlightButton;
    QWidget *m_actions;
    QPushButton *m_save;
    QPushButton *m_cancel;
    bool m_highlighted = false;
    // The state last shown, kept so that setRenaming() can tell an opening editor from one already
    // open.
    bool m_renaming = false;
};

} // namespace

BrainMapTagGroupsSection::BrainMapTagGroupsSection(BrainMapViewModel *vm, AppState *appState, QWidget *parent)
    : QWidget(parent)
    , m_vm(vm)
    , m_appState(appState)
    , m_hint(new QLabel(tr("Color \u00B7 highlight \u00B7 rename"), this))
    , m_column(new QVBoxLayout(this))
{
    setAccessibleName(tr("Groups"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(4);
    QFont hintFont = m_hint->font();
    hintFont.setPixelSize(10);
    m_hint->setFont(hintFont);
    keepBrainMapFadedText(m_hint, 0.35);
    m_column->addWidget(m_hint);

    // The rows change with a rebuild (which a recolouring or a rename
    // causes), their look with the highlight; layout frames touch neither.
    connect(vm, &BrainMapViewModel::edgesChanged, this, &BrainMapTagGroupsSection::rebuildRows);
    connect(vm, &BrainMapViewModel::highlightedTagChanged, this, &BrainMapTagGroupsSection::refreshRows);
    // Fills the list right away, as the signals above report later changes only.
    rebuildRows();
}

// Gives the names in display order. The cast holds because rebuildRows() alone fills m_rows, and
// with TagGroupRow objects only; the same goes for the other casts in this class.
QStringList BrainMapTagGroupsSection::rowNames() const
{
    QStringList names;
    for (QWidget *widget : m_rows)
        names.append(static_cast<TagGroupRow *>(widget)->name());
    return names;
}

// Null when the tag has no row, as can happen to a remembered name after a rebuild.
QWidget *BrainMapTagGroupsSection::row(const QString &name) const
{
    for (QWidget *widget : m_rows) {
        if (static_cast<TagGroupRow *>(widget)->name() == name)
            return widget;
    }
    return nullptr;
}

// Ends a rename without saving it. The highlight belongs to the view model and stays.
void BrainMapTagGroupsSection::reset()
{
    m_renameTag.reset();
    m_renameDraft.clear();
    refreshRows();
}

// Replaces every row from the current tag summary. A rename under way survives: the closing
// refreshRows() finds the new row with the remembered name and opens its editor with the kept
// draft. If that tag is gone, no editor opens.
void BrainMapTagGroupsSection::rebuildRows()
{
    // A row's own button can start the rebuild (a colour picked, a rename
    // saved), so the old rows go once control has left them.
    for (QWidget *old : std::as_const(m_rows)) {
        // Deletion waits for the event loop, so the old row is hidden and taken out of the layout
        // now; otherwise it would stand beside its replacement until then.
        old->hide();
        m_column->removeWidget(old);
        old->deleteLater();
    }
    m_rows.clear();
    for (const BrainMapViewModel::TagSummaryEntry &entry : m_vm->tagSummary()) {
        auto *row = new TagGroupRow(entry, BrainMapWindowView::tagColor(*m_appState, entry.name), this);
        // A copy for the handlers to capture, since `entry` refers to an item of the summary and
        // the clicks come long after this loop.
        const QString name = entry.name;
        connect(row->well(), &QAbstractButton::clicked, this, [this, name] { chooseColor(name); });
        connect(row->renameButton(), &QAbstractButton::clicked, this, [this, name] { toggleRename(name); });
        connect(row->highlightButton(), &QAbstractButton::clicked, this, [this, name] {
            // The view model holds one highlighted tag or none. A click on that tag clears it, and
            // a click on another moves the highlight there.
            const bool highlighted = m_vm->highlightedTag() == name;
            m_vm->setHighlight(highlighted ? std::nullopt : std::optional<QString>(name));
        });
        // textEdited reports typing only, so filling the field in setRenaming() does not come back
        // here as a new draft.
        connect(row->field(), &QLineEdit::textEdited, this, &BrainMapTagGroupsSection::setDraft);
        connect(row->field(), &QLineEdit::returnPressed, this, [this, name] { commitBMRename(name); });
        connect(row->save(), &QPushButton::clicked, this, [this, name] { commitBMRename(name); });
        connect(row->cancel(), &QPushButton::clicked, this, [this] {
            m_renameTag.reset();
            refreshRows();
        });
        m_column->addWidget(row);
        row->show();
        m_rows.append(row);
    }
    refreshRows();
}

// Brings the rows into line with the highlighted tag and the rename state without creating or
// removing any. The highlight is set only where it differs, which spares the other rows new
// symbols, palettes and repaints.
void BrainMapTagGroupsSection::refreshRows()
{
    const std::optional<QString> &highlighted = m_vm->highlightedTag();
    for (QWidget *widget : std::as_const(m_rows)) {
        auto *row = static_cast<TagGroupRow *>(widget);
        const bool isHighlighted = highlighted && *highlighted == row->name();
        if (row->isHighlighted() != isHighlighted)
            row->setHighlighted(isHighlighted);
        row->setRenaming(m_renameTag && *m_renameTag == row->name(), m_renameDraft);
    }
}

// The same button starts and cancels. Pressing it on another tag moves the rename there and drops
// the unsaved text of the first, since there is only one draft.
void BrainMapTagGroupsSection::toggleRename(const QString &name)
{
    if (m_renameTag && *m_renameTag == name) {
        // The text stays for now; the next rename starts from its own name.
        m_renameTag.reset();
    } else {
        m_renameTag = name;
        m_renameDraft = name;
    }
    refreshRows();
}

void BrainMapTagGroupsSection::setDraft(const QString &draft)
{
    m_renameDraft = draft;
    // No row may match when the tag has vanished or no rename is under way; the null pointer
    // passes through the cast and is caught here.
    if (auto *editing = static_cast<TagGroupRow *>(m_renameTag ? row(*m_renameTag) : nullptr))
        editing->refreshSave();
}

// Reached by Return as well as by Save. Return also works while Save is disabled, so an empty name
// is checked here: it just closes the editor. From "Work", the text " Work " trims to the same
// name and changes nothing, while "work" counts as a new one.
void BrainMapTagGroupsSection::commitBMRename(const QString &from)
{
    // Read before anything else, because the steps below close the editor and may replace the
    // rows.
    const QString renamed = m_renameDraft.trimmed();
    // The editor closes first: the rename rebuilds the rows.
    m_renameTag.reset();
    refreshRows();
    if (!renamed.isEmpty() && renamed != from)
        m_appState->renameTag(from, renamed);
}

// Asks for a colour, starting from the present one, and stores it. Cancelling leaves everything as
// it was.
void BrainMapTagGroupsSection::chooseColor(const QString &name)
{
    const QColor current = BrainMapWindowView::tagColor(*m_appState, name);
    const std::optional<QColor> picked = UserInteraction::current().chooseColor(current, tr("Tag Color"));
    if (!picked || !picked->isValid())
        return;
    // One entry per lower-cased name; the opacity is not kept.
    QMap<QString, QString> colors = m_appState->tagColorHexes();
    // "Work" and "work" share the entry "work", so a colour picked for one replaces the other's.
    // The whole map is then handed back, and saved only after it has been set.
    colors.insert(name.toLower(), ColorExtensions::toHex(*picked));
    m_appState->setTagColorHexes(std::move(colors));
    m_appState->saveTagColors();
}
