/*
 * Keeps one veil window in step with two settings, the compositor's state and the main window. A
 * settings change, a showing of the host or the main window, and a change of availability all go
 * through scheduleUpdate(), which queues a single runScheduledUpdate() that reads the settings
 * afresh and passes them to update(). That call makes the panel if needed, fits it to the screen,
 * sets its opacity and shows it, after which restack() puts it under the main window. Screen
 * changes, activation and hiding of the main window act on the panel at once, without the queue.
 */
#include "DeskMatConfigurator.h"

#include "Platform/Diagnostics.h"
#include "Platform/MainThread.h"
#include "Platform/UserDefaults.h"
#include "State/Settings/SettingsKeyRegistry.h"
#include "Views/Window/DesktopCompositorMonitor.h"
#include "Views/Window/X11WindowStacking.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

const QString enabledKey = QStringLiteral("settings.appearance.deskmat.enabled");
const QString strengthKey = QStringLiteral("settings.appearance.deskmat.strength");

// The veil itself: an opaque dark fill; the window's opacity makes it a veil.
// It takes no input (an empty input shape), and the window manager never
// manages it: a managed window is put in a frame of the manager's, and that
// frame would take the desktop's clicks and be stacked by the manager's
// rules. Unmanaged, it is on every workspace and in no taskbar, and it is
// stacked by hand below the main window.
class DeskMatPanel final : public QWidget {
public:
    DeskMatPanel()
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                               | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint
                               | Qt::X11BypassWindowManagerHint)
    {
        setObjectName(QStringLiteral("DeskMatPanel"));
        setAccessibleName(QStringLiteral("Desktop Shield"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(18, 18, 22));
    }
};

} // namespace

DeskMatConfigurator::Availability DeskMatConfigurator::detectAvailability()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return DesktopCompositorMonitor::shared().isRunning() ? Availability::available : Availability::noCompositor;
    // A prefix match, because Qt also has Wayland platform names with a suffix, such as
    // "wayland-egl".
    if (platform.startsWith(QLatin1String("wayland")))
        return Availability::waylandSession;
    return Availability::unsupportedPlatform;
}

QString DeskMatConfigurator::unavailableReason(Availability availability)
{
    switch (availability) {
    case Availability::waylandSession:
        return QStringLiteral("not shown under Wayland; start with QT_QPA_PLATFORM=xcb for an X11 session");
    case Availability::noCompositor:
        return QStringLiteral("not shown; no compositing manager is running");
    case Availability::unsupportedPlatform:
        return QStringLiteral("not shown on the \"%1\" platform").arg(QGuiApplication::platformName());
    case Availability::available:
        break;
    }
    return {};
}

// NaN is tested first because every comparison with it is false, so std::clamp would hand it back
// unchanged. A strength of 1.7 gives 1.0 and -0.2 gives 0.0.
double DeskMatConfigurator::clampedOpacity(double strength)
{
    return std::isnan(strength) ? 0.0 : std::clamp(strength, 0.0, 1.0);
}

std::optional<QRect> DeskMatConfigurator::mainScreenGeometry(const QWidget *mainWindow)
{
    // A widget has no window handle until its native window is created; until then the primary
    // screen stands in.
    const QWindow *handle = mainWindow ? mainWindow->windowHandle() : nullptr;
    QScreen *screen = handle ? handle->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().constFirst();
    if (!screen)
        return std::nullopt;
    return screen->geometry();
}

DeskMatConfigurator::DeskMatConfigurator(QWidget *host, Availability availability, ScreenGeometry screenGeometry)
    : QObject(host), m_host(host), m_availability(availability), m_screenGeometry(std::move(screenGeometry))
{
    assertMainThread();
    host->installEventFilter(this);
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == enabledKey || key == strengthKey)
            scheduleUpdate();
    });
    connect(&DesktopCompositorMonitor::shared(), &DesktopCompositorMonitor::runningChanged, this,
            [this] { setAvailability(detectAvailability()); });
    // Queued rather than run here, so a host still under construction can first be placed in its
    // window.
    scheduleUpdate();
}

void DeskMatConfigurator::setAvailability(Availability availability)
{
    assertMainThread();
    if (availability == m_availability)
        return;
    m_availability = availability;
    // Without a compositor the veil's opacity is ignored: it would black the desktop out.
    if (availability != Availability::available && m_matPanel)
        m_matPanel->hide();
    // The reason may be a different one now, so it may be printed once more.
    m_reportedUnavailable = false;
    scheduleUpdate();
}

DeskMatConfigurator::~DeskMatConfigurator()
{
    tearDown();
}

// Gathers the requests of one event-loop turn: when the enabled flag and the strength change
// together, the second call finds the flag set and one update applies both.
void DeskMatConfigurator::scheduleUpdate()
{
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    QMetaObject::invokeMethod(this, &DeskMatConfigurator::runScheduledUpdate, Qt::QueuedConnection);
}

void DeskMatConfigurator::runScheduledUpdate()
{
    // Cleared before the work, so a change that arrives during update() queues another turn
    // instead of being dropped.
    m_updateScheduled = false;
    // Not yet in a shown window: the next update tries again.
    QWidget *mainWindow = m_host ? m_host->window() : nullptr;
    // A host that is its own window has not been placed in a main window yet. The host's Show
    // event is what brings the next try in the usual case.
    if (!mainWindow || mainWindow == m_host || !mainWindow->isVisible())
        return;
    update(mainWindow, SettingsKeyRegistry::boolValue(enabledKey), SettingsKeyRegistry::doubleValue(strengthKey));
}

void DeskMatConfigurator::update(QWidget *mainWindow, bool isEnabled, double strength)
{
    assertMainThread();
    // Comes before the availability check, so a shield that is switched off never prints why it
    // cannot show.
    if (!isEnabled) {
        if (m_matPanel)
            m_matPanel->hide();
        return;
    }
    if (m_availability != Availability::available) {
        reportUnavailable();
        return;
    }
    ensurePanel(mainWindow);
    if (!m_matPanel)
        return;
    // Set before the panel is shown, since the fill is opaque and would otherwise appear at full
    // strength first. On a visible panel this alone applies a new strength.
    m_matPanel->setWindowOpacity(clampedOpacity(strength));
    if (!m_matPanel->isVisible())
        showPanel();
}

// Makes the panel on the first call and only refits it afterwards. When the screen is unknown an
// existing panel keeps its old geometry. observe() is reached only on creation, so a panel follows
// the window it was first made for.
void DeskMatConfigurator::ensurePanel(QWidget *mainWindow)
{
    const std::optional<QRect> geometry = m_screenGeometry(mainWindow);
    if (m_matPanel) {
        if (geometry)
            m_matPanel->setGeometry(*geometry);
        return;
    }
    // No screen at all: make nothing now; the next update tries again.
    if (!geometry)
        return;
    m_matPanel = std::make_unique<DeskMatPanel>();
    m_matPanel->setGeometry(*geometry);
    observe(mainWindow);
}

void DeskMatConfigurator::observe(QWidget *mainWindow)
{
    m_observedWindow = mainWindow;
    mainWindow->installEventFilter(this);
    if (QWindow *handle = mainWindow->windowHandle())
        m_screenConnection = connect(handle, &QWindow::screenChanged, this, &DeskMatConfigurator::mainWindowDidChangeScreen);
}

void DeskMatConfigurator::mainWindowDidChangeScreen()
{
    if (!m_matPanel || !m_observedWindow)
        return;
    if (const std::optional<QRect> geometry = m_screenGeometry(m_observedWindow))
        m_matPanel->setGeometry(*geometry);
}

// The order matters: show() creates the native window, and before that windowHandle() has nothing
// to give to the blur request or the restack.
void DeskMatConfigurator::showPanel()
{
    m_matPanel->show();
    // Where the window manager blurs behind translucent windows, the veil blurs the desktop too.
    X11WindowStacking::requestBlurBehind(m_matPanel->windowHandle());
    restack();
}

// Needed after each showing and each activation of the main window: the window manager does not
// move the veil along when it raises that window, so other windows could be left between the two.
void DeskMatConfigurator::restack()
{
    if (!m_matPanel || !m_matPanel->isVisible() || !m_observedWindow)
        return;
    if (!X11WindowStacking::isX11Session()
        || X11WindowStacking::restackBelow(m_matPanel->windowHandle(), m_observedWindow->windowHandle()))
        return;
    // The server refused the restack: raise both in order.
    m_matPanel->raise();
    m_observedWindow->raise();
}

// Can be called repeatedly, and the destructor relies on that. The observed window may already be
// gone, in which case its pointer reads null and there is no filter to remove. A later update()
// starts over with a new panel and a new observation.
void DeskMatConfigurator::tearDown()
{
    if (m_screenConnection)
        disconnect(m_screenConnection);
    if (m_observedWindow)
        m_observedWindow->removeEventFilter(this);
    m_observedWindow = nullptr;
    m_matPanel.reset();
}

// Prints once for each availability state, however many updates find the shield switched on but
// unable to show.
void DeskMatConfigurator::reportUnavailable()
{
    if (m_reportedUnavailable)
        return;
    m_reportedUnavailable = true;
    Diagnostics::printLine(QStringLiteral("Desktop Shield: ") + unavailableReason(m_availability));
}

// Serves both the host and the observed main window, and only watches: the base class returns
// false, so the events still reach their widgets.
bool DeskMatConfigurator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host) {
        if (event->type() == QEvent::Show)
            scheduleUpdate();
    } else if (watched == m_observedWindow && m_matPanel) {
        switch (event->type()) {
        case QEvent::Show:
            // Goes through the settings again instead of showing the panel directly, so a shield
            // switched off while the window was hidden stays away.
            scheduleUpdate();
            break;
        case QEvent::WindowActivate:
            restack();
            break;
        case QEvent::Hide:
            // The veil goes with its window (minimised or closed) and comes back with it.
            m_matPanel->hide();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
