#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

class QTextDocument;

// A key per paragraph (block) of a document, renewed whenever anything the
// paragraph is made of may have changed: its text, its formats, its list, or
// the separator before it (whose format is the paragraph's own character
// format). Encoders keep what they made of a paragraph under its key and
// redo only paragraphs with new keys. Kept from the document's change
// reports; a change Qt does not report (one made from inside another change
// report, or any change to a document without a layout) renews every key.
// Main thread only.
class TextBlockKeys final : public QObject {
    Q_OBJECT
public:
    // The document's keys, made on first use as a child of the document.
    static TextBlockKeys *of(QTextDocument *document);

    // One key per block, in document order. A key is never given twice.
    const std::vector<quint64> &keys();
    // Every key given so far is at most this.
    quint64 lastKey() const { return m_nextKey - 1; }

private:
    explicit TextBlockKeys(QTextDocument *document);
    void contentsChange(int from, int removed, int added);
    void contentsChanged();
    void renewAll();

    QTextDocument *m_document;
    std::vector<quint64> m_keys;
    quint64 m_nextKey = 1;
    int m_length = 0;
    int m_revision = 0;
    bool m_changeReported = false;
};

// What an encoder made of each block at its previous pass, found again by
// the block's key, in runs of consecutive blocks. A run whose blocks all keep
// their keys, in order, is kept whole (`kept`), so an encoder can reuse what
// it made of the run as one unit and a pass after a small edit costs a step
// per run, not per block. The other blocks, with their kept chunks, go into
// new runs. Blocks that stay keep their order, so a pass reads the previous
// pass's runs front to back, once.
template <typename Chunk, typename RunData>
class BlockRunCache {
public:
    // Short enough that redoing the run an edit falls in stays cheap.
    static constexpr std::size_t runLength = 24;

    struct Run {
        std::vector<quint64> keys;
        // Null for a block the encoder has not come to yet (see chunk()).
        std::vector<std::unique_ptr<Chunk>> chunks;
        // The number of its first block in this pass.
        std::size_t first = 0;
        // Every block and key as at the previous pass; `data` is as the
        // encoder left it then. A new run's data is empty.
        bool kept = false;
        RunData data;

        // The chunk of the run's block `i`, made when first come to: a long
        // text's chunks are then made (and their memory first touched) a part
        // at a time, as an encoder readies it, not all in one pass.
        Chunk &chunk(std::size_t i)
        {
            if (!chunks[i])
                chunks[i] = std::make_unique<Chunk>();
            return *chunks[i];
        }
    };

    // Starts a pass; `lastKey` is TextBlockKeys::lastKey() now. A readying
    // under way (see resumeReadying()) begins afresh after it.
    void beginPass(quint64 lastKey, const std::vector<quint64> &keys)
    {
        m_readying = false;
        formRuns(lastKey, keys);
    }
    // Drops every chunk.
    void clear()
    {
        m_previous.clear();
        m_runs.clear();
        m_lastKeyNow = 0;
        m_readying = false;
        m_lastKeyKept = 0;
    }

    // A pass readied a part at a time ahead of the one that needs it (an
    // encoder's prepare()), worth it only where this many keys or more are
    // new since the last pass finished.
    static constexpr std::ptrdiff_t readiedAtLeast = 2000;
    enum class Readying {
        // Nothing to ready.
        none,
        // A pass to ready begun now.
        begun,
        // Begun again where keys changed meanwhile: what was readied stays so.
        begunAgain,
        // Going on where it was.
        resumed
    };
    // The readying of the next pass, begun where it is worth it (see
    // readyRuns() for how it goes on).
    Readying resumeReadying(quint64 lastKey, const std::vector<quint64> &keys)
    {
        if (!m_readying) {
            const quint64 kept = m_lastKeyKept;
            if (std::count_if(keys.cbegin(), keys.cend(), [kept](quint64 key) { return key > kept; }) < readiedAtLeast)
                return Readying::none;
            formRuns(lastKey, keys);
            m_readying = true;
            m_readyingLastKey = lastKey;
            m_readiedRuns = 0;
            return Readying::begun;
        }
        if (m_readyingLastKey == lastKey)
            return Readying::resumed;
        formRuns(lastKey, keys);
        m_readyingLastKey = lastKey;
        m_readiedRuns = 0;
        return Readying::begunAgain;
    }
    // Goes on readying the runs of the pass being readied, in order:
    // `readyRun(run)` readies one and says whether that took any work. Once
    // some work was done (`worked`: a readying begun now counts), it stops at
    // `deadline`. True once every run is readied.
    template <typename ReadyRun>
    bool readyRuns(bool worked, const QDeadlineTimer &deadline, ReadyRun readyRun)
    {
        for (; m_readiedRuns < m_runs.size(); ++m_readiedRuns) {
            if (worked && deadline.hasExpired())
                return false;
            worked = readyRun(*m_runs[m_readiedRuns]) || worked;
        }
        return true;
    }
    // A pass, readied or written, is whole: keys given since are new to the next.
    void passFinished(quint64 lastKey)
    {
        m_readying = false;
        m_lastKeyKept = lastKey;
    }
    // The runs of this pass, in document order.
    const std::vector<std::unique_ptr<Run>> &runs() const { return m_runs; }

private:
    void formRuns(quint64 lastKey, const std::vector<quint64> &keys)
    {
        m_previous.swap(m_runs);
        m_runs.clear();
        const quint64 lastKeyBefore = m_lastKeyNow;
        m_lastKeyNow = lastKey;
        std::size_t run = 0;
        std::size_t inRun = 0;
        std::unique_ptr<Run> open;
        const auto close = [this, &open] {
            if (open)
                m_runs.push_back(std::move(open));
        };
        for (std::size_t at = 0; at < keys.size();) {
            // The rest of a run was removed: the next run may still be whole.
            if (inRun != 0 && run + 1 < m_previous.size() && m_previous[run + 1]->keys.front() == keys[at]) {
                ++run;
                inRun = 0;
            }
            if (inRun == 0 && run < m_previous.size()) {
                Run &previous = *m_previous[run];
                const std::size_t length = previous.keys.size();
                // A short open run takes in a short kept one rather than
                // leaving runs to grow fewer blocks with each edit.
                const bool join = open && open->keys.size() + length <= runLength;
                if (!join && at + length <= keys.size()
                    && std::equal(previous.keys.cbegin(), previous.keys.cend(), keys.cbegin() + std::ptrdiff_t(at))) {
                    close();
                    previous.first = at;
                    previous.kept = true;
                    m_runs.push_back(std::move(m_previous[run]));
                    ++run;
                    at += length;
                    continue;
                }
            }
            std::unique_ptr<Chunk> chunk;
            if (keys[at] <= lastKeyBefore) {
                bool found = false;
                for (std::size_t r = run, i = inRun; r < m_previous.size() && !found; ++r, i = 0) {
                    Run &previous = *m_previous[r];
                    for (; i < previous.keys.size(); ++i) {
                        if (previous.keys[i] == keys[at]) {
                            chunk = std::move(previous.chunks[i]);
                            found = true;
                            run = r;
                            inRun = i + 1;
                            if (inRun == previous.keys.size()) {
                                ++run;
                                inRun = 0;
                            }
                            break;
                        }
                    }
                }
            }
            if (!open) {
                open = std::make_unique<Run>();
                open->first = at;
                open->keys.reserve(runLength);
                open->chunks.reserve(runLength);
            }
            open->keys.push_back(keys[at]);
            open->chunks.push_back(std::move(chunk));
            if (open->keys.size() == runLength)
                close();
            ++at;
        }
        close();
        m_previous.clear();
    }

    std::vector<std::unique_ptr<Run>> m_previous;
    std::vector<std::unique_ptr<Run>> m_runs;
    quint64 m_lastKeyNow = 0;
    bool m_readying = false;
    quint64 m_readyingLastKey = 0;
    std::size_t m_readiedRuns = 0;
    quint64 m_lastKeyKept = 0;
};

// What an encoder's readying made of a paragraph.
enum class ParagraphReadied {
    // Nothing: the pass itself writes it (a list item).
    leftToPass,
    // Right as it was written before.
    kept,
    // Written again.
    written
};

// Readies each paragraph of `run` not yet checked in `pass` as
// `ready(chunk, blockNumber)` says, then keeps the run whole as `keep` joins
// it, unless it holds a paragraph left to the pass or is right as it stands
// (a kept run none of whose paragraphs was written again only takes this
// pass as checked). Whether any paragraph took work.
template <typename Run, typename Ready, typename Keep>
bool readyRunParagraphs(Run &run, int pass, Ready ready, Keep keep)
{
    bool worked = false;
    bool whole = true;
    bool rewritten = false;
    for (std::size_t i = 0; i < run.chunks.size(); ++i) {
        auto &chunk = run.chunk(i);
        if (chunk.checkedPass == pass)
            continue;
        worked = true;
        const ParagraphReadied readied = ready(chunk, run.first + i);
        if (readied == ParagraphReadied::leftToPass) {
            whole = false;
            continue;
        }
        rewritten = rewritten || readied == ParagraphReadied::written;
        chunk.checkedPass = pass;
    }
    if (!whole)
        return worked;
    const bool joined = !run.data.bytes.isNull();
    if (!rewritten && joined && (run.data.checkedPass == pass || run.kept))
        run.data.checkedPass = pass;
    else
        keep(run);
    return worked;
}

// Adds each of `ids` that `into` lacks, with its number from `numbers`
// (parallel to `ids`) to `intoNumbers`: what a run names, gathered from its
// blocks in order, with the table numbers they were written with.
template <typename Number>
void appendNewIDs(QList<int> &into, QList<Number> &intoNumbers, const QList<int> &ids, const QList<Number> &numbers)
{
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (!into.contains(ids.at(i))) {
            into.append(ids.at(i));
            intoNumbers.append(numbers.at(i));
        }
    }
}
