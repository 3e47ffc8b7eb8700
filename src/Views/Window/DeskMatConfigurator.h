#pragma once

#include <QObject>
#include <QString>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class QScreen;
class QWidget;
class QWindow;

// The Desktop Shield: a dark, click-through veil over the whole screen of the
// main window, stacked directly below it, at the opacity of the shield's
// strength. It follows "settings.appearance.deskmat.enabled" and
// "settings.appearance.deskmat.strength", each change taking effect on the
// next event-loop turn once the host sits in a shown window.
// One veil window per host, made on first need and reused; it goes with the
// host. Only an X11 session with a compositing manager can show it: anywhere
// else the values are kept but nothing is drawn, and one line says why. A
// compositor that starts or stops after launch shows or hides the veil.
class DeskMatConfigurator final : public QObject {
    Q_OBJECT
public:
    enum class Availability { available, waylandSession, noCompositor, unsupportedPlatform };
    // The full geometry of the screen a main window is on, or none when no
    // screen is known at all.
    using ScreenGeometry = std::function<std::optional<QRect>(const QWidget *mainWindow)>;

    // Live: under X11 it follows DesktopCompositorMonitor.
    static Availability detectAvailability();
    // Why the shield cannot show, as one lower-case clause ("not shown; no
    // compositing manager is running"); empty when it can.
    static QString unavailableReason(Availability availability);
    // The window opacity for a strength: clamped to 0…1, NaN reading as 0.
    static double clampedOpacity(double strength);
    // The window's screen, else the primary screen, else the first of all.
    static std::optional<QRect> mainScreenGeometry(const QWidget *mainWindow);

    explicit DeskMatConfigurator(QWidget *host, Availability availability = detectAvailability(),
                                 ScreenGeometry screenGeometry = &DeskMatConfigurator::mainScreenGeometry);
    ~DeskMatConfigurator() override;

    // Shows, adjusts or hides the veil for `mainWindow`. A later call naming
    // another window only refits the existing veil to that window's screen.
    void update(QWidget *mainWindow, bool isEnabled, double strength);
    // Removes the veil and the observation of the main window.
    void tearDown();
    // A compositor came or went: the veil hides when it can no longer show,
    // and shows again, if switched on, when it can.
    void setAvailability(Availability availability);
    Availability availability() const { return m_availability; }

    // The veil window, once made.
    QWidget *matPanel() const { return m_matPanel.get(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleUpdate();
    void runScheduledUpdate();
    void ensurePanel(QWidget *mainWindow);
    void observe(QWidget *mainWindow);
    void mainWindowDidChangeScreen();
    void showPanel();
    void restack();
    void reportUnavailable();

    QPointer<QWidget> m_host;
    Availability m_availability;
    ScreenGeometry m_screenGeometry;
    std::unique_ptr<QWidget> m_matPanel;
    QPointer<QWidget> m_observedWindow;
    QMetaObject::Connection m_screenConnection;
    bool m_updateScheduled = false;
    bool m_reportedUnavailable = false;
};
