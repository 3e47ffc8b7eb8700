#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class EditorStatusBubble;
class QLabel;
class QToolButton;

// The strip across the bottom of the editor pane: the editor mode as a small
// menu, the note's word count and the editor width lock. It keeps no state of
// its own beyond the text it counts; the preferences drive the rest.
class EditorStatusBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 40;
    static constexpr qreal cornerRadius = 18;

    explicit EditorStatusBar(QWidget *parent = nullptr);

    // The pane's current plain body text; counted at once.
    void setBodyText(const QString &text);
    // The same, already counted.
    void setBodyText(const QString &text, qint64 words);
    qint64 wordCount() const { return m_wordCount; }

    QToolButton *modeButton() const { return m_modeButton; }
    QLabel *wordCountLabel() const { return m_wordCountLabel; }
    EditorStatusBubble *lockButton() const { return m_lockButton; }

    // The width of the content row: the text column less 24 points, never negative.
    static int contentRowWidth();

signals:
    // The width lock was toggled here; the layout holds the editor column while it is on.
    void editorLockToggled(bool locked);

public slots:
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void toggleLock();
    // Held to 4.5:1 on the bar's own surface.
    QColor chromeTextColor() const;
    // What the bar is filled with: its glass, its colour or the window's.
    QColor surfaceColor() const;
    void layoutRow();

    QWidget *m_row = nullptr;
    QToolButton *m_modeButton = nullptr;
    QLabel *m_wordCountLabel = nullptr;
    EditorStatusBubble *m_lockButton = nullptr;
    std::optional<QString> m_countedText;
    qint64 m_wordCount = 0;
};
