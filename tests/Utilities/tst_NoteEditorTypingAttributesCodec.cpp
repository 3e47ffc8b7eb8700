/*
 * Pins down the byte format in which a QTextCharFormat is stored and read again. One test sends a
 * format through archive() and unarchive() and compares the properties; the others feed
 * unarchive() bytes built by hand, or check that archive() gives no payload. As built here, a
 * payload is the tag QSTA, a 16-bit version, a 32-bit format type, a 32-bit property count and
 * then the properties, high byte first.
 */
#include "support/TestEnvironment.h"

#include "Models/Records/QuillNoteImageAttachment.h"
#include "Utilities/RichText/ArchiveStream.h"
#include "Utilities/RichText/NoteEditorTypingAttributesCodec.h"
#include "Utilities/Formatting/TextFormatProperties.h"

#include <QTextCharFormat>

class NoteEditorTypingAttributesCodecTest : public QObject {
    Q_OBJECT
private slots:
    void emptyAndUnwritableFormatsGiveNoPayload()
    {
        QVERIFY(!NoteEditorTypingAttributesCodec::archive(QTextCharFormat()));
        QTextCharFormat unwritable;
        unwritable.setProperty(QTextFormat::UserProperty + 4242, 1); // no registered name
        TextAttachment::setAttachment(unwritable, std::make_shared<QuillNoteImageAttachment>(QByteArray("x")));
        // With ObjectType gone as well, nothing that remains can be written. archive() must then
        // return no value rather than a payload with a count of zero.
        unwritable.clearProperty(QTextFormat::ObjectType);
        QVERIFY(!NoteEditorTypingAttributesCodec::archive(unwritable));
    }

    void fontColourParagraphAndCustomAttributesRoundTrip()
    {
        QTextCharFormat attributes;
        attributes.setFont(QFont(QStringLiteral("DejaVu Sans"), 15, QFont::DemiBold, true));
        attributes.setForeground(QColor(12, 34, 56, 200));
        attributes.setBackground(QColor(250, 240, 0));
        attributes.setUnderlineStyle(QTextCharFormat::DashUnderline);
        attributes.setProperty(QTextFormat::BlockAlignment, int(Qt::AlignJustify));
        attributes.setProperty(QTextFormat::LineHeight, 140.0);
        attributes.setProperty(QTextFormat::TabPositions, QVariantList{QVariant::fromValue(QTextOption::Tab(28, QTextOption::CenterTab))});
        attributes.setProperty(TextFormatProperties::AutoTagBaseFontSize, 13.5);
        attributes.setProperty(QTextFormat::ObjectIndex, 3);

        const auto payload = NoteEditorTypingAttributesCodec::archive(attributes);
        QVERIFY(payload);
        const auto decoded = NoteEditorTypingAttributesCodec::unarchive(*payload);
        QVERIFY(decoded);
        QVERIFY(decoded->isCharFormat());
        QTextCharFormat expected = attributes;
        // ObjectIndex is the one property set above that does not survive the trip, so it is taken
        // out before the comparison.
        expected.clearProperty(QTextFormat::ObjectIndex);
        QCOMPARE(decoded->properties(), expected.properties());
        QCOMPARE(decoded->toCharFormat().font(), attributes.font());
    }

    void unreadablePayloadsAreAbsent_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("json") << QByteArray("{\"font\":\"Helvetica\"}");
        // The lengths are given because these literals contain zero bytes, at which a QByteArray
        // built from the bare pointer would stop.
        QTest::newRow("document archive") << QByteArray("QSDA\x00\x01", 6);
        QTest::newRow("later version") << QByteArray("QSTA\x00\x02\x00\x00\x00\x02\x00\x00\x00\x00", 14);
        QTest::newRow("unknown format type") << QByteArray("QSTA\x00\x01\x00\x00\x00\x07\x00\x00\x00\x00", 14);
        // The count says one property, but a single byte follows it. The next row is the reverse:
        // a count of zero with a byte left over.
        QTest::newRow("truncated") << QByteArray("QSTA\x00\x01\x00\x00\x00\x02\x00\x00\x00\x01\x00", 15);
        QTest::newRow("trailing bytes") << QByteArray("QSTA\x00\x01\x00\x00\x00\x02\x00\x00\x00\x00!", 15);
    }
    void unreadablePayloadsAreAbsent()
    {
        QFETCH(QByteArray, payload);
        QVERIFY(!NoteEditorTypingAttributesCodec::unarchive(payload));
    }

    void anArchiveWithoutPropertiesIsAnEmptyFormat()
    {
        const auto decoded =
            NoteEditorTypingAttributesCodec::unarchive(QByteArray("QSTA\x00\x01\x00\x00\x00\x02\x00\x00\x00\x00", 14));
        QVERIFY(decoded);
        QVERIFY(decoded->properties().isEmpty());
    }

    void onlyKnownNamesComeBack()
    {
        ArchiveWriter out;
        out.raw("QSTA");
        out.u16(1);
        out.i32(QTextFormat::CharFormat);
        out.u32(2);
        // A flag starts each property: 1 is followed by a name, 0 by a property number. The
        // unknown name is dropped, but its value must still be read past, or the FontItalic entry
        // would be read from the wrong place.
        out.u8(1);
        out.string(QStringLiteral("com.example.notOurs"));
        out.value(1);
        out.u8(0);
        out.u32(QTextFormat::FontItalic);
        out.value(true);
        const auto decoded = NoteEditorTypingAttributesCodec::unarchive(out.data());
        QVERIFY(decoded);
        QCOMPARE(decoded->properties().keys(), QList<int>{QTextFormat::FontItalic});
    }
};

QUILLSTEAD_TEST_MAIN(NoteEditorTypingAttributesCodecTest)
#include "tst_NoteEditorTypingAttributesCodec.moc"
