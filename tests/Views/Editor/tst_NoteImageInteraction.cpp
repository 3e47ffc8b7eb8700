/*
 * Sends mouse events to a text view in a window and checks how pictures respond to being resized,
 * moved and clicked, and to drags that are cut short. A test loads text in which '#' marks the
 * place of a picture, reads the frames the view's object layout gives, and then presses, moves and
 * releases at points worked out from those frames. The outcome is read back from the attachment,
 * the layout, the text, the undo stack and the contentEdited signal, which must agree. Frames go
 * stale after an edit, so they are read again before the next gesture. Window and view are rebuilt
 * for every data row, so undo counts start from zero.
 */
#include "support/EditorWindowFixture.h"

#include "NoteImageFixture.h"

#include "Platform/NotificationCenter.h"
#include "Utilities/Text/EditorSelectionSnapshot.h"
#include "Utilities/Text/TextObjectGeometry.h"
#include "Views/Editor/Objects/ImageResizeHandles.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QUndoStack>

using namespace NoteImageFixture;

// Lets the enum travel through QVariant, which the "handle" column and its QFETCH rely on.
Q_DECLARE_METATYPE(ImageResizeHandle)

namespace {

// The centre of a handle's grab square in a cell frame.
QPointF handlePoint(const QRectF &frame, ImageResizeHandle handle)
{
    // Each point lies 12 points inside the edges: a 200 x 100 frame at the origin has its
    // bottom-right handle at (188, 88). In a frame less than 24 high, top and bottom cross over:
    // at 22 high, top is 12 and bottom is 10.
    const double left = frame.left() + 12;
    const double right = frame.right() - 12;
    const double top = frame.top() + 12;
    const double bottom = frame.bottom() - 12;
    switch (handle) {
    case ImageResizeHandle::bottomRight: return {right, bottom};
    case ImageResizeHandle::bottomLeft: return {left, bottom};
    case ImageResizeHandle::topRight: return {right, top};
    case ImageResizeHandle::topLeft: return {left, top};
    case ImageResizeHandle::right: return {right, frame.center().y()};
    case ImageResizeHandle::left: return {left, frame.center().y()};
    case ImageResizeHandle::bottom: return {frame.center().x(), bottom};
    case ImageResizeHandle::top: return {frame.center().x(), top};
    }
    // Gives the function a value on every path; the handles named above have returned already.
    return frame.center();
}

} // namespace

// Pictures under the mouse: handles, moves, the order in which clicks find
// them, and drags that end without a release.
class tst_NoteImageInteraction : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after every test function, and for data-driven
    // ones around every row.
    void init();
    void cleanup();
    // A slot ending in _data fills the table for the test of the same name and is not run as a
    // test itself.
    void resizeHandles_data();
    void resizeHandles();
    void resizeIsOneReportOneStepAndOneSnapshot();
    void relocationThreshold_data();
    void relocationThreshold();
    void dropBelowTheLastLineAddsNewlines();
    void floatingClamps_data();
    void floatingClamps();
    void floatingMoveChangesOnlyTheOffset();
    void clickOrder();
    void dragEndedWithoutReleaseIsCommitted_data();
    void dragEndedWithoutReleaseIsCommitted();

private:
    // The position must hold an object, since the optional is dereferenced unchecked. For a
    // floating picture the cell is only its small anchor in the line, so tests of floating
    // pictures read floatingAttachmentLayouts() instead.
    QRectF frameAt(int position) const { return *m_view->objectLayout().cellFrame(position); }
    QUndoStack *stack() const { return m_view->undoStack(); }

    // Owns the two widgets below: adding them to its layout makes them its children, so they are
    // deleted with it and the raw pointers are valid only between init() and cleanup().
    std::unique_ptr<QWidget> m_window;
    QuillsteadTextView *m_view = nullptr;
    QLineEdit *m_other = nullptr;
};

void tst_NoteImageInteraction::init()
{
    m_window = EditorWindowFixture::window(Qt::Vertical);
    m_view = new QuillsteadTextView;
    // A second widget that can take the focus, needed by the test that ends a drag by moving the
    // focus away.
    m_other = new QLineEdit;
    m_window->layout()->addWidget(m_view);
    m_window->layout()->addWidget(m_other);
    EditorWindowFixture::showFocused(*m_window, {900, 760}, m_view);
}

void tst_NoteImageInteraction::cleanup()
{
    // QTest keeps the button state of a press whose release never came.
    QTest::mouseRelease(m_other, Qt::LeftButton);
    m_window.reset();
    // The override cursor belongs to the application, not the window, so one left behind by a drag
    // would outlive this test and upset the next.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void tst_NoteImageInteraction::resizeHandles_data()
{
    // delta is the mouse movement, original the picture's pixel size, which sets the ratio, and
    // start the size it is shown at before the drag.
    QTest::addColumn<ImageResizeHandle>("handle");
    QTest::addColumn<QPointF>("delta");
    QTest::addColumn<QSize>("original");
    QTest::addColumn<QSizeF>("start");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QSizeF>("expected");

    using H = ImageResizeHandle;
    // 400 + 100 = 500 wide, and the ratio 800:400 makes that 250 high.
    QTest::newRow("corner, width leads") << H::bottomRight << QPointF(100, 0) << QSize(800, 400) << QSizeF(400, 200)
                                         << true << QSizeF(500, 250);
    // 200 + 50 = 250 high, and twice that is 500 wide.
    QTest::newRow("bottom, height leads") << H::bottom << QPointF(0, 50) << QSize(800, 400) << QSizeF(400, 200) << true
                                          << QSizeF(500, 250);
    // Moving up counts as growth at the top edge: 100 + 30 = 130 high, 260 wide.
    QTest::newRow("top grows upwards") << H::top << QPointF(0, -30) << QSize(400, 200) << QSizeF(200, 100) << true
                                       << QSizeF(260, 130);
    // The two directions disagree: 40 inwards gives 160 x 80, 10 downwards would give 180 x 90.
    // The larger change, the width's, decides.
    QTest::newRow("top-left shrinks both") << H::topLeft << QPointF(40, 10) << QSize(400, 200) << QSizeF(200, 100)
                                           << true << QSizeF(160, 80);
    // 200 - 120 = 80 wide would be 40 high by the ratio. The height is held at 48 and the width
    // stays 80, so the ratio is lost.
    QTest::newRow("right, ratio gives way to the minimum")
        << H::right << QPointF(-120, 0) << QSize(400, 200) << QSizeF(200, 100) << true << QSizeF(80, 48);
    // 440 - 500 is negative, so the width stops at 60. The ratio of 20:1 would leave 3 points of
    // height, which is raised to 48.
    QTest::newRow("long picture at the minimum width")
        << H::bottomRight << QPointF(-500, 0) << QSize(2000, 100) << QSizeF(440, 22) << true << QSizeF(60, 48);
    // 300 - 400 is negative and stops at 60; without the lock the height keeps its 200.
    QTest::newRow("unlocked left far right") << H::left << QPointF(400, 0) << QSize(300, 200) << QSizeF(300, 200)
                                             << false << QSizeF(60, 200);
    // Each side follows its own direction: 300 + 20 = 320 and 200 + 30 = 230.
    QTest::newRow("unlocked corner") << H::bottomLeft << QPointF(-20, 30) << QSize(300, 200) << QSizeF(300, 200)
                                     << false << QSizeF(320, 230);
    // An invalid original size offers no ratio, so 1:1 is used: 200 + 50 = 250 on both sides,
    // although the picture started at 200 x 100.
    QTest::newRow("locked without a natural size keeps it square")
        << H::topRight << QPointF(50, 0) << QSize() << QSizeF(200, 100) << true << QSizeF(250, 250);
}

void tst_NoteImageInteraction::resizeHandles()
{
    QFETCH(ImageResizeHandle, handle);
    QFETCH(QPointF, delta);
    QFETCH(QSize, original);
    QFETCH(QSizeF, start);
    QFETCH(bool, locked);
    QFETCH(QSizeF, expected);
    PictureSpec spec{original, start};
    spec.locked = locked;
    load(m_view, QStringLiteral("ab#cd"), {makePicture(spec)});
    const QRectF frame = frameAt(2);
    QCOMPARE(frame.size(), start);
    // Proves the press will hit the intended handle before the drag depends on it. This matters
    // most for the 22-point-high picture, where the handles crowd together.
    QCOMPARE(ImageResizeHandles::handleAt(frame, handlePoint(frame, handle)), handle);

    // Created after load(), so that only the drag's own reports are counted.
    QSignalSpy reports(m_view, &QuillsteadTextView::contentEdited);
    drag(m_view, handlePoint(frame, handle), delta);

    QCOMPARE(pictureAt(m_view, 2)->renderedSize(), expected);
    // The attachment's size and the room it takes in the text are separate facts; this one shows
    // that the layout followed.
    QCOMPARE(frameAt(2).size(), expected);
    QCOMPARE(text(m_view), QStringLiteral("ab#cd"));
    QCOMPARE(reports.count(), 1);
}

void tst_NoteImageInteraction::resizeIsOneReportOneStepAndOneSnapshot()
{
    const auto picture = makePicture({QSize(400, 200), QSizeF(200, 100)});
    load(m_view, QStringLiteral("ab#cd"), {picture});
    const QRectF frame = frameAt(2);
    QSignalSpy reports(m_view, &QuillsteadTextView::contentEdited);
    QList<EditorSelectionSnapshot> snapshots;
    // Declared after snapshots and therefore destroyed before it; the observer registered with it
    // writes to snapshots by reference.
    QObject receiver;
    NotificationCenter::defaultCenter().addObserver(EditorSelectionSnapshotNotifications::didChange, &receiver,
                                                    [&](const Notification &n) {
                                                        snapshots.append(n.userInfo.value(EditorSelectionSnapshotNotifications::snapshotKey)
                                                                             .value<EditorSelectionSnapshot>());
                                                    });

    // Rounded to a whole pixel first, because the view receives whole-pixel positions; the later
    // moves are then exactly 30 and 60 points.
    const QPointF start = QPointF(handlePoint(frame, ImageResizeHandle::bottomRight).toPoint());
    press(m_view, start);
    // The press selects exactly the picture and shows the corner cursor.
    QCOMPARE(m_view->textCursor().selectionStart(), 2);
    QCOMPARE(m_view->textCursor().selectionEnd(), 3);
    QVERIFY(QGuiApplication::overrideCursor());
    // Two moves show that the size comes from the total distance since the press: 200 + 60 = 260,
    // not 200 + 30 + 60 = 290.
    moveTo(m_view, start + QPointF(30, 0));
    moveTo(m_view, start + QPointF(60, 0));
    // The picture follows the mouse with no report and no step yet.
    QCOMPARE(frameAt(2).size(), QSizeF(260, 130));
    QCOMPARE(reports.count(), 0);
    QCOMPARE(stack()->count(), 0);
    // Drops what the press and the moves announced, so the snapshots checked below come from the
    // release.
    snapshots.clear();
    release(m_view, start + QPointF(60, 0));

    QCOMPARE(reports.count(), 1);
    QCOMPARE(stack()->count(), 1);
    QCOMPARE(stack()->undoText(), QStringLiteral("Resize Image"));
    QVERIFY(!snapshots.isEmpty());
    QCOMPARE(snapshots.last().selectedImage->width, 260.0);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

    // Undo brings the old size back, redo the new one; the id stays.
    m_view->undo();
    QCOMPARE(pictureAt(m_view, 2)->renderedSize(), QSizeF(200, 100));
    QCOMPARE(frameAt(2).size(), QSizeF(200, 100));
    m_view->redo();
    QCOMPARE(pictureAt(m_view, 2)->renderedSize(), QSizeF(260, 130));
    QCOMPARE(pictureAt(m_view, 2)->attachmentID(), picture->attachmentID());

    // A press on a handle released without moving changes nothing and records nothing.
    reports.clear();
    // The frame is read again because the picture is now 260 wide and its handle has moved.
    const QPointF again = QPointF(handlePoint(frameAt(2), ImageResizeHandle::bottomRight).toPoint());
    press(m_view, again);
    release(m_view, again);
    QCOMPARE(reports.count(), 0);
    // Still the one resize step: undoing and redoing it moved the stack's index but not its count.
    QCOMPARE(stack()->count(), 1);
}

void tst_NoteImageInteraction::relocationThreshold_data()
{
    QTest::addColumn<double>("distance");
    QTest::addColumn<bool>("moved");
    // The two rows sit on either side of the threshold, which lies above 3 and at or below 4
    // points.
    QTest::newRow("a click that wanders 3 points only selects") << 3.0 << false;
    QTest::newRow("4 points move the picture") << 4.0 << true;
}

void tst_NoteImageInteraction::relocationThreshold()
{
    QFETCH(double, distance);
    QFETCH(bool, moved);
    // "abcdef" and its newline fill positions 0 to 6, so the picture stands at 7.
    load(m_view, QStringLiteral("abcdef\n#\nxyz"), {makePicture({QSize(400, 200), QSizeF(200, 100)})});
    const QRectF frame = frameAt(7);
    // Left of the top handle, right of the top-left one: no handle here.
    const QPointF start(frame.left() + 40, frame.top() + 2);
    // Starting 2 points below the top edge, both distances end above the picture, at 1 and 2
    // points. The end point is on the line above either way, so only the distance decides whether
    // the picture moves.
    QCOMPARE(ImageResizeHandles::handleAt(frame, start), std::nullopt);
    QSignalSpy reports(m_view, &QuillsteadTextView::contentEdited);

    // The drop lands on the line above, inside "abcdef".
    drag(m_view, start, QPointF(0, -distance));

    const int at = text(m_view).indexOf(u'#');
    // Without the picture the text is the same in both rows: a move takes the picture alone and
    // leaves the newlines around it.
    QCOMPARE(QString(text(m_view)).remove(u'#'), QStringLiteral("abcdef\n\nxyz"));
    QCOMPARE(at < 7, moved);
    QCOMPARE(int(stack()->count()), moved ? 1 : 0);
    // A move makes one report and one step, a mere click none of either.
    QCOMPARE(reports.count(), stack()->count());
    // The picture ends up selected whether it moved or not, at its new position if it did.
    QCOMPARE(m_view->textCursor().selectionStart(), at);
    QCOMPARE(m_view->textCursor().selectionEnd(), at + 1);
    if (moved) {
        QCOMPARE(stack()->undoText(), QStringLiteral("Move Image"));
        m_view->undo();
        QCOMPARE(text(m_view), QStringLiteral("abcdef\n#\nxyz"));
    }
}

void tst_NoteImageInteraction::dropBelowTheLastLineAddsNewlines()
{
    // A 12-point typing font makes lines of 16.8 points for the count (14 is the least size used).
    load(m_view, QStringLiteral("ab#"), {makePicture({QSize(400, 200), QSizeF(120, 90)})});
    const QPointF start = QPointF(frameAt(2).center().toPoint());
    const double lastBottom = *TextObjectGeometry::lastLineBottom(m_view->document());
    // 40 to 41 points below the last line need three lines of 16.8.
    drag(m_view, start, QPointF(0, std::ceil(lastBottom) + 40 - start.y()));

    // Two lines of 16.8 reach only 33.6 points, three reach 50.4, hence three newlines. They are
    // added after "ab", and the picture follows them.
    QCOMPARE(text(m_view), QStringLiteral("ab\n\n\n#"));
    QCOMPARE(stack()->undoText(), QStringLiteral("Move Image"));
    QCOMPARE(m_view->textCursor().selectedText(), QString(QChar::ObjectReplacementCharacter));
    m_view->undo();
    // One undo takes back the move together with the added newlines; an index of 0 shows that no
    // further step lies below it.
    QCOMPARE(text(m_view), QStringLiteral("ab#"));
    QCOMPARE(stack()->index(), 0);
}

void tst_NoteImageInteraction::floatingClamps_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QPointF>("delta");
    QTest::addColumn<QString>("edge");
    // Distances of 5000 lie far beyond the 900 x 760 window, so the clamp decides where the
    // picture stops, not the mouse.
    QTest::newRow("right stops at the far edge") << QSizeF(100, 80) << QPointF(5000, 0) << QStringLiteral("right");
    QTest::newRow("down stops at the bottom") << QSizeF(100, 80) << QPointF(0, 5000) << QStringLiteral("bottom");
    QTest::newRow("up and left stop at the origin") << QSizeF(100, 80) << QPointF(-5000, -5000)
                                                   << QStringLiteral("origin");
    // A picture 5000 wide has no room to move sideways, so its left edge is held at 0 despite the
    // drag of 300 to the right.
    QTest::newRow("wider than the text stays left") << QSizeF(5000, 80) << QPointF(300, 0) << QStringLiteral("left");
}

void tst_NoteImageInteraction::floatingClamps()
{
    QFETCH(QSizeF, size);
    QFETCH(QPointF, delta);
    QFETCH(QString, edge);
    PictureSpec spec{QSize(400, 200), size, QuillNoteImageWrapMode::behindText, QPointF(20, 20)};
    load(m_view, QStringLiteral("#anchor text\nmore"), {makePicture(spec)});
    const QSizeF text = m_view->document()->documentLayout()->documentSize();
    // The area a picture may occupy is as wide as the text and as high as the text or the
    // viewport, whichever is greater. With two short lines the viewport sets the bottom edge.
    const QSizeF bounds(text.width(), std::max(text.height(), double(m_view->viewport()->height())));
    const FloatingAttachmentLayout before = m_view->objectLayout().floatingAttachmentLayouts().first();
    // The middle of the 5000-wide picture would be outside the window; capping x at 300 keeps the
    // press on a part that can be seen.
    const QPointF grip(std::min(before.frame.center().x(), 300.0), before.frame.center().y());

    drag(m_view, grip, delta);

    const FloatingAttachmentLayout after = m_view->objectLayout().floatingAttachmentLayouts().first();
    if (edge == u"right")
        QCOMPARE(after.frame.right(), bounds.width());
    else if (edge == u"bottom")
        QCOMPARE(after.frame.bottom(), bounds.height());
    else if (edge == u"origin")
        QCOMPARE(after.frame.topLeft(), QPointF(0, 0));
    else
        QCOMPARE(after.frame.left(), 0.0);
    // The stored offset must match the clamped frame. If it kept the raw mouse distance, the
    // offset and the place shown would disagree.
    QCOMPARE(after.attachment->floatingOffset(), after.frame.topLeft() - after.anchorOrigin);
}

void tst_NoteImageInteraction::floatingMoveChangesOnlyTheOffset()
{
    PictureSpec spec{QSize(400, 200), QSizeF(100, 80), QuillNoteImageWrapMode::inFrontOfText, QPointF(30, 10)};
    load(m_view, QStringLiteral("one #two\nthree"), {makePicture(spec)});
    const FloatingAttachmentLayout before = m_view->objectLayout().floatingAttachmentLayouts().first();
    // A floating frame is its anchor's origin plus the offset; the sums below rest on this.
    QCOMPARE(before.frame.topLeft(), before.anchorOrigin + QPointF(30, 10));
    QSignalSpy reports(m_view, &QuillsteadTextView::contentEdited);

    drag(m_view, before.frame.center(), QPointF(25, 40));

    QCOMPARE(text(m_view), QStringLiteral("one #two\nthree"));
    // 30 + 25 = 55 and 10 + 40 = 50. The anchor stays at position 4, so the text is untouched.
    QCOMPARE(pictureAt(m_view, 4)->floatingOffset(), QPointF(55, 50));
    QCOMPARE(pictureAt(m_view, 4)->renderedSize(), QSizeF(100, 80));
    QCOMPARE(reports.count(), 1);
    QCOMPARE(stack()->undoText(), QStringLiteral("Move Image"));
    m_view->undo();
    QCOMPARE(pictureAt(m_view, 4)->floatingOffset(), QPointF(30, 10));
}

// Floating pictures from the last in the text to the first, then pictures in
// the flow, then the text.
void tst_NoteImageInteraction::clickOrder()
{
    const auto inlinePicture = makePicture({QSize(400, 200), QSizeF(200, 100)});
    const auto behind = makePicture({QSize(400, 200), QSizeF(120, 80), QuillNoteImageWrapMode::behindText});
    const auto front = makePicture({QSize(400, 200), QSizeF(120, 80), QuillNoteImageWrapMode::inFrontOfText});
    load(m_view, QStringLiteral("#\n##floating anchors\nplain text here"), {inlinePicture, behind, front});
    const QRectF inlineFrame = frameAt(0);
    // The behind picture covers the right half of the inline one, the front picture overlaps it lower right.
    const auto layoutOf = [this](int position) {
        // Looks a picture up by its position in the text, so the test does not depend on the order
        // of the list.
        for (const FloatingAttachmentLayout &layout : m_view->objectLayout().floatingAttachmentLayouts())
            if (layout.characterIndex == position)
                return layout;
        return FloatingAttachmentLayout{};
    };
    // Subtracting the anchor's origin turns a wanted place into an offset. Measured from the
    // inline picture's corner, behind covers x 100 to 220 and y 10 to 90, and front covers x 160
    // to 280 and y 50 to 130.
    behind->setFloatingOffset(inlineFrame.topLeft() + QPointF(100, 10) - layoutOf(2).anchorOrigin);
    front->setFloatingOffset(inlineFrame.topLeft() + QPointF(160, 50) - layoutOf(3).anchorOrigin);
    // Read only after both offsets are set, since the earlier frames are out of date.
    const QRectF behindFrame = layoutOf(2).frame;
    const QRectF frontFrame = layoutOf(3).frame;
    QVERIFY(behindFrame.intersects(frontFrame) && behindFrame.intersects(inlineFrame));
    // characterCount() includes the final paragraph separator, so subtracting 3 gives the last
    // character but one, well inside "plain text here".
    const QRectF plainLine = *TextObjectGeometry::lineRect(m_view->document(), m_view->document()->characterCount() - 3);

    struct Case {
        const char *name;
        QPointF point;
        int selected; // the picture's position, or -1 for a caret in the text
    };
    // From the same corner the points are (190, 70), (110, 20), (130, 50) and (40, 50). The first
    // three also lie over the inline picture, which must not win. The text comes last, so that
    // click must also clear the selection left by the one before.
    const Case cases[] = {
        {"both floating: the later one", (behindFrame & frontFrame).center(), 3},
        {"behind only", QPointF(behindFrame.left() + 10, behindFrame.top() + 10), 2},
        {"floating over inline", QPointF(behindFrame.left() + 30, inlineFrame.center().y()), 2},
        {"inline only", QPointF(inlineFrame.left() + 40, inlineFrame.center().y()), 0},
        {"text", QPointF(plainLine.left() + 30, plainLine.center().y()), -1},
    };
    for (const Case &c : cases) {
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, viewportPoint(m_view, c.point));
        const QTextCursor cursor = m_view->textCursor();
        if (c.selected < 0) {
            // The cases share one loop instead of data rows, so the name is passed along to tell
            // which one failed.
            QVERIFY2(!cursor.hasSelection(), c.name);
        } else {
            QVERIFY2(cursor.selectionStart() == c.selected && cursor.selectionEnd() == c.selected + 1, c.name);
        }
    }
    QCOMPARE(stack()->count(), 0);
}

void tst_NoteImageInteraction::dragEndedWithoutReleaseIsCommitted_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("floating");
    QTest::newRow("focus taken, resize") << QStringLiteral("focus") << false;
    QTest::newRow("focus taken, floating move") << QStringLiteral("focus") << true;
    QTest::newRow("popup opened") << QStringLiteral("popup") << false;
    QTest::newRow("another window activated") << QStringLiteral("window") << true;
    QTest::newRow("view hidden") << QStringLiteral("hide") << true;
    QTest::newRow("release went elsewhere") << QStringLiteral("buttons") << false;
}

void tst_NoteImageInteraction::dragEndedWithoutReleaseIsCommitted()
{
    QFETCH(QString, ending);
    QFETCH(bool, floating);
    PictureSpec spec{QSize(400, 200), QSizeF(200, 100)};
    if (floating) {
        // Only the mode and offset differ; the same 40-point drag then moves the picture instead
        // of resizing it.
        spec.mode = QuillNoteImageWrapMode::inFrontOfText;
        spec.offset = QPointF(10, 10);
    }
    load(m_view, QStringLiteral("ab#cd"), {makePicture(spec)});
    const QPointF start = QPointF(
        (floating ? m_view->objectLayout().floatingAttachmentLayouts().first().frame.center()
                  : handlePoint(frameAt(2), ImageResizeHandle::right))
            .toPoint());
    QSignalSpy reports(m_view, &QuillsteadTextView::contentEdited);
    int snapshots = 0;
    QObject receiver;
    NotificationCenter::defaultCenter().addObserver(EditorSelectionSnapshotNotifications::didChange, &receiver,
                                                    [&](const Notification &) { ++snapshots; });

    press(m_view, start);
    moveTo(m_view, start + QPointF(40, 0));
    // The press has already announced a selection; counting again from zero leaves only what the
    // ending causes.
    snapshots = 0;
    if (ending == u"focus") {
        m_other->setFocus();
        QTRY_VERIFY(m_other->hasFocus());
    } else if (ending == u"popup") {
        QMenu menu;
        menu.addAction(QStringLiteral("Item"));
        menu.popup(m_view->mapToGlobal(QPoint(10, 10)));
        // Checked while the menu is still open, so it is the opening that commits the drag and not
        // the closing.
        QTRY_COMPARE(reports.count(), 1);
        menu.close();
    } else if (ending == u"window") {
        QWidget dialog;
        dialog.show();
        dialog.activateWindow();
        QTRY_VERIFY(!m_view->hasFocus());
    } else if (ending == u"hide") {
        m_view->hide();
    } else {
        // A move with no button held is the sign that the release happened elsewhere. It lies 50
        // points from the start while the results below expect 40, so it must end the drag without
        // extending it.
        const QPoint at = viewportPoint(m_view, start + QPointF(50, 0));
        QMouseEvent move(QEvent::MouseMove, at, m_view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(m_view->viewport(), &move);
    }

    // The commit must come from the ending itself, as no release has been sent to the view yet.
    QCOMPARE(reports.count(), 1);
    QCOMPARE(stack()->count(), 1);
    QCOMPARE(stack()->undoText(), floating ? QStringLiteral("Move Image") : QStringLiteral("Resize Image"));
    QVERIFY(snapshots >= 1);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    // The last move with the button held was 40 points: the offset goes from 10 to 50, the width
    // from 200 to 240, and the ratio makes the height 120.
    if (floating)
        QCOMPARE(pictureAt(m_view, 2)->floatingOffset(), QPointF(50, 10));
    else
        QCOMPARE(pictureAt(m_view, 2)->renderedSize(), QSizeF(240, 120));
    // A release arriving later finds no drag.
    release(m_view, start + QPointF(80, 0));
    // Were the drag still alive, this release at 80 points would add a second step.
    QCOMPARE(stack()->count(), 1);
}

QUILLSTEAD_TEST_MAIN(tst_NoteImageInteraction)
#include "tst_NoteImageInteraction.moc"
