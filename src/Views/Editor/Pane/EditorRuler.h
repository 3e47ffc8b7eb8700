#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class QTextEdit;

// The strip above a note's text column: point marks (72 to the inch) from the
// left text edge, the two text edges, and the first-line indent, head indent
// and tab stops of the caret's paragraph. Dragging an indent marker sets that
// indent on the caret's paragraphs through the paragraph metrics command, as
// one undo step.
class EditorRuler final : public QWidget {
    Q_OBJECT
public:
    static constexpr int rulerHeight = 24;

    explicit EditorRuler(QTextEdit *view, QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // In this ruler's coordinates.
    double leftTextEdge() const;
    double rightTextEdge() const;
    double firstLineIndentX() const;
    double headIndentX() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Marker { firstLine, head };

    std::optional<Marker> markerAt(const QPointF &position) const;
    double clampedIndent(double x) const;
    // The text view's magnification: the ruler's points are drawn as large as the text's.
    double zoom() const;

    QPointer<QTextEdit> m_view;
    std::optional<Marker> m_dragged;
    double m_dragIndent = 0;
};
