#pragma once

#include <QAbstractButton>
#include <QColor>

// The settings window's colour control: a bordered 42 × 24 swatch of its
// colour over a checkerboard. A click aims the application's one colour panel
// (opacity shown) at this well; every colour the user picks there is reported
// by colorPicked at once. setColor only shows a colour and reports nothing.
class SettingsColorWell final : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsColorWell(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    // Drawn at 0.45 opacity while dimmed; still usable.
    void setDimmed(bool dimmed);
    bool isDimmed() const { return m_dimmed; }

    QSize sizeHint() const override;

signals:
    void colorPicked(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openPanel();

    QColor m_color = Qt::white;
    bool m_dimmed = false;
};
