#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QPointer>
#include <QString>

class QTextDocument;
class QTimer;
class TeleprompterController;

// What the playback view plays: the note's characters and the one font and
// colour over all of them. Two equal scripts lay out the same.
struct TeleprompterScript {
    QString text;
    QFont font;
    QColor color;

    bool operator==(const TeleprompterScript &other) const
    {
        return text == other.text && font == other.font && color == other.color;
    }
};

// The read-only script, centred between wide insets, scrolled upwards while
// the controller plays. The position is fractional and the script is drawn
// at it, so slow speeds glide instead of stepping a pixel at a time. Each
// tick advances by the time that really passed (capped), so a late tick
// catches up rather than slowing the script. While the view's window is
// active, Up, Down and Space belong to the teleprompter, whatever has focus.
// The script can be selected with the mouse (drag, double-click for a word,
// Shift+click to extend) and the keyboard (Shift with Left, Right, Home and
// End, Ctrl+A) and copied (Ctrl+C or the context menu); assistive
// technologies read it through the accessible text interface.
class TeleprompterScrollingTextView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int horizontalInset = 48;
    static constexpr int verticalInset = 240;
    static constexpr int linePadding = 8;
    static constexpr int tickIntervalMs = 16;
    static constexpr double maximumTickSeconds = 0.1;
    // At 100 %.
    static constexpr double pointsPerSecond = 5;

    explicit TeleprompterScrollingTextView(TeleprompterController *controller, QWidget *parent = nullptr);
    ~TeleprompterScrollingTextView() override;

    // Replaces the shown script only when it differs; the position is kept.
    void setScript(const TeleprompterScript &script);
    const TeleprompterScript &script() const { return m_script; }
    const QTextDocument *document() const { return m_document; }
    // The script's characters as the view holds them: one per position.
    const QString &plainText() const { return m_plainText; }

    double position() const { return m_position; }
    // Held between the top and the end.
    void setPosition(double position);
    // Where the script's end reaches the bottom of the view; 0 for a short one.
    double endPosition() const;
    void resetScrollToTop() { setPosition(0); }

    // Advances by `elapsedSeconds` at the live speed; at the end it stops
    // there and pauses the controller.
    void tick(double elapsedSeconds);
    bool isTimerRunning() const;

    // The selection as character offsets into the script; anchor and cursor
    // are equal when nothing is selected.
    int selectionAnchor() const { return m_anchor; }
    int cursorPosition() const { return m_cursor; }
    // Held to the script's length.
    void setSelection(int anchor, int cursor);
    QString selectedText() const;
    // Where a character is drawn, in the viewport's coordinates.
    QRectF characterRect(int offset) const;
    // The character offset under a point of the viewport, -1 off the text.
    int offsetAt(const QPointF &viewportPoint) const;
    // Scrolls so the character is in view.
    void ensureVisible(int offset);

public slots:
    // Also reached by Edit ▸ Copy and Select All through the focus.
    void copy();
    void selectAll();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void applyPlaying(bool playing);
    void startTimerIfNeeded();
    void stopTimer();
    void timerFired();
    void layOutDocument();
    void syncScrollBar();
    bool handleKey(int key);
    QPointF documentOrigin() const;
    int hitOffset(const QPointF &viewportPoint) const;
    void moveCursor(int cursor, bool extend);
    void announceSelection();

    QPointer<TeleprompterController> m_controller;
    QTextDocument *m_document = nullptr;
    TeleprompterScript m_script;
    QString m_plainText;
    double m_position = 0;
    QTimer *m_timer = nullptr;
    QElapsedTimer m_sinceLastTick;
    bool m_syncingScrollBar = false;
    int m_anchor = 0;
    int m_cursor = 0;
    bool m_dragging = false;
};

// Lets the playback bar's Stop reach the scrolling view on screen: the one
// made last, until it goes.
class TeleprompterScrollCoordinatorRegistry {
public:
    static TeleprompterScrollCoordinatorRegistry &shared();

    QPointer<TeleprompterScrollingTextView> current;
    void resetScrollToTop();
};
