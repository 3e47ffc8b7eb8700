/*
 * Queues one call to itself and ignores further requests until it runs.
 */
#include "Utilities/Process/CoalescedCall.h"

CoalescedCall::CoalescedCall(QObject *context, std::function<void()> call)
    : QObject(context), m_call(std::move(call))
{
}

void CoalescedCall::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first, so a schedule() from within the call queues another.
            m_pending = false;
            m_call();
        },
        Qt::QueuedConnection);
}
