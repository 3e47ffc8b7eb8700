/*
 * Draws a segmented row of tabs and the inspector's title strip. The picker makes one checkable
 * button per label and puts them in an exclusive QButtonGroup under their positions, so the group
 * holds the current index and the picker keeps no copy. A click goes from the button through the
 * group to currentIndexChanged. The title strip stands apart and shares no state with the picker.
 */
#include "InspectorTabPicker.h"

#include "InspectorCards.h"

#include "Utilities/Text/LabelText.h"
#include "Platform/SemanticFont.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

class InspectorTabButton final : public QAbstractButton {
public:
    explicit InspectorTabButton(const QString &text, QWidget *parent = nullptr) : QAbstractButton(parent)
    {
        setText(LabelText::literal(text));
        // The accessible name keeps the label as given. sizeHint() and paintEvent() read it
        // instead of text(), so the literal form never shows on the button.
        setAccessibleName(text);
        setCheckable(true);
        setFont(SemanticFont::font(SemanticFont::Role::caption, QFont::DemiBold));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // Leaves 8 on either side and 7 above and below: a label 40 wide and 15 high asks for 56 ×
        // 29.
        return {metrics.horizontalAdvance(accessibleName()) + 16, metrics.height() + 14};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor primary = palette().color(QPalette::WindowText);
        if (isChecked()) {
            QColor fill = primary;
            fill.setAlphaF(0.12f);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 8, 8);
            painter.fillPath(shape, fill);
        }
        painter.setPen(isChecked() ? primary : InspectorCards::toneColor(palette(), InspectorCards::Tone::secondary));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, accessibleName());
    }
};

} // namespace

InspectorTabPicker::InspectorTabPicker(const QStringList &labels, const QString &accessibleName, QWidget *parent)
    : QWidget(parent), m_group(new QButtonGroup(this))
{
    setAccessibleName(accessibleName);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(8);
    m_group->setExclusive(true);
    for (int i = 0; i < labels.size(); ++i) {
        auto *button = new InspectorTabButton(labels.at(i), this);
        // The position doubles as the group id, which is what currentIndex() and the signal hand
        // out.
        m_group->addButton(button, i);
        layout->addWidget(button, 1);
    }
    if (!labels.isEmpty())
        m_group->button(0)->setChecked(true);
    // idClicked comes from clicks and not from setChecked(), so neither the first tab checked
    // above nor setCurrentIndex() emits currentIndexChanged.
    connect(m_group, &QButtonGroup::idClicked, this, &InspectorTabPicker::currentIndexChanged);
}

int InspectorTabPicker::currentIndex() const
{
    // This is -1 when the picker was made without labels.
    return m_group->checkedId();
}

void InspectorTabPicker::setCurrentIndex(int index)
{
    // An index without a button is ignored and the current tab stays; otherwise the exclusive
    // group unchecks the old one.
    if (QAbstractButton *button = m_group->button(index))
        button->setChecked(true);
}

QAbstractButton *InspectorTabPicker::button(int index) const
{
    return m_group->button(index);
}

void InspectorTabPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset centres the 1-wide outline on whole pixels and keeps it inside the
    // widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(shape, InspectorCards::paneOverlay(palette(), 0.04));
    painter.setPen(QPen(InspectorCards::paneOverlay(palette(), 0.06), 1));
    painter.drawPath(shape);
}

InspectorChromeTitle::InspectorChromeTitle(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InspectorChromeTitle"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 10);
    layout->addStretch();
    QLabel *title = InspectorCards::label(QStringLiteral("Inspector"), SemanticFont::Role::caption,
                                          InspectorCards::Tone::secondary, QFont::DemiBold, this);
    layout->addWidget(title);
    layout->addStretch();
    setAccessibleName(title->text());
}

void InspectorChromeTitle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor divider = palette().color(QPalette::Mid);
    divider.setAlphaF(0.45f);
    painter.setPen(divider);
    // The last pixel row is height() - 1; one lower would be clipped away.
    painter.drawLine(0, height() - 1, width(), height() - 1);
}
