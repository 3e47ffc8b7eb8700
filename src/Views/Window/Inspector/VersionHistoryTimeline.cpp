/*
 * Shows a note's snapshots in a dialog, lets the user pick one, and hands the pick to the restore
 * or delete callback. The snapshots are kept oldest first while the rows run newest first, so row
 * numbers are mirrored where the two meet. A new list goes through render(), which rebuilds the
 * first rows, restores the selection by id and refreshes the footer; showRows() adds later rows as
 * needed. A selection change goes through the handler set up in the constructor, which restyles
 * the rows and records the id. m_rendering tells that handler not to record changes caused by
 * rebuilding.
 */
#include "VersionHistoryTimeline.h"

#include "InspectorCards.h"
#include "InspectorDates.h"

#include "Platform/Widgets/PaletteFollowing.h"
#include "Utilities/Painting/ColorContrast.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int previewCharacters = 120;
constexpr int rowTitleWords = 6;

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QPixmap dot(const QColor &color, qreal ratio)
{
    // At a ratio of 2 the pixmap has 16 by 16 device pixels, but with the ratio set before
    // painting, the circle is still drawn in 8 by 8 logical units and stays sharp.
    QPixmap pixmap(QSize(8, 8) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, 8, 8));
    return pixmap;
}

// A row's fainter text, which keeps its tone to be given back when the row
// is no longer selected.
constexpr char fadedTone[] = "fadedTone";

QLabel *fadedRowLabel(const QString &text, InspectorCards::Tone tone)
{
    QLabel *label = InspectorCards::label(text, SemanticFont::Role::caption2, tone);
    // markRow() reads this back to undo the selected look; a label without it is treated as
    // primary.
    label->setProperty(fadedTone, int(tone));
    return label;
}

} // namespace

VersionHistoryTimeline::VersionHistoryTimeline(QList<NoteVersionSnapshot> snapshots, Action onRestore, Action onDelete,
                                               QWidget *parent)
    : QDialog(parent), m_onRestore(std::move(onRestore)), m_onDelete(std::move(onDelete))
{
    setObjectName(QStringLiteral("VersionHistoryTimeline"));
    setWindowTitle(tr("Version History"));
    setMinimumSize(400, 380);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    header->addWidget(InspectorCards::label(tr("Version History"), SemanticFont::Role::body, InspectorCards::Tone::primary,
                                            QFont::DemiBold));
    header->addStretch(1);
    m_count = InspectorCards::label(QString(), SemanticFont::Role::caption, InspectorCards::Tone::secondary);
    m_count->setObjectName(QStringLiteral("snapshotCount"));
    header->addWidget(m_count);
    m_done = new QPushButton(tr("Done"), this);
    m_done->setAccessibleName(tr("Done"));
    m_done->setDefault(true);
    header->addWidget(m_done);
    layout->addLayout(header);
    layout->addWidget(divider(this));

    // Page 0 is the empty notice and page 1 the list. render() switches by index, so the order of
    // the addWidget() calls matters.
    m_middle = new QStackedWidget(this);
    QLabel *empty = InspectorCards::label(tr("No snapshots yet."), SemanticFont::Role::body, InspectorCards::Tone::tertiary);
    empty->setObjectName(QStringLiteral("noSnapshots"));
    empty->setAlignment(Qt::AlignCenter);
    m_middle->addWidget(empty);
    m_list = new QListWidget(this);
    m_list->setAccessibleName(tr("Snapshots"));
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_middle->addWidget(m_list);
    layout->addWidget(m_middle, 1);
    layout->addWidget(divider(this));

    // Page 0 is the hint and page 1 the preview with its buttons; renderFooter() relies on this
    // order.
    m_footer = new QStackedWidget(this);
    auto *prompt = new QWidget(m_footer);
    auto *promptLayout = new QHBoxLayout(prompt);
    promptLayout->setContentsMargins(12, 12, 12, 12);
    QLabel *hint = InspectorCards::label(tr("Select a snapshot to preview or restore."), SemanticFont::Role::caption,
                                         InspectorCards::Tone::tertiary);
    hint->setObjectName(QStringLiteral("selectionHint"));
    promptLayout->addWidget(hint);
    promptLayout->addStretch(1);
    m_footer->addWidget(prompt);
    auto *previewRow = new QWidget(m_footer);
    auto *previewLayout = new QHBoxLayout(previewRow);
    previewLayout->setContentsMargins(12, 12, 12, 12);
    previewLayout->setSpacing(12);
    auto *previewColumn = new QVBoxLayout;
    previewColumn->setSpacing(2);
    m_previewTitle = InspectorCards::label(QString(), SemanticFont::Role::caption, InspectorCards::Tone::primary, QFont::DemiBold);
    m_previewTitle->setObjectName(QStringLiteral("previewTitle"));
    m_previewBody = InspectorCards::label(QString(), SemanticFont::Role::caption2, InspectorCards::Tone::secondary);
    m_previewBody->setObjectName(QStringLiteral("previewBody"));
    m_previewBody->setWordWrap(true);
    // Two whole lines whatever the window's height: a squeezed strip drew the
    // name over the first line and cut the second.
    m_previewBody->setFixedHeight(m_previewBody->fontMetrics().lineSpacing() * 2 + 2);
    m_previewBody->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    previewColumn->addWidget(m_previewTitle);
    previewColumn->addWidget(m_previewBody);
    previewLayout->addLayout(previewColumn, 1);
    m_delete = new QPushButton(tr("Delete"), previewRow);
    m_delete->setAccessibleName(tr("Delete"));
    m_restore = new QPushButton(tr("Restore"), previewRow);
    m_restore->setAccessibleName(tr("Restore"));
    previewLayout->addWidget(m_delete);
    previewLayout->addWidget(m_restore);
    m_footer->addWidget(previewRow);
    layout->addWidget(m_footer);

    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Each step asks for 60 rows more than there are. showRows() stops at the number of
        // snapshots, so scrolling a complete list adds nothing.
        if (value >= m_list->verticalScrollBar()->maximum() - m_list->viewport()->height())
            showRows(m_list->count() + rowBatch);
    });
    // The selection, not the keyboard's row: Tab into the list makes its
    // first row current without selecting it, and that row stays drawn on
    // the list, not on the selection's colour.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        QListWidgetItem *item = m_list->selectedItems().value(0);
        // The old row is cleared before the new one is marked. m_markedRow may be null, as after
        // the list is emptied, and markRow() accepts that.
        markRow(m_markedRow, false);
        m_markedRow = item ? m_list->itemWidget(item) : nullptr;
        markRow(m_markedRow, true);
        // Clearing the list during a render drops its selection too. Recording that would erase
        // the id that render() needs to select the same snapshot again.
        if (m_rendering)
            return;
        m_selectedID = item ? std::optional<QUuid>(item->data(Qt::UserRole).toUuid()) : std::nullopt;
        renderFooter();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        // A copy, so it stays valid if the callback replaces the snapshots through setSnapshots().
        const std::optional<NoteVersionSnapshot> snapshot = selectedSnapshot();
        if (!snapshot)
            return;
        m_onDelete(*snapshot);
        // The owner has to pass the shortened list to setSnapshots(), since render() only redraws
        // m_snapshots. Without a new list the same rows come back, with none selected.
        m_selectedID.reset();
        render();
    });
    connect(m_restore, &QPushButton::clicked, this, [this] {
        if (const std::optional<NoteVersionSnapshot> snapshot = selectedSnapshot())
            m_onRestore(*snapshot);
    });
    setSnapshots(std::move(snapshots));
}

void VersionHistoryTimeline::setSnapshots(QList<NoteVersionSnapshot> snapshots)
{
    m_snapshots = std::move(snapshots);
    render();
}

void VersionHistoryTimeline::select(const QUuid &id)
{
    for (qsizetype row = 0; row < m_snapshots.size(); ++row) {
        // Row 0 is the last snapshot in the list: of 5 snapshots, row 1 is index 3.
        if (m_snapshots.at(m_snapshots.size() - 1 - row).id != id)
            continue;
        // The row must exist before it can be made current, so a snapshot at row 100 has all rows
        // up to it made first. In a single-selection list, making it current also selects it, and
        // the handler then records the id and fills the footer.
        showRows(row + 1);
        m_list->setCurrentRow(int(row));
    }
}

std::optional<NoteVersionSnapshot> VersionHistoryTimeline::selectedSnapshot() const
{
    if (!m_selectedID)
        return std::nullopt;
    // Looked up by id each time, so an id whose snapshot has gone gives none instead of a stale
    // record.
    for (auto it = m_snapshots.crbegin(); it != m_snapshots.crend(); ++it) {
        if (it->id == *m_selectedID)
            return *it;
    }
    return std::nullopt;
}

QString VersionHistoryTimeline::preview(const QString &bodyPlain)
{
    // Grapheme boundaries keep an emoji or an accented letter made of several code units whole at
    // the cut.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, bodyPlain);
    qsizetype end = 0;
    for (int count = 0; count < previewCharacters; ++count) {
        const qsizetype next = graphemes.toNextBoundary();
        // The text ended before 120; end stays at its last boundary. An empty text gives just
        // "...".
        if (next < 0)
            break;
        end = next;
    }
    return bodyPlain.left(end) + QStringLiteral("...");
}

QString VersionHistoryTimeline::rowTitle(const NoteVersionSnapshot &snapshot)
{
    const QString title = snapshot.title.trimmed();
    if (!title.isEmpty() && title != QLatin1String("Untitled"))
        return title;
    static const QRegularExpression lineBreak(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}]"));
    for (const QString &line : snapshot.bodyPlain.split(lineBreak, Qt::SkipEmptyParts)) {
        // simplified() turns tabs and runs of spaces into single spaces, so a line of blanks has
        // no words and the next line is tried.
        const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString first = words.mid(0, rowTitleWords).join(u' ');
        // Seven words give the first six and an ellipsis; exactly six are shown without one.
        return words.size() > rowTitleWords ? first + QStringLiteral("…") : first;
    }
    return title.isEmpty() ? tr("Untitled") : title;
}

void VersionHistoryTimeline::render()
{
    m_rendering = true;
    m_count->setText(tr("%L1 snapshots").arg(m_snapshots.size()));
    m_list->clear();
    showRows(rowBatch);
    m_middle->setCurrentIndex(m_snapshots.isEmpty() ? 0 : 1);
    m_rendering = false;
    // Runs after the flag is lowered so that the handler treats the restored selection as a real
    // one. select() makes more rows if the snapshot lies past the first 60. An id that has gone is
    // dropped.
    if (m_selectedID && selectedSnapshot())
        select(*m_selectedID);
    else
        m_selectedID.reset();
    renderFooter();
}

void VersionHistoryTimeline::showRows(qsizetype count)
{
    // Puts back the earlier value at the end, so within render() the flag stays set, while after a
    // scroll or select() it is cleared again.
    const QScopedValueRollback<bool> rendering(m_rendering, true);
    // Starts after the rows already made, so they are kept, and a smaller count adds nothing. With
    // 130 snapshots the list grows from 60 to 120 to 130.
    for (qsizetype row = m_list->count(); row < std::min(count, m_snapshots.size()); ++row) {
        const NoteVersionSnapshot &snapshot = m_snapshots.at(m_snapshots.size() - 1 - row);
        auto *item = new QListWidgetItem(m_list);
        item->setData(Qt::UserRole, snapshot.id);
        // Read out as the row shows it: its time, label and title.
        QStringList name{InspectorDates::shortTime(snapshot.capturedAt)};
        if (snapshot.label)
            name.append(*snapshot.label);
        name.append(rowTitle(snapshot));
        item->setData(Qt::AccessibleTextRole, name.join(QStringLiteral(", ")));
        QWidget *widget = makeRow(snapshot);
        // The list does not size an item from its widget, so the height has to be given.
        item->setSizeHint(widget->sizeHint());
        m_list->setItemWidget(item, widget);
    }
}

void VersionHistoryTimeline::markRow(QWidget *widget, bool isSelected)
{
    if (!widget)
        return;
    // A row is a widget drawn over the list's selection: the selected one's
    // texts are all drawn in black or white, whichever reads on the
    // selection. Faded tones, and the palette's own selected-text colour,
    // can read at under 3:1 on an accent.
    QPalette palette;
    // Without this colour the palette sets nothing of its own, so an unselected row goes back to
    // the inherited colours.
    if (isSelected)
        palette.setColor(QPalette::WindowText, ColorContrast::blackOrWhiteOn(m_list->palette().color(QPalette::Highlight)));
    widget->setPalette(palette);
    // Set again on each text: a label whose own colours hide the row's
    // change would not follow it by itself.
    for (QLabel *label : widget->findChildren<QLabel *>()) {
        // Labels not made by fadedRowLabel() have no stored tone and are primary in both states.
        const QVariant tone = label->property(fadedTone);
        InspectorCards::setTone(label, isSelected || !tone.isValid() ? InspectorCards::Tone::primary
                                                                    : InspectorCards::Tone(tone.toInt()));
    }
}

void VersionHistoryTimeline::renderFooter()
{
    const std::optional<NoteVersionSnapshot> snapshot = selectedSnapshot();
    m_footer->setCurrentIndex(snapshot ? 1 : 0);
    if (!snapshot)
        return;
    m_previewTitle->setText(rowTitle(*snapshot));
    m_previewBody->setText(preview(snapshot->bodyPlain));
}

QWidget *VersionHistoryTimeline::makeRow(const NoteVersionSnapshot &snapshot)
{
    // Made without a parent; setItemWidget() in showRows() hands it to the list, which then owns
    // it.
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("snapshotRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 3, 8, 3);
    layout->setSpacing(10);
    auto *marker = new QLabel(row);
    const bool labelled = snapshot.label.has_value();
    PaletteFollowing::follow(marker, [marker, labelled] {
        // Read on each run, so the dot takes the palette of that moment. A plain dot's opacity is
        // halved, such as 0.8 to 0.4, to stand back from the labelled ones.
        const QPalette palette = marker->palette();
        QColor color = labelled ? palette.color(QPalette::Highlight)
                                : InspectorCards::toneColor(palette, InspectorCards::Tone::secondary);
        if (!labelled)
            color.setAlphaF(color.alphaF() * 0.5f);
        marker->setPixmap(dot(color, marker->devicePixelRatioF()));
    });
    marker->setObjectName(labelled ? QStringLiteral("labelledDot") : QStringLiteral("plainDot"));
    layout->addWidget(marker);

    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    auto *first = new QHBoxLayout;
    first->setSpacing(6);
    QLabel *time = InspectorCards::label(InspectorDates::shortTime(snapshot.capturedAt), SemanticFont::Role::caption,
                                         InspectorCards::Tone::primary, QFont::Medium);
    time->setObjectName(QStringLiteral("snapshotTime"));
    first->addWidget(time);
    if (snapshot.label) {
        QLabel *capsule = InspectorCards::label(*snapshot.label, SemanticFont::Role::caption2, InspectorCards::Tone::primary,
                                                QFont::DemiBold);
        capsule->setObjectName(QStringLiteral("labelCapsule"));
        QFont small = capsule->font();
        small.setPixelSize(9);
        capsule->setFont(small);
        PaletteFollowing::follow(capsule, [capsule] {
            const QColor accent = capsule->palette().color(QPalette::Highlight);
            const QString sheet = QStringLiteral("QLabel { background: rgba(%1, %2, %3, 0.18); border-radius: 6px; padding: 1px 5px; }")
                                      .arg(accent.red())
                                      .arg(accent.green())
                                      .arg(accent.blue());
            // Setting a style sheet restyles the label, which can bring further change events;
            // leaving an equal sheet alone keeps this callback from setting itself off again.
            if (capsule->styleSheet() != sheet)
                capsule->setStyleSheet(sheet);
        });
        first->addWidget(capsule);
    }
    first->addStretch(1);
    text->addLayout(first);
    auto *second = new QHBoxLayout;
    second->setSpacing(8);
    // Made empty because the text must be cut with the label's own font, which is known only once
    // the label exists. The tooltip keeps the full title.
    QLabel *title = fadedRowLabel(QString(), InspectorCards::Tone::secondary);
    title->setObjectName(QStringLiteral("snapshotTitle"));
    title->setText(title->fontMetrics().elidedText(rowTitle(snapshot), Qt::ElideRight, 220));
    title->setToolTip(rowTitle(snapshot));
    title->setMaximumWidth(220);
    second->addWidget(title);
    // Tests that a count is present, not its value, so a count of 0 is still shown.
    if (snapshot.wordCount) {
        QLabel *words = fadedRowLabel(tr("%L1 words").arg(*snapshot.wordCount), InspectorCards::Tone::tertiary);
        words->setObjectName(QStringLiteral("wordCount"));
        second->addWidget(words);
    }
    second->addStretch(1);
    text->addLayout(second);
    layout->addLayout(text, 1);
    QLabel *day = fadedRowLabel(InspectorDates::dayString(snapshot.capturedAt), InspectorCards::Tone::tertiary);
    day->setObjectName(QStringLiteral("dayLabel"));
    layout->addWidget(day);
    return row;
}
