/*
 * Drives the inspector's Text tab through its own buttons, menus and fields and checks the traffic
 * both ways. Outward, a control posts a command that a PostRecorder collects; inward, f.show()
 * hands the view an EditorSelectionSnapshot and the tests read what rows, menus and cards then
 * display. A click alone does not change the snapshot: something must answer the post, which is a
 * small observer in the size draft test and a real RichTextViewRepresentable in the end-to-end
 * test. Tests that listen to all commands start recording only after the snapshot is shown, so
 * set-up is not counted. The colour panel, bullet library and user defaults are shared objects
 * that outlive a single Fixture.
 */
#include "InspectorFormattingTestSupport.h"

#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "Models/Editor/EditorMode.h"
#include "State/Workspace/AppCommandEvents.h"
#include "Models/Editor/CustomBulletLibrary.h"
#include "Utilities/Formatting/EditorHighlightStrength.h"
#include "Utilities/Formatting/ParagraphStyleValues.h"
#include "Views/Editor/Formatting/EditorColorPanelController.h"
#include "Views/Editor/TextView/TextServices/ListContinuationHelper.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Window/Inspector/Formatting/InspectorControls.h"
#include "Views/Window/Inspector/Formatting/InspectorImageCards.h"
#include "Views/Window/Inspector/Formatting/InspectorLayoutSection.h"
#include "Views/Window/Inspector/Formatting/InspectorListStyleMenu.h"
#include "Views/Window/Inspector/Formatting/InspectorMoreSection.h"
#include "Views/Window/Inspector/Formatting/InspectorStyleSection.h"
#include "Views/Window/Inspector/Formatting/InspectorTextPage.h"
#include "Views/Window/Inspector/InspectorTabPicker.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolButton>

#include <cmath>
#include <limits>

using namespace InspectorFormattingTest;
// Lets the enum travel in a QVariant, which QTest::addColumn and QFETCH need for the tab column of
// controlPosts.
Q_DECLARE_METATYPE(InspectorTextTab)
using namespace InspectorControls;
namespace Key = EditorFormatNotifications::UserInfoKey;
namespace Names = EditorFormatNotifications;

namespace {

// Goes through the view on each call, so the text page must exist by then. A Fixture(false) has
// none until a note is selected.
InspectorStyleSection *style(Fixture &f)
{
    return f.view().textPage()->styleSection();
}

InspectorLayoutSection *layoutSection(Fixture &f)
{
    return f.view().textPage()->layoutSection();
}

// Clicks the picker as a user would instead of writing textTab, so the page switch itself is
// exercised. It relies on the picker numbering its buttons by the enum's integer values.
void chooseSubTab(Fixture &f, InspectorTextTab tab)
{
    f.view().textPage()->subTabs()->button(int(tab))->click();
}

// Finds a descendant by accessible name or object name, whichever matches first in findChildren
// order. The root itself is not searched, hidden widgets do match, and the result is null when
// nothing fits.
template <typename T>
T *named(QWidget *root, const QString &name)
{
    for (T *candidate : root->findChildren<T *>()) {
        if (candidate->accessibleName() == name || candidate->objectName() == name)
            return candidate;
    }
    return nullptr;
}

// Matches the object name or the visible text because list entries show a glyph before the name:
// "●  Large Bullet" is found as "Large Bullet". Only the menu's own actions are searched, not
// those of submenus.
QAction *menuAction(QMenu *menu, const QString &name)
{
    for (QAction *action : menu->actions()) {
        if (action->objectName() == name || action->text() == name)
            return action;
    }
    return nullptr;
}

// Visible cards of the shown text page, by title.
QStringList cardTitles(Fixture &f)
{
    return InspectorTest::visibleCardTitles(f.view());
}

// The width has a fraction on purpose of the checks: it displays as 320 px, yet a step posts
// 324.9. Each call makes a new attachment id, so a test that compares ids must read it from the
// picture it showed.
SelectedImageInfo picture()
{
    SelectedImageInfo image;
    image.attachmentID = QUuid::createUuid();
    image.width = 320.9;
    image.height = 180;
    image.originalWidth = 1024;
    image.originalHeight = 768;
    image.wrapMode = QuillNoteImageWrapMode::inlineWithText;
    return image;
}

// Acts on one control of the Text tab, by the name the table gives it.
void act(Fixture &f, const QString &control)
{
    // Only the first colon separates, so the rest may hold any text: "list:0/Large Bullet" gives
    // the kind "list" and the remainder "0/Large Bullet", which that branch splits again at the
    // slash.
    const QString kind = control.section(u':', 0, 0);
    const QString which = control.section(u':', 1);
    InspectorStyleSection *section = style(f);
    if (kind == u"button") {
        QAbstractButton *button = named<QAbstractButton>(f.view().textPage(), which);
        // A failed check returns from this helper only. The calling test runs on and then misses
        // the post it expects.
        QVERIFY2(button, qPrintable(which));
        button->click();
    } else if (kind == u"align") {
        section->alignmentButtons().at(which.toInt())->click();
    } else if (kind == u"role") {
        // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal
        // is emitted by hand. The combo's own current index stays as it was.
        emit section->roleMenu()->activated(section->roleMenu()->findText(which));
    } else if (kind == u"font") {
        emit section->fontMenu()->activated(section->fontMenu()->findText(which));
    } else if (kind == u"preset") {
        // Triggers the entry without opening the menu, so no popup has to be shown or closed.
        menuAction(section->sizeRow()->presetsButton()->menu(), which)->trigger();
    } else if (kind == u"list") {
        // The number before the slash picks the menu, 0 for bullets and 1 for numbers. The rebuild
        // comes first because the search sees only the actions the menu holds at that moment.
        InspectorListStyleMenu *menu = section->listMenu(which.section(u'/', 0, 0).toInt());
        menu->rebuildMenu();
        menuAction(menu->menu(), which.section(u'/', 1))->trigger();
    } else if (kind == u"step") {
        // "step:Title/+" or "step:Title/-" on a stepper of the shown section.
        const QString title = which.section(u'/', 0, 0);
        InspectorTextPage *page = f.view().textPage();
        const InspectorTextTab tab = f.view().state().textTab;
        // The search is limited to the section of the current sub-tab, so a row of the same title
        // elsewhere cannot be picked. The casts give the three branches one common type, which the
        // conditional operator needs.
        QWidget *shown = tab == InspectorTextTab::style    ? static_cast<QWidget *>(page->styleSection())
                         : tab == InspectorTextTab::layout ? static_cast<QWidget *>(page->layoutSection())
                                                           : static_cast<QWidget *>(page->moreSection());
        // The two stepper kinds carry different object name prefixes, so the plain one is tried
        // first and the editable one second. The casts further down then pick the class whose
        // buttons are clicked.
        QWidget *row = shown->findChild<QWidget *>(u"stepperRow:"_qs + title);
        if (!row)
            row = shown->findChild<QWidget *>(u"editableStepperRow:"_qs + title);
        QVERIFY2(row, qPrintable(title));
        // Anything that does not end in a plus counts as a step down.
        const bool up = which.endsWith(u'+');
        if (auto *stepper = qobject_cast<StepperRow *>(row))
            (up ? stepper->incrementButton() : stepper->decrementButton())->click();
        else if (auto *editable = qobject_cast<EditableStepperRow *>(row))
            (up ? editable->incrementButton() : editable->decrementButton())->click();
    } else if (kind == u"preset-line") {
        // Presets are found by their visible text, such as "1.15". If none matches, nothing is
        // clicked and the caller's count of one post fails.
        for (LineSpacingPresetButton *button : layoutSection(f)->presetButtons()) {
            if (button->text() == which)
                button->click();
        }
    } else if (kind == u"toggle") {
        named<QCheckBox>(f.view().textPage(), which)->click();
    } else {
        // A misspelt kind in the table fails here by name instead of passing as a control that
        // posts nothing.
        QFAIL(qPrintable(control));
    }
}

} // namespace

// Qt Test runs the private slots in declaration order as tests. A slot ending in _data only fills
// the table for the test of the same name, which then runs once for each row.
class InspectorFormattingTest_ : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function and again before each data row, so a row does
    // not inherit the workspace the previous one left.
    void init() { AppStateTest::resetWorkspace(); }

    void textPageIsBuiltWhenFirstShown();
    void numberFormats_data();
    void numberFormats();
    void sizeDraftCommits_data();
    void sizeDraftCommits();
    void untouchedDraftFollowsSnapshotsAndSteps();
    void valuesBeyondTheirRangesShowWithoutHarm();
    void controlPosts_data();
    void controlPosts();
    void defaultsAndSubTabsStay();
    void fontListKeepsUnknownFamilyAndIsBuiltOnce();
    void highlightStrength();
    void listMenus();
    void customBulletsAndAddCustom();
    void colorPanelServesTheLatestControl();
    void layoutRowsFromSnapshot_data();
    void layoutRowsFromSnapshot();
    void paragraphBehaviorShowsEditorStateOnly();
    void cardsForAPicture();
    void imagePosts();
    void replaceImageOnlyWithAReadableImage();
    void endToEndWithTheEditor();
    void rendersTextTabs();
};

void InspectorFormattingTest_::textPageIsBuiltWhenFirstShown()
{
    // This fixture starts with no note selected, the one state in which the text page has not been
    // built yet.
    Fixture f(false);
    QVERIFY(f.view().findChildren<InspectorTextPage *>().isEmpty());
    // A sub-tab restored before the page exists is the one it opens on.
    f.view().state().textTab = InspectorTextTab::layout;
    // Selecting the note is what builds the page. The sub-tab was written to the state beforehand,
    // so the new page has to read it while it is being set up.
    f.inspector.state().selectNote(f.note.id);
    const QList<InspectorTextPage *> pages = f.view().findChildren<InspectorTextPage *>();
    // Searching the whole view, not just asking textPage(), would also reveal a second page built
    // by mistake.
    QCOMPARE(pages.size(), 1);
    QCOMPARE(f.view().textPage(), pages.first());
    QVERIFY(pages.first()->isVisible());
    QVERIFY(pages.first()->layoutSection()->isVisible());
    QVERIFY(!pages.first()->styleSection()->isVisible());
    // Shown as its letter, read as its word.
    QAbstractButton *bold = named<QAbstractButton>(&f.view(), u"Bold"_qs);
    QVERIFY(bold);
    QCOMPARE(bold->text(), u"B"_qs);
    for (const QString &name : {u"Italic"_qs, u"Underline"_qs, u"Strikethrough"_qs})
        QVERIFY(named<QAbstractButton>(&f.view(), name));
    QVERIFY(pages.first()->isAncestorOf(bold));
}

// The size column is the short form used in the size field, with at most one decimal; the whole
// column is the form used on stepper rows, cut to an integer and followed by the unit.
void InspectorFormattingTest_::numberFormats_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("whole");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("whole") << 16.0 << "16" << "16 pt";
    QTest::newRow("zero") << 0.0 << "0" << "0 pt";
    // One value, two rules: the size form keeps the half, while the whole form cuts 12.5 to 12 and
    // does not round it to 13.
    QTest::newRow("half") << 12.5 << "12.5" << "12 pt";
    QTest::newRow("rounded to one decimal") << 12.34 << "12.3" << "12 pt";
    QTest::newRow("fraction dropped toward zero") << 2.4 << "2.4" << "2 pt";
    QTest::newRow("negative") << -20.0 << "-20" << "-20 pt";
    // Cutting -0.5 toward zero leaves nothing, and the text must then be "0 pt" without a stray
    // minus sign.
    QTest::newRow("small negative") << -0.5 << "-0.5" << "0 pt";
    // A value this large does not fit an integer, so converting it would be undefined in C++. Both
    // forms fall back to one decimal, and the expected text is built with the same format because
    // it has hundreds of digits.
    QTest::newRow("beyond integers") << 1e300 << QString::asprintf("%.1f", 1e300) << QString::asprintf("%.1f", 1e300) + " pt";
    // Values that are not finite give a bare dash, without the unit.
    QTest::newRow("not a number") << nan << "—" << "—";
    QTest::newRow("infinite") << -inf << "—" << "—";
}

void InspectorFormattingTest_::numberFormats()
{
    QFETCH(double, value);
    QFETCH(QString, size);
    QFETCH(QString, whole);
    QCOMPARE(fontSizeString(value), size);
    // The view state has its own entry point for the same text. Both must agree, since the draft
    // held in the state is compared with the field's text in sizeDraftCommits.
    QCOMPARE(InspectorViewState::fontSizeString(value), size);
    QCOMPARE(wholeNumberString(value, u" pt"_qs), whole);
}

// A draft is reduced to its digits and full stops, read as a number and clamped to 8 through 96. A
// draft that yields no number posts nothing, and the field goes back to the size last shown, here
// 16.
void InspectorFormattingTest_::sizeDraftCommits_data()
{
    QTest::addColumn<QString>("draft");
    // Zero can serve as the marker because a committed size is never below 8.
    QTest::addColumn<double>("posted"); // 0: nothing posted
    QTest::addColumn<QString>("field");

    QTest::newRow("unit dropped") << "14 pt" << 14.0 << "14";
    // Without its comma the draft reads 125, which is above the range and becomes 96. The comma is
    // not taken as a decimal sign.
    QTest::newRow("comma dropped, then clamped") << "12,5" << 96.0 << "96";
    QTest::newRow("minus dropped, then clamped") << "-3" << 8.0 << "8";
    QTest::newRow("empty") << "" << 0.0 << "16";
    QTest::newRow("no digits") << "big" << 0.0 << "16";
    // The characters all pass the filter, but the text as a whole is not a number, so it is
    // treated like an empty draft.
    QTest::newRow("two full stops") << "1.2.3" << 0.0 << "16";
    // The post keeps the full 12.25 and only the display is shortened. The expected text comes
    // from the same format call, so the row does not assume which way the tie is rounded.
    QTest::newRow("one decimal shown") << "12.25" << 12.25 << QString::asprintf("%.1f", 12.25);
    // This and the next row are characters Unicode classes as numeric. Only the plain digits 0 to
    // 9 count, so both drafts end up empty.
    QTest::newRow("vulgar fraction") << "½" << 0.0 << "16";
    QTest::newRow("arabic-indic digit") << "٣" << 0.0 << "16";
}

// Return commits the draft; an editor stand-in reports the size back.
void InspectorFormattingTest_::sizeDraftCommits()
{
    QFETCH(QString, draft);
    QFETCH(double, posted);
    QFETCH(QString, field);

    Fixture f;
    PostRecorder recorder({Names::setFont});
    QObject editor;
    // Answers a post as an editor would: it takes the default snapshot, puts the posted size in
    // and shows it. The field's final text therefore comes from the snapshot and not from what was
    // typed. The lambda holds f by reference, so f must outlive its use.
    NotificationCenter::defaultCenter().addObserver(Names::setFont, &editor, [&f](const Notification &notification) {
        EditorSelectionSnapshot snapshot = InspectorViewState::defaultSnapshot();
        snapshot.fontSize = notification.userInfo.value(Key::fontSize).toDouble();
        f.show(snapshot);
    });
    QLineEdit *sizeField = style(f)->sizeRow()->field();
    QCOMPARE(sizeField->text(), u"16"_qs);
    sizeField->setFocus();
    // The field is emptied first, so the draft is all that gets committed. In the empty row this
    // leaves nothing to commit in place of the old 16.
    sizeField->selectAll();
    QTest::keyClick(sizeField, Qt::Key_Backspace);
    // Inserted rather than typed: test key events carry Latin-1 only.
    sizeField->insert(draft);
    QTest::keyClick(sizeField, Qt::Key_Return);

    if (posted == 0) {
        QVERIFY(recorder.posts.isEmpty());
    } else {
        QCOMPARE(recorder.posts.size(), 1);
        // The comparison is with an empty description, so a failure prints what differs. The map
        // has to hold the size and the note id and nothing more.
        QCOMPARE(describeMismatch(recorder.posts.first().userInfo,
                                  {{Key::fontSize, posted}, {Key::targetNoteID, QVariant::fromValue(f.note.id)}}),
                 QString());
    }
    QCOMPARE(sizeField->text(), field);
    // The draft kept in the state must match the field after both outcomes, or a later refresh
    // could bring the rejected text back.
    QCOMPARE(f.view().state().fontSizeDraft, field);
}

void InspectorFormattingTest_::untouchedDraftFollowsSnapshotsAndSteps()
{
    Fixture f;
    QLineEdit *sizeField = style(f)->sizeRow()->field();
    // Typed without Return: kept through a store change, replaced by the next snapshot.
    sizeField->setFocus();
    sizeField->selectAll();
    QTest::keyClicks(sizeField, u"30"_qs);
    f.view().refresh();
    QCOMPARE(sizeField->text(), u"30"_qs);
    // 17 differs from both the initial 16 and the typed 30, so seeing it proves the text came from
    // this snapshot.
    EditorSelectionSnapshot snapshot = InspectorViewState::defaultSnapshot();
    snapshot.fontSize = 17;
    f.show(snapshot);
    QCOMPARE(sizeField->text(), u"17"_qs);

    // The steppers stop at the range's ends.
    snapshot.fontSize = 96;
    f.show(snapshot);
    QVERIFY(!style(f)->sizeRow()->incrementButton()->isEnabled());
    // Jumping from one end to the other also checks that the plus button, switched off at 96,
    // comes back on.
    snapshot.fontSize = 8;
    f.show(snapshot);
    QVERIFY(!style(f)->sizeRow()->decrementButton()->isEnabled());
    QVERIFY(style(f)->sizeRow()->incrementButton()->isEnabled());
}

// Values a snapshot should never hold still show, and a stepper with no
// finite value to step from offers no step.
void InspectorFormattingTest_::valuesBeyondTheirRangesShowWithoutHarm()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Fixture f;
    EditorSelectionSnapshot snapshot = InspectorViewState::defaultSnapshot();
    // Two kinds of odd value are mixed here: those that are not finite, which show as a dash, and
    // 1e300, which is finite and shows as a number although it fits no integer.
    snapshot.fontSize = nan;
    snapshot.lineSpacing = inf;
    snapshot.headIndent = 1e300;
    snapshot.hyphenationFactor = -inf;
    snapshot.selectedImage = picture();
    snapshot.selectedImage->width = nan;
    snapshot.selectedImage->originalHeight = 1e300;
    f.show(snapshot);
    QWidget *page = f.view().textPage();
    QCOMPARE(style(f)->sizeRow()->field()->text(), u"—"_qs);
    QVERIFY(!style(f)->sizeRow()->incrementButton()->isEnabled());
    QCOMPARE(named<StepperRow>(page, u"Line"_qs)->valueText(), u"—"_qs);
    QCOMPARE(named<StepperRow>(page, u"Width"_qs)->valueText(), u"—"_qs);
    QVERIFY(!named<StepperRow>(page, u"Width"_qs)->incrementButton()->isEnabled());
    // Each side of the original size is formatted on its own, so the ordinary 1024 stays a whole
    // number beside the huge height.
    QVERIFY(InspectorTest::metadataRows(page).contains(u"Original=1024 × "_qs + QString::asprintf("%.1f", 1e300)));
    chooseSubTab(f, InspectorTextTab::layout);
    QCOMPARE(layoutSection(f)->row(u"Left"_qs)->valueText(), QString::asprintf("%.1f", 1e300) + u" pt"_qs);
    // An infinite spacing is close to no preset, so none may be marked.
    for (const LineSpacingPresetButton *button : layoutSection(f)->presetButtons())
        QVERIFY(!button->isSelected());
    chooseSubTab(f, InspectorTextTab::more);
    QCOMPARE(f.view().textPage()->moreSection()->hyphenation()->valueText(), u"—"_qs);
}

// Each row names the sub-tab, a control in the notation act() reads, the command expected and its
// payload. The note id is left out of the payload because controlPosts adds it only for the pass
// with a selection.
void InspectorFormattingTest_::controlPosts_data()
{
    QTest::addColumn<InspectorTextTab>("tab");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantMap>("userInfo");

    // Inside this function the local name hides the style() helper. That is harmless here, as the
    // table needs only the enum values.
    const auto style = InspectorTextTab::style;
    const auto layout = InspectorTextTab::layout;
    const auto more = InspectorTextTab::more;
    // Asks the section which width it shows for a stored 0, so the tab width row follows that
    // default if it changes.
    const double defaultTab = InspectorLayoutSection::shownTabWidth(0);
    const QVariantMap none;
    QTest::newRow("bold") << style << "button:Bold" << Names::bold << none;
    QTest::newRow("italic") << style << "button:Italic" << Names::italic << none;
    QTest::newRow("underline") << style << "button:Underline" << Names::underline << none;
    QTest::newRow("strikethrough") << style << "button:Strikethrough" << Names::strikethrough << none;
    QTest::newRow("align left") << style << "align:0" << Names::alignLeft << none;
    QTest::newRow("align center") << style << "align:1" << Names::alignCenter << none;
    QTest::newRow("align right") << style << "align:2" << Names::alignRight << none;
    QTest::newRow("justify") << style << "align:3" << Names::alignJustified << none;
    QTest::newRow("heading 3") << style << "role:Heading 3" << Names::setParagraphRole
                               << QVariantMap{{Key::paragraphRole, u"Heading 3"_qs}};
    QTest::newRow("body") << style << "role:Body" << Names::setParagraphRole << QVariantMap{{Key::paragraphRole, u"Body"_qs}};
    // The menu shows a readable title, but the post must carry the family name stored as the
    // entry's data.
    QTest::newRow("system font") << style << "font:SF Pro" << Names::setFont
                                 << QVariantMap{{Key::fontName, u".AppleSystemUIFont"_qs}};
    // The menu entry is text, while the payload must be a number.
    QTest::newRow("size preset 72 as a double") << style << "preset:72" << Names::setFont
                                                << QVariantMap{{Key::fontSize, 72.0}};
    // The default snapshot's size is 16 and one step is 1.
    QTest::newRow("size step") << style << "step:Size/+" << Names::setFont << QVariantMap{{Key::fontSize, 17.0}};
    // Clearing sends the key with an explicit null value. Leaving the key out would give the
    // receiver nothing to tell it which attribute to remove.
    QTest::newRow("clear highlight") << style << "button:Clear Highlight" << Names::setHighlightNSColor
                                     << QVariantMap{{Key::highlightNSColor, Names::nullValue()}};
    // Steps start from the snapshot controlPosts shows: its line spacing of 2.4 plus 1 gives 3.4,
    // with the fraction kept although the row displays whole points.
    QTest::newRow("line step") << style << "step:Line/+" << Names::setParagraphMetrics << QVariantMap{{Key::lineSpacing, 3.4}};
    QTest::newRow("after paragraph") << style << "step:After Paragraph/+" << Names::setParagraphMetrics
                                     << QVariantMap{{Key::paragraphSpacingAfter, 1.0}};
    QTest::newRow("large bullet") << style << "list:0/Large Bullet" << Names::setListStyle
                                  << QVariantMap{{Key::listStyle, u"Large Bullet"_qs}};
    QTest::newRow("roman numerals") << style << "list:1/Roman Numerals" << Names::setListStyle
                                    << QVariantMap{{Key::listStyle, u"Roman Numerals"_qs}};
    // A preset is posted as extra points, (multiple - 1) × 16: 1.15 gives 2.4, 1.0 gives 0 and 2.0
    // gives 16. The snapshot already holds 2.4 here, so this row also shows that pressing the
    // marked preset still posts.
    QTest::newRow("preset 1.15") << layout << "preset-line:1.15" << Names::setParagraphMetrics
                                 << QVariantMap{{Key::lineSpacing, 2.4}};
    QTest::newRow("preset 1.0") << layout << "preset-line:1.0" << Names::setParagraphMetrics
                                << QVariantMap{{Key::lineSpacing, 0.0}};
    QTest::newRow("preset 2.0") << layout << "preset-line:2.0" << Names::setParagraphMetrics
                                << QVariantMap{{Key::lineSpacing, 16.0}};
    QTest::newRow("layout spacing") << layout << "step:Spacing/+" << Names::setParagraphMetrics
                                    << QVariantMap{{Key::lineSpacing, 3.4}};
    QTest::newRow("before") << layout << "step:Before/+" << Names::setParagraphMetrics
                            << QVariantMap{{Key::paragraphSpacingBefore, 2.0}};
    // Indents step by 4 and may be negative: -20 goes to -24.
    QTest::newRow("first line down") << layout << "step:First Line/-" << Names::setParagraphMetrics
                                     << QVariantMap{{Key::firstLineHeadIndent, -24.0}};
    QTest::newRow("left") << layout << "step:Left/+" << Names::setParagraphMetrics << QVariantMap{{Key::headIndent, 4.0}};
    // The stored tail indent is negative but the row shows it as a positive distance. From -36 the
    // row reads 36, the step makes it 40, and the post turns the sign back to -40.
    QTest::newRow("right is negated") << layout << "step:Right/+" << Names::setParagraphMetrics
                                      << QVariantMap{{Key::tailIndent, -40.0}};
    // The snapshot's interval is 0, meaning the default. The step must add its 2 points to the
    // width on display and not to the stored 0.
    QTest::newRow("tab width from the default") << layout << "step:Tab Width/+" << Names::setParagraphMetrics
                                                << QVariantMap{{Key::defaultTabInterval, defaultTab + 2}};
    QTest::newRow("clear background") << layout << "button:Clear Paragraph Background" << Names::setParagraphBackgroundColor
                                      << QVariantMap{{Key::paragraphBackgroundColor, Names::nullValue()}};
    QTest::newRow("keep with next") << more << "toggle:Keep With Next" << Names::setParagraphMetrics
                                    << QVariantMap{{Key::keepWithNext, true}};
    QTest::newRow("keep lines together") << more << "toggle:Keep Lines Together" << Names::setParagraphMetrics
                                         << QVariantMap{{Key::keepsLinesTogether, true}};
    // The snapshot has this switched on, unlike the two toggles above, so the click must send
    // false.
    QTest::newRow("widow control off") << more << "toggle:Widow / Orphan Control" << Names::setParagraphMetrics
                                       << QVariantMap{{Key::widowControl, false}};
    // The float 0.1 widened to double is slightly more than 0.1. The sum must be posted as it is,
    // not tidied to 0.2.
    QTest::newRow("hyphenation unrounded") << more << "step:Hyphenation/+" << Names::setParagraphMetrics
                                           << QVariantMap{{Key::hyphenationFactor, double(0.1f) + 0.1}};
}

// Each control posts one command with only its own key, and the selected
// note's id as a QUuid at the moment of posting; none without a selection.
void InspectorFormattingTest_::controlPosts()
{
    QFETCH(InspectorTextTab, tab);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QVariantMap, userInfo);

    // Each pass gets its own Fixture, so the pass without a selection cannot profit from state the
    // first one left.
    for (const bool selected : {true, false}) {
        Fixture f;
        // These values are the starting points for the steps and toggles in the table. Changing
        // one here means recomputing the expected payloads there.
        EditorSelectionSnapshot snapshot = InspectorViewState::defaultSnapshot();
        snapshot.lineSpacing = 2.4;
        snapshot.tailIndent = -36;
        snapshot.firstLineHeadIndent = -20;
        snapshot.defaultTabInterval = 0;
        snapshot.widowControl = true;
        snapshot.hyphenationFactor = double(0.1f);
        f.show(snapshot);
        // The sub-tab and the deselection come before the recorder, so only what the control
        // itself posts is counted. Listening to all commands makes any extra post fail the count
        // of one.
        chooseSubTab(f, tab);
        if (!selected)
            f.inspector.state().selectNote(std::nullopt);
        PostRecorder recorder(PostRecorder::allCommands());
        act(f, control);
        QCOMPARE(recorder.posts.size(), 1);
        QCOMPARE(recorder.posts.first().name, name);
        // The id is added only when a note is selected. In the other pass the payload must match
        // without that key, not hold it with an empty value.
        QVariantMap expected = userInfo;
        if (selected)
            expected.insert(Key::targetNoteID, QVariant::fromValue(f.note.id));
        QCOMPARE(describeMismatch(recorder.posts.first().userInfo, expected), QString());
    }
}

void InspectorFormattingTest_::defaultsAndSubTabsStay()
{
    Fixture f;
    InspectorStyleSection *section = style(f);
    QCOMPARE(cardTitles(f), (QStringList{u"Paragraph"_qs, u"Spacing"_qs}));
    QCOMPARE(section->fontMenu()->currentData().toString(), u"Georgia"_qs);
    QCOMPARE(section->roleMenu()->currentText(), u"Body"_qs);
    QCOMPARE(section->sizeRow()->field()->text(), u"16"_qs);
    // The default left alignment is marked; natural marks none.
    QVERIFY(section->alignmentButtons().at(0)->isMarked());
    EditorSelectionSnapshot natural = InspectorViewState::defaultSnapshot();
    // Empty alignment flags stand for natural alignment, which is distinct from an explicit left.
    natural.alignment = Qt::Alignment();
    f.show(natural);
    for (const TileButton *button : section->alignmentButtons())
        QVERIFY(!button->isMarked());

    chooseSubTab(f, InspectorTextTab::more);
    QCOMPARE(cardTitles(f), QStringList{u"Paragraph Behavior"_qs});
    // Dropping the selection and picking the note again must not send the user back to the first
    // sub-tab, neither in the state nor in the cards on show.
    f.inspector.state().selectNote(std::nullopt);
    f.inspector.state().selectNote(f.note.id);
    QCOMPARE(f.view().state().textTab, InspectorTextTab::more);
    QCOMPARE(cardTitles(f), QStringList{u"Paragraph Behavior"_qs});
}

void InspectorFormattingTest_::fontListKeepsUnknownFamilyAndIsBuiltOnce()
{
    Fixture f;
    InspectorStyleSection *section = style(f);
    // Counts how often the font menu was filled, so the test can tell a cheap update from a
    // rebuild that gives the same result.
    QCOMPARE(section->fontListBuilds(), 1);
    EditorSelectionSnapshot snapshot = InspectorViewState::defaultSnapshot();
    // This family is already listed under its readable title, so showing it needs no new entry and
    // the count stays at 1. Neither does a change of size alone.
    snapshot.fontName = u".AppleSystemUIFont"_qs;
    f.show(snapshot);
    QCOMPARE(section->fontMenu()->currentText(), u"SF Pro"_qs);
    snapshot.fontSize = 20;
    f.show(snapshot);
    QCOMPARE(section->fontListBuilds(), 1);

    // A family the list lacks must be added so that the menu can show it as current. That is the
    // one case here in which a second build is expected.
    snapshot.fontName = u"Not Installed Family 7"_qs;
    f.show(snapshot);
    QCOMPARE(section->fontListBuilds(), 2);
    QCOMPARE(section->fontMenu()->currentData().toString(), u"Not Installed Family 7"_qs);
}

void InspectorFormattingTest_::highlightStrength()
{
    Fixture f;
    InspectorStyleSection *section = style(f);
    QCOMPARE(section->strengthMenu()->currentText(), u"Standard"_qs);
    PostRecorder recorder({Names::setHighlightNSColor});
    // With no highlight in the selection there is nothing to recolour: the choice is stored as the
    // preference and no command goes out.
    emit section->strengthMenu()->activated(2);
    QCOMPARE(UserDefaults::standard().stringValue(EditorHighlightStrengths::preferenceKey, QString()), u"Strong"_qs);
    QVERIFY(recorder.posts.isEmpty());

    EditorSelectionSnapshot snapshot = InspectorViewState::defaultSnapshot();
    // With a highlight present the strength change posts it again so it can be reapplied. The
    // colour is the snapshot's own, alpha 180 included; the payload carries no strength.
    snapshot.highlightColor = QColor(250, 230, 90, 180);
    f.show(snapshot);
    emit section->strengthMenu()->activated(0);
    QCOMPARE(UserDefaults::standard().stringValue(EditorHighlightStrengths::preferenceKey, QString()), u"Subtle"_qs);
    QCOMPARE(recorder.posts.size(), 1);
    QCOMPARE(recorder.posts.first().userInfo.value(Key::highlightNSColor).value<QColor>(), *snapshot.highlightColor);

    // A stored name that is no known strength selects nothing instead of falling back to an entry.
    // No show() or refresh() follows the write, so the menu has to pick up the change without one.
    UserDefaults::standard().setString(EditorHighlightStrengths::preferenceKey, u"Loud"_qs);
    QCOMPARE(section->strengthMenu()->currentIndex(), -1);
}

void InspectorFormattingTest_::listMenus()
{
    Fixture f;
    InspectorListStyleMenu *bullets = style(f)->listMenu(0);
    InspectorListStyleMenu *numbers = style(f)->listMenu(1);
    // Reads the check marks after a rebuild, since marks from an earlier build may belong to an
    // earlier snapshot. Object names are returned, as they lack the glyph the texts carry.
    const auto checked = [](InspectorListStyleMenu *menu) {
        menu->rebuildMenu();
        QStringList names;
        for (QAction *action : menu->menu()->actions()) {
            if (action->isChecked())
                names.append(action->objectName());
        }
        return names;
    };
    // Separators have no text, so a dash stands in for them and their position can be compared
    // too.
    const auto titles = [](InspectorListStyleMenu *menu) {
        menu->rebuildMenu();
        QStringList texts;
        for (QAction *action : menu->menu()->actions())
            texts.append(action->isSeparator() ? u"—"_qs : action->text());
        return texts;
    };

    // Fixes the order as well as the names. customBulletsAndAddCustom skips the first ten entries
    // by position, so a new built-in bullet must change that number too.
    QCOMPARE(titles(bullets),
             (QStringList{u"•  Bullet"_qs, u"●  Large Bullet"_qs, u"○  Circle"_qs, u"■  Square"_qs, u"◆  Diamond"_qs,
                          u"▸  Arrow"_qs, u"–  Dash"_qs, u"★  Star"_qs, u"✓  Checkmark"_qs, u"☐  Checkbox"_qs, u"—"_qs,
                          u"Add Custom…"_qs}));
    QCOMPARE(titles(numbers), (QStringList{u"Numbers"_qs, u"Roman Numerals"_qs, u"Lowercase Roman"_qs, u"Letters"_qs,
                                           u"Lowercase Letters"_qs}));
    QVERIFY(!bullets->isActive() && !numbers->isActive());
    QVERIFY(checked(bullets).isEmpty() && checked(numbers).isEmpty());

    EditorSelectionSnapshot snapshot = InspectorViewState::defaultSnapshot();
    // A numbering style must mark the numbers menu alone. The bullets menu reads the same snapshot
    // and has to stay inactive with nothing checked.
    snapshot.listStyle = EditorListStyle::upperRoman;
    f.show(snapshot);
    QVERIFY(numbers->isActive());
    QVERIFY(!bullets->isActive());
    QCOMPARE(checked(numbers), QStringList{u"Roman Numerals"_qs});
    QVERIFY(checked(bullets).isEmpty());
}

void InspectorFormattingTest_::customBulletsAndAddCustom()
{
    // The library is shared beyond this test, so the two bullets added here are taken out again at
    // the end; otherwise they would appear in menus built later.
    CustomBulletLibrary &library = CustomBulletLibrary::shared();
    const CustomBullet coloured{QUuid::createUuid(), u"➤"_qs, u"Pointer"_qs, 1.0, 0.0, 0.0, 1.0};
    // The last colour component is missing, which sets up the case of a bullet without a usable
    // colour.
    const CustomBullet partial{QUuid::createUuid(), u"✱"_qs, u"Spark"_qs, 0.2, 0.4, 0.6, std::nullopt};
    library.addBullet(coloured);
    library.addBullet(partial);
    Fixture f;
    InspectorListStyleMenu *bullets = style(f)->listMenu(0);
    bullets->rebuildMenu();
    QStringList tail;
    // Skips the ten built-in bullets. What remains is a separator, the custom bullets in the order
    // they were added, another separator and the entry for adding one.
    for (QAction *action : bullets->menu()->actions().mid(10))
        tail.append(action->isSeparator() ? u"—"_qs : action->text());
    QCOMPARE(tail, (QStringList{u"—"_qs, u"➤  Pointer"_qs, u"✱  Spark"_qs, u"—"_qs, u"Add Custom…"_qs}));

    PostRecorder recorder({Names::setCustomBullet, AppCommandEvents::openSettingsWindow,
                           AppCommandEvents::openBulletLibrarySettings});
    // Custom entries carry their id, written without braces, as object name, so two bullets with
    // the same title could still be told apart.
    menuAction(bullets->menu(), coloured.id.toString(QUuid::WithoutBraces))->trigger();
    menuAction(bullets->menu(), partial.id.toString(QUuid::WithoutBraces))->trigger();
    QCOMPARE(recorder.posts.size(), 2);
    QCOMPARE(describeMismatch(recorder.posts.at(0).userInfo, {{Key::customBulletCharacter, u"➤"_qs},
                                                              {Key::customBulletColor, QColor::fromRgbF(1, 0, 0, 1)},
                                                              {Key::targetNoteID, QVariant::fromValue(f.note.id)}}),
             QString());
    // Three stored components give no colour.
    QCOMPARE(describeMismatch(recorder.posts.at(1).userInfo,
                              {{Key::customBulletCharacter, u"✱"_qs}, {Key::targetNoteID, QVariant::fromValue(f.note.id)}}),
             QString());

    // Cleared so that the counts below belong to the Add Custom entry alone.
    recorder.posts.clear();
    menuAction(bullets->menu(), u"Add Custom…"_qs)->trigger();
    // The command to open the window goes out at once. The one for the bullet page follows only
    // when the event loop runs, hence the waiting comparison, and it has to arrive second.
    QCOMPARE(recorder.posts.size(), 1);
    QCOMPARE(recorder.posts.first().name, AppCommandEvents::openSettingsWindow);
    QTRY_COMPARE(recorder.posts.size(), 2);
    QCOMPARE(recorder.posts.last().name, AppCommandEvents::openBulletLibrarySettings);
    QVERIFY(recorder.posts.last().userInfo.isEmpty());
    library.removeBullet(coloured.id);
    library.removeBullet(partial.id);
}

// The panel starts on the control's colour without reporting it, and a
// later control takes it over.
void InspectorFormattingTest_::colorPanelServesTheLatestControl()
{
    Fixture f;
    EditorSelectionSnapshot snapshot = InspectorViewState::defaultSnapshot();
    snapshot.foregroundColor = QColor(10, 20, 30);
    f.show(snapshot);
    // Recording starts before the panel opens, so a start colour wrongly reported as the user's
    // choice would be caught.
    PostRecorder recorder(PostRecorder::allCommands());
    EditorColorPanelController &panel = EditorColorPanelController::shared();

    named<QAbstractButton>(f.view().textPage(), u"Text Color"_qs)->click();
    QCOMPARE(panel.panel()->currentColor(), QColor(10, 20, 30));
    QVERIFY(recorder.posts.isEmpty());
    // Called directly, as if the user had picked a colour in the panel.
    panel.colorChanged(QColor(200, 0, 0));
    QCOMPARE(recorder.posts.size(), 1);
    QCOMPARE(recorder.posts.first().name, Names::setForegroundNSColor);

    // No highlight: the highlighter starts at the system yellow.
    named<QAbstractButton>(f.view().textPage(), u"Highlight Color"_qs)->click();
    QCOMPARE(panel.panel()->currentColor(), QColor(0xFF, 0xCC, 0x00));
    panel.colorChanged(QColor(0, 200, 0));
    // Two posts and not three: the text colour control, which held the panel before, must no
    // longer receive the colour.
    QCOMPARE(recorder.posts.size(), 2);
    QCOMPARE(recorder.posts.last().name, Names::setHighlightNSColor);
    QCOMPARE(recorder.posts.last().userInfo.value(Key::highlightNSColor).value<QColor>(), QColor(0, 200, 0));

    chooseSubTab(f, InspectorTextTab::layout);
    // The handover also has to work for a control on another sub-tab.
    named<QAbstractButton>(f.view().textPage(), u"Paragraph Background Color"_qs)->click();
    panel.colorChanged(QColor(0, 0, 200));
    QCOMPARE(recorder.posts.size(), 3);
    QCOMPARE(recorder.posts.last().name, Names::setParagraphBackgroundColor);
    // The panel is shared, so it is hidden here and does not stay open over the tests that follow.
    panel.panel()->hide();
}

void InspectorFormattingTest_::layoutRowsFromSnapshot_data()
{
    QTest::addColumn<double>("lineSpacing");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("shown");

    QTest::newRow("2.4") << 2.4 << "1.15" << "2 pt";
    QTest::newRow("8.4") << 8.4 << "1.5" << "8 pt";
    QTest::newRow("8.5 is half a point off") << 8.5 << "" << "8 pt";
    QTest::newRow("0") << 0.0 << "1.0" << "0 pt";
    // A spacing outside the usual range is shown as it is and not clamped, as changing it on
    // display would hide what the text really has.
    QTest::newRow("out of range") << 55.0 << "" << "55 pt";
}

void InspectorFormattingTest_::layoutRowsFromSnapshot()
{
    QFETCH(double, lineSpacing);
    QFETCH(QString, preset);
    QFETCH(QString, shown);

    Fixture f;
    chooseSubTab(f, InspectorTextTab::layout);
    EditorSelectionSnapshot snapshot = InspectorViewState::defaultSnapshot();
    snapshot.lineSpacing = lineSpacing;
    snapshot.tailIndent = -36;
    snapshot.firstLineHeadIndent = -20;
    snapshot.defaultTabInterval = 0;
    f.show(snapshot);
    InspectorLayoutSection *section = layoutSection(f);
    // Collects all marked buttons instead of stopping at the first, so two presets marked at once
    // would fail.
    QStringList selected;
    for (const LineSpacingPresetButton *button : section->presetButtons()) {
        if (button->isSelected())
            selected.append(button->text());
    }
    QCOMPARE(selected, preset.isEmpty() ? QStringList() : QStringList{preset});
    QCOMPARE(section->row(u"Spacing"_qs)->valueText(), shown);
    // The tail indent of -36 is shown without its sign, while the first line indent below keeps
    // its own because there a negative value is a hanging indent.
    QCOMPARE(section->row(u"Right"_qs)->valueText(), u"36 pt"_qs);
    QCOMPARE(section->row(u"First Line"_qs)->valueText(), u"-20 pt"_qs);
    // A stored interval of 0 stands for the default, so the row shows the width in effect and not
    // 0.
    QCOMPARE(section->row(u"Tab Width"_qs)->valueText(), u"80 pt"_qs);
    QCOMPARE(cardTitles(f), (QStringList{u"Line Spacing"_qs, u"Paragraph Spacing"_qs, u"Indents"_qs,
                                         u"Paragraph Background"_qs}));
}

void InspectorFormattingTest_::paragraphBehaviorShowsEditorStateOnly()
{
    Fixture f;
    chooseSubTab(f, InspectorTextTab::more);
    InspectorMoreSection *section = f.view().textPage()->moreSection();
    // A click posts but shows nothing until the editor reports it.
    section->keepWithNext()->checkBox()->click();
    QVERIFY(!section->keepWithNext()->isChecked());
    EditorSelectionSnapshot snapshot = InspectorViewState::defaultSnapshot();
    snapshot.keepWithNext = true;
    // Hyphenation runs from 0 to 1 and shows one decimal, so the upper end reads "1.0". Plus is
    // off there, and minus is off at 0.
    snapshot.hyphenationFactor = 1.0;
    f.show(snapshot);
    QVERIFY(section->keepWithNext()->isChecked());
    QCOMPARE(section->hyphenation()->valueText(), u"1.0"_qs);
    QVERIFY(!section->hyphenation()->incrementButton()->isEnabled());
    snapshot.hyphenationFactor = 0;
    f.show(snapshot);
    QVERIFY(!section->hyphenation()->decrementButton()->isEnabled());
}

void InspectorFormattingTest_::cardsForAPicture()
{
    Fixture f;
    EditorSelectionSnapshot snapshot = InspectorViewState::defaultSnapshot();
    snapshot.selectedImage = picture();
    f.show(snapshot);
    // The image card is added in front of the usual cards and does not replace them.
    QCOMPARE(cardTitles(f), (QStringList{u"Image"_qs, u"Paragraph"_qs, u"Spacing"_qs}));
    QWidget *page = f.view().textPage();
    // The width of 320.9 is cut and not rounded, so it does not read 321.
    QCOMPARE(named<StepperRow>(page, u"Width"_qs)->valueText(), u"320 px"_qs);
    QStringList rows = InspectorTest::metadataRows(page);
    QVERIFY(rows.contains(u"Original=1024 × 768"_qs));

    chooseSubTab(f, InspectorTextTab::layout);
    // value(0) yields an empty string for an empty list, so a missing card fails the comparison
    // instead of running past the end.
    QCOMPARE(cardTitles(f).value(0), u"Text Wrap"_qs);
    QCOMPARE(page->findChild<QLabel *>(u"wrapExplanation"_qs)->text(),
             u"Image stays in the text flow and moves with surrounding text."_qs);
    QVERIFY(InspectorTest::metadataRows(page).contains(u"Position=0, 0"_qs));
    // Changing the wrap mode in the same snapshot must swap the explanation text. The offsets are
    // cut toward zero on both sides: 12.7 becomes 12 and -3.2 becomes -3, not -4.
    snapshot.selectedImage->wrapMode = QuillNoteImageWrapMode::behindText;
    snapshot.selectedImage->offsetX = 12.7;
    snapshot.selectedImage->offsetY = -3.2;
    f.show(snapshot);
    QCOMPARE(page->findChild<QLabel *>(u"wrapExplanation"_qs)->text(),
             u"Drag the image on the page to reposition it within the page margins."_qs);
    QVERIFY(InspectorTest::metadataRows(page).contains(u"Position=12, -3"_qs));

    // At the ends of their ranges the steppers stop.
    chooseSubTab(f, InspectorTextTab::style);
    // 2400 is the largest width and 48 the smallest height, so each row loses just the button that
    // would leave the range.
    snapshot.selectedImage->width = 2400;
    snapshot.selectedImage->height = 48;
    f.show(snapshot);
    QVERIFY(!named<StepperRow>(page, u"Width"_qs)->incrementButton()->isEnabled());
    QVERIFY(!named<StepperRow>(page, u"Height"_qs)->decrementButton()->isEnabled());

    // Without a picture the card has to disappear again, which shows that the page follows the
    // snapshot in both directions.
    snapshot.selectedImage.reset();
    f.show(snapshot);
    QCOMPARE(cardTitles(f), (QStringList{u"Paragraph"_qs, u"Spacing"_qs}));
}

void InspectorFormattingTest_::imagePosts()
{
    Fixture f;
    EditorSelectionSnapshot snapshot = InspectorViewState::defaultSnapshot();
    snapshot.selectedImage = picture();
    // Read from the snapshot because another call to picture() would return a different id.
    const QVariant id = QVariant::fromValue(snapshot.selectedImage->attachmentID);
    const QVariant target = QVariant::fromValue(f.note.id);
    f.show(snapshot);
    QWidget *page = f.view().textPage();
    PostRecorder recorder(PostRecorder::allCommands());

    // Nothing answers these posts, so each click still works from the values first shown: 320.9 +
    // 4 is 324.9 and 180 - 4 is 176.
    named<StepperRow>(page, u"Width"_qs)->incrementButton()->click();
    named<StepperRow>(page, u"Height"_qs)->decrementButton()->click();
    named<QCheckBox>(page, u"Keep Aspect Ratio"_qs)->click();
    named<QAbstractButton>(page, u"Reset Size"_qs)->click();
    named<QAbstractButton>(page, u"Remove Image"_qs)->click();
    chooseSubTab(f, InspectorTextTab::layout);
    QComboBox *wrap = named<QComboBox>(page, u"Wrap"_qs);
    emit wrap->activated(wrap->findText(u"Behind Text"_qs));

    // In click order. A size post names only the side that was stepped; the other side is not
    // computed here even while the aspect ratio is locked. Switching the sub-tab must add no
    // entry.
    const QList<Post> expected{
        {Names::setImageSize, {{Key::imageAttachmentID, id}, {Key::imageWidth, 324.9}, {Key::targetNoteID, target}}},
        {Names::setImageSize, {{Key::imageAttachmentID, id}, {Key::imageHeight, 176.0}, {Key::targetNoteID, target}}},
        {Names::setImageSize, {{Key::imageAttachmentID, id}, {Key::imageAspectLocked, false}, {Key::targetNoteID, target}}},
        {Names::resetSelectedImageSize, {{Key::imageAttachmentID, id}, {Key::targetNoteID, target}}},
        {Names::removeSelectedImage, {{Key::imageAttachmentID, id}, {Key::targetNoteID, target}}},
        {Names::setImageWrapMode,
         {{Key::imageAttachmentID, id}, {Key::imageWrapMode, u"Behind Text"_qs}, {Key::targetNoteID, target}}}};
    // The count is checked first so that the loop cannot index past the recorded posts.
    QCOMPARE(recorder.posts.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(recorder.posts.at(i).name, expected.at(i).name);
        QCOMPARE(describeMismatch(recorder.posts.at(i).userInfo, expected.at(i).userInfo), QString());
    }
}

void InspectorFormattingTest_::replaceImageOnlyWithAReadableImage()
{
    // Stands in for the file panel and alerts: openAnswer is the list of paths the panel returns,
    // and alerts collects the messages, so the test never blocks on a dialog.
    RecordingUserInteraction interaction;
    Fixture f;
    EditorSelectionSnapshot snapshot = InspectorViewState::defaultSnapshot();
    snapshot.selectedImage = picture();
    f.show(snapshot);
    PostRecorder recorder({Names::replaceSelectedImage});
    QAbstractButton *replace = named<QAbstractButton>(f.view().textPage(), u"Replace…"_qs);

    QTemporaryDir dir;
    const QString text = dir.filePath(u"notes.txt"_qs);
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    file.close();
    // Covers a file that exists but is not an image, a path that does not exist, and the files of
    // the shared test folder.
    QStringList refused{text, dir.filePath(u"missing.png"_qs)};
    const QDir hostile(QFINDTESTDATA("../../support/hostile-inputs"));
    for (const QString &name : hostile.entryList(QDir::Files))
        refused.append(hostile.filePath(name));
    // An empty answer is a cancelled panel. It must raise no alert, because the alert count is
    // later compared with the refused files alone.
    interaction.openAnswer = {};
    replace->click();
    for (const QString &path : refused) {
        interaction.openAnswer = {path};
        replace->click();
    }
    // Each read beside the main thread, and refused saying why.
    QTRY_COMPARE(interaction.alerts.size(), refused.size());
    // Checked only after all alerts have arrived. The reads finish later than the clicks, so an
    // earlier check would pass without proving anything.
    QVERIFY(recorder.posts.isEmpty());
    QVERIFY(interaction.openPanels.first().nameFilters.first().contains(u"*.png"_qs));

    // Despite the variable's name this is a JPEG. It also shows that the format is not limited to
    // the one pattern checked above.
    const QString png = dir.filePath(u"picture.jpg"_qs);
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(png, "JPG"));
    interaction.openAnswer = {png};
    replace->click();
    QTRY_COMPARE(recorder.posts.size(), 1);
    const QVariantMap &posted = recorder.posts.first().userInfo;
    QCOMPARE(posted.value(Key::imageAttachmentID).toUuid(), snapshot.selectedImage->attachmentID);
    QFile photo(png);
    QVERIFY(photo.open(QIODevice::ReadOnly));
    // The post must carry the file's own bytes. Decoding and saving again would change a JPEG's
    // data, so comparing bytes rules that out.
    QCOMPARE(posted.value(Key::replacementImageData).toByteArray(), photo.readAll());
}

// The real editor of the selected note applies what the inspector posts,
// and the inspector shows the editor's next snapshot.
void InspectorFormattingTest_::endToEndWithTheEditor()
{
    RecordingUserInteraction interaction;
    Fixture f;
    UserDefaults::standard().setString(u"settings.editor.mode"_qs, EditorModes::richText);
    QWidget window;
    new QHBoxLayout(&window);
    RichTextViewRepresentable::Inputs inputs;
    // Posts carry the selected note's id, so the editor is given the same one.
    inputs.noteID = f.note.id;
    inputs.plainFallback = u"alpha beta"_qs;
    inputs.editorMode = EditorModes::richText;
    auto *editor = new RichTextViewRepresentable(inputs, &window);
    window.layout()->addWidget(editor);
    window.show();
    QTextEdit *text = editor->textView();
    QTextCursor cursor = text->textCursor();
    // Positions 0 to 5 cover "alpha", so the bold command has a real selection to act on and the
    // first fragment is the part to inspect.
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);

    named<QAbstractButton>(f.view().textPage(), u"Bold"_qs)->click();
    QCOMPARE(text->document()->begin().begin().fragment().charFormat().fontWeight(), int(QFont::Bold));

    chooseSubTab(f, InspectorTextTab::layout);
    InspectorLayoutSection *section = layoutSection(f);
    section->row(u"Spacing"_qs)->incrementButton()->click();
    // Follows one click through the whole circle: the editor's document has the new spacing, the
    // inspector's snapshot reports it, and the row shows it. A break in either direction fails one
    // of the three checks.
    QCOMPARE(ParagraphStyleValues::lineSpacing(text->document()->begin().blockFormat()), 1.0);
    QCOMPARE(f.view().state().snapshot.lineSpacing, 1.0);
    QCOMPARE(section->row(u"Spacing"_qs)->valueText(), u"1 pt"_qs);

    named<QAbstractButton>(f.view().textPage(), u"Paragraph Background Color"_qs)->click();
    EditorColorPanelController::shared().colorChanged(QColor(0, 128, 255));
    QCOMPARE(f.view().state().snapshot.paragraphBackgroundColor, std::optional<QColor>(QColor(0, 128, 255)));
    named<QAbstractButton>(f.view().textPage(), u"Clear Paragraph Background"_qs)->click();
    // After clearing, the editor must report no colour at all, which differs from a transparent or
    // white one.
    QCOMPARE(f.view().state().snapshot.paragraphBackgroundColor, std::nullopt);
    EditorColorPanelController::shared().panel()->hide();

    // A bullet chosen in the Lists card for a new, empty last line starts the list there.
    cursor.movePosition(QTextCursor::End);
    text->setTextCursor(cursor);
    // Return makes a new empty paragraph, so the bullet cannot land on the text already there.
    QTest::keyClick(text, Qt::Key_Return);
    chooseSubTab(f, InspectorTextTab::style);
    InspectorListStyleMenu *bullets = style(f)->listMenu(0);
    // Unlike act(), this opens the real popup and waits for it, so the entry is chosen while the
    // menu is showing.
    named<QAbstractButton>(bullets, u"Bullet List Styles"_qs)->click();
    QTRY_VERIFY(bullets->menu()->isVisible());
    menuAction(bullets->menu(), u"Bullet"_qs)->trigger();
    bullets->menu()->close();
    // The marker is part of the paragraph's text, a bullet and a space, and not a list object of
    // QTextDocument.
    QCOMPARE(text->document()->lastBlock().text(), u"\u2022 "_qs);
    const QTextBlockFormat listed = ListContinuationHelper::listParagraphStyle(EditorListStyle::disc, 0);
    // Guards the next comparison: if the list style had no margin, an unindented line would pass
    // as well.
    QVERIFY(listed.leftMargin() > 0);
    QCOMPARE(text->document()->lastBlock().blockFormat().leftMargin(), listed.leftMargin());
}

void InspectorFormattingTest_::rendersTextTabs()
{
    Fixture f;
    f.view().resize(320, 1100);
    // Fills the optional values, so that the image, list, highlight and background parts are drawn
    // and not only their empty states.
    EditorSelectionSnapshot snapshot = InspectorViewState::defaultSnapshot();
    snapshot.selectedImage = picture();
    snapshot.listStyle = EditorListStyle::disc;
    snapshot.highlightColor = QColor(250, 220, 80);
    snapshot.lineSpacing = 8;
    snapshot.tailIndent = -12;
    snapshot.paragraphBackgroundColor = QColor(60, 120, 200);
    snapshot.keepWithNext = true;
    snapshot.hyphenationFactor = 0.3;
    f.show(snapshot);
    // Only checks that a picture is produced. How it looks is not compared with anything, so
    // layout mistakes have to be caught by the other tests or by eye.
    QVERIFY(!renderToPng(settled(f.view()), u"inspector-text-style"_qs).isEmpty());
    chooseSubTab(f, InspectorTextTab::layout);
    QVERIFY(!renderToPng(settled(f.view()), u"inspector-text-layout"_qs).isEmpty());
    chooseSubTab(f, InspectorTextTab::more);
    QVERIFY(!renderToPng(settled(f.view()), u"inspector-text-more"_qs).isEmpty());
}

// The include of the .moc file after this is needed because the Q_OBJECT class is defined in a
// .cpp file and not in a header.
QUILLSTEAD_TEST_MAIN(InspectorFormattingTest_)
#include "tst_InspectorFormatting.moc"
