/*
 * Checks how binder sort orders pass through their raw and stored strings, how titles compare, and
 * how icon edit targets are told apart. The tests are independent and share no state.
 */
#include "support/TestEnvironment.h"

#include "Models/Binder/BinderIconEditTarget.h"
#include "Models/Binder/BinderSortOrder.h"

class BinderSortOrderTest final : public QObject {
    Q_OBJECT
private slots:
    void rawValuesRoundTripExactly()
    {
        QCOMPARE(BinderSortOrders::allCases().size(), 7);
        for (BinderSortOrder order : BinderSortOrders::allCases())
            QCOMPARE(BinderSortOrders::fromRawValue(BinderSortOrders::rawValue(order)), order);
        // Counts UTF-8 bytes rather than characters, so a non-ASCII character in the raw value
        // would weigh more than one.
        QCOMPARE(BinderSortOrders::rawValue(BinderSortOrder::alphabeticalAZ).toUtf8().size(), 7);
        QVERIFY(!BinderSortOrders::fromRawValue(QStringLiteral("custom")));
        QCOMPARE(BinderSortOrders::fromStoredValue(QStringLiteral("Name")), BinderSortOrder::custom);
        QCOMPARE(BinderSortOrders::fromStoredValue(QStringLiteral("Recent")), BinderSortOrder::recentModified);
    }

    void titlesCompareCaseInsensitivelyWithDigitsAsCharacters()
    {
        using BinderSortOrders::localizedCaseInsensitiveCompare;
        QCOMPARE(localizedCaseInsensitiveCompare(QStringLiteral("apple"), QStringLiteral("Apple")), 0);
        // Digits compare one by one: '1' sorts before '2', so 10 comes ahead of 2.
        QVERIFY(localizedCaseInsensitiveCompare(QStringLiteral("Note 10"), QStringLiteral("Note 2")) < 0);
        QVERIFY(localizedCaseInsensitiveCompare(QString(), QStringLiteral("a")) < 0);
    }

    void iconEditTargetsKeepKindApart()
    {
        const QUuid id = QUuid::createUuid();
        QCOMPARE(BinderIconEditTarget::folder(id).identity(), QStringLiteral("f-") + id.toString(QUuid::WithoutBraces).toUpper());
        // The kind takes part in equality, so one UUID can serve both a folder and a note without
        // the two targets matching.
        QVERIFY(BinderIconEditTarget::folder(id) != BinderIconEditTarget::note(id));
        QCOMPARE(BinderIconEditTarget::note(id), BinderIconEditTarget::note(id));
    }
};

QUILLSTEAD_TEST_MAIN(BinderSortOrderTest)
#include "tst_BinderSortOrder.moc"
