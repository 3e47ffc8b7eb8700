/*
 * Builds the header row of a brain map panel and picks text colours that stay readable on its
 * card. brainMapFadedText() fades the palette's text colour and passes it through
 * brainMapReadable(). The header symbol and keepBrainMapFadedText() both take their colour from
 * there, inside callbacks that can run again for a new palette.
 */
#include "BrainMapPanelHeader.h"

#include "Platform/SystemSymbolIcons.h"
#include "Platform/Widgets/PaletteFollowing.h"
#include "Utilities/Painting/ColorContrast.h"
#include "Utilities/Painting/ColorExtensions.h"

#include <QHBoxLayout>
#include <QLabel>

QHBoxLayout *makeBrainMapPanelHeader(const QString &symbolName, const QString &title, QWidget *trailing)
{
    auto *header = new QHBoxLayout;
    header->setContentsMargins(14, 14, 14, 8);
    header->setSpacing(6);
    auto *symbol = new QLabel;
    // A pixmap keeps the colour it was drawn in, so this callback draws the symbol anew.
    PaletteFollowing::follow(symbol, [symbol, symbolName] {
        symbol->setPixmap(SystemSymbolIcons::tintedPixmap(symbolName, QSize(11, 11), symbol->devicePixelRatioF(),
                                                          brainMapFadedText(symbol->palette(), 0.6)));
    });
    header->addWidget(symbol);
    auto *titleLabel = new QLabel(title);
    QFont titleFont = titleLabel->font();
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::DemiBold);
    titleLabel->setFont(titleFont);
    header->addWidget(titleLabel);
    header->addStretch(1);
    header->addWidget(trailing);
    return header;
}

QColor brainMapReadable(const QColor &wanted, const QPalette &card, const QColor &plate)
{
    const QColor window = card.color(QPalette::Window);
    QColor color = wanted;
    // The first pass suits the window colour; the second starts from that result and suits the
    // card's lighter top, where a grey of 100 becomes about 119 under 12% white.
    for (const QColor &ground : {window, ColorContrast::composited(QColor::fromRgbF(1, 1, 1, 0.12f), window)})
        color = ColorContrast::readableOn(color, plate.isValid() ? ColorContrast::composited(plate, ground) : ground);
    return color;
}

QColor brainMapReadable(const QColor &wanted, const QPalette &card)
{
    return brainMapReadable(wanted, card, QColor());
}

QColor brainMapFadedText(const QPalette &card, double opacity)
{
    return brainMapReadable(ColorExtensions::withAlphaScaled(card.color(QPalette::WindowText), opacity), card);
}

void keepBrainMapFadedText(QWidget *widget, double opacity)
{
    PaletteFollowing::keepTextColor(widget, [opacity](const QPalette &card) { return brainMapFadedText(card, opacity); });
}
