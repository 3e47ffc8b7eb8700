#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// How PDF readers (poppler's, which the app's own PDF view uses too) put a
// line's text in reading order: they take its glyphs' text left to right as
// it shows and turn each right-to-left stretch around, a stretch running
// from a right-to-left letter up to the next left-to-right letter or
// number character (a digit, or a sign or separator such as "+", "%", ".",
// ":" or "/"). On a page with more right-to-left letters than left-to-right
// ones they turn the whole line around instead, but for its left-to-right
// stretches. They turn nothing into its mirror: a bracket comes out as the
// text names it.
namespace ReadingOrder {

bool startsRightToLeft(char32_t c);
bool endsRightToLeft(char32_t c);

// Whether readers take a page whose text holds that many letters of each
// direction to read left to right.
bool readsLeftToRight(qsizetype leftToRightLetters, qsizetype rightToLeftLetters);
// The letters of each direction in `text`, added to the counts.
void countLetters(const QString &text, qsizetype &leftToRight, qsizetype &rightToLeft);

// A line's text as it shows, left to right, in the order readers put it.
QString readersOrder(const QString &shown, bool leftToRightPage);

// One run of a right-to-left stretch of a line (the runs a right-to-left
// run of the text spans, the numbers and neutral signs among them
// included): its text as typed, and the places it is shown in, left to
// right (its words, each one span of glyphs).
struct Run {
    QString text;
    bool rightToLeft = false;
    // Per typed word (the text split at spaces), the place showing it;
    // -1 for an empty one.
    QList<int> placeOfWord;
    int places = 1;
    // A gap without a space character parts it from the run on its left.
    bool apart = false;
};
// The text to give each place of each run, run by run and place by place,
// left to right, so that readers put the stretch in the order it reads, on
// a page they read left to right or right to left: each place its own
// characters where that order allows, others where it does not, with
// direction marks that end each turned stretch where it ends. Readers find
// a space between places shown apart; one between places that touch is
// given. A place may be left without text: a gap readers find there may
// part its line in two.
QList<QStringList> placeTexts(const QList<Run> &runs, bool leftToRightPage);
// The same text whole, for one span over the stretch, its spaces given.
QString stretchText(const QList<Run> &runs, bool leftToRightPage);

} // namespace ReadingOrder
