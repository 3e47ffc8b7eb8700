/*
 * Draws selected controls over the application's base style so that outlines, focus rings and
 * chosen segments stand out. The draw overrides pick out the few elements they change and hand the
 * rest to QProxyStyle. markAsSegment() tags a button with a dynamic property that the drawing code
 * later reads, which links the panel fill in drawPrimitive() with the label colour in
 * drawControl(). Colours are worked out from the option's palette at each paint, so they follow a
 * change of theme.
 */
#include "LegibleControlStyle.h"

#include "Platform/SystemSymbolIcons.h"
#include "Utilities/Painting/ColorContrast.h"
#include "Utilities/Painting/FocusRing.h"
#include "Utilities/Painting/PaintInTiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

namespace {

// The one key shared by markAsSegment(), which sets it, and isChosenSegment(), which reads it.
const char *const segmentProperty = "quillsteadSegment";

// Both the mark and the checked state are needed: an unchecked segment, or an ordinary checked
// button, keeps the base style's look.
bool isChosenSegment(const QStyleOption *option, const QWidget *widget)
{
    return widget && widget->property(segmentProperty).toBool() && (option->state & QStyle::State_On);
}

// Mixes each channel in a straight line: amount 0 gives `a`, 1 gives `b`, and 0.5 between white
// and black gives mid grey. Alpha is not carried over, so the result is opaque.
QColor mixed(const QColor &a, const QColor &b, double amount)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * amount), float(a.greenF() + (b.greenF() - a.greenF()) * amount),
                            float(a.blueF() + (b.blueF() - a.blueF()) * amount));
}

// A colour half way from the box's fill to the text, then made to read at 3:1
// on the fill, on the window around the box and on the grey cards laid over
// it (Settings' option cards, at most about a third grey).
QColor boxOutline(const QPalette &palette)
{
    const QColor fill = palette.color(QPalette::Base);
    const QColor around = palette.color(QPalette::Window);
    QColor outline = ColorContrast::readableOn(mixed(fill, palette.color(QPalette::Text), 0.5), fill, ColorContrast::iconMinimum);
    // An alpha of 82 out of 255 is about 32 %, so over a white window (255) the card comes out
    // near 214. The outline is changed only when it falls short on a surface, which keeps it close
    // to the half-way colour.
    for (const QColor &surface : {around, ColorContrast::composited(QColor(128, 128, 128, 82), around)}) {
        if (ColorContrast::ratio(outline, surface) < ColorContrast::iconMinimum)
            outline = ColorContrast::readableOn(outline, surface, ColorContrast::iconMinimum);
    }
    return outline;
}

// The chosen segment's text colour, readable on the highlight.
QPalette chosenSegmentPalette(QPalette palette)
{
    const QColor fill = palette.color(QPalette::Highlight);
    const QColor text = ColorContrast::readableOn(palette.color(QPalette::HighlightedText), fill);
    // The text is set in three roles, since base styles differ in which one they take for a label.
    // Without a colour group, setColor() sets the active, inactive and disabled groups alike.
    for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        palette.setColor(role, text);
    return palette;
}

// The desktop style outlines a field a shade darker than the window and marks
// its focus by tinting that outline, which on a light window hardly shows.
void paintFieldFocus(const QStyleOption *option, QPainter *painter)
{
    const QPalette &palette = option->palette;
    const QColor window = palette.color(QPalette::Window);
    // The darker shade stands for the outline the ring lies against: darker(140) divides the
    // brightness by 1.4, so a window at 240 gives about 171.
    const QColor ring = FocusRing::colorAgainst(palette, {palette.color(QPalette::Base), window, window.darker(140)});
    FocusRing::paint(*painter, QRectF(option->rect), 3, ring);
}

// A focused row of a list: the ring inside the row, against its fill with the
// list focused or not and against the list around it.
void paintItemFocus(const QStyleOptionFocusRect &option, QPainter *painter)
{
    const QPalette &palette = option.palette;
    // A selected row sits on the highlight, whose colour may differ between the active and
    // inactive groups. Other rows may have either of the list's alternating backgrounds or one of
    // their own.
    const QColor ring = option.state & QStyle::State_Selected
                            ? FocusRing::colorAgainst(palette, {palette.color(QPalette::Active, QPalette::Highlight),
                                                                palette.color(QPalette::Inactive, QPalette::Highlight)})
                            : FocusRing::colorAgainst(palette, {option.backgroundColor, palette.color(QPalette::Base),
                                                                palette.color(QPalette::AlternateBase)});
    FocusRing::paint(*painter, QRectF(option.rect), 4, ring);
}

} // namespace

LegibleControlStyle::LegibleControlStyle(QStyle *base) : QProxyStyle(base) {}

void LegibleControlStyle::installOnApplication()
{
    // Without this check a second call would wrap the wrapper, and each overlay would be painted
    // twice.
    if (qobject_cast<LegibleControlStyle *>(QApplication::style()))
        return;
    // The proxy takes ownership of the current style while it is constructed, before setStyle()
    // replaces it, so that style lives on as the base.
    QApplication::setStyle(new LegibleControlStyle(QApplication::style()));
}

void LegibleControlStyle::markAsSegment(QAbstractButton *button)
{
    button->setProperty(segmentProperty, true);
}

void LegibleControlStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                        const QWidget *widget) const
{
    if ((element == PE_PanelButtonCommand || element == PE_PanelButtonTool) && isChosenSegment(option, widget)) {
        // The base panel goes first and the fill is inset by one pixel, so the base's outer edge
        // stays visible around it. The label is a separate control element painted later, so the
        // fill does not cover the text.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(option->rect).adjusted(1, 1, -1, -1), 3, 3);
        painter->fillPath(shape, option->palette.color(QPalette::Highlight));
        painter->restore();
        return;
    }
    if (element == PE_FrameFocusRect && (option->state & State_Item)) {
        // Takes the place of the base's focus mark for item views. If the option is of another
        // type, drawing falls through to the base style.
        if (const auto *focus = qstyleoption_cast<const QStyleOptionFocusRect *>(option)) {
            paintItemFocus(*focus, painter);
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // Painted after the base call, so the ring lies on top of the field's own frame.
    if (element == PE_FrameLineEdit && (option->state & State_HasFocus) && (option->state & State_Enabled))
        paintFieldFocus(option, painter);
    // Only State_On is tested, so a partly ticked box gets the outline as well.
    if (element == PE_IndicatorCheckBox && !(option->state & State_On)) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(boxOutline(option->palette), 1));
        painter->setBrush(Qt::NoBrush);
        // The half-pixel inset puts the one-pixel pen on pixel centres. In a box 16 wide, the
        // sides run at 0.5 and 15.5 and fill exactly columns 0 and 15 instead of blurring over
        // two.
        painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        painter->restore();
    }
}

void LegibleControlStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                      const QWidget *widget) const
{
    if (isChosenSegment(option, widget)) {
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option); button && element == CE_PushButtonLabel) {
            // The option is const and belongs to the caller, so the changed palette goes into a
            // copy. Only the label element is redirected; the rest of the button takes the normal
            // path below.
            QStyleOptionButton chosen(*button);
            chosen.palette = chosenSegmentPalette(chosen.palette);
            QProxyStyle::drawControl(element, &chosen, painter, widget);
            return;
        }
        if (const auto *tool = qstyleoption_cast<const QStyleOptionToolButton *>(option); tool && element == CE_ToolButtonLabel) {
            QStyleOptionToolButton chosen(*tool);
            chosen.palette = chosenSegmentPalette(chosen.palette);
            QProxyStyle::drawControl(element, &chosen, painter, widget);
            return;
        }
    }
    // A main window's toolbar is drawn with lines across the window, a span
    // for each of their pixels.
    if (element == CE_ToolBar) {
        PaintInTiles::paint(*painter, option->rect, QSize(64, 64),
                            [&] { QProxyStyle::drawControl(element, option, painter, widget); });
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QIcon LegibleControlStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option, const QWidget *widget) const
{
    // These are icons that Qt's own file dialog asks for. The table is built once, on the first
    // call.
    static const QHash<int, QString> symbols{{SP_ArrowBack, QStringLiteral("arrow.left")},
                                             {SP_ArrowForward, QStringLiteral("arrow.right")},
                                             {SP_FileDialogToParent, QStringLiteral("chevron.up")},
                                             {SP_FileDialogNewFolder, QStringLiteral("folder.badge.plus")},
                                             {SP_FileDialogListView, QStringLiteral("line.3.horizontal")},
                                             {SP_FileDialogDetailedView, QStringLiteral("tablecells")}};
    if (const auto symbol = symbols.constFind(standardIcon); symbol != symbols.cend()) {
        // The nearest palette wins: the option's, then the widget's, then the application's. The
        // tint is fixed when the icon is requested.
        const QPalette palette = option ? option->palette : widget ? widget->palette() : QApplication::palette();
        const QIcon tinted = SystemSymbolIcons::tintedIcon(*symbol, palette.color(QPalette::ButtonText));
        // A symbol that yields no icon falls back to the base style's picture, so the button is
        // not left blank.
        if (!tinted.isNull())
            return tinted;
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
