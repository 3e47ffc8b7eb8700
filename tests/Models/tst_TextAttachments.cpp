/*
 * Checks image and chart attachments from construction to storage: what size each is shown at,
 * what replaces bad input, and what encode() and decode() keep. Most tests build an attachment in
 * memory from freshly encoded images and compare its getters. The later ones place an attachment
 * in a QTextDocument and read it back from the character format, then look up format property
 * names and ids in both directions. The tests share no state, so they can run alone or in another
 * order.
 */
#include "support/TestEnvironment.h"
#include "support/TestImages.h"

#include "Models/Records/QXChartAttachment.h"
#include "Models/Records/QuillNoteImageAttachment.h"
#include "Platform/JsonCodec.h"
#include "Utilities/Formatting/TextFormatProperties.h"

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// The pixel size is exact, so a test can work out the expected display size from the numbers it
// passes in.
QByteArray imageBytes(int width, int height, const char *format = "PNG")
{
    return TestImages::encoded(QSize(width, height), Qt::darkCyan, format);
}

} // namespace

class TextAttachmentsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this first, then runs imageDefaultDisplaySize() once for each row, which
    // fetches the columns by name.
    void imageDefaultDisplaySize_data()
    {
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<QSizeF>("shown");
        // Shown width stops at 440 and the height follows the ratio: 500 * 440 / 1000 = 220.
        QTest::newRow("wide") << QSize(1000, 500) << QSizeF(440, 220);
        // One pixel over the limit is enough to scale. 300 * 440 / 441 is about 299.3, and the
        // expected 299 shows that the height ends up whole.
        QTest::newRow("just over") << QSize(441, 300) << QSizeF(440, 299);
        // Below 440 the natural size stays, so small images are not enlarged.
        QTest::newRow("small") << QSize(300, 200) << QSizeF(300, 200);
    }
    void imageDefaultDisplaySize()
    {
        QFETCH(QSize, natural);
        const QuillNoteImageAttachment image(imageBytes(natural.width(), natural.height()));
        QCOMPARE(image.originalSize(), QSizeF(natural));
        // QTEST compares with the "shown" column of the current row.
        QTEST(image.renderedSize(), "shown");
        QCOMPARE(image.bounds(), QRectF(QPointF(), image.renderedSize()));
        QCOMPARE(image.fileType(), QStringLiteral("public.png"));
        QVERIFY(image.aspectRatioLocked());
        QCOMPARE(image.wrapMode(), QuillNoteImageWrapMode::inlineWithText);
    }

    // Two ways a size is found without scaling the picture: a fixed fallback when the bytes cannot
    // be decoded, and a size given by the caller.
    void undecodableBytesAndSuggestedSize()
    {
        const QuillNoteImageAttachment broken(QByteArray("not an image"));
        QCOMPARE(broken.originalSize(), QSizeF(320, 200));
        QCOMPARE(broken.renderedSize(), QSizeF(320, 200));
        // The bytes stay as they were given even though they do not decode, so building the
        // attachment loses no data.
        QCOMPARE(broken.imageData(), QByteArray("not an image"));

        // The suggested 50 by 60 is taken as it is, although the picture is twice as wide as it is
        // high. The lock on the ratio does not correct a size passed to the constructor.
        const QuillNoteImageAttachment sized(imageBytes(1000, 500), QSizeF(50, 60));
        QCOMPARE(sized.renderedSize(), QSizeF(50, 60));
    }

    void fileWrapperIsNamedAfterTheId()
    {
        // JPG bytes go in, yet the expected name ends in .png: the name is built from the id and a
        // fixed ending, while the contents are the image's own data.
        QuillNoteImageAttachment image(imageBytes(10, 10, "JPG"));
        const TextAttachmentFileWrapper wrapper = image.makeFileWrapper();
        QCOMPARE(wrapper.preferredFilename, "image-" + JsonCodec::uuidString(image.attachmentID()) + ".png");
        QCOMPARE(wrapper.contents, image.imageData());
        QCOMPARE(image.fileWrapper(), wrapper);
    }

    // A floating image leaves a box of one point in the text. The box changes in
    // prepareForDisplay(), which is called after each change of wrap mode before the bounds are
    // read.
    void floatingImagesTakeOnePoint()
    {
        QuillNoteImageAttachment image(imageBytes(100, 50));
        image.setWrapMode(QuillNoteImageWrapMode::behindText);
        image.prepareForDisplay();
        QCOMPARE(image.bounds(), QRectF(0, 0, 1, 1));
        // Going back to a mode that takes up room restores 100 by 50, so the small box must not
        // overwrite the rendered size.
        image.setWrapMode(QuillNoteImageWrapMode::topAndBottom);
        image.prepareForDisplay();
        QCOMPARE(image.bounds(), QRectF(0, 0, 100, 50));
    }

    // Each case leaves out or spoils some keys. decode() must still return an object, because the
    // results are dereferenced at once.
    void imageDecodingDefaults()
    {
        // No rendered size, no original size and bytes that are not an image.
        auto repaired = QuillNoteImageAttachment::decode({{"imageData", QByteArray("junk")}});
        // The fallback here is 320 by 180, not the 320 by 200 that the constructor uses for
        // undecodable bytes. The two are pinned separately.
        QCOMPARE(repaired->renderedSize(), QSizeF(320, 180));
        QVERIFY(repaired->aspectRatioLocked());
        QVERIFY(!repaired->attachmentID().isNull());

        // With no stored sizes, both come from the picture: 880 by 100 is halved to fit 440, which
        // gives 440 by 50.
        auto fromImage = QuillNoteImageAttachment::decode({{"imageData", imageBytes(880, 100)}});
        QCOMPARE(fromImage->originalSize(), QSizeF(880, 100));
        QCOMPARE(fromImage->renderedSize(), QSizeF(440, 50));

        // A stored false must be told apart from a missing key, which reads as true above.
        auto unlocked = QuillNoteImageAttachment::decode({{"aspectRatioLocked", false}});
        QVERIFY(!unlocked->aspectRatioLocked());

        // A wrap mode that is not recognised reads as inline with text instead of making the
        // decode fail.
        auto caseDiffers = QuillNoteImageAttachment::decode({{"wrapMode", QStringLiteral("behind text")}});
        QCOMPARE(caseDiffers->wrapMode(), QuillNoteImageWrapMode::inlineWithText);

        // One NaN side discards the whole stored size, the valid height of 5 included. The
        // malformed id does not stop the decode either.
        auto hostile = QuillNoteImageAttachment::decode(
            {{"renderedSize", QVariant::fromValue(QSizeF(qQNaN(), 5))}, {"attachmentID", QStringLiteral("x")}});
        QCOMPARE(hostile->renderedSize(), QSizeF(320, 180));
    }

    // The values differ from what decode() fills in for a missing wrap mode or lock, so losing
    // either key on the way would show. Comparing the encoded maps covers whatever encode()
    // writes, without naming each field.
    void imageCoderRoundTrip()
    {
        QuillNoteImageAttachment image(imageBytes(64, 32));
        image.setWrapMode(QuillNoteImageWrapMode::inFrontOfText);
        image.setFloatingOffset(QPointF(12, -4));
        image.setAspectRatioLocked(false);
        auto decoded = QuillNoteImageAttachment::decode(image.encode());
        QCOMPARE(decoded->encode(), image.encode());
    }

    // The constructor normalises its block: a width of 1000 is held to 760, and the spaces around
    // the title go. Bounds and picture follow from the normalised block, not from the one passed
    // in.
    void chartAttachmentNormalisesAndRenders()
    {
        QXChartBlock block;
        block.width = 1000;
        block.title = QStringLiteral("  Revenue ");
        QXChartAttachment chart(block);
        QCOMPARE(chart.chartBlock().width, 760.0);
        QCOMPARE(chart.chartBlock().title, QStringLiteral("Revenue"));
        QCOMPARE(chart.bounds(), QRectF(0, 0, 760, 300));
        QVERIFY(!chart.fileWrapper());
        QImage png = QImage::fromData(chart.renderedImageData(), "PNG");
        // The picture has three pixels to a point: 760 * 3 = 2280 and 300 * 3 = 900.
        QCOMPARE(png.size(), QSize(2280, 900));
        QCOMPARE(chart.contents(), chart.renderedImageData());
    }

    void chartDecodingFallsBackToTheDefaultChart()
    {
        // A lone brace is broken JSON. The result is a whole default chart with four points and a
        // width of 460, and it can be drawn like any other.
        auto fromJunk = QXChartAttachment::decode({{"chartBlockData", QByteArray("{")}});
        QCOMPARE(fromJunk->chartBlock().dataPoints.size(), 4);
        QCOMPARE(fromJunk->chartBlock().width, 460.0);
        QVERIFY(!fromJunk->renderedImageData().isEmpty());

        QXChartBlock block;
        block.kind = QXChartKind::pie;
        QXChartAttachment chart(block);
        auto decoded = QXChartAttachment::decode(chart.encode());
        // The comparison is with the chart's own block and not the local one, since the
        // constructor may have normalised it.
        QCOMPARE(decoded->chartBlock(), chart.chartBlock());
    }

    void formatsCarryTheLiveObject()
    {
        auto image = std::make_shared<QuillNoteImageAttachment>(imageBytes(20, 20));
        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.insertText(QStringLiteral("a"));
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), TextAttachment::objectFormat(image));
        cursor.insertText(QStringLiteral("b"));

        QTextCursor probe(&document);
        // The text is "a", the object character, "b". charFormat() describes the character before
        // the cursor, so position 2 reads the object's format.
        probe.setPosition(2);
        const QTextCharFormat format = probe.charFormat();
        QCOMPARE(format.objectType(), int(TextFormatProperties::ImageObject));
        // Shared pointers compare by address: the format must lead back to this very object, not
        // to a copy with equal content.
        QCOMPARE(TextAttachment::fromFormat(format), TextAttachmentPtr(image));
        QVERIFY(!TextAttachment::fromFormat(QTextCharFormat()));

        // Equal formats share one entry; another object gives another format.
        auto other = std::make_shared<QuillNoteImageAttachment>(imageBytes(20, 20));
        // Both images are made from the same bytes, so it is the object's identity that tells
        // their formats apart.
        QVERIFY(TextAttachment::objectFormat(image) == TextAttachment::objectFormat(image));
        QVERIFY(TextAttachment::objectFormat(image) != TextAttachment::objectFormat(other));
    }

    // The strings are spelt out here, so renaming a property fails the test. An unknown name gives
    // no id, and an unknown id gives an empty name.
    void registryNamesAreStable()
    {
        QCOMPARE(TextFormatProperties::name(TextFormatProperties::ChartBlockData), QStringLiteral("Quillstead.chartBlockData"));
        QCOMPARE(TextFormatProperties::id(QStringLiteral("com.quillstead.autoTagBaseFontSize")),
                 int(TextFormatProperties::AutoTagBaseFontSize));
        QVERIFY(!TextFormatProperties::id(QStringLiteral("Quillstead.unknown")));
        QVERIFY(TextFormatProperties::name(QTextFormat::UserProperty + 999).isEmpty());
    }
};

QUILLSTEAD_TEST_MAIN(TextAttachmentsTest)
#include "tst_TextAttachments.moc"
