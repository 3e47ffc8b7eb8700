/*
 * Drives the toolbar customization sheet and the settings pane that opens it, through their public
 * methods and through synthetic Qt events. The tests share a pattern: a store gets a known
 * configuration, a view is built on it, and the view's draft, the store and the saved user
 * defaults are compared separately. A drag goes through a begin call, any number of dropEntered
 * calls, and then a drop or endDrag; the draft can change while the drag is still under way.
 * Changes to the draft reach the store at once as a preview, while the user defaults change on
 * commit. Cancelling puts the store back to what it held when the sheet opened.
 */
#include "support/RenderChecks.h"
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "Models/Commands/MainToolbarRegistry.h"
#include "Platform/UserDefaults.h"
#include "Platform/Widgets/PopupAccessibility.h"
#include "State/Commands/MainToolbarStore.h"
#include "Views/Settings/Panes/MainToolbarSettingsView.h"
#include "Views/Settings/SettingsPane.h"
#include "Views/Window/MainToolbar/MainToolbarCustomizationView.h"
#include "Views/Window/MainToolbar/ToolbarInsertionSlot.h"
#include "Views/Window/MainToolbar/ToolbarPaletteTile.h"
#include "Views/Window/MainToolbar/ToolbarPreviewTile.h"
#include "Views/Window/MainToolbar/ToolbarRemoveDropZone.h"
#include "Views/Window/MainToolbar/ToolbarStrip.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using enum MainToolbarItemID;
using Items = QList<MainToolbarItemID>;

namespace {

// A, B, C, D of the drop examples.
const Items fourItems{newNote, print, settings, brainMap};

// Fixes the icon style to theme, so two configurations built here differ in items and display mode
// alone. The items are taken by value and moved into the result.
MainToolbarConfiguration config(Items items, MainToolbarDisplayMode mode = MainToolbarDisplayMode::iconOnly)
{
    return {std::move(items), mode, MainToolbarIconStyle::theme};
}

// Reads the user defaults directly instead of asking a store, which is how the tests tell a saved
// configuration from a previewed one. An absent key gives nullopt, so `!stored()` means that
// nothing has been saved.
std::optional<MainToolbarConfiguration> stored()
{
    const auto data = UserDefaults::standard().dataValue(MainToolbarStore::configurationKey);
    return data ? MainToolbarConfiguration::decoded(*data) : std::nullopt;
}

// One drag of the sheet, from its start to its drop on target t.
enum class Source { palette, field, defaultSet, foreign };
// The source decides which fields count: paletteItem is read for a palette drag and fieldIndex for
// a field drag. Rows with another source still fill both, with newNote and 0, to reach the later
// fields. The entered list may be empty, and dropTarget may lie past the end of the toolbar.
struct DropCase {
    Source source;
    MainToolbarItemID paletteItem = newNote;
    qsizetype fieldIndex = 0;
    QList<qsizetype> entered; // targets the pointer passes, in order
    qsizetype dropTarget = 0;
};

} // namespace

// Lets Qt Test carry a DropCase in a data column and fetch it again. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace, and before the
// first use of the type as a column.
Q_DECLARE_METATYPE(DropCase)

class MainToolbarCustomizationTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and before each row of a data-driven one, so a
    // configuration saved by one case can't decide what stored() returns in the next.
    void init() { TestEnvironment::instance().resetDefaults(); }

    // Targets count positions before the dragged item is taken out, so moving right lands one
    // lower than the target. In the first row A goes from 0 to 2: removing it leaves B, C, D, and
    // inserting at 2 - 1 = 1 gives B, A, C, D. Moving left needs no such shift: D from 3 to 1
    // gives A, D, B, C.
    void dropRules_data()
    {
        QTest::addColumn<DropCase>("drop");
        QTest::addColumn<Items>("expected");
        QTest::addColumn<bool>("accepted");
        const Items defaults = MainToolbarConfiguration::defaultItems();
        QTest::newRow("A onto tile C") << DropCase{Source::field, newNote, 0, {2}, 2} << Items{print, newNote, settings, brainMap} << true;
        QTest::newRow("D onto slot 1") << DropCase{Source::field, newNote, 3, {1}, 1} << Items{newNote, brainMap, print, settings} << true;
        QTest::newRow("own tile changes nothing") << DropCase{Source::field, newNote, 1, {1}, 1} << fourItems << true;
        QTest::newRow("B to the end") << DropCase{Source::field, newNote, 1, {4}, 4} << Items{newNote, settings, brainMap, print} << true;
        // Entering 3 already moves B, giving A, C, B, D, so B now sits at 2. Entering 4 must move
        // it from there to reach A, C, D, B. If the drag kept the starting index 1, the second
        // step would move C instead.
        QTest::newRow("B across two targets")
            << DropCase{Source::field, newNote, 1, {3, 4}, 4} << Items{newNote, settings, brainMap, print} << true;
        QTest::newRow("divider onto slot 2") << DropCase{Source::palette, divider, 0, {2}, 2}
                                             << Items{newNote, print, divider, settings, brainMap} << true;
        // Target 99 is held to the item count, 4, so the item is appended. No target is entered
        // first, so the drop also has to work without a preceding dropEntered.
        QTest::newRow("palette item past the end is held")
            << DropCase{Source::palette, toggleRuler, 0, {}, 99} << Items{newNote, print, settings, brainMap, toggleRuler} << true;
        // print is already among the four items and may appear once, so the drop is refused and
        // the draft stays as it was.
        QTest::newRow("single-use repeat") << DropCase{Source::palette, print, 0, {0}, 0} << fourItems << false;
        QTest::newRow("default set") << DropCase{Source::defaultSet, newNote, 0, {1}, 1} << defaults << true;
        QTest::newRow("foreign text") << DropCase{Source::foreign, newNote, 0, {1}, 1} << fourItems << false;
    }

    void dropRules()
    {
        QFETCH(DropCase, drop);
        QFETCH(Items, expected);
        QFETCH(bool, accepted);
        MainToolbarStore store;
        // Starts in text-only mode, which differs from the default set's mode, so the check at the
        // end can see whether a default-set drop changes the mode as well.
        store.setConfiguration(config(fourItems, MainToolbarDisplayMode::textOnly));
        MainToolbarCustomizationView view(store);
        bool own = true;
        switch (drop.source) {
        case Source::palette: view.beginPaletteDrag(drop.paletteItem); break;
        case Source::field: view.beginFieldDrag(drop.fieldIndex); break;
        case Source::defaultSet: view.beginDefaultSetDrag(); break;
        case Source::foreign: own = false; break;
        }
        for (qsizetype target : drop.entered) {
            // The target is recorded for a foreign drag too. Ownership decides whether items move,
            // not whether a target is marked.
            view.dropEntered(target, own);
            QCOMPARE(view.dropTargetIndex(), std::optional(target));
        }
        QCOMPARE(view.performDrop(drop.dropTarget, own), accepted);
        QCOMPARE(view.draft().items, expected);
        // A drop ends the drag whether it was accepted or refused. State left over from a refused
        // drop would otherwise apply to the next one.
        QVERIFY(!view.draggingAvailableID() && !view.draggingCurrentIndex() && !view.draggingDefaultSet()
                && !view.dropTargetIndex());
        // The live toolbar shows the draft; nothing is saved.
        QCOMPARE(store.configuration(), MainToolbarRegistry::validatedConfiguration(view.draft()));
        QVERIFY(!stored());
        // Dropping the default set replaces the display mode along with the items, and the picker
        // has to follow: it goes from text only to Icon Only.
        if (drop.source == Source::defaultSet)
            QCOMPARE(view.displayModePicker()->currentText(), QStringLiteral("Icon Only"));
    }

    void onlyTheSheetsOwnDragsCount()
    {
        MainToolbarStore store;
        store.setConfiguration(config(fourItems));
        MainToolbarCustomizationView view(store);
        QMimeData foreign;
        foreign.setText(QStringLiteral("current:0"));
        // No drag has begun yet, so there is no payload that this data could match.
        QVERIFY(!view.isOwnDrag(&foreign));
        const QString payload = view.beginFieldDrag(0);
        QCOMPARE(payload, QStringLiteral("current:0"));
        // The same text, without the sheet's own type, moves nothing.
        view.dropEntered(2, view.isOwnDrag(&foreign));
        QCOMPARE(view.draft().items, fourItems);
        // Here the private type is present, but its bytes differ from the payload of the running
        // drag, "current:0". Having the type is not enough; the content has to match as well.
        QMimeData mismatched;
        mismatched.setText(QStringLiteral("current:abc"));
        mismatched.setData(MainToolbarCustomizationView::privateMimeType, "current:99999999999");
        QVERIFY(!view.isOwnDrag(&mismatched));
        QMimeData own;
        own.setText(payload);
        own.setData(MainToolbarCustomizationView::privateMimeType, payload.toUtf8());
        QVERIFY(view.isOwnDrag(&own));
        // Ending the drag forgets the payload, so the very data that matched a moment ago no
        // longer counts as the sheet's own and can't move an item.
        view.endDrag();
        QVERIFY(!view.isOwnDrag(&own));
        QVERIFY(!view.performDrop(1, view.isOwnDrag(&own)));
        QCOMPARE(view.draft().items, fourItems);
    }

    void foreignTextLightsASlotButDropsNothing()
    {
        MainToolbarStore store;
        store.setConfiguration(config(fourItems));
        MainToolbarCustomizationView view(store);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Lets pending layout work finish, so that the slot has its real size before its centre is
        // computed.
        QCoreApplication::processEvents();
        ToolbarInsertionSlot *slot = view.fieldStrip()->insertionSlots().at(1);
        QMimeData text;
        text.setText(QStringLiteral("newNote"));
        const QPoint centre = slot->rect().center();
        // The events are built by hand and sent straight to the slot, so no system drag runs.
        // Entering is accepted and lights the slot although the text is not the sheet's own; the
        // refusal comes with the drop.
        QDragEnterEvent enter(centre, Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, {});
        QCoreApplication::sendEvent(slot, &enter);
        QVERIFY(enter.isAccepted());
        QVERIFY(slot->isActive());
        QDropEvent drop(QPointF(centre), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, {});
        QCoreApplication::sendEvent(slot, &drop);
        QVERIFY(!drop.isAccepted());
        QCOMPARE(view.draft().items, fourItems);
        QVERIFY(!view.dropTargetIndex());

        // Anything that is not text is not let in at all.
        QMimeData image;
        image.setData(QStringLiteral("image/png"), QByteArray("png"));
        QDragEnterEvent picture(centre, Qt::CopyAction, &image, Qt::LeftButton, {});
        QCoreApplication::sendEvent(slot, &picture);
        QVERIFY(!picture.isAccepted());
        QVERIFY(!view.dropTargetIndex());
    }

    void removeZoneTakesOnlyTheDraggedFieldItem()
    {
        MainToolbarStore store;
        store.setConfiguration(config(fourItems));
        MainToolbarCustomizationView view(store);
        // An item dragged from the palette is not on the toolbar yet, so the remove zone has
        // nothing to take out. The draft stays unchanged, and the palette drag remains active
        // after the attempt.
        view.beginPaletteDrag(toggleRuler);
        view.removeZoneDrop(true);
        QCOMPARE(view.draft().items, fourItems);
        QVERIFY(view.draggingAvailableID());

        view.beginFieldDrag(1);
        QVERIFY(view.removeZone()->isActive());
        // Entering target 3 moves print from index 1 to 2 before it reaches the remove zone. The
        // zone has to remove the item at the updated index; using 1 would take settings out
        // instead.
        view.dropEntered(3, true);
        QCOMPARE(view.draft().items, (Items{newNote, settings, print, brainMap}));
        view.removeZoneDrop(true);
        QCOMPARE(view.draft().items, (Items{newNote, settings, brainMap}));
        QVERIFY(!view.draggingCurrentIndex() && !view.dropTargetIndex());
        QVERIFY(!view.removeZone()->isActive());
    }

    // Covers a drag released over a window that handles no drop. No drop reaches the sheet then,
    // so runDrag itself has to clear the drag state before it returns.
    void dragEndingOutsideClearsTheDragState()
    {
        MainToolbarStore store;
        store.setConfiguration(config(fourItems));
        MainToolbarCustomizationView view(store);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QWidget elsewhere;
        elsewhere.resize(100, 100);
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
        // The drag runs its own loop until the button comes up, here over another window.
        QTimer::singleShot(50, &elsewhere, [&elsewhere] {
            QTest::mouseMove(&elsewhere, QPoint(50, 50));
            QTest::mouseRelease(&elsewhere, Qt::LeftButton, {}, QPoint(50, 50));
        });
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(10, 10));
        // This call blocks until the drag ends, which is why the release is scheduled beforehand
        // and the button is pressed first.
        view.runDrag(view.beginFieldDrag(2), view.fieldStrip()->tiles().at(2));
        QVERIFY(!view.draggingAvailableID() && !view.draggingCurrentIndex() && !view.draggingDefaultSet()
                && !view.dropTargetIndex());
        QVERIFY(!view.removeZone()->isActive());
        // Text dropped later from elsewhere does nothing with a stale index.
        QVERIFY(!view.performDrop(0, false));
        QCOMPARE(view.draft().items, fourItems);
    }

    void paletteAndStrips()
    {
        RecordingUserInteraction interaction;
        MainToolbarStore store;
        store.setConfiguration(config(fourItems));
        MainToolbarCustomizationView view(store);
        QCOMPARE(view.paletteTiles().size(), 33);
        QCOMPARE(view.countLabel()->text(), QStringLiteral("4 items"));
        ToolbarPaletteTile *printTile = nullptr;
        ToolbarPaletteTile *dividerTile = nullptr;
        for (ToolbarPaletteTile *tile : view.paletteTiles()) {
            if (tile->definition().id == print)
                printTile = tile;
            if (tile->definition().id == divider)
                dividerTile = tile;
        }
        // print may be used once and is already placed, so its tile is dimmed. The divider may
        // repeat and stays available, as the two clicks further down show by appending two of
        // them.
        QVERIFY(printTile->isDimmed());
        QVERIFY(!dividerTile->isDimmed());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::mouseClick(printTile, Qt::LeftButton);
        QCOMPARE(interaction.beeps, 1);
        QCOMPARE(view.draft().items, fourItems);
        QTest::mouseClick(dividerTile, Qt::LeftButton);
        QTest::mouseClick(dividerTile, Qt::LeftButton);
        QCOMPARE(view.draft().items, (Items{newNote, print, settings, brainMap, divider, divider}));
        QCOMPARE(view.countLabel()->text(), QStringLiteral("6 items"));

        // Field: a slot before each tile and the end slot.
        ToolbarStrip *field = view.fieldStrip();
        QCOMPARE(field->tiles().size(), 6);
        // Six tiles need seven slots: slot i stands before tile i, and slot 6 is the end slot.
        // Target 6 therefore means appending.
        QCOMPARE(field->insertionSlots().size(), 7);
        QVERIFY(field->insertionSlots().last()->isEndSlot());
        view.beginPaletteDrag(toggleRuler);
        view.dropEntered(6, true);
        QVERIFY(field->insertionSlots().last()->isActive());
        // Leaving a target clears its highlight but keeps the drag going. The drop further down
        // still places toggleRuler without another beginPaletteDrag.
        view.dropExited(6);
        QVERIFY(!field->insertionSlots().last()->isActive());
        // A palette item dropped on the default strip's third tile lands at index 2.
        ToolbarPreviewTile *third = view.defaultStrip()->tiles().at(2);
        QCOMPARE(third->targetIndex(), 2);
        // Tiles of the default strip serve as drop targets for the field but can't be removed, so
        // they have no remove button.
        QVERIFY(!third->removeButton());
        view.dropEntered(third->targetIndex(), true);
        QVERIFY(view.performDrop(third->targetIndex(), true));
        QCOMPARE(view.draft().items.at(2), toggleRuler);

        // Removing every item leaves the hint; the live toolbar shows the default set.
        while (!view.draft().items.isEmpty())
            view.fieldStrip()->tiles().first()->removeButton()->click();
        QVERIFY(view.fieldStrip()->emptyLabel());
        QCOMPARE(view.fieldStrip()->emptyLabel()->text(), QStringLiteral("Drop toolbar items here"));
        // An empty draft is shown as empty in the sheet, yet validation turns it into the default
        // configuration for the store. Committing therefore saves the default set and not an empty
        // toolbar.
        QCOMPARE(store.configuration(), MainToolbarConfiguration::defaultConfiguration());
        view.commit();
        QCOMPARE(stored(), MainToolbarConfiguration::defaultConfiguration());
    }

    // Without a mouse: a palette tile adds its item on Return or Space, a
    // field tile moves with Ctrl+Left and Ctrl+Right and leaves with Delete,
    // the keyboard staying with the item, into the field too; a placed item
    // says so and is no Tab stop; assistive technologies find the same
    // actions under their names, and the drag stays for the mouse.
    void itemsByKeyboardAndAccessibleActions()
    {
        // Done before an accessible interface is queried, because QAccessible caches the interface
        // it creates for an object.
        PopupAccessibility::install();
        MainToolbarStore store;
        store.setConfiguration(config(fourItems));
        MainToolbarCustomizationView view(store);
        view.show();
        // Waits for the window to be active, not merely exposed, since the checks on
        // QApplication::focusWidget() depend on an active window.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        ToolbarPaletteTile *rulerTile = nullptr;
        for (ToolbarPaletteTile *tile : view.paletteTiles()) {
            if (tile->definition().id == toggleRuler)
                rulerTile = tile;
        }
        QVERIFY(rulerTile->focusPolicy() & Qt::TabFocus);
        rulerTile->setFocus();
        QTest::keyClick(rulerTile, Qt::Key_Return);
        // The checks after key presses and accessible actions poll, so a change may arrive in a
        // later pass of the event loop.
        QTRY_COMPARE(view.draft().items, (Items{newNote, print, settings, brainMap, toggleRuler}));
        QTRY_COMPARE(QApplication::focusWidget(), view.fieldStrip()->tiles().last());
        QVERIFY(rulerTile->isDimmed());
        QCOMPARE(rulerTile->focusPolicy(), Qt::NoFocus);
        QAccessibleInterface *placed = QAccessible::queryAccessibleInterface(rulerTile);
        QCOMPARE(placed->text(QAccessible::Description), QStringLiteral("On the toolbar"));
        QVERIFY(placed->actionInterface()->actionNames().isEmpty());
        QTest::keyClick(rulerTile, Qt::Key_Space);
        // Runs the event loop once, so an addition queued by the Space key would have happened
        // before the count is compared.
        QTest::qWait(0);
        QCOMPARE(view.draft().items.size(), 5);

        ToolbarPreviewTile *second = view.fieldStrip()->tiles().at(1);
        QTRY_VERIFY(second->isVisible());
        second->setFocus();
        // print moves from 1 to 2 and focus follows it there. Delete then removes index 2, and
        // focus goes to the item that slides into that place, brainMap, so repeated keys keep
        // working without the mouse.
        QTest::keyClick(second, Qt::Key_Right, Qt::ControlModifier);
        QTRY_COMPARE(view.draft().items, (Items{newNote, settings, print, brainMap, toggleRuler}));
        QTRY_COMPARE(QApplication::focusWidget(), view.fieldStrip()->tiles().at(2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTRY_COMPARE(view.draft().items, (Items{newNote, settings, brainMap, toggleRuler}));
        QTRY_COMPARE(QApplication::focusWidget(), view.fieldStrip()->tiles().at(2));

        // The same through the accessibility interface.
        QAccessibleInterface *first = QAccessible::queryAccessibleInterface(view.fieldStrip()->tiles().at(0));
        QCOMPARE(first->text(QAccessible::Name), MainToolbarRegistry::definition(newNote)->label);
        QCOMPARE(first->role(), QAccessible::Button);
        // The first tile has no left neighbour, so Move Left is not offered at all.
        QVERIFY(!first->actionInterface()->actionNames().contains(QStringLiteral("Move Left")));
        first->actionInterface()->doAction(QStringLiteral("Move Right"));
        QTRY_COMPARE(view.draft().items, (Items{settings, newNote, brainMap, toggleRuler}));
        QAccessibleInterface *palette = QAccessible::queryAccessibleInterface(view.paletteTiles().first());
        QVERIFY(palette->actionInterface()->actionNames().contains(QStringLiteral("Add to Toolbar")));
        palette->actionInterface()->doAction(QStringLiteral("Add to Toolbar"));
        QTRY_COMPARE(view.draft().items.size(), 5);
        QCOMPARE(view.draft().items.last(), view.paletteTiles().first()->definition().id);
        QAccessibleInterface *last = QAccessible::queryAccessibleInterface(view.fieldStrip()->tiles().last());
        last->actionInterface()->doAction(QStringLiteral("Remove from Toolbar"));
        QTRY_COMPARE(view.draft().items, (Items{settings, newNote, brainMap, toggleRuler}));
        // Escape cancels, putting the opening toolbar back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!view.isVisible());
        QCOMPARE(store.configuration(), config(fourItems));
    }

    // The long rows work out as 6 * 15 + 28 = 118 and 6 * 15 + 38 = 128. The short rows pin 74 and
    // 82, which that sum can't give, as neither 74 - 28 nor 82 - 38 is a multiple of 6. Spaces,
    // the divider and the icon-only tile have constant widths.
    void previewWidths_data()
    {
        QTest::addColumn<MainToolbarItemID>("id");
        QTest::addColumn<MainToolbarDisplayMode>("mode");
        QTest::addColumn<int>("width");
        QTest::newRow("space") << fixedSpace << MainToolbarDisplayMode::textOnly << 92;
        QTest::newRow("flexible") << flexibleSpace << MainToolbarDisplayMode::iconOnly << 96;
        QTest::newRow("divider") << divider << MainToolbarDisplayMode::iconAndText << 58;
        QTest::newRow("icon only") << exportMarkdown << MainToolbarDisplayMode::iconOnly << 58;
        QTest::newRow("text, long") << exportMarkdown << MainToolbarDisplayMode::textOnly << 6 * 15 + 28;
        QTest::newRow("text, short") << print << MainToolbarDisplayMode::textOnly << 74;
        QTest::newRow("both, long") << exportMarkdown << MainToolbarDisplayMode::iconAndText << 6 * 15 + 38;
        QTest::newRow("both, short") << print << MainToolbarDisplayMode::iconAndText << 82;
    }

    void previewWidths()
    {
        QFETCH(MainToolbarItemID, id);
        QFETCH(MainToolbarDisplayMode, mode);
        QFETCH(int, width);
        QCOMPARE(ToolbarPreviewTile::previewWidth(*MainToolbarRegistry::definition(id), mode), width);
    }

    // The sheet stops adding where the store stops keeping: a full toolbar
    // says so, refuses the next item with a beep, and comes back as saved.
    void aFullToolbarStopsAtWhatTheStoreKeeps()
    {
        RecordingUserInteraction interaction;
        MainToolbarStore store;
        // Two less than the maximum plus the prepended newNote gives one less than the maximum,
        // 255 of 256. One more click fills the toolbar exactly.
        Items items(MainToolbarStore::maximumStoredItems - 2, divider);
        items.prepend(newNote);
        store.setConfiguration(config(items));
        MainToolbarCustomizationView view(store);
        ToolbarPaletteTile *dividerTile = nullptr;
        for (ToolbarPaletteTile *tile : view.paletteTiles()) {
            if (tile->definition().id == divider)
                dividerTile = tile;
        }
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::mouseClick(dividerTile, Qt::LeftButton);
        QCOMPARE(view.draft().items.size(), MainToolbarStore::maximumStoredItems);
        QVERIFY(dividerTile->isDimmed());
        QVERIFY(view.countLabel()->text().startsWith(QStringLiteral("256 items")));
        QVERIFY(view.countLabel()->text().contains(QStringLiteral("most")));
        // The click on the dimmed tile beeps; the refused drop after it adds no beep, so the total
        // stays at one.
        QTest::mouseClick(dividerTile, Qt::LeftButton);
        view.beginPaletteDrag(divider);
        QVERIFY(!view.performDrop(0, true));
        QCOMPARE(interaction.beeps, 1);
        QCOMPARE(view.draft().items.size(), MainToolbarStore::maximumStoredItems);
        view.commit();
        // A newly built store has to read the configuration from the user defaults, so this shows
        // that saving and loading keep the full count without cutting it.
        QCOMPARE(MainToolbarStore().configuration().items.size(), MainToolbarStore::maximumStoredItems);
    }

    void doneSavesAndCancelRestores()
    {
        MainToolbarStore store;
        const MainToolbarConfiguration opening = config(fourItems, MainToolbarDisplayMode::iconAndText);
        store.setConfiguration(opening);
        store.save(opening);
        {
            auto *view = new MainToolbarCustomizationView(store);
            view->setAttribute(Qt::WA_DeleteOnClose);
            QPointer<MainToolbarCustomizationView> guard(view);
            view->open();
            view->displayModePicker()->setCurrentIndex(2);
            // setCurrentIndex() doesn't emit activated(), which QComboBox reserves for a user's
            // choice, so the test emits it. Index 2 is the text-only mode.
            emit view->displayModePicker()->activated(2);
            QCOMPARE(store.configuration().displayMode, MainToolbarDisplayMode::textOnly);
            QCOMPARE(stored(), opening);
            QTest::keyClick(view, Qt::Key_Escape);
            // The sheet is deleted on close and the deletion may be deferred, so the guard is
            // polled until it turns null. The raw pointer must not be used after this.
            QTRY_VERIFY(!guard);
        }
        QCOMPARE(store.configuration(), opening);
        QCOMPARE(stored(), opening);

        // Clears the saved value, so the comparison after commit can succeed only if commit wrote
        // one.
        UserDefaults::standard().removeObject(MainToolbarStore::configurationKey);
        MainToolbarCustomizationView done(store);
        done.add(toggleRuler, 1);
        done.commit();
        const MainToolbarConfiguration saved = config({newNote, toggleRuler, print, settings, brainMap},
                                                      MainToolbarDisplayMode::iconAndText);
        QCOMPARE(store.configuration(), saved);
        QCOMPARE(stored(), saved);
        // Closing after Done does not put the opening value back.
        done.close();
        QCOMPARE(stored(), saved);
    }

    void rendersTheSheet()
    {
        MainToolbarStore store;
        store.setConfiguration(config({toggleBinder, binderQuickSettings, divider, newNote, shareExport, flexibleSpace,
                                       editorQuickSettings, flexibleSpace, fixedSpace, toggleInspector},
                                      MainToolbarDisplayMode::iconAndText));
        MainToolbarCustomizationView view(store);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.beginFieldDrag(3);
        // newNote moves from index 3 to 4, between shareExport and flexibleSpace, so the picture
        // shows a toolbar already rearranged by an unfinished drag.
        view.dropEntered(5, true);
        QCoreApplication::processEvents();
        // The sheet shows its toolbar field and its default set legibly, in
        // the middle of a drag.
        const QImage shot(renderToPng(&view, QStringLiteral("main-toolbar-sheet")));
        // Converts a child's rectangle to the sheet's coordinates, which are the ones the picture
        // is examined in.
        const auto inView = [&view](QWidget *widget) { return QRect(widget->mapTo(&view, QPoint()), widget->size()); };
        QVERIFY(RenderChecks::showsLegibleInk(shot, inView(view.fieldStrip()), 200));
        QVERIFY(RenderChecks::showsLegibleInk(shot, inView(view.defaultStrip()), 200));
        QVERIFY(RenderChecks::showsLegibleInk(shot, shot.rect(), 2000));
        view.endDrag();
    }

    void settingsPaneFollowsTheStoreAndRestores()
    {
        MainToolbarStore store;
        store.setConfiguration(config({newNote, print, divider}, MainToolbarDisplayMode::textOnly));
        MainToolbarSettingsView pane(store);
        QCOMPARE(pane.objectName(), QStringLiteral("settings-pane-Toolbar"));
        // The divider counts as an item, so the three entries give 3.
        QCOMPARE(pane.visibleItemsValue()->text(), QStringLiteral("3"));
        QCOMPARE(pane.displayModeValue()->text(), QStringLiteral("Text Only"));
        QCOMPARE(pane.customizeButton()->text(), QStringLiteral("Customize Main Toolbar..."));

        QMainWindow window;
        window.setCentralWidget(&pane);
        window.resize(760, 520);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!renderToPng(&window, QStringLiteral("main-toolbar-settings-pane")).isEmpty());

        // The sheet's live preview shows in the rows; Cancel puts them back.
        pane.customizeButton()->click();
        // Guarded because the sheet is deleted after it is rejected; the test waits for this
        // pointer to become null before it reads the rows again.
        QPointer<MainToolbarCustomizationView> sheet = pane.customizer();
        QVERIFY(sheet);
        QCOMPARE(sheet->parentWidget(), &window);
        sheet->add(settings, 0);
        sheet->setDisplayMode(MainToolbarDisplayMode::iconOnly);
        QCOMPARE(pane.visibleItemsValue()->text(), QStringLiteral("4"));
        QCOMPARE(pane.displayModeValue()->text(), QStringLiteral("Icon Only"));
        sheet->reject();
        QTRY_VERIFY(!sheet);
        QCOMPARE(pane.visibleItemsValue()->text(), QStringLiteral("3"));
        QCOMPARE(pane.displayModeValue()->text(), QStringLiteral("Text Only"));

        // Restoring saves at once, with no sheet and no commit, so the store and the user defaults
        // both hold the default set right after the click.
        pane.restoreButton()->click();
        QCOMPARE(store.configuration(), MainToolbarConfiguration::defaultConfiguration());
        QCOMPARE(stored(), MainToolbarConfiguration::defaultConfiguration());
        QCOMPARE(pane.visibleItemsValue()->text(), QStringLiteral("9"));
        QCOMPARE(pane.displayModeValue()->text(), QStringLiteral("Icon Only"));
        // Takes the pane back from the window, which owns its central widget. The window is
        // declared later and so destroyed first, and it would otherwise delete a pane that lives
        // on the stack.
        window.takeCentralWidget();
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc has to be included
// after it.
QUILLSTEAD_TEST_MAIN(MainToolbarCustomizationTest)
#include "tst_MainToolbarCustomization.moc"
