#pragma once

#include <QAbstractButton>
#include <QColor>

// The face of the formatting toolbar's text-colour button: a rounded swatch
// of the selection's text colour with a faint outline.
class EditorToolbarColorSwatch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit EditorToolbarColorSwatch(QWidget *parent = nullptr);

    QColor fill() const { return m_fill; }
    void setFill(const QColor &fill);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
};
