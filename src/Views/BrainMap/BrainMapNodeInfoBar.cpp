/*
 * Shows the selected node and passes the user's actions on. Of the node, the bar itself keeps just
 * the full title and the dot colour: signals from the view model lead to refresh(), which reads
 * the selected node and updates the parts that differ. The buttons work the other way, changing
 * the view model or posting a notification, and do not touch the labels themselves.
 */
#include "BrainMapNodeInfoBar.h"

#include "Platform/Widgets/PlainText.h"

#include "BrainMapPanelHeader.h"
#include "BrainMapSymbolButton.h"

#include "State/Workspace/AppCommandEvents.h"
#include "Platform/NotificationCenter.h"
#include "State/BrainMap/BrainMapEvents.h"
#include "State/BrainMap/BrainMapViewModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Plain text, so markup in a note title or tag is shown as typed. The label has no parent until a
// layout in a widget takes it in.
QLabel *plainLabel(int pixelSize, QFont::Weight weight)
{
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

QPushButton *captionButton(const QString &text)
{
    auto *button = new QPushButton(text);
    QFont font = button->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    button->setFont(font);
    return button;
}

} // namespace

BrainMapNodeInfoBar::BrainMapNodeInfoBar(BrainMapViewModel *vm, QWidget *parent)
    : QWidget(parent)
    , m_vm(vm)
    , m_title(plainLabel(12, QFont::DemiBold))
    , m_tag(plainLabel(11, QFont::Medium))
    , m_pin(captionButton(tr("Pin")))
    , m_open(captionButton(tr("Open Note")))
{
    setAccessibleName(tr("Selected Node"));
    auto *row = new QHBoxLayout(this);
    // The dot is painted in the leading 12 points.
    row->setContentsMargins(14 + 12 + 12, 10, 14, 10);
    row->setSpacing(12);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    // Ignored across, so a long title neither widens the bar nor sets the width that elideTitle()
    // cuts it to.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lines->addWidget(m_title);
    auto *tagLine = new QHBoxLayout;
    tagLine->setSpacing(4);
    QLabel *tagCaption = plainLabel(11, QFont::Normal);
    tagCaption->setText(tr("Tag:"));
    keepBrainMapFadedText(tagCaption, 0.6);
    tagLine->addWidget(tagCaption);
    m_tag->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    tagLine->addWidget(m_tag, 1);
    lines->addLayout(tagLine);
    row->addLayout(lines, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_pin);
    m_open->setDefault(true);
    buttons->addWidget(m_open);
    m_close = new BrainMapSymbolButton(QStringLiteral("xmark"), tr("Close"), 18, 11, this);
    buttons->addWidget(m_close);
    row->addLayout(buttons);

    // The node is looked up at the click, as the selection may have changed since the bar was
    // filled; with none selected the click does nothing.
    connect(m_pin, &QPushButton::clicked, this, [this] {
        if (const std::optional<BrainMapNode> node = m_vm->selectedNode())
            m_vm->togglePin(node->id);
    });
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (const std::optional<BrainMapNode> node = m_vm->selectedNode())
            NotificationCenter::defaultCenter().post(BrainMapEvents::openNote, nullptr,
                                                     {{AppCommandEvents::UserInfoKey::noteID, QVariant::fromValue(node->noteID)}});
    });
    // m_close is held as a plain QWidget, so it is cast back to reach clicked().
    connect(static_cast<QAbstractButton *>(m_close), &QAbstractButton::clicked, this,
            [this] { m_vm->setSelectedNodeID(std::nullopt); });

    // The selection, a rebuild, a pin or a recolouring can change what the
    // bar shows; layout frames only move nodes and are ignored while hidden.
    connect(vm, &BrainMapViewModel::selectedNodeIDChanged, this, &BrainMapNodeInfoBar::refresh);
    connect(vm, &BrainMapViewModel::nodesChanged, this, [this] {
        if (m_vm->selectedNodeID())
            refresh();
    });
    // The signals tell of changes, so a node selected before the bar existed is filled in here.
    refresh();
}

// Parts are compared before they are set, so frequent nodesChanged signals cause no needless
// layout or repaint. With no selection the old contents stay.
void BrainMapNodeInfoBar::refresh()
{
    const std::optional<BrainMapNode> node = m_vm->selectedNode();
    if (!node)
        return;
    // Compared with the full title, because the label may hold a shortened one.
    if (m_fullTitle != node->noteTitle) {
        m_fullTitle = node->noteTitle;
        elideTitle();
    }
    if (m_tag->text() != node->tagName)
        m_tag->setText(node->tagName);
    QPalette tagPalette = m_tag->palette();
    if (tagPalette.color(QPalette::WindowText) != node->color) {
        tagPalette.setColor(QPalette::WindowText, node->color);
        m_tag->setPalette(tagPalette);
    }
    const QString pin = node->isPinned ? tr("Unpin") : tr("Pin");
    if (m_pin->text() != pin)
        m_pin->setText(pin);
    if (m_dotColor != node->color) {
        m_dotColor = node->color;
        update();
    }
}

void BrainMapNodeInfoBar::elideTitle()
{
    // Titles are shown as typed: plain text on one line, cut to the width.
    QString title = m_fullTitle;
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_title->setText(m_title->fontMetrics().elidedText(title, Qt::ElideRight, std::max(0, m_title->width())));
    m_title->setToolTip(PlainText::toolTip(m_fullTitle));
}

void BrainMapNodeInfoBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Cuts from m_fullTitle again, so a wider bar gets back the characters a narrower one dropped.
    elideTitle();
}

void BrainMapNodeInfoBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_dotColor);
    // Spans 14 to 26 across, which leaves 12 before the layout's left margin of 38. In a bar 44
    // high its top is at 16.
    painter.drawEllipse(QRectF(14, (height() - 12) / 2.0, 12, 12));
}
