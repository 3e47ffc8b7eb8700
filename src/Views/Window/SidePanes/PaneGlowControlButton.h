#pragma once

#include <QAbstractButton>

// A small round glass button with a glowing accent ring: the back, forward
// and close buttons of a pane's top rail. The title is its tooltip and
// accessible name. Disabled, it draws no glow, a faint ring and a faded icon.
class PaneGlowControlButton final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 22;
    // Room around the circle for the glow.
    static constexpr int margin = 4;

    PaneGlowControlButton(const QString &systemName, const QString &title, QWidget *parent = nullptr);

    QString systemName() const { return m_systemName; }
    bool isHovering() const { return m_hovering; }

    // The look for a state, as drawn.
    struct Look {
        double iconOpacity;
        double ringOpacity;
        double ringWidth;
        double glowOpacity;
        double glowRadius;
    };
    static Look look(bool enabled, bool hovering);

    QSize sizeHint() const override { return {side + 2 * margin, side + 2 * margin}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_systemName;
    bool m_hovering = false;
};
