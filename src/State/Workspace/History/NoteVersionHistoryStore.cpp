#include "NoteVersionHistoryStore.h"

#include "Models/Store/Library/ProjectLibraryController.h"
#include "Models/Store/Library/RefusedProjectWrite.h"

#include "Platform/AtomicFile.h"
#include "Utilities/Process/BackgroundPriority.h"
#include "Utilities/Process/DetachedWork.h"
#include "Utilities/RichText/Base64Stream.h"
#include "Utilities/Text/WordCount.h"
#include "Platform/BoundedFileRead.h"
#include "Platform/Diagnostics.h"
#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserInteraction.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <functional>
#include <cmath>
#include <limits>

namespace NoteVersionHistoryStore {

namespace {

QString historyFilePath(const QString &directory, const QUuid &noteID)
{
    return QDir(directory).filePath(JsonCodec::uuidString(noteID) + QStringLiteral(".json"));
}

// Read as the other numeric settings are: a fractional number counts by its whole part.
int maxSnapshots()
{
    const std::optional<double> stored = UserDefaults::standard().doubleValue(QLatin1String(maxSnapshotsKey));
    if (!stored || !std::isfinite(*stored) || *stored < 1)
        return defaultMaxSnapshots;
    return int(std::min(std::trunc(*stored), double(std::numeric_limits<int>::max())));
}

QString folderKey(const QString &folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// History folders told of a history set aside since their project opened. Main thread.
QSet<QString> &toldFolders()
{
    static QSet<QString> folders;
    return folders;
}

// History folders without temporary files a crash left, since their project
// opened: read and changed on the writer thread, emptied on the main one.
QMutex cleanFoldersMutex;
QSet<QString> cleanFolders;

// The user hears of a history set aside once per history folder while its
// project is open: a damaged folder could otherwise raise an alert per note.
void tellSetAside(const QString &aside, const NoteRecord *note)
{
    // Its plain title or first line: a rich title is not read off the main thread.
    const std::optional<QString> noteTitle =
        note ? std::optional(NoteRecord::titleForList(std::nullopt, note->title, note->body)) : std::nullopt;
    Diagnostics::printLine(QStringLiteral("Quillstead version history set aside: ") + aside);
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    QMetaObject::invokeMethod(application, [aside, noteTitle] {
        const QFileInfo file(aside);
        const QString folder = folderKey(file.absolutePath());
        if (toldFolders().contains(folder))
            return;
        toldFolders().insert(folder);
        const QString whose = noteTitle ? QStringLiteral("The version history of the note “%1”").arg(*noteTitle)
                                        : QStringLiteral("A note’s version history");
        UserInteraction::current().showAlert(
            {QStringLiteral("Version History Set Aside"),
             QStringLiteral("%1 couldn't be read. It was kept as “%2” in the project’s history folder, and the note’s "
                            "history starts again. Any other history there that can't be read is kept the same way.")
                 .arg(whose, file.fileName()),
             UserInteraction::AlertStyle::Warning});
    }, Qt::QueuedConnection);
}

// A missing file is an empty history. One that exists but does not read as a
// history is renamed aside first, so the rewrite cannot destroy it, and the
// user is told; absent when even that fails.
std::optional<QList<NoteVersionSnapshot>> loadHistory(const QString &path, const NoteRecord *note)
{
    const Result<QByteArray, BoundedFileRead::ReadError> data = BoundedFileRead::read(path, maxHistoryFileBytes);
    if (!data && data.error().failure == BoundedFileRead::Failure::Missing && !QFileInfo(path).isSymLink())
        return QList<NoteVersionSnapshot>();
    if (data) {
        if (auto history = NoteVersionSnapshot::decodeHistory(*data))
            return std::move(history).value();
    }
    if (const std::optional<QString> aside = AtomicFile::setAside(path)) {
        tellSetAside(*aside, note);
        return QList<NoteVersionSnapshot>();
    }
    return std::nullopt;
}

// Temporary files of history writes that a crash cut short: removed at the
// first write into a history folder after its project opened, or at a later
// one while some were too recent to be sure no write was under way. Writes
// run one at a time, on the writer thread, so none of them is this run's.
void removeLeftTemporaries(const QString &historyFile)
{
    const QString folder = folderKey(QFileInfo(historyFile).absolutePath());
    {
        QMutexLocker lock(&cleanFoldersMutex);
        if (cleanFolders.contains(folder))
            return;
    }
    const QDateTime untouchedSince = QDateTime::currentDateTimeUtc().addSecs(-60);
    if (AtomicFile::removeLeftTemporaries(folder, QStringLiteral("*.json"), untouchedSince) == 0) {
        QMutexLocker lock(&cleanFoldersMutex);
        cleanFolders.insert(folder);
    }
}

// A "history" folder that is a link is told of once, not once per note.
bool mayWrite(const QString &projectRootURL, const QString &directory, const QString &path)
{
    const QString what = QStringLiteral("The notes’ version history");
    return RefusedProjectWrite::allowed(projectRootURL, directory, what)
        && RefusedProjectWrite::allowed(projectRootURL, path, what);
}

// The history's bytes once its oldest snapshots are dropped down to
// maxHistoryFileBytes; absent when the newest alone is larger.
std::optional<QByteArray> encodeWithinBound(QList<NoteVersionSnapshot> &history)
{
    QByteArray encoded = NoteVersionSnapshot::encodeHistory(history);
    if (encoded.size() <= maxHistoryFileBytes)
        return encoded;
    // Each snapshot weighs about what it does written alone; the newest that
    // fit are kept, then trimmed one by one should the whole still not fit.
    qint64 total = 0;
    qsizetype kept = 0;
    for (qsizetype i = history.size() - 1; i >= 0; --i) {
        total += NoteVersionSnapshot::encodeHistory({history.at(i)}).size();
        if (total > maxHistoryFileBytes)
            break;
        ++kept;
    }
    history.remove(0, history.size() - kept);
    while (!history.isEmpty()) {
        encoded = NoteVersionSnapshot::encodeHistory(history);
        if (encoded.size() <= maxHistoryFileBytes)
            return encoded;
        history.removeFirst();
    }
    return std::nullopt;
}

// The most bytes a JSON string of the text takes: an escaped control
// character six, a quote or backslash two, others their UTF-8 (a surrogate
// counted as three, its pair as six).
qint64 jsonStringBytesAtMost(const QString &text)
{
    qint64 bytes = 2;
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (unit < 0x20 || unit == 0x7f)
            bytes += 6;
        else if (unit >= 0x800)
            bytes += 3;
        else if (unit >= 0x80 || unit == u'"' || unit == u'\\')
            bytes += 2;
        else
            bytes += 1;
    }
    return bytes;
}

// The project folder is never made; the history folder only where asked.
Status writeHistory(const QString &path, const QString &projectRootURL, QList<NoteVersionSnapshot> history,
                    AtomicFile::Folder folder)
{
    const std::optional<QByteArray> encoded = encodeWithinBound(history);
    if (!encoded)
        return Error{QStringLiteral("The snapshot is larger than a history file may be.")};
    return AtomicFile::write(path, *encoded, projectRootURL, std::nullopt, folder);
}

// One line per history write that failed, whoever asked for it: a snapshot
// the user never sees go missing is still on record.
bool logged(const Status &written, const QString &path)
{
    if (!written)
        Diagnostics::printLine(QStringLiteral("Quillstead version history write failed: %1: %2")
                                   .arg(path, written.errorMessage()));
    return written.ok();
}

// What an append needs, read on the main thread; the note's texts are shared,
// not copied.
struct PendingAppend {
    QString path;
    QString projectRootURL;
    NoteRecord note;
    std::optional<QString> label;
    QDateTime capturedAt;
    int limit = defaultMaxSnapshots;
    ShapesKept shapes = ShapesKept::no;
};

std::optional<PendingAppend> prepareAppend(const NoteRecord &note, const std::optional<QString> &projectRootURL,
                                           const std::optional<QString> &label, ShapesKept shapes)
{
    const auto directory = historyDirectoryURL(projectRootURL);
    if (!directory)
        return std::nullopt;
    const QString path = historyFilePath(*directory, note.id);
    if (!mayWrite(*projectRootURL, *directory, path))
        return std::nullopt;
    return PendingAppend{path, *projectRootURL, note, label, QDateTime::currentDateTimeUtc(), maxSnapshots(), shapes};
}

// Any thread.
bool writeAppend(const PendingAppend &append)
{
    const NoteRecord &note = append.note;
    NoteVersionSnapshot snapshot;
    snapshot.id = QUuid::createUuid();
    snapshot.noteID = note.id;
    snapshot.capturedAt = append.capturedAt;
    snapshot.title = note.title;
    snapshot.bodyPlain = note.body;
    if (note.bodyRTF)
        snapshot.bodyRTFBase64 = QString::fromLatin1(note.bodyRTF->toBase64());
    snapshot.label = append.label;
    snapshot.wordCount = wordCount(note.body);
    if (note.richContentPayload)
        snapshot.richContentPayloadBase64 = QString::fromLatin1(note.richContentPayload->toBase64());
    // Kept as empty when the note has none, so restoring the snapshot takes
    // away shapes placed since.
    if (append.shapes == ShapesKept::yes)
        snapshot.shapesPayloadBase64 = QString::fromLatin1(note.shapesPayload.value_or(QByteArray()).toBase64());

    auto history = loadHistory(append.path, &note);
    if (!history)
        return logged(Error{QStringLiteral("The unreadable history there couldn't be set aside.")}, append.path);
    history->append(snapshot);
    if (history->size() > append.limit)
        history->remove(0, history->size() - append.limit);
    return logged(writeHistory(append.path, append.projectRootURL, std::move(*history), AtomicFile::Folder::create),
                  append.path);
}

void postSnapshotsDidChange(const QUuid &noteID)
{
    NotificationCenter::defaultCenter().post(QLatin1String(snapshotsDidChange), nullptr,
                                             {{QLatin1String(noteIDUserInfoKey), QVariant::fromValue(noteID)}});
}

// One thread writes the queued appends in turn, so a note's snapshots reach
// its file in the order they were taken.
class AppendWriter {
public:
    static AppendWriter &shared()
    {
        // Never destroyed: an append still queued at exit was waited for at
        // termination, and a pool torn down after the application would wait
        // for nothing.
        static AppendWriter *writer = new AppendWriter;
        return *writer;
    }

    // write runs on the writer thread; a failed write of a snapshot the user
    // asked for is told with a beep, as a refused one is. `told` hears the
    // outcome on the writer thread, before the writer is idle.
    void enqueue(const QUuid &noteID, std::function<bool()> write, bool tellFailure,
                 std::function<void(bool written)> told = {})
    {
        {
            QMutexLocker lock(&m_mutex);
            ++m_unfinished;
        }
        m_pool.start([this, noteID, write = std::move(write), tellFailure, told = std::move(told)] {
            BackgroundPriority::applyToCurrentThread();
            const bool written = write();
            if (told)
                told(written);
            if (QCoreApplication *application = QCoreApplication::instance()) {
                if (written) {
                    QMetaObject::invokeMethod(application, [noteID] { postSnapshotsDidChange(noteID); },
                                              Qt::QueuedConnection);
                } else if (tellFailure) {
                    QMetaObject::invokeMethod(application, [] { UserInteraction::current().beep(); },
                                              Qt::QueuedConnection);
                }
            }
            QMutexLocker lock(&m_mutex);
            if (--m_unfinished == 0)
                m_idle.wakeAll();
        });
    }

    // Not QThreadPool::waitForDone(), which also ends the pool's thread.
    void waitForIdle()
    {
        QMutexLocker lock(&m_mutex);
        while (m_unfinished > 0)
            m_idle.wait(&m_mutex);
    }

private:
    AppendWriter() { m_pool.setMaxThreadCount(1); }

    QThreadPool m_pool;
    QMutex m_mutex;
    QWaitCondition m_idle;
    int m_unfinished = 0;
};

} // namespace

std::optional<QString> historyDirectoryURL(const std::optional<QString> &projectRootURL)
{
    if (!projectRootURL)
        return std::nullopt;
    return QDir(ProjectLibraryController::projectDataDirectoryURL(*projectRootURL)).filePath(QStringLiteral("history"));
}

void projectDidOpen(const QString &projectRootURL)
{
    assertMainThread();
    const QString folder = folderKey(*historyDirectoryURL(projectRootURL));
    {
        QMutexLocker lock(&cleanFoldersMutex);
        cleanFolders.remove(folder);
    }
    toldFolders().remove(folder);
}

bool isAutoSnapshotEnabled()
{
    const QVariant value = UserDefaults::standard().value(QLatin1String(autoSnapshotEnabledKey));
    if (!value.isValid())
        return true;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return value.toDouble() != 0.0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("yes") || text.toLongLong() != 0;
    }
    default:
        return false;
    }
}

qint64 wordCount(const QString &text)
{
    return WordCount::of(text);
}

bool appendSnapshot(const NoteRecord &note, const std::optional<QString> &projectRootURL,
                    const std::optional<QString> &label)
{
    assertMainThread();
    std::optional<PendingAppend> append = prepareAppend(note, projectRootURL, label, ShapesKept::no);
    if (!append)
        return false;
    waitForPendingAppends();
    if (!writeAppend(*append))
        return false;
    postSnapshotsDidChange(note.id);
    return true;
}

bool SnapshotTimes::isDue(const QUuid &noteID, const QDateTime &time, double intervalSeconds) const
{
    QMutexLocker lock(&m_mutex);
    const auto last = m_times.constFind(noteID);
    return last == m_times.cend() || last->msecsTo(time) >= intervalSeconds * 1000.0;
}

void SnapshotTimes::taken(const QUuid &noteID, const QDateTime &time)
{
    QMutexLocker lock(&m_mutex);
    m_times.insert(noteID, time);
}

bool canonicallyEqual(const QString &a, const QString &b)
{
    return a == b || a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

bool appendSnapshotInBackground(const NoteRecord &note, const std::optional<QString> &projectRootURL,
                                const std::optional<QString> &label, ShapesKept shapes,
                                const std::shared_ptr<SnapshotTimes> &times, const QDateTime &time)
{
    assertMainThread();
    std::optional<PendingAppend> append = prepareAppend(note, projectRootURL, label, shapes);
    if (!append)
        return false;
    const QUuid noteID = append->note.id;
    AppendWriter::shared().enqueue(noteID, [append = std::move(*append), times, time] {
        // In turn with the automatic snapshots queued before, which it follows.
        if (times)
            times->taken(append.note.id, time);
        removeLeftTemporaries(append.path);
        return writeAppend(append);
    }, label.has_value());
    return true;
}

bool appendSnapshotIfChanged(const NoteRecord &previous, const NoteRecord &current,
                             const std::optional<QString> &projectRootURL, const std::shared_ptr<SnapshotTimes> &times,
                             const QDateTime &time, double intervalSeconds)
{
    assertMainThread();
    std::optional<PendingAppend> append = prepareAppend(current, projectRootURL, std::nullopt, ShapesKept::no);
    if (!append)
        return false;
    const QUuid noteID = append->note.id;
    AppendWriter::shared().enqueue(noteID, [append = std::move(*append), previous, times, time, intervalSeconds] {
        // One taken since this was queued stands.
        const NoteRecord &current = append.note;
        if (!times->isDue(current.id, time, intervalSeconds))
            return false;
        const bool changed = !canonicallyEqual(previous.title, current.title) || !canonicallyEqual(previous.body, current.body)
            || previous.bodyRTF != current.bodyRTF || previous.richContentPayload != current.richContentPayload;
        if (!changed)
            return false;
        // A failed append still starts a new interval, so a broken disk is
        // not retried on every save.
        times->taken(current.id, time);
        removeLeftTemporaries(append.path);
        return writeAppend(append);
    }, false);
    return true;
}

QueuedSnapshot::Outcome QueuedSnapshot::wait() const
{
    QMutexLocker lock(&m_mutex);
    while (m_outcome == Outcome::pending)
        m_finished.wait(&m_mutex);
    return m_outcome;
}

void QueuedSnapshot::finish(bool written)
{
    QMutexLocker lock(&m_mutex);
    m_outcome = written ? Outcome::written : Outcome::failed;
    m_finished.wakeAll();
}

std::shared_ptr<QueuedSnapshot> appendSnapshotAndTell(const NoteRecord &note, const std::optional<QString> &projectRootURL,
                                                      const std::optional<QString> &label, ShapesKept shapes,
                                                      QObject *receiver, std::function<void(bool written)> finished)
{
    assertMainThread();
    std::optional<PendingAppend> append = prepareAppend(note, projectRootURL, label, shapes);
    if (!append)
        return nullptr;
    auto queued = std::make_shared<QueuedSnapshot>();
    auto delivery = std::make_shared<DetachedWork::Delivery>(receiver);
    const QUuid noteID = append->note.id;
    AppendWriter::shared().enqueue(
        noteID,
        [append = std::move(*append)] {
            removeLeftTemporaries(append.path);
            return writeAppend(append);
        },
        // The caller tells the user.
        false,
        [queued, delivery, finished = std::move(finished)](bool written) {
            queued->finish(written);
            delivery->post([finished, written] { finished(written); });
        });
    return queued;
}

bool fitsBeforePlainSnapshot(const NoteRecord &note, ShapesKept shapes)
{
    const auto base64 = [](const std::optional<QByteArray> &data) -> qint64 {
        return data ? Base64Stream::encodedSize(data->size()) : 0;
    };
    const qint64 forms = base64(note.bodyRTF) + base64(note.richContentPayload)
        + (shapes == ShapesKept::yes ? base64(note.shapesPayload) : 0);
    // Keys, ids, time, label, word count and indentation of one entry, generously.
    constexpr qint64 entryOverhead = 1024;
    // The title and text are in both snapshots, the other forms in the first.
    const auto fits = [forms](qint64 textBytes) {
        return forms + 2 * (entryOverhead + textBytes) <= maxHistoryFileBytes;
    };
    // No character takes more than six bytes: where that fits, the text is not read.
    if (fits(6 * (qint64(note.title.size()) + note.body.size()) + 4))
        return true;
    return fits(jsonStringBytesAtMost(note.title) + jsonStringBytesAtMost(note.body));
}

void waitForPendingAppends()
{
    AppendWriter::shared().waitForIdle();
}

QList<NoteVersionSnapshot> snapshots(const QUuid &noteID, const std::optional<QString> &projectRootURL)
{
    const auto directory = historyDirectoryURL(projectRootURL);
    if (!directory)
        return {};
    const auto data = BoundedFileRead::read(historyFilePath(*directory, noteID), maxHistoryFileBytes);
    if (!data)
        return {};
    auto history = NoteVersionSnapshot::decodeHistory(*data);
    return history ? std::move(history).value() : QList<NoteVersionSnapshot>();
}

void deleteSnapshot(const QUuid &id, const QUuid &noteID, const std::optional<QString> &projectRootURL)
{
    assertMainThread();
    const auto directory = historyDirectoryURL(projectRootURL);
    if (!directory)
        return;
    const QString path = historyFilePath(*directory, noteID);
    if (!mayWrite(*projectRootURL, *directory, path))
        return;
    AppendWriter::shared().enqueue(noteID, [id, path, root = *projectRootURL] {
        removeLeftTemporaries(path);
        auto history = loadHistory(path, nullptr);
        if (!history)
            return logged(Error{QStringLiteral("The unreadable history there couldn't be set aside.")}, path);
        history->removeIf([&id](const NoteVersionSnapshot &snapshot) { return snapshot.id == id; });
        return logged(writeHistory(path, root, std::move(*history), AtomicFile::Folder::mustExist), path);
    }, true);
}

} // namespace NoteVersionHistoryStore
