/*
 * Drives a note text view's shapes layer through the same steps the editor uses and checks what is
 * shown, stored, reported and undoable afterwards. Most tests put an encoded payload in the store,
 * open the note in a RichTextViewRepresentable, change the layer's shape list in place and then
 * call shapesDidChange(), which is the commit. One commit can reach four places: the undo stack,
 * the AppState store, the onShapesChange callback and the posted selection snapshot. The reopen
 * test goes through EditorPaneView instead, where the payload passes through the draft before it
 * is saved.
 */
#include "support/ShapeFixtures.h"
#include "support/TestEnvironment.h"
#include "State/AppStateTestSupport.h"

#include "Models/ShapeEngine/EditorShapeSelectionSnapshot.h"
#include "Models/ShapeEngine/ShapeStore.h"
#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppState.h"
#include "Views/Editor/Pane/EditorDraftController.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/Objects/NoteShapesLayer.h"
#include "Views/Editor/Objects/ShapeInlineTextField.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QUndoStack>

#include <cmath>

using namespace AppStateTest;

namespace {

using T = QuillNoteShapeType;

// Unwraps twice without a check, first the result of the encoding and then the payload in it, so
// pass only shapes that do encode: here non-empty lists with finite numbers.
QByteArray payloadOf(const QList<QuillNoteShape> &shapes)
{
    return *ShapeStore::encode(shapes).value();
}

// Records each shape snapshot posted, with its sender.
struct SnapshotLog {
    // In order of arrival and never cleared, so a test builds its log just before the action whose
    // posts it wants to count.
    QList<std::pair<QObject *, EditorShapeSelectionSnapshot>> posts;
    // As a QObject member it also makes the struct non-copyable, which the callback relies on: it
    // captures this and must keep appending to the same log.
    QObject receiver;
    SnapshotLog()
    {
        NotificationCenter::defaultCenter().addObserver(
            EditorShapeSelectionSnapshotNotifications::didChange, &receiver, [this](const Notification &notification) {
                posts.append({notification.sender, notification.userInfo.value(EditorShapeSelectionSnapshot::userInfoKey)
                                                       .value<EditorShapeSelectionSnapshot>()});
            });
    }
};

} // namespace

// The shapes layer of a note text view, loaded through the editor's
// representable over a real workspace store, as the editor pane does.
class NoteShapesLayerTest : public QObject {
    Q_OBJECT
private:
    FolderRecord m_inbox;
    // Copies taken in init(). Payloads saved later reach only the store's records, so read those
    // through noteRecord() or stored().
    NoteRecord m_first;
    NoteRecord m_second;
    QuillProjectRecord m_project;
    std::unique_ptr<AppState> m_state;
    // Declared after m_state, so it is also destroyed before it; its inputs hold a raw pointer to
    // the AppState.
    std::unique_ptr<RichTextViewRepresentable> m_editor;
    // What onShapesChange delivered, oldest first. A commit that fails to encode adds nothing
    // here.
    QList<std::pair<QUuid, std::optional<QByteArray>>> m_reports;

    RichTextViewRepresentable::Inputs inputs(const NoteRecord &note, const QString &mode = QStringLiteral("Rich Text"))
    {
        RichTextViewRepresentable::Inputs in;
        in.noteID = note.id;
        in.plainFallback = note.body;
        in.editorMode = mode;
        // Read from the store and not from the note argument, whose copy predates storeShapes()
        // and would load the note without its shapes.
        in.shapesPayload = noteRecord(note.id).shapesPayload;
        in.appState = m_state.get();
        in.onShapesChange = [this](const QUuid &noteID, const std::optional<QByteArray> &payload) {
            m_reports.append({noteID, payload});
        };
        return in;
    }

    // The first call builds and shows the editor; later calls update that same widget, which is
    // how switching notes is exercised. Reset m_editor first to get a fresh load. A QVERIFY that
    // fails here returns from this helper only, not from the calling test.
    void open(const NoteRecord &note, const QString &mode = QStringLiteral("Rich Text"))
    {
        if (m_editor) {
            m_editor->update(inputs(note, mode));
            return;
        }
        m_editor = std::make_unique<RichTextViewRepresentable>(inputs(note, mode));
        m_editor->resize(700, 500);
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    }

    QuillsteadTextView *view() const { return m_editor->textView(); }
    NoteShapesLayer *layer() const { return view()->shapesLayer(); }
    // The id must belong to a note of the open project, as the search result is dereferenced
    // without a comparison to end().
    const NoteRecord &noteRecord(const QUuid &id) const
    {
        const QList<NoteRecord> &notes = m_state->notes();
        return *std::find_if(notes.begin(), notes.end(), [&id](const NoteRecord &note) { return note.id == id; });
    }
    // Returns a copy, so a value kept from before an edit can be compared after later saves.
    std::optional<QByteArray> stored(const QUuid &id) const { return noteRecord(id).shapesPayload; }

    // Writes to the store without going through the layer, so it leaves no undo step and no
    // report. Call it before open(), which picks the payload up.
    void storeShapes(const QUuid &noteID, const QList<QuillNoteShape> &shapes)
    {
        m_state->saveShapesPayload(payloadOf(shapes), noteID);
    }

private slots:
    // Qt Test runs this before each test function. The project has to exist with its two notes
    // before the new AppState opens it. No editor is built here, so a test can store shapes first.
    void init()
    {
        resetWorkspace();
        m_inbox = folder(QStringLiteral("Inbox"));
        m_first = note(QStringLiteral("First"), m_inbox.id);
        m_second = note(QStringLiteral("Second"), m_inbox.id);
        m_project = makeProject(QStringLiteral("Shapes"), NotebookSnapshot{{m_inbox}, {m_first, m_second}, std::nullopt});
        m_state = std::make_unique<AppState>();
        m_state->openProject(m_project.id, false);
        m_reports.clear();
    }
    void cleanup()
    {
        // The editor goes first because it holds a raw pointer to the AppState and may still use
        // it while closing.
        m_editor.reset();
        m_state.reset();
    }

    void loadShowsTheNotesShapesInEveryMode()
    {
        QList<QUuid> selected;
        const QList<QuillNoteShape> fixture = ShapeFixtures::allTypes(&selected);
        storeShapes(m_first.id, fixture);
        for (const QString &mode : {QStringLiteral("Rich Text"), QStringLiteral("Markdown"), QStringLiteral("Plain Text")}) {
            // Built before the old editor is dropped, so the single expected post covers both that
            // teardown and the new load.
            SnapshotLog log;
            m_editor.reset();
            open(m_first, mode);
            QCOMPARE(layer()->shapes().size(), fixture.size());
            QCOMPARE(layer()->shapes().last().toJson(), fixture.last().toJson());
            QCOMPARE(layer()->shapesNoteID(), std::optional(m_first.id));
            QVERIFY(!layer()->selectedShapeID() && layer()->selectedShapeIDs().isEmpty());
            QCOMPARE(log.posts.size(), 1);
            QCOMPARE(log.posts.first().first, static_cast<QObject *>(view()));
            QCOMPARE(log.posts.first().second.selectedCount, 0);
        }
        // Another note replaces them and drops the selection.
        layer()->applyShapeSelection({fixture[0]}, fixture[0].id);
        open(m_second);
        QVERIFY(layer()->shapes().isEmpty());
        QVERIFY(!layer()->selectedShapeID());
        QCOMPARE(layer()->shapesNoteID(), std::optional(m_second.id));
    }

    // A payload that can't be decoded shows as an empty layer, but the stored bytes must stay
    // exactly as they were: neither loading nor painting may replace them with an empty list.
    void unreadablePayloadsShowNothingAndWriteNothing()
    {
        QStringList files = TestEnvironment::hostileInputs();
        // In order: text that is no JSON, an object in place of the array, an array whose element
        // is no usable shape, and 5000 brackets that are never closed.
        QList<QByteArray> payloads{"not json", "{\"id\":1}", "[{\"id\":\"x\"}]", QByteArray(5000, '[')};
        for (const QString &path : files) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            payloads.append(file.readAll());
        }
        for (const QByteArray &payload : payloads) {
            m_state->saveShapesPayload(payload, m_first.id);
            // Created after the save above, so it counts only changes caused by opening and
            // painting.
            QSignalSpy writes(m_state.get(), &AppState::notesChanged);
            m_editor.reset();
            open(m_first);
            QVERIFY(layer()->shapes().isEmpty());
            // Grabbing forces a paint, so drawing the empty layer is covered as well as loading
            // it.
            view()->grab();
            QCOMPARE(writes.count(), 0);
            QCOMPARE(stored(m_first.id), std::optional(payload));
        }
    }

    void commitRecordsOneStepAndSaves()
    {
        QList<QuillNoteShape> shapes{ShapeFixtures::shape(T::rectangle, QRectF(20, 20, 100, 60)),
                                     ShapeFixtures::shape(T::oval, QRectF(300, 20, 100, 60))};
        storeShapes(m_first.id, shapes);
        open(m_first);
        QUndoStack *stack = view()->undoStack();
        QCOMPARE(stack->count(), 0);
        // The bytes as first stored. Undo has to bring back exactly these, so encoding the same
        // shapes again must give the same payload.
        const QByteArray before = *stored(m_first.id);

        // A selection alone (a click) is no step.
        layer()->applyShapeSelection({layer()->shapes()[1]}, layer()->shapes()[1].id);
        SnapshotLog log;
        // shapes() hands out the live list, so this changes the layer at once but commits nothing.
        // The oval goes from (300, 20) to (340, 30), the two origins checked after undo and redo.
        layer()->shapes()[1].origin += QPointF(40, 10);
        layer()->shapesDidChange();
        const QByteArray moved = payloadOf(layer()->shapes());
        QCOMPARE(stack->count(), 1);
        QCOMPARE(stack->undoText(), QStringLiteral("Edit Shape"));
        QCOMPARE(stored(m_first.id), std::optional(moved));
        QCOMPARE(m_reports.size(), 1);
        QCOMPARE(m_reports.last().first, m_first.id);
        QCOMPARE(m_reports.last().second, std::optional(moved));
        QCOMPARE(log.posts.size(), 1);
        QCOMPARE(log.posts.last().second.selectedCount, 1);

        // Nothing changed: no step, but the save and the snapshot still happen.
        layer()->shapesDidChange();
        QCOMPARE(stack->count(), 1);

        // Undo restores the shapes and the selection of the load, and saves them.
        view()->undo();
        QCOMPARE(layer()->shapes()[1].origin, QPointF(300, 20));
        QVERIFY(!layer()->selectedShapeID());
        QCOMPARE(stored(m_first.id), std::optional(before));
        QCOMPARE(m_reports.last().second, std::optional(before));
        QCOMPARE(log.posts.last().second.selectedCount, 0);
        QCOMPARE(stack->redoText(), QStringLiteral("Edit Shape"));
        // The step also keeps the selection held at the commit, so redo selects the moved oval
        // again although undo had cleared it.
        view()->redo();
        QCOMPARE(layer()->shapes()[1].origin, QPointF(340, 30));
        QCOMPARE(layer()->selectedShapeID(), std::optional(layer()->shapes()[1].id));
        QCOMPARE(stored(m_first.id), std::optional(moved));

        // Deleting every shape stores no payload.
        layer()->shapes().clear();
        layer()->shapesDidChange();
        // An empty list is stored as no payload at all, not as an encoded empty array.
        QCOMPARE(stored(m_first.id), std::nullopt);
        view()->undo();
        QCOMPARE(layer()->shapes().size(), 2);
    }

    void connectorsFollowAndDetachOnCommit()
    {
        QList<QuillNoteShape> shapes{ShapeFixtures::shape(T::rectangle, QRectF(0, 0, 100, 100)),
                                     ShapeFixtures::shape(T::circle, QRectF(300, 0, 100, 100)),
                                     ShapeFixtures::shape(T::rectangle, QRectF(0, 300, 100, 100))};
        storeShapes(m_first.id, shapes);
        open(m_first);
        layer()->applyShapeSelection({layer()->shapes()[0], layer()->shapes()[1], layer()->shapes()[2]},
                                     layer()->shapes()[0].id);
        // With three shapes selected nothing is created, hence the count stays at 3 and no undo
        // step is recorded.
        layer()->createConnector(true);
        QCOMPARE(layer()->shapes().size(), 3);
        layer()->applyShapeSelection({layer()->shapes()[1], layer()->shapes()[0]}, layer()->shapes()[1].id);
        layer()->createConnector(true);
        QCOMPARE(layer()->shapes().size(), 4);
        const QuillNoteShape connector = layer()->shapes().last();
        // The rectangle is the start although the circle was both first in the selection and its
        // primary shape, so the ends don't follow the selection order.
        QCOMPARE(connector.connectorStartShapeID, std::optional(shapes[0].id));
        QCOMPARE(layer()->selectedShapeID(), std::optional(connector.id));
        // The new connector is the sole selection and is held in selectedShapeID alone; the set of
        // ids stays empty.
        QVERIFY(layer()->selectedShapeIDs().isEmpty());
        // The facing edges are at x = 100 and x = 300, giving a width of 200. Both shapes have
        // their centre at y = 50, so a height of 4 starts at 48.
        QCOMPARE(connector.frame(), QRectF(100, 48, 200, 4));
        QCOMPARE(view()->undoStack()->count(), 1);

        // Moving the end shape re-places the connector at the commit.
        layer()->shapes()[1].origin = QPointF(0, 500);
        layer()->shapesDidChange();
        // The circle's centre is now (50, 550), straight below the rectangle's at (50, 50), so the
        // connector stands upright.
        QCOMPARE(layer()->shapes().last().rotation, 90.0);
        // Deleting it detaches the connector where it stands.
        const QRectF placed = layer()->shapes().last().frame();
        layer()->shapes().removeAt(1);
        layer()->shapesDidChange();
        // Both ends are cleared, although the start rectangle still exists, and the connector
        // becomes a free shape that keeps its last frame.
        QVERIFY(!layer()->shapes().last().connectorStartShapeID && !layer()->shapes().last().connectorEndShapeID);
        QCOMPARE(layer()->shapes().last().frame(), placed);
    }

    // A shape that can't be encoded stops the whole commit: no save, no report and no undo step.
    // The layer still holds the bad value, so painting has to cope with it too.
    void encodeFailureKeepsTheStoredShapes()
    {
        storeShapes(m_first.id, {ShapeFixtures::shape(T::star, QRectF(10, 10, 80, 80))});
        const std::optional<QByteArray> good = stored(m_first.id);
        open(m_first);
        layer()->shapes()[0].rotation = std::nan("");
        // Must come before the commit. Qt Test also fails the test if the expected warning never
        // appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not finite"));
        layer()->shapesDidChange();
        QCOMPARE(stored(m_first.id), good);
        QVERIFY(m_reports.isEmpty());
        QCOMPARE(view()->undoStack()->count(), 0);
        view()->grab();
        // Once the number is good again the edit saves as usual.
        layer()->shapes()[0].rotation = 30;
        layer()->shapesDidChange();
        QCOMPARE(ShapeStore::decode(stored(m_first.id)).first().rotation, 30.0);
    }

    // An undo step belongs to the note it was recorded on. While the layer shows another note,
    // undoing or redoing it must change neither the visible shapes nor either stored payload.
    void stepsOfAnotherNoteDoNothing()
    {
        storeShapes(m_first.id, {ShapeFixtures::shape(T::heart, QRectF(10, 10, 80, 80))});
        storeShapes(m_second.id, {ShapeFixtures::shape(T::cloud, QRectF(10, 10, 80, 80))});
        open(m_first);
        layer()->shapes()[0].origin = QPointF(50, 50);
        layer()->shapesDidChange();
        const std::optional<QByteArray> firstPayload = stored(m_first.id);
        const std::optional<QByteArray> secondPayload = stored(m_second.id);

        // Loading the other note straight into the layer keeps the stack.
        layer()->loadShapes(secondPayload, m_second.id, m_state.get(), nullptr);
        QCOMPARE(view()->undoStack()->count(), 1);
        view()->undo();
        view()->redo();
        QCOMPARE(layer()->shapes().first().shapeType, T::cloud);
        QCOMPARE(stored(m_first.id), firstPayload);
        QCOMPARE(stored(m_second.id), secondPayload);

        // A reload through the editor clears the history.
        open(m_first);
        // The direct load went round the editor, whose last input was the first note, so this is a
        // real change of note for it.
        open(m_second);
        QCOMPARE(view()->undoStack()->count(), 0);
    }

    void inlineEditorCommitsOnReturnAndFocusOutAndDiscardsOnEscape()
    {
        QuillNoteShape box = ShapeFixtures::shape(T::textBox, QRectF(40, 40, 200, 80));
        box.text = QStringLiteral("Start");
        QuillNoteShape locked = ShapeFixtures::shape(T::textBox, QRectF(300, 40, 200, 80));
        locked.isLocked = true;
        QuillNoteShape plain = ShapeFixtures::shape(T::rectangle, QRectF(40, 200, 10, 10));
        storeShapes(m_first.id, {box, locked, plain});
        open(m_first);
        QUndoStack *stack = view()->undoStack();

        // Neither call opens a field: the first shape is a locked text box, the second a rectangle
        // of 10 by 10.
        layer()->beginShapeTextEditing(locked.id);
        layer()->beginShapeTextEditing(plain.id);
        QVERIFY(!layer()->activeShapeTextField());

        layer()->beginShapeTextEditing(box.id);
        ShapeInlineTextField *field = layer()->activeShapeTextField();
        QVERIFY(field);
        QCOMPARE(field->parentWidget(), view()->viewport());
        // The field sits 8 inside the shape's frame on each side: 40 + 8 = 48, 200 - 16 = 184 and
        // 80 - 16 = 64. As a child of the viewport it uses viewport coordinates.
        QCOMPARE(field->geometry(), QRect(48, 48, 184, 64));
        QCOMPARE(field->toPlainText(), QStringLiteral("Start"));
        // Focus can arrive later through the event loop, so this waits for it.
        QTRY_VERIFY(field->hasFocus());

        // Return with the text unchanged records nothing.
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(!layer()->activeShapeTextField());
        QCOMPARE(stack->count(), 0);

        // Escape drops what was typed.
        layer()->beginShapeTextEditing(box.id);
        QTest::keyClicks(layer()->activeShapeTextField(), QStringLiteral(" typed"));
        QTest::keyClick(layer()->activeShapeTextField(), Qt::Key_Escape);
        QVERIFY(!layer()->activeShapeTextField());
        QCOMPARE(layer()->shape(box.id)->text, QStringLiteral("Start"));
        QCOMPARE(stack->count(), 0);

        // Return keeps it as one step, with no newline.
        layer()->beginShapeTextEditing(box.id);
        // The result "Start and more" relies on the caret being at the end of the existing text
        // when the field opens.
        QTest::keyClicks(layer()->activeShapeTextField(), QStringLiteral(" and more"));
        QTest::keyClick(layer()->activeShapeTextField(), Qt::Key_Return);
        QCOMPARE(layer()->shape(box.id)->text, QStringLiteral("Start and more"));
        QCOMPARE(stack->count(), 1);
        QCOMPARE(ShapeStore::decode(stored(m_first.id)).first().text, QStringLiteral("Start and more"));

        // Leaving the field keeps the text, once.
        layer()->beginShapeTextEditing(box.id);
        field = layer()->activeShapeTextField();
        // Focus must have arrived first, because losing it is what commits the text further down.
        QTRY_VERIFY(field->hasFocus());
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Replaced"));
        view()->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(!layer()->activeShapeTextField());
        QCOMPARE(layer()->shape(box.id)->text, QStringLiteral("Replaced"));
        // One more step, not two: leaving the field and closing it must not both commit.
        QCOMPARE(stack->count(), 2);

        // The field scrolls with the text.
        view()->setPlainText(QString(QStringLiteral("line\n")).repeated(200));
        layer()->beginShapeTextEditing(box.id);
        field = layer()->activeShapeTextField();
        // The 200 lines above give the scroll bar the range for this. The field moves up by the
        // same 30, from 48 to 18.
        view()->verticalScrollBar()->setValue(30);
        QCOMPARE(field->geometry().top(), 48 - 30);
        // A removed shape's edit commits nothing.
        layer()->shapes().removeFirst();
        // The text box was first in the list, so the open field has no shape left to write to. The
        // removal isn't a step either, as shapesDidChange() was never called for it.
        layer()->finishShapeTextEditing(true);
        QCOMPARE(stack->count(), 2);
    }

    void savedShapesSurviveReopenThroughTheEditorPane()
    {
        QList<QUuid> selected;
        const QList<QuillNoteShape> fixture = ShapeFixtures::allTypes(&selected);
        m_state->selectNote(m_first.id);
        auto pane = std::make_unique<EditorPaneView>(m_state.get());
        pane->resize(1000, 700);
        pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(pane.get()));
        NoteShapesLayer *paneLayer = pane->editor()->textView()->shapesLayer();
        QVERIFY(paneLayer->shapes().isEmpty());
        // Replaces the live list as a whole; the draft learns of it only through the commit on the
        // next line.
        paneLayer->shapes() = fixture;
        paneLayer->shapesDidChange();
        const QByteArray payload = payloadOf(paneLayer->shapes());
        QCOMPARE(pane->draftController()->draft().shapesPayload, std::optional(payload));
        // The draft has the payload at once, but saving it takes longer. Waiting until it is no
        // longer dirty means the reload below doesn't depend on what closing the pane does.
        QTRY_VERIFY_WITH_TIMEOUT(!pane->draftController()->draft().isDirty, 10000);
        // The pane was given a raw pointer to the AppState, so it has to go before m_state is
        // replaced.
        pane.reset();

        // A new store on the same files, as after a restart.
        m_state = std::make_unique<AppState>();
        m_state->openProject(m_project.id, false);
        // Checks the saved notebook by itself, before a second pane shows that the same bytes also
        // decode and encode again unchanged.
        QCOMPARE(loadNotebook(m_project).notes.first().shapesPayload, std::optional(payload));
        m_state->selectNote(m_first.id);
        pane = std::make_unique<EditorPaneView>(m_state.get());
        pane->resize(1000, 700);
        pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(pane.get()));
        QCOMPARE(payloadOf(pane->editor()->textView()->shapesLayer()->shapes()), payload);
    }

    void shapesDrawOverTheTextAndScrollWithIt()
    {
        QList<QUuid> selected;
        QList<QuillNoteShape> fixture = ShapeFixtures::allTypes(&selected);
        // About 900 characters of text, far more than the shape can be expected to hold, to
        // include overflowing text in the drawing.
        fixture[4].text = QString(QStringLiteral("Overflowing words ")).repeated(50);
        storeShapes(m_first.id, fixture);
        m_editor.reset();
        open(m_first);
        m_editor->resize(900, 720);
        view()->setPlainText(QString(QStringLiteral("Text under the shapes, line after line.\n")).repeated(60));
        QList<QuillNoteShape> selection;
        // Collected from the layer's own shapes, so the selection follows their order in the list
        // and not that of the selected ids.
        for (const QuillNoteShape &shape : layer()->shapes()) {
            if (selected.contains(shape.id))
                selection.append(shape);
        }
        layer()->applyShapeSelection(selection, selected.first());
        layer()->update();
        const QString path = renderToPng(m_editor.get(), QStringLiteral("shapes_all_types"));
        QVERIFY(!path.isEmpty());

        // The first rectangle is filled over the text; scrolled, it moves up.
        const auto pixelAt = [this](const QPoint &point) { return view()->viewport()->grab().toImage().pixel(point); };
        const QRgb fill = fixture[0].fillColor.toColor().rgb();
        const QPoint inside(60, 90);
        QCOMPARE(pixelAt(inside - QPoint(0, 0)), fill);
        view()->verticalScrollBar()->setValue(40);
        // After scrolling by 40 the same spot of the rectangle is at (60, 50), so shapes are
        // placed in the document's coordinates and not the viewport's.
        QCOMPARE(pixelAt(inside - QPoint(0, 40)), fill);
    }

    void thousandsOfShapesAndHugeValuesLoadAndDraw()
    {
        QList<QuillNoteShape> many;
        for (int index = 0; index < 4000; ++index) {
            // Lays out 100 rows of 40 overlapping shapes and cycles through 33 types. Index 45
            // gets type 12 at x = 5 * 20 = 100 and y = 1 * 20 = 20.
            QuillNoteShape shape = ShapeFixtures::shape(QuillNoteShapeTypes::allCases()[index % 33],
                                                        QRectF((index % 40) * 20, (index / 40) * 20, 60, 40));
            shape.text = QStringLiteral("t");
            many.append(shape);
        }
        // Every value is extreme but finite, so unlike NaN it still encodes. The text has
        // 1,048,576 characters.
        QuillNoteShape huge = ShapeFixtures::shape(T::textBox, QRectF(-1e12, -1e12, 1e13, 1e13));
        huge.text = QString(1 << 20, QLatin1Char('w'));
        huge.textFontSize = 1e200;
        huge.strokeWidth = 1e30;
        many.append(huge);
        storeShapes(m_first.id, many);
        open(m_first);
        QCOMPARE(layer()->shapes().size(), many.size());
        view()->viewport()->grab();
        // The frame is far beyond the range of the int coordinates a widget uses, yet a field must
        // still open over it. Finishing with false discards the edit.
        layer()->beginShapeTextEditing(huge.id);
        QVERIFY(layer()->activeShapeTextField());
        layer()->finishShapeTextEditing(false);
    }
};

// The Q_OBJECT class is declared in a .cpp, so its moc output has to be included after the class,
// as the next line does.
QUILLSTEAD_TEST_MAIN(NoteShapesLayerTest)
#include "tst_NoteShapesLayer.moc"
