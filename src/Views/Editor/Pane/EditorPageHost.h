#pragma once

#include <QPointer>
#include <QWidget>

// The content area of the pane's note column. It holds one content widget:
// the note's text editor, which it sizes to the text column (612 points times
// the display zoom, centred, narrowed to a narrower page) and, in page view,
// sets on a shadowed page inset 24 points left and right and 12 top and
// bottom; or any other content, which fills the area inset 10 points left and
// right and 6 at the bottom, or the whole area.
class EditorPageHost final : public QWidget {
    Q_OBJECT
public:
    enum class Sizing { textColumn, fill, whole };

    explicit EditorPageHost(QWidget *parent = nullptr);

    // The host owns `content` from now on; the previous content is hidden and
    // deleted once control returns to the event loop.
    void setContent(QWidget *content, Sizing sizing);
    QWidget *content() const { return m_content; }
    Sizing sizing() const { return m_sizing; }

    // Re-reads page view and zoom, lays the content out again and repaints.
    void refresh();

    // The width the text column is laid out at: 612 points times the zoom,
    // narrowed to the page when the pane is narrower (down to the column at
    // the smallest zoom), so no text is cut off.
    int columnWidth() const;

    // The page: the whole area, or in page view the area less 24 × 12 points.
    static QRect pageFrame(const QRect &bounds, bool pageView);
    // The text column of the given width, centred in the frame, full height.
    static QRect textColumnRect(const QRect &frame, int columnWidth);

signals:
    // The text column was laid out at another width.
    void columnWidthChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutContent();

    QPointer<QWidget> m_content;
    Sizing m_sizing = Sizing::fill;
    int m_laidOutColumnWidth = 0;
};
