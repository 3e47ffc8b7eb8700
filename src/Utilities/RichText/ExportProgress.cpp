/*
 * Settles cancel against commit on one atomic stage: whichever moves it from `running` first wins
 * for good.
 */
#include "ExportProgress.h"

#include <algorithm>
#include <cmath>

bool ExportProgress::cancel()
{
    int stage = running;
    return m_stage.compare_exchange_strong(stage, cancelled) || stage == cancelled;
}

bool ExportProgress::commit()
{
    int stage = running;
    return m_stage.compare_exchange_strong(stage, committed) || stage == committed;
}

void ExportProgress::report(const Step &step, qint64 done, qint64 total)
{
    const double within = total > 0 ? std::clamp(double(done) / double(total), 0.0, 1.0) : 1.0;
    // A step from 0.5 to 1 with 1 of 4 done gives 625.
    const int permille = int(std::lround(1000 * (step.from + (step.to - step.from) * within)));
    int was = m_permille.load();
    // A failed exchange reloads `was`, so a late, smaller report ends the loop.
    while (permille > was && !m_permille.compare_exchange_weak(was, permille)) {
    }
}
