#pragma once

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class AppState;
class EditorPaneView;
class EditorRings;
class QWidget;

// The editor pane's share of the command bus: the view toggles, linking the
// selection to a note and the two picker rings at the caret, each acting only
// in the pane whose window is the key window. It also keeps the colour
// ring's palette current for the open project.
class EditorPaneCommandHandlers final : public QObject {
    Q_OBJECT
public:
    // `ringHost` gives the widget the rings lie over: the pane's note text
    // view, or whatever the pane shows instead.
    EditorPaneCommandHandlers(EditorPaneView *pane, AppState *appState, std::function<QWidget *()> ringHost);

    EditorRings *rings() const { return m_rings; }

    // The window the pane last learnt it lies in is shown and is the
    // application's active window.
    bool isInKeyWindow() const;
    // Called when the pane is first shown; later project changes follow by themselves.
    void paneShown();
    // Closes both rings, which drops their key filters.
    void closeRings();

private:
    void observeCommands();
    void flipInKeyWindow(const QString &key);
    // Opens or closes a ring in the key window's pane, and closes it elsewhere.
    void showRing(const std::function<void(QWidget *host)> &toggle, const std::function<void()> &close);
    void importPalette();
    void projectMayHaveChanged();

    EditorPaneView *m_pane;
    QPointer<AppState> m_appState;
    std::function<QWidget *()> m_ringHost;
    EditorRings *m_rings;
    bool m_shown = false;
    std::optional<QUuid> m_paletteProjectID;
};
