#include "ReadingOrder.h"

#include <algorithm>

namespace ReadingOrder {

namespace {

constexpr char32_t leftToRightMark = 0x200E;
constexpr char32_t rightToLeftMark = 0x200F;

QString fromCodes(const QList<char32_t> &codes)
{
    return QString::fromUcs4(codes.constData(), codes.size());
}

// One character of a stretch and the place (counted over the whole
// stretch) that shows it; -1 for none: a space, or a gap between runs.
struct Shown {
    char32_t c;
    int place;
};

// The longest run of the elements with a place whose places never go down,
// marked in `kept`.
QList<bool> longestRising(const QList<Shown> &shown)
{
    QList<qsizetype> candidates;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown.at(i).place >= 0 && shown.at(i).c != U' ')
            candidates.append(i);
    }
    // Patience sorting: the smallest last place of a rising run of each length.
    QList<qsizetype> tails;
    QList<qsizetype> before(candidates.size(), -1);
    for (qsizetype k = 0; k < candidates.size(); ++k) {
        const int place = shown.at(candidates.at(k)).place;
        const auto at = std::upper_bound(tails.begin(), tails.end(), place, [&](int value, qsizetype tail) {
            return value < shown.at(candidates.at(tail)).place;
        });
        if (at != tails.begin())
            before[k] = *(at - 1);
        if (at == tails.end())
            tails.append(k);
        else
            *at = k;
    }
    QList<bool> kept(shown.size(), false);
    for (qsizetype k = tails.isEmpty() ? -1 : tails.last(); k >= 0; k = before.at(k))
        kept[candidates.at(k)] = true;
    return kept;
}

} // namespace

bool startsRightToLeft(char32_t c)
{
    const QChar::Direction direction = QChar::direction(c);
    return direction == QChar::DirR || direction == QChar::DirAL;
}

bool endsRightToLeft(char32_t c)
{
    switch (QChar::direction(c)) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirAN:
    case QChar::DirCS:
    case QChar::DirLRE:
    case QChar::DirLRO: return true;
    default: return false;
    }
}

bool readsLeftToRight(qsizetype leftToRightLetters, qsizetype rightToLeftLetters)
{
    return leftToRightLetters >= rightToLeftLetters;
}

void countLetters(const QString &text, qsizetype &leftToRight, qsizetype &rightToLeft)
{
    for (const uint c : text.toUcs4()) {
        leftToRight += QChar::direction(c) == QChar::DirL;
        rightToLeft += startsRightToLeft(c);
    }
}

QString readersOrder(const QString &shown, bool leftToRightPage)
{
    const QList<uint> codes = shown.toUcs4();
    const qsizetype count = codes.size();
    QList<char32_t> read;
    read.reserve(count);
    if (leftToRightPage) {
        for (qsizetype i = 0; i < count;) {
            while (i < count && !startsRightToLeft(codes.at(i)))
                read.append(codes.at(i++));
            qsizetype end = i;
            while (end < count && !endsRightToLeft(codes.at(end)))
                ++end;
            for (qsizetype k = end - 1; k >= i; --k)
                read.append(codes.at(k));
            i = end;
        }
    } else {
        for (qsizetype i = count - 1; i >= 0;) {
            while (i >= 0 && !endsRightToLeft(codes.at(i)))
                read.append(codes.at(i--));
            qsizetype start = i;
            while (start >= 0 && !startsRightToLeft(codes.at(start)))
                --start;
            for (qsizetype k = start + 1; k <= i; ++k)
                read.append(codes.at(k));
            i = start;
        }
    }
    return fromCodes(read);
}

namespace {

// The stretch's text, left to right, as readers must find it to put it in
// the order it reads, each character with the place that shows it: the
// stretch in pieces readers turn around (right-to-left letters with the
// signs about them) and pieces they keep (numbers and the signs within
// them), each turned piece between marks that end it there, in the order
// readers take them.
QList<Shown> shownOrder(const QList<Run> &runs, const QList<int> &firstPlace, bool leftToRightPage)
{
    // The runs in the order they read: right to left, but for runs of
    // numbers and signs shown left to right among them, which keep their order.
    struct Block {
        qsizetype first;
        qsizetype last;
    };
    QList<Block> blocks;
    for (qsizetype r = runs.size() - 1; r >= 0;) {
        qsizetype first = r;
        while (!runs.at(r).rightToLeft && first > 0 && !runs.at(first - 1).rightToLeft)
            --first;
        blocks.append({first, r});
        r = first - 1;
    }
    QList<Shown> typed;
    const auto gap = [&](qsizetype rightRun) {
        if (runs.at(rightRun).apart)
            typed.append({U' ', -1});
    };
    for (qsizetype b = 0; b < blocks.size(); ++b) {
        if (b > 0)
            gap(blocks.at(b - 1).first);
        for (qsizetype r = blocks.at(b).first; r <= blocks.at(b).last; ++r) {
            if (r > blocks.at(b).first)
                gap(r);
            const Run &run = runs.at(r);
            qsizetype word = 0;
            for (const uint c : run.text.toUcs4()) {
                if (c == U' ') {
                    ++word;
                    typed.append({U' ', -1});
                    continue;
                }
                const int place = run.placeOfWord.value(word, -1);
                typed.append({c, place < 0 ? -1 : firstPlace.at(r) + place});
            }
        }
    }

    // Readers keep numbers and the signs within them; a sign between a
    // number and a letter goes with the letter.
    enum class Side { turned, kept, either };
    QList<Side> side;
    side.reserve(typed.size());
    for (const Shown &s : std::as_const(typed))
        side.append(endsRightToLeft(s.c) ? Side::kept : startsRightToLeft(s.c) ? Side::turned : Side::either);
    QList<bool> kept(typed.size(), false);
    QList<bool> keptAfter(typed.size(), false);
    for (qsizetype i = typed.size() - 1, next = -1; i >= 0; --i) {
        keptAfter[i] = next >= 0 && side.at(next) == Side::kept;
        if (side.at(i) != Side::either)
            next = i;
    }
    for (qsizetype i = 0, previous = -1; i < typed.size(); ++i) {
        kept[i] = side.at(i) == Side::kept
            || (side.at(i) == Side::either && previous >= 0 && side.at(previous) == Side::kept && keptAfter.at(i));
        if (side.at(i) != Side::either)
            previous = i;
    }
    struct Piece {
        bool turned;
        QList<Shown> shown;
    };
    QList<Piece> pieces;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        if (pieces.isEmpty() || pieces.last().turned == kept.at(i))
            pieces.append(Piece{!kept.at(i), {}});
        pieces.last().shown.append(typed.at(i));
    }
    QList<Shown> shown;
    for (qsizetype p = 0; p < pieces.size(); ++p) {
        Piece piece = pieces.at(leftToRightPage ? p : pieces.size() - 1 - p);
        if (!piece.turned) {
            shown += piece.shown;
            continue;
        }
        std::reverse(piece.shown.begin(), piece.shown.end());
        const auto placed = [&](bool fromLeft) {
            for (qsizetype k = 0; k < piece.shown.size(); ++k) {
                const Shown &s = piece.shown.at(fromLeft ? k : piece.shown.size() - 1 - k);
                if (s.place >= 0)
                    return s.place;
            }
            return -1;
        };
        shown.append({leftToRightMark, placed(true)});
        shown.append({rightToLeftMark, placed(true)});
        shown += piece.shown;
        shown.append({rightToLeftMark, placed(false)});
        shown.append({leftToRightMark, placed(false)});
    }
    return shown;
}

// Where each run's places start, counted over the stretch.
QList<int> firstPlaces(const QList<Run> &runs)
{
    QList<int> first;
    int places = 0;
    for (const Run &run : runs) {
        first.append(places);
        places += run.places;
    }
    return first;
}

} // namespace

QList<QStringList> placeTexts(const QList<Run> &runs, bool leftToRightPage)
{
    // Places are counted over the stretch, left to right.
    const QList<int> firstPlace = firstPlaces(runs);
    const int places = runs.isEmpty() ? 0 : firstPlace.last() + runs.last().places;
    // Whether readers find a space after a place: its words part at spaces,
    // runs where one holds a space at the seam or a gap parts them.
    QList<bool> partedAfter(places, true);
    for (qsizetype r = 0; r + 1 < runs.size(); ++r) {
        if (runs.at(r).places > 0)
            partedAfter[firstPlace.at(r + 1) - 1] = runs.at(r).text.endsWith(u' ')
                || runs.at(r + 1).text.startsWith(u' ') || runs.at(r + 1).apart;
    }

    const QList<Shown> shown = shownOrder(runs, firstPlace, leftToRightPage);

    // Each place takes its own characters where the order they must come
    // in allows; the others go with those before them (or, at the start,
    // after them).
    const QList<bool> inPlace = longestRising(shown);
    QList<int> placeOf(shown.size(), -1);
    int current = -1;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (inPlace.at(i))
            current = shown.at(i).place;
        placeOf[i] = current;
    }
    const auto firstKept = std::find(inPlace.cbegin(), inPlace.cend(), true);
    const int start = firstKept == inPlace.cend() ? 0 : shown.at(firstKept - inPlace.cbegin()).place;
    for (int &place : placeOf) {
        if (place >= 0)
            break;
        place = start;
    }

    QList<QStringList> texts;
    for (const Run &run : runs)
        texts.append(QStringList(run.places));
    const auto append = [&](int place, char32_t c) {
        const auto run = std::upper_bound(firstPlace.cbegin(), firstPlace.cend(), place) - firstPlace.cbegin() - 1;
        if (run >= 0 && place - firstPlace.at(run) < runs.at(run).places)
            texts[run][place - firstPlace.at(run)] += fromCodes({c});
    };
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown.at(i).c != U' ') {
            append(placeOf.at(i), shown.at(i).c);
            continue;
        }
        // A space between places readers part anyway is theirs to find.
        qsizetype before = i - 1;
        while (before >= 0 && shown.at(before).c == U' ')
            --before;
        qsizetype after = i + 1;
        while (after < shown.size() && shown.at(after).c == U' ')
            ++after;
        if (before < 0 || after == shown.size())
            continue;
        const int left = placeOf.at(before);
        const int right = placeOf.at(after);
        if (left == right || (right == left + 1 && !partedAfter.at(left)))
            append(left, U' ');
    }
    return texts;
}

QString stretchText(const QList<Run> &runs, bool leftToRightPage)
{
    QList<char32_t> codes;
    for (const Shown &shown : shownOrder(runs, firstPlaces(runs), leftToRightPage))
        codes.append(shown.c);
    return fromCodes(codes);
}

} // namespace ReadingOrder
