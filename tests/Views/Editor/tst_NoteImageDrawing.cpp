#include "NoteImageFixture.h"

#include "support/HostilePictures.h"

#include "Utilities/Images/DecodedImageCache.h"
#include "Utilities/Images/ImageDecoding.h"
#include "Utilities/Images/ImageObjectHandler.h"
#include "Utilities/Images/PictureIntake.h"
#include "Utilities/Formatting/TextFormatProperties.h"
#include "Utilities/Text/TextObjectGeometry.h"
#include "Utilities/Text/TextObjectIndex.h"
#include "Views/Editor/Formatting/EditorFormattingCommands.h"
#include "Views/Editor/Objects/EditorImageCommands.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QImageReader>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QUndoStack>

using namespace NoteImageFixture;

namespace {

// A handler that remembers where Qt asks pictures to be drawn.
class RecordingHandler final : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    QMap<int, QRectF> drawn;
    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &format) override
    {
        const auto image = std::dynamic_pointer_cast<QuillNoteImageAttachment>(TextAttachment::fromFormat(format));
        return image ? ImageObjectHandler::flowSize(*image) : QSizeF();
    }
    void drawObject(QPainter *, const QRectF &rect, QTextDocument *, int position, const QTextFormat &) override
    {
        drawn.insert(position, rect);
    }
};

// A BMP header that declares 60000 x 60000 pixels and carries none.
QByteArray oversizedBmp()
{
    QByteArray bytes(54, '\0');
    const auto put32 = [&bytes](int offset, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 60000);
    put32(22, 60000);
    bytes[26] = 1;
    bytes[28] = 24;
    return bytes;
}

// The most frequent colour inside `area` among those `accept` takes.
QColor mostCommonColor(const QImage &image, const QRectF &area,
                       const std::function<bool(const QColor &)> &accept = [](const QColor &) { return true; })
{
    QHash<QRgb, int> counts;
    const QRect pixels = area.toAlignedRect() & image.rect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (accept(image.pixelColor(x, y)))
                ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int bestCount = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    return bestCount > 0 ? QColor::fromRgb(best) : QColor();
}

QList<int> positionsOf(const TextObjectIndex &index)
{
    QList<int> positions;
    for (const TextObjectIndex::Entry &entry : index.entries())
        positions.append(entry.position);
    return positions;
}

} // namespace

// How pictures take room in the text and are drawn: sizes and frames, the
// decoded picture kept between paints, hostile bytes and sizes, the object
// index under edits, and a rendered note.
class tst_NoteImageDrawing : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void picturesTakeTheirRoomWhereQtDrawsThem();
    void repaintsNeverDecodeAgain();
    void largePicturesAreDecodedAtTheSizeShown();
    void hostileBytesAndSizes();
    void aPictureOneRowHighIsDrawn();
    void objectIndexFollowsEdits();
    void overlaysMovedByAnEditLeaveNoTrace();
    void rendersEveryLayer();

private:
    std::unique_ptr<QuillsteadTextView> m_view;
};

void tst_NoteImageDrawing::init()
{
    m_view = std::make_unique<QuillsteadTextView>();
    m_view->resize(720, 560);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void tst_NoteImageDrawing::cleanup()
{
    m_view.reset();
}

void tst_NoteImageDrawing::picturesTakeTheirRoomWhereQtDrawsThem()
{
    const auto inlinePicture = makePicture({QSize(400, 200), QSizeF(200, 100)});
    const auto topAndBottom = makePicture({QSize(400, 200), QSizeF(150, 60), QuillNoteImageWrapMode::topAndBottom});
    const auto floating = makePicture({QSize(400, 200), QSizeF(150, 60), QuillNoteImageWrapMode::behindText});
    load(m_view.get(), QStringLiteral("text #more\n#\nfloat#ing"), {inlinePicture, topAndBottom, floating});

    // A second document with the same text, laid out and drawn by a handler
    // that records Qt's rectangles.
    QTextDocument copy;
    RecordingHandler recorder;
    copy.documentLayout()->registerHandler(TextFormatProperties::ImageObject, &recorder);
    copy.setDefaultFont(m_view->document()->defaultFont());
    copy.setTextWidth(m_view->document()->textWidth());
    QTextCursor(&copy).insertFragment(QTextDocumentFragment(m_view->document()));
    QImage canvas(800, 800, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    copy.drawContents(&painter);
    painter.end();

    const struct {
        int position;
        QSizeF size;
    } cases[] = {{5, QSizeF(200, 100)}, {11, QSizeF(150, 60)}, {18, QSizeF(1, 1)}};
    for (const auto &c : cases) {
        const std::optional<QRectF> frame = m_view->objectLayout().cellFrame(c.position);
        QVERIFY(frame);
        QCOMPARE(frame->size(), c.size);
        QCOMPARE(*frame, recorder.drawn.value(c.position));
        QCOMPARE(*TextObjectGeometry::objectRect(&copy, c.position, c.size), recorder.drawn.value(c.position));
    }
    // The line of an inline picture is as tall as the picture.
    QVERIFY(TextObjectGeometry::lineRect(m_view->document(), 5)->height() >= 100);
}

void tst_NoteImageDrawing::repaintsNeverDecodeAgain()
{
    const auto first = makePicture({QSize(600, 300), QSizeF(300, 150)});
    const auto second = makePicture({QSize(300, 300), QSizeF(100, 100), QuillNoteImageWrapMode::inFrontOfText});
    load(m_view.get(), QStringLiteral("a#b#c"), {first, second});
    m_view->grab();
    const int decodes = DecodedImageCache::decodeCount();
    for (int i = 0; i < 3; ++i) {
        m_view->viewport()->update();
        m_view->grab();
    }
    QCOMPARE(DecodedImageCache::decodeCount(), decodes);
    // A copy made for a resize shares the decoded picture: a smaller size is
    // scaled from what was decoded to show it, a larger one decodes once at
    // its size; new bytes decode once.
    const auto resized = first->copy();
    QCOMPARE(resized->displayImage(QSize(200, 100)).size(), QSize(200, 100));
    QCOMPARE(DecodedImageCache::decodeCount(), decodes);
    QCOMPARE(resized->displayImage(QSize(500, 250)).size(), QSize(500, 250));
    QCOMPARE(resized->displayImage(QSize(400, 200)).size(), QSize(400, 200));
    QCOMPARE(DecodedImageCache::decodeCount(), decodes + 1);
    resized->setImageData(pngBytes(20, 10));
    QCOMPARE(resized->displayImage().size(), QSize(20, 10));
    QCOMPARE(resized->displayImage().size(), QSize(20, 10));
    QCOMPARE(DecodedImageCache::decodeCount(), decodes + 2);
    QCOMPARE(first->displayImage().size(), QSize(600, 300));
}

void tst_NoteImageDrawing::largePicturesAreDecodedAtTheSizeShown()
{
    // Whole, this picture is over what the reader may allocate; shown at a
    // tenth of its size it is read at that size and drawn. It is larger than
    // a frame's worth of decoding: the screen does not wait for it, it is
    // decoded once beside the main thread and then shown.
    QVERIFY(ImageDecoding::decode(pngBytes(1, 1)));
    const auto restoreLimit = qScopeGuard([] { QImageReader::setAllocationLimit(ImageDecoding::allocationLimitMB); });
    const QColor green(40, 160, 60);
    const auto picture = makePicture({QSize(3000, 1500), QSizeF(300, 150), QuillNoteImageWrapMode::inlineWithText, {}, true, green});
    QVERIFY(3000 * 1500 > DecodedImageCache::promptDecodePixels);
    QImageReader::setAllocationLimit(8);
    QVERIFY(!ImageDecoding::decode(picture->imageData()));
    const int decodes = DecodedImageCache::decodeCount();
    load(m_view.get(), QStringLiteral("#"), {picture});
    const std::optional<QRectF> frame = m_view->objectLayout().cellFrame(0);
    QVERIFY(frame);
    QCOMPARE(m_view->verticalScrollBar()->value(), 0);
    const QRectF inside = frame->adjusted(2, 2, -2, -2);
    QSignalSpy ready(&DecodedImageCache::arrivals(), &DecodedImageCache::Arrivals::pictureReady);
    QVERIFY(mostCommonColor(m_view->viewport()->grab().toImage(), inside) != green);
    QVERIFY(mostCommonColor(m_view->viewport()->grab().toImage(), inside) != green);
    // Ready perhaps while the view was grabbed; a busy machine may take seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty(), 30000);
    // The view repaints by itself once the picture is ready.
    QTRY_COMPARE(mostCommonColor(m_view->viewport()->grab().toImage(), inside), green);
    QCOMPARE(DecodedImageCache::decodeCount(), decodes + 1);
    QCOMPARE(picture->displayImage(QSize(300, 150)).size(), QSize(300, 150));
}

void tst_NoteImageDrawing::hostileBytesAndSizes()
{
    // Bytes that are no image and a header that declares 3.6 billion pixels
    // both draw as a blank frame, quickly, and keep their bytes.
    const auto broken = std::make_shared<QuillNoteImageAttachment>(QByteArray("\x89PNG but not really"));
    const auto oversized = std::make_shared<QuillNoteImageAttachment>(oversizedBmp());
    QElapsedTimer timer;
    timer.start();
    QVERIFY(broken->displayImage().isNull());
    QVERIFY(oversized->displayImage().isNull());
    QVERIFY(timer.elapsed() < 2000);
    QCOMPARE(oversized->imageData(), oversizedBmp());
    QCOMPARE(broken->renderedSize(), QSizeF(320, 200));

    // Archived sizes and offsets from outside: absurd, non-finite, negative.
    const auto decode = [](const QVariantMap &coder) { return QuillNoteImageAttachment::decode(coder); };
    const auto huge = decode({{QStringLiteral("imageData"), pngBytes(40, 20)},
                              {QStringLiteral("renderedSize"), QVariant::fromValue(QSizeF(1e12, 1e12))}});
    const auto nonFinite = decode({{QStringLiteral("imageData"), pngBytes(40, 20)},
                                   {QStringLiteral("renderedSize"), QVariant::fromValue(QSizeF(qInf(), -5))},
                                   {QStringLiteral("wrapMode"), QStringLiteral("Behind Text")},
                                   {QStringLiteral("floatingOffset"), QVariant::fromValue(QPointF(qQNaN(), 3))}});
    const auto far = decode({{QStringLiteral("imageData"), pngBytes(40, 20)},
                             {QStringLiteral("wrapMode"), QStringLiteral("In Front of Text")},
                             {QStringLiteral("floatingOffset"), QVariant::fromValue(QPointF(1e300, -1e300))}});
    QCOMPARE(nonFinite->renderedSize(), QSizeF(40, 20));
    QCOMPARE(nonFinite->floatingOffset(), QPointF(0, 0));
    load(m_view.get(), QStringLiteral("a#b#c#d#e"), {huge, nonFinite, far, broken});
    const QImage shot = m_view->grab().toImage();
    QVERIFY(!shot.isNull());

    // Text layout holds the absurd picture at the largest size it can.
    QCOMPARE(m_view->objectLayout().cellFrame(1)->size(),
             QSizeF(ImageObjectHandler::maxLayoutSide, ImageObjectHandler::maxLayoutSide));
    const QSizeF text = m_view->document()->documentLayout()->documentSize();
    // (Qt gives the line before an object wider than the text the object's height too.)
    QVERIFY2(text.height() < 3 * ImageObjectHandler::maxLayoutSide, qPrintable(QString::number(text.height())));
    // Floating pictures stay inside the text area.
    const QRectF area(QPointF(0, 0), QSizeF(text.width(), std::max(text.height(), double(m_view->viewport()->height()))));
    for (const FloatingAttachmentLayout &layout : m_view->objectLayout().floatingAttachmentLayouts())
        QVERIFY(area.contains(layout.frame));
}

void tst_NoteImageDrawing::aPictureOneRowHighIsDrawn()
{
    // A GIF 65,535 pixels wide and one high, taken in as a paste or an
    // import takes it and inserted: a line 440 points long, in its colour.
    const QColor red(200, 30, 30);
    const Result<QByteArray, PictureIntake::Refusal> kept =
        PictureIntake::keptBytes(HostilePictures::solidGif(QSize(65535, 1), red.rgb()));
    QVERIFY(kept);
    m_view->insertImageAttachment(*kept);
    const std::optional<QRectF> frame = m_view->objectLayout().cellFrame(0);
    QVERIFY(frame);
    QCOMPARE(frame->size(), QSizeF(440, 1));
    // Not selected, so that no outline is drawn over it.
    QTextCursor after = m_view->textCursor();
    after.movePosition(QTextCursor::End);
    m_view->setTextCursor(after);
    const QImage shot = m_view->viewport()->grab().toImage();
    // Its own red, under the faint frame every picture has.
    int drawn = 0;
    const int row = int(frame->top());
    for (int x = int(frame->left()); x < int(frame->right()); ++x) {
        const QColor pixel = shot.pixelColor(x, row);
        drawn += pixel.red() > 180 && pixel.green() < 70 && pixel.blue() < 70;
    }
    QVERIFY2(drawn >= 430, qPrintable(QStringLiteral("%1 pixels of the line drawn").arg(drawn)));
}

void tst_NoteImageDrawing::objectIndexFollowsEdits()
{
    const auto a = makePicture({});
    const auto b = makePicture({});
    load(m_view.get(), QStringLiteral("one #two\nthree#"), {a, b});
    EditorFormattingCommands::insertPageBreak(m_view.get());
    const auto matchesAFreshScan = [this] {
        const TextObjectIndex fresh(m_view->document());
        return positionsOf(*m_view->objectIndex()) == positionsOf(fresh);
    };
    QCOMPARE(positionsOf(*m_view->objectIndex()).size(), 3);

    QTextCursor cursor(m_view->document());
    cursor.setPosition(2);
    cursor.insertText(QStringLiteral("xyz\nnew line "));
    QVERIFY(matchesAFreshScan());
    cursor.setPosition(1);
    cursor.setPosition(20, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QVERIFY(matchesAFreshScan());
    m_view->undoStack()->undo();
    m_view->undoStack()->undo();
    QVERIFY(matchesAFreshScan());
    QCOMPARE(positionsOf(*m_view->objectIndex()).size(), 3);
    m_view->selectAll();
    m_view->textCursor().insertText(QStringLiteral("gone"));
    QVERIFY(matchesAFreshScan());
    QVERIFY(m_view->objectIndex()->entries().empty());
    load(m_view.get(), QStringLiteral("#"), {a});
    QVERIFY(matchesAFreshScan());
    QCOMPARE(m_view->objectIndex()->at(0)->attachment, a);
}

// An edit moves a floating picture with its anchor, and a selected picture's
// handles reach beyond its line, while Qt repaints only the text that
// changed: the screen must show them where they are now and nowhere else.
void tst_NoteImageDrawing::overlaysMovedByAnEditLeaveNoTrace()
{
    m_view->clearFocus();
    const auto front = makePicture({QSize(400, 200), QSizeF(140, 70), QuillNoteImageWrapMode::inFrontOfText,
                                    QPointF(200, -150), true, QColor(200, 50, 60)});
    const auto inlinePicture = makePicture({QSize(400, 200), QSizeF(300, 150)});
    load(m_view.get(), QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\n#ten\n#"),
         {front, inlinePicture});
    const auto screenShowsTheView = [this] {
        const QImage onScreen = m_view->screen()->grabWindow(m_view->winId()).toImage();
        const QImage drawn = m_view->grab().toImage();
        return onScreen.convertToFormat(QImage::Format_RGB32) == drawn.convertToFormat(QImage::Format_RGB32);
    };
    QTRY_VERIFY(screenShowsTheView());
    const QRectF before = m_view->objectLayout().floatingAttachmentLayouts().first().frame;

    // Lines added above the anchor move it down, out of the old place...
    QTextCursor cursor(m_view->document());
    cursor.setPosition(m_view->document()->toPlainText().indexOf(QStringLiteral("eight")));
    cursor.insertText(QStringLiteral("\n\n\n\n"));
    QVERIFY(m_view->objectLayout().floatingAttachmentLayouts().first().frame.top() > before.top() + 40);
    QTRY_VERIFY(screenShowsTheView());
    // ...and taken away again, up above the text that changed.
    cursor.setPosition(cursor.position() - 4, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QCOMPARE(m_view->objectLayout().floatingAttachmentLayouts().first().frame, before);
    QTRY_VERIFY(screenShowsTheView());

    // A selected picture made narrower takes its top handles along.
    QTextCursor last(m_view->document());
    last.movePosition(QTextCursor::End);
    last.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor);
    m_view->setTextCursor(last);
    QTRY_VERIFY(screenShowsTheView());
    EditorImageCommands::setImageSize(m_view.get(), std::nullopt, 120, std::nullopt, std::nullopt);
    QCOMPARE(pictureAt(m_view.get(), last.selectionStart())->renderedSize(), QSizeF(120, 60));
    QTRY_VERIFY(screenShowsTheView());

    // The page-break pill is taller than its line: a repaint of the line
    // above only (a caret blinking there) must keep the pill's top half.
    QTextCursor end(m_view->document());
    end.movePosition(QTextCursor::End);
    m_view->setTextCursor(end);
    EditorFormattingCommands::insertPageBreak(m_view.get());
    m_view->insertPlainText(QStringLiteral("after the break"));
    QTRY_VERIFY(screenShowsTheView());
    const QRectF band = *TextObjectGeometry::lineRect(
        m_view->document(), m_view->document()->toPlainText().lastIndexOf(QChar(0x000C)));
    const QRectF aboveBand(band.center().x() - 10, band.top() - 5, 20, 5);
    m_view->viewport()->repaint(aboveBand.translated(-m_view->horizontalScrollBar()->value(),
                                                    -m_view->verticalScrollBar()->value()).toAlignedRect());
    QTRY_VERIFY(screenShowsTheView());
}

// An inline picture, a selected one, one behind and one in front of the text, and a page break.
void tst_NoteImageDrawing::rendersEveryLayer()
{
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Base, QColor(32, 34, 40));
    palette.setColor(QPalette::Text, QColor(230, 230, 230));
    palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
    palette.setColor(QPalette::PlaceholderText, QColor(160, 160, 170));
    palette.setColor(QPalette::Mid, QColor(120, 120, 130));
    m_view->setPalette(palette);
    const QString words = QStringLiteral("The harbour kept its boats close while evening light settled over the roofs. ");
    const auto plain = makePicture({QSize(400, 200), QSizeF(160, 80), QuillNoteImageWrapMode::inlineWithText, {}, true,
                                    QColor(60, 160, 90)});
    const auto selected = makePicture({QSize(400, 200), QSizeF(160, 80), QuillNoteImageWrapMode::inlineWithText, {},
                                       true, QColor(200, 120, 40)});
    const auto behind = makePicture({QSize(400, 200), QSizeF(220, 110), QuillNoteImageWrapMode::behindText,
                                     QPointF(300, 0), true, QColor(150, 60, 160)});
    const auto front = makePicture({QSize(400, 200), QSizeF(140, 70), QuillNoteImageWrapMode::inFrontOfText,
                                    QPointF(420, 30), true, QColor(200, 50, 60)});
    load(m_view.get(), QStringLiteral("# #\n") + words + words + u'#' + words + words + u'#' + words + words + words + words,
         {plain, selected, behind, front}, 14);
    QTextCursor end(m_view->document());
    end.movePosition(QTextCursor::End);
    m_view->setTextCursor(end);
    EditorFormattingCommands::insertPageBreak(m_view.get());
    m_view->insertPlainText(words);
    QTextCursor pick(m_view->document());
    pick.setPosition(2);
    pick.setPosition(3, QTextCursor::KeepAnchor);
    m_view->setTextCursor(pick);
    const QString path = renderToPng(m_view.get(), QStringLiteral("note-pictures"));
    QVERIFY(QFile::exists(path));

    const QImage shot = m_view->viewport()->grab().toImage();
    const QRectF plainFrame = *m_view->objectLayout().cellFrame(0);
    QCOMPARE(shot.pixelColor(plainFrame.center().toPoint()), QColor(60, 160, 90));
    // The selected picture shows the accent on its dots.
    const QRectF selectedFrame = *m_view->objectLayout().cellFrame(2);
    const QRectF dot = ImageObjectHandler::handleDotRects(selectedFrame.adjusted(1, 1, -1, -1)).at(4);
    QCOMPARE(shot.pixelColor(dot.center().toPoint()), QColor(Qt::white));
    // The dots reach beyond the picture's line, where Qt clips a selected object.
    QVERIFY(dot.top() < selectedFrame.top() - 2);
    QCOMPARE(shot.pixelColor(QPointF(dot.center().x(), dot.top() + 1.5).toPoint()), QColor(Qt::white));
    QVERIFY(mostCommonColor(shot, dot.adjusted(-1, -1, 1, 1), [](const QColor &c) { return c.blue() > 200 && c.red() < 100; }).isValid());
    // In front covers the text; behind shows through at 82 %.
    const QList<FloatingAttachmentLayout> floating = m_view->objectLayout().floatingAttachmentLayouts();
    QCOMPARE(floating.size(), 2);
    QCOMPARE(shot.pixelColor(floating.at(1).frame.center().toPoint()), QColor(200, 50, 60));
    const QColor behindColor = mostCommonColor(shot, floating.at(0).frame.adjusted(4, 4, -4, -4));
    QVERIFY2(qAbs(behindColor.red() - int(150 * 0.82 + 32 * 0.18)) <= 3, qPrintable(behindColor.name()));
}

QUILLSTEAD_TEST_MAIN(tst_NoteImageDrawing)
#include "tst_NoteImageDrawing.moc"
