/*
 * Supplies the rounded cards, toned labels and symbol buttons that inspector panes are put
 * together from. Colours are derived from the palette: paneOverlay() gives a translucent tint,
 * cardSurface() flattens such a tint into an opaque colour, and toneColor() uses that surface to
 * keep faded text readable. Cards read the palette at each paint, while labels and symbol buttons
 * are recoloured when it changes, so a theme switch reaches them all.
 */
#include "InspectorCards.h"

#include "Platform/SystemSymbolIcons.h"
#include "Platform/Widgets/PaletteFollowing.h"
#include "Utilities/Painting/ColorContrast.h"
#include "Views/Window/SignalColors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

InspectorSectionCard::InspectorSectionCard(const QString &title, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("InspectorSectionCard"));
    setAccessibleName(title);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(12, 12, 12, 12);
    m_layout->setSpacing(10);
    // The title is shown as given, never looked up for translation.
    m_title = InspectorCards::label(title, SemanticFont::Role::caption, InspectorCards::Tone::secondary, QFont::DemiBold, this);
    m_title->setObjectName(QStringLiteral("sectionCardTitle"));
    m_layout->addWidget(m_title);
    // Maximum keeps the card from growing taller than its content when the pane has height to
    // spare.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

QString InspectorSectionCard::title() const
{
    return m_title->text();
}

// The title counts as a layout item, so count() is the position after the last block.
void InspectorSectionCard::addBlock(QWidget *block)
{
    insertBlock(m_layout->count(), block);
}

// Index 0 is the title's place, so the first block sits at 1. The layout makes the block a child
// of the card, which then owns it.
void InspectorSectionCard::insertBlock(int index, QWidget *block)
{
    m_layout->insertWidget(index, block);
    // A block added to a card on screen would otherwise show only after the
    // next turn of the event loop.
    block->show();
}

void InspectorSectionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset keeps the 1-pixel border inside the widget: at a width of 200 the path
    // runs from 0.5 to 199.5 and its stroke covers 0 to 200.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, InspectorCards::paneOverlay(palette(), 0.035));
    painter.setPen(QPen(InspectorCards::paneOverlay(palette(), 0.06), 1));
    painter.drawPath(shape);
}

namespace InspectorCards {

// The card has no parent until the caller adds it to a layout or sets one.
InspectorSectionCard *sectionCard(const QString &title)
{
    return new InspectorSectionCard(title);
}

InspectorSectionCard *emptyStateCard(const QString &title, const QString &text, SemanticFont::Role role)
{
    auto *card = sectionCard(title);
    QLabel *line = label(text, role, Tone::secondary);
    line->setWordWrap(true);
    card->addBlock(line);
    return card;
}

QLabel *label(const QString &text, SemanticFont::Role role, Tone tone, QFont::Weight weight, QWidget *parent)
{
    auto *result = new QLabel(parent);
    // Set before the text so that markup characters in it are shown as typed and not read as rich
    // text.
    result->setTextFormat(Qt::PlainText);
    result->setText(text);
    result->setFont(SemanticFont::font(role, weight));
    setTone(result, tone);
    return result;
}

QColor cardSurface(const QPalette &palette)
{
    const QColor pane = palette.color(QPalette::Window);
    const QColor overlay = paneOverlay(palette, 0.1);
    const double a = overlay.alphaF();
    return QColor::fromRgbF(float(overlay.redF() * a + pane.redF() * (1 - a)),
                            float(overlay.greenF() * a + pane.greenF() * (1 - a)),
                            float(overlay.blueF() * a + pane.blueF() * (1 - a)));
}

QColor toneColor(const QPalette &palette, Tone tone)
{
    // The fainter tones are mostly caption-sized: drawn at the bare 4.5:1
    // they read at under 4 with some fonts.
    constexpr double fadedMinimum = ColorContrast::smallTextMinimum;
    QColor color = palette.color(QPalette::WindowText);
    switch (tone) {
    case Tone::primary:
        return color;
    case Tone::secondary:
        // The alpha gives the intended fade; readableOn() then takes the card surface and the
        // minimum contrast into account, so the result need not be this exact shade.
        color.setAlphaF(0.62f);
        return ColorContrast::readableOn(color, cardSurface(palette), fadedMinimum);
    case Tone::tertiary:
        color.setAlphaF(0.38f);
        return ColorContrast::readableOn(color, cardSurface(palette), fadedMinimum);
    case Tone::accent:
        return palette.color(QPalette::Highlight);
    case Tone::destructive: {
        QColor red(Qt::red);
        red.setAlphaF(0.75f);
        return ColorContrast::readableOn(red, cardSurface(palette), ColorContrast::iconMinimum);
    }
    }
    return color;
}

// The card surface joins the control's own backgrounds, so the red is fitted to both. The surfaces
// come from a function of the palette and not from a fixed list.
void makeDestructive(QAbstractButton *button)
{
    SignalColors::keepText(button, SignalColors::red(),
                           [](const QPalette &pane) { return SignalColors::control(pane) << cardSurface(pane); });
}

void setTone(QWidget *widget, Tone tone)
{
    // Widgets are built before they join the pane, and the pane's palette
    // changes with its surface (a theme switch).
    PaletteFollowing::keepTextColor(widget, [tone](const QPalette &surroundings) { return toneColor(surroundings, tone); });
}

QWidget *metadataRow(const QString &labelText, const QString &valueText)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("metadataRow"));
    row->setAccessibleName(labelText);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    QLabel *name = label(labelText, SemanticFont::Role::caption, Tone::secondary);
    name->setObjectName(QStringLiteral("metadataLabel"));
    QLabel *value = label(valueText, SemanticFont::Role::caption);
    value->setObjectName(QStringLiteral("metadataValue"));
    value->setWordWrap(true);
    value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stretch 0 against 1 gives the spare width to the value, which wraps there, and top alignment
    // keeps the name level with the value's first line.
    layout->addWidget(name, 0, Qt::AlignTop);
    layout->addSpacing(8);
    layout->addWidget(value, 1, Qt::AlignTop);
    return row;
}

QColor paneOverlay(const QPalette &palette, double opacity)
{
    const bool darkPane = palette.color(QPalette::Window).lightnessF() < 0.5;
    QColor color = darkPane ? QColor(Qt::white) : QColor(Qt::black);
    // A light pane needs a little more to show the same edge.
    color.setAlphaF(float(darkPane ? opacity : std::min(1.0, opacity * 1.6)));
    return color;
}

ToneSymbolButton::ToneSymbolButton(const QString &symbol, Tone tone, const QString &help, QWidget *parent)
    : QToolButton(parent), m_symbol(symbol), m_tone(tone)
{
    setAutoRaise(true);
    setAccessibleName(help);
    setToolTip(help);
    setCursor(Qt::PointingHandCursor);
    tint();
}

void ToneSymbolButton::setSymbol(const QString &symbol, Tone tone)
{
    m_symbol = symbol;
    m_tone = tone;
    tint();
}

// Setting the icon does not change the palette, so tinting from here cannot call itself again.
void ToneSymbolButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        tint();
}

// The icon is made for one colour, so it has to be made anew whenever the symbol, the tone or the
// palette changes.
void ToneSymbolButton::tint()
{
    setIcon(SystemSymbolIcons::tintedIcon(m_symbol, toneColor(palette(), m_tone)));
}

} // namespace InspectorCards
