/*
 * Runs InternalNoteLink::noteID over a table of links and checks which of them yield a note id.
 * noteID_data supplies a link and whether it should match, and QTest calls noteID once per row.
 * The matching rows all spell the same UUID, so one constant serves as the expected result.
 */
#include "support/TestEnvironment.h"

#include "Utilities/Text/InternalNoteLink.h"

class InternalNoteLinkTest : public QObject {
    Q_OBJECT
private slots:
    void noteID_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("matches");
        const QString id = QStringLiteral("6F9619FF-8B86-D011-B42D-00CF4FC964FF");
        QTest::newRow("upper-case uuid") << "quillstead://note/" + id << true;
        QTest::newRow("capitals in scheme and host") << "QUILLSTEAD://NOTE/" + id.toLower() << true;
        QTest::newRow("earlier scheme") << "quillbook://note/" + id << true;
        QTest::newRow("more path and a query") << "quillstead://note/" + id + "/extra?x=1#frag" << true;
        QTest::newRow("empty pieces dropped") << "quillstead://note//" + id << true;
        // %46 decodes to F, the 36th and last character of the id, so this row matches only if the
        // path is decoded before the UUID is parsed.
        QTest::newRow("percent-encoded") << "quillstead://note/" + id.left(35) + "%46" << true;
        QTest::newRow("another host") << "quillstead://pdf/" + id << false;
        QTest::newRow("another scheme") << "https://note/" + id << false;
        QTest::newRow("nothing after note") << QStringLiteral("quillstead://note/") << false;
        // With a single slash the host is empty and the id is the path.
        QTest::newRow("no host") << "quillstead:/" + id << false;
        QTest::newRow("not a uuid") << QStringLiteral("quillstead://note/hello") << false;
        // QUuid itself parses braces, so the refusal has to come from noteID.
        QTest::newRow("braced uuid") << "quillstead://note/{" + id + "}" << false;
        QTest::newRow("not a url") << QStringLiteral("quillstead://no te/%zz") << false;
    }
    void noteID()
    {
        QFETCH(QString, link);
        QFETCH(bool, matches);
        const auto id = InternalNoteLink::noteID(link);
        QCOMPARE(id.has_value(), matches);
        if (matches)
            QCOMPARE(*id, QUuid(QStringLiteral("6F9619FF-8B86-D011-B42D-00CF4FC964FF")));
    }
};

QUILLSTEAD_TEST_MAIN(InternalNoteLinkTest)
#include "tst_InternalNoteLink.moc"
