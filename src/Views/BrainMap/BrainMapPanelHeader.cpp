#include "BrainMapPanelHeader.h"

#include "Platform/SystemSymbolIcons.h"
#include "Utilities/Painting/ColorExtensions.h"

#include <QHBoxLayout>
#include <QLabel>

QHBoxLayout *makeBrainMapPanelHeader(const QWidget *panel, const QString &symbolName, const QString &title,
                                     QWidget *trailing)
{
    auto *header = new QHBoxLayout;
    header->setContentsMargins(14, 14, 14, 8);
    header->setSpacing(6);
    auto *symbol = new QLabel;
    symbol->setPixmap(SystemSymbolIcons::tintedPixmap(
        symbolName, QSize(11, 11), panel->devicePixelRatioF(),
        ColorExtensions::withAlphaScaled(panel->palette().color(QPalette::WindowText), 0.6)));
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
