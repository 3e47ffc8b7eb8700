/*
 * Builds the quick-settings card and turns its controls into edits of one Values struct. User
 * changes go through edit(), which stores them, redraws the controls and emits valuesEdited;
 * setValues() brings in the owner's values without emitting. Both end in refresh(), which sets the
 * controls under the m_refreshing flag so that their signals are not taken for user edits. The
 * shield strength bypasses this path and goes straight to the scene storage.
 */
#include "WindowLocalEditorQuickSettingsOverlay.h"

#include "Platform/UserInteraction.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Sliders work in whole percent; the handlers divide by 100 and percent() converts back.
QSlider *makeSlider(const QString &name, QWidget *parent)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, 100);
    slider->setAccessibleName(name);
    slider->setToolTip(name);
    return slider;
}

QCheckBox *makeCheckBox(const QString &title, QWidget *parent)
{
    auto *box = new QCheckBox(title, parent);
    box->setAccessibleName(title);
    return box;
}

// 0.92 gives 92 and 1.7 is clamped to 100. NaN and infinities give 0, because clamping and
// rounding a NaN would yield no usable number.
int percent(double value)
{
    return std::isfinite(value) ? int(std::lround(std::clamp(value, 0.0, 1.0) * 100)) : 0;
}

} // namespace

WindowLocalEditorQuickSettingsOverlay::WindowLocalEditorQuickSettingsOverlay(const SceneStorage &scene, QWidget *parent)
    : QWidget(parent), m_scene(scene)
{
    setAccessibleName(tr("Editor Quick Settings"));
    hide();
    // The parent must not be null: its resizes are watched from here on, and its rectangle gives
    // the first size.
    parent->installEventFilter(this);
    setGeometry(parent->rect());

    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("quickSettingsCard"));
    m_card->setAutoFillBackground(true);
    m_card->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    auto *title = new QLabel(tr("Quick Settings"), m_card);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    column->addWidget(title);

    m_presetRow = new QHBoxLayout;
    m_presetRow->setSpacing(6);
    column->addLayout(m_presetRow);

    m_glass = makeCheckBox(tr("Glass"), m_card);
    column->addWidget(m_glass);
    m_strength = makeSlider(tr("Glass strength"), m_card);
    column->addWidget(m_strength);
    // toggled and valueChanged also fire when code sets the control, which is why edit() has to
    // ignore calls made during a refresh.
    connect(m_glass, &QCheckBox::toggled, this, [this](bool on) { edit([on](Values &v) { v.quillEnabled = on; }); });
    connect(m_strength, &QSlider::valueChanged, this,
            [this](int value) { edit([value](Values &v) { v.quillStrength = value / 100.0; }); });

    auto *colors = new QHBoxLayout;
    auto *background = new QPushButton(tr("Background Color…"), m_card);
    background->setAccessibleName(background->text());
    auto *typing = new QPushButton(tr("Typing Color…"), m_card);
    typing->setAccessibleName(typing->text());
    colors->addWidget(background);
    colors->addWidget(typing);
    column->addLayout(colors);
    connect(background, &QPushButton::clicked, this, [this] {
        const CodableRGBAColor &c = m_values.backgroundColor;
        chooseColor(tr("Background Color"), QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha)),
                    [](Values &v, const QColor &color) { v.backgroundColor = CodableRGBAColor::fromColor(color); });
    });
    connect(typing, &QPushButton::clicked, this, [this] {
        chooseColor(tr("Typing Color"), m_values.cursorColor,
                    [](Values &v, const QColor &color) { v.cursorColor = color.toRgb(); });
    });

    m_shield = makeCheckBox(tr("Shield"), m_card);
    column->addWidget(m_shield);
    m_shieldStrength = makeSlider(tr("Shield strength"), m_card);
    column->addWidget(m_shieldStrength);
    m_lock = makeCheckBox(tr("Lock"), m_card);
    column->addWidget(m_lock);
    connect(m_shield, &QCheckBox::toggled, this, [this](bool on) { edit([on](Values &v) { v.shieldEnabled = on; }); });
    connect(m_lock, &QCheckBox::toggled, this, [this](bool on) { edit([on](Values &v) { v.paneLocked = on; }); });
    // Not part of Values, so no valuesEdited follows. The flag is tested here because edit(),
    // which tests it for the others, is not involved.
    connect(m_shieldStrength, &QSlider::valueChanged, this, [this](int value) {
        if (!m_refreshing)
            m_scene.setDouble(shieldStrengthKey, value / 100.0);
    });
    refresh();
}

// Full strength until this scene has stored a value of its own.
double WindowLocalEditorQuickSettingsOverlay::shieldStrength() const
{
    return m_scene.doubleValue(shieldStrengthKey, 1.0);
}

// Preset buttons are rebuilt only when the collection differs; otherwise refresh() just updates
// the existing ones.
void WindowLocalEditorQuickSettingsOverlay::setValues(const Values &values)
{
    if (m_values == values)
        return;
    // Must be compared before m_values is overwritten on the next line.
    const bool presetsChanged = m_values.presetCollection != values.presetCollection;
    m_values = values;
    if (presetsChanged) {
        // takeAt() hands over the layout item but deletes nothing, so both the button and its item
        // are deleted here.
        while (QLayoutItem *item = m_presetRow->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (qsizetype index = 0; index < m_values.presetCollection.presets.size(); ++index) {
            auto *button = new QPushButton(m_values.presetCollection.presets.at(index).name, m_card);
            button->setAccessibleName(button->text());
            button->setCheckable(true);
            // The index is captured by value and stays right because a changed collection from the
            // owner rebuilds the row.
            connect(button, &QPushButton::clicked, this, [this, index] { applyPreset(index); });
            m_presetRow->addWidget(button);
        }
    }
    refresh();
}

// Works on its own copy. With three presets, index 3 returns the values as they came, and edit()
// then finds no difference and emits nothing.
WindowLocalEditorQuickSettingsOverlay::Values WindowLocalEditorQuickSettingsOverlay::applyingPreset(Values values,
                                                                                                  qsizetype index)
{
    if (index < 0 || index >= values.presetCollection.presets.size())
        return values;
    const PaneAppearancePreset &preset = values.presetCollection.presets.at(index);
    values.presetCollection.activeIndex = index;
    values.quillEnabled = preset.quillGlassEnabled;
    values.quillStrength = preset.quillStrength;
    values.backgroundColor = preset.backgroundColor;
    return values;
}

void WindowLocalEditorQuickSettingsOverlay::applyPreset(qsizetype index)
{
    edit([index](Values &values) { values = applyingPreset(values, index); });
}

// The change is made on a copy so that an edit without effect can be dropped. m_values is stored
// before the signal goes out, so an owner that answers with setValues() and the same values
// returns at its equality test instead of looping.
void WindowLocalEditorQuickSettingsOverlay::edit(const std::function<void(Values &)> &change)
{
    if (m_refreshing)
        return;
    Values edited = m_values;
    change(edited);
    if (edited == m_values)
        return;
    m_values = edited;
    refresh();
    emit valuesEdited(m_values);
}

// A cancelled choice gives no colour and changes nothing. Capturing by reference is sound since
// edit() runs the change before it returns.
void WindowLocalEditorQuickSettingsOverlay::chooseColor(const QString &title, const QColor &initial,
                                                        const std::function<void(Values &, const QColor &)> &store)
{
    const std::optional<QColor> chosen = UserInteraction::current().chooseColor(initial, title);
    if (chosen)
        edit([&](Values &values) { store(values, *chosen); });
}

// Without the flag, a strength of 0.926 would set the slider to 93, and its signal would write
// 0.93 back into the values.
void WindowLocalEditorQuickSettingsOverlay::refresh()
{
    m_refreshing = true;
    m_glass->setChecked(m_values.quillEnabled);
    m_strength->setValue(percent(m_values.quillStrength));
    m_strength->setEnabled(m_values.quillEnabled);
    m_shield->setChecked(m_values.shieldEnabled);
    m_shieldStrength->setValue(percent(shieldStrength()));
    m_lock->setChecked(m_values.paneLocked);
    for (int index = 0; index < m_presetRow->count(); ++index) {
        // Layout positions equal preset indexes, as the row holds nothing but the preset buttons
        // in order.
        if (auto *button = qobject_cast<QPushButton *>(m_presetRow->itemAt(index)->widget()))
            button->setChecked(m_values.presetCollection.activeIndex == index);
    }
    m_refreshing = false;
    m_card->adjustSize();
    // Centred across, with a third of the spare height above: a 300-high card in 900 sits at 200.
    // In 320 that would be 6, so the minimum of 12 applies.
    m_card->move((width() - m_card->width()) / 2, std::max(12, (height() - m_card->height()) / 3));
}

bool WindowLocalEditorQuickSettingsOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // The layer lies in no layout, so it has to follow the parent's size itself; the refresh then
    // places the card anew. The event is passed on, and the parent still handles it.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        refresh();
    }
    return QWidget::eventFilter(watched, event);
}

// Presses the card's controls don't take travel up to here, hence the test against the card's
// rectangle. Accepting each press keeps it from reaching the window beneath.
void WindowLocalEditorQuickSettingsOverlay::mousePressEvent(QMouseEvent *event)
{
    if (!m_card->geometry().contains(event->position().toPoint()))
        emit dismissed();
    event->accept();
}

void WindowLocalEditorQuickSettingsOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Black at 70 of 255 dims the window to about 73% of its brightness; the card is a child and
    // paints over this.
    painter.fillRect(rect(), QColor(0, 0, 0, 70));
}
