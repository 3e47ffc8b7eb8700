#include "PaneChooserCard.h"

#include "PaneChooserNoteList.h"
#include "Views/Window/SidePanes/PaneChromePainting.h"

#include "Platform/Widgets/PaletteFollowing.h"
#include "Platform/Widgets/SearchField.h"
#include "Utilities/Painting/ColorContrast.h"
#include "Utilities/Painting/GlassPainter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace PaneChromePainting;

namespace {

// The white laid over the card's glass, and the most the glass's highlight
// adds along its top.
constexpr double cardWash = 0.07;
constexpr double glassHighlight = 0.11;

} // namespace

PaneChooserCard::PaneChooserCard(const QString &title, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(title);
    m_content = new QVBoxLayout(this);
    m_content->setContentsMargins(12, 12, 12, 12);
    m_content->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    m_title = makeCaption(title);
    QFont titleFont = m_title->font();
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_title->setWordWrap(false);
    header->addWidget(m_title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_close = new QPushButton(tr("Close"), this);
    m_close->setFlat(true);
    m_close->setFont(m_title->font());
    m_close->setAccessibleName(tr("Close"));
    m_close->setCursor(Qt::PointingHandCursor);
    header->addWidget(m_close, 0, Qt::AlignVCenter);
    m_content->addLayout(header);
    connect(m_close, &QPushButton::clicked, this, &PaneChooserCard::closeRequested);
}

QString PaneChooserCard::title() const
{
    return m_title->text();
}

PaneChooserCard::FileChooserParts PaneChooserCard::addFileChooserParts(const FileChooserTexts &texts)
{
    FileChooserParts parts;
    parts.searchField = new QLineEdit(this);
    SearchField::setUp(parts.searchField, texts.search);
    m_content->addWidget(parts.searchField);

    parts.body = new QStackedWidget(this);
    auto *finder = new QWidget(parts.body);
    auto *finderColumn = new QVBoxLayout(finder);
    finderColumn->setContentsMargins(0, 0, 0, 0);
    finderColumn->setSpacing(10);
    finderColumn->addWidget(makeCaption(texts.supported));
    parts.choose = new QPushButton(texts.choose, finder);
    parts.choose->setDefault(true);
    finderColumn->addWidget(parts.choose, 0, Qt::AlignLeft);
    finderColumn->addStretch(1);
    finder->setMinimumHeight(130);
    parts.emptyLabel = makeCaption(texts.empty);
    parts.emptyLabel->setAlignment(Qt::AlignCenter);
    parts.emptyLabel->setMinimumHeight(120);
    parts.list = new PaneChooserNoteList(parts.body);
    parts.list->setAccessibleName(texts.listName);
    parts.body->addWidget(finder);
    parts.body->addWidget(parts.emptyLabel);
    parts.body->addWidget(parts.list);
    m_content->addWidget(parts.body, 1);
    return parts;
}

QLabel *PaneChooserCard::makeCaption(const QString &text, bool smaller)
{
    auto *label = new QLabel(text, this);
    QFont font = label->font();
    font.setPixelSize(smaller ? 10 : 11);
    label->setFont(font);
    // Taken from the card's palette on every change: a colour fixed when the
    // card was made kept the old theme's text after a switch.
    PaletteFollowing::keepTextColor(label, &PaneChooserCard::captionColor);
    label->setWordWrap(true);
    return label;
}

QColor PaneChooserCard::captionColor(const QPalette &palette)
{
    // The card's fill, and that fill at its lightest, under its white wash
    // and the glass's highlight along the top, where the title is: the
    // caption reads at 4.5:1 on both.
    const QColor fill = palette.color(QPalette::Window);
    const QColor lightest = ColorContrast::composited(withOpacity(Qt::white, cardWash + glassHighlight), fill);
    QColor color = withOpacity(palette.color(QPalette::WindowText), 0.6);
    for (const QColor &ground : {fill, lightest})
        color = ColorContrast::readableOn(ColorContrast::composited(color, ground), ground);
    return color;
}

void PaneChooserCard::mousePressEvent(QMouseEvent *event)
{
    // The card swallows clicks so the backdrop behind it does not close it.
    event->accept();
}

void PaneChooserCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    // Glass here cannot blur what lies behind, so the card is nearly opaque
    // to keep its rows readable over the pane.
    painter.fillPath(shape, withOpacity(palette().color(QPalette::Window), 0.94));
    GlassPainter::paint(painter, shape, palette(), 0.92);
    painter.fillPath(shape, withOpacity(Qt::white, cardWash));
    painter.strokePath(shape, QPen(withOpacity(Qt::white, 0.24), 1.1));
    painter.strokePath(shape, QPen(withOpacity(accentColor(this), 0.22), 1.2));
}
