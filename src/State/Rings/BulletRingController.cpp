/*
 * Supplies the shared ring keyboard handling with bullets from a library, which is read at each
 * use rather than copied, and passes choices on to the host's callbacks.
 */
#include "BulletRingController.h"

#include "Models/Editor/CustomBulletLibrary.h"

BulletRingController::BulletRingController(QObject *parent, CustomBulletLibrary *library)
    : PickerRingController(Qt::Key_J, closeOnSelectionKey, parent)
    , m_library(library ? library : &CustomBulletLibrary::shared())
{
    // Library changes are forwarded as the ring's own signal, so views need only watch the
    // controller.
    connect(m_library, &CustomBulletLibrary::bulletsChanged, this, &PickerRingController::contentChanged);
}

QList<CustomBullet> BulletRingController::ringBullets() const
{
    return m_library ? m_library->bullets().mid(0, ringCapacity) : QList<CustomBullet>{};
}

int BulletRingController::slotCount() const
{
    // The guarded pointer turns null when the library is destroyed; zero slots then keeps the base
    // class from calling applySlot.
    return m_library ? int(std::min<qsizetype>(m_library->bullets().size(), ringCapacity)) : 0;
}

void BulletRingController::applySlot(int index)
{
    // Copied: the callback may change the library.
    const CustomBullet bullet = m_library->bullets().at(index);
    if (onApplyBullet)
        onApplyBullet(bullet);
}

void BulletRingController::requestReset()
{
    if (onRemoveBullet)
        onRemoveBullet();
}
