/*
 * Checks charts that sit in a note as single object characters, from drawing and selection to
 * resizing, editing and reopening. loadCharts() gives each character its chart twice, as a live
 * QXChartAttachment and as a JSON copy, the stamp. The tests then act through mouse events or
 * commands, and chartAt() and stampAt() read the two back, since an edit or undo has to change
 * them together. init() builds a window with the view and a line edit that can take the focus, and
 * cleanup() destroys it. PanelAnswer stands in for the chart editor, so a double click opens no
 * dialog.
 */
#include "support/EditorWindowFixture.h"
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "NoteImageFixture.h"

#include "Models/Editor/EditorMode.h"
#include "Models/Records/QXChartAttachment.h"
#include "Models/Records/SelectedAttachmentInfo.h"
#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Charts/ChartObjectHandler.h"
#include "Utilities/Text/EditorSelectionSnapshot.h"
#include "Utilities/Charts/QXChartRenderer.h"
#include "Utilities/Formatting/TextFormatProperties.h"
#include "Utilities/Text/TextObjectIndex.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Editor/TextView/EditorTextBridge.h"
#include "Views/Editor/Objects/ChartMouseTracker.h"
#include "Views/Editor/Objects/EditorChartCommands.h"
#include "Views/Editor/Objects/QXChartEditorPanel.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTextDocumentFragment>
#include <QUndoStack>

#include <cmath>
#include <limits>

using namespace NoteImageFixture;
namespace Key = EditorFormatNotifications::UserInfoKey;

namespace {

QXChartBlock chartBlock(QXChartKind kind = QXChartKind::bar, double width = 460, double height = 300)
{
    QXChartBlock block;
    block.kind = kind;
    block.width = width;
    block.height = height;
    // The times lie a minute back so that an edit made right away gets a clearly later updatedAt;
    // resizeByHandles() compares them with >.
    block.updatedAt = block.createdAt = QDateTime::currentDateTimeUtc().addSecs(-60);
    block.normalizeForPersistence();
    return block;
}

// Loads `text` without an edit report; each '#' becomes the next chart, stamped.
void loadCharts(QuillsteadTextView *view, const QString &text, const QList<QXChartBlock> &blocks)
{
    // `blocks` needs an entry for each '#' in `text`; at() does not accept an index past the end.
    view->loadDocumentContent([&] {
        view->document()->clear();
        QTextCursor cursor(view->document());
        int next = 0;
        for (const QChar c : text) {
            if (c == u'#') {
                QTextCharFormat format = TextAttachment::objectFormat(std::make_shared<QXChartAttachment>(blocks.at(next)));
                format.setProperty(TextFormatProperties::ChartBlockData, blocks.at(next++).normalized().toJsonData());
                cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
            } else if (c == u'\n') {
                cursor.insertBlock();
            } else {
                // Without the explicit empty format, text after a chart would take on the format
                // of the character before it, including the chart's object and stamp.
                cursor.insertText(QString(c), QTextCharFormat());
            }
        }
        cursor.setPosition(0);
        view->setTextCursor(cursor);
    });
}

// Returns the live chart in the format of the one character at `position`, or null if there is
// none or the object there is of another kind. The document is left untouched, unlike with
// EditorChartCommands::chartAttachment(), which can rebuild a chart from its stamp.
std::shared_ptr<QXChartAttachment> chartAt(const QTextEdit *view, int position)
{
    const QList<TextRuns::Run> runs = TextRuns::inRange(view->document(), position, position + 1);
    return runs.isEmpty() ? nullptr
                          : std::dynamic_pointer_cast<QXChartAttachment>(TextAttachment::fromFormat(runs.first().format));
}

std::optional<QXChartBlock> stampAt(const QTextEdit *view, int position)
{
    const std::optional<QByteArray> data = EditorChartCommands::chartBlockData(view->document(), position);
    return data ? QXChartBlock::fromJsonData(*data).toOptional() : std::nullopt;
}

void placeCaret(QTextEdit *view, int anchor, int position)
{
    QTextCursor cursor(view->document());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
}

QPointF handlePoint(const QRectF &frame, ImageResizeHandle handle)
{
    // Going half the grab side inwards keeps the point within the handle's reach rather than on
    // the frame's very edge, where rounding could lose it.
    const double inset = ImageResizeHandles::grabSide / 2;
    switch (handle) {
    case ImageResizeHandle::topLeft: return frame.topLeft() + QPointF(inset, inset);
    case ImageResizeHandle::right: return QPointF(frame.right() - inset, frame.center().y());
    case ImageResizeHandle::bottom: return QPointF(frame.center().x(), frame.bottom() - inset);
    case ImageResizeHandle::bottomRight: return frame.bottomRight() - QPointF(inset, inset);
    // Handles without a case fall back to the centre, which is no handle at all; a test for
    // another handle needs its own case.
    default: return frame.center();
    }
}

// Answers the chart editor in place of the panel and records what it was asked.
struct PanelAnswer {
    // While unset, the runner returns nothing, which the caller takes as a cancelled panel.
    std::function<std::optional<QXChartBlock>(const std::optional<QXChartBlock> &)> answer;
    QList<QXChartKind> kinds;
    QList<std::optional<QXChartBlock>> existing;

    PanelAnswer()
    {
        // The runner is global and holds `this`, so the object must stay in place while installed,
        // and the destructor has to take the runner out again.
        QXChartEditorPanel::setModalRunner([this](QXChartKind kind, const std::optional<QXChartBlock> &block, QWidget *) {
            kinds.append(kind);
            existing.append(block);
            return answer ? answer(block) : std::nullopt;
        });
    }
    ~PanelAnswer() { QXChartEditorPanel::setModalRunner({}); }
};

} // namespace

class NoteChartsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        TestEnvironment::instance().resetDefaults();
        m_window = EditorWindowFixture::window(Qt::Vertical);
        // No parent is given here; adding the widgets to the window's layout makes the window
        // their owner, so the raw pointers dangle once cleanup() has reset it and are set anew by
        // init().
        m_view = new QuillsteadTextView;
        m_other = new QLineEdit;
        m_window->layout()->addWidget(m_view);
        m_window->layout()->addWidget(m_other);
        EditorWindowFixture::showFocused(*m_window, {900, 760}, m_view);
    }

    void cleanup()
    {
        // Some tests press the button and do not release it; the release goes to the line edit so
        // that the chart view does not take it as the end of a drag.
        QTest::mouseRelease(m_other, Qt::LeftButton);
        m_window.reset();
        // Checked after the window is gone, so a resize cursor left behind by a drag cannot spill
        // into the next test unnoticed.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void chartsTakeTheirSizeAndDraw()
    {
        QList<QXChartBlock> blocks;
        for (const QXChartKind kind : QXChartKinds::all()) {
            QXChartBlock block = chartBlock(kind, 400, 320);
            block.title = QXChartKinds::storedText(kind);
            if (kind == QXChartKind::line)
                block.backgroundColor = {1, 1, 1, 1};
            blocks.append(block);
        }
        // The text has four '#', and at() needs a block for each. Each character takes one
        // position, so the second chart is at 3, behind the first chart and two spaces.
        loadCharts(m_view, QStringLiteral("#  #\n#  #"), blocks);
        const QRectF frame = *ChartObjectHandler::cellFrame(m_view->document(), 0);
        QCOMPARE(frame.size(), QSizeF(400, 320));
        placeCaret(m_view, 3, 4); // the second chart alone
        const QImage shot = m_view->viewport()->grab().toImage();
        renderToPng(m_window.get(), QStringLiteral("note-charts"));
        // The bar chart's dark card fills its cell; the text view's base shows between charts.
        const QPoint inside = viewportPoint(m_view, frame.center() + QPointF(0, -frame.height() / 2 + 10)) ;
        QVERIFY(qGray(shot.pixel(inside)) < 80);
        const QRectF second = *ChartObjectHandler::cellFrame(m_view->document(), 3);
        // The selected chart's dots sit on its corners, over the view's base.
        const QColor accent = m_view->palette().color(QPalette::Highlight);
        const QColor corner = shot.pixelColor(viewportPoint(m_view, second.topRight() + QPointF(-2, 2)));
        QVERIFY2(std::abs(corner.hue() - accent.hue()) < 30 || corner == Qt::white,
                 qPrintable(corner.name()));
    }

    void selectionLooks_data()
    {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QList<int>>("framed");
        QTest::addColumn<QList<int>>("outlined");
        // "ab#cd#" with both charts sharing one id: the outline follows the first.
        QTest::newRow("caret before the first") << 2 << 2 << QList<int>{2} << QList<int>{2, 5};
        QTest::newRow("caret after the first") << 3 << 3 << QList<int>{2} << QList<int>{2, 5};
        QTest::newRow("caret away") << 1 << 1 << QList<int>{} << QList<int>{};
        // A selection from 0 to 2 stops in front of the chart. A bare caret at 2 would frame it,
        // but a selection has to contain the character.
        QTest::newRow("selection ending at the chart") << 0 << 2 << QList<int>{} << QList<int>{};
        QTest::newRow("selection over the chart") << 1 << 4 << QList<int>{2} << QList<int>{2, 5};
        // The caret frames the chart it touches, at 5. The outline goes by id, which leads to the
        // chart at 2, and as that one is not selected neither chart is outlined.
        QTest::newRow("caret after the second") << 6 << 6 << QList<int>{5} << QList<int>{};
    }

    void selectionLooks()
    {
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QList<int>, framed);
        QFETCH(QList<int>, outlined);
        const QXChartBlock shared = chartBlock(QXChartKind::bar, 220, 180);
        loadCharts(m_view, QStringLiteral("ab#cd#"), {shared, shared});
        placeCaret(m_view, anchor, position);
        QList<int> frames;
        QList<int> outlines;
        for (const ChartObjectHandler::SelectionLook &look :
             ChartObjectHandler::selectionLooks(m_view->document(), m_view->objectIndex(), m_view->textCursor())) {
            if (look.frameSelected)
                frames.append(look.position);
            if (look.cellSelected)
                outlines.append(look.position);
        }
        QCOMPARE(frames, framed);
        QCOMPARE(outlines, outlined);
    }

    void handleDotsOfTheFrame()
    {
        const QList<QRectF> dots = ChartObjectHandler::inlineChartHandleDotRects(QRectF(10, 20, 200, 100));
        QCOMPARE(dots.size(), 8);
        // The frame spans x 10 to 210 and y 20 to 120, and the dots are 10 wide and 3 in from its
        // edges. Dot 3 at the bottom right is therefore at 210 - 3 - 10 = 197 and 120 - 3 - 10 =
        // 107; dot 4 is centred along the top edge at 10 + 100 - 5 = 105; dot 7 is centred along
        // the right edge at 20 + 50 - 5 = 65.
        QCOMPARE(dots[0], QRectF(13, 23, 10, 10));
        QCOMPARE(dots[3], QRectF(197, 107, 10, 10));
        QCOMPARE(dots[4], QRectF(105, 23, 10, 10));
        QCOMPARE(dots[7], QRectF(197, 65, 10, 10));
    }

    void lookupFindsChartsAndRecoversThemFromStamps()
    {
        const QXChartBlock first = chartBlock();
        const QXChartBlock second = chartBlock(QXChartKind::pie);
        loadCharts(m_view, QStringLiteral("ab#cd#e"), {first, second});

        placeCaret(m_view, 3, 3); // just after the first
        // Without an id the chart next to the caret is taken, and the lookup selects its
        // character, 2 to 3, as a side effect.
        auto found = EditorChartCommands::selectedChartAttachment(m_view, std::nullopt);
        QVERIFY(found);
        QCOMPARE(found->position, 2);
        QCOMPARE(m_view->textCursor().selectionStart(), 2);
        QCOMPARE(m_view->textCursor().selectionEnd(), 3);
        // With an id, a chart elsewhere is found and selected.
        found = EditorChartCommands::selectedChartAttachment(m_view, second.id);
        QVERIFY(found);
        QCOMPARE(found->position, 5);
        QCOMPARE(m_view->textCursor().selectionStart(), 5);
        // The second chart is still selected at this point, yet an unknown id finds nothing: the
        // lookup does not fall back to the selection.
        QVERIFY(!EditorChartCommands::selectedChartAttachment(m_view, QUuid::createUuid()));
        placeCaret(m_view, 0, 0);
        QVERIFY(!EditorChartCommands::selectedChartAttachment(m_view, std::nullopt));

        // An object character of another kind with a chart stamp becomes a live chart again.
        const QXChartBlock lost = chartBlock(QXChartKind::donut, 300, 200);
        QTextCursor cursor(m_view->document());
        cursor.movePosition(QTextCursor::End);
        QTextCharFormat image = TextAttachment::objectFormat(makePicture(PictureSpec{}));
        image.setProperty(TextFormatProperties::ChartBlockData, lost.toJsonData());
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), image);
        // characterCount() includes the closing paragraph separator, so the last real character is
        // at count - 2; here 9 - 2 = 7, right after the seven loaded ones.
        const int at = m_view->document()->characterCount() - 2;
        QVERIFY(!chartAt(m_view, at));
        // chartAttachment() rebuilds the chart from the stamp and also puts it into the document
        // in place of the picture, so chartAt() returns the very same object afterwards.
        const std::shared_ptr<QXChartAttachment> live = EditorChartCommands::chartAttachment(m_view, at);
        QVERIFY(live);
        QCOMPARE(live->chartBlock().id, lost.id);
        QCOMPARE(chartAt(m_view, at), live);
        QCOMPARE(ChartObjectHandler::cellFrame(m_view->document(), at)->size(), QSizeF(300, 200));

        // A stamp on plain text, or one that does not read, never becomes a chart.
        QTextCharFormat plain;
        plain.setProperty(TextFormatProperties::ChartBlockData, lost.toJsonData());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("x"), plain);
        QVERIFY(!EditorChartCommands::chartAttachment(m_view, at + 1));
        QTextCharFormat broken = TextAttachment::objectFormat(makePicture(PictureSpec{}));
        broken.setProperty(TextFormatProperties::ChartBlockData, QByteArray("{\"kind\":\"radar\"}"));
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), broken);
        QVERIFY(!EditorChartCommands::chartAttachment(m_view, at + 2));
    }

    void resizeByHandles_data()
    {
        QTest::addColumn<ImageResizeHandle>("handle");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<QSizeF>("size");
        // From 460 x 300, 460 + 500 = 960 is held at the upper width of 760; in the next row 460 -
        // 500 = -40 is held at the lower width of 220.
        QTest::newRow("right, far out") << ImageResizeHandle::right << QPointF(500, 0) << QSizeF(760, 300);
        QTest::newRow("right, far in") << ImageResizeHandle::right << QPointF(-500, 0) << QSizeF(220, 300);
        // Dragging the top left corner up and left enlarges the chart, so both deltas count with
        // reversed sign: 460 + 20 and 300 + 30.
        QTest::newRow("top left, out") << ImageResizeHandle::topLeft << QPointF(-20, -30) << QSizeF(480, 330);
        // The bottom handle ignores the sideways 30; 300 + 400 = 700 is held at 560.
        QTest::newRow("bottom, far down") << ImageResizeHandle::bottom << QPointF(30, 400) << QSizeF(460, 560);
        QTest::newRow("bottom right, free ratio") << ImageResizeHandle::bottomRight << QPointF(100, -50) << QSizeF(560, 250);
    }

    void resizeByHandles()
    {
        QFETCH(ImageResizeHandle, handle);
        QFETCH(QPointF, delta);
        QFETCH(QSizeF, size);
        // The pure rule first, then the same drag through the view.
        QCOMPARE(ChartMouseTracker::resizedSize(handle, delta, QSizeF(460, 300)), size);

        loadCharts(m_view, QStringLiteral("ab#cd"), {chartBlock()});
        const std::shared_ptr<QXChartAttachment> before = chartAt(m_view, 2);
        const QDateTime updated = before->chartBlock().updatedAt;
        QSignalSpy reports(m_view, &QuillsteadTextView::contentEdited);
        drag(m_view, handlePoint(*ChartObjectHandler::cellFrame(m_view->document(), 2), handle), delta);

        const std::shared_ptr<QXChartAttachment> after = chartAt(m_view, 2);
        QCOMPARE(QSizeF(after->chartBlock().width, after->chartBlock().height), size);
        QVERIFY(after->chartBlock().updatedAt > updated);
        QCOMPARE(after->chartBlock().id, before->chartBlock().id);
        QCOMPARE(stampAt(m_view, 2)->width, size.width());
        QCOMPARE(stampAt(m_view, 2)->height, size.height());
        // The whole drag makes one edit report and one undo step, however many moves it consists
        // of.
        QCOMPARE(reports.count(), 1);
        QCOMPARE(m_view->undoStack()->count(), 1);
        QCOMPARE(m_view->undoStack()->undoText(), QStringLiteral("Resize Chart"));
        QCOMPARE(NoteImageFixture::text(m_view), QStringLiteral("ab#cd"));

        // Undo has to restore the live chart, its stamp and the laid-out frame; a stamp left at
        // the new size would disagree with the chart and bring the wrong size back when a chart is
        // rebuilt from it.
        m_view->undo();
        QCOMPARE(chartAt(m_view, 2)->chartBlock().width, 460.0);
        QCOMPARE(stampAt(m_view, 2)->width, 460.0);
        QCOMPARE(ChartObjectHandler::cellFrame(m_view->document(), 2)->width(), 460.0);
    }

    void resizeEndedWithoutReleaseIsCommitted_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("focus taken") << QStringLiteral("focus");
        QTest::newRow("view hidden") << QStringLiteral("hide");
        QTest::newRow("release went elsewhere") << QStringLiteral("buttons");
    }

    void resizeEndedWithoutReleaseIsCommitted()
    {
        QFETCH(QString, ending);
        loadCharts(m_view, QStringLiteral("ab#cd"), {chartBlock()});
        // Rounded to whole pixels, so that the 40 added below is also the distance the view sees.
        const QPointF start = handlePoint(*ChartObjectHandler::cellFrame(m_view->document(), 2), ImageResizeHandle::right).toPoint();
        QSignalSpy reports(m_view, &QuillsteadTextView::contentEdited);
        press(m_view, start);
        moveTo(m_view, start + QPointF(40, 0));
        // During the drag nothing is reported yet; the edit is made when the drag ends.
        QCOMPARE(reports.count(), 0);
        if (ending == u"focus") {
            m_other->setFocus();
            QTRY_VERIFY(m_other->hasFocus());
        } else if (ending == u"hide") {
            m_view->hide();
        } else {
            // This move has no button held and lies 50 from the start, while the width checked
            // below is 460 + 40 = 500: the drag ends at the last position seen with the button
            // down, and this one does not count.
            const QPoint at = viewportPoint(m_view, start + QPointF(50, 0));
            QMouseEvent move(QEvent::MouseMove, at, m_view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
            QApplication::sendEvent(m_view->viewport(), &move);
        }
        QCOMPARE(reports.count(), 1);
        QCOMPARE(m_view->undoStack()->count(), 1);
        QCOMPARE(chartAt(m_view, 2)->chartBlock().width, 500.0);
        QCOMPARE(stampAt(m_view, 2)->width, 500.0);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void clickSelectsAndDoubleClickEdits()
    {
        PanelAnswer panel;
        loadCharts(m_view, QStringLiteral("ab#cd"), {chartBlock(QXChartKind::line)});
        const QRectF frame = *ChartObjectHandler::cellFrame(m_view->document(), 2);
        QList<EditorSelectionSnapshot> snapshots;
        QObject receiver;
        NotificationCenter::defaultCenter().addObserver(
            EditorSelectionSnapshotNotifications::didChange, &receiver, [&](const Notification &n) {
                snapshots.append(n.userInfo.value(EditorSelectionSnapshotNotifications::snapshotKey).value<EditorSelectionSnapshot>());
            });

        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, viewportPoint(m_view, frame.center()));
        QCOMPARE(m_view->textCursor().selectionStart(), 2);
        QCOMPARE(m_view->textCursor().selectionEnd(), 3);
        QVERIFY(!snapshots.isEmpty() && snapshots.last().selectedChart);
        QCOMPARE(snapshots.last().selectedChart->kind, QXChartKind::line);
        QCOMPARE(m_view->undoStack()->count(), 0);
        QVERIFY(panel.kinds.isEmpty());

        // Cancelled: nothing changes.
        QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, viewportPoint(m_view, frame.center()));
        QCOMPARE(panel.kinds, QList<QXChartKind>{QXChartKind::line});
        QCOMPARE(panel.existing.last()->id, chartAt(m_view, 2)->chartBlock().id);
        QCOMPARE(m_view->undoStack()->count(), 0);

        panel.answer = [](const std::optional<QXChartBlock> &existing) {
            QXChartBlock edited = *existing;
            // The blanks around the title have to be gone after the commit, in the live chart and
            // in the stamp.
            edited.title = QStringLiteral("  Edited ");
            edited.kind = QXChartKind::pie;
            return std::optional(edited);
        };
        QSignalSpy reports(m_view, &QuillsteadTextView::contentEdited);
        QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, viewportPoint(m_view, frame.center()));
        QCOMPARE(chartAt(m_view, 2)->chartBlock().title, QStringLiteral("Edited"));
        QCOMPARE(chartAt(m_view, 2)->chartBlock().kind, QXChartKind::pie);
        QCOMPARE(stampAt(m_view, 2)->title, QStringLiteral("Edited"));
        QCOMPARE(reports.count(), 1);
        QCOMPARE(m_view->undoStack()->undoText(), QStringLiteral("Edit Chart"));
        // The edit itself has to send a new snapshot, or listeners would go on showing the old
        // title.
        QCOMPARE(snapshots.last().selectedChart->title, QStringLiteral("Edited"));
    }

    void selectionInfoFillsPaletteColours()
    {
        QXChartBlock block = chartBlock();
        block.dataPoints.clear();
        for (int i = 0; i < 8; ++i)
            block.dataPoints.append({QUuid::createUuid(), QString::number(i), double(i), std::nullopt});
        block.dataPoints[7].color.reset();
        QXChartAttachment chart(block);
        // Normalising gives every point its colour; the info repeats it.
        const SelectedChartInfo info = chart.selectionInfo();
        QCOMPARE(info.dataPoints.size(), 8);
        // The point at index 7 gets palette entry 1, so the palette starts again from the front
        // when the points outnumber its colours.
        QCOMPARE(info.dataPoints[7].color, QXChartRGBAColor::defaultPointPalette()[1]);
        QCOMPARE(info.dataPoints[7].id, block.dataPoints[7].id);
        QCOMPARE(info.width, 460.0);
    }

    void archiveCarriesTheCurrentRendering()
    {
        loadCharts(m_view, QStringLiteral("ab#cd"), {chartBlock()});
        drag(m_view, handlePoint(*ChartObjectHandler::cellFrame(m_view->document(), 2), ImageResizeHandle::right),
             QPointF(100, 0));
        const std::shared_ptr<QXChartAttachment> chart = chartAt(m_view, 2);
        const QByteArray png = chart->encode().value(QStringLiteral("renderedImageData")).toByteArray();
        // The drag made the chart 560 x 300 and the picture has three times that, 1680 x 900; a
        // picture left from before the drag would be 1380 wide.
        QCOMPARE(QImage::fromData(png, "PNG").size(), QSize(1680, 900));

        // Saved and opened again, the chart keeps its id, size and stamp.
        const std::optional<QByteArray> payload = AttachmentManager::archivePayload(*m_view->document());
        QVERIFY(payload);
        const std::unique_ptr<QTextDocument> reopened = AttachmentManager::attributedString(payload);
        QVERIFY(reopened);
        QuillsteadTextView view;
        view.loadDocumentContent([&] { view.document()->setHtml(QString()); QTextCursor(view.document()).insertFragment(QTextDocumentFragment(reopened.get())); });
        const std::shared_ptr<QXChartAttachment> back = chartAt(&view, 2);
        QVERIFY(back);
        QCOMPARE(back->chartBlock(), chart->chartBlock());
        QCOMPARE(stampAt(&view, 2)->width, 560.0);
    }

    void storedChartsThatDoNotReadStillDraw()
    {
        // Not bytes, broken JSON, wrong types: the default chart; a stored PNG
        // that is no image is never needed, since the block is drawn afresh.
        const QList<QVariantMap> coders = {
            {{"chartBlockData", QStringLiteral("{}")}, {"renderedImageData", QByteArray("not a png")}},
            {{"chartBlockData", QByteArray("{\"width\":\"wide\"}")}},
            {{"chartBlockData", QByteArray("{\"dataPoints\":[{\"id\":7}]}")}, {"renderedImageData", 42}},
            {},
        };
        // Each map falls back to the default chart: 460 wide, four points, and a picture of 1380 x
        // 900, three times 460 x 300. The first one does so because its data is a string, not
        // bytes.
        for (const QVariantMap &coder : coders) {
            const auto chart = QXChartAttachment::decode(coder);
            QCOMPARE(chart->chartBlock().width, 460.0);
            QCOMPARE(chart->chartBlock().dataPoints.size(), 4);
            QCOMPARE(chart->renderedImage().size(), QSize(1380, 900));
        }
        // Sizes beyond the bounds and extreme values in a stamp.
        QByteArray wild = QByteArray("{\"width\":1e308,\"height\":-1e308,\"dataPoints\":[")
            + "{\"id\":\"" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8() + "\",\"label\":\"a\",\"value\":1.7e308},"
            + "{\"id\":\"" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8() + "\",\"label\":\"b\",\"value\":-1.7e308}]}";
        const std::optional<QXChartBlock> block = QXChartBlock::fromJsonData(wild).toOptional();
        QVERIFY(block);
        // 1e308 is cut to the greatest width and -1e308 to the smallest height.
        QCOMPARE(QSizeF(block->width, block->height), QSizeF(760, 180));
        // The span from -1.7e308 to 1.7e308 is 3.4e308, more than a double can hold, so a plain
        // maximum minus minimum overflows to infinity; a picture must still come out.
        QVERIFY(!QXChartRenderer::image(*block, 3).isNull());

        // Every crafted file as a stamp and as a rich-content payload.
        for (const QString &path : TestEnvironment::hostileInputs()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.read(16 * 1024 * 1024);
            QElapsedTimer timer;
            timer.start();
            if (const std::optional<QXChartBlock> stamped = QXChartBlock::fromJsonData(bytes).toOptional())
                QVERIFY(!QXChartRenderer::image(*stamped, 3).isNull());
            if (const std::unique_ptr<QTextDocument> document = AttachmentManager::attributedString(bytes)) {
                for (const TextRuns::Run &run : TextRuns::inRange(document.get(), 0, document->characterCount() - 1)) {
                    if (auto chart = std::dynamic_pointer_cast<QXChartAttachment>(TextAttachment::fromFormat(run.format)))
                        QVERIFY(!chart->renderedImage().isNull());
                }
            }
            // The 20 seconds cover reading the stamp, reading the document and drawing the charts
            // found in it; the path names the file on failure.
            QVERIFY2(timer.elapsed() < 20000, qPrintable(path));
        }
    }

private:
    std::unique_ptr<QWidget> m_window;
    QuillsteadTextView *m_view = nullptr;
    QLineEdit *m_other = nullptr;
};

QUILLSTEAD_TEST_MAIN(NoteChartsTest)
#include "tst_NoteCharts.moc"
