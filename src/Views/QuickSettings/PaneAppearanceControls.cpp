/*
 * Carries user input from the controls to the bindings, and binding values back to the controls.
 * Each handler writes its binding and then emits edited; changes to the background from the well,
 * the swatches and the opacity slider all pass through writeBackground. The handlers leave the
 * percent labels and enabled states alone, since only refresh sets those. The constructor does not
 * read the bindings for display either, so the owner has to call refresh before the controls show
 * real values, and again after a change. While refresh runs it blocks the signals of the switch
 * and the sliders, so showing a value does not write it back.
 */
#include "PaneAppearanceControls.h"

#include "QuickSettingsDisplay.h"
#include "QuickSettingsSwitch.h"

#include "Platform/MainThread.h"
#include "Platform/SemanticFont.h"
#include "Utilities/Painting/ColorExtensions.h"
#include "Views/Settings/SettingsColorWell.h"
#include "Views/Window/Inspector/InspectorCards.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

using namespace QuickSettingsDisplay;
using InspectorCards::Tone;

namespace {

// A 16-point circle of one quick background colour.
class SwatchButton final : public QAbstractButton {
public:
    SwatchButton(const QColor &color, const QString &name, QWidget *parent) : QAbstractButton(parent), m_color(color)
    {
        setObjectName(QStringLiteral("backgroundSwatch"));
        // The circle spans 1 to 17, and its 1-point outline reaches half a point further, so the
        // spare point on each side keeps the edge from being cut off.
        setFixedSize(18, 18);
        setToolTip(name);
        setAccessibleName(name);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // QAbstractButton paints nothing itself, so the disabled look has to be made here.
        // Disabling the swatch row disables its buttons too, which is how this state arises when
        // glass is on.
        if (!isEnabled())
            painter.setOpacity(0.45);
        QPainterPath circle;
        circle.addEllipse(QRectF(1, 1, 16, 16));
        painter.fillPath(circle, m_color);
        painter.strokePath(circle, QPen(QColor::fromRgbF(1, 1, 1, 0.22f), 1));
    }

private:
    QColor m_color;
};

// QSlider holds whole numbers, so the value is cut into 1000 steps. sliderPosition and sliderValue
// convert to and from them without being told the range, so this range and those functions must
// agree.
QSlider *unitSlider(const QString &name, QWidget *parent)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, 1000);
    slider->setAccessibleName(name);
    slider->setToolTip(name);
    return slider;
}

// The returned layout has no owner yet: the caller must add it to another layout or set it on a
// widget. That step also gives the new label its parent.
QHBoxLayout *labelledRow(const QString &text, QWidget *trailing, QLabel **labelOut = nullptr)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    QLabel *label = InspectorCards::label(text, SemanticFont::Role::callout);
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(trailing);
    if (labelOut)
        *labelOut = label;
    return row;
}

// Starts empty; refresh fills in the text.
QLabel *percentLabel(QWidget *parent)
{
    QLabel *label = InspectorCards::label(QString(), SemanticFont::Role::callout, Tone::secondary, QFont::Normal, parent);
    label->setObjectName(QStringLiteral("percent"));
    return label;
}

} // namespace

PaneAppearanceControls::PaneAppearanceControls(Bindings bindings, QList<CodableRGBAColor> swatches, QWidget *parent)
    : QWidget(parent), m_bindings(std::move(bindings)), m_swatchColors(std::move(swatches))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_title = InspectorCards::label(QString(), SemanticFont::Role::caption, Tone::secondary, QFont::DemiBold, this);
    column->addWidget(m_title);

    m_glass = new QuickSettingsSwitch(tr("Quill Glass"), this);
    column->addWidget(m_glass);
    // The binding is set before edited goes out, so a listener that reads the binding or calls
    // refresh in response sees the new value. The other handlers keep the same order.
    connect(m_glass, &QuickSettingsSwitch::toggled, this, [this](bool on) {
        assertMainThread();
        m_bindings.quillEnabled.set(on);
        emit edited();
    });

    auto *strengthGroup = new QVBoxLayout;
    strengthGroup->setSpacing(6);
    m_strengthPercent = percentLabel(this);
    strengthGroup->addLayout(labelledRow(tr("Glass Strength"), m_strengthPercent));
    m_strength = unitSlider(tr("Glass Strength"), this);
    strengthGroup->addWidget(m_strength);
    column->addLayout(strengthGroup);
    // valueChanged also fires during a drag, so the binding is written at each step and not only
    // on release. It fires for setValue too, which is why refresh has to block it.
    connect(m_strength, &QSlider::valueChanged, this, [this](int position) {
        assertMainThread();
        m_bindings.quillStrength.set(sliderValue(position));
        emit edited();
    });

    auto *backgroundGroup = new QVBoxLayout;
    backgroundGroup->setSpacing(8);
    m_backgroundWell = new SettingsColorWell(this);
    m_backgroundWell->setFixedSize(38, 24);
    m_backgroundWell->setAccessibleName(tr("Background"));
    m_backgroundWell->setToolTip(tr("Background"));
    backgroundGroup->addLayout(labelledRow(tr("Background"), m_backgroundWell));
    // A pick that storedColor cannot turn into a stored colour is dropped, with no write and no
    // edited signal. Otherwise the whole colour is replaced, alpha included, unlike a click on a
    // swatch.
    connect(m_backgroundWell, &SettingsColorWell::colorPicked, this, [this](const QColor &picked) {
        if (const std::optional<CodableRGBAColor> stored = storedColor(picked))
            writeBackground(*stored);
    });

    m_swatchRow = new QWidget(this);
    m_swatchRow->setAccessibleName(tr("Background Swatches"));
    auto *swatchLayout = new QHBoxLayout(m_swatchRow);
    swatchLayout->setContentsMargins(0, 0, 0, 0);
    // Each button has an empty point around its circle, so a spacing of 6 plus 1 on either side
    // gives a gap of 8 between the circles.
    swatchLayout->setSpacing(8 - 2);
    for (qsizetype position = 0; position < m_swatchColors.size(); ++position) {
        const CodableRGBAColor swatch = m_swatchColors.at(position);
        // The name is looked up by position alone, so the colours must arrive in the order
        // swatchToolTip expects; a reordered list would give them the wrong names.
        auto *button = new SwatchButton(displayColor(swatch), swatchToolTip(position), m_swatchRow);
        swatchLayout->addWidget(button);
        m_swatches.append(button);
        // The background is read at the click, not when the button is built, so the latest opacity
        // is kept. With a stored alpha of 0.4, a swatch of (0, 0, 0, 1) writes (0, 0, 0, 0.4).
        connect(button, &QAbstractButton::clicked, this, [this, swatch] {
            // The swatch's own opacity is not used: the background keeps its own.
            CodableRGBAColor color = m_bindings.backgroundColor.get();
            color.red = swatch.red;
            color.green = swatch.green;
            color.blue = swatch.blue;
            writeBackground(color);
        });
    }
    swatchLayout->addStretch(1);
    backgroundGroup->addWidget(m_swatchRow);

    auto *opacityGroup = new QVBoxLayout;
    opacityGroup->setSpacing(6);
    m_opacityPercent = percentLabel(this);
    opacityGroup->addLayout(labelledRow(tr("Background Opacity"), m_opacityPercent));
    m_opacity = unitSlider(tr("Background Opacity"), this);
    opacityGroup->addWidget(m_opacity);
    backgroundGroup->addLayout(opacityGroup);
    // Reads the current colour first so that only its alpha changes.
    connect(m_opacity, &QSlider::valueChanged, this, [this](int position) {
        CodableRGBAColor color = m_bindings.backgroundColor.get();
        color.alpha = sliderValue(position);
        writeBackground(color);
    });

    // The row is built only when a cursor binding exists; otherwise both cursor pointers stay
    // null, and refresh relies on that.
    if (m_bindings.cursorColor) {
        m_cursorRow = new QWidget(this);
        m_cursorWell = new SettingsColorWell(m_cursorRow);
        m_cursorWell->setFixedSize(38, 24);
        m_cursorWell->setAccessibleName(tr("Cursor Color"));
        m_cursorWell->setToolTip(tr("Cursor Color"));
        m_cursorRow->setLayout(labelledRow(tr("Cursor Color"), m_cursorWell));
        backgroundGroup->addWidget(m_cursorRow);
        connect(m_cursorWell, &SettingsColorWell::colorPicked, this, [this](const QColor &picked) {
            assertMainThread();
            // An invalid colour leaves the binding untouched and emits nothing.
            if (!picked.isValid())
                return;
            m_bindings.cursorColor->set(ColorExtensions::inRgbSpace(picked));
            emit edited();
        });
    }
    column->addLayout(backgroundGroup);
}

// Positions outside 0 to 4 all get the last name, so a seventh swatch would also be called "Cool
// Blue".
QString PaneAppearanceControls::swatchToolTip(qsizetype position)
{
    switch (position) {
    case 0:
        return tr("Black");
    case 1:
        return tr("White");
    case 2:
        return tr("Neutral Gray");
    case 3:
        return tr("Warm Tan");
    case 4:
        return tr("Amber");
    default:
        return tr("Cool Blue");
    }
}

// Emits edited even when the colour equals the stored one, as nothing is compared here.
void PaneAppearanceControls::writeBackground(const CodableRGBAColor &color)
{
    assertMainThread();
    m_bindings.backgroundColor.set(color);
    emit edited();
}

// Copies the bound values into the controls and emits no edited signal, so it can be called in
// answer to edited without starting a loop.
void PaneAppearanceControls::refresh(const QString &title, bool showCursorRow)
{
    assertMainThread();
    m_title->setText(title);
    const bool glass = m_bindings.quillEnabled.get();
    const double strength = m_bindings.quillStrength.get();
    const CodableRGBAColor background = m_bindings.backgroundColor.get();

    // The blockers last until the function returns. Without them setChecked and setValue would run
    // the handlers above, and a plain refresh would count as a user's edit.
    const QSignalBlocker glassBlocker(m_glass);
    m_glass->setChecked(glass);
    const QSignalBlocker strengthBlocker(m_strength);
    m_strength->setValue(sliderPosition(strength));
    m_strength->setEnabled(glass);
    m_strengthPercent->setText(percentText(strength));

    m_backgroundWell->setColor(displayColor(background));
    m_backgroundWell->setEnabled(!glass);
    m_swatchRow->setEnabled(!glass);
    // Unblocked, the slider would also write back an alpha rounded to its own steps.
    const QSignalBlocker opacityBlocker(m_opacity);
    m_opacity->setValue(sliderPosition(background.alpha));
    m_opacity->setEnabled(!glass);
    // Taken from the stored alpha, not from the slider, so the slider's rounding does not enter
    // the text.
    m_opacityPercent->setText(percentText(background.alpha));

    // A cursor row implies a cursor binding, so the dereference below has a value. A hidden row
    // keeps its old colour until a refresh shows it again.
    if (m_cursorRow) {
        m_cursorRow->setVisible(showCursorRow);
        if (showCursorRow)
            m_cursorWell->setColor(m_bindings.cursorColor->get());
    }
}
