#pragma once

#include <QAbstractButton>
#include <QColor>

// A flat button showing one symbol, recoloured: the accent colour on a
// faint accent plate while active, the secondary text colour otherwise. Its
// tooltip doubles as its accessible name.
class BrainMapSymbolButton final : public QAbstractButton {
    Q_OBJECT
public:
    BrainMapSymbolButton(const QString &symbol, const QString &tip, int side, int iconSize,
                         QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    void setTip(const QString &tip);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    // Draws the symbol in this colour, pressed or not, in place of the
    // secondary text colour; an invalid colour goes back to that.
    void setTint(const QColor &tint);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    int m_side;
    int m_iconSize;
    bool m_active = false;
    QColor m_tint;
};
