/*
 * Checks the text that a binder drag carries and the choice of drop zone from the pointer's
 * height. The payload tests build strings for a fresh id, parse them back and send them through
 * mime data. The zone test is a table: dropZones_data gives the rows and dropZones runs once for
 * each.
 */
#include "support/TestEnvironment.h"

#include "Views/Binder/BinderDragPayload.h"
#include "Views/Binder/BinderDropZone.h"

#include <QMimeData>

class BinderDragAndDropTest final : public QObject {
    Q_OBJECT
private slots:
    void parsesOnlyExactPayloads()
    {
        const QUuid id = QUuid::createUuid();
        // Payloads are written in upper case without braces, yet parse also takes the id in lower
        // case, as the folder check below shows.
        const QString upper = id.toString(QUuid::WithoutBraces).toUpper();
        QCOMPARE(BinderDragPayload::notePayload(id), QStringLiteral("note:") + upper);
        QCOMPARE(BinderDragPayload::folderPayload(id), QStringLiteral("folder:") + upper);
        QCOMPARE(BinderDragPayload::parse(QStringLiteral("note:") + upper), (BinderDragPayload::Parsed{false, id}));
        QCOMPARE(BinderDragPayload::parse(QStringLiteral("folder:") + upper.toLower()), (BinderDragPayload::Parsed{true, id}));
        // Wrong prefix case, a leading space, a trailing newline, a bad id, braces, a missing
        // prefix and a null string must all fail, so parse has to match the whole string.
        for (const QString &refused :
             {QStringLiteral("Note:") + upper, QStringLiteral(" note:") + upper, QStringLiteral("note:") + upper + u'\n',
              QStringLiteral("folder:not-a-uuid"), QStringLiteral("folder:{") + upper + u'}', upper, QString()})
            QVERIFY2(!BinderDragPayload::parse(refused), qPrintable(refused));
    }

    void actsOnlyOnDragsOfThisProcess()
    {
        const QUuid id = QUuid::createUuid();
        std::unique_ptr<QMimeData> ours(BinderDragPayload::makeMimeData(BinderDragPayload::notePayload(id)));
        QCOMPARE(ours->text(), BinderDragPayload::notePayload(id));
        QCOMPARE(BinderDragPayload::fromMimeData(ours.get()), (BinderDragPayload::Parsed{false, id}));
        QMimeData foreign;
        foreign.setText(BinderDragPayload::notePayload(id));
        QVERIFY(!BinderDragPayload::fromMimeData(&foreign));
        // Adding the private format with other contents is still not enough: its value has to be
        // checked, not just its presence.
        foreign.setData(BinderDragPayload::privateMimeType, "1");
        QVERIFY(!BinderDragPayload::fromMimeData(&foreign));
    }

    void dropZones_data()
    {
        QTest::addColumn<bool>("draggedFolder");
        QTest::addColumn<bool>("targetFolder");
        QTest::addColumn<qreal>("y");
        QTest::addColumn<BinderDropZone>("zone");
        QTest::newRow("note/note top") << false << false << 19.9 << BinderDropZone::beforeTarget;
        // The limit itself belongs to the lower half: 19.9 is before the note, 20.0 after it.
        QTest::newRow("note/note 20") << false << false << 20.0 << BinderDropZone::afterTarget;
        QTest::newRow("note/folder top") << false << true << 13.9 << BinderDropZone::intoFolderStart;
        QTest::newRow("note/folder 14") << false << true << 14.0 << BinderDropZone::intoFolderEnd;
        QTest::newRow("note/folder low") << false << true << 40.0 << BinderDropZone::intoFolderEnd;
        // A folder over a folder sees three bands: below 14 is before, 14 to 34 inclusive is into,
        // and above 34 is after.
        QTest::newRow("folder/folder top") << true << true << 13.9 << BinderDropZone::beforeTarget;
        QTest::newRow("folder/folder 14") << true << true << 14.0 << BinderDropZone::intoFolderEnd;
        QTest::newRow("folder/folder 34") << true << true << 34.0 << BinderDropZone::intoFolderEnd;
        QTest::newRow("folder/folder low") << true << true << 34.1 << BinderDropZone::afterTarget;
        // A folder cannot be dropped on a note.
        QTest::newRow("folder/note") << true << false << 5.0 << BinderDropZone::none;
    }

    void dropZones()
    {
        QFETCH(bool, draggedFolder);
        QFETCH(bool, targetFolder);
        QFETCH(qreal, y);
        QFETCH(BinderDropZone, zone);
        QCOMPARE(BinderDropZones::zone(draggedFolder, targetFolder, y), zone);
    }
};

QUILLSTEAD_TEST_MAIN(BinderDragAndDropTest)
#include "tst_BinderDragAndDrop.moc"
