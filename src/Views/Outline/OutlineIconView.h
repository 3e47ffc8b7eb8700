#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// The icon of the outline pages: a stored icon string drawn at the size its
// caller chooses, with a fallback symbol, centred in a box at least 20
// points square. Symbols and text icons take the secondary colour.
class OutlineIconView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumBoxSide = 20;

    OutlineIconView(const std::optional<QString> &iconName, const QString &fallbackSystemSymbol, int size,
                    QWidget *parent = nullptr);

    void setIcon(const std::optional<QString> &iconName, const QString &fallbackSystemSymbol);
    std::optional<QString> iconName() const { return m_iconName; }
    QString fallbackSystemSymbol() const { return m_fallbackSystemSymbol; }

    static int boxSide(int size) { return qMax(size, minimumBoxSide); }
    // Draws into the box centred in `rect`.
    static void paint(QPainter *painter, const QRect &rect, const std::optional<QString> &iconName,
                      const QString &fallbackSystemSymbol, int size, const QPalette &palette);

    QSize sizeHint() const override { return {boxSide(m_size), boxSide(m_size)}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QString> m_iconName;
    QString m_fallbackSystemSymbol;
    int m_size = 14;
};
