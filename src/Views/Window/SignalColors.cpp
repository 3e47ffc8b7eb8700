#include "SignalColors.h"

#include "Platform/SystemSymbolIcons.h"
#include "Platform/Widgets/PaletteFollowing.h"

#include <QAbstractButton>
#include <QPalette>
#include <QWidget>

namespace SignalColors {

namespace {

// The colour a widget's texts are kept in; set again, it replaces the last.
// The grounds are read from the widget's own palette: under a style sheet
// the palettes of the widgets around it are not kept up to date, its own
// is. Only its text roles are set here, so nothing compounds.
class TextRule final : public QObject {
public:
    TextRule(QWidget *widget, QColor signal, Grounds grounds)
        : QObject(widget), signal(std::move(signal)), grounds(std::move(grounds)), m_widget(widget)
    {
    }

    void apply()
    {
        QPalette palette = m_widget->palette();
        const QColor color = readableOn(signal, grounds(palette));
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(role, color);
        // An equal palette sends no change, so this settles at once.
        m_widget->setPalette(palette);
    }

    QColor signal;
    Grounds grounds;

private:
    QWidget *m_widget;
};

} // namespace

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
    TextRule *rule = nullptr;
    for (QObject *child : widget->children()) {
        if ((rule = dynamic_cast<TextRule *>(child)))
            break;
    }
    if (rule) {
        rule->signal = signal;
        rule->grounds = grounds;
        rule->apply();
        return;
    }
    rule = new TextRule(widget, signal, grounds);
    PaletteFollowing::follow(widget, [rule] { rule->apply(); });
}

void keepSymbol(QAbstractButton *button, const QString &symbol, const QColor &signal, const Grounds &grounds)
{
    PaletteFollowing::follow(button, [button, symbol, signal, grounds] {
        button->setIcon(SystemSymbolIcons::tintedIcon(symbol, readableOn(signal, grounds(button->palette()), ColorContrast::iconMinimum)));
    });
}

} // namespace SignalColors
