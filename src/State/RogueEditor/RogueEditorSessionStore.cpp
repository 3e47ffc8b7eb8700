/*
 * Keeps each window's state in a JSON file and moves the slow part, joining text and writing, onto
 * a pool thread. write() puts the newest state into m_queued and starts a job for the id;
 * writeNext() takes the state out, builds the bytes and hands them to AtomicFile. m_mutex guards
 * the queue, the count of unfinished jobs and the failure flag, which waitForWrites() sleeps on
 * and then collects. load() and the showing markers work on the folder directly in the caller's
 * thread, so load() does not see a state that is still queued.
 */
#include "RogueEditorSessionStore.h"

#include "Platform/AtomicFile.h"
#include "Utilities/Process/BackgroundPriority.h"
#include "Platform/BoundedFileRead.h"
#include "Platform/Diagnostics.h"
#include "Platform/FileLocations.h"
#include "Platform/JsonCodec.h"
#include "Platform/WriteDestination.h"
#include "Utilities/RichText/RichTextPieces.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMutexLocker>

#include <algorithm>

#include <unistd.h>

namespace {

const QString recordSuffix = QStringLiteral(".json");
const QString showingSuffix = QStringLiteral(".showing");
// A record holds a note's whole text, its RTF and its rich content in Base64:
// anything larger is not one of ours.
constexpr qint64 maxRecordBytes = 512LL * 1024 * 1024;

// The record's JSON, with the text members spliced in as bytes: going
// through QJsonObject would copy megabytes of Base64 into UTF-16 and back.
QByteArray recordBytes(const RogueEditorWindowState &state)
{
    // Qt's implicit sharing makes this copy cheap: the large members are shared until they are
    // cleared here, and the caller's state keeps its own.
    RogueEditorWindowState small = state;
    small.plainBody.clear();
    small.bodyRTF.reset();
    small.richBody.reset();
    small.typingAttributesPayload.reset();
    QJsonObject members = small.toJson();
    // toJson() writes plainBody even when it is empty, so without this the key would stand in the
    // record twice.
    members.remove(QStringLiteral("plainBody"));
    QByteArray bytes = JsonCodec::compactBytes(members);
    // id and isOpen are written unconditionally, so the object has members left and the comma that
    // starts the next piece is valid.
    bytes.chop(1); // the closing brace

    // The one-element array lets the codec do the quoting and escaping. A body of a"b gives
    // ["a\"b"], and dropping the first and last byte leaves the finished JSON string with its
    // quotes.
    const QByteArray plain = JsonCodec::compactBytes(QJsonArray{state.plainBody});
    // An estimate that spares regrowing the buffer. The plainBody key with its punctuation and the
    // closing brace take 14 of the 32 bytes; Base64 turns 300 bytes into 400, and the 40 cover
    // padding, quotes and the longest key, which has 23 letters.
    qsizetype size = bytes.size() + plain.size() + 32;
    for (const std::optional<QByteArray> *data : {&state.bodyRTF, &state.richBody, &state.typingAttributesPayload})
        size += *data ? (*data)->size() * 4 / 3 + 40 : 0;
    bytes.reserve(size);
    bytes += ",\"plainBody\":";
    bytes += QByteArrayView(plain).sliced(1, plain.size() - 2);
    const auto putBytes = [&bytes](const char *key, const std::optional<QByteArray> &data) {
        if (!data)
            return;
        bytes += ",\"";
        bytes += key;
        bytes += "\":\"";
        // The Base64 alphabet holds no character that JSON must escape, so the bytes go in as they
        // are.
        bytes += data->toBase64();
        bytes += '"';
    };
    putBytes("bodyRTF", state.bodyRTF);
    putBytes("richBody", state.richBody);
    putBytes("typingAttributesPayload", state.typingAttributesPayload);
    bytes += '}';
    return bytes;
}

} // namespace

RogueEditorSessionStore::RogueEditorSessionStore(const QString &directory)
    : m_directory(directory)
{
    // With a single thread, two jobs for the same id cannot overlap, so an older state cannot land
    // on top of a newer one.
    m_writer.setMaxThreadCount(1);
}

RogueEditorSessionStore::~RogueEditorSessionStore()
{
    // Jobs use the mutex, the queue and the wait condition. These are declared after m_writer and
    // so destroyed before it, which makes the pool's own wait in its destructor too late.
    m_writer.waitForDone();
}

QString RogueEditorSessionStore::defaultDirectory()
{
    return FileLocations::applicationSupportDirectory() + QStringLiteral("/Floating Editors");
}

QString RogueEditorSessionStore::filePath(const QString &windowID) const
{
    const QByteArray name = QCryptographicHash::hash(windowID.toUtf8(), QCryptographicHash::Sha1).toHex();
    return m_directory + QLatin1Char('/') + QString::fromLatin1(name) + recordSuffix;
}

std::optional<QList<RogueEditorWindowState>> RogueEditorSessionStore::load() const
{
    const QStringList names = QDir(m_directory).entryList({QLatin1Char('*') + recordSuffix}, QDir::Files);
    // Absent and empty differ for the caller: an empty list means that record files exist but none
    // of them gave a state.
    if (names.isEmpty())
        return std::nullopt;
    QList<RogueEditorWindowState> states;
    for (const QString &name : names) {
        const QString path = m_directory + QLatin1Char('/') + name;
        if (const QString marker = showingMarkerPath(path); QFileInfo::exists(marker)) {
            const std::optional<QString> aside = AtomicFile::setAside(path);
            Diagnostics::printLine(QStringLiteral("[RogueEditorSession] A window record the app stopped on was set aside: %1")
                                       .arg(aside.value_or(path)));
            // The marker goes only once its record has moved. If the move failed, the marker stays
            // and the next load() passes over the record again.
            if (aside)
                QFile::remove(marker);
            continue;
        }
        const std::optional<QByteArray> bytes = BoundedFileRead::read(path, maxRecordBytes).toOptional();
        const std::optional<QJsonObject> object = bytes ? JsonCodec::parseObject(*bytes) : std::nullopt;
        Result<RogueEditorWindowState> state = object ? RogueEditorWindowState::fromJson(*object)
                                                      : Result<RogueEditorWindowState>(Error{});
        // Both paths are built from m_directory, a slash and a name, so comparing strings is
        // enough. A record copied under another name fails here, which keeps one id from appearing
        // twice in the list.
        if (!state || filePath(state->id) != path) {
            Diagnostics::printLine(QStringLiteral("[RogueEditorSession] Unreadable window record skipped: %1").arg(path));
            continue;
        }
        states.append(std::move(state).value());
    }
    // The folder lists files by their hashed names, an order that has nothing to do with the ids.
    std::sort(states.begin(), states.end(),
              [](const RogueEditorWindowState &a, const RogueEditorWindowState &b) { return a.id < b.id; });
    return states;
}

QString RogueEditorSessionStore::showingMarkerPath(const QString &recordPath) const
{
    // Turns x.json into x.showing, which the *.json filter in load() does not pick up as a record.
    return recordPath.left(recordPath.size() - recordSuffix.size()) + showingSuffix;
}

void RogueEditorSessionStore::markShowing(const QString &windowID) const
{
    // Written at once: what it guards may never give the event loop back.
    QDir().mkpath(m_directory);
    Result<WriteDestination> marker = WriteDestination::open(showingMarkerPath(filePath(windowID)), m_directory);
    // The marker's existence is all that load() tests, so the file is closed again with nothing
    // written to it.
    Result<int> opened = marker ? marker->openOwnFile(0644) : Result<int>(marker.error());
    if (!opened)
        Diagnostics::printLine(QStringLiteral("[RogueEditorSession] %1").arg(opened.errorMessage()));
    else
        ::close(*opened);
}

void RogueEditorSessionStore::clearShowing(const QString &windowID) const
{
    QFile::remove(showingMarkerPath(filePath(windowID)));
}

void RogueEditorSessionStore::write(const RogueEditorWindowState &state, std::shared_ptr<const RichTextPieces> text)
{
    // An id found in m_queued has a job that has not taken it yet, so replacing the value is
    // enough: three quick calls can end as one job, counted once in m_unfinished.
    bool alreadyQueued = false;
    {
        QMutexLocker lock(&m_mutex);
        alreadyQueued = m_queued.contains(state.id);
        m_queued.insert(state.id, {state, std::move(text)});
        if (!alreadyQueued)
            ++m_unfinished;
    }
    if (!alreadyQueued) {
        const QString id = state.id;
        // The job carries the id and not the state, so it picks up whatever is newest when it
        // runs.
        m_writer.start([this, id] { writeNext(id); });
    }
}

void RogueEditorSessionStore::writeNext(const QString &windowID)
{
    BackgroundPriority::applyToCurrentThread();
    Queued queued;
    {
        QMutexLocker lock(&m_mutex);
        // Taking the entry out before the slow work means that a write() arriving during it finds
        // no entry and starts a job of its own.
        queued = m_queued.take(windowID);
    }
    RogueEditorWindowState &state = queued.state;
    if (queued.text)
        queued.text->joinInto(state.plainBody, state.bodyRTF, state.richBody);
    QDir().mkpath(m_directory);
    const Status status = AtomicFile::write(filePath(windowID), recordBytes(state), m_directory);
    if (!status)
        Diagnostics::printLine(QStringLiteral("[RogueEditorSession] %1").arg(status.errorMessage()));
    QMutexLocker lock(&m_mutex);
    m_failed = m_failed || !status;
    // The count drops after the file work and under the same lock as m_failed, so a woken waiter
    // sees the outcome of the last job too.
    if (--m_unfinished == 0)
        m_allFinished.wakeAll();
}

bool RogueEditorSessionStore::waitForWrites()
{
    // Not QThreadPool::waitForDone(), which also ends the pool's thread.
    QMutexLocker lock(&m_mutex);
    // Tested in a loop because a wait may wake without cause, or after another write has been
    // counted.
    while (m_unfinished > 0)
        m_allFinished.wait(&m_mutex);
    const bool succeeded = !m_failed;
    // Cleared so that a failure is reported by one call and not by the calls after it.
    m_failed = false;
    return succeeded;
}
