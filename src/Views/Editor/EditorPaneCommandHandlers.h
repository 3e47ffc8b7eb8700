#pragma once

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class AppState;
class BulletRingController;
class BulletRingOverlay;
class ColorRingController;
class ColorRingOverlay;
class QWidget;

// The editor pane's share of the command bus: the view toggles, linking the
// selection to a note and the two picker rings at the caret, each acting only
// in the pane whose window is the key window; the palette change and the
// rings' settings requests act in every pane. It also keeps the colour ring's
// palette current for the open project.
class EditorPaneCommandHandlers final : public QObject {
    Q_OBJECT
public:
    // `ringHost` gives the widget the rings lie over: the pane's note text
    // view, or whatever the pane shows instead.
    EditorPaneCommandHandlers(QWidget *pane, AppState *appState, std::function<QWidget *()> ringHost);

    ColorRingController *colorRing() const { return m_colorRing; }
    BulletRingController *bulletRing() const { return m_bulletRing; }
    // The rings' panels, once a ring has been shown over the current text view.
    ColorRingOverlay *colorRingOverlay() const;
    BulletRingOverlay *bulletRingOverlay() const;

    // The pane's window is shown and is the application's active window.
    bool isInKeyWindow() const;
    // Called when the pane is first shown; later project changes follow by themselves.
    void paneShown();
    // Closes both rings, which drops their key filters.
    void closeRings();

private:
    void observeCommands();
    void flipInKeyWindow(const QString &key);
    void showColorRing();
    void showBulletRing();
    void importPalette();
    void projectMayHaveChanged();
    QWidget *currentRingHost() const;

    QWidget *m_pane;
    QPointer<AppState> m_appState;
    std::function<QWidget *()> m_ringHost;
    ColorRingController *m_colorRing;
    BulletRingController *m_bulletRing;
    QPointer<ColorRingOverlay> m_colorOverlay;
    QPointer<BulletRingOverlay> m_bulletOverlay;
    bool m_shown = false;
    std::optional<QUuid> m_paletteProjectID;
};
