#pragma once

#include "State/Updates/QuillsteadAvailableUpdate.h"

#include <QAbstractButton>

class QVariantAnimation;

// The small golden capsule the main window shows while a newer build is
// offered: "Update Now" with a download symbol, a glow that deepens and a
// 3 % grow while the pointer is over it. Clicking emits clicked(); the owner
// opens the download page. It fades in and out with present().
class QuillsteadUpdateBadge final : public QAbstractButton {
    Q_OBJECT
public:
    explicit QuillsteadUpdateBadge(const QuillsteadAvailableUpdate &offer, QWidget *parent = nullptr);

    void setUpdate(const QuillsteadAvailableUpdate &offer);
    const QuillsteadAvailableUpdate &availableUpdate() const { return m_update; }

    // "Title: message", shown as plain text in the tooltip.
    QString helpText() const;
    // 0 at rest, 1 while hovered; animated in between.
    double hoverProgress() const { return m_hoverProgress; }
    // Room left around the capsule for its glow and its hover growth.
    static int glowMargin();
    // The capsule's rectangle inside the widget.
    QRect capsuleRect() const;

    // Fades in (showing the badge) or out (hiding it at the end).
    void present(bool shown);
    // 1 when fully in; animated while fading.
    double opacity() const { return m_opacity; }
    bool isPresented() const { return m_presented; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QSize capsuleSize() const;
    void animateHover(double target);

    QuillsteadAvailableUpdate m_update;
    double m_hoverProgress = 0;
    double m_opacity = 1;
    bool m_presented = true;
    QVariantAnimation *m_hoverAnimation = nullptr;
    QVariantAnimation *m_fadeAnimation = nullptr;
};
