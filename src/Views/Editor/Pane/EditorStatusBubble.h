#pragma once

#include <QAbstractButton>
#include <QString>

class QPainter;

// A round icon button of the editor chrome: a symbol in a ring that turns red
// while the state it toggles is on. Its title is its tooltip and accessible name.
class EditorStatusBubble final : public QAbstractButton {
    Q_OBJECT
public:
    explicit EditorStatusBubble(QWidget *parent = nullptr);

    void configure(const QString &systemName, const QString &title, bool isActive);
    QString systemName() const { return m_systemName; }
    bool isActive() const { return m_active; }
    void setTint(const QColor &fallbackTint);

    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintPadlock(QPainter &painter, const QColor &color) const;

    QString m_systemName;
    bool m_active = false;
    QColor m_tint;
};
