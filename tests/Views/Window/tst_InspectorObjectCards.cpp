/*
 * Tests the inspector's chart cards and Shape tab by feeding them hand-built selection snapshots
 * and reading the widgets back. Helpers build a chart or shape selection, a Fixture shows it in
 * the inspector view, and the test then either checks the texts and button states or clicks
 * controls while a PostRecorder collects the notifications they post. Posted commands do not
 * change the snapshot by themselves, so the controls keep their shown values until a test shows
 * another one. The colour panel, shape picker and notification centre are shared across tests, so
 * panels opened by a test are hidden again before it ends.
 */
#include "InspectorFormattingTestSupport.h"

#include "support/TestEnvironment.h"

#include "Views/Editor/Formatting/EditorColorPanelController.h"
#include "Views/Editor/Objects/ShapePickerPanelController.h"
#include "Views/Window/Inspector/Formatting/InspectorChartCard.h"
#include "Views/Window/Inspector/Formatting/InspectorControls.h"
#include "Views/Window/Inspector/Formatting/InspectorShapeTab.h"

#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>

#include <limits>

using namespace InspectorFormattingTest;
using namespace InspectorControls;
namespace Key = EditorFormatNotifications::UserInfoKey;
namespace Shape = EditorShapeInspectorNotifications;
namespace ShapeKey = EditorShapeInspectorNotifications::UserInfoKey;


namespace {

// Builds a donut chart with four points that cover the awkward values. Each call makes new IDs, so
// two calls give two different charts, while a copy of one result still counts as the same chart
// with edits.
SelectedChartInfo chart()
{
    SelectedChartInfo info;
    info.chartID = QUuid::createUuid();
    info.kind = QXChartKind::donut;
    info.title = u"Sales"_qs;
    info.caption = u"By quarter"_qs;
    info.width = 300;
    info.height = 240;
    // White with an alpha of 0.001, the value at which the background well is still expected to
    // show only an outline; chartCardShowsTheSelection raises it to 0.0011 to get a filled well.
    info.backgroundColor = {1, 1, 1, 0.001};
    // One ordinary value, one too long to type out, and two that are not finite. They pair by
    // index with the labels below, so the NaN belongs to the empty label and the infinity to
    // "West".
    const double values[] = {12, 1e300, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    const char *labels[] = {"North", "South", "", "West"};
    for (int i = 0; i < 4; ++i)
        info.dataPoints.append({QUuid::createUuid(), QString::fromLatin1(labels[i]), values[i], {0.2, 0.4, 0.6 + 0.1 * i, 1}});
    return info;
}

EditorSelectionSnapshot withChart(const SelectedChartInfo &info)
{
    EditorSelectionSnapshot snapshot = InspectorViewState::defaultSnapshot();
    snapshot.selectedChart = info;
    return snapshot;
}

// Flattens each item row to one string by joining its label texts with a bar, so the first point
// of chart() reads "North|12". A card without items gives an empty list.
QStringList itemTexts(InspectorChartCard *card)
{
    QStringList texts;
    for (QWidget *row : card->itemRows()) {
        QStringList parts;
        for (QLabel *label : row->findChildren<QLabel *>())
            parts.append(label->text());
        texts.append(parts.join(u'|'));
    }
    return texts;
}

// One selected shape with neither text nor connector flags, which callers switch on as needed. The
// opacity 0.333 and rotation 359.6 are fractional so that the displayed text shows how they are
// cut to whole numbers.
EditorShapeSelectionSnapshot rectangle()
{
    EditorShapeSelectionSnapshot shapes;
    shapes.selectedCount = 1;
    shapes.commonFillColor = QColor(200, 40, 40);
    shapes.commonStrokeColor = QColor(20, 20, 20);
    shapes.commonStrokeWidth = 1.5;
    shapes.commonOpacity = 0.333;
    shapes.commonRotation = 359.6;
    return shapes;
}

// Accepts a null widget and reports it as not visible. isVisibleTo asks whether the widget would
// show if the view did, so the answer does not depend on the window being on screen.
bool visible(QWidget *widget, InspectorView &view)
{
    return widget && widget->isVisibleTo(&view);
}

} // namespace

// Qt Test runs the private slots as tests. It calls init before each one, and again before each
// data row, and it takes the rows of shapeCardsShown from the slot with the same name plus _data.
class InspectorObjectCardsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { AppStateTest::resetWorkspace(); }

    void chartCardShowsTheSelection();
    void chartPosts();
    void chartTitleCanBeTyped();
    void shapeCardsShown_data();
    void shapeCardsShown();
    void shapeValuesAndMixedRule();
    void shapePosts();
    void addShapeOpensThePickerForTheNote();
    void shapeCardsFitTheDefaultPane();
    void rendersChartAndShapes();
};

void InspectorObjectCardsTest::chartCardShowsTheSelection()
{
    Fixture f;
    const SelectedChartInfo info = chart();
    f.show(withChart(info));
    QCOMPARE(InspectorTest::visibleCardTitles(f.view()),
             (QStringList{u"Chart"_qs, u"Appearance"_qs, u"Item Colors"_qs, u"Size"_qs}));
    InspectorChartCard *card = f.view().chartCard();
    QVERIFY(InspectorTest::metadataRows(card).contains(u"Type=Donut"_qs));
    QCOMPARE(card->titleField()->text(), u"Sales"_qs);
    QCOMPARE(card->captionField()->text(), u"By quarter"_qs);
    // Non-finite and huge values show without a crash; an empty label is numbered.
    QCOMPARE(itemTexts(card), (QStringList{u"North|12"_qs, u"South|"_qs + QString::asprintf("%.1f", 1e300), u"Item 3|—"_qs,
                                           u"West|—"_qs}));
    QVERIFY(card->backgroundWell()->isOutlineOnly());
    QCOMPARE(card->widthRow()->valueText(), u"300 px"_qs);

    // Same chart ID with a barely visible background and no points: the well must lose its
    // outline-only look and the old item rows must go, which shows that the card updates in place
    // and does not keep earlier rows.
    SelectedChartInfo changed = info;
    changed.backgroundColor.alpha = 0.0011;
    changed.dataPoints.clear();
    f.show(withChart(changed));
    QVERIFY(!card->backgroundWell()->isOutlineOnly());
    QVERIFY(itemTexts(card).isEmpty());
}

// Clicks the chart controls in a fixed order and compares the recorded posts with a list in that
// same order. Adding or moving a click means changing the expected list at the same place.
void InspectorObjectCardsTest::chartPosts()
{
    Fixture f;
    const SelectedChartInfo info = chart();
    f.show(withChart(info));
    InspectorChartCard *card = f.view().chartCard();
    const QVariant chartID = QVariant::fromValue(info.chartID);
    const QVariant target = QVariant::fromValue(f.note.id);
    // Created after the chart is shown, so the list holds what the clicks below cause and nothing
    // from filling the card.
    PostRecorder recorder(PostRecorder::allCommands());

    // Nothing applies the posted sizes here, so both width clicks start from the shown 300: up
    // gives 308 and down gives 292, not 300 again. The height goes from 240 to 248.
    card->widthRow()->incrementButton()->click();
    card->widthRow()->decrementButton()->click();
    card->heightRow()->incrementButton()->click();
    // The clear button is looked up by its accessible name. If no button matched, no post would be
    // made and the size comparison below would fail.
    for (QAbstractButton *button : card->findChildren<QAbstractButton *>()) {
        if (button->accessibleName() == u"Clear Background")
            button->click();
    }
    // Opens the shared colour panel on the chart's background. The comparison uses rgb(), which
    // leaves out alpha, so the near-zero alpha of the white background does not matter.
    card->backgroundWell()->click();
    QCOMPARE(EditorColorPanelController::shared().panel()->currentColor().rgb(), QColor(Qt::white).rgb());
    // Stands in for picking a colour in the panel. The controller passes it to the well clicked
    // last, so this one becomes a background post and the next one, after the click on row 1, a
    // point colour post for "South".
    EditorColorPanelController::shared().colorChanged(QColor(1, 2, 3));
    card->itemRows().at(1)->findChild<ColorWellButton *>()->click();
    EditorColorPanelController::shared().colorChanged(QColor(9, 8, 7));
    EditorColorPanelController::shared().panel()->hide();

    const QList<QVariantMap> expected{
        {{Key::chartID, chartID}, {Key::chartWidth, 308.0}, {Key::targetNoteID, target}},
        {{Key::chartID, chartID}, {Key::chartWidth, 292.0}, {Key::targetNoteID, target}},
        {{Key::chartID, chartID}, {Key::chartHeight, 248.0}, {Key::targetNoteID, target}},
        {{Key::chartID, chartID}, {Key::chartBackgroundColor, QColor(Qt::transparent)}, {Key::targetNoteID, target}},
        {{Key::chartID, chartID}, {Key::chartBackgroundColor, QColor(1, 2, 3)}, {Key::targetNoteID, target}},
        {{Key::chartID, chartID},
         {Key::chartPointID, QVariant::fromValue(info.dataPoints.at(1).id)},
         {Key::chartPointColor, QColor(9, 8, 7)},
         {Key::targetNoteID, target}}};
    // Compared before the loop because QCOMPARE leaves the function on failure, which keeps the
    // at(i) calls below within the recorded list.
    QCOMPARE(recorder.posts.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(recorder.posts.at(i).name, EditorFormatNotifications::updateSelectedChart);
        QCOMPARE(describeMismatch(recorder.posts.at(i).userInfo, expected.at(i)), QString());
    }

    // At the ends of the range a step cannot leave it.
    SelectedChartInfo wide = info;
    // 760 is the widest and 180 the lowest size the rows allow. A further step of 8 would give 768
    // or 172, so the matching button must be disabled.
    wide.width = 760;
    wide.height = 180;
    f.show(withChart(wide));
    QVERIFY(!card->widthRow()->incrementButton()->isEnabled());
    QVERIFY(!card->heightRow()->decrementButton()->isEnabled());
}

// Each keystroke posts the whole title; the editor's trimmed echo does not
// overwrite the field being typed in, so a space can be typed at the end.
void InspectorObjectCardsTest::chartTitleCanBeTyped()
{
    Fixture f;
    SelectedChartInfo info = chart();
    f.show(withChart(info));
    QObject editor;
    // Plays the editor's part: it stores the trimmed title and shows the chart again while the key
    // press is still being handled. After "Two " it sends back "Two", which would swallow the
    // space if the focused field accepted it. Other posts only cause the stored chart to be shown
    // again.
    NotificationCenter::defaultCenter().addObserver(
        EditorFormatNotifications::updateSelectedChart, &editor, [&](const Notification &notification) {
            if (notification.userInfo.contains(Key::chartTitle))
                info.title = notification.userInfo.value(Key::chartTitle).toString().trimmed();
            f.show(withChart(info));
        });
    PostRecorder recorder({EditorFormatNotifications::updateSelectedChart});
    InspectorChartCard *card = f.view().chartCard();
    // A widget gets keyboard focus only in an active window, so the test waits for activation
    // before it relies on hasFocus.
    f.view().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.view()));
    card->titleField()->setFocus();
    QTRY_VERIFY(card->titleField()->hasFocus());
    // Selecting the old title makes the first key replace "Sales", so the posts run from "T" to
    // the full text.
    card->titleField()->selectAll();
    QTest::keyClicks(card->titleField(), u"Two words"_qs);

    QCOMPARE(card->titleField()->text(), u"Two words"_qs);
    // "Two words" has nine characters and each key makes one post. The fourth, at index 3, still
    // ends in a space, so the field posts its raw text and leaves trimming to the receiver.
    QCOMPARE(recorder.posts.size(), 9);
    QCOMPARE(recorder.posts.at(3).userInfo.value(Key::chartTitle).toString(), u"Two "_qs);
    QCOMPARE(recorder.posts.last().userInfo.value(Key::chartTitle).toString(), u"Two words"_qs);
    QVERIFY(!recorder.posts.last().userInfo.contains(Key::chartPointID));
    // Now the field and the stored title differ by one trailing space, which is the difference
    // that the focus change below must remove.
    QTest::keyClick(card->titleField(), Qt::Key_Space);
    QCOMPARE(card->titleField()->text(), u"Two words "_qs);

    // Leaving the field shows what the editor stored.
    card->captionField()->setFocus();
    QTRY_VERIFY(card->captionField()->hasFocus());
    QCOMPARE(card->titleField()->text(), u"Two words"_qs);

    // Another chart replaces the text even in a focused field.
    SelectedChartInfo other = chart();
    // chart() gave this chart its own ID, and the caption field still has focus from the step
    // above. That sets it apart from the echo of the same chart, which must leave a focused field
    // alone.
    other.caption = u"Other"_qs;
    f.show(withChart(other));
    QCOMPARE(card->captionField()->text(), u"Other"_qs);
    // Emptying the field posts the empty string.
    recorder.posts.clear();
    // With everything selected, a single Backspace empties the field. The observer above does not
    // store captions and shows the first chart again, so the check reads the post rather than the
    // field.
    card->captionField()->selectAll();
    QTest::keyClick(card->captionField(), Qt::Key_Backspace);
    QCOMPARE(recorder.posts.last().userInfo.value(Key::chartCaption).toString(), QString());
}

// Each row gives whether a note exists, the shape selection, and the card titles and metadata rows
// expected from them, both in display order. The column names must match the QFETCH names in
// shapeCardsShown.
void InspectorObjectCardsTest::shapeCardsShown_data()
{
    QTest::addColumn<bool>("note");
    QTest::addColumn<EditorShapeSelectionSnapshot>("shapes");
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<QStringList>("rows");

    EditorShapeSelectionSnapshot none;
    // A missing note outweighs the selection: even with a rectangle selected, only the plain Shape
    // card appears, without metadata.
    QTest::newRow("no note") << false << rectangle() << QStringList{u"Shape"_qs} << QStringList();
    QTest::newRow("no shape") << true << none << QStringList{u"Insert"_qs, u"Shape"_qs} << QStringList();
    QTest::newRow("one rectangle") << true << rectangle()
                                   << QStringList{u"Insert"_qs, u"Selection"_qs, u"Appearance"_qs, u"Arrange"_qs}
                                   << QStringList{u"Selected=1"_qs, u"Locked=No"_qs};
    // Text capability adds both the Shape Text card, placed before Arrange, and a metadata row.
    // That row is left out, not set to "No", when the selection has no text.
    EditorShapeSelectionSnapshot text = rectangle();
    text.hasTextCapableSelection = true;
    text.allLocked = true;
    QTest::newRow("text box") << true << text
                              << QStringList{u"Insert"_qs, u"Selection"_qs, u"Appearance"_qs, u"Shape Text"_qs, u"Arrange"_qs}
                              << QStringList{u"Selected=1"_qs, u"Locked=Yes"_qs, u"Text-enabled=Yes"_qs};
    // A count of 3 shows that the Selected row follows selectedCount. The connector flag adds a
    // card but no metadata row.
    EditorShapeSelectionSnapshot connector = rectangle();
    connector.selectedCount = 3;
    connector.hasConnectorSelection = true;
    QTest::newRow("connector") << true << connector
                               << QStringList{u"Insert"_qs, u"Selection"_qs, u"Appearance"_qs, u"Connector"_qs, u"Arrange"_qs}
                               << QStringList{u"Selected=3"_qs, u"Locked=No"_qs};
}

// Runs once per data row with a new Fixture, whose argument decides whether there is a note. The
// Shape tab is made current first because the card titles are read from what is visible in the
// view.
void InspectorObjectCardsTest::shapeCardsShown()
{
    QFETCH(bool, note);
    QFETCH(EditorShapeSelectionSnapshot, shapes);
    QFETCH(QStringList, cards);
    QFETCH(QStringList, rows);

    Fixture f(note);
    f.view().setPrimaryTab(InspectorPrimaryTab::shape);
    f.showShapes(shapes);
    QCOMPARE(InspectorTest::visibleCardTitles(f.view()), cards);
    QCOMPARE(InspectorTest::metadataRows(f.view().shapeTab()), rows);
}

void InspectorObjectCardsTest::shapeValuesAndMixedRule()
{
    Fixture f;
    f.view().setPrimaryTab(InspectorPrimaryTab::shape);
    InspectorShapeTab *tab = f.view().shapeTab();
    // Counts the visible signs of a mixed value, both the badges beside controls and the "mixed
    // values" lines. findChildren also returns hidden widgets, so visibility has to be checked for
    // each.
    const auto mixedShown = [&] {
        int count = 0;
        for (QWidget *widget : tab->findChildren<QWidget *>()) {
            if ((widget->objectName() == u"mixedValueBadge" || widget->objectName() == u"mixedValues")
                && widget->isVisibleTo(&f.view()))
                ++count;
        }
        return count;
    };

    // One shape: never mixed, even where it has no common value.
    EditorShapeSelectionSnapshot one = rectangle();
    // Text and connector cards are switched on without a common text size, text colour or
    // alignment. With one shape selected, such gaps must not count as disagreement.
    one.hasTextCapableSelection = true;
    one.hasConnectorSelection = true;
    one.commonConnectorInset = 15;
    f.showShapes(one);
    QCOMPARE(mixedShown(), 0);
    // The opacity 0.333 shows as 33% and the rotation 359.6 as 359°, so it is cut down and never
    // reads 360°. Text Size has no common value and falls back to 14 pt.
    QCOMPARE(tab->stepper(u"Stroke Width"_qs)->valueText(), u"1.5 pt"_qs);
    QCOMPARE(tab->stepper(u"Opacity"_qs)->valueText(), u"33%"_qs);
    QCOMPARE(tab->stepper(u"Rotation"_qs)->valueText(), u"359°"_qs);
    QCOMPARE(tab->stepper(u"Text Size"_qs)->valueText(), u"14 pt"_qs);
    QVERIFY(!tab->well(u"Fill"_qs)->isOutlineOnly());
    // A connector that is selected but not attached has nothing to detach, and its placement
    // buttons stay hidden.
    QVERIFY(!tab->button(u"Detach Connector"_qs)->isEnabled());
    QVERIFY(!visible(tab->placementButtons().first(), f.view()));

    // An attached connector at 15 matches no placement and is not mixed.
    one.hasAttachedConnectorSelection = true;
    f.showShapes(one);
    QVERIFY(tab->button(u"Detach Connector"_qs)->isEnabled());
    for (const ConnectorPlacementButton *button : tab->placementButtons())
        QVERIFY(!button->isSelected() && !button->isMixed());
    // 20 is the inset of the third placement button, so exactly the value that 15 missed now
    // selects it. The centre alignment marks the second of the alignment buttons.
    one.commonConnectorInset = 20;
    one.commonTextAlignment = ShapeTextAlignment::center;
    f.showShapes(one);
    QVERIFY(tab->placementButtons().at(2)->isSelected());
    QVERIFY(tab->alignmentButtons().at(1)->isMarked());

    // Two shapes disagreeing on everything.
    EditorShapeSelectionSnapshot two;
    // No common value is set, so the well shows an outline and the steppers show their fallbacks,
    // 2.0 pt and 100%. Placement buttons have a mixed state of their own, while alignment buttons
    // are simply left unmarked.
    two.selectedCount = 2;
    two.hasTextCapableSelection = true;
    two.hasConnectorSelection = true;
    two.hasAttachedConnectorSelection = true;
    f.showShapes(two);
    QVERIFY(tab->well(u"Fill"_qs)->isOutlineOnly());
    QCOMPARE(tab->stepper(u"Stroke Width"_qs)->valueText(), u"2.0 pt"_qs);
    QCOMPARE(tab->stepper(u"Opacity"_qs)->valueText(), u"100%"_qs);
    for (const ConnectorPlacementButton *button : tab->placementButtons())
        QVERIFY(button->isMixed() && !button->isSelected());
    for (const TileButton *button : tab->alignmentButtons())
        QVERIFY(!button->isMarked());
    // Badges: fill, stroke, text colour, placement; lines: four steppers,
    // alignment, placement.
    QCOMPARE(mixedShown(), 10);
}

// Checks the same fourteen posts twice, with and without a selected note. The only difference
// allowed is the target note ID, which must be absent when no note is selected.
void InspectorObjectCardsTest::shapePosts()
{
    for (const bool selected : {true, false}) {
        Fixture f;
        f.view().setPrimaryTab(InspectorPrimaryTab::shape);
        EditorShapeSelectionSnapshot two;
        two.selectedCount = 2;
        two.hasTextCapableSelection = true;
        two.hasConnectorSelection = true;
        two.hasAttachedConnectorSelection = true;
        f.showShapes(two);
        InspectorShapeTab *tab = f.view().shapeTab();
        // Deselecting comes after the shapes are shown, so the controls are already set up, and
        // before the recorder starts.
        if (!selected)
            f.inspector.state().selectNote(std::nullopt);
        PostRecorder recorder(PostRecorder::allCommands());

        // The two shapes share no fill, so the panel opens on a fallback blue of 0, 122, 255
        // instead of a colour from the selection.
        tab->well(u"Fill"_qs)->click();
        QCOMPARE(EditorColorPanelController::shared().panel()->currentColor(), QColor(0x00, 0x7A, 0xFF));
        EditorColorPanelController::shared().colorChanged(QColor(Qt::red));
        tab->well(u"Text Color"_qs)->click();
        EditorColorPanelController::shared().colorChanged(QColor(Qt::green));
        EditorColorPanelController::shared().panel()->hide();
        // With no common values, the steps start from the fallbacks: opacity 1.0 goes down to
        // 0.95, stroke width 2.0 up to 2.5, and text size 14 down to 13. Rotation posts 5.
        tab->stepper(u"Opacity"_qs)->decrementButton()->click();
        tab->stepper(u"Stroke Width"_qs)->incrementButton()->click();
        tab->stepper(u"Rotation"_qs)->incrementButton()->click();
        tab->stepper(u"Text Size"_qs)->decrementButton()->click();
        // Buttons are picked by position: the third alignment posts "right" and the fourth
        // placement posts an inset of 30.
        tab->alignmentButtons().at(2)->click();
        tab->placementButtons().at(3)->click();
        for (const QString &title : {u"Detach Connector"_qs, u"Front"_qs, u"Back"_qs, u"Lock/Unlock"_qs, u"Duplicate"_qs,
                                     u"Delete"_qs})
            tab->button(title)->click();

        // Listed in click order. The commands without a value have empty maps here, and the loop
        // below adds the note ID to every entry when a note is selected.
        const QList<Post> expected{
            {Shape::setFillColor, {{ShapeKey::color, QColor(Qt::red)}}},
            {Shape::setTextColor, {{ShapeKey::color, QColor(Qt::green)}}},
            {Shape::setOpacity, {{ShapeKey::number, 0.95}}},
            {Shape::setStrokeWidth, {{ShapeKey::number, 2.5}}},
            {Shape::setRotation, {{ShapeKey::number, 5.0}}},
            {Shape::setTextSize, {{ShapeKey::number, 13.0}}},
            {Shape::setTextAlignment, {{ShapeKey::alignment, u"right"_qs}}},
            {Shape::setConnectorPlacement, {{ShapeKey::number, 30.0}}},
            {Shape::detachConnector, {}},
            {Shape::bringToFront, {}},
            {Shape::sendToBack, {}},
            {Shape::toggleLock, {}},
            {Shape::duplicate, {}},
            {Shape::deleteShapes, {}}};
        QCOMPARE(recorder.posts.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QVariantMap userInfo = expected.at(i).userInfo;
            if (selected)
                userInfo.insert(ShapeKey::targetNoteID, QVariant::fromValue(f.note.id));
            QCOMPARE(recorder.posts.at(i).name, expected.at(i).name);
            QCOMPARE(describeMismatch(recorder.posts.at(i).userInfo, userInfo), QString());
        }
    }
}

// The picker is a shared panel, so it has to be told which note the new shape is for; the test
// checks that ID as well as that the panel is open.
void InspectorObjectCardsTest::addShapeOpensThePickerForTheNote()
{
    Fixture f;
    f.view().setPrimaryTab(InspectorPrimaryTab::shape);
    f.view().shapeTab()->button(u"Add Shape"_qs)->click();
    QCOMPARE(ShapePickerPanelController::shared().targetNoteID(), std::optional<QUuid>(f.note.id));
    QVERIFY(ShapePickerPanelController::shared().panel()->isVisible());
    ShapePickerPanelController::shared().panel()->hide();
}

// At the inspector's default width every Shape tab control is in sight.
void InspectorObjectCardsTest::shapeCardsFitTheDefaultPane()
{
    Fixture f;
    f.view().resize(288, 1000);
    f.view().setPrimaryTab(InspectorPrimaryTab::shape);
    EditorShapeSelectionSnapshot one = rectangle();
    one.hasTextCapableSelection = true;
    f.showShapes(one);
    // The button positions below are only meaningful once the resize and the newly shown cards
    // have been laid out.
    settled(f.view());
    const QString png = renderToPng(&f.view(), u"inspector-shape-default-width"_qs);
    for (const QString &title : {u"Front"_qs, u"Back"_qs, u"Lock/Unlock"_qs, u"Duplicate"_qs, u"Delete"_qs}) {
        QAbstractButton *button = f.view().shapeTab()->button(title);
        QVERIFY2(button && button->isVisibleTo(&f.view()), qPrintable(title));
        // Maps the point just past the button's right edge into view coordinates. In a view 288
        // wide, a button at x 200 with width 88 ends at 288 and passes, while one pixel more
        // fails.
        const int right = button->mapTo(&f.view(), QPoint(button->width(), 0)).x();
        QVERIFY2(right <= f.view().width(), qPrintable(title + u" ends at "_qs + QString::number(right)));
        // Being inside the pane is not enough, since a squeezed button would cut off its title.
        // The width must hold at least the text itself, without counting padding.
        QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(title), qPrintable(title));
    }
    QVERIFY(!png.isEmpty());
}

// Renders three states to images and checks only that each image was produced; it does not compare
// pixels.
void InspectorObjectCardsTest::rendersChartAndShapes()
{
    Fixture f;
    f.view().resize(320, 1000);
    f.show(withChart(chart()));
    QVERIFY(!renderToPng(settled(f.view()), u"inspector-chart"_qs).isEmpty());

    f.view().setPrimaryTab(InspectorPrimaryTab::shape);
    EditorShapeSelectionSnapshot one = rectangle();
    one.hasTextCapableSelection = true;
    // Gives the text controls real common values, so this image shows them without fallbacks or
    // mixed marks.
    one.commonTextColor = QColor(30, 30, 30);
    one.commonTextFontSize = 18;
    one.commonTextAlignment = ShapeTextAlignment::center;
    f.showShapes(one);
    QVERIFY(!renderToPng(settled(f.view()), u"inspector-shape-one"_qs).isEmpty());

    EditorShapeSelectionSnapshot two;
    two.selectedCount = 2;
    two.hasTextCapableSelection = true;
    two.hasConnectorSelection = true;
    two.hasAttachedConnectorSelection = true;
    // The shapes agree on the stroke colour alone, so the image shows one plain value among the
    // mixed ones.
    two.commonStrokeColor = QColor(20, 20, 20);
    f.showShapes(two);
    QVERIFY(!renderToPng(settled(f.view()), u"inspector-shape-two-mixed"_qs).isEmpty());
}

// The class is declared in a source file, so the moc output has to be included here for its
// Q_OBJECT code to be built.
QUILLSTEAD_TEST_MAIN(InspectorObjectCardsTest)
#include "tst_InspectorObjectCards.moc"
