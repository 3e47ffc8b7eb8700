#pragma once

#include <QList>
#include <QPointer>
#include <QTextOption>
#include <QWidget>

#include <optional>

class QTextEdit;

// The strip above a note's text column: point marks (72 to the inch) from the
// left text edge, the two text edges, and the first-line, head and right
// indents and the tab stops of the caret's paragraph, each kind of stop with
// its own marker. Dragging an indent marker sets that indent; a click adds a
// left tab stop, a drag moves a stop and a drag off the ruler removes it; a
// stop's context menu turns it into another kind or removes it. Each change
// goes to the caret's paragraphs through the paragraph metrics command, as one
// undo step.
class EditorRuler final : public QWidget {
    Q_OBJECT
public:
    static constexpr int rulerHeight = 24;
    enum class Indent { firstLine, head, tail };

    explicit EditorRuler(QTextEdit *view, QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // In this ruler's coordinates.
    double leftTextEdge() const;
    double rightTextEdge() const;
    double firstLineIndentX() const;
    double headIndentX() const;
    double tailIndentX() const;
    // The stops as drawn: the one being dragged where it is going, or gone once off the ruler.
    QList<QTextOption::Tab> shownTabStops() const;
    QList<double> tabStopXs() const;

    // In points from the text's left edge (the right indent from its right edge).
    double textWidth() const;
    double indent(Indent which) const;
    QList<QTextOption::Tab> tabStops() const;
    void setIndent(Indent which, double points);
    void setTabStops(const QList<QTextOption::Tab> &stops);
    void setTabStopType(int index, QTextOption::TabType type);
    void removeTabStop(int index);

    // What the context menu and the accessible actions call each kind, and removing one.
    static QString tabStopTitle(QTextOption::TabType type);
    static QString removeTabStopTitle();
    static const QList<QTextOption::TabType> &tabStopTypes();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // What a press took: an indent marker, or a tab stop (-1 for a new one).
    struct Drag {
        std::optional<Indent> indent;
        int tab = -1;
        // Where the marker is now, in points from the left text edge.
        double position = 0;
        bool offRuler = false;
        QTextOption::TabType type = QTextOption::LeftTab;
    };

    std::optional<Drag> dragAt(const QPointF &position) const;
    // The stop whose marker is under `position`, or -1.
    int tabStopAt(const QPointF &position) const;
    void dragTo(const QPointF &position);
    double pointsAt(double x) const;
    double xAt(double points) const;
    void postMetrics(const QString &key, const QVariant &value);
    // The text view's magnification: the ruler's points are drawn as large as the text's.
    double zoom() const;

    QPointer<QTextEdit> m_view;
    std::optional<Drag> m_drag;
};
