// Runs a fuzz target's check once over each file named, or each file of each
// folder named, as libFuzzer does over a corpus; a broken check aborts, and the
// last file named on stderr is the one that broke it.
//
// As with libFuzzer, "-timeout=N" limits each input to N seconds: an input
// that takes longer fails the run, however quick the others are. An input the
// target rejects (it returns -1, as libFuzzer's targets do for an input that
// never reaches the code under test) fails the run too: a seed is there to
// reach its reader. "-rejected=PATH" names a file, or a folder of files, kept
// to be rejected (a format no reader takes): each is run, and fails the run
// if the target takes it.
#include "Platform/ApplicationTermination.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

using Clock = std::chrono::steady_clock;

// Ends the process when one input runs past the limit, so a hang is a
// finding rather than a wait for the test runner's own timeout.
class InputWatchdog {
public:
    explicit InputWatchdog(std::chrono::seconds limit)
        : m_limit(limit)
        , m_thread([this] { watch(); })
    {
    }

    ~InputWatchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    void start(const QString &path)
    {
        const std::lock_guard lock(m_mutex);
        m_path = path.toLocal8Bit();
        m_started = Clock::now();
        m_running = true;
    }

    void stop()
    {
        const std::lock_guard lock(m_mutex);
        m_running = false;
    }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_done) {
            m_wake.wait_for(lock, std::chrono::milliseconds(200));
            if (m_running && Clock::now() - m_started > m_limit) {
                std::fprintf(stderr, "%s: took longer than %lld s\n", m_path.constData(),
                             static_cast<long long>(m_limit.count()));
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    }

    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    QByteArray m_path;
    Clock::time_point m_started;
    bool m_running = false;
    bool m_done = false;
    std::thread m_thread;
};

// The files `path` names: itself, or those of the folder it is.
std::optional<QStringList> filesNamed(const QString &path)
{
    const QFileInfo named(path);
    if (named.isFile())
        return QStringList{named.filePath()};
    if (!named.isDir())
        return std::nullopt;
    QStringList files;
    for (const QFileInfo &file : QDir(named.filePath()).entryInfoList(QDir::Files, QDir::Name))
        files << file.filePath();
    return files;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList files;
    QSet<QString> listed;
    QSet<QString> keptRejected;
    long long timeoutSeconds = 0;
    for (int i = 1; i < argc; ++i) {
        QByteArray argument(argv[i]);
        if (argument.startsWith("-timeout=")) {
            timeoutSeconds = argument.mid(9).toLongLong();
            continue;
        }
        const bool rejected = argument.startsWith("-rejected=");
        if (rejected)
            argument = argument.mid(10);
        const std::optional<QStringList> named = filesNamed(QFile::decodeName(argument));
        if (!named) {
            std::fprintf(stderr, "no such file or folder: %s\n", argument.constData());
            return 2;
        }
        for (const QString &file : *named) {
            const QString canonical = QFileInfo(file).canonicalFilePath();
            if (rejected)
                keptRejected.insert(canonical);
            if (!listed.contains(canonical)) {
                listed.insert(canonical);
                files << file;
            }
        }
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: %s [-timeout=seconds] [-rejected=file-or-folder]... file-or-folder...\n", argv[0]);
        return 2;
    }
    LLVMFuzzerInitialize(&argc, &argv);
    std::optional<InputWatchdog> watchdog;
    if (timeoutSeconds > 0)
        watchdog.emplace(std::chrono::seconds(timeoutSeconds));
    qsizetype failed = 0;
    for (const QString &path : std::as_const(files)) {
        std::fprintf(stderr, "%s\n", qPrintable(path));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        const QByteArray bytes = file.readAll();
        if (watchdog)
            watchdog->start(path);
        const int result = LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
        if (watchdog)
            watchdog->stop();
        const bool keptToBeRejected = keptRejected.contains(QFileInfo(path).canonicalFilePath());
        if (result != 0 && !keptToBeRejected) {
            std::fprintf(stderr, "%s: rejected before reaching its reader\n", qPrintable(path));
            ++failed;
        } else if (result == 0 && keptToBeRejected) {
            std::fprintf(stderr, "%s: reached a reader, though kept as one no reader takes\n", qPrintable(path));
            ++failed;
        }
    }
    const int code = failed > 0 ? 1 : 0;
    if (failed > 0)
        std::fprintf(stderr, "%lld of %lld inputs did not do what they are kept for\n", static_cast<long long>(failed),
                     static_cast<long long>(files.size()));
    else
        std::fprintf(stderr, "%lld inputs passed\n", static_cast<long long>(files.size()));
    // A page render given up at its time limit may still run on a thread of
    // its own: the process ends without freeing what it uses.
    ApplicationTermination::exitIfWorkRemains(code);
    return code;
}
