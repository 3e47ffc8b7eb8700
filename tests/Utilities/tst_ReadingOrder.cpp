#include "support/TestEnvironment.h"

#include "Utilities/Pdf/ReadingOrder.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// A run of a line as it shows: its text as typed and whether it is drawn
// right to left; apart when a gap without a space parts it from the run on
// its left.
struct Shown {
    QString text;
    bool rightToLeft = false;
    bool apart = false;
};
using Line = QList<Shown>;

// The runs as the text layer hands them over: each typed word shown in a
// place of its own, a right-to-left run's first word rightmost.
QList<ReadingOrder::Run> runsOf(const Line &line)
{
    QList<ReadingOrder::Run> runs;
    for (const Shown &shown : line) {
        ReadingOrder::Run run;
        run.text = shown.text;
        run.rightToLeft = shown.rightToLeft;
        run.apart = shown.apart;
        const QStringList words = shown.text.split(u' ');
        run.places = int(std::count_if(words.cbegin(), words.cend(), [](const QString &w) { return !w.isEmpty(); }));
        int place = 0;
        for (const QString &word : words)
            run.placeOfWord.append(word.isEmpty() ? -1 : shown.rightToLeft ? run.places - 1 - place++ : place++);
        runs.append(run);
    }
    return runs;
}

QString withoutMarks(QString text)
{
    static const QRegularExpression marks(u"[\u200E\u200F]"_qs);
    return text.remove(marks);
}

// The line as a reader copies it: each place a word where it stands, left
// to right, a space between words that stand apart (a space's glyph or a
// gap between them), put in reading order.
QString copied(const Line &line, const QList<QStringList> &texts, bool leftToRightPage)
{
    QString shown;
    bool parted = false;
    for (qsizetype r = 0; r < line.size(); ++r) {
        parted = parted || line.at(r).apart || line.at(r).text.startsWith(u' ');
        for (qsizetype p = 0; p < texts.at(r).size(); ++p) {
            if (texts.at(r).at(p).isEmpty())
                continue;
            if (parted && !shown.isEmpty())
                shown += u' ';
            shown += texts.at(r).at(p);
            parted = p + 1 < texts.at(r).size();
        }
        parted = parted || line.at(r).text.endsWith(u' ');
    }
    return withoutMarks(ReadingOrder::readersOrder(shown, leftToRightPage)).simplified();
}

} // namespace

// Readers (poppler, and the app's PDF view) read a line's text as it shows
// and turn its right-to-left stretches around by a rule of their own; the
// text given to each word of a right-to-left stretch makes them read it in
// the order it was typed, on pages they read either way.
class ReadingOrderTest : public QObject {
    Q_OBJECT

private slots:
    void stretchesReadAsTyped_data()
    {
        QTest::addColumn<Line>("line");
        QTest::addColumn<QString>("typed");
        QTest::newRow("Arabic words") << Line{{u"اللغة العربية لا سلام"_qs, true}} << u"اللغة العربية لا سلام"_qs;
        QTest::newRow("brackets") << Line{{u"(نامعلوم)"_qs, true}} << u"(نامعلوم)"_qs;
        QTest::newRow("guillemets and a full stop") << Line{{u"«عمق» رنگ."_qs, true}} << u"«عمق» رنگ."_qs;
        QTest::newRow("final colon, Hebrew") << Line{{u"(שלום) עולם:"_qs, true}} << u"(שלום) עולם:"_qs;
        QTest::newRow("a number inside") << Line{{u" هنا"_qs, true}, {u"123"_qs}, {u"عدد "_qs, true}} << u"عدد 123 هنا"_qs;
        QTest::newRow("two scripts joined by a sign")
            << Line{{u"עברית"_qs, true}, {u"العربية / "_qs, true}} << u"العربية / עברית"_qs;
        QTest::newRow("a list's number apart")
            << Line{{u"البند الأول"_qs, true}, {u"1."_qs, false, true}} << u"1. البند الأول"_qs;
        QTest::newRow("left-to-right words, a sign right to left")
            << Line{{u"."_qs, true}, {u"Between"_qs}} << u"Between."_qs;
        QTest::newRow("percent and time")
            << Line{{u" اليوم"_qs, true}, {u"25%"_qs}, {u"سعر "_qs, true}} << u"سعر 25% اليوم"_qs;
    }
    void stretchesReadAsTyped()
    {
        QFETCH(Line, line);
        QFETCH(QString, typed);
        const QList<ReadingOrder::Run> runs = runsOf(line);
        for (const bool leftToRightPage : {true, false}) {
            QCOMPARE(copied(line, ReadingOrder::placeTexts(runs, leftToRightPage), leftToRightPage), typed);
            const QString whole = ReadingOrder::stretchText(runs, leftToRightPage);
            QCOMPARE(withoutMarks(ReadingOrder::readersOrder(whole, leftToRightPage)).simplified(), typed);
        }
    }

    // Where the order allows, each word is given its own letters, turned
    // as it shows: selecting a word copies that word.
    void wordsKeepTheirPlaces()
    {
        const Line line{{u"«عمق» رنگ لا"_qs, true}};
        for (const bool leftToRightPage : {true, false}) {
            QStringList places = ReadingOrder::placeTexts(runsOf(line), leftToRightPage).value(0);
            for (QString &place : places)
                place = withoutMarks(place);
            QCOMPARE(places, (QStringList{u"ال"_qs, u"گنر"_qs, u"»قمع«"_qs}));
        }
    }

    // Readers end a right-to-left stretch at a left-to-right letter or any
    // number character: a digit, or a sign or separator of numbers.
    void readersTurnStretchesAround()
    {
        QCOMPARE(ReadingOrder::readersOrder(u"abc םולש"_qs, true), u"abc שלום"_qs);
        QCOMPARE(ReadingOrder::readersOrder(u"בא/גד"_qs, true), u"אב/דג"_qs);
        // A page read right to left turns whole lines, but for their left-to-right stretches.
        QCOMPARE(ReadingOrder::readersOrder(u"dc בא"_qs, false), u"אב dc"_qs);
        QVERIFY(ReadingOrder::readsLeftToRight(3, 3));
        QVERIFY(!ReadingOrder::readsLeftToRight(2, 3));
    }
};

QUILLSTEAD_TEST_MAIN(ReadingOrderTest)
#include "tst_ReadingOrder.moc"
