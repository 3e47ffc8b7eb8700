#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>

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

    // Whether the colour panel currently reports to this well.
    bool servesPanel() const;
    // Takes over the panel from `previous` (a well this one replaces, for the
    // same setting) when the panel reports to it; the panel is left as it is.
    void takeOverPanel(const SettingsColorWell *previous);

signals:
    void colorPicked(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openPanel();
    std::function<void(const QColor &)> reporter();

    QColor m_color = Qt::white;
    bool m_dimmed = false;
};
