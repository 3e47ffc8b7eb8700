#pragma once

#include <QColor>
#include <QPixmap>
#include <QToolButton>

// A borderless toolbar button whose face is a tinted symbol (or, without a
// symbol, its text), centred in a minimum frame, optionally over a rounded
// tinted backing and struck through by a slash. The formatting toolbar's
// format, highlight, list, size and find buttons are these.
class ToolbarSymbolButton final : public QToolButton {
    Q_OBJECT
public:
    explicit ToolbarSymbolButton(const QString &symbolName, int symbolPixelSize, QWidget *parent = nullptr);

    QString symbolName() const { return m_symbolName; }
    void setTint(const QColor &tint);
    void setFaceSize(const QSize &size);
    // Drawn behind the face with corner radius 6; transparent draws nothing.
    void setBacking(const QColor &color);
    QColor backing() const { return m_backing; }
    void setShowsSlash(bool shows);
    bool showsSlash() const { return m_showsSlash; }

    // The symbol's theme icon tinted in one colour; null when the theme has none.
    static QPixmap tintedSymbol(const QString &symbolName, int pixelSize, const QColor &color, qreal devicePixelRatio);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbolName;
    int m_symbolPixelSize;
    QColor m_tint;
    QSize m_faceSize{26, 24};
    QColor m_backing = Qt::transparent;
    bool m_showsSlash = false;
};
