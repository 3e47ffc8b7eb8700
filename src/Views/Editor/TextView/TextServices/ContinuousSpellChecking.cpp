/*
 * Marks misspelt words a paragraph at a time, in short slices between other events, and paints
 * waves under them. Ranges of text wait in a queue; a timer runs checkSome(), which takes the next
 * paragraph, checks its words and hands the result to finishBlock(), which keeps it as the block's
 * user data. Edits move the waiting ranges and the marks, then queue the touched text again.
 * Changed marks lead to a marksChanged signal for their visible area, while waves() and paint()
 * turn the stored marks into lines on screen.
 */
#include "ContinuousSpellChecking.h"

#include "State/Spelling/SpellChecker.h"
#include "Utilities/Formatting/LinkFormat.h"
#include "Utilities/Spelling/SpellingWordScanner.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTextTable>
#include <QTimer>

#include <cmath>

namespace {

// The misspelt words of one paragraph, by position within it.
class SpellingBlockData final : public QTextBlockUserData {
public:
    // Starts count from the paragraph's beginning, so edits in earlier paragraphs leave them
    // valid.
    QList<ContinuousSpellChecking::Misspelling> misspellings;
};

// The cast is unchecked: blocks of this document must carry no other kind of user data.
SpellingBlockData *spellingData(const QTextBlock &block)
{
    return static_cast<SpellingBlockData *>(block.userData());
}

// Positions are made relative to the block, to match the text passed to the scanner with them.
QList<SpellingWordScanner::Range> linkRanges(const QTextBlock &block)
{
    QList<SpellingWordScanner::Range> links;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (isLinkFormat(fragment.charFormat()))
            links.append({fragment.position() - block.position(), fragment.length()});
    }
    return links;
}

// The height of a wave's crest. drawWave() puts its control points at twice this, because a
// quadratic curve reaches only half as far as its control point.
constexpr qreal amplitude = 1.25;
// How far under its line a wave may reach.
constexpr qreal waveDepth = 2 + 2 * amplitude + 1;
const QColor waveColor(225, 40, 40);
constexpr qreal wavePenWidth = 1.1;

// The wavy line under a misspelt run, from x1 to x2 at baseline y.
void drawWave(QPainter *painter, qreal x1, qreal x2, qreal y)
{
    constexpr qreal halfPeriod = 2.0;
    QPainterPath wave;
    wave.moveTo(x1, y);
    bool up = true;
    // The last arc is cut short at x2: a wave of length 5 has arcs from 0 to 2, 2 to 4 and 4 to 5.
    for (qreal x = x1; x < x2; x += halfPeriod) {
        const qreal next = std::min(x + halfPeriod, x2);
        wave.quadTo((x + next) / 2, y + (up ? -amplitude : amplitude) * 2, next, y);
        up = !up;
    }
    painter->drawPath(wave);
}

// Room around a wave's picture for the pen and its smoothing, in view pixels.
constexpr int waveMargin = 2;

// A wave `width` view pixels long at `scale` view pixels to a point, drawn
// once and kept: stroking the curve cost as much as drawing the text above it.
QPixmap wavePicture(int width, qreal scale, qreal pixelRatio)
{
    // The key names everything that varies between pictures. Colour and pen are constants; if one
    // became a setting, it would have to join the key.
    const QString key = QStringLiteral("Quillstead.spellingWave/%1/%2/%3").arg(width).arg(scale).arg(pixelRatio);
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    // Half the picture's height. At scale 1 it is 2.35 rounded up to 3, plus the margin of 2, so
    // the picture is 10 view pixels high.
    const int reach = int(std::ceil((amplitude + wavePenWidth) * scale)) + waveMargin;
    // The size is in device pixels; setting the ratio next lets the painter go on working in view
    // pixels.
    picture = QPixmap((QSizeF(width + 2 * waveMargin, 2 * reach) * pixelRatio).toSize());
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(waveColor, wavePenWidth));
    // Puts the wave's baseline in the vertical middle, which paint() relies on when it places the
    // picture.
    painter.translate(waveMargin, reach);
    painter.scale(scale, scale);
    drawWave(&painter, 0, width / scale, 0);
    // Painting must be over before the picture is shared with the cache.
    painter.end();
    QPixmapCache::insert(key, picture);
    return picture;
}

} // namespace

ContinuousSpellChecking::ContinuousSpellChecking(QTextEdit *view)
    : QObject(view)
    , m_view(view)
    , m_timer(new QTimer(this))
{
    // Fires once per start and without delay, so each slice waits its turn in the event loop and
    // checkSome() asks for the next one itself.
    m_timer->setSingleShot(true);
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, &ContinuousSpellChecking::checkSome);
    connect(view->document(), &QTextDocument::contentsChange, this, &ContinuousSpellChecking::contentsChange);
    connect(view, &QTextEdit::cursorPositionChanged, this, &ContinuousSpellChecking::caretMoved);
    SpellChecker &checker = SpellChecker::shared();
    connect(&checker, &SpellChecker::dictionaryChanged, this, &ContinuousSpellChecking::restartAll);
    connect(&checker, &SpellChecker::wordsLearned, this, &ContinuousSpellChecking::dropLearnedWords);
    // If no dictionary is available yet, the restart below only clears marks, and
    // dictionaryChanged brings it round again.
    checker.loadSystemDictionary();
    restartAll();
}

ContinuousSpellChecking::~ContinuousSpellChecking() = default;

// Waiting work is dropped as well, otherwise the next slice would bring marks back.
void ContinuousSpellChecking::removeMarks()
{
    m_queue.clear();
    m_current = -1;
    for (QTextBlock block = m_view->document()->begin(); block.isValid(); block = block.next()) {
        // The block owns its user data, so setting null also deletes it.
        if (spellingData(block))
            block.setUserData(nullptr);
    }
    m_view->viewport()->update();
}

bool ContinuousSpellChecking::isSettled() const
{
    // The queue alone is not enough: takeNextBlock() may already have removed the last range while
    // its paragraph is still being checked.
    return m_queue.empty() && m_current < 0;
}

void ContinuousSpellChecking::restartAll()
{
    m_queue.clear();
    m_current = -1;
    if (!SpellChecker::shared().isAvailable()) {
        removeMarks();
        return;
    }
    // Old marks stay visible until finishBlock() replaces them, so a restart does not make every
    // wave vanish first.
    queue(0, m_view->document()->characterCount() - 1);
}

void ContinuousSpellChecking::queue(int from, int to)
{
    if (!SpellChecker::shared().isAvailable())
        return;
    // Typing asks for the same paragraph again and again.
    if (!m_queue.empty() && m_queue.back().from <= from && m_queue.back().to >= to)
        return;
    m_queue.push_back({from, to});
    schedule();
}

void ContinuousSpellChecking::contentsChange(int position, int removed, int added)
{
    QTextDocument *document = m_view->document();
    const QTextBlock block = document->findBlock(position);
    // A change of formats alone (a link made, the Markdown colours) keeps
    // the marks until the paragraph is checked again.
    if (added == removed) {
        queue(position, position + added);
        return;
    }
    // Kept positions after the change move with the text; those inside it go to its start.
    const int delta = added - removed;
    // With 4 characters removed and 1 added at 10, the shift is -3: position 20 becomes 17, 12
    // would become 9 and is held at 10, and 8 stays.
    const auto moved = [&](int at) { return at <= position ? at : std::max(position, at + delta); };
    for (Run &run : m_queue) {
        run.from = moved(run.from);
        run.to = moved(run.to);
    }
    // Marks after the change move with their words; those it touched go.
    if (SpellingBlockData *data = spellingData(block)) {
        const int at = position - block.position();
        QList<Misspelling> kept;
        for (Misspelling mark : std::as_const(data->misspellings)) {
            // Both comparisons are strict, so a mark that merely touches the edit goes too. With
            // "teh" at 4 to 7, a letter typed at 7 may belong to the word, and the old verdict no
            // longer counts.
            if (mark.start + mark.length < at) {
                kept.append(mark);
            } else if (mark.start > at + removed) {
                mark.start += delta;
                kept.append(mark);
            }
        }
        data->misspellings = kept;
    }
    // The paragraph being checked starts over.
    if (m_current >= 0) {
        m_current = moved(m_current);
        if (m_current >= block.position())
            m_current = -1;
    }
    // A few characters at a time is typing: the word at its end waits for the caret to leave.
    m_typing = added > 0 && added <= 8 ? std::min(position + added, document->characterCount() - 1) : -1;
    queue(position, position + added);
}

void ContinuousSpellChecking::caretMoved()
{
    if (m_typing < 0 || m_view->textCursor().position() == m_typing)
        return;
    // Cleared before queueing, because checkCurrent() skips the word that ends at m_typing. A
    // range of a single position is enough to have its whole paragraph checked.
    const int position = std::exchange(m_typing, -1);
    queue(position, position);
}

void ContinuousSpellChecking::ignoreWord(const QString &word)
{
    m_ignored.insert(word);
    dropLearnedWords();
}

// Looks up only the words already marked. Learning or ignoring a word can only take marks away, so
// no new check of the text is needed.
void ContinuousSpellChecking::dropLearnedWords()
{
    const SpellChecker &checker = SpellChecker::shared();
    for (QTextBlock block = m_view->document()->begin(); block.isValid(); block = block.next()) {
        SpellingBlockData *data = spellingData(block);
        if (!data || data->misspellings.isEmpty())
            continue;
        const QString text = block.text();
        const qsizetype before = data->misspellings.size();
        data->misspellings.removeIf([&](const Misspelling &mark) {
            const QString word = text.mid(mark.start, mark.length);
            return m_ignored.contains(word) || checker.isCorrect(word);
        });
        if (data->misspellings.size() != before)
            repaintBlock(block);
    }
}

void ContinuousSpellChecking::schedule()
{
    if (!m_timer->isActive())
        m_timer->start();
}

// Hands out a range one paragraph at a time by moving its start forward. A range from 0 to 100
// over paragraphs at 0, 40 and 90 gives three blocks and leaves the queue with the third. Blocks
// are looked up afresh on each call, since edits may come in between.
QTextBlock ContinuousSpellChecking::takeNextBlock()
{
    QTextDocument *document = m_view->document();
    while (!m_queue.empty()) {
        Run &run = m_queue.front();
        const QTextBlock block = document->findBlock(run.from);
        // Nothing of the range is left in the document, so it is dropped and the next one tried.
        if (!block.isValid() || block.position() > run.to) {
            m_queue.pop_front();
            continue;
        }
        const QTextBlock next = block.next();
        if (!next.isValid() || next.position() > run.to)
            m_queue.pop_front();
        else
            run.from = next.position();
        return block;
    }
    return QTextBlock();
}

// Gathers all word positions at once, so that the check can stop after any word and go on from
// m_currentNext in a later slice.
void ContinuousSpellChecking::startBlock(const QTextBlock &block)
{
    m_current = block.position();
    m_currentWords.clear();
    m_currentFound.clear();
    m_currentNext = 0;
    for (const SpellingWordScanner::Word &word : SpellingWordScanner::words(block.text(), linkRanges(block)))
        m_currentWords.append({word.start, word.length});
}

// Returns false when time ran out with words left, and true when the paragraph is done.
bool ContinuousSpellChecking::checkCurrent(const QElapsedTimer &clock)
{
    const QTextBlock block = m_view->document()->findBlock(m_current);
    const QString text = block.text();
    const SpellChecker &checker = SpellChecker::shared();
    // The typing position relative to this paragraph, or -1, which no word's end can equal.
    const int typedEnd = m_typing >= block.position() && m_typing < block.position() + block.length()
        ? m_typing - block.position()
        : -1;
    while (m_currentNext < m_currentWords.size()) {
        // Tested before m_currentNext advances, so the word at which a slice stops is the first of
        // the next one.
        if (clock.elapsed() >= sliceMilliseconds)
            return false;
        const auto [start, length] = m_currentWords.at(m_currentNext++);
        if (start + length == typedEnd)
            continue;
        const QString word = text.mid(start, length);
        if (!m_ignored.contains(word) && !checker.isCorrect(word))
            m_currentFound.append({start, length});
    }
    return true;
}

void ContinuousSpellChecking::checkSome()
{
    if (!m_view || !SpellChecker::shared().isAvailable())
        return;
    QElapsedTimer clock;
    clock.start();
    // Several short paragraphs may fit into one slice; a long one may take several, with m_current
    // keeping its place.
    while (clock.elapsed() < sliceMilliseconds) {
        if (m_current < 0) {
            const QTextBlock next = takeNextBlock();
            if (!next.isValid()) {
                // Leaves without scheduling, so the timer rests until queue() starts it again.
                emit settled();
                return;
            }
            startBlock(next);
        }
        if (!checkCurrent(clock))
            break;
        finishBlock(m_view->document()->findBlock(m_current), m_currentFound);
        m_current = -1;
    }
    // Reached when time is up, in the middle of a paragraph or between two.
    schedule();
}

void ContinuousSpellChecking::finishBlock(const QTextBlock &block, QList<Misspelling> found)
{
    SpellingBlockData *data = spellingData(block);
    // Marks are compared by place and length, so a check that confirms the old result causes no
    // repaint.
    const auto same = [](const QList<Misspelling> &a, const QList<Misspelling> &b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Misspelling &x, const Misspelling &y) {
            return x.start == y.start && x.length == y.length;
        });
    };
    if (!data) {
        if (found.isEmpty())
            return;
        data = new SpellingBlockData;
        // setUserData() is not const; the copy is a handle to the same paragraph, which takes
        // ownership of the data.
        QTextBlock(block).setUserData(data);
    } else if (same(data->misspellings, found)) {
        return;
    }
    data->misspellings = std::move(found);
    repaintBlock(block);
}

void ContinuousSpellChecking::repaintBlock(const QTextBlock &block)
{
    // Widens one range over all changed paragraphs. The queued call is made only once until it has
    // run, however many blocks change meanwhile.
    m_changedFrom = std::min(m_changedFrom, block.position());
    m_changedTo = std::max(m_changedTo, block.position() + block.length());
    if (!m_repaintQueued) {
        m_repaintQueued = true;
        QMetaObject::invokeMethod(this, &ContinuousSpellChecking::repaintChanged, Qt::QueuedConnection);
    }
}

// Asking where a paragraph lies lays out all the text before it; only what is
// on screen is asked for, once for every change of a pass.
void ContinuousSpellChecking::repaintChanged()
{
    m_repaintQueued = false;
    // Both ends go back to an empty range, so that the next minimum and maximum start afresh.
    const int from = std::exchange(m_changedFrom, std::numeric_limits<int>::max());
    const int to = std::exchange(m_changedTo, -1);
    if (!m_view)
        return;
    QTextDocument *document = m_view->document();
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    // The layout works in document coordinates, which are the viewport's plus the scroll offsets.
    const QPointF scroll(m_view->horizontalScrollBar()->value(), m_view->verticalScrollBar()->value());
    const QRectF shown = QRectF(m_view->viewport()->rect()).translated(scroll);
    const int top = layout->hitTest(shown.topLeft(), Qt::FuzzyHit);
    const int bottom = std::max(layout->hitTest(shown.bottomRight(), Qt::FuzzyHit), top);
    if (to < top || from > bottom)
        return;
    // Only the changed paragraphs on screen, with room for the waves under their last lines.
    QRectF changed;
    const int last = std::min(to, bottom);
    for (QTextBlock block = document->findBlock(std::max(from, top)); block.isValid() && block.position() <= last;
         block = block.next())
        changed |= layout->blockBoundingRect(block);
    if (!changed.isEmpty())
        emit marksChanged(changed.adjusted(0, 0, 0, waveDepth));
}

std::optional<ContinuousSpellChecking::Misspelling> ContinuousSpellChecking::misspellingAt(int position) const
{
    const QTextBlock block = m_view->document()->findBlock(position);
    for (const Misspelling &mark : misspellings(block)) {
        // Both ends count, so a caret right behind the word finds it too: a word from 4 to 7
        // answers for 4, 5, 6 and 7.
        if (position >= mark.start && position <= mark.start + mark.length)
            return mark;
    }
    return std::nullopt;
}

QList<ContinuousSpellChecking::Misspelling> ContinuousSpellChecking::misspellings(const QTextBlock &block) const
{
    const SpellingBlockData *data = block.isValid() ? spellingData(block) : nullptr;
    if (!data)
        return {};
    // Works on a copy, so the stored starts stay relative while the caller gets document
    // positions.
    QList<Misspelling> marks = data->misspellings;
    for (Misspelling &mark : marks)
        mark.start += block.position();
    return marks;
}

QList<ContinuousSpellChecking::Wave> ContinuousSpellChecking::waves(const QRectF &exposed) const
{
    QList<Wave> found;
    QTextDocument *document = m_view->document();
    QAbstractTextDocumentLayout *documentLayout = document->documentLayout();
    const int top = documentLayout->hitTest(exposed.topLeft(), Qt::FuzzyHit);
    QTextBlock block = document->findBlock(std::max(0, top));
    // Table cells come in reading order, not top to bottom: a few past the
    // bottom are looked at before giving up.
    for (int pastBottom = 0; block.isValid() && pastBottom < 64; block = block.next()) {
        const QTextLayout *layout = block.layout();
        // A block without lines has not been laid out, so there is no place to read for it and the
        // walk ends.
        if (!layout || layout->lineCount() == 0)
            break;
        const QRectF frame = documentLayout->blockBoundingRect(block);
        if (frame.top() > exposed.bottom()) {
            // Outside a table, blocks follow each other downwards, so the first one below the area
            // ends the walk.
            if (!qobject_cast<QTextTable *>(document->frameAt(block.position())))
                break;
            ++pastBottom;
            continue;
        }
        const SpellingBlockData *data = spellingData(block);
        if (!data || data->misspellings.isEmpty() || !frame.intersects(exposed))
            continue;
        // The block's rectangle starts at its layout's position; its lines' x already holds the indents.
        const QPointF origin = frame.topLeft();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // Only the lines exposed: placing a wave on a line costs as much as drawing its text.
            const qreal lineTop = origin.y() + line.y();
            if (lineTop > exposed.bottom() || lineTop + line.height() + waveDepth < exposed.top())
                continue;
            const int lineStart = line.textStart();
            const int lineEnd = lineStart + line.textLength();
            for (const Misspelling &mark : data->misspellings) {
                // A word broken over two lines gets a wave on each: a mark from 8 to 14 with a
                // line ending at 11 gives 8 to 11 and 11 to 14.
                const int end = mark.start + mark.length;
                if (lineEnd <= mark.start || lineStart >= end)
                    continue;
                const qreal x1 = line.cursorToX(std::max(mark.start, lineStart));
                const qreal x2 = line.cursorToX(std::min(end, lineEnd));
                // The wave sits 0.55 of the descent below the text's baseline, but at least 2: a
                // descent of 4 gives 2.2, one of 3 gives 2.
                const qreal baseline = line.y() + line.ascent() + std::max<qreal>(2.0, line.descent() * 0.55);
                // In right-to-left text the start of a word has the larger x, so the two are put
                // in order.
                found.append({origin.x() + std::min(x1, x2), origin.x() + std::max(x1, x2), origin.y() + baseline});
            }
        }
    }
    return found;
}

void ContinuousSpellChecking::paint(QPainter *painter, const QList<Wave> &waves)
{
    if (waves.isEmpty())
        return;
    // On whole device pixels of the view, from a picture of each length.
    const QTransform toView = painter->worldTransform();
    // One factor serves both directions, so the painter is expected to scale evenly and not to
    // rotate.
    const qreal scale = toView.m11();
    const qreal pixelRatio = painter->device()->devicePixelRatioF();
    // At a ratio of 2, 10.3 becomes 20.6 device pixels, rounds to 21 and comes back as 10.5.
    const auto onPixel = [pixelRatio](qreal at) { return std::round(at * pixelRatio) / pixelRatio; };
    painter->save();
    // Positions are mapped by hand below; with the transform still in place they would be scaled
    // twice.
    painter->resetTransform();
    for (const Wave &wave : waves) {
        const QPointF from = toView.map(QPointF(wave.x1, wave.baseline));
        const int width = int(std::lround((wave.x2 - wave.x1) * scale));
        // A wave that rounds to no width has no picture to draw.
        if (width <= 0)
            continue;
        const QPixmap picture = wavePicture(width, scale, pixelRatio);
        // Taking off the margin and half the height puts the wave's start and baseline, not the
        // picture's corner, on the mapped point.
        painter->drawPixmap(QPointF(onPixel(from.x()) - waveMargin,
                                    onPixel(from.y()) - picture.deviceIndependentSize().height() / 2),
                            picture);
    }
    painter->restore();
}
