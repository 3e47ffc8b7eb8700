#pragma once

#include <QWidget>

class EditorFindStrip;
class EditorPageHost;
class EditorStatusBar;
class QVBoxLayout;

// The pane's note view: the desk, the note column (find strip, title line,
// content) and the status bar lying over the column's bottom, all within the
// pane's surface: square top corners, bottom corners rounded with radius 18,
// outlined by a faint 1-point line.
class EditorNoteSurface final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal surfaceRadius = 18;

    explicit EditorNoteSurface(QWidget *parent = nullptr);

    EditorFindStrip *findStrip() const { return m_findStrip; }
    EditorPageHost *pageHost() const { return m_pageHost; }
    EditorStatusBar *statusBar() const { return m_statusBar; }
    // Where the title line goes, between the find strip and the content.
    QVBoxLayout *titleSlot() const { return m_titleSlot; }

    void setFindStripVisible(bool visible);
    bool isFindStripVisible() const;
    // The status bar shows only for a note in its text editor.
    void setStatusBarVisible(bool visible);
    // The desk behind a playing teleprompter is the dimmed black of that mode.
    void setTeleprompterMode(bool teleprompterMode);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutLayers();

    QWidget *m_column = nullptr;
    QWidget *m_findHolder = nullptr;
    EditorFindStrip *m_findStrip = nullptr;
    QVBoxLayout *m_titleSlot = nullptr;
    EditorPageHost *m_pageHost = nullptr;
    EditorStatusBar *m_statusBar = nullptr;
    QWidget *m_outline = nullptr;
    bool m_teleprompterMode = false;
};
