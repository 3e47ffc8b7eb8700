/*
 * Drives the brain map window from an AppState and looks at the view model behind it and at the
 * pixels it draws. Notes and tag colours go into the state, the window passes them on to its view
 * model, and the tests count nodes and rebuild signals. The layout is static from the start, so
 * nothing moves unless a test asks for it.
 */
#include "support/TestEnvironment.h"

#include "Models/FolderRecord.h"
#include "Models/NoteRecord.h"
#include "Platform/UserDefaults.h"
#include "State/AppState.h"
#include "State/BrainMapViewModel.h"
#include "Utilities/TagColorPalette.h"
#include "Views/BrainMap/BrainMapGraphView.h"
#include "Views/BrainMap/BrainMapWindowView.h"

#include <QDir>

namespace {

// Ids come from k + 1, so they are repeatable and differ between notes. The default folder is a
// fixed id, which keeps these notes out of the Trash unless a test says otherwise.
NoteRecord note(int k, const QStringList &tags, QUuid folder = QUuid(0xF00, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 9))
{
    NoteRecord record;
    record.id = QUuid(static_cast<uint>(k + 1), 3, 0x4003, 0x83, 3, 3, 3, 3, 3, 3, 3);
    record.folderID = folder;
    record.title = QStringLiteral("Note %1").arg(k);
    record.tags = tags;
    return record;
}

} // namespace

class BrainMapWindowTest final : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QDir(TestEnvironment::instance().documents() + QStringLiteral("/Quillstead")).removeRecursively();
        // The speed is stored before a test makes its window, so the view model finds it when it
        // is built.
        TestEnvironment::instance().resetDefaults().setString(BrainMapViewModel::layoutSpeedKey,
                                                              QStringLiteral("static"));
    }

    void tagColourPrefersTheUsersHex()
    {
        AppState state;
        // The key is in lower case but is found for "Idea", and #FF8000 gives 255, 128, 0. "#XYZ"
        // is no colour, so that tag falls back to its automatic one.
        state.setTagColorHexes({{QStringLiteral("idea"), QStringLiteral("#FF8000")},
                                {QStringLiteral("broken"), QStringLiteral("#XYZ")}});
        QCOMPARE(BrainMapWindowView::tagColor(state, QStringLiteral("Idea")), QColor(255, 128, 0));
        QCOMPARE(BrainMapWindowView::tagColor(state, QStringLiteral("broken")),
                 TagColorPalette::autoColor(QStringLiteral("broken")));
    }

    void followsTheNotesTagsAndColours()
    {
        AppState state;
        state.setNotes({note(0, {"a", "b"}), note(1, {"a"}), note(2, {"x"}, FolderRecord::trashFolderID)});
        BrainMapWindowView window(&state);
        BrainMapViewModel *vm = window.viewModel();
        // The graph stays empty until the window is shown with a size. Then the distinct tags a, b
        // and x give three nodes, x coming from the note in the Trash.
        QVERIFY(vm->nodes().isEmpty());
        window.resize(600, 400);
        window.show();
        QCOMPARE(vm->nodes().size(), 3);
        // The spy is attached after the first build, so the counts below cover later rebuilds
        // alone.
        QSignalSpy rebuilt(vm, &BrainMapViewModel::edgesChanged);

        // Typing changes no (note, tag) pair, even with a tagged note in the Trash.
        QList<NoteRecord> notes = state.notes();
        notes[0].body = QStringLiteral("typed");
        state.setNotes(notes);
        QCOMPARE(rebuilt.count(), 0);

        notes[1].tags << QStringLiteral("c");
        state.setNotes(notes);
        QCOMPARE(rebuilt.count(), 1);
        QCOMPARE(vm->nodes().size(), 4);

        state.setTagColorHexes({{QStringLiteral("a"), QStringLiteral("#00FF00")}});
        // A colour change is also announced through edgesChanged, which brings the count to 2.
        QCOMPARE(rebuilt.count(), 2);
        QCOMPARE(vm->nodes()[0].color, QColor(0, 255, 0));

        vm->setLayoutSpeed(BrainMapLayoutSpeed::animated);
        QVERIFY(vm->isSimulating());
        // Hiding must stop the simulation at once, as no events are processed before the check.
        window.hide();
        QVERIFY(!vm->isSimulating());
    }

    void windowRendersTheGraph()
    {
        AppState state;
        QList<NoteRecord> notes;
        // Twelve notes share out t0, t1 and t2, four notes to a tag, and "shared" links them all.
        for (int k = 0; k < 12; ++k)
            notes << note(k, {QStringLiteral("t%1").arg(k % 3), QStringLiteral("shared")});
        state.setNotes(notes);
        BrainMapWindowView window(&state);
        window.resize(700, 500);
        window.show();
        window.viewModel()->zoomToFit(window.graphView()->size());
        // The view draws a new zoom later, so the picture is taken once the drawn zoom has caught
        // up. Otherwise the dot's computed place could differ from its painted one.
        QTRY_COMPARE(window.graphView()->drawnZoom(), window.viewModel()->zoom());
        const QImage image = window.grab().toImage();
        renderToPng(&window, QStringLiteral("brain-map-window"));
        // A dark surface with coloured dots on it.
        QCOMPARE(image.pixelColor(2, 2), QColor(0x1E, 0x20, 0x26));
        // The view's point is used directly as an image pixel. This relies on the graph view
        // starting at the window's corner and on a device pixel ratio of 1.
        const QPoint dot = window.graphView()->screenPoint(0).toPoint();
        QVERIFY(image.pixelColor(dot) != QColor(0x1E, 0x20, 0x26));
    }
};

QUILLSTEAD_TEST_MAIN(BrainMapWindowTest)
#include "tst_BrainMapWindow.moc"
