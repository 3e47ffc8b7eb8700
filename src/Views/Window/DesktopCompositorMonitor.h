#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

// Whether a compositing manager runs on the X11 screen, followed live: the
// owner of the screen's "_NET_WM_CM_S<n>" selection is watched through the
// XFixes extension, so a compositor started or stopped after launch is seen
// at once. Anywhere but X11 it reports false and never changes.
class DesktopCompositorMonitor final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // One per application, made on first use.
    static DesktopCompositorMonitor &shared();
    ~DesktopCompositorMonitor() override;

    bool isRunning() const { return m_running; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void runningChanged(bool running);

private:
    explicit DesktopCompositorMonitor(QObject *parent);
    void refresh();

    uint32_t m_selection = 0;
    // The XFixes extension's first event code, 0 when it is missing.
    uint8_t m_xfixesFirstEvent = 0;
    bool m_watching = false;
    bool m_running = false;
};
