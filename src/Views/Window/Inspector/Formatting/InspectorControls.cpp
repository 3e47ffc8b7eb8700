/*
 * Builds the rows, badges and painted buttons of the inspector's formatting cards, with the number
 * formatting and parsing they share. A press or a committed draft becomes a signal carrying the
 * requested state, and the display moves when the owner answers through setValue or setChecked.
 * Stepper requests are clamped to the row's range first, while values handed in for display are
 * shown unclamped. The editable row also works on a draft string that belongs to its creator, and
 * rewrites it after a commit, a preset or a change of the value.
 */
#include "InspectorControls.h"

#include "Views/Editor/Formatting/EditorColorPanelController.h"
#include "Views/Window/Inspector/InspectorCards.h"

#include "Utilities/Text/LabelText.h"
#include "Platform/SemanticFont.h"
#include "Platform/SystemSymbolIcons.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <cmath>
#include <limits>

namespace InspectorControls {

namespace {

// Integers of this size and above no longer convert safely.
constexpr double integerLimit = 9.0e18;

QFont digitsFont(SemanticFont::Role role)
{
    // Fixed-pitch digits keep a column of values from jittering as they change.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Just the point size comes from the role, so the digits match the size of the title beside
    // them while the family stays fixed-pitch.
    font.setPointSizeF(SemanticFont::font(role).pointSizeF());
    return font;
}

// The visible text is a bare sign, so the accessible name and the tooltip have to say what the
// button steps.
QAbstractButton *stepButton(const QString &text, const QString &accessibleName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    button->setAutoRaise(true);
    button->setFixedSize(20, 20);
    return button;
}

// fillPath does not use the painter's pen, so the shape gets no outline whatever pen is set.
void roundedFill(QPainter &painter, const QRectF &rect, double radius, const QColor &color)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    painter.fillPath(shape, color);
}

// The opacity replaces the alpha of the palette colour; it is not multiplied with it.
QColor primaryAt(const QPalette &palette, double opacity)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(float(opacity));
    return color;
}

} // namespace

// Whole sizes lose their decimal and others are rounded to one: 12.0 gives "12", 12.5 gives "12.5"
// and 12.04 gives "12.0".
QString fontSizeString(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("—");
    // The limit lies just under the largest qint64, about 9.22e18, so a value that passes can be
    // cast. A larger whole number takes the one-decimal path instead.
    if (value == std::floor(value) && std::abs(value) < integerLimit)
        return QString::number(qint64(value));
    return oneDecimalString(value);
}

QString wholeNumberString(double value, const QString &unit)
{
    if (!std::isfinite(value))
        return QStringLiteral("—");
    if (std::abs(value) >= integerLimit)
        return oneDecimalString(value) + unit;
    // The cast drops the fraction before printing, so -2.7 gives "-2" and -0.5 gives "0" without a
    // sign.
    return QString::number(qint64(value)) + unit;
}

QString oneDecimalString(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("—");
    return QString::asprintf("%.1f", value);
}

// Infinities end up at a bound, but NaN passes through, because each comparison with it is false;
// callers that can meet NaN test for it themselves. The upper bound is applied last and wins if
// the bounds are ever reversed.
double clamp(double value, double lower, double upper)
{
    return std::min(std::max(value, lower), upper);
}

// Dropped characters do not end the number: "12 pt" reads as 12, and "-8" as 8 because the sign is
// not kept. "1.2.3" keeps both stops and fails to parse, as does a draft with no digits. In a row
// from 8 to 96, "500" gives 96.
std::optional<double> parseEditableStepperDraft(const QString &draft, double lower, double upper)
{
    QString kept;
    for (const QChar character : draft) {
        if (character.isNumber() || character == QLatin1Char('.'))
            kept.append(character);
    }
    bool ok = false;
    const double number = QLocale::c().toDouble(kept, &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return clamp(number, lower, upper);
}

QLabel *rowLabel(const QString &title)
{
    QLabel *label = InspectorCards::label(title, SemanticFont::Role::caption2, InspectorCards::Tone::secondary, QFont::DemiBold);
    label->setObjectName(QStringLiteral("rowLabel"));
    return label;
}

// The layout is installed on the host, which then owns it, so the host must not have a layout yet.
QHBoxLayout *controlRow(QWidget *host, int spacing)
{
    auto *layout = new QHBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return layout;
}

namespace {

class MixedBadge final : public QLabel {
public:
    MixedBadge()
    {
        setTextFormat(Qt::PlainText);
        setText(QStringLiteral("Mixed"));
        setObjectName(QStringLiteral("mixedValueBadge"));
        setFont(SemanticFont::font(SemanticFont::Role::caption2));
        InspectorCards::setTone(this, InspectorCards::Tone::secondary);
        setContentsMargins(6, 2, 6, 2);
        // A fixed policy keeps the capsule at the size of its text when the surrounding layout has
        // room to spare.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The capsule goes under the text, so it is painted before the base class draws. The
        // painter must be ended first, because QLabel opens its own on the same widget and two
        // cannot be active there at once.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the smoothed edge inside the widget, and a radius of half the
        // height makes the ends round: a badge 20 high gets a shape 19 high with radius 9.5.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The two factors multiply to an alpha of about 0.087.
        roundedFill(painter, shape, shape.height() / 2, primaryAt(palette(), 0.62 * 0.14));
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

// The badge has no parent yet, so the caller owns it until it is placed in a layout or given one.
QWidget *mixedValueBadge()
{
    return new MixedBadge;
}

QLabel *mixedValuesLine()
{
    QLabel *line = InspectorCards::label(QStringLiteral("Mixed values"), SemanticFont::Role::caption2, InspectorCards::Tone::secondary);
    line->setObjectName(QStringLiteral("mixedValues"));
    return line;
}

QAbstractButton *textButton(const QString &title)
{
    auto *button = new QToolButton;
    button->setText(LabelText::literal(title));
    button->setAccessibleName(title);
    button->setAutoRaise(true);
    button->setFont(SemanticFont::font(SemanticFont::Role::caption));
    return button;
}

void presentColorPanel(QObject *owner, const QColor &startingColor, std::function<void(const QColor &)> onChange)
{
    EditorColorPanelController::shared().presentForColorWell(owner, startingColor, std::move(onChange));
}

TileButton::TileButton(const QString &title, const QString &symbolName, QSize size, QWidget *parent)
    : QAbstractButton(parent), m_symbolName(symbolName), m_size(size)
{
    setText(title);
    // A symbol tile has no title to announce, so the symbol's name stands in. The tooltip copies
    // the accessible name and therefore has to be set after it.
    setAccessibleName(title.isEmpty() ? symbolName : title);
    setToolTip(accessibleName());
    setFont(SemanticFont::font(SemanticFont::Role::caption, QFont::DemiBold));
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
}

void TileButton::setMarked(bool marked)
{
    // Setting the same mark again costs nothing; only a change schedules a repaint.
    if (m_marked == marked)
        return;
    m_marked = marked;
    update();
}

void TileButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    roundedFill(painter, QRectF(rect()), 6,
                m_marked ? primaryAt(palette(), 0.16) : InspectorCards::paneOverlay(palette(), 0.06));
    // A symbol in the same ink as a title: the theme's own drawing is dark,
    // and vanishes on a dark card.
    const QColor ink = palette().color(QPalette::WindowText);
    // A symbol takes precedence, and a title set with it is not painted. The symbol is at most 16
    // wide and leaves 3 above and below: a tile 24 high gives min(16, 18) = 16, one 20 high gives
    // 14.
    if (!m_symbolName.isEmpty()) {
        const int side = std::min(16, height() - 6);
        painter.drawPixmap(QRect((width() - side) / 2, (height() - side) / 2, side, side),
                           SystemSymbolIcons::tintedPixmap(m_symbolName, QSize(side, side), devicePixelRatioF(), ink));
        return;
    }
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

TileButton *formatMiniButton(const QString &title)
{
    return new TileButton(title, QString(), QSize(28, 24));
}

ColorWellButton::ColorWellButton(const QString &accessibleName, QWidget *parent) : QAbstractButton(parent)
{
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setFixedSize(26, 22);
    setCursor(Qt::PointingHandCursor);
}

// The fill is stored even when just the outline is drawn, so fill() still reports the last colour
// given.
void ColorWellButton::setFill(const QColor &fill, bool outlineOnly)
{
    if (m_fill == fill && m_outlineOnly == outlineOnly)
        return;
    m_fill = fill;
    m_outlineOnly = outlineOnly;
    update();
}

void ColorWellButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A pen 1 wide is centred on its path, so the half-pixel inset keeps the whole stroke inside
    // the widget: the 26 × 22 well gets a 25 × 21 shape.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    if (!m_outlineOnly)
        painter.fillPath(shape, m_fill);
    // White at 18 % on a dark pane; the pane overlay keeps it visible on a light one.
    painter.setPen(QPen(InspectorCards::paneOverlay(palette(), 0.18), 1));
    painter.drawPath(shape);
}

StepperRow::StepperRow(const QString &title, double lower, double upper, double step,
                       std::function<QString(double)> formatter, QWidget *parent)
    : QWidget(parent), m_lower(lower), m_upper(upper), m_step(step), m_formatter(std::move(formatter))
{
    setObjectName(QStringLiteral("stepperRow:") + title);
    setAccessibleName(title);
    QHBoxLayout *layout = controlRow(this);
    // controlRow aligns its contents to the left, which would hold the layout at its preferred
    // width. Dropping the horizontal part lets it fill the row, so the stretch can push the value
    // and buttons to the trailing edge.
    layout->setAlignment(Qt::AlignVCenter);
    layout->addWidget(InspectorCards::label(title, SemanticFont::Role::caption, InspectorCards::Tone::secondary));
    // The stretch can shrink to nothing in a narrow pane; the fixed spacing still keeps the title
    // and the value apart.
    layout->addStretch(1);
    layout->addSpacing(8);
    m_valueLabel = InspectorCards::label(QString(), SemanticFont::Role::caption, InspectorCards::Tone::primary);
    m_valueLabel->setFont(digitsFont(SemanticFont::Role::caption));
    m_valueLabel->setObjectName(QStringLiteral("stepperValue"));
    m_valueLabel->setMinimumWidth(56);
    m_valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_valueLabel);
    m_down = stepButton(QStringLiteral("−"), tr("Decrease %1").arg(title), this);
    m_up = stepButton(QStringLiteral("+"), tr("Increase %1").arg(title), this);
    layout->addWidget(m_down);
    layout->addWidget(m_up);
    // A press leaves m_value alone, so two presses before the owner calls setValue ask for the
    // same number. With a range of 60 to 2400 and a step of 4, a shown 62 asks for 60 on the way
    // down, and a shown 3000 asks for 2400.
    connect(m_down, &QAbstractButton::clicked, this, [this] { emit valueRequested(clamp(m_value - m_step, m_lower, m_upper)); });
    connect(m_up, &QAbstractButton::clicked, this, [this] { emit valueRequested(clamp(m_value + m_step, m_lower, m_upper)); });
    // Gives the label and buttons a defined state before the first real value. It uses all three
    // widgets, so it must stay after their creation.
    setValue(0);
}

// Emits nothing, so showing a snapshot cannot set off another request. The formatter is called for
// each value, starting with the constructor's 0, and so must hold a callable function.
void StepperRow::setValue(double value)
{
    m_value = value;
    m_valueLabel->setText(m_formatter(value));
    updateButtons();
}

QString StepperRow::valueText() const
{
    return m_valueLabel->text();
}

void StepperRow::updateButtons()
{
    // A value that is not finite has nowhere to step from.
    const bool finite = std::isfinite(m_value);
    // A value beyond one bound can still step back towards the range: above the upper bound "+" is
    // off and "−" stays on.
    m_down->setEnabled(finite && m_value > m_lower);
    m_up->setEnabled(finite && m_value < m_upper);
}

ToggleRow::ToggleRow(const QString &title, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("toggleRow:") + title);
    QHBoxLayout *layout = controlRow(this);
    m_box = new QCheckBox(LabelText::literal(title), this);
    m_box->setAccessibleName(title);
    m_box->setFont(SemanticFont::font(SemanticFont::Role::caption));
    layout->addWidget(m_box);
    // Clicking an unchecked box turns it on, the handler turns it off again and reports true, and
    // the box shows on once the owner calls setChecked(true).
    connect(m_box, &QCheckBox::toggled, this, [this](bool checked) {
        // The switch shows the editor's state, not the click, until a snapshot says otherwise.
        const QSignalBlocker blocker(m_box);
        // Unblocked, this would fire toggled again and re-enter the handler. It must come before
        // the emit: a listener may call setChecked at once, and restoring afterwards would undo
        // its answer.
        m_box->setChecked(!checked);
        emit toggledByUser(checked);
    });
}

void ToggleRow::setChecked(bool checked)
{
    // Without the blocker a change made here would run the click handler, which would reverse it
    // and report it as the user's.
    const QSignalBlocker blocker(m_box);
    m_box->setChecked(checked);
}

bool ToggleRow::isChecked() const
{
    return m_box->isChecked();
}

// The draft pointer is dereferenced already during construction and on later edits, so it must not
// be null and must outlive the row.
EditableStepperRow::EditableStepperRow(const QString &title, QString *draft, double lower, double upper, double step,
                                       const QList<double> &presets, QWidget *parent)
    : QWidget(parent), m_draft(draft), m_lower(lower), m_upper(upper), m_step(step)
{
    setObjectName(QStringLiteral("editableStepperRow:") + title);
    setAccessibleName(title);
    QHBoxLayout *layout = controlRow(this);
    layout->setAlignment(Qt::AlignVCenter);
    layout->addWidget(InspectorCards::label(title, SemanticFont::Role::caption, InspectorCards::Tone::secondary));
    layout->addStretch(1);
    layout->addSpacing(8);

    m_field = new QLineEdit(this);
    m_field->setAccessibleName(title);
    m_field->setFixedWidth(46);
    m_field->setFont(digitsFont(SemanticFont::Role::caption));
    m_field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_field);
    // textEdited fires for typing but not for setText, so showDraft does not write back into the
    // draft.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) { *m_draft = text; });
    connect(m_field, &QLineEdit::returnPressed, this, &EditableStepperRow::commitDraft);

    m_presets = new QToolButton(this);
    m_presets->setAccessibleName(tr("%1 Presets").arg(title));
    m_presets->setToolTip(m_presets->accessibleName());
    tintPresetsSymbol();
    m_presets->setIconSize(QSize(10, 10));
    m_presets->setAutoRaise(true);
    m_presets->setPopupMode(QToolButton::InstantPopup);
    m_presets->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto *menu = new QMenu(m_presets);
    for (double preset : presets) {
        // Rewriting the draft discards half-typed text even when the preset equals the present
        // value, a case in which setValue would see no change.
        menu->addAction(fontSizeString(preset), this, [this, preset] {
            request(clamp(preset, m_lower, m_upper));
            rewriteDraftFromValue();
        });
    }
    m_presets->setMenu(menu);
    layout->addWidget(m_presets);

    m_down = stepButton(QStringLiteral("−"), tr("Decrease %1").arg(title), this);
    m_up = stepButton(QStringLiteral("+"), tr("Increase %1").arg(title), this);
    layout->addWidget(m_down);
    layout->addWidget(m_up);
    // Until a value has been set, stepping starts from 0 and the clamp lifts it into the range: in
    // a row from 8 to 96, either button asks for 8 when the step is 1. The draft is left for
    // setValue to rewrite.
    connect(m_down, &QAbstractButton::clicked, this, [this] { request(clamp(m_value.value_or(0) - m_step, m_lower, m_upper)); });
    connect(m_up, &QAbstractButton::clicked, this, [this] { request(clamp(m_value.value_or(0) + m_step, m_lower, m_upper)); });
    showDraft();
}

void EditableStepperRow::tintPresetsSymbol()
{
    m_presets->setIcon(SystemSymbolIcons::tintedIcon(QStringLiteral("chevron.down"), palette().color(QPalette::ButtonText)));
}

void EditableStepperRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The icon is tinted once with a given colour, so a new palette needs a new icon. The null
    // test covers a palette change that arrives before the button exists.
    if (event->type() == QEvent::PaletteChange && m_presets)
        tintPresetsSymbol();
}

void EditableStepperRow::setValue(double value)
{
    // The first value never counts as a change, so a draft kept from an earlier row survives. With
    // 12 shown and "14" half typed, another 12 leaves the text alone, while 13 replaces it. NaN
    // differs from itself, hence the extra test; without it, repeated NaN would rewrite the draft
    // each time.
    const bool changed = m_value && *m_value != value && !(std::isnan(*m_value) && std::isnan(value));
    m_value = value;
    const bool finite = std::isfinite(value);
    m_down->setEnabled(finite && value > m_lower);
    m_up->setEnabled(finite && value < m_upper);
    if (changed)
        rewriteDraftFromValue();
}

void EditableStepperRow::showDraft()
{
    // setText moves the cursor to the end and drops the selection and undo history, so it is
    // skipped when the text already matches.
    if (m_field->text() != *m_draft)
        m_field->setText(*m_draft);
}

void EditableStepperRow::commitDraft()
{
    *m_draft = m_field->text();
    if (const std::optional<double> parsed = parseEditableStepperDraft(*m_draft, m_lower, m_upper))
        request(*parsed);
    // Runs after the request, so a listener that answers at once has already updated m_value.
    // Otherwise the old value shows until setValue brings a new one. Text with no number in it
    // requests nothing and is replaced here.
    rewriteDraftFromValue();
}

void EditableStepperRow::request(double value)
{
    emit valueRequested(value);
}

// The draft is rounded for display, but m_value keeps its precision: 10.26 shows as "10.3", and a
// step of 1 up asks for 11.26.
void EditableStepperRow::rewriteDraftFromValue()
{
    *m_draft = fontSizeString(m_value.value_or(0));
    showDraft();
}

} // namespace InspectorControls
