/*
 * Checks the version history kept for each note as a JSON file in the project's data folder, along
 * with the word count, the automatic snapshot setting and the search query model. A test plants a
 * history file or appends snapshots through the store, then reads the file back and compares.
 * Writes can be queued, so reading goes through a helper that first waits for them. Snapshots
 * stand oldest first, and both the snapshot limit and the file size bound remove from the front.
 * The temporary project folder and the defaults are renewed before each test and data row.
 */
#include "support/TestEnvironment.h"

#include "Models/Store/Library/ProjectLibraryController.h"
#include "State/Workspace/History/NoteVersionHistoryStore.h"
#include "Utilities/Text/WordCount.h"
#include "State/Workspace/Search/QuillsteadProjectSearchModel.h"

#include "Platform/JsonCodec.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QFile>
#include <QJsonArray>

namespace {

// A file that is missing or cannot be opened gives empty bytes, the same as an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folders first, since a test may plant a history before the store has created
// its folder. A short write counts as failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Only the plain body is filled in. Tests that need rich text, rich content or shapes set those
// payloads themselves.
NoteRecord makeNote(const QString &body)
{
    NoteRecord note;
    note.id = QUuid::createUuid();
    note.folderID = QUuid::createUuid();
    note.title = QStringLiteral("Title");
    note.body = body;
    note.createdAt = note.updatedAt = QDateTime::currentDateTimeUtc();
    return note;
}

// Snapshots one second apart, oldest first, which is the order the store keeps. The optional
// fields are left unset.
QList<NoteVersionSnapshot> oldHistory(const QUuid &noteID, int count)
{
    QList<NoteVersionSnapshot> history;
    for (int i = 0; i < count; ++i)
        history.append({QUuid::createUuid(), noteID, QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i),
                        QStringLiteral("old %1").arg(i), QString(), std::nullopt, std::nullopt, std::nullopt,
                        std::nullopt, std::nullopt});
    return history;
}

} // namespace

class NoteVersionHistoryTest : public QObject {
    Q_OBJECT
private:
    // Held by pointer so that init() can replace it; the old QTemporaryDir removes its folder when
    // it is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString root() const { return m_dir->filePath(QStringLiteral("Project")); }
    QString historyDir() const { return root() + QStringLiteral("/.quillstead/history"); }
    QString fileFor(const QUuid &noteID) const { return historyDir() + '/' + JsonCodec::uuidString(noteID) + ".json"; }
    // Once the writes queued so far are done.
    QList<NoteVersionSnapshot> historyOf(const QUuid &noteID) const
    {
        // Without this wait a queued append or deletion might not be in the file yet, and the test
        // would read the state before it.
        NoteVersionHistoryStore::waitForPendingAppends();
        return NoteVersionSnapshot::decodeHistory(readFile(fileFor(noteID))).value();
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // A project's folder exists while its notes are edited; its data folder may not yet.
        QVERIFY(QDir().mkpath(root()));
        TestEnvironment::instance().resetDefaults();
    }

    void firstSnapshotCreatesTheHistory()
    {
        // Asking for the path must not create the folder; the next check relies on that.
        QCOMPARE(NoteVersionHistoryStore::historyDirectoryURL(root()), historyDir());
        QVERIFY(!QFileInfo::exists(historyDir()));
        NoteRecord note = makeNote(QStringLiteral("\t word\n\nother"));
        QStringList posted;
        QVariant postedID;
        QObject receiver;
        NotificationCenter::defaultCenter().addObserver(NoteVersionHistoryStore::snapshotsDidChange, &receiver,
                                                        [&](const Notification &n) {
                                                            posted.append(n.name);
                                                            postedID = n.userInfo.value(NoteVersionHistoryStore::noteIDUserInfoKey);
                                                        });
        // The notification is checked straight after the call, with no wait, so it must have been
        // posted by the time appendSnapshot returns. The file is also read without waiting.
        QVERIFY(NoteVersionHistoryStore::appendSnapshot(note, root(), std::nullopt));
        QCOMPARE(posted, QStringList{"Quillstead.NoteVersionHistory.SnapshotsDidChange"});
        QCOMPARE(postedID, QVariant::fromValue(note.id));

        const QByteArray file = readFile(fileFor(note.id));
        const QJsonObject entry = JsonCodec::parseArray(file)->at(0).toObject();
        // Optional fields without a value, such as the label and the rich text, are left out
        // rather than written as null.
        QCOMPARE(entry.keys(), (QStringList{"bodyPlain", "capturedAt", "id", "noteID", "title", "wordCount"}));
        // QJsonObject sorts its keys itself, so the order in the file can only be seen in the raw
        // bytes.
        QVERIFY(file.indexOf("\"bodyPlain\"") < file.indexOf("\"capturedAt\""));
        QCOMPARE(entry.value("wordCount").toInt(), 2);
        QVERIFY(entry.value("capturedAt").toString().endsWith('Z'));

        note.bodyRTF = QByteArray("{\\rtf1 b}");
        QVERIFY(NoteVersionHistoryStore::appendSnapshot(note, root(), QStringLiteral("Manual Save")));
        // The second append adds to the existing file, and the newest snapshot is the last one.
        // Its rich text is stored as base64 and must decode to the very bytes of the note.
        const auto history = historyOf(note.id);
        QCOMPARE(history.size(), 2);
        QCOMPARE(history.last().label, QStringLiteral("Manual Save"));
        QCOMPARE(QByteArray::fromBase64(history.last().bodyRTFBase64->toLatin1()), *note.bodyRTF);
        QCOMPARE(history.last().noteID, note.id);
    }

    void withoutAProjectNothingHappens()
    {
        QObject receiver;
        int posts = 0;
        NotificationCenter::defaultCenter().addObserver(NoteVersionHistoryStore::snapshotsDidChange, &receiver,
                                                        [&](const Notification &) { ++posts; });
        // With no project there is no path, the append reports false, and observers hear nothing.
        QVERIFY(!NoteVersionHistoryStore::historyDirectoryURL(std::nullopt));
        QVERIFY(!NoteVersionHistoryStore::appendSnapshot(makeNote("x"), std::nullopt, std::nullopt));
        QCOMPARE(posts, 0);
    }

    void trimmingToTheLimit_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("kept");
        // With no limit stored, 120 snapshots are kept: 120 existing and the new one make 121, so
        // one goes.
        QTest::newRow("default") << QVariant() << 120 << 120;
        QTest::newRow("lowered") << QVariant(qlonglong(5)) << 30 << 5;
        // Zero, negative numbers and text are no usable limit and give 120 again, even the text
        // "5".
        QTest::newRow("zero") << QVariant(qlonglong(0)) << 120 << 120;
        QTest::newRow("negative") << QVariant(qlonglong(-3)) << 120 << 120;
        QTest::newRow("text") << QVariant(QStringLiteral("5")) << 120 << 120;
        // The fraction is cut off, so 5.7 limits to 5, while 0.5 becomes 0 and is treated like
        // zero in the row above.
        QTest::newRow("fractional, by its whole part") << QVariant(5.7) << 30 << 5;
        QTest::newRow("fractional below one") << QVariant(0.5) << 120 << 120;
    }
    void trimmingToTheLimit()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, existing);
        QFETCH(int, kept);
        if (stored.isValid())
            UserDefaults::standard().setValue(NoteVersionHistoryStore::maxSnapshotsKey, stored);
        const NoteRecord note = makeNote(QStringLiteral("body"));
        const auto before = oldHistory(note.id, existing);
        // Planted directly, so the file can hold more snapshots than the limit in force.
        QVERIFY(writeFile(fileFor(note.id), NoteVersionSnapshot::encodeHistory(before)));
        // A lowered limit waits for the next append.
        QCOMPARE(historyOf(note.id).size(), existing);
        QVERIFY(NoteVersionHistoryStore::appendSnapshot(note, root(), std::nullopt));
        const auto after = historyOf(note.id);
        QCOMPARE(after.size(), kept);
        QCOMPARE(after.last().bodyPlain, QStringLiteral("body"));
        // The new snapshot takes one of the kept places. With 30 existing and 5 kept, the first
        // one left is index 30 + 1 - 5 = 26, so old snapshots 26 to 29 stay in front of the new
        // one.
        QCOMPARE(after.first().id, before.at(existing + 1 - kept).id);
    }

    void wordCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("words");
        QTest::newRow("tab space word breaks word") << "\t word\n\nother" << qint64(2);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("blank") << " \n\r\n \t" << qint64(0);
        QTest::newRow("runs of spaces") << "a   b  c" << qint64(3);
        // A combining mark belongs to the letter before it and does not split the word.
        QTest::newRow("combining marks") << QString::fromUtf8("cafe\u0301 nai\u0308ve") << qint64(2);
        // Characters outside the basic plane take two UTF-16 units, which must not be counted or
        // split separately. The emoji, the middle run and y make three.
        QTest::newRow("astral characters") << QString::fromUtf8("\U0001F600 \U0001F389x\U0001F1EB\U0001F1F7 y") << qint64(3);
        // Half of a surrogate pair on its own still counts as a word when spaces set it apart.
        QTest::newRow("lone surrogates") << (QString(QChar(0xD800)) + QStringLiteral(" a ") + QChar(0xDC00)) << qint64(3);
        QTest::newRow("unicode separators") << QString::fromUtf8("one\u2028two\u00a0three\u3000four\u0085five") << qint64(5);
        // Apostrophes and dashes do not separate words, so the text before the line break is one
        // word. The two quotation marks stand between spaces and count as well: 1 + 3 = 4.
        QTest::newRow("Latin punctuation, CR LF") << QString::fromUtf8("l\u2019\u00e9t\u00e9\u2014d\u00e9j\u00e0\r\n\u00ab ok \u00bb")
                                                   << qint64(4);
        // The object replacement character counts as text: it joins the b before it, and makes a
        // word of its own at the end.
        QTest::newRow("spaces and objects") << QString::fromUtf8("a\u2003b\ufffc c\u200b\u2009\ufffc") << qint64(4);
        // Cutting at the spaces alone would give five pieces, with the joiner and the combining
        // mark among them. Those two must not count as words.
        QTest::newRow("a joiner among them") << QString::fromUtf8("a \u200d b\u2003\u0301 c") << qint64(3);
    }
    void wordCount()
    {
        QFETCH(QString, text);
        QTEST(NoteVersionHistoryStore::wordCount(text), "words");
    }

    // A count made ahead of a showing is given for that very text only: an
    // equal text elsewhere, or the text once changed, is counted.
    void wordCountKeptForTheVeryText()
    {
        QString text = QString::fromLatin1("one two three");
        // A wrong number on purpose: 42 can only come from what was kept, and 3 only from
        // counting.
        WordCount::keep(text, 42);
        QCOMPARE(NoteVersionHistoryStore::wordCount(text), 42);
        // This constructor copies the characters, so the text is equal but lies in another buffer,
        // and the kept number must not be used.
        QCOMPARE(NoteVersionHistoryStore::wordCount(QString(text.constData(), text.size())), 3);
        text.append(QStringLiteral(" four"));
        QCOMPARE(NoteVersionHistoryStore::wordCount(text), 4);
    }

    void deleting()
    {
        const NoteRecord note = makeNote(QStringLiteral("b"));
        const auto history = oldHistory(note.id, 3);
        QVERIFY(writeFile(fileFor(note.id), NoteVersionSnapshot::encodeHistory(history)));
        // An id that is not in the history removes nothing.
        NoteVersionHistoryStore::deleteSnapshot(QUuid::createUuid(), note.id, root());
        QCOMPARE(historyOf(note.id), history);
        NoteVersionHistoryStore::deleteSnapshot(history.at(1).id, note.id, root());
        QCOMPARE(historyOf(note.id), (QList<NoteVersionSnapshot>{history.at(0), history.at(2)}));

        // For a note without a history, in a project that has its data folder, a deletion leaves a
        // file with an empty array. A missing file would read as empty bytes and not parse as an
        // array.
        const QUuid other = QUuid::createUuid();
        NoteVersionHistoryStore::deleteSnapshot(QUuid::createUuid(), other, root());
        NoteVersionHistoryStore::waitForPendingAppends();
        QCOMPARE(JsonCodec::parseArray(readFile(fileFor(other))), QJsonArray());

        // In a folder that has no .quillstead, the same call is expected not to create one.
        QTemporaryDir elsewhere;
        NoteVersionHistoryStore::deleteSnapshot(QUuid::createUuid(), other, elsewhere.path());
        QVERIFY(!QFileInfo::exists(elsewhere.filePath(".quillstead")));
    }

    void unreadableHistoryIsSetAside()
    {
        const NoteRecord note = makeNote(QStringLiteral("fresh"));
        // Cut off in the middle of a string, so it cannot be parsed. The append must still succeed
        // and start a new history of one snapshot.
        const QByteArray damaged = "[{\"id\": \"truncated";
        QVERIFY(writeFile(fileFor(note.id), damaged));
        QVERIFY(NoteVersionHistoryStore::appendSnapshot(note, root(), std::nullopt));
        QCOMPARE(historyOf(note.id).size(), 1);
        const QStringList aside = QDir(historyDir()).entryList({JsonCodec::uuidString(note.id) + ".unreadable-*.json"});
        QCOMPARE(aside.size(), 1);
        // The damaged bytes are kept exactly as they were, under the new name, so nothing is lost
        // by starting again.
        QCOMPARE(readFile(historyDir() + '/' + aside.first()), damaged);

        // A second damaged file in the same second gets a name of its own.
        QVERIFY(writeFile(fileFor(note.id), "{}"));
        // Deleting sets an unreadable file aside just as appending does. "{}" is valid JSON but
        // not an array, so it counts as unreadable, and an empty history takes its place.
        NoteVersionHistoryStore::deleteSnapshot(QUuid::createUuid(), note.id, root());
        NoteVersionHistoryStore::waitForPendingAppends();
        QCOMPARE(QDir(historyDir()).entryList({JsonCodec::uuidString(note.id) + ".unreadable-*.json"}).size(), 2);
        QCOMPARE(historyOf(note.id).size(), 0);
    }

    // The file never grows past its bound: the oldest snapshots go first, and
    // a note larger than the bound on its own leaves the history as it was.
    void historyStaysWithinItsBound()
    {
        // Each letter takes one byte in the file, so two of these bodies fit within the bound,
        // while three are at least 2998 bytes over it before titles and keys are added.
        const qsizetype third = NoteVersionHistoryStore::maxHistoryFileBytes / 3;
        const NoteRecord note = makeNote(QString(third + 1000, u'a'));
        QVERIFY(NoteVersionHistoryStore::appendSnapshot(note, root(), QStringLiteral("one")));
        QVERIFY(NoteVersionHistoryStore::appendSnapshot(note, root(), QStringLiteral("two")));
        QVERIFY(NoteVersionHistoryStore::appendSnapshot(note, root(), QStringLiteral("three")));
        QVERIFY(QFileInfo(fileFor(note.id)).size() <= NoteVersionHistoryStore::maxHistoryFileBytes);
        const auto labels = [&] {
            QStringList found;
            for (const NoteVersionSnapshot &snapshot : historyOf(note.id))
                found.append(snapshot.label.value_or(QString()));
            return found;
        };
        // Only as many of the oldest are dropped as needed: "one" goes, and the other two stay in
        // order.
        QCOMPARE(labels(), (QStringList{QStringLiteral("two"), QStringLiteral("three")}));

        NoteRecord huge = note;
        // The body alone is as long as the bound, so with its title and keys it can never fit. The
        // append must refuse it before dropping older snapshots to make room.
        huge.body = QString(NoteVersionHistoryStore::maxHistoryFileBytes, u'b');
        QVERIFY(!NoteVersionHistoryStore::appendSnapshot(huge, root(), QStringLiteral("huge")));
        QCOMPARE(labels(), (QStringList{QStringLiteral("two"), QStringLiteral("three")}));
    }

    // Shapes are kept only where asked; the size check before a snapshot that
    // must outlast the next one never passes a pair that does not fit.
    void shapesAndTheFitBeforeAPlainSnapshot_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<qsizetype>("richBytes");
        QTest::addColumn<bool>("fits");
        // The pair holds the body twice and the rich content once, which grows by 4/3 as base64.
        // For "escapes" that is 2 × 6/20 + 2/3 of the bound, about 1.27, though the first snapshot
        // alone would take about 0.97.
        const qsizetype bound = NoteVersionHistoryStore::maxHistoryFileBytes;
        QTest::newRow("small") << QStringLiteral("a \"quoted\" line\twith\u0001 ünïcödé 😀") << qsizetype(1000) << true;
        // Control characters take six bytes each when written.
        QTest::newRow("escapes") << QString(bound / 20, QChar(1)) << qsizetype(bound / 2) << false;
        // Three quarters of the bound becomes the whole bound as base64, leaving no room for the
        // rest.
        QTest::newRow("pictures") << QStringLiteral("short") << qsizetype(bound * 3 / 4) << false;
        // This character takes three bytes in UTF-8, so the pair needs 2 × 3/16 + 1/2 = 0.875 of
        // the bound and must not be refused.
        QTest::newRow("near the bound") << QString(bound / 16, QChar(0x4e2d)) << qsizetype(bound * 3 / 8) << true;
    }
    void shapesAndTheFitBeforeAPlainSnapshot()
    {
        QFETCH(QString, body);
        QFETCH(qsizetype, richBytes);
        QFETCH(bool, fits);
        NoteRecord note = makeNote(body);
        note.bodyRTF = QByteArray("{\\rtf1 b}");
        note.richContentPayload = QByteArray(richBytes, 'r');
        note.shapesPayload = QByteArray("[shapes]");
        using NoteVersionHistoryStore::ShapesKept;
        QCOMPARE(NoteVersionHistoryStore::fitsBeforePlainSnapshot(note, ShapesKept::yes), fits);
        // A pair that does not fit is not appended; for those rows the answer itself is the test.
        if (!fits)
            return;
        QVERIFY(NoteVersionHistoryStore::appendSnapshotInBackground(note, root(), QStringLiteral("kept"), ShapesKept::yes));
        // The same body without any rich payload, standing for the plain snapshot that must not
        // push out the full one before it.
        NoteRecord plain = note;
        plain.bodyRTF.reset();
        plain.richContentPayload.reset();
        plain.shapesPayload.reset();
        QVERIFY(NoteVersionHistoryStore::appendSnapshotInBackground(plain, root(), std::nullopt));
        QList<NoteVersionSnapshot> history = historyOf(note.id);
        // Both snapshots are there, so the size check kept its promise for this pair.
        QCOMPARE(history.size(), 2);
        QCOMPARE(history.first().shapesPayloadBase64, QString::fromLatin1(note.shapesPayload->toBase64()));
        QCOMPARE(history.first().bodyPlain, body);
        // Base64 writes four characters for each started group of three bytes: 1000 bytes make 334
        // groups and 1336 characters.
        QCOMPARE(history.first().richContentPayloadBase64->size(), (richBytes + 2) / 3 * 4);

        // ShapesKept::no leaves out the shapes only; the rich content is still stored.
        QVERIFY(NoteVersionHistoryStore::appendSnapshotInBackground(note, root(), std::nullopt, ShapesKept::no));
        history = historyOf(note.id);
        // Only the last snapshot is read. In the row near the bound this third one needs about
        // 0.69 of the bound again, so older ones have to go.
        QCOMPARE(history.last().shapesPayloadBase64, std::nullopt);
        QVERIFY(history.last().richContentPayloadBase64);
    }

    void edgeDatesKeepTheHistory()
    {
        // A snapshot taken at year 10000 in UTC was written back as "" and,
        // at the append after that, the whole history was set aside.
        const NoteRecord note = makeNote(QStringLiteral("fresh"));
        QJsonArray history;
        // The first date is 04:00 on 1 January 10000 in UTC, past the last year that four digits
        // can hold.
        for (const QString &date : {QStringLiteral("9999-12-31T23:00:00-05:00"), QStringLiteral("2024-03-01T10:00:00Z")}) {
            history.append(QJsonObject{{"id", JsonCodec::uuidString(QUuid::createUuid())},
                                       {"noteID", JsonCodec::uuidString(note.id)},
                                       {"capturedAt", date},
                                       {"title", "t"},
                                       {"bodyPlain", "b"}});
        }
        QVERIFY(writeFile(fileFor(note.id), JsonCodec::prettyBytes(history)));
        QVERIFY(NoteVersionHistoryStore::appendSnapshot(note, root(), std::nullopt));
        // The second append matters: it has to read back the date that the first one wrote.
        QVERIFY(NoteVersionHistoryStore::appendSnapshot(note, root(), std::nullopt));
        QCOMPARE(historyOf(note.id).size(), 4);
        // The date is held at the last second of 9999 rather than lost, and with the two appends
        // all four snapshots remain.
        QCOMPARE(historyOf(note.id).first().capturedAt, QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC));
        QVERIFY(QDir(historyDir()).entryList({JsonCodec::uuidString(note.id) + ".unreadable-*.json"}).isEmpty());
    }

    void autoSnapshotSetting_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("enabled");
        // Automatic snapshots are on unless a stored value turns them off. Numbers and the text
        // "NO" are understood as well as real booleans.
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("number 0") << QVariant(qlonglong(0)) << false;
        QTest::newRow("number 1") << QVariant(qlonglong(1)) << true;
        QTest::newRow("text NO") << QVariant(QStringLiteral("NO")) << false;
    }
    void autoSnapshotSetting()
    {
        QFETCH(QVariant, stored);
        if (stored.isValid())
            UserDefaults::standard().setValue(NoteVersionHistoryStore::autoSnapshotEnabledKey, stored);
        QTEST(NoteVersionHistoryStore::isAutoSnapshotEnabled(), "enabled");
    }

    void searchQueryIsShared()
    {
        QuillsteadProjectSearchModel model;
        QCOMPARE(model.query(), QString());
        QSignalSpy changed(&model, &QuillsteadProjectSearchModel::queryChanged);
        // Set once through the property system and once through the setter. The second call brings
        // the same text and must not signal, so the count stays at 1.
        model.setProperty("query", QStringLiteral("draft"));
        model.setQuery(QStringLiteral("draft"));
        QCOMPARE(model.query(), QStringLiteral("draft"));
        QCOMPARE(changed.size(), 1);
        // Going back to an empty query is a change like any other and signals once more.
        model.setQuery(QString());
        QCOMPARE(changed.size(), 2);
    }
};

QUILLSTEAD_TEST_MAIN(NoteVersionHistoryTest)
#include "tst_NoteVersionHistory.moc"
