#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// The 16 × 16 icon at the start of a binder row, drawn from the item's stored
// icon string. The list delegate paints it directly; the widget form serves
// rows built from widgets.
class BinderRowIconView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 16;

    BinderRowIconView(const std::optional<QString> &iconName, const QString &fallbackSystemSymbol, const QColor &tintColor,
                      QWidget *parent = nullptr);

    void setIcon(const std::optional<QString> &iconName, const QString &fallbackSystemSymbol, const QColor &tintColor);
    QSize sizeHint() const override { return {side, side}; }

    // Paints into the 16 × 16 square centred in `rect`: symbols and emoji in
    // `textColor` (the row's), text in `tintColor`. An unknown symbol draws
    // nothing; an image that does not load draws the fallback symbol. The
    // widget form takes its palette's window text as `textColor`.
    static void paint(QPainter *painter, const QRect &rect, const std::optional<QString> &iconName,
                      const QString &fallbackSystemSymbol, const QColor &tintColor, const QColor &textColor);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QString> m_iconName;
    QString m_fallbackSystemSymbol;
    QColor m_tintColor;
};
