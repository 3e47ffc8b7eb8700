/*
 * Runs the abort function, if one is set, on the first cancel().
 */
#include "GoogleDriveTransfer.h"

void GoogleDriveTransfer::cancel()
{
    if (m_cancelled)
        return;
    // Set first, so an abort that calls cancel() again returns at once.
    m_cancelled = true;
    if (m_abort)
        m_abort();
}
