#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

// The editor area of a floating editor window: the text editor, as wide as
// the window or at a fixed width centred, and in page view set on a shadowed
// page inset 24 points left and right and 12 top and bottom; or the PDF
// viewer, inset 10 points left and right and 6 at the bottom.
class RogueEditorArea final : public QWidget {
    Q_OBJECT
public:
    struct Arrangement {
        bool pdf = false;
        bool pageView = false;
        // Glass behind the page.
        bool pageGlass = false;
        // The fixed layout's column: it narrows to the area (in page view, to
        // its page), never below `narrowestFixedWidth`.
        std::optional<int> fixedWidth;
        int narrowestFixedWidth = 0;
        double glassStrength = 0;
    };

    explicit RogueEditorArea(QWidget *parent = nullptr);

    // The area owns `content`; the previous content is deleted later.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    void setArrangement(const Arrangement &arrangement);
    // The width the fixed column is laid out at; none without fixed layout.
    std::optional<int> fixedColumnWidth() const;

signals:
    void fixedColumnWidthChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect pageRect() const;
    QRect contentRect() const;
    void layoutContent();

    QPointer<QWidget> m_content;
    Arrangement m_layout;
    std::optional<int> m_laidOutFixedWidth;
};
