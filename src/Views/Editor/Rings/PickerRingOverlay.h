#pragma once

#include <QPointer>
#include <QWidget>

class PickerRingController;
class QToolButton;

// The heads-up panel of a picker ring for a host (the note text view): a
// translucent dark rounded panel with its shadow, the slots in rows of six
// with the selected row and slot marked, a divider and a settings button.
// The panel is placed in the host's area, near its caret; the overlay itself
// fills the host's window, so a panel taller than the room above a caret on
// the first lines is moved into sight rather than cut off at the host's top.
// It paints only while its ring is open and never takes the mouse itself; a
// sibling hit area over the panel alone takes the clicks, so typing and
// clicking in the text around the panel go on undisturbed.
class PickerRingOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal slotSize = 30;
    static constexpr qreal cellSize = slotSize + 6;
    static constexpr qreal slotSpacing = 8;
    static constexpr qreal hudPadding = 14;
    static constexpr qreal hudCornerRadius = 16;
    static constexpr qreal rowSpacing = 6;
    static constexpr qreal gearSize = 24;
    // Half the panel's width as placement estimates it; the real width is not measured.
    static constexpr qreal estimatedHalfWidth =
        (6 * cellSize + 5 * slotSpacing + 2 * hudPadding + slotSpacing + gearSize) / 2;

    ~PickerRingOverlay() override;

    // The panel in this overlay's coordinates; empty while the ring is closed.
    QRectF panelRect() const;
    // The text view whose caret places the panel.
    QWidget *host() const { return m_host.data(); }
    // The cell of slot (row, column) in this overlay's coordinates.
    QRectF cellRect(int row, int column) const;
    QRectF dividerRect() const;
    QToolButton *settingsButton() const { return m_settingsButton; }
    // The widget that takes the panel's clicks.
    QWidget *hitArea() const { return m_hitArea.data(); }

protected:
    PickerRingOverlay(PickerRingController *controller, const QString &accessibleTitle,
                      const QString &settingsToolTip, QWidget *host);

    // Called by each subclass at the end of its constructor: the first
    // layout needs the subclass's rows.
    void initialize();

    // The slots of each row, in order; no row draws the empty text instead.
    virtual QList<int> rowLengths() const = 0;
    // The panel's centre in the host's coordinates, for the host's size.
    virtual QPointF hudCenter(const QSizeF &area) const = 0;
    virtual void paintSlot(QPainter &painter, const QRectF &cell, int row, int column, bool selected) const = 0;
    virtual void clickSlot(int row, int column) = 0;
    // Posted after the ring closes, by the settings button.
    virtual QString openSettingsNotification() const = 0;
    virtual QString emptyText() const { return {}; }

    // The white ring of a selected slot, with a glow of `glow` around it.
    static void paintSelectionRing(QPainter &painter, const QPointF &center, const QColor &glow);

    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Layout {
        QRectF panel;
        QList<QRectF> rows;
        QRectF emptyText;
        QRectF divider;
        QRectF gear;
    };
    Layout layout() const;
    void followHost();
    void refresh();
    void openSettings();
    void handleClick(const QPointF &overlayPosition);

    QPointer<PickerRingController> m_controller;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_hitArea;
    QToolButton *m_settingsButton = nullptr;
};
