/*
 * Connects two ring controllers to the editor: picks go out as posted format commands, and a
 * toggle first puts the ring's panel over the given host, then hands the caret's rectangle to the
 * controller. The constructor sets the callbacks before a ring can be toggled, while panels are
 * made on demand. The controllers are children of this object; the panels live in the host's
 * window, so guarded pointers track them.
 */
#include "EditorRings.h"

#include "BulletRingOverlay.h"
#include "ColorRingOverlay.h"
#include "RingFormatPosts.h"

#include "Views/Editor/TextView/EditorTextBridge.h"

#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Rings/BulletRingController.h"
#include "State/Rings/ColorRingController.h"

#include <QColor>

namespace {

// The panel lies over the host it was made for; a new host gets a new panel.
template <typename Overlay, typename Controller>
void placeOver(QPointer<Overlay> &overlay, Controller *controller, QWidget *host)
{
    // A panel whose text view has died reports a null host, so it is replaced here even before its
    // deferred deletion runs.
    if (overlay && overlay->host() == host)
        return;
    // The old panel's destructor closes the ring, so the toggle that follows starts from a closed
    // ring on the new host.
    delete overlay;
    overlay = new Overlay(controller, host);
}

} // namespace

EditorRings::EditorRings(QObject *parent)
    : QObject(parent)
    , m_colorRing(new ColorRingController(this))
    , m_bulletRing(new BulletRingController(this))
{
    // The callbacks hold no note: the active document text view takes the command.
    m_colorRing->onApplyColor = [](const QColor &color) { RingFormatPosts::postForegroundColor(color); };
    m_colorRing->onResetDefault = [] { RingFormatPosts::postForegroundColor(Qt::white); };
    m_bulletRing->onApplyBullet = [](const CustomBullet &bullet) { RingFormatPosts::postCustomBullet(bullet); };
    m_bulletRing->onRemoveBullet = [] { RingFormatPosts::postRemoveCustomBullet(); };

    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(ColorRingController::paletteDidChangeNotification, this,
                       [this](const Notification &) { m_colorRing->reloadPalette(std::nullopt); });
    for (const QString &name : {ColorRingController::openSettingsNotification, BulletRingController::openSettingsNotification}) {
        center.addObserver(name, this, [](const Notification &) {
            NotificationCenter::defaultCenter().post(AppCommandEvents::openSettingsWindow);
        });
    }
}

ColorRingOverlay *EditorRings::colorRingOverlay() const
{
    return m_colorOverlay;
}

BulletRingOverlay *EditorRings::bulletRingOverlay() const
{
    return m_bulletOverlay;
}

void EditorRings::toggleColorRing(QWidget *host)
{
    // The panel comes first, so that it is already connected to the controller when the ring
    // opens.
    placeOver(m_colorOverlay, m_colorRing, host);
    m_colorRing->toggle(EditorTextBridge::cursorRectInScrollView());
}

void EditorRings::toggleBulletRing(QWidget *host)
{
    placeOver(m_bulletOverlay, m_bulletRing, host);
    m_bulletRing->toggle(EditorTextBridge::cursorRectInScrollView());
}

void EditorRings::closeRings()
{
    m_colorRing->setPresented(false);
    m_bulletRing->setPresented(false);
}
