/*
 * Shows or hides a content widget under a painted header and turns the header's chevron to match.
 * A click on the header goes through setExpanded(), the same path callers use; it switches the
 * content, starts or skips the turn and signals a real change. The animation only feeds angles to
 * the header, which holds the current angle, so a turn that is interrupted can go on from there.
 */
#include "BrainMapDisclosureGroup.h"

#include "Platform/SystemSymbolIcons.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr int horizontalPadding = 14;
constexpr int verticalPadding = 10;
constexpr int chevronSize = 10;

// The header: the title on the left, the chevron on the right, both painted.
class DisclosureHeader final : public QAbstractButton {
public:
    DisclosureHeader(const QString &title, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        QFont titleFont = font();
        titleFont.setPixelSize(12);
        titleFont.setWeight(QFont::DemiBold);
        setFont(titleFont);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setAngle(double angle)
    {
        m_angle = angle;
        update();
    }
    double angle() const { return m_angle; }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // The 8 is the gap between title and chevron, which paintEvent() leaves as well; change
        // both together.
        return QSize(2 * horizontalPadding + metrics.horizontalAdvance(text()) + 8 + chevronSize,
                     2 * verticalPadding + metrics.height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QColor primary = palette().color(QPalette::WindowText);
        const QRectF chevronBox(width() - horizontalPadding - chevronSize, (height() - chevronSize) / 2.0,
                                chevronSize, chevronSize);
        // In a header 200 wide the chevron starts at 176 and the title gets 154. The floor of 0
        // covers headers too narrow for both.
        const QRect titleRect(horizontalPadding, 0, std::max(0, int(chevronBox.left()) - 8 - horizontalPadding),
                              height());
        painter.setPen(primary);
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, titleRect.width()));

        QColor secondary = primary;
        secondary.setAlphaF(isDown() ? 0.85 : 0.6);
        const QPixmap glyph = SystemSymbolIcons::tintedPixmap(QStringLiteral("chevron.right"),
                                                              QSize(chevronSize, chevronSize), devicePixelRatioF(), secondary);
        // Without a glyph the header still shows its title, which is already painted.
        if (glyph.isNull())
            return;
        // With the origin at the chevron's centre, the glyph turns in place. Positive angles turn
        // clockwise on screen, so 90 makes a right-pointing chevron point down.
        painter.translate(chevronBox.center());
        painter.rotate(m_angle);
        // The pixmap's size is in device pixels; dividing by its ratio gives the size it is drawn
        // at.
        const QSizeF drawn = QSizeF(glyph.size()) / glyph.devicePixelRatio();
        painter.drawPixmap(QPointF(-drawn.width() / 2, -drawn.height() / 2), glyph);
    }

private:
    double m_angle = 0;
};

} // namespace

BrainMapDisclosureGroup::BrainMapDisclosureGroup(const QString &title, QWidget *content, bool expanded,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_header(new DisclosureHeader(title, this))
    , m_content(content)
    , m_turn(new QVariantAnimation(this))
    , m_expanded(expanded)
{
    setAccessibleName(title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(content);
    // Comes after addWidget(), which makes the content a child of this group; showing a widget
    // without a parent would open it as a window.
    content->setVisible(expanded);
    // Set directly, so a group that starts open shows no turn. The cast here and below holds
    // because the constructor creates m_header as a DisclosureHeader.
    static_cast<DisclosureHeader *>(m_header)->setAngle(expanded ? 90 : 0);

    m_turn->setDuration(chevronTurnMs);
    m_turn->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_turn, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &angle) { static_cast<DisclosureHeader *>(m_header)->setAngle(angle.toDouble()); });
    connect(m_header, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });
}

QString BrainMapDisclosureGroup::title() const
{
    return m_header->text();
}

double BrainMapDisclosureGroup::chevronAngle() const
{
    return static_cast<DisclosureHeader *>(m_header)->angle();
}

void BrainMapDisclosureGroup::setExpanded(bool expanded, bool animated)
{
    // A repeated request is ignored only when the chevron is at rest. During a turn it goes on, so
    // setExpanded(true, false) can end a running opening at once.
    if (expanded == m_expanded && m_turn->state() != QAbstractAnimation::Running)
        return;
    const bool changed = expanded != m_expanded;
    m_expanded = expanded;
    // The content comes and goes at once; only the chevron turns.
    m_content->setVisible(expanded);
    const double target = expanded ? 90 : 0;
    m_turn->stop();
    if (animated && isVisible()) {
        // Starts from the angle shown now, not from the opposite end: closing at 40 degrees turns
        // from 40 to 0 without a jump. A hidden group skips the turn and takes the target
        // directly.
        m_turn->setStartValue(chevronAngle());
        m_turn->setEndValue(target);
        m_turn->start();
    } else {
        static_cast<DisclosureHeader *>(m_header)->setAngle(target);
    }
    // Emitted last, so receivers see the new state and the content already switched, and not for a
    // call that only restarts or ends a turn.
    if (changed)
        emit expandedChanged(expanded);
}
