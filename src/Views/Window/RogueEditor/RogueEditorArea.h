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
        std::optional<int> fixedWidth;
        double glassStrength = 0;
    };

    explicit RogueEditorArea(QWidget *parent = nullptr);

    // The area owns `content`; the previous content is deleted later.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    void setArrangement(const Arrangement &arrangement);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect contentRect() const;
    void layoutContent();

    QPointer<QWidget> m_content;
    Arrangement m_layout;
};
