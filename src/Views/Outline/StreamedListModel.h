#pragma once

#include "Utilities/Process/LargePages.h"
#include "Utilities/Process/SliceTurn.h"

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

// A list model whose rows a rebuild can take a part at a time, a slice per
// turn of the event loop, in order: a row the list holds where the new list
// has it stays (brought up to date), the new rows before it are inserted,
// rows the list holds before the next new one are removed where that is the
// shorter change, and the rows left over after the last part are removed.
// The view keeps its place, and a long list comes in without the event
// loop's being held for the whole of it.
template <typename Row>
class StreamedListModel : public QAbstractListModel {
public:
    // Appends about `count` more rows of the list to `rows`; true once the
    // list is whole.
    using RowStream = std::function<bool(QList<Row> &rows, qsizetype count)>;

    // Whether a rebuild is still taking its rows.
    bool rowsArriving() const { return bool(m_stream); }
    // A slice then takes at most this many rows (0: as many as fit its time).
    void setRowsPerSliceForTesting(qsizetype rows) { m_rowsPerSlice = rows; }

    // Rebuilds at a coming turn of the event loop, a part at a time; changes
    // arriving together are gathered into the one rebuild.
    void scheduleRebuild()
    {
        if (m_rebuildPending)
            return;
        m_rebuildPending = true;
        // A rebuild may stream: its first turn's fresh memory, with the room
        // it makes for the list, is faulted in meanwhile, beside the main thread.
        const qsizetype room = std::max(rowsAtMost() - streamedRows().capacity(), qsizetype(0));
        LargePages::keepHeapHeadroom(heapHeadroom + std::size_t(room) * sizeof(Row));
        // Its first turn waits behind the other lists' slices: taken with
        // theirs, and with the change that asked for it (a big project's
        // notes arriving), it held the loop for more than a frame.
        m_rebuildTurn.start();
    }

    // Runs a pending rebuild, or the rest of one under way, now.
    void ensureCurrent()
    {
        if (m_rebuildPending)
            runRebuild(true);
        else
            finishStreamNow();
    }

protected:
    explicit StreamedListModel(QObject *parent)
        : QAbstractListModel(parent)
    {
    }

    // Builds the list again: whole at once, or through startStream().
    virtual void rebuild(bool whole) = 0;
    bool rebuildPending() const { return m_rebuildPending; }

    // The rows the model shows.
    virtual QList<Row> &streamedRows() = 0;
    // The most rows the list can come to, when known (0: not known).
    virtual qsizetype rowsAtMost() const { return 0; }
    // The same row at the same place in the list.
    virtual bool sameRow(const Row &held, const Row &fresh) const = 0;
    // Told of a held row about to be brought up to date, and of rows just inserted.
    virtual void replacingRow(const Row &, const Row &) {}
    virtual void rowsTaken(qsizetype, qsizetype) {}
    // Told of held rows about to be removed before the last part is in.
    virtual void droppingRows(qsizetype, qsizetype) {}
    // After a part taken in a turn of its own, the whole part inserted.
    virtual void tookPart() {}
    // After the last part is in.
    virtual void streamFinished() {}

    // Runs `stream` for a slice. A list whole within it is returned for the
    // caller to take at once; otherwise its first rows are taken and the
    // rest follow a slice per turn. Knowing the most rows the list can come
    // to, room for them is made at once: growing, a list of a hundred
    // thousand rows would move them all to larger memory in one turn,
    // several times.
    std::optional<QList<Row>> startStream(RowStream stream)
    {
        stopStream();
        QList<Row> rows;
        // Half a slice: the same turn also takes these rows and the view lays them out.
        if (run(stream, rows, false, sliceNanoseconds / 2))
            return rows;
        // The stream must not be taken from within a part being taken.
        Q_ASSERT(!m_taking);
        m_stream = std::move(stream);
        m_streamWhole = false;
        m_partReady = false;
        m_takeAt = 0;
        ++m_streams;
        makeRoom(streamedRows(), rowsAtMost());
        // Past the room, the heap's top is fresh again.
        LargePages::keepHeapHeadroom(heapHeadroom);
        if (take(rows) && m_stream)
            m_streamTurn.start();
        return std::nullopt;
    }

    // Takes the rest of the rows now (not from within a part being taken:
    // a view told of its rows asks for them so).
    void finishStreamNow()
    {
        if (!m_stream || m_taking)
            return;
        QList<Row> rows = std::exchange(m_waiting, {});
        // A stream that has given its last rows is not asked again.
        if (!m_streamWhole)
            run(m_stream, rows, true);
        m_streamWhole = true;
        m_partReady = false;
        if (take(rows) && m_stream)
            finish();
    }

    // For a stream whose next step takes long (a pass over every note):
    // once the stream is under way, ends the slice after this step, so that
    // step starts the next. A list whole within its first slice stays so.
    void endSliceHere() { m_sliceEnds = true; }

    // Leaves the stream under way; the caller takes a whole list instead.
    void stopStream()
    {
        m_stream = {};
        m_waiting = {};
        m_streamTurn.stop();
        ++m_streams;
    }

    // A slice stops after this share of a frame, so keys and paints between
    // slices are answered within one.
    static constexpr qint64 sliceNanoseconds = 6'000'000;

private:
    // Rows asked of a stream between looks at the clock.
    static constexpr qsizetype rowsPerStep = 256;
    // How far ahead of a stream's rows the heap is kept faulted in: a few
    // slices' worth, whose faults on the main thread would cost a frame.
    static constexpr std::size_t heapHeadroom = std::size_t(8) << 20;
    // The fewest rows a part hands the list, but for the last.
    static constexpr qsizetype smallestPart = 1024;
    // How far past the place being taken a new row is looked for among the
    // rows held (a closed folder's rows, a row moved away).
    static constexpr qsizetype rowsGoneAtMost = 4096;

    // Room for `rows` to grow to `count` rows, faulted in beside the main thread.
    static void makeRoom(QList<Row> &rows, qsizetype count)
    {
        if (rows.capacity() >= count)
            return;
        rows.reserve(count);
        // The rows added would otherwise meet the fresh room's page faults one by one.
        LargePages::populateBeside(rows.constData() + rows.size(), std::size_t(rows.capacity() - rows.size()) * sizeof(Row));
    }

    void runRebuild(bool whole)
    {
        m_rebuildPending = false;
        m_rebuildTurn.stop();
        rebuild(whole);
    }

    bool run(const RowStream &stream, QList<Row> &rows, bool whole, qint64 budget = sliceNanoseconds)
    {
        QElapsedTimer clock;
        clock.start();
        // The rows may already hold some made earlier.
        const qsizetype end = rows.size() + m_rowsPerSlice;
        for (;;) {
            const qsizetype room = m_rowsPerSlice > 0 && !whole ? end - rows.size() : rowsPerStep;
            if (stream(rows, std::min(room, rowsPerStep)))
                return true;
            const bool sliceEnds = std::exchange(m_sliceEnds, false) && m_stream;
            if (!whole && (sliceEnds || clock.nsecsElapsed() > budget || (m_rowsPerSlice > 0 && rows.size() >= end)))
                return false;
        }
    }

    void takeSlice()
    {
        // A pending rebuild starts a stream of its own.
        if (!m_stream || m_taking || m_rebuildPending)
            return;
        if (!m_partReady) {
            // The slice's time runs from here: the heap's headroom may wait
            // for the kernel.
            QElapsedTimer clock;
            clock.start();
            // A list view lays out all of its rows again whenever rows are
            // inserted: rows wait until they are a share of the list's length,
            // so the list's layouts cost a bounded multiple of its final length
            // however many slices it takes.
            const qsizetype part = std::max(m_rowsPerSlice > 0 ? m_rowsPerSlice : smallestPart, streamedRows().size() / 8);
            // Room for a part and what a slice adds past it is made once, and the
            // next parts fill it again: growing from empty, an eighth of a million
            // rows would move to larger memory several times, each time fresh.
            if (m_waiting.capacity() < part)
                makeRoom(m_waiting, part + part / 4);
            // The rows made in a slice, and their strings, fill the heap beyond what it has held so far.
            LargePages::keepHeapHeadroom(heapHeadroom);
            m_streamWhole = run(m_stream, m_waiting, false, sliceNanoseconds - clock.nsecsElapsed());
            // A part is taken in a turn of its own: the view lays the whole
            // list out again in the paint after it, which on top of a
            // slice's work held the loop for more than a frame.
            m_partReady = m_streamWhole || m_waiting.size() >= part;
            m_streamTurn.start();
            return;
        }
        m_partReady = false;
        QList<Row> rows = std::exchange(m_waiting, {});
        // A view told of the rows may have taken the rest itself.
        if (!take(rows) || !m_stream)
            return;
        tookPart();
        if (m_streamWhole) {
            finish();
            return;
        }
        rows.clear();
        m_waiting = std::move(rows);
        m_streamTurn.start();
    }

    // Moves the rows out of `fresh`. False when a view told of the rows
    // taken started another rebuild or left this one, which then has the rows.
    bool take(QList<Row> &fresh)
    {
        const quint64 stream = m_streams;
        m_taking = true;
        const auto left = [&] { return stream != m_streams; };
        QList<Row> &rows = streamedRows();
        qsizetype firstChanged = -1;
        qsizetype lastChanged = -1;
        const auto heldHere = [&](const Row &row) { return m_takeAt < rows.size() && sameRow(rows.at(m_takeAt), row); };
        qsizetype next = 0;
        while (next < fresh.size()) {
            if (heldHere(fresh.at(next))) {
                Row &held = rows[m_takeAt];
                if (!(held == fresh.at(next))) {
                    replacingRow(held, fresh.at(next));
                    held = std::move(fresh[next]);
                    if (firstChanged < 0)
                        firstChanged = m_takeAt;
                    lastChanged = m_takeAt;
                }
                ++m_takeAt;
                ++next;
                continue;
            }
            // The run of new rows up to the next one the list holds here.
            qsizetype end = next + 1;
            while (end < fresh.size() && !heldHere(fresh.at(end)))
                ++end;
            const qsizetype count = end - next;
            // Or the held rows up to the new one are gone from here: a row
            // moved up leaves its old place behind, one moved down or a
            // folder closed leaves rows the list no longer has there. The
            // shorter change is made: inserting every row after a row moved
            // up would push the rows in view off, and with them the place a
            // view keeps.
            const qsizetype heldLeft = rows.size() - m_takeAt;
            const qsizetype lookAhead = std::min({heldLeft, rowsGoneAtMost + 1, end < fresh.size() ? count : heldLeft});
            qsizetype gone = 1;
            while (gone < lookAhead && !sameRow(rows.at(m_takeAt + gone), fresh.at(next)))
                ++gone;
            if (gone < lookAhead) {
                beginRemoveRows({}, int(m_takeAt), int(m_takeAt + gone - 1));
                droppingRows(m_takeAt, gone);
                rows.remove(m_takeAt, gone);
                endRemoveRows();
                if (left()) {
                    m_taking = false;
                    return false;
                }
                continue;
            }
            beginInsertRows({}, int(m_takeAt), int(m_takeAt + count - 1));
            rows.insert(m_takeAt, count, Row());
            std::move(fresh.begin() + next, fresh.begin() + end, rows.begin() + m_takeAt);
            rowsTaken(m_takeAt, count);
            m_takeAt += count;
            next = end;
            endInsertRows();
            if (left()) {
                m_taking = false;
                return false;
            }
        }
        m_taking = false;
        if (firstChanged >= 0)
            emit dataChanged(index(int(firstChanged)), index(int(lastChanged)));
        return !left();
    }

    void finish()
    {
        m_stream = {};
        m_waiting = {};
        QList<Row> &rows = streamedRows();
        if (m_takeAt < rows.size()) {
            beginRemoveRows({}, int(m_takeAt), int(rows.size() - 1));
            rows.resize(m_takeAt);
            endRemoveRows();
        }
        streamFinished();
    }

    bool m_rebuildPending = false;
    SliceTurn m_rebuildTurn{[this] {
        if (m_rebuildPending)
            runRebuild(false);
    }};
    RowStream m_stream;
    // Rows made by slices and not yet handed to the list; whether they are
    // a part to take at the next turn, and whether they end the list.
    QList<Row> m_waiting;
    bool m_partReady = false;
    bool m_streamWhole = false;
    SliceTurn m_streamTurn{[this] { takeSlice(); }};
    // Counts the streams started and left, so a part being taken knows
    // when a view it told of its rows started another; and whether one is.
    quint64 m_streams = 0;
    bool m_taking = false;
    // Where the next row taken goes.
    qsizetype m_takeAt = 0;
    qsizetype m_rowsPerSlice = 0;
    bool m_sliceEnds = false;
};
