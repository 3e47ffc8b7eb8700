#include "SignalColors.h"

#include "Platform/SystemSymbolIcons.h"
#include "Platform/Widgets/PaletteFollowing.h"

#include <QAbstractButton>
#include <QPalette>
#include <QWidget>

namespace SignalColors {

QColor red()
{
    return QColor(255, 59, 48);
}

QColor orange()
{
    return QColor(255, 149, 0);
}

QColor green()
{
    return QColor(52, 199, 89);
}

QColor readableOn(const QColor &signal, const QList<QColor> &grounds, double minimum)
{
    // Grounds of one kind move the colour one way, so a later move keeps what
    // an earlier one reached.
    QColor color = signal;
    for (const QColor &ground : grounds)
        color = ColorContrast::readableOn(color, ground, minimum);
    return color;
}

QList<QColor> window(const QPalette &palette)
{
    return {palette.color(QPalette::Window)};
}

QList<QColor> control(const QPalette &palette)
{
    // The style shades a face up to a good deal lighter or darker than the
    // palette's colour.
    const QColor face = palette.color(QPalette::Button);
    return {face, face.lighter(150), face.darker(115), palette.color(QPalette::Window)};
}

QList<QColor> windowAndCards(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    return {window, ColorContrast::composited(QColor(128, 128, 128, 82), window)};
}

void keepText(QWidget *widget, const QColor &signal, const Grounds &grounds)
{
    // The grounds are the widget's surfaces, none of its text roles.
    PaletteFollowing::keepTextColor(
        widget, [signal, grounds](const QPalette &own) { return readableOn(signal, grounds(own)); },
        PaletteFollowing::Reading::own);
}

void keepSymbol(QAbstractButton *button, const QString &symbol, const QColor &signal, const Grounds &grounds)
{
    PaletteFollowing::follow(button, [button, symbol, signal, grounds] {
        button->setIcon(SystemSymbolIcons::tintedIcon(symbol, readableOn(signal, grounds(button->palette()), ColorContrast::iconMinimum)));
    });
}

} // namespace SignalColors
