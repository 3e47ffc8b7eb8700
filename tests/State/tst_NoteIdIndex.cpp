#include "State/Workspace/NoteIdIndex.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <algorithm>

class NoteIdIndexTest : public QObject {
    Q_OBJECT

private slots:
    void followsNotesAddedAndTakenOut();
};

namespace {

NoteRecord made()
{
    NoteRecord note;
    note.id = QUuid::createUuid();
    return note;
}

} // namespace

// Rounds of notes taken out (one, a few, or many at once, which applies
// every removal kept so far) and notes added between them: every note is
// found where it stands without the index being built again, and a note
// taken out is not found.
void NoteIdIndexTest::followsNotesAddedAndTakenOut()
{
    QRandomGenerator random(78);
    QList<NoteRecord> notes;
    for (int i = 0; i < 2000; ++i)
        notes.append(made());
    NoteIdIndex index(notes);
    QList<QUuid> gone;
    for (int round = 0; round < 40; ++round) {
        // Mostly one or two, now and then more than the index keeps pending.
        const int count = round % 13 == 12 ? 300 : 1 + int(random.bounded(3));
        QList<qsizetype> places;
        while (places.size() < count) {
            const qsizetype at = random.bounded(int(notes.size()));
            if (!places.contains(at))
                places.append(at);
        }
        std::sort(places.begin(), places.end());
        QList<QUuid> ids;
        for (auto at = places.crbegin(); at != places.crend(); ++at) {
            ids.append(notes.at(*at).id);
            notes.removeAt(*at);
        }
        index.removed(places, ids);
        gone.append(ids);
        if (round % 3 == 0) {
            notes.append(made());
            index.add(notes.last().id, notes.size() - 1);
        }
        for (qsizetype at = 0; at < notes.size(); ++at)
            QCOMPARE(index.placeOf(notes.at(at).id), at);
        for (const QUuid &id : std::as_const(gone))
            QCOMPARE(index.find(notes, id), -1);
    }
    QVERIFY(!index.hasRepeats());
    index.add(notes.first().id, notes.size());
    QVERIFY(index.hasRepeats());
    QCOMPARE(index.placeOf(notes.first().id), 0);
}

QTEST_GUILESS_MAIN(NoteIdIndexTest)
#include "tst_NoteIdIndex.moc"
