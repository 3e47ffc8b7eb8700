/*
 * Runs an export or print on a background thread and delivers its outcome to a job object.
 * perform() does the work and, for a file, writes the result; the worker and the job share a State
 * by shared pointer, so it outlives whichever goes first. Cancelling and committing compete on the
 * shared progress, and the mutex lets the destructor wait out a write.
 */
#include "NoteOutputJob.h"

#include "Platform/AtomicFile.h"
#include "Platform/MainThread.h"
#include "Platform/UserInteraction.h"
#include "Utilities/Process/DetachedWork.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace {

std::atomic<int> worksRunning = 0;

struct Outcome {
    NoteOutputJob::End end = NoteOutputJob::End::finished;
    QString failure;
};

} // namespace

struct NoteOutputJob::State {
    ExportProgress progress;
    // Held while the file is written: a job that goes waits for it.
    QMutex writing;
};

namespace {

Outcome perform(ExportProgress &progress, QMutex &writing, const NoteOutputJob::Request &request)
{
    using End = NoteOutputJob::End;
    if (progress.isCancelled())
        return {End::cancelled, {}};
    const Result<QByteArray> bytes = request.work(progress);
    if (progress.isCancelled())
        return {End::cancelled, {}};
    if (!bytes)
        return {End::failed, bytes.errorMessage()};
    if (!request.path)
        return {};
    // The lock comes before commit(), so a destructor whose cancel arrives after the commit finds
    // the mutex held and waits for the write. The other way round, it could slip between the two
    // and return too early.
    const QMutexLocker locked(&writing);
    if (!progress.commit())
        return {End::cancelled, {}};
    if (const Status written = AtomicFile::writeChosenByUser(*request.path, *bytes); !written)
        return {End::failed, request.writeFailure.isEmpty() ? written.errorMessage() : request.writeFailure};
    return {};
}

} // namespace

NoteOutputJob *NoteOutputJob::start(Request request, QObject *owner)
{
    assertMainThread();
    return new NoteOutputJob(std::move(request), owner);
}

NoteOutputJob::NoteOutputJob(Request request, QObject *owner)
    : QObject(owner), m_state(std::make_shared<State>()), m_path(request.path), m_failureTitle(request.failureTitle)
{
    // Counted before the thread starts, so working() already includes a job that has only been
    // queued.
    ++worksRunning;
    DetachedWork::run(
        this,
        [state = m_state, request = std::move(request)]() mutable {
            const Outcome outcome = perform(state->progress, state->writing, request);
            // What the work holds (a printer, the note) goes here, before the work counts as done.
            request = Request();
            --worksRunning;
            return outcome;
        },
        [this](const Outcome &outcome) { end(outcome.end, outcome.failure); }, BackgroundPriority::Wait::user);
}

NoteOutputJob::~NoteOutputJob()
{
    if (!m_ended)
        m_state->progress.cancel();
    // A file being written is finished first: none is left half written.
    const QMutexLocker writeOver(&m_state->writing);
}

const ExportProgress &NoteOutputJob::progress() const
{
    return m_state->progress;
}

void NoteOutputJob::cancel()
{
    // Ends the job without waiting for its worker; the outcome that worker delivers later meets
    // m_ended in end() and is dropped.
    if (!m_ended && m_state->progress.cancel())
        end(End::cancelled);
}

int NoteOutputJob::working()
{
    return worksRunning.load();
}

void NoteOutputJob::end(End end, const QString &failure)
{
    if (m_ended)
        return;
    m_ended = true;
    emit ended(end);
    deleteLater();
    if (end == End::failed)
        UserInteraction::current().showAlert({m_failureTitle, failure, UserInteraction::AlertStyle::Warning});
}
