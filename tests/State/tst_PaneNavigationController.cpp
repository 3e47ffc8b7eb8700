/*
 * Checks a pane's back and forward history: a list that starts with a base entry, and an index
 * into it. The tests push, step and reset, then compare list and index as one string built by
 * dump(). They also fix what is signalled on a reset, when two entries count as equal, and the
 * display names of the pane hosts.
 */
#include "State/Panes/PaneNavigationController.h"

#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QSignalSpy>

namespace {

// Each call makes a new id, so two notes with the same title are still different notes. The time
// is fixed, which lets a test change it by a known amount.
NoteRecord note(const QString &title)
{
    NoteRecord record;
    record.id = QUuid::createUuid();
    record.title = title;
    record.updatedAt = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    return record;
}

// "B,N1,N2@1": the history by label, then the index.
QString dump(const PaneNavigationController &navigation)
{
    QStringList names;
    for (const PaneNavigationEntry &entry : navigation.history())
        names.append(entry.isBase() ? QStringLiteral("B") : entry.sourceLabel());
    return names.join(QLatin1Char(',')) + QLatin1Char('@') + QString::number(navigation.currentIndex());
}

} // namespace

class TestPaneNavigationController : public QObject {
    Q_OBJECT

private slots:
    void followsTheWorkedExample()
    {
        PaneNavigationController navigation;
        // Checks the list, the index and both directions together, so a wrong canGoBack() or
        // canGoForward() shows at the step that caused it.
        const auto step = [&navigation](const QString &expected, bool back, bool forward) {
            QCOMPARE(dump(navigation), expected);
            QCOMPARE(navigation.canGoBack(), back);
            QCOMPARE(navigation.canGoForward(), forward);
        };
        // A new history is never empty: it holds the base at index 0.
        step(QStringLiteral("B@0"), false, false);
        navigation.push(PaneNavigationEntry::file(note(QStringLiteral("one")), QStringLiteral("N1")));
        step(QStringLiteral("B,N1@1"), true, false);
        navigation.push(PaneNavigationEntry::file(note(QStringLiteral("two")), QStringLiteral("N2")));
        step(QStringLiteral("B,N1,N2@2"), true, false);
        navigation.goBack();
        step(QStringLiteral("B,N1,N2@1"), true, true);
        navigation.goBack();
        step(QStringLiteral("B,N1,N2@0"), false, true);
        // Nothing before the base.
        navigation.goBack();
        step(QStringLiteral("B,N1,N2@0"), false, true);
        navigation.goForward();
        step(QStringLiteral("B,N1,N2@1"), true, true);
        // Pushing from the middle cuts off what lay ahead. At index 1 of B,N1,N2 the entry N2 is
        // dropped, N3 takes index 2, and there is no way forward.
        navigation.push(PaneNavigationEntry::file(note(QStringLiteral("three")), QStringLiteral("N3")));
        step(QStringLiteral("B,N1,N3@2"), true, false);
        // At the last entry going forward changes nothing, as going back does at the base.
        navigation.goForward();
        step(QStringLiteral("B,N1,N3@2"), true, false);
        navigation.reset();
        step(QStringLiteral("B@0"), false, false);
    }

    void pushAddsEqualEntriesAndDropsNothingFromTheFront()
    {
        PaneNavigationController navigation;
        const PaneNavigationEntry entry = PaneNavigationEntry::file(note(QStringLiteral("same")), QStringLiteral("S"));
        navigation.push(entry);
        navigation.push(entry);
        QCOMPARE(dump(navigation), QStringLiteral("B,S,S@2"));
        for (int i = 0; i < 100; ++i)
            navigation.push(entry);
        // The base, the two pushes above and the hundred here: 1 + 2 + 100 = 103. No length limit
        // drops old entries, and equal neighbours are not merged.
        QCOMPARE(navigation.history().size(), 103);
        QVERIFY(navigation.history().first().isBase());
    }

    void resetSignalsOnlyOnceBothAreInPlace()
    {
        PaneNavigationController navigation;
        for (int i = 0; i < 4; ++i)
            navigation.push(PaneNavigationEntry::file(note(QString::number(i)), QString::number(i)));
        // Four pushes lead to index 4 and one step back to 3, so the reset below has to change
        // both the list and the index.
        navigation.goBack();
        QCOMPARE(navigation.currentIndex(), 3);
        int checks = 0;
        const auto check = [&navigation, &checks] {
            ++checks;
            // Runs inside each signal. If the list were cut to one entry and signalled with the
            // index still at 3, then 3 < 1 would fail here.
            QVERIFY(navigation.currentIndex() < navigation.history().size());
        };
        connect(&navigation, &PaneNavigationController::historyChanged, this, check);
        connect(&navigation, &PaneNavigationController::currentIndexChanged, this, check);
        navigation.reset();
        // One call from each signal: the reset announces the list once and the index once.
        QCOMPARE(checks, 2);
        QCOMPARE(dump(navigation), QStringLiteral("B@0"));
        // A reset of a bare history tells nobody.
        navigation.reset();
        QCOMPARE(checks, 2);
    }

    void entriesAreEqualOnlyWhenNoteAndLabelAre()
    {
        const NoteRecord first = note(QStringLiteral("Draft"));
        NoteRecord edited = first;
        // Same id and title, one second later: an edited note makes a different entry even under
        // the same label.
        edited.updatedAt = first.updatedAt.addSecs(1);
        QVERIFY(PaneNavigationEntry::base() == PaneNavigationEntry::base());
        QVERIFY(PaneNavigationEntry::file(first, QStringLiteral("A")) == PaneNavigationEntry::file(first, QStringLiteral("A")));
        QVERIFY(PaneNavigationEntry::file(first, QStringLiteral("A")) != PaneNavigationEntry::file(first, QStringLiteral("B")));
        QVERIFY(PaneNavigationEntry::file(first, QStringLiteral("A")) != PaneNavigationEntry::file(edited, QStringLiteral("A")));
        // An empty label does not turn a file entry into the base.
        QVERIFY(PaneNavigationEntry::file(first, QString()) != PaneNavigationEntry::base());
    }

    void namesEachHost()
    {
        QCOMPARE(paneHostName(PaneHostKind::binder), QStringLiteral("Binder"));
        QCOMPARE(paneHostName(PaneHostKind::inspector), QStringLiteral("Inspector"));
        QCOMPARE(paneHostName(PaneHostKind::editor), QStringLiteral("Editor"));
    }
};

QUILLSTEAD_TEST_MAIN(TestPaneNavigationController)
#include "tst_PaneNavigationController.moc"
