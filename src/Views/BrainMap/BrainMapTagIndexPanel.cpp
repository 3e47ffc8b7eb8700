/*
 * Shows the graph's tags as clickable rows and keeps them in step with the view model. A click
 * only calls setHighlight(); the rows change their look when highlightedTagChanged arrives and
 * refreshActive() compares their names with the highlighted tag. On edgesChanged the rows are
 * thrown away and built anew from tagSummary(), because a row paints from its own copy of its
 * entry. m_rowWidgets holds the rows in display order and must hold nothing but TagRow objects,
 * since the static casts rely on it.
 */
#include "BrainMapTagIndexPanel.h"

#include "Platform/Widgets/PlainText.h"

#include "BrainMapPanelHeader.h"
#include "BrainMapSymbolButton.h"

#include "State/BrainMap/BrainMapViewModel.h"
#include "Utilities/Painting/ColorExtensions.h"
#include "Platform/Widgets/FocusChain.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// One tag: dot (ringed while active), name on one line, count badge.
class TagRow final : public QAbstractButton {
public:
    TagRow(const BrainMapViewModel::TagSummaryEntry &entry, QWidget *parent)
        : QAbstractButton(parent)
        , m_entry(entry)
    {
        // The row paints its name itself and sets no button text, so assistive tools get the name
        // from here.
        setAccessibleName(entry.name);
        setToolTip(PlainText::toolTip(entry.name));
        // TagRow has no size hint of its own, so this height is what the list's layout, and
        // through it the panel's sizeHint(), counts for a row.
        setFixedHeight(30);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    const QString &name() const { return m_entry.name; }
    void setActive(bool active)
    {
        // refreshActive() calls this on every row, so the check limits repainting to the rows
        // whose state really changes.
        if (active == m_active)
            return;
        m_active = active;
        update();
    }
    bool isActive() const { return m_active; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor primary = palette().color(QPalette::WindowText);
        if (m_active) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(ColorExtensions::withAlphaScaled(m_entry.color, 0.18));
            // Painted first, so that the dot, the badge and the name lie over it.
            painter.drawRoundedRect(QRectF(rect()).adjusted(6, 0, -6, 0), 9, 9);
        }
        const double midY = height() / 2.0;
        double x = 14;
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_entry.color);
        painter.drawEllipse(QPointF(x + 5.5, midY), 5.5, 5.5);
        if (m_active) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(QColor(255, 255, 255, 153), 1.5));
            // The 1.5 pen is centred on radius 6.5, so the ring starts at 5.75, just outside the
            // dot's edge at 5.5.
            painter.drawEllipse(QPointF(x + 5.5, midY), 6.5, 6.5);
        }
        x += 11 + 9;

        QFont badgeFont = font();
        badgeFont.setPixelSize(10);
        badgeFont.setWeight(QFont::DemiBold);
        const QString count = QLocale().toString(m_entry.count);
        const QFontMetricsF badgeMetrics(badgeFont);
        // The badge is measured before the name is placed, because the name gets whatever width
        // the count leaves over.
        const QSizeF badge(badgeMetrics.horizontalAdvance(count) + 10, badgeMetrics.height() + 4);
        const QRectF badgeRect(width() - 14 - badge.width(), midY - badge.height() / 2, badge.width(), badge.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(ColorExtensions::withAlphaScaled(primary, 0.07));
        painter.drawRoundedRect(badgeRect, badge.height() / 2, badge.height() / 2);
        painter.setFont(badgeFont);
        painter.setPen(ColorExtensions::withAlphaScaled(primary, 0.6));
        painter.drawText(badgeRect, Qt::AlignCenter, count);

        QFont nameFont = font();
        nameFont.setPixelSize(12);
        painter.setFont(nameFont);
        painter.setPen(m_active ? primary : ColorExtensions::withAlphaScaled(primary, 0.6));
        // In a row 210 wide with a badge 20 wide, the badge starts at 176 and x is 34, so the name
        // gets 176 - 4 - 34 = 138. The lower bound of 0 keeps the width from going negative in a
        // very narrow row.
        const QRectF nameRect(x, 0, std::max(0.0, badgeRect.left() - 4 - x), height());
        // Names are shown as they are typed: plain text, one line, elided.
        QString shown = m_entry.name;
        // Replaced before measuring, so that the text is elided as the single line it is drawn as.
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
        shown = QFontMetricsF(nameFont).elidedText(shown, Qt::ElideRight, nameRect.width());
        painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

private:
    BrainMapViewModel::TagSummaryEntry m_entry;
    bool m_active = false;
};

} // namespace

BrainMapTagIndexPanel::BrainMapTagIndexPanel(BrainMapViewModel *vm, QWidget *parent)
    : QWidget(parent)
    , m_vm(vm)
    , m_scroll(new QScrollArea(this))
    , m_rows(nullptr)
    , m_empty(new QLabel(tr("No tags yet.")))
{
    setAccessibleName(tr("Tags"));
    setFixedWidth(panelWidth);
    setMaximumHeight(maximumHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *close = new BrainMapSymbolButton(QStringLiteral("xmark.circle.fill"), tr("Close"), 18, 15, this);
    connect(close, &QAbstractButton::clicked, this, [this] { m_vm->setShowTagIndex(false); });
    column->addLayout(makeBrainMapPanelHeader(QStringLiteral("tag.fill"), tr("Tags"), close));

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 77);"));
    column->addWidget(divider);

    m_scroll->setFrameShape(QFrame::NoFrame);

    FocusChain::leaveToControls(m_scroll);
    // With both bars hidden, a list taller than the panel still scrolls by wheel.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget;
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 8, 0, 8);
    m_rows->setSpacing(2);
    QFont emptyFont = m_empty->font();
    emptyFont.setPixelSize(11);
    m_empty->setFont(emptyFont);
    m_empty->setContentsMargins(14, 8, 14, 0);
    keepBrainMapFadedText(m_empty, 0.6);
    m_rows->addWidget(m_empty);
    // The stretch stays the last item and keeps the rows at the top; rebuildRows() inserts in
    // front of it.
    m_rows->addStretch(1);
    m_scroll->setWidget(list);
    // setWidget() fills the list's background; the card's glass and its
    // rounded corners show through it instead.
    list->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    // Rows change with a rebuild, the active row with the highlight; layout
    // frames touch neither.
    connect(vm, &BrainMapViewModel::edgesChanged, this, &BrainMapTagIndexPanel::rebuildRows);
    connect(vm, &BrainMapViewModel::highlightedTagChanged, this, &BrainMapTagIndexPanel::refreshActive);
    // The signals report only later changes, so the first rows are made here.
    rebuildRows();
}

QSize BrainMapTagIndexPanel::sizeHint() const
{
    // The fixed part is 43 high. With margins of 8 and spacing of 2, eleven rows make a list of
    // 366 and a panel of 409; a twelfth would make 441, which is cut to maximumHeight, and the
    // list scrolls from there.
    const int header = 14 + 20 + 8 + 1;
    const int list = m_scroll->widget()->sizeHint().height();
    return QSize(panelWidth, std::min(maximumHeight, header + list));
}

QStringList BrainMapTagIndexPanel::rowNames() const
{
    QStringList names;
    for (QWidget *widget : m_rowWidgets)
        names.append(static_cast<TagRow *>(widget)->name());
    return names;
}

QWidget *BrainMapTagIndexPanel::row(const QString &name) const
{
    for (QWidget *widget : m_rowWidgets) {
        if (static_cast<TagRow *>(widget)->name() == name)
            return widget;
    }
    return nullptr;
}

void BrainMapTagIndexPanel::rebuildRows()
{
    // Deleting a widget also takes it out of its layout, so only the empty label and the stretch
    // remain in m_rows. Pointers obtained from row() are dangling after this.
    qDeleteAll(m_rowWidgets);
    m_rowWidgets.clear();
    const QList<BrainMapViewModel::TagSummaryEntry> summary = m_vm->tagSummary();
    m_empty->setVisible(summary.isEmpty());
    for (const BrainMapViewModel::TagSummaryEntry &entry : summary) {
        auto *row = new TagRow(entry, m_scroll->widget());
        // Copied for the lambda, since the entry belongs to a local list that is gone by the time
        // of a click.
        const QString name = entry.name;
        connect(row, &QAbstractButton::clicked, this, [this, row, name] {
            // The active state is read at the click, so the same connection sets the highlight or
            // clears it.
            m_vm->setHighlight(row->isActive() ? std::nullopt : std::optional<QString>(name));
        });
        // The index is that of the stretch: with label and stretch the count is 2, so the first
        // row goes in at 1 and the next at 2, which keeps the summary's order.
        m_rows->insertWidget(m_rows->count() - 1, row);
        // Shown now: a layout shows a row added to a visible list only on a
        // later turn, and until then leaves it out of the size asked for.
        row->show();
        m_rowWidgets.append(row);
    }
    // New rows start inactive, so a highlight that outlives the rebuild has to be put back.
    refreshActive();
    updateGeometry();
}

void BrainMapTagIndexPanel::refreshActive()
{
    const std::optional<QString> &highlighted = m_vm->highlightedTag();
    for (QWidget *widget : m_rowWidgets) {
        auto *row = static_cast<TagRow *>(widget);
        // With no highlight, or one whose tag has no row, every row becomes inactive.
        row->setActive(highlighted && *highlighted == row->name());
    }
}
