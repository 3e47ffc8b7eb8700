/*
 * Builds the binder rows that hold buttons or act as one. Each function returns a new row with its
 * layout filled and the caller's callback tied to its button, or to the whole row for the Trash
 * header. No parent is passed, so the caller has to give the row one or delete it. Texts, colours
 * and icons are mostly settled while building, so a change of state or theme calls for a new row
 * rather than an update.
 */
#include "BinderRowWidgets.h"

#include "Views/Binder/BinderAppearance.h"
#include "BinderRowIconView.h"

#include "Platform/SemanticFont.h"
#include "Platform/SystemSymbolIcons.h"
#include "Utilities/Painting/ColorExtensions.h"
#include "Views/Window/SignalColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {

// Equal to the delegate's side margin plus content padding, 6 + 8, so widget rows line up with
// painted ones.
constexpr int sideInset = 14;

QHBoxLayout *rowLayout(QWidget *row, int spacing)
{
    // Made with the row as its parent, so the layout belongs to it and adopts the widgets added
    // later.
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(sideInset, 0, sideInset, 0);
    layout->setSpacing(spacing);
    return layout;
}

void setTextColor(QWidget *widget, const QColor &color)
{
    // Different widgets read different roles: BinderRowIconView takes WindowText, while buttons
    // and text fields have their own. Setting all three lets one helper serve them.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// A button drawn as its text alone, in the given colour.
QToolButton *plainButton(const QString &text, const QFont &font, const QColor &color, std::function<void()> action)
{
    // Has no parent until it is added to a row's layout; the same goes for symbolButton and label.
    auto *button = new QToolButton;
    button->setText(text);
    button->setAccessibleName(text);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(font);
    // HexArgb writes the alpha into the style sheet too; the default colour name would drop it and
    // make a translucent colour solid.
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px 2px; color: %1; }")
                              .arg(color.name(QColor::HexArgb)));
    // The button is also the connection's context, so the callback goes when the button does. It
    // must not be empty, as calling an empty std::function throws.
    QObject::connect(button, &QToolButton::clicked, button, [action = std::move(action)] { action(); });
    return button;
}

// A symbol button tinted in one colour.
QToolButton *symbolButton(const QString &symbol, const QColor &color, const QString &tooltip, std::function<void()> action)
{
    auto *button = new QToolButton;
    const QIcon icon = SystemSymbolIcons::icon(symbol);
    // The symbol is rendered and tinted once, at 12 × 12, so the button keeps this colour even if
    // the palette changes.
    button->setIcon(QIcon(ColorExtensions::tintedForChromeIcon(icon.pixmap(QSize(12, 12)), color)));
    button->setIconSize(QSize(12, 12));
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    // There is no text on the button, so the tooltip is also what a screen reader says.
    button->setAccessibleName(tooltip);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 2px; }"));
    QObject::connect(button, &QToolButton::clicked, button, [action = std::move(action)] { action(); });
    return button;
}

// A fixed colour, in the shade that reads on the list: on its palette's
// surfaces and on the pane's glass over them.
QColor onList(const QColor &color, const QPalette &listPalette)
{
    return SignalColors::readableOn(color, SignalColors::windowAndCards(listPalette) << listPalette.color(QPalette::Base));
}

QLabel *label(const QString &text, const QFont &font, const QColor &color)
{
    auto *label = new QLabel(text);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

// The Trash disclosure: the whole row is one button.
class TrashDisclosure final : public BinderRowWidget {
public:
    TrashDisclosure(const BinderListRow &row, const QPalette &listPalette, std::function<void()> onToggle)
        : BinderRowWidget(row.title), m_expanded(row.isExpanded), m_onToggle(std::move(onToggle))
    {
        // The row keeps its own copy of the action as well, for the mouse and key handlers below.
        setPressAction(m_onToggle);
        setCursor(Qt::PointingHandCursor);
        // Tab reaches the row, but a click does not take the keyboard away from where it is.
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(tr("Trash"));
        setAccessibleDescription(row.isExpanded ? tr("Expanded") : tr("Collapsed"));
        const QColor secondary = BinderAppearance::binderSecondaryTextColor(listPalette);
        auto *layout = rowLayout(this, 8);
        // Replaces the margins set by rowLayout: the extra 14 on the left keeps x 14 to 28 free
        // for the chevron, which is painted rather than laid out.
        layout->setContentsMargins(sideInset + 14, 0, sideInset, 0);
        auto *icon = new BinderRowIconView(row.iconName, row.fallbackSymbol, secondary);
        setTextColor(icon, secondary);
        layout->addWidget(icon);
        layout->addWidget(label(row.title, SemanticFont::font(SemanticFont::Role::subheadline, QFont::DemiBold),
                                BinderAppearance::binderPrimaryTextColor(listPalette)));
        // %L1 writes the number with the locale's separators, so 1234 reads (1,234) in US English.
        layout->addWidget(label(QStringLiteral("(%L1)").arg(row.noteCount),
                                SemanticFont::font(SemanticFont::Role::caption, QFont::DemiBold), secondary));
        layout->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Centred at 14 + 5 = 19, the same x as the chevron of a folder at depth 0 in the
        // delegate.
        BinderAppearance::paintDisclosureChevron(painter, QPointF(sideInset + 5, height() / 2.0), m_expanded,
                                                  BinderAppearance::binderSecondaryTextColor(palette()));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acts on release inside the row, so moving off it before letting go cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onToggle();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            m_onToggle();
        else
            QWidget::keyPressEvent(event);
    }

private:
    // Fixed when the row is built. Toggling runs the callback and does not flip it, so the chevron
    // turns when a new row replaces this one.
    bool m_expanded = false;
    std::function<void()> m_onToggle;
};

} // namespace

namespace BinderRowWidgets {

QWidget *filterBanner(std::function<void()> onClear)
{
    auto *row = new BinderRowWidget(QObject::tr("Filtered by Tag"));
    // No list palette is passed in here, so the accent comes from the new row's own palette.
    const QColor accent = row->palette().color(QPalette::Highlight);
    auto *layout = rowLayout(row, 6);
    auto *symbol = new QLabel;
    symbol->setPixmap(ColorExtensions::tintedForChromeIcon(
        SystemSymbolIcons::icon(QStringLiteral("line.3.horizontal.decrease.circle.fill")).pixmap(QSize(11, 11)), accent));
    layout->addWidget(symbol);
    layout->addWidget(label(QObject::tr("Filtered by Tag"), SemanticFont::font(SemanticFont::Role::caption, QFont::DemiBold),
                            accent));
    layout->addStretch(1);
    layout->addWidget(plainButton(QObject::tr("Clear"), SemanticFont::font(SemanticFont::Role::caption, QFont::DemiBold),
                                  accent, std::move(onClear)));
    return row;
}

QWidget *tagsHeader(bool tagsVisible, const QPalette &listPalette, std::function<void()> onToggle)
{
    auto *row = new BinderRowWidget(QObject::tr("Tags"));
    auto *layout = rowLayout(row, 4);
    layout->addWidget(label(QObject::tr("Tags"), SemanticFont::font(SemanticFont::Role::caption, QFont::Bold),
                            BinderAppearance::binderSecondaryTextColor(listPalette)));
    layout->addStretch(1);
    // The accent as it reads on the list: its thin eye drawn in a light
    // theme's bare accent read at under 3:1.
    const QColor color = tagsVisible ? onList(listPalette.color(QPalette::Highlight), listPalette)
                                     : BinderAppearance::binderSecondaryTextColor(listPalette);
    // The eye shows the present state, while the tooltip names what a click will do.
    layout->addWidget(symbolButton(tagsVisible ? QStringLiteral("eye.fill") : QStringLiteral("eye.slash"), color,
                                   tagsVisible ? QObject::tr("Hide tags from binder") : QObject::tr("Show tags in binder"),
                                   std::move(onToggle)));
    return row;
}

QWidget *trashHeader(const BinderListRow &row, const QPalette &listPalette, std::function<void()> onToggle)
{
    return new TrashDisclosure(row, listPalette, std::move(onToggle));
}

QWidget *trashedNote(const BinderListRow &row, const QPalette &listPalette, std::function<void()> onPutBack)
{
    auto *widget = new BinderRowWidget(row.title);
    auto *layout = rowLayout(widget, 8);
    const QColor label = listPalette.color(QPalette::Text);
    const QColor primary = BinderAppearance::binderPrimaryTextColor(listPalette);
    auto *icon = new BinderRowIconView(row.iconName, row.fallbackSymbol, row.titleColor.isValid() ? row.titleColor : label);
    // The icon widget draws symbols and emoji in its palette's window text, so this sets their
    // colour; the tint passed above is for text icons.
    setTextColor(icon, primary);
    layout->addWidget(icon);
    // The local colour named label hides the function, hence the ::.
    auto *title = ::label(row.title, widget->font(), primary);
    title->setMinimumWidth(0);
    // An Ignored width lets a long title be cut short instead of pushing the button out of the
    // row; the stretch of 1 gives it all the spare room.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(title, 1);
    QToolButton *putBack = plainButton(QObject::tr("Put Back"), SemanticFont::font(SemanticFont::Role::caption, QFont::DemiBold),
                                       onList(BinderAppearance::binderTint(), listPalette), std::move(onPutBack));
    // Replaces the plain text set by plainButton, so that a screen reader can tell one note's
    // button from the next.
    putBack->setAccessibleName(QObject::tr("Put Back %1").arg(row.title));
    layout->addWidget(putBack);
    return widget;
}

QWidget *emptyTrashButton(const QPalette &listPalette, std::function<void()> onEmpty)
{
    auto *row = new BinderRowWidget(QObject::tr("Empty Trash…"));
    auto *layout = rowLayout(row, 0);
    // The top margin of 4 lowers the button a little: in a row 30 high its centre moves from 15 to
    // 17.
    layout->setContentsMargins(sideInset, 4, sideInset, 0);
    QColor red = SignalColors::red();
    // The alpha is set before onList, so the readable shade is worked out from the translucent
    // red.
    red.setAlphaF(0.9f);
    layout->addWidget(plainButton(QObject::tr("Empty Trash…"), SemanticFont::font(SemanticFont::Role::caption, QFont::DemiBold),
                                  onList(red, listPalette), std::move(onEmpty)));
    layout->addStretch(1);
    return row;
}

} // namespace BinderRowWidgets
