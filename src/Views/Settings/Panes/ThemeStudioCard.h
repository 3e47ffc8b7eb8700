#pragma once

#include <QColor>
#include <QWidget>

// The Theme Studio's card background: the text colour at 0.18 opacity in a
// rounded rectangle of radius 10.
class ThemeStudioCard final : public QWidget {
    Q_OBJECT
public:
    explicit ThemeStudioCard(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A 12 × 12 sample of a theme colour with a faint outline; grey at 0.28 while
// its colour is off.
class ThemePreviewDot final : public QWidget {
    Q_OBJECT
public:
    ThemePreviewDot(double red, double green, double blue, double alpha, bool enabled, QWidget *parent = nullptr);

    // What is painted, for tests.
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
};

// A capsule behind a badge or marker, radius half its height.
class ThemeCapsule final : public QWidget {
    Q_OBJECT
public:
    explicit ThemeCapsule(QWidget *parent = nullptr);
    void setFill(const QColor &fill);
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
};
