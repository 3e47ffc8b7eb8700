/*
 * Checks how a project's workspace state travels between its JSON file, the shared UserDefaults,
 * the split pane layout and the quick settings controller. The first tests work on the layout
 * model and on encoding, decoding and the store alone; the later ones drive a controller through
 * load, edit and save, then read back the layout, the defaults or the file. A controller has to
 * load a project before it saves for it, and the project open in AppState has to be the one it
 * loaded last. Because UserDefaults is shared by the whole process, every test relies on the reset
 * that runs before it.
 */
#include "AppStateTestSupport.h"

#include "State/Workspace/AppState.h"
#include "State/Panes/ProjectWorkspaceState.h"
#include "State/Panes/ProjectWorkspaceStateStore.h"
#include "State/QuickSettings/QuickSettingsController.h"
#include "State/QuickSettings/QuickSettingsDefaults.h"
#include "State/Panes/SplitPaneLayoutModel.h"
#include "Utilities/Painting/SplitLayoutEngine.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <cmath>

using namespace AppStateTest;

namespace {

// Path of the state file inside the project's data folder. The tests use it to plant a file before
// a load, or to see whether a save has produced one.
QString stateFile(const QuillProjectRecord &project)
{
    return dataDirectory(project) + QStringLiteral("/workspace-state.json");
}

// Gives an empty array when the file can't be opened, so a missing file and an empty one look
// alike. A test that compares two reads should first check that the earlier one isn't empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content; Truncate keeps a longer old file from leaving its tail behind. The
// file is closed when the local QFile goes out of scope, so the bytes are on hand for a load that
// follows at once. QVERIFY returns from the function it stands in, which is why this helper has to
// return void.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A complete, decodable object built afresh on each call. Tests change one thing in it, so a
// refusal to decode can be put down to that change.
QJsonObject defaultJson()
{
    return QuickSettingsDefaults::defaultWorkspaceState().toJson();
}

} // namespace

// Qt Test runs each private slot as a test, except init and the slots ending in _data. A _data
// slot fills the table for the test of the same name, which then runs once per row.
class ProjectWorkspaceStateTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and also before each row of a table. Without it, defaults written by
    // one row would carry over to the next and upset the key count in
    // applyPresetWritesThePanesKeys.
    void init() { resetWorkspace(); }

    void layoutModelAnnouncesEveryWrite()
    {
        SplitPaneLayoutModel model;
        QCOMPARE(model.binderWidth(), 288.0);
        QCOMPARE(model.editorWidth(), 612.0);
        QCOMPARE(model.inspectorWidth(), 288.0);
        QVERIFY(!model.binderLocked() && !model.editorLocked() && !model.inspectorLocked());
        QSignalSpy locks(&model, &SplitPaneLayoutModel::editorLockedChanged);
        // The lock is already false, yet both calls must emit. Listeners therefore can't take the
        // signal as proof that the value changed.
        model.setEditorLocked(false);
        model.setEditorLocked(false);
        QCOMPARE(locks.count(), 2);
        // The model keeps the width exactly as given, even a negative one. Limits are applied by
        // the controller through normalizedWidth, not here.
        model.setBinderWidth(-5);
        QCOMPARE(model.binderWidth(), -5.0);
    }

    void roundTripKeepsEveryField()
    {
        ProjectWorkspaceState state = QuickSettingsDefaults::defaultWorkspaceState();
        state.selectedFolderID = QUuid::createUuid();
        state.selectedNoteID = QUuid::createUuid();
        state.inspectorPaneNoteID = QUuid::createUuid();
        state.selectedProjectRoot = false;
        state.inspectorVisible = false;
        state.editorLocked = true;
        state.quillGlassOpacityEditor = 0.3;
        state.editorBackgroundColor = {0.1, 0.2, 0.3, 0.5};
        state.openQuickSettingsPane = QuickSettingsPane::editor;
        // Zero is a real stored width and must come back as zero, not as an absent value.
        state.inspectorWidth = 0;
        state.binderPresets.activeIndex = 3;
        Result<ProjectWorkspaceState> decoded = ProjectWorkspaceState::fromJson(state.toJson());
        QVERIFY2(decoded, qPrintable(decoded.errorMessage()));
        // Comparing the result of == with true needs only the equality operator, but a failure
        // then reports just false against true and not which field differs.
        QCOMPARE(*decoded == state, true);

        // Clears the optional fields to show that an empty one is left out of the JSON and not
        // written as null. binderPaneNoteID is on the list below without a reset because the test
        // never gives it a value.
        ProjectWorkspaceState sparse = state;
        sparse.selectedFolderID.reset();
        sparse.selectedNoteID.reset();
        sparse.inspectorPaneNoteID.reset();
        sparse.openQuickSettingsPane.reset();
        sparse.binderWidth.reset();
        sparse.editorWidth.reset();
        sparse.inspectorWidth.reset();
        sparse.binderPresets.activeIndex.reset();
        const QJsonObject json = sparse.toJson();
        for (const char *key : {"selectedFolderID", "selectedNoteID", "binderPaneNoteID", "inspectorPaneNoteID",
                                "openQuickSettingsPane", "binderWidth", "editorWidth", "inspectorWidth"})
            QVERIFY2(!json.contains(QLatin1String(key)), key);
        // The active index sits one level down, inside the collection's own object, so the loop
        // over top-level keys can't cover it.
        QVERIFY(!json.value(QStringLiteral("binderPresets")).toObject().contains(QStringLiteral("activeIndex")));
        QCOMPARE(ProjectWorkspaceState::fromJson(json).value() == sparse, true);
    }

    // Each row changes one key of the default JSON and says whether the whole state still decodes.
    // A flag is required, a width is optional, and a value of the wrong type is refused, not
    // converted.
    void decodingRules_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // undefined removes the key
        QTest::addColumn<bool>("decodes");

        QTest::newRow("missing required flag") << "editorLocked" << QJsonValue(QJsonValue::Undefined) << false;
        // Pane names are case-sensitive: "Editor" makes the whole decode fail, while "editor" in
        // the next row passes.
        QTest::newRow("unknown pane name") << "openQuickSettingsPane" << QJsonValue(QStringLiteral("Editor")) << false;
        QTest::newRow("known pane name") << "openQuickSettingsPane" << QJsonValue(QStringLiteral("editor")) << true;
        QTest::newRow("width as text") << "binderWidth" << QJsonValue(QStringLiteral("288")) << false;
        QTest::newRow("width null is absent") << "binderWidth" << QJsonValue(QJsonValue::Null) << true;
        QTest::newRow("unknown key ignored") << "somethingNew" << QJsonValue(3) << true;
        QTest::newRow("colour without alpha")
            << "binderBackgroundColor" << QJsonValue(QJsonObject{{"red", 1}, {"green", 1}, {"blue", 1}}) << false;
        // The presets array is required even when activeIndex is given; the next row shows that an
        // empty array satisfies it.
        QTest::newRow("collection without presets") << "editorPresets" << QJsonValue(QJsonObject{{"activeIndex", 1}})
                                                    << false;
        QTest::newRow("empty collection") << "editorPresets" << QJsonValue(QJsonObject{{"presets", QJsonArray()}})
                                          << true;
    }

    void decodingRules()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, decodes);
        QJsonObject json = defaultJson();
        if (value.isUndefined())
            json.remove(key);
        else
            json.insert(key, value);
        // Only success is compared. The rows for null and for the unknown key show that the input
        // is accepted, not what value results.
        QCOMPARE(ProjectWorkspaceState::fromJson(json).ok(), decodes);
    }

    // One incomplete preset makes the whole state fail to decode; it is neither skipped nor filled
    // in.
    void presetMissingAKeyFailsTheFile()
    {
        QJsonObject json = defaultJson();
        // Qt's JSON accessors return copies, so the shortened preset has to be put back into the
        // list, the list into the collection and the collection into the root. If one of these
        // steps were left out, the untouched default would be decoded and would succeed.
        QJsonObject presets = json.value(QStringLiteral("binderPresets")).toObject();
        QJsonArray list = presets.value(QStringLiteral("presets")).toArray();
        QJsonObject first = list.first().toObject();
        first.remove(QStringLiteral("bubbleTint"));
        list.replace(0, first);
        presets.insert(QStringLiteral("presets"), list);
        json.insert(QStringLiteral("binderPresets"), presets);
        QVERIFY(!ProjectWorkspaceState::fromJson(json).ok());
    }

    void defaultPresets()
    {
        const PanePresetCollection binder = QuickSettingsDefaults::defaultPresetCollection(QuickSettingsPane::binder);
        QCOMPARE(binder.activeIndex, std::optional<qint64>(1));
        QStringList names;
        for (const PaneAppearancePreset &preset : binder.presets)
            names.append(preset.name);
        QCOMPARE(names, (QStringList{"Glass 10%", "Glass 65%", "Glass 100%", "Black Tint", "Classic"}));
        // Two collections built for the same pane don't compare equal, although their names and
        // order match. Code that needs equality has to keep one collection and compare against
        // that.
        QVERIFY(!(binder == QuickSettingsDefaults::defaultPresetCollection(QuickSettingsPane::binder)));

        // An index outside the list, here -1, yields the Classic preset. applyPreset treats the
        // same index differently and does nothing.
        const PaneAppearancePreset binderClassic = QuickSettingsDefaults::defaultPreset(QuickSettingsPane::binder, -1);
        QCOMPARE(binderClassic.name, QStringLiteral("Classic"));
        QCOMPARE(binderClassic.bubbleTint, QuickSettingsDefaults::amber());
        QCOMPARE(binderClassic.backgroundColor.alpha, 1.0);
        // The editor's preset at index 4 has a paper white tint where the binder's Classic has
        // amber, so the look depends on the pane as well as on the index.
        const PaneAppearancePreset editorClassic = QuickSettingsDefaults::defaultPreset(QuickSettingsPane::editor, 4);
        QCOMPARE(editorClassic.bubbleTint, QuickSettingsDefaults::paperWhite());
        QCOMPARE(editorClassic.backgroundColor, QuickSettingsDefaults::paperWhite());
        QCOMPARE(QuickSettingsPanes::fromRawValue(QStringLiteral("Binder")), std::nullopt);
    }

    void saveWritesSortedStableBytes()
    {
        const QuillProjectRecord project = makeProject(QStringLiteral("Saved"));
        // With the data folder gone, the save below can succeed only by creating it again.
        QDir(dataDirectory(project)).removeRecursively();
        ProjectWorkspaceState state = QuickSettingsDefaults::defaultWorkspaceState();
        QVERIFY(ProjectWorkspaceStateStore::save(state, project.rootURL).ok());
        const QByteArray first = readFile(stateFile(project));
        QVERIFY(!first.isEmpty());
        QVERIFY(ProjectWorkspaceStateStore::save(state, project.rootURL).ok());
        // Saving an unchanged state must give the same bytes, so a repeated save leaves no
        // difference in the file.
        QCOMPARE(readFile(stateFile(project)), first);
        QVERIFY(first.indexOf("\"binderLocked\"") < first.indexOf("\"binderPresets\""));
        // read takes the data folder, whereas save takes the project root and finds the data
        // folder itself.
        QCOMPARE(ProjectWorkspaceState::read(dataDirectory(project)).value() == state, true);
    }

    // When a project has only the .quillbook folder, the state is saved there and no .quillstead
    // folder appears beside it, so the project's data isn't split over two places.
    void savesIntoTheEarlierDataFolder()
    {
        const QuillProjectRecord project = makeProject(QStringLiteral("Older"));
        QDir root(project.rootURL);
        QVERIFY(root.rename(QStringLiteral(".quillstead"), QStringLiteral(".quillbook")));
        QVERIFY(ProjectWorkspaceStateStore::save(QuickSettingsDefaults::defaultWorkspaceState(), project.rootURL).ok());
        QVERIFY(QFile::exists(project.rootURL + QStringLiteral("/.quillbook/workspace-state.json")));
        QVERIFY(!root.exists(QStringLiteral(".quillstead")));
    }

    void loadAppliesTheStoredLook()
    {
        const QuillProjectRecord project = makeProject(QStringLiteral("Look"));
        QJsonObject json = defaultJson();
        // The three widths take different paths: 150 is too narrow and is raised to 220, 0 counts
        // as collapsed and becomes the editor's default of 612, and 300 would be kept but gives 0
        // because the inspector is stored as hidden.
        json.insert(QStringLiteral("binderWidth"), 150);
        json.insert(QStringLiteral("editorWidth"), 0);
        json.insert(QStringLiteral("inspectorWidth"), 300);
        json.insert(QStringLiteral("binderVisible"), true);
        json.insert(QStringLiteral("inspectorVisible"), false);
        json.insert(QStringLiteral("quillGlassOpacityBinder"), 0.4);
        json.insert(QStringLiteral("openQuickSettingsPane"), QStringLiteral("binder"));
        json.insert(QStringLiteral("binderLocked"), true);
        writeFile(stateFile(project), QJsonDocument(json).toJson());

        QuickSettingsController controller;
        SplitPaneLayoutModel layout;
        // The load happens without force because this controller hasn't loaded a project yet.
        controller.loadProjectState(project, &layout, false);
        QCOMPARE(controller.currentProjectRootURL(), std::optional<QString>(project.rootURL));
        QCOMPARE(layout.binderWidth(), 220.0);
        QCOMPARE(layout.editorWidth(), 612.0);
        QCOMPARE(layout.inspectorWidth(), 0.0);
        // The file names the binder as the open pane, but a load leaves the quick settings closed.
        QCOMPARE(controller.openPane(), std::nullopt);
        UserDefaults &defaults = UserDefaults::standard();
        QCOMPARE(defaults.doubleValue(QStringLiteral("settings.appearance.quill.opacity.binder")), 0.4);
        QCOMPARE(defaults.boolValue(QStringLiteral("settings.layout.inspectorVisible")), false);
        // Locks are stored, never restored.
        QVERIFY(!layout.binderLocked());
        QVERIFY(!defaults.contains(QStringLiteral("settings.layout.lock.binder")));

        // Without force the same project only refreshes its root.
        defaults.setDouble(QStringLiteral("settings.appearance.quill.opacity.binder"), 0.9);
        // Together with the opacity of 0.9, this differs from the file's values, so a second load
        // that applied the file again would show up in the checks below.
        layout.setBinderWidth(300);
        controller.loadProjectState(project, &layout, false);
        QCOMPARE(layout.binderWidth(), 300.0);
        QCOMPARE(defaults.doubleValue(QStringLiteral("settings.appearance.quill.opacity.binder")), 0.9);
        // Force applies the file even though the project is already loaded: 300 goes back to 220
        // and 0.9 back to 0.4.
        controller.loadProjectState(project, &layout, true);
        QCOMPARE(layout.binderWidth(), 220.0);
        QCOMPARE(defaults.doubleValue(QStringLiteral("settings.appearance.quill.opacity.binder")), 0.4);
    }

    // Each row names an input file with extreme numbers and gives the binder's red channel and the
    // three widths expected after loading. Too large a width stops at 10000, but a negative one
    // falls back to the pane's default of 288 or 612 and not to the minimum of 220.
    void hostileNumbersLoadClamped_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("binderRed");
        QTest::addColumn<QList<double>>("widths");
        QTest::newRow("huge") << QStringLiteral("workspace-state-huge.json") << 1.0
                              << QList<double>{10000, 10000, 10000};
        QTest::newRow("negative") << QStringLiteral("workspace-state-negative.json") << 0.0
                                  << QList<double>{288, 612, 288};
    }
    void hostileNumbersLoadClamped()
    {
        // Values of ±1e308 were applied and written back as they stood: what
        // is read is held in range, so the next save writes it in range.
        QFETCH(QString, file);
        QFETCH(double, binderRed);
        QFETCH(QList<double>, widths);
        const QuillProjectRecord project = makeProject(QStringLiteral("Hostile"));
        QFile hostile(TestEnvironment::hostileInput(file));
        QVERIFY(hostile.open(QIODevice::ReadOnly));
        writeFile(stateFile(project), hostile.readAll());

        AppState state;
        // The save further down needs this project open in AppState as well as loaded in the
        // controller; otherwise it would write nothing.
        state.openProject(project.id, false);
        QuickSettingsController controller;
        SplitPaneLayoutModel layout;
        controller.loadProjectState(project, &layout, false);
        QCOMPARE(QList<double>({layout.binderWidth(), layout.editorWidth(), layout.inspectorWidth()}), widths);
        QCOMPARE(UserDefaults::standard().doubleValue(QStringLiteral("settings.appearance.binder.background.red")),
                 binderRed);

        // Saving straight after the load shows that the values held in range are also the ones
        // that reach the file.
        controller.saveProjectState(state, true, true, layout);
        const ProjectWorkspaceState saved = ProjectWorkspaceState::read(dataDirectory(project)).value();
        QCOMPARE(saved.binderBackgroundColor.red, binderRed);
        QCOMPARE(QList<double>({*saved.binderWidth, *saved.editorWidth, *saved.inspectorWidth}), widths);
        // Comparisons with NaN are false, so this rejects NaN as well as numbers outside 0 to 1.
        const auto inRange = [](double value) { return value >= 0 && value <= 1; };
        QVERIFY(inRange(saved.quillGlassOpacityBinder) && inRange(saved.quillGlassOpacityEditor)
                && inRange(saved.quillGlassOpacityInspector));
        for (const CodableRGBAColor &color : {saved.editorBackgroundColor, saved.inspectorBackgroundColor})
            QVERIFY(inRange(color.red) && inRange(color.green) && inRange(color.blue) && inRange(color.alpha));
        for (const PaneAppearancePreset &preset : saved.binderPresets.presets)
            QVERIFY(inRange(preset.quillStrength) && inRange(preset.backgroundColor.alpha) && inRange(preset.bubbleTint.red));
        // An applied preset past the end (2^53 in the file) is none; one in range stays.
        for (const PanePresetCollection &presets : {saved.binderPresets, saved.editorPresets, saved.inspectorPresets})
            QVERIFY(!presets.activeIndex || (*presets.activeIndex >= 0 && *presets.activeIndex < presets.presets.size()));
    }

    // A collapsed width, such as 1.5, takes the fallback, while a narrow one, such as 150, is
    // raised to 220. The rows don't fix where between 1.5 and 150 the one rule gives way to the
    // other. Infinity and NaN also take the fallback, so only a finite large number such as 1e308
    // reaches the cap of 10000.
    void widthRule_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("expected");
        QTest::newRow("collapsed") << 1.5 << 288.0;
        QTest::newRow("narrow") << 150.0 << 220.0;
        QTest::newRow("kept") << 300.0 << 300.0;
        QTest::newRow("absurd") << 1e308 << 10000.0;
        QTest::newRow("infinite") << qInf() << 288.0;
        QTest::newRow("not a number") << qQNaN() << 288.0;
    }
    void widthRule()
    {
        QFETCH(double, width);
        QFETCH(double, expected);
        // The second argument is the fallback for the pane; 288 stands for the binder here.
        QCOMPARE(QuickSettingsController::normalizedWidth(width, 288), expected);
    }

    void saveWritesOnlyForTheProjectLoadedLast()
    {
        // A save that slipped in after a project switch, before the new
        // project's load, wrote the new selection into the old project's file.
        const QuillProjectRecord first = makeProject(QStringLiteral("First"));
        const QuillProjectRecord second = makeProject(QStringLiteral("Second"));
        AppState state;
        state.openProject(first.id, false);
        QuickSettingsController controller;
        SplitPaneLayoutModel layout;
        controller.loadProjectState(state.currentProject(), &layout, true);

        state.openProject(second.id, false);
        // AppState already shows the second project while the controller still holds the first, so
        // the save must write neither file.
        controller.saveProjectState(state, true, true, layout);
        QVERIFY(!QFile::exists(stateFile(first)));
        QVERIFY(!QFile::exists(stateFile(second)));

        // Loading brings the controller and AppState back to the same project, and the save after
        // it writes that project's file alone.
        controller.loadProjectState(state.currentProject(), &layout, true);
        controller.saveProjectState(state, true, true, layout);
        QVERIFY(QFile::exists(stateFile(second)));
        QVERIFY(!QFile::exists(stateFile(first)));
    }

    // Toggling the open pane closes it, and toggling another one switches straight to it. The
    // switch emits one signal, not a close and an open, which gives three for the whole sequence.
    void togglePaneOpensSwitchesAndCloses()
    {
        QuickSettingsController controller;
        QSignalSpy changes(&controller, &QuickSettingsController::openPaneChanged);
        controller.togglePane(QuickSettingsPane::editor);
        QCOMPARE(controller.openPane(), std::optional(QuickSettingsPane::editor));
        controller.togglePane(QuickSettingsPane::binder);
        QCOMPARE(controller.openPane(), std::optional(QuickSettingsPane::binder));
        controller.togglePane(QuickSettingsPane::binder);
        QCOMPARE(controller.openPane(), std::nullopt);
        QCOMPARE(changes.count(), 3);
    }

    // An expected strength of -1 marks a row where the preset must not be applied. The others show
    // the strength held between 0.1 and 1: 0.02 becomes 0.1, 3.0 becomes 1.0 and NaN becomes 0.1.
    void applyPresetWritesThePanesKeys_data()
    {
        QTest::addColumn<QuickSettingsPane>("pane");
        QTest::addColumn<qint64>("index");
        // A preset edited to this strength, with an out-of-range background, before it is applied.
        QTest::addColumn<std::optional<double>>("editedStrength");
        QTest::addColumn<double>("expectedStrength");
        // A typed empty optional, since the type streamed into a row has to match its column; a
        // bare std::nullopt would not.
        const std::optional<double> asDefault;
        QTest::newRow("Black Tint on the binder") << QuickSettingsPane::binder << qint64(3) << asDefault << 1.0;
        QTest::newRow("weak strength raised") << QuickSettingsPane::inspector << qint64(0) << std::optional(0.02) << 0.1;
        QTest::newRow("strong strength capped") << QuickSettingsPane::editor << qint64(2) << std::optional(3.0) << 1.0;
        QTest::newRow("not a number") << QuickSettingsPane::editor << qint64(1) << std::optional(qQNaN()) << 0.1;
        QTest::newRow("past the end") << QuickSettingsPane::editor << qint64(5) << asDefault << -1.0;
        QTest::newRow("negative") << QuickSettingsPane::binder << qint64(-1) << asDefault << -1.0;
    }
    void applyPresetWritesThePanesKeys()
    {
        QFETCH(QuickSettingsPane, pane);
        QFETCH(qint64, index);
        QFETCH(std::optional<double>, editedStrength);
        QFETCH(double, expectedStrength);
        const bool applied = expectedStrength >= 0;
        UserDefaults &defaults = UserDefaults::standard();
        // Starts the global switch at off, so finding it on later shows that applying a preset
        // turned it on. It also puts the key into the defaults before the snapshot of keys is
        // taken.
        defaults.setBool(QStringLiteral("settings.appearance.quill.enabled"), false);
        QuickSettingsController controller;
        PanePresetCollection collection = controller.presetCollection(pane);
        if (editedStrength) {
            // Indexing is within bounds because the rows that carry an edited strength use indexes
            // 0, 1 and 2 of the five presets.
            collection.presets[index].quillStrength = *editedStrength;
            collection.presets[index].backgroundColor = {1.5, -0.2, 0.3, 0.4};
            controller.updatePresetCollection(collection, pane);
        }
        const QStringList before = defaults.keys();
        controller.applyPreset(index, pane);

        const QString name = QuickSettingsPanes::rawValue(pane);
        const auto key = [&name](const QString &format) { return format.arg(name); };
        if (!applied) {
            // An index past either end must add no keys and must leave the default active index of
            // 1 in place.
            QCOMPARE(defaults.keys(), before);
            QCOMPARE(controller.presetCollection(pane).activeIndex, std::optional<qint64>(1));
            return;
        }
        // Taken from the local collection, which holds the edits made above. The strength is
        // checked against the row's figure instead, because the stored one may have been held in
        // range.
        const PaneAppearancePreset &preset = collection.presets.at(index);
        QCOMPARE(defaults.boolValue(QStringLiteral("settings.appearance.quill.enabled")), true);
        QCOMPARE(defaults.boolValue(key(QStringLiteral("settings.appearance.quill.%1"))), preset.quillGlassEnabled);
        QCOMPARE(defaults.doubleValue(key(QStringLiteral("settings.appearance.quill.opacity.%1"))), expectedStrength);
        QCOMPARE(defaults.boolValue(key(QStringLiteral("settings.appearance.%1.background.enabled"))),
                 preset.backgroundEnabled);
        const CodableRGBAColor written{
            defaults.doubleValue(key(QStringLiteral("settings.appearance.%1.background.red"))).value(),
            defaults.doubleValue(key(QStringLiteral("settings.appearance.%1.background.green"))).value(),
            defaults.doubleValue(key(QStringLiteral("settings.appearance.%1.background.blue"))).value(),
            defaults.doubleValue(key(QStringLiteral("settings.appearance.%1.background.alpha"))).value()};
        QCOMPARE(written == preset.backgroundColor, true);
        QCOMPARE(controller.presetCollection(pane).activeIndex, std::optional<qint64>(index));
        // Only the pane's own keys and the global switch.
        QCOMPARE(defaults.keys().size(), 8);
        if (pane == QuickSettingsPane::binder && index == 3) {
            QVERIFY(!preset.quillGlassEnabled && preset.backgroundEnabled);
            QCOMPARE(written == (CodableRGBAColor{0, 0, 0, 0.4}), true);
        }
    }

    void missingOrBrokenFileGivesTheDefaults()
    {
        const QuillProjectRecord project = makeProject(QStringLiteral("Broken"));
        // The width is text, so decoding fails and the whole state falls back to the defaults, not
        // just this one field.
        writeFile(stateFile(project), "{\"binderWidth\": \"wide\"}");
        QuickSettingsController controller;
        SplitPaneLayoutModel layout;
        // Differs from the default of 288, so the check below can tell that the defaults were
        // really applied to the layout.
        layout.setBinderWidth(250);
        controller.loadProjectState(project, &layout, true);
        QCOMPARE(layout.binderWidth(), 288.0);
        QCOMPARE(layout.editorWidth(), 612.0);
        QCOMPARE(UserDefaults::standard().boolValue(QStringLiteral("settings.appearance.quill.enabled")), true);
        QCOMPARE(controller.binderPresets().activeIndex, std::optional<qint64>(1));
        // Nothing is written back by a load.
        QCOMPARE(readFile(stateFile(project)), QByteArray("{\"binderWidth\": \"wide\"}"));

        // Loading with no project clears the root that the controller was holding.
        controller.loadProjectState(std::nullopt, &layout, true);
        QCOMPARE(controller.currentProjectRootURL(), std::nullopt);
    }

    void captureAndSave()
    {
        const NoteRecord stray = note(QStringLiteral("n"), QUuid::createUuid());
        const FolderRecord inbox = folder(QStringLiteral("Inbox"));
        NoteRecord inInbox = stray;
        // Files the note under the inbox, so that selecting the note should also give the folder
        // ID checked in the saved state.
        inInbox.folderID = inbox.id;
        const QuillProjectRecord project =
            makeProject(QStringLiteral("Capture"), NotebookSnapshot{{inbox}, {inInbox}, std::nullopt});
        AppState state;
        state.openProject(project.id, false);
        state.selectNote(inInbox.id);

        QuickSettingsController controller;
        SplitPaneLayoutModel layout;
        // Nothing has been loaded yet, so the controller has no project to save for and no file
        // may appear.
        controller.saveProjectState(state, true, true, layout);
        QVERIFY(!QFile::exists(stateFile(project)));

        controller.loadProjectState(state.currentProject(), &layout, true);
        // An open pane belongs to the session only; the saved state below must not contain it.
        controller.setOpenPane(QuickSettingsPane::inspector);
        // The width rule applies on saving too: the collapsed 1.5 is stored as 288, while the
        // editor's 700 is stored unchanged.
        layout.setBinderWidth(1.5);
        layout.setEditorWidth(700);
        UserDefaults::standard().setBool(QStringLiteral("settings.layout.lock.editor"), true);
        // Text under a lock key doesn't count as a set lock, so the binder is saved as unlocked
        // while the editor's real boolean is saved as locked.
        UserDefaults::standard().setString(QStringLiteral("settings.layout.lock.binder"), QStringLiteral("yes"));
        // The false flag says that the inspector is hidden, which is saved as not visible and with
        // a width of 0.
        controller.saveProjectState(state, true, false, layout);

        const ProjectWorkspaceState saved = ProjectWorkspaceState::read(dataDirectory(project)).value();
        QCOMPARE(saved.selectedNoteID, std::optional<QUuid>(inInbox.id));
        QCOMPARE(saved.selectedFolderID, std::optional<QUuid>(inbox.id));
        QVERIFY(!saved.selectedProjectRoot);
        QCOMPARE(saved.binderWidth, std::optional<double>(288));
        QCOMPARE(saved.editorWidth, std::optional<double>(700));
        QCOMPARE(saved.inspectorWidth, std::optional<double>(0));
        QVERIFY(!saved.inspectorVisible);
        QVERIFY(saved.editorLocked);
        QVERIFY(!saved.binderLocked);
        QCOMPARE(saved.openQuickSettingsPane, std::nullopt);
        // Compared with the controller's own collection, because a freshly built default one would
        // not be equal.
        QCOMPARE(saved.binderPresets == controller.binderPresets(), true);
    }
};

// The moc include below is needed because a class with Q_OBJECT is defined in a .cpp file; without
// it the class's meta-object code would be missing at link time.
QUILLSTEAD_TEST_MAIN(ProjectWorkspaceStateTest)
#include "tst_ProjectWorkspaceState.moc"
