/*
 * Checks the settings panel of the brain map window from both sides: what its controls show for
 * given stored values, and what user actions write back to the view model, the app state and
 * UserDefaults. Each test builds an OpenPanel, which loads notes into an AppState, shows a real
 * window on it and opens the panel. The helpers then press and pick as a user would, and a
 * WriteLog records changed keys where write order or the absence of a write matters. Stored
 * defaults are shared by the whole process, so they are reset before each test, and values to be
 * read on opening must be stored before the window is built. Some layout, animation and row
 * changes are polled with the QTRY macros because they may settle only after the event loop has
 * run.
 */
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "Models/Records/NoteRecord.h"
#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "State/BrainMap/BrainMapViewModel.h"
#include "Utilities/Painting/TagColorPalette.h"
#include "Views/BrainMap/BrainMapDisclosureGroup.h"
#include "Views/Window/QuillGlassCardView.h"
#include "Views/BrainMap/BrainMapSettingsPanel.h"
#include "Views/BrainMap/BrainMapSliderRow.h"
#include "Views/BrainMap/BrainMapTagGroupsSection.h"
#include "Views/BrainMap/BrainMapWindowView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The id depends on k alone, so different indexes give different notes and a repeated run gives
// the same ones. The notes share one folder.
NoteRecord note(int k, const QStringList &tags)
{
    NoteRecord record;
    record.id = QUuid(static_cast<uint>(k + 1), 5, 0x4005, 0x85, 5, 5, 5, 5, 5, 5, 5);
    record.folderID = QUuid(0xF00, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 9);
    record.title = QStringLiteral("Note %1").arg(k);
    record.tags = tags;
    return record;
}

// Presses the middle of a control as the left mouse button would. The visibility check means that
// a control in a collapsed section must be expanded first. A failed QVERIFY returns from this
// helper only, so the calling test is marked as failed but still runs on.
void click(QWidget *widget)
{
    QVERIFY(widget);
    QVERIFY(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Picks an item by its text as a user would. Setting the index alone does not emit activated,
// which Qt keeps for user choices, so it is sent by hand. It is also sent when the item was
// already current, which lets a test pick the same entry twice. findText gives -1 for an unknown
// item, which fails here.
void choose(QComboBox *picker, const QString &item)
{
    QVERIFY(picker);
    const int index = picker->findText(item);
    QVERIFY(index >= 0);
    picker->setCurrentIndex(index);
    emit picker->activated(index);
}

// The keys a change wrote, in order, with their values.
class WriteLog final : public QObject {
public:
    // Records from construction on, so create it after seeding the defaults and before the action
    // under test. The value is read while the signal is handled, so a key written twice keeps both
    // values, and keys and values stay parallel lists. Passing this as context ends the connection
    // with the log.
    WriteLog()
    {
        connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
            keys.append(key);
            values.append(UserDefaults::standard().value(key));
        });
    }
    QStringList keys;
    QVariantList values;
};

using Writes = QList<QPair<QString, QVariant>>;

// A shown window with its settings panel open, on these notes.
struct OpenPanel {
    // The notes go in before the window is built, so the first rows and nodes already reflect
    // them. The opening transition is finished by hand so that tests start with the panel in its
    // final place instead of waiting for it.
    explicit OpenPanel(const QList<NoteRecord> &notes = {})
    {
        state.setNotes(notes);
        window = std::make_unique<BrainMapWindowView>(&state);
        window->resize(1000, 760);
        window->show();
        window->viewModel()->setShowSettings(true);
        window->finishPanelTransitions();
        panel = window->settingsPanel();
        groups = panel->groupsSection();
    }
    BrainMapViewModel *vm() const { return window->viewModel(); }
    // Finds a named control among all descendants of the row for this exact tag, case included.
    // The result is null both when the tag has no row and when the row has no such child of type
    // T.
    template<typename T> T *inRow(const QString &tag, const char *name) const
    {
        QWidget *row = groups->row(tag);
        return row ? row->findChild<T *>(QLatin1String(name)) : nullptr;
    }

    // Declared before the window, which holds a pointer to it: members are destroyed in reverse
    // order, so the window goes first. Swapping the two would leave the window with a dangling
    // pointer during teardown.
    AppState state;
    std::unique_ptr<BrainMapWindowView> window;
    // This and the groups pointer are borrowed from the window and must not be deleted or used
    // after it is gone.
    BrainMapSettingsPanel *panel = nullptr;
    BrainMapTagGroupsSection *groups = nullptr;
};

} // namespace

// Each private slot is a test, and one with a matching _data slot runs once for each row of that
// table. Tests build their own OpenPanel, so the stored defaults are what they could pass on to
// each other, and init clears those.
class BrainMapSettingsPanelTest final : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and every data row. The static speed is stored
    // after the reset, so a window opens without an animated layout, and the generation counts
    // compared below do not move on their own.
    void init()
    {
        TestEnvironment::instance().resetDefaults().setString(BrainMapViewModel::layoutSpeedKey,
                                                              QStringLiteral("static"));
    }

    void sectionsStartFreshOnEveryShowing()
    {
        OpenPanel open;
        QStringList titles;
        for (BrainMapDisclosureGroup *section : open.panel->sections())
            titles << section->title();
        QCOMPARE(titles, (QStringList{"Filters", "Groups", "Display", "Edges", "Forces"}));
        // Matched by index with the titles above: Filters and Groups start open, the other three
        // closed.
        const QList<bool> initial{true, true, false, false, false};
        for (int k = 0; k < 5; ++k) {
            BrainMapDisclosureGroup *section = open.panel->sections().at(k);
            QCOMPARE(section->isExpanded(), initial[k]);
            QCOMPARE(section->content()->isVisible(), initial[k]);
            // The chevron stands at 90 degrees for an open section and at 0 for a closed one. It
            // is compared at once, so opening the panel must set the angle without an animation.
            QCOMPARE(section->chevronAngle(), initial[k] ? 90.0 : 0.0);
        }

        // A header press shows the content at once and turns the chevron.
        BrainMapDisclosureGroup *display = open.panel->section(QStringLiteral("Display"));
        // Display starts closed and Filters open, so these two presses turn both away from their
        // initial state. The reopening check at the end would prove nothing otherwise.
        click(display->header());
        QVERIFY(display->content()->isVisible());
        // Polled because the angle is animated, while the content's visibility is checked directly
        // after the press.
        QTRY_COMPARE(display->chevronAngle(), 90.0);
        click(open.panel->section(QStringLiteral("Filters"))->header());
        QVERIFY(!open.panel->section(QStringLiteral("Filters"))->content()->isVisible());
        QTRY_COMPARE(open.panel->section(QStringLiteral("Filters"))->chevronAngle(), 0.0);

        click(open.panel->closeButton());
        QVERIFY(!open.vm()->showSettings());
        // The view model's flag flips at once, but the card is hidden only when the closing
        // transition ends, so that is forced before looking at the card.
        open.window->finishPanelTransitions();
        QVERIFY(!open.window->settingsCard()->isVisible());
        // The transition is not finished here: the sections must be back in their initial state as
        // soon as the panel is asked to show, so the user never sees them snap.
        open.vm()->setShowSettings(true);
        for (int k = 0; k < 5; ++k) {
            QCOMPARE(open.panel->sections().at(k)->isExpanded(), initial[k]);
            QCOMPARE(open.panel->sections().at(k)->chevronAngle(), initial[k] ? 90.0 : 0.0);
        }
    }

    // The value column is what gets stored, text is how the label prints it, and maximumText is
    // the label at the slider's upper end. The two texts together pin the number of decimals and
    // the upper limit of each slider.
    void slidersFollowAndWriteTheStore_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("maximumText");
        // Sizes print without decimals, so 11.4 reads "11" while the stored value keeps its
        // fraction.
        QTest::newRow("label size") << "Label size" << BrainMapViewModel::labelFontSizeKey << 11.4 << "11" << "14";
        QTest::newRow("node size") << "Node size" << BrainMapViewModel::nodeRadiusKey << 6.0 << "6" << "18";
        // 0.555 tells rounding from cutting off: two decimals give 0.56 when rounded and 0.55 when
        // cut.
        QTest::newRow("node opacity") << "Node opacity" << BrainMapViewModel::nodeOpacityKey << 0.555 << "0.56"
                                      << "1.00";
        QTest::newRow("note edges") << "Note edge opacity" << BrainMapViewModel::sameNoteEdgeOpacityKey << 0.25
                                    << "0.25" << "1.00";
        QTest::newRow("tag edges") << "Tag edge opacity" << BrainMapViewModel::sameTagEdgeOpacityKey << 0.5 << "0.50"
                                   << "1.00";
        QTest::newRow("repulsion") << "Repulsion" << BrainMapViewModel::repulsionKey << 1234.0 << "1234" << "8000";
        QTest::newRow("spring length") << "Spring len." << BrainMapViewModel::springLengthKey << 200.0 << "200"
                                       << "400";
        // The spring strengths and gravity print three decimals, since two would show 0.012 and
        // 0.014 as the same 0.01.
        QTest::newRow("note strength") << "Note strength" << BrainMapViewModel::sameNoteSpringStrengthKey << 0.02
                                       << "0.020" << "0.080";
        QTest::newRow("tag strength") << "Tag strength" << BrainMapViewModel::sameTagSpringStrengthKey << 0.05
                                      << "0.050" << "0.100";
        QTest::newRow("gravity") << "Gravity" << BrainMapViewModel::gravityKey << 0.002 << "0.002" << "0.050";
        QTest::newRow("damping") << "Damping" << BrainMapViewModel::dampingKey << 0.8 << "0.80" << "0.98";
    }

    void slidersFollowAndWriteTheStore()
    {
        QFETCH(QString, title);
        QFETCH(QString, key);
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(QString, maximumText);
        OpenPanel open;
        // Expanded without animation, so the slider's section is open whichever one holds it.
        for (BrainMapDisclosureGroup *section : open.panel->sections())
            section->setExpanded(true, false);
        BrainMapSliderRow *row = open.panel->slider(title);
        QVERIFY(row);

        // A change made elsewhere shows at once, knob and text.
        UserDefaults::standard().setDouble(key, value);
        // A second window with its own view model, built over the same state after the write, so
        // its controls start from the stored value. It is never shown, which is enough for reading
        // a label's text and a slider's position.
        auto fresh = std::make_unique<BrainMapWindowView>(&open.state);
        fresh->viewModel()->setShowSettings(true);
        BrainMapSliderRow *freshRow = fresh->settingsPanel()->slider(title);
        QCOMPARE(freshRow->valueLabel()->text(), text);
        // The slider works in whole steps, so the expected knob place comes from the same mapping
        // the row uses, over the row's own limits.
        QCOMPARE(freshRow->slider()->value(), BrainMapSliderRow::position(value, row->minimum(), row->maximum()));

        // The user's moves write the property and its key.
        row->slider()->triggerAction(QAbstractSlider::SliderToMinimum);
        // Inside an optional the doubles are compared with ==, not with the fuzzy compare QCOMPARE
        // uses for plain doubles. The end steps must therefore map back to exactly the minimum and
        // maximum, without a rounding remainder.
        QCOMPARE(UserDefaults::standard().doubleValue(key), std::optional<double>(row->minimum()));
        row->slider()->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(UserDefaults::standard().doubleValue(key), std::optional<double>(row->maximum()));
        QCOMPARE(row->valueLabel()->text(), maximumText);
    }

    // Seeds one bad value of each kind before opening: too large, too small, not a number, text
    // under a number key, an unknown picker index and an unknown picker name.
    void storedValuesOutsideTheRangesAreClampedOnRead()
    {
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setDouble(BrainMapViewModel::repulsionKey, 20000);
        defaults.setDouble(BrainMapViewModel::dampingKey, -3);
        defaults.setDouble(BrainMapViewModel::nodeOpacityKey, std::numeric_limits<double>::quiet_NaN());
        defaults.setString(BrainMapViewModel::gravityKey, QStringLiteral("strong"));
        defaults.setInteger(BrainMapViewModel::labelModeKey, 7);
        defaults.setString(BrainMapViewModel::labelVisibilityKey, QStringLiteral("sometimes"));
        // Created after the seeding and before the window, so it holds just what opening the panel
        // writes.
        WriteLog log;
        OpenPanel open;
        BrainMapSettingsPanel *panel = open.panel;

        // The store reads each number into its slider's range.
        QCOMPARE(panel->slider("Repulsion")->valueLabel()->text(), QStringLiteral("8000"));
        // Repulsion ends at 8000, so a stored 20000 puts the knob on the last step. Damping starts
        // at 0.70, so -3 puts it on step 0.
        QCOMPARE(panel->slider("Repulsion")->slider()->value(), BrainMapSliderRow::steps);
        QCOMPARE(panel->slider("Damping")->valueLabel()->text(), QStringLiteral("0.70"));
        QCOMPARE(panel->slider("Damping")->slider()->value(), 0);
        // A number that is not one, or text, leaves the first-launch value.
        QCOMPARE(panel->slider("Node opacity")->valueLabel()->text(), QStringLiteral("1.00"));
        QCOMPARE(panel->slider("Gravity")->valueLabel()->text(), QStringLiteral("0.010"));
        // No item stands for 7, so the picker shows no selection, whereas the unknown visibility
        // name below falls back to a real item.
        QCOMPARE(panel->picker("Label shows")->currentIndex(), -1);
        QCOMPARE(panel->picker("Labels")->currentText(), QStringLiteral("Selected + Hover"));
        // Converting NaN to an integer is undefined in C++, so the mapping has to catch it before
        // the cast; it answers with the first step.
        QCOMPARE(BrainMapSliderRow::position(std::numeric_limits<double>::quiet_NaN(), 0, 1), 0);

        // The clamped numbers replace the stored ones; the rest is left as stored.
        QCOMPARE(defaults.doubleValue(BrainMapViewModel::repulsionKey), std::optional<double>(8000));
        QCOMPARE(defaults.doubleValue(BrainMapViewModel::dampingKey), std::optional<double>(0.7));
        // Looking at the log, not just the stored value, also rules out a write that puts the same
        // 7 back.
        QVERIFY(!log.keys.contains(BrainMapViewModel::labelModeKey));
    }

    void pickersTogglesAndTheLayoutRuns()
    {
        OpenPanel open({note(0, {"a", "b"}), note(1, {"a"})});
        BrainMapViewModel *vm = open.vm();
        BrainMapSettingsPanel *panel = open.panel;
        QCOMPARE(panel->picker("Layout speed")->currentText(), QStringLiteral("Static"));

        // The generation count tells whether a layout run was started, even one that has already
        // ended, which isSimulating alone would miss.
        const quint64 generation = vm->layoutGeneration();
        // choose sends activated although Static is already current, so the panel does handle a
        // pick here and must treat it as no change.
        choose(panel->picker("Layout speed"), QStringLiteral("Static"));
        QCOMPARE(vm->layoutGeneration(), generation);
        choose(panel->picker("Layout speed"), QStringLiteral("Animated"));
        QVERIFY(vm->isSimulating());
        QCOMPARE(UserDefaults::standard().stringValue(BrainMapViewModel::layoutSpeedKey),
                 std::optional<QString>(QStringLiteral("animated")));
        choose(panel->picker("Layout speed"), QStringLiteral("Static"));
        QVERIFY(!vm->isSimulating());
        // Another control never starts a run.
        const quint64 stopped = vm->layoutGeneration();
        click(panel->toggle("Same-tag edges"));
        QVERIFY(!vm->showSameTagEdges());
        QCOMPARE(UserDefaults::standard().boolValue(BrainMapViewModel::showSameTagEdgesKey),
                 std::optional<bool>(false));
        // Called directly because the Forces section is still collapsed and click refuses a hidden
        // button.
        panel->resetForces();
        QCOMPARE(vm->layoutGeneration(), stopped);
        QVERIFY(!vm->isSimulating());

        // And the store's changes come back to the controls.
        vm->setShowSameTagEdges(true);
        QVERIFY(panel->toggle("Same-tag edges")->isChecked());
        vm->setLayoutSpeed(BrainMapLayoutSpeed::fast);
        QCOMPARE(panel->picker("Layout speed")->currentText(), QStringLiteral("Fast"));

        // Hidden labels hide "Label shows" and "Label size", values kept.
        panel->section("Display")->setExpanded(true, false);
        choose(panel->picker("Label shows"), QStringLiteral("Both"));
        QCOMPARE(vm->labelMode(), 2);
        choose(panel->picker("Labels"), QStringLiteral("Hidden"));
        QVERIFY(!vm->showNodeLabels());
        QVERIFY(!panel->labelOptions()->isVisible());
        // Hiding the labels leaves the mode at 2, which is why "Both" is still selected once they
        // are shown again.
        QCOMPARE(vm->labelMode(), 2);
        choose(panel->picker("Labels"), QStringLiteral("Always"));
        QVERIFY(panel->labelOptions()->isVisible());
        QCOMPARE(panel->picker("Label shows")->currentText(), QStringLiteral("Both"));
        click(panel->toggle("Grayscale nodes"));
        QVERIFY(vm->grayscaleMode());
    }

    // Each row gives a reset button and the exact writes it must make, in order. The values are
    // the expected ones written out, not read from the view model, so a changed reset value fails
    // here.
    void resetsWriteTheirKeysInOrder_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<Writes>("writes");
        // Visibility accounts for two entries: going from hidden to focused also turns
        // showNodeLabels back on, and that write follows directly after the visibility key.
        QTest::newRow("dot display") << "Reset Dot Display"
                                     << Writes{{BrainMapViewModel::nodeRadiusKey, 4.0},
                                               {BrainMapViewModel::nodeOpacityKey, 1.0},
                                               {BrainMapViewModel::labelVisibilityKey, QStringLiteral("focused")},
                                               {BrainMapViewModel::showNodeLabelsKey, true},
                                               {BrainMapViewModel::labelModeKey, 0},
                                               {BrainMapViewModel::labelFontSizeKey, 9.0},
                                               {BrainMapViewModel::grayscaleModeKey, false},
                                               {BrainMapViewModel::sameNoteEdgeOpacityKey, 0.22},
                                               {BrainMapViewModel::sameTagEdgeOpacityKey, 0.42}};
        QTest::newRow("forces") << "Reset Forces"
                                << Writes{{BrainMapViewModel::repulsionKey, 3500.0},
                                          {BrainMapViewModel::springLengthKey, 160.0},
                                          {BrainMapViewModel::sameNoteSpringStrengthKey, 0.012},
                                          {BrainMapViewModel::sameTagSpringStrengthKey, 0.035},
                                          {BrainMapViewModel::gravityKey, 0.01},
                                          {BrainMapViewModel::dampingKey, 0.87}};
    }

    // Both groups of keys are moved for both rows, so the log also shows that one reset leaves the
    // other group's keys alone.
    void resetsWriteTheirKeysInOrder()
    {
        QFETCH(QString, button);
        QFETCH(Writes, writes);
        UserDefaults &defaults = UserDefaults::standard();
        // Everything away from the reset values, so each write shows.
        defaults.setDouble(BrainMapViewModel::nodeRadiusKey, 9);
        defaults.setDouble(BrainMapViewModel::nodeOpacityKey, 0.5);
        defaults.setString(BrainMapViewModel::labelVisibilityKey, QStringLiteral("hidden"));
        defaults.setInteger(BrainMapViewModel::labelModeKey, 2);
        defaults.setDouble(BrainMapViewModel::labelFontSizeKey, 12);
        defaults.setBool(BrainMapViewModel::grayscaleModeKey, true);
        defaults.setDouble(BrainMapViewModel::sameNoteEdgeOpacityKey, 0.9);
        defaults.setDouble(BrainMapViewModel::sameTagEdgeOpacityKey, 0.9);
        defaults.setDouble(BrainMapViewModel::repulsionKey, 7000);
        defaults.setDouble(BrainMapViewModel::springLengthKey, 300);
        defaults.setDouble(BrainMapViewModel::sameNoteSpringStrengthKey, 0.05);
        defaults.setDouble(BrainMapViewModel::sameTagSpringStrengthKey, 0.05);
        defaults.setDouble(BrainMapViewModel::gravityKey, 0.04);
        defaults.setDouble(BrainMapViewModel::dampingKey, 0.75);
        OpenPanel open({note(0, {"a"})});
        for (BrainMapDisclosureGroup *section : open.panel->sections())
            section->setExpanded(true, false);
        const quint64 generation = open.vm()->layoutGeneration();
        // The button gets its size only when the expanded section has been laid out, and click
        // aims at the centre of that rectangle.
        QTRY_VERIFY(open.panel->button(button)->height() > 0);
        // Starts after the panel is open, so neither the seeding above nor anything written on
        // opening is counted.
        WriteLog log;
        click(open.panel->button(button));
        QStringList keys;
        for (const auto &write : writes)
            keys << write.first;
        // Comparing whole lists catches a wrong order as well as a missing or extra write, and it
        // guarantees that the index used in the loop below is within the logged values.
        QCOMPARE(log.keys, keys);
        for (int k = 0; k < writes.size(); ++k)
            QCOMPARE(log.values.at(k), writes.at(k).second);
        // New force values alone must not start a layout run.
        QCOMPARE(open.vm()->layoutGeneration(), generation);
    }

    void groupsRecolourAndHighlight()
    {
        // Stands in for the user at the colour prompt: colorAnswer is the colour picked, and an
        // empty one means the prompt was cancelled. Declared first so that it outlives the window.
        RecordingUserInteraction answers;
        OpenPanel open({note(0, {"Work", "idea"}), note(1, {"work"})});
        open.state.setTagColorHexes({{QStringLiteral("idea"), QStringLiteral("#12345")}});
        BrainMapTagGroupsSection *groups = open.groups;
        // Tags that differ only in case keep separate rows. The order ignores case first, so idea
        // comes before both, and then puts Work before work.
        QCOMPARE(groups->rowNames(), (QStringList{"idea", "Work", "work"}));
        QCOMPARE(groups->hintLabel()->text(), QStringLiteral("Color \u00B7 highlight \u00B7 rename"));

        // A colour that does not read shows the automatic one and stays stored.
        QAbstractButton *ideaWell = open.inRow<QAbstractButton>("idea", "colorWell");
        const QImage idea = ideaWell->grab().toImage();
        // The pixel is sampled inside the well's swatch, and rgb() leaves opacity out of the
        // comparison.
        QCOMPARE(idea.pixelColor(9, 9).rgb(), TagColorPalette::autoColor(QStringLiteral("idea")).rgb());
        QCOMPARE(open.state.tagColorHexes().value(QStringLiteral("idea")), QStringLiteral("#12345"));

        // The pick is stored upper-case without its opacity, under the
        // lower-cased name, which both case forms share.
        answers.colorAnswer = QColor(255, 128, 0, 100);
        click(open.inRow<QAbstractButton>("Work", "colorWell"));
        // 255, 128, 0 become FF, 80, 00; the opacity of 100 must leave no trace in the text.
        QCOMPARE(open.state.tagColorHexes().value(QStringLiteral("work")), QStringLiteral("#FF8000"));
        const std::optional<QByteArray> saved = UserDefaults::standard().dataValue(QStringLiteral("tagColors.v2"));
        // Guards the dereference below, as an empty optional must not be read.
        QVERIFY(saved);
        QCOMPARE(JsonCodec::parseObject(*saved)->value(QStringLiteral("work")).toString(), QStringLiteral("#FF8000"));
        for (const QString &tag : {QStringLiteral("Work"), QStringLiteral("work")}) {
            const QImage well = open.inRow<QAbstractButton>(tag, "colorWell")->grab().toImage();
            QCOMPARE(well.pixelColor(9, 9), QColor(255, 128, 0));
        }
        // The map's nodes have to follow the pick too, for both case forms of the tag.
        for (const BrainMapNode &node : open.vm()->nodes()) {
            if (node.tagName.compare(QLatin1String("work"), Qt::CaseInsensitive) == 0)
                QCOMPARE(node.color, QColor(255, 128, 0));
        }
        // With no answer the prompt counts as cancelled, and the stored text must stay as it was,
        // even though it does not read as a colour.
        answers.colorAnswer.reset();
        click(open.inRow<QAbstractButton>("idea", "colorWell"));
        QCOMPARE(open.state.tagColorHexes().value(QStringLiteral("idea")), QStringLiteral("#12345"));

        // One highlight at a time; pressing it again clears it.
        click(open.inRow<QAbstractButton>("idea", "highlightButton"));
        // Work is pressed while idea is highlighted, so the highlight has to move without idea
        // being cleared first. The tooltips show that both rows noticed.
        click(open.inRow<QAbstractButton>("Work", "highlightButton"));
        QCOMPARE(open.vm()->highlightedTag(), std::optional<QString>(QStringLiteral("Work")));
        QCOMPARE(open.inRow<QAbstractButton>("Work", "highlightButton")->toolTip(), QStringLiteral("Remove highlight"));
        QCOMPARE(open.inRow<QAbstractButton>("idea", "highlightButton")->toolTip(), QStringLiteral("Highlight tag"));
        click(open.inRow<QAbstractButton>("Work", "highlightButton"));
        QCOMPARE(open.vm()->highlightedTag(), std::nullopt);
    }

    // The tags column is the note's full tag list after the attempt. Both ways of confirming, the
    // Save button and Return, are covered.
    void groupsRename_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("viaReturn");
        QTest::addColumn<QStringList>("tags");
        const QStringList unchanged{"idea", "Work"};
        QTest::newRow("trimmed, saved") << " Plans \n" << false << QStringList{"idea", "Plans"};
        QTest::newRow("trimmed, return") << "\tPlans " << true << QStringList{"idea", "Plans"};
        // Goes through Return because Save is disabled for a blank draft, so a press on it would
        // do nothing.
        QTest::newRow("blank, return") << "   " << true << unchanged;
        QTest::newRow("same name") << "Work " << false << unchanged;
        // A draft that differs from the tag only in case counts as no change, so the old spelling
        // stays.
        QTest::newRow("other case") << "WORK" << false << unchanged;
        QTest::newRow("refused by the store") << QString(60, QLatin1Char('x')) << true << unchanged;
    }

    void groupsRename()
    {
        QFETCH(QString, draft);
        QFETCH(bool, viaReturn);
        QFETCH(QStringList, tags);
        OpenPanel open({note(0, {"idea", "Work"})});
        BrainMapTagGroupsSection *groups = open.groups;
        click(open.inRow<QAbstractButton>("Work", "renameButton"));
        QCOMPARE(groups->renameTag(), std::optional<QString>(QStringLiteral("Work")));
        QLineEdit *field = open.inRow<QLineEdit>("Work", "renameField");
        QVERIFY(field->isVisible());
        QCOMPARE(field->text(), QStringLiteral("Work"));
        QCOMPARE(open.inRow<QAbstractButton>("Work", "renameButton")->toolTip(), QStringLiteral("Cancel rename"));

        // Emptied by a key press, as a user would, so the section learns of the edit and disables
        // Save.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QVERIFY(!open.inRow<QPushButton>("Work", "saveButton")->isEnabled());
        // Inserted as text because a typed Tab would move the focus instead of entering a
        // character. The textEdited signal below then hands the draft to the section as user
        // input.
        field->insert(draft);
        emit field->textEdited(field->text());
        QCOMPARE(open.inRow<QPushButton>("Work", "saveButton")->isEnabled(), !draft.trimmed().isEmpty());
        if (viaReturn)
            QTest::keyClick(field, Qt::Key_Return);
        else
            click(open.inRow<QPushButton>("Work", "saveButton"));

        // The editor closes in every row of the table, including the blank draft and the one the
        // store refuses; only the tags tell whether the rename took effect.
        QCOMPARE(groups->renameTag(), std::nullopt);
        QCOMPARE(open.state.notes().constFirst().tags, tags);
        // Polled because the rows may be rebuilt after the notes change. The tag list can serve as
        // the expected row order since idea sorts before both Plans and Work.
        QTRY_COMPARE(groups->rowNames(), tags);
        for (const QString &tag : tags)
            QVERIFY(!open.inRow<QLineEdit>(tag, "renameField")->isVisible());
    }

    void groupsRenameEditorMovesAndCancels()
    {
        OpenPanel open({note(0, {"idea", "Work"})});
        BrainMapTagGroupsSection *groups = open.groups;
        click(open.inRow<QAbstractButton>("Work", "renameButton"));
        QLineEdit *work = open.inRow<QLineEdit>("Work", "renameField");
        // The typed X lands at the end, giving WorkX, so the editor must open with the cursor
        // behind the name and nothing selected.
        QTest::keyClicks(work, QStringLiteral("X"));
        QCOMPARE(groups->renameDraft(), QStringLiteral("WorkX"));

        // The pencil of the open row closes it; its text stays until the next rename.
        click(open.inRow<QAbstractButton>("Work", "renameButton"));
        QCOMPARE(groups->renameTag(), std::nullopt);
        QCOMPARE(groups->renameDraft(), QStringLiteral("WorkX"));
        QVERIFY(!work->isVisible());

        // Opening another row moves the editor, starting from that name.
        click(open.inRow<QAbstractButton>("Work", "renameButton"));
        // Pressed while the Work editor is open: at most one row is edited at a time, and the
        // draft must restart from idea instead of carrying over the other row's text.
        click(open.inRow<QAbstractButton>("idea", "renameButton"));
        QCOMPARE(groups->renameTag(), std::optional<QString>(QStringLiteral("idea")));
        QCOMPARE(groups->renameDraft(), QStringLiteral("idea"));
        QVERIFY(!work->isVisible());
        QCOMPARE(open.inRow<QLineEdit>("idea", "renameField")->text(), QStringLiteral("idea"));

        click(open.inRow<QPushButton>("idea", "cancelButton"));
        QCOMPARE(groups->renameTag(), std::nullopt);
        QCOMPARE(open.state.notes().constFirst().tags, (QStringList{"idea", "Work"}));

        // Closing the panel drops the editor.
        click(open.inRow<QAbstractButton>("idea", "renameButton"));
        open.vm()->setShowSettings(false);
        open.window->finishPanelTransitions();
        open.vm()->setShowSettings(true);
        QCOMPARE(groups->renameTag(), std::nullopt);
        // The reopening transition has not been finished, so isVisible could be false merely
        // because a parent is hidden. isVisibleTo asks whether the field itself would show inside
        // the section.
        QVERIFY(!open.inRow<QLineEdit>("idea", "renameField")->isVisibleTo(groups));
    }

    // Saves pictures of the card in three states. No pixels are compared here; the polled
    // conditions make sure the layout has settled before each new arrangement is drawn.
    void panelRenders()
    {
        OpenPanel open({note(0, {"idea", "Work"}), note(1, {"Work", "plans"}), note(2, {"plans"})});
        open.vm()->setHighlight(QStringLiteral("Work"));
        click(open.inRow<QAbstractButton>("plans", "renameButton"));
        open.panel->section(QStringLiteral("Display"))->setExpanded(true, false);
        QTRY_VERIFY(open.inRow<QWidget>("plans", "saveButton")->height() > 0);
        QTRY_VERIFY(open.window->settingsCard()->height() > open.panel->sizeHint().height());
        renderToPng(open.window->settingsCard(), QStringLiteral("brain-map-settings-panel"));
        // With the rename editor and Display open, the content may be taller than the view, so a
        // second picture is taken at the bottom of the scroll range.
        open.panel->scrollArea()->verticalScrollBar()->setValue(open.panel->scrollArea()->verticalScrollBar()->maximum());
        renderToPng(open.window->settingsCard(), QStringLiteral("brain-map-settings-panel-scrolled"));
        open.panel->section(QStringLiteral("Forces"))->setExpanded(true, false);
        open.panel->section(QStringLiteral("Groups"))->setExpanded(false, false);
        open.panel->section(QStringLiteral("Filters"))->setExpanded(false, false);
        open.panel->section(QStringLiteral("Display"))->setExpanded(false, false);
        // Collapsed sections are down to their headers once laid out.
        for (const QString &title : {QStringLiteral("Filters"), QStringLiteral("Groups"), QStringLiteral("Display")}) {
            BrainMapDisclosureGroup *section = open.panel->section(title);
            // A collapsed section must give back all of its content's height, leaving exactly the
            // header's preferred height.
            QTRY_COMPARE(section->height(), section->header()->sizeHint().height());
        }
        QTRY_VERIFY(open.panel->button(QStringLiteral("Reset Forces"))->height() > 0);
        // The card shrinks to what is open.
        QTRY_VERIFY(open.window->settingsCard()->height() < BrainMapSettingsPanel::maximumHeight);
        renderToPng(open.window->settingsCard(), QStringLiteral("brain-map-settings-forces"));
    }

    // Uses a name that looks like markup, one written right to left and one of 4000 letters, each
    // of which could upset a label in its own way.
    void groupsShowHostileNamesAsPlainTextOnOneLine()
    {
        const QString markup = QStringLiteral("<b>bold</b>&amp;");
        const QString rightToLeft = QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627");
        const QString longName = QString(4000, QLatin1Char('W'));
        // Without notes there are no rows, yet the hint line must still be there.
        OpenPanel empty;
        QVERIFY(empty.groups->rowNames().isEmpty());
        QVERIFY(empty.groups->hintLabel()->isVisible());

        OpenPanel open({note(0, {markup, rightToLeft, longName})});
        // The long name can be shortened sensibly only once its label has a real width, so the
        // checks wait for that.
        QTRY_VERIFY(open.inRow<QLabel>(longName, "nameLabel")->width() > 40);
        for (const QString &tag : {markup, rightToLeft, longName}) {
            auto *label = open.inRow<QLabel>(tag, "nameLabel");
            QCOMPARE(label->textFormat(), Qt::PlainText);
            // Less than two line heights means the name was not wrapped. The next two checks keep
            // the text within the label and the label within the panel's right edge.
            QVERIFY(label->height() < 2 * label->fontMetrics().height());
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
            QVERIFY(label->mapTo(open.panel, QPoint(label->width(), 0)).x() <= open.panel->width());
        }
        // The tags and the entity must come back letter for letter, neither interpreted nor
        // escaped.
        QCOMPARE(open.inRow<QLabel>(markup, "nameLabel")->text(), markup);
        const QString shown = open.inRow<QLabel>(longName, "nameLabel")->text();
        // Character 0x2026 is the ellipsis that ends a shortened name. The full name remains the
        // row's key, as the lookup by longName shows.
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(shown.size() < 100);
    }
};

// The moc file is included below because a class with Q_OBJECT defined in a source file needs its
// generated code compiled in the same unit, after the class definition.
QUILLSTEAD_TEST_MAIN(BrainMapSettingsPanelTest)
#include "tst_BrainMapSettingsPanel.moc"
