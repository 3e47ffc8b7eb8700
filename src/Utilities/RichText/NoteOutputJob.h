#pragma once

#include "ExportProgress.h"

#include "Platform/Result.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One export or print of a note under way beside the main thread. Its work
// makes the file's bytes (or draws on a printer) on a thread of its own;
// then, for a file, they are written atomically to the chosen path. Cancel,
// the job's end (its owner going, as a window closes or the app quits) and
// a failure all leave no file behind: the work stops at its next step and
// nothing is written, and a write under way is waited for, so none is left
// half done. As it ends it says so, shows the failure alert, and deletes
// itself. Made and used on the main thread.
class NoteOutputJob final : public QObject {
    Q_OBJECT
public:
    // Runs beside the main thread: the bytes to write (empty for a printer),
    // reporting on `progress` and stopping when it is cancelled.
    using Work = std::function<Result<QByteArray>(ExportProgress &progress)>;

    struct Request {
        Work work;
        // Where the bytes go; none for a printer.
        std::optional<QString> path;
        // The failure alert's title.
        QString failureTitle;
        // Said when the write fails; empty, the write's own reason is.
        QString writeFailure;
    };

    enum class End { finished, cancelled, failed };
    Q_ENUM(End)

    static NoteOutputJob *start(Request request, QObject *owner);
    ~NoteOutputJob() override;

    // The file it writes; none for a printer.
    const std::optional<QString> &path() const { return m_path; }
    // How far the work has got; read at any time.
    const ExportProgress &progress() const;
    // Ends the job at once as cancelled; its work stops at its next step.
    // Too late once its file is being written or its pages went to a
    // printer (progress().isCancellable()): then nothing changes.
    void cancel();

    // Works still running on their threads, ended jobs' too: tests wait for
    // them before the application goes.
    static int working();

signals:
    // Once, as it ends; the failure alert follows.
    void ended(NoteOutputJob::End end);

private:
    struct State;

    NoteOutputJob(Request request, QObject *owner);
    void end(End end, const QString &failure = QString());

    std::shared_ptr<State> m_state;
    std::optional<QString> m_path;
    QString m_failureTitle;
    bool m_ended = false;
};
