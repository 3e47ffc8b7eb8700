#pragma once

#include <QColor>
#include <QToolButton>

// A borderless menu button whose face is a one-line title, cut with an
// ellipsis when too long, and a small chevron, within a minimum and maximum
// width. The formatting toolbar's role and font menus use it.
class ToolbarMenuLabelButton final : public QToolButton {
    Q_OBJECT
public:
    ToolbarMenuLabelButton(int minimumWidth, int maximumWidth, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    void setTextColor(const QColor &color);
    void setTint(const QColor &tint);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int chevronSize = 10;
    static constexpr int spacing = 6;

    QString m_title;
    QColor m_textColor;
    QColor m_tint;
    int m_minimumWidth;
    int m_maximumWidth;
};
