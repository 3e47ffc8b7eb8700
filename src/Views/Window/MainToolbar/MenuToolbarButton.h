#pragma once

#include <QPointer>
#include <QToolButton>

#include <functional>

class QMenu;

// A 28-point toolbar button showing only its image that pops up its
// provider's menu on a left or right press. Without a menu the press is
// ignored; the button never tracks a click of its own.
class MenuToolbarButton final : public QToolButton {
    Q_OBJECT
public:
    // The menu is the caller's; the button only shows it.
    using MenuProvider = std::function<QMenu *()>;

    explicit MenuToolbarButton(const QIcon &image, QWidget *parent = nullptr);

    void setMenuProvider(MenuProvider provider) { m_menuProvider = std::move(provider); }
    // The menu shown by the last press, while it is open.
    QMenu *shownMenu() const;

    QSize sizeHint() const override { return {28, 28}; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    MenuProvider m_menuProvider;
    QPointer<QMenu> m_shownMenu;
};
