/*
 * Drives the editor pane through the notification bus and checks what each command leaves behind
 * in preferences, rings, document and stored notes. A test writes a project to disk, opens it in
 * an `AppState`, shows an `EditorPaneView` on it and posts a command; most results are read
 * straight after the post, while those that need the event loop are waited for with `QTRY_`
 * macros. The pane keeps working on the `AppState` it was given, so the project is opened before
 * the pane is built and the pane is destroyed before the state. A second plain window takes the
 * focus wherever a test has to show that a command depends on the key window.
 */
#include "support/RecordingUserInteraction.h"
#include "support/RenderChecks.h"
#include "support/TestEnvironment.h"
#include "State/AppStateTestSupport.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "State/Rings/BulletRingController.h"
#include "State/Rings/ColorRingController.h"
#include "State/Rings/ColorRingPalette.h"
#include "Models/Editor/CustomBulletLibrary.h"
#include "Views/Editor/Pane/EditorDraftController.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Editor/Pane/EditorPaneCommandHandlers.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/Pane/EditorRuler.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Editor/Rings/ColorRingOverlay.h"
#include "Views/Editor/Rings/EditorRings.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QMenu>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>

using namespace AppStateTest;

namespace {

// Preference keys are checked in `UserDefaults` directly, so a toggle is judged by the value it
// stores and not by what the pane draws.
const QString showFormattingToolbar = QStringLiteral("settings.editor.showFormattingToolbar");
const QString rulerVisible = QStringLiteral("settings.editor.rulerVisible");
const QString pageViewEnabled = QStringLiteral("settings.editor.pageViewEnabled");

// Puts the palette where the project's own data lies, replacing an earlier file. It must run after
// `makeProject` has made the project and before the pane or project switch that is to import it.
void writePalette(const QuillProjectRecord &project, const ColorRingPalette &palette)
{
    QFile file(dataDirectory(project) + QStringLiteral("/color-ring-palette.json"));
    // In a helper a failed `QVERIFY` returns from the helper alone. The test is marked failed but
    // its caller goes on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(palette.toJson());
}

// Gives `count` swatches, each 0.1 lighter than the one before, so palettes of different lengths
// compare unequal. The count is what the import tests vary: 7 needs padding, 12 and 14 do not.
ColorRingPalette greys(int count)
{
    ColorRingPalette palette;
    for (int index = 0; index < count; ++index)
        palette.swatches.append({0.1 * index, 0.1 * index, 0.1 * index, 1});
    return palette;
}

} // namespace

// The pane's share of the command bus, with the pane in one top-level window
// and another window to take the focus from it.
class tst_EditorPaneCommands : public QObject {
    Q_OBJECT

    QuillProjectRecord m_project;
    // The note as first written to disk. Typing in the pane does not change this copy, so its
    // `body` stays the text to compare with and its `id` finds the stored record.
    NoteRecord m_edited;
    std::unique_ptr<AppState> m_state;
    // Built with a raw pointer to `m_state`, so it has to go before the state is replaced or
    // reset.
    std::unique_ptr<EditorPaneView> m_pane;
    std::unique_ptr<QWidget> m_other;
    // Stands as the owner of the observers added by `observe`, so that `cleanup` can remove them
    // with one call.
    QObject m_receiver;
    // Posts seen by `observe`, oldest first. Names that were not observed leave no entry.
    QList<Notification> m_posts;

    // Makes a project whose first note is `m_edited`, followed by `others`, and selects the edited
    // note. Call it before the pane exists, since it replaces `m_state`.
    void openProject(const QList<NoteRecord> &others)
    {
        FolderRecord inbox = folder(QStringLiteral("Inbox"));
        m_edited = note(QStringLiteral("Edited"), inbox.id);
        m_edited.body = QStringLiteral("Link these words please");
        QList<NoteRecord> notes{m_edited};
        notes.append(others);
        m_project = makeProject(QStringLiteral("Novel"), NotebookSnapshot{{inbox}, notes, std::nullopt});
        m_state = std::make_unique<AppState>();
        m_state->openProject(m_project.id, false);
        m_state->selectNote(m_edited.id);
    }

    // Shows the pane as a top-level window of its own and makes it the key window, which the
    // toggle and ring commands require.
    void showPane()
    {
        m_pane = std::make_unique<EditorPaneView>(m_state.get());
        m_pane->resize(1000, 700);
        m_pane->show();
        activate(m_pane.get());
    }

    // The pane over the edited note with its ruler shown; null when the ruler
    // does not show.
    EditorRuler *showPaneWithRuler()
    {
        // Set before the pane is built, so the ruler comes up with the pane and no toggle command
        // is needed.
        UserDefaults::standard().setBool(rulerVisible, true);
        openProject({});
        showPane();
        // `qWaitFor` is used instead of `QTRY_VERIFY` because the macro returns without a value,
        // which a function returning a pointer cannot do. The ruler pointer is tested first, as it
        // is null until the ruler is made.
        const bool visible = QTest::qWaitFor([this] { return m_pane->editor()->ruler() && m_pane->editor()->ruler()->isVisible(); });
        return visible ? m_pane->editor()->ruler() : nullptr;
    }

    // Saves the edited note, opens the project again in a new store and shows
    // the note in a new pane; gives the RTF that was stored.
    QByteArray saveAndReopen()
    {
        // The save command goes through the pane, so the stored RTF comes from the live draft. The
        // notebook is then read from disk and not from `m_state`.
        NotificationCenter::defaultCenter().post(AppCommandEvents::saveDocument);
        QByteArray rtf;
        for (const NoteRecord &record : loadNotebook(m_project).notes) {
            if (record.id == m_edited.id)
                rtf = record.bodyRTF.value_or(QByteArray());
        }
        // The pane goes before the state it points to. Pointers to the old ruler, text view or
        // document that a test still holds are dangling from here on.
        m_pane.reset();
        m_state = std::make_unique<AppState>();
        m_state->openProject(m_project.id, false);
        m_state->selectNote(m_edited.id);
        showPane();
        // The lambda gives the macro's bare `return` a void function to leave, as this one returns
        // a `QByteArray`. `endsWith` is used because a test may have typed a tab in front of the
        // body.
        [&] { QTRY_VERIFY(textView() && textView()->toPlainText().endsWith(m_edited.body)); }();
        return rtf;
    }

    // Commands look at which window is active, and activation arrives through the event loop, so
    // this waits until it has happened. Posting earlier could reach the pane while the wrong
    // window is active.
    static void activate(QWidget *window)
    {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    // Null while the pane has no editor. Ask again after the pane is rebuilt instead of keeping
    // the pointer.
    QuillsteadTextView *textView() const { return m_pane->editor() ? m_pane->editor()->textView() : nullptr; }

    // Focuses the note's text and selects `length` characters from `start`.
    void select(int start, int length)
    {
        QuillsteadTextView *view = textView();
        QVERIFY(view);
        view->setFocus();
        // Both sides of the compare must have the same type, hence the cast to `QWidget *`.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
        QTextCursor cursor(view->document());
        cursor.setPosition(start);
        // The anchor stays at `start` and the caret ends at `start + length`. A length of 0 leaves
        // a bare caret and no selection, which several tests use.
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
    }

    // Collects posts of `name` from now on; earlier ones are not seen. Observing two names puts
    // both in the one list, in the order they were posted.
    void observe(const QString &name)
    {
        NotificationCenter::defaultCenter().addObserver(name, &m_receiver,
                                                        [this](const Notification &post) { m_posts.append(post); });
    }

    // Both ring accessors need a pane to have been built; it need not have been shown.
    ColorRingController *colorRing() const { return m_pane->commandHandlers()->rings()->colorRing(); }
    BulletRingController *bulletRing() const { return m_pane->commandHandlers()->rings()->bulletRing(); }

private slots:
    // Starts each test, and each data row, from a reset workspace with no recorded posts.
    void init()
    {
        resetWorkspace();
        m_posts.clear();
        m_other = std::make_unique<QWidget>();
        m_other->resize(200, 200);
        m_other->setWindowTitle(QStringLiteral("Other"));
        // Rich Text is the mode for all tests unless one sets another before it shows the pane, as
        // `linkNeedsRichText` does.
        UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
    }
    void cleanup()
    {
        // Observers go first, so that nothing posted while the widgets are torn down reaches
        // `m_posts`. The pane then goes before the state it points to.
        NotificationCenter::defaultCenter().removeObservers(&m_receiver);
        m_pane.reset();
        m_other.reset();
        m_state.reset();
    }

    // Each toggle flips its preference once, in the key window's pane only.
    void togglesActInTheKeyWindowOnly_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("key");
        // `initial` is the value the first toggle starts from. The formatting bar starts on, so
        // its first toggle stores false; the other two start off and first store true.
        QTest::addColumn<bool>("initial");
        QTest::newRow("formatting bar") << AppCommandEvents::toggleFormattingBar << showFormattingToolbar << true;
        QTest::newRow("ruler") << AppCommandEvents::toggleRuler << rulerVisible << false;
        QTest::newRow("page view") << AppCommandEvents::togglePageView << pageViewEnabled << false;
    }
    void togglesActInTheKeyWindowOnly()
    {
        QFETCH(QString, command);
        QFETCH(QString, key);
        QFETCH(bool, initial);
        openProject({});
        showPane();
        UserDefaults &defaults = UserDefaults::standard();
        NotificationCenter::defaultCenter().post(command);
        // `boolValue` gives an optional, so the compare also fails when the toggle stored nothing
        // at all.
        QCOMPARE(defaults.boolValue(key), std::optional(!initial));
        NotificationCenter::defaultCenter().post(command);
        QCOMPARE(defaults.boolValue(key), std::optional(initial));

        // The pane stays visible but is no longer in the key window, so the third post must leave
        // the value of the second one in place.
        m_other->show();
        activate(m_other.get());
        NotificationCenter::defaultCenter().post(command);
        QCOMPARE(defaults.boolValue(key), std::optional(initial));
    }

    // A pane that was never shown acts on nothing.
    void unshownPaneActsOnNothing()
    {
        openProject({});
        m_pane = std::make_unique<EditorPaneView>(m_state.get());
        // The pane exists and its handlers are built, but it has no window to act in. The key must
        // be absent from the preferences, not merely false.
        NotificationCenter::defaultCenter().post(AppCommandEvents::toggleRuler);
        NotificationCenter::defaultCenter().post(AppCommandEvents::showColorRing);
        QVERIFY(!UserDefaults::standard().contains(rulerVisible));
        QVERIFY(!colorRing()->isPresented());
    }

    // Commands act in the window the pane's reader reports: the one it lies
    // in, and the new one once the pane moves.
    void commandsFollowThePanesWindow()
    {
        openProject({});
        // Both windows live on the stack and the pane becomes a child of each in turn, so it must
        // be taken out again before they are destroyed.
        QWidget first;
        QWidget second;
        first.resize(900, 600);
        second.resize(900, 600);
        m_pane = std::make_unique<EditorPaneView>(m_state.get(), &first);
        // Having a parent is not enough: the pane reports no window until it is shown.
        QCOMPARE(m_pane->hostWindow(), nullptr);
        first.show();
        activate(&first);
        QTRY_COMPARE(m_pane->hostWindow(), &first);
        UserDefaults &defaults = UserDefaults::standard();
        NotificationCenter::defaultCenter().post(AppCommandEvents::toggleRuler);
        QCOMPARE(defaults.boolValue(rulerVisible), std::optional(true));

        second.show();
        activate(&second);
        NotificationCenter::defaultCenter().post(AppCommandEvents::toggleRuler);
        // The pane still lies in the first window while the second is active, so the value stays
        // true.
        QCOMPARE(defaults.boolValue(rulerVisible), std::optional(true));

        m_pane->setParent(&second);
        // `setParent` hides a widget, so the pane has to be shown again before it can report its
        // new window.
        m_pane->show();
        QTRY_COMPARE(m_pane->hostWindow(), &second);
        NotificationCenter::defaultCenter().post(AppCommandEvents::toggleRuler);
        // The second window was active all along. Only the pane's move makes the command act,
        // turning true to false.
        QCOMPARE(defaults.boolValue(rulerVisible), std::optional(false));
        // The windows go first; the pane is the fixture's.
        m_pane->setParent(nullptr);
    }

    // Unlike the toggles, these commands are not bound to the key window. Each ring's request is
    // passed on as one `openSettingsWindow` post, so two requests give two posts while the other
    // window is active.
    void openSettingsActsFromAnyWindow()
    {
        openProject({});
        showPane();
        m_other->show();
        activate(m_other.get());
        observe(AppCommandEvents::openSettingsWindow);
        NotificationCenter::defaultCenter().post(ColorRingController::openSettingsNotification);
        NotificationCenter::defaultCenter().post(BulletRingController::openSettingsNotification);
        QCOMPARE(m_posts.size(), 2);
    }

    // The show command works as a toggle: it opens a closed ring and closes an open one. Opening
    // needs the pane's window to be active and a note to be selected; closing does not need the
    // window.
    void ringsOpenOnlyInTheKeyWindowWithANote()
    {
        openProject({});
        showPane();
        NotificationCenter &center = NotificationCenter::defaultCenter();
        center.post(AppCommandEvents::showColorRing);
        QVERIFY(colorRing()->isPresented());
        QVERIFY(m_pane->commandHandlers()->rings()->colorRingOverlay()->isVisible());
        // The overlay's host is the text view, although its parent widget is the window.
        QCOMPARE(m_pane->commandHandlers()->rings()->colorRingOverlay()->host(), static_cast<QWidget *>(textView()));
        center.post(AppCommandEvents::showColorRing);
        QVERIFY(!colorRing()->isPresented());

        center.post(AppCommandEvents::showBulletRing);
        QVERIFY(bulletRing()->isPresented());
        // Another window takes the key: the command only closes the ring there.
        m_other->show();
        activate(m_other.get());
        center.post(AppCommandEvents::showBulletRing);
        QVERIFY(!bulletRing()->isPresented());
        QVERIFY(!bulletRing()->isKeyFilterInstalled());
        // With the ring already closed and the other window still active, the same command must
        // not open it again.
        center.post(AppCommandEvents::showBulletRing);
        QVERIFY(!bulletRing()->isPresented());

        activate(m_pane.get());
        // Selecting the project root leaves no note in the pane, so the command has nothing to
        // open a ring for even though the window is active again.
        m_state->selectProjectRoot();
        center.post(AppCommandEvents::showColorRing);
        QVERIFY(!colorRing()->isPresented());
    }

    // With the caret on the first line, a three-row panel is taller than the
    // room above the caret: it is shown whole in the window, its first row
    // drawn, rather than cut off at the text view's top.
    void colorRingPanelIsSeenWholeOnTheFirstLine()
    {
        openProject({});
        showPane();
        ColorRingPalette palette;
        // Only the first swatch is pink and the other 13 share a dark colour, so pixels near pink
        // can come only from the first cell.
        for (int index = 0; index < 14; ++index)
            palette.swatches.append({index == 0 ? 1.0 : 0.2, 0.1, index == 0 ? 0.6 : 0.3, 1});
        colorRing()->setPalette(palette);
        select(0, 0);
        NotificationCenter::defaultCenter().post(AppCommandEvents::showColorRing);
        QVERIFY(colorRing()->isPresented());
        ColorRingOverlay *overlay = m_pane->commandHandlers()->rings()->colorRingOverlay();
        // The overlay is a child of the window and fills it. As a child of the text view it would
        // be clipped at that view's top edge.
        QCOMPARE(overlay->parentWidget(), m_pane->window());
        QCOMPARE(overlay->geometry(), m_pane->window()->rect());
        const QRectF panel = overlay->panelRect();
        QVERIFY2(QRectF(overlay->rect()).contains(panel), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(panel.x()).arg(panel.y()).arg(panel.width()).arg(panel.height())));
        // A panel this high rules out passing with a panel that was squeezed to fit above the
        // caret.
        QVERIFY(panel.height() > 120);

        const QImage shot(renderToPng(m_pane->window(), QStringLiteral("color-ring-first-line")));
        // The first swatch is drawn whole in its cell: about π × 15² of its colour.
        const QRect first = overlay->cellRect(0, 0).toAlignedRect().translated(overlay->mapTo(m_pane->window(), QPoint()));
        // A full disc of radius 15 has about 707 pixels. Asking for more than 550 leaves room for
        // the blended edge but fails when a good part of the disc is cut off.
        QVERIFY(RenderChecks::pixelsNear(shot, first, QColor::fromRgbF(1, 0.1f, 0.6f, 1), 6) > 550);
        // The hit area covers the panel and not the whole overlay, even though the overlay fills
        // the window.
        QCOMPARE(overlay->hitArea()->geometry(), panel.toAlignedRect());
    }

    // Picking in the ring colours the selection through the editor; the
    // posts name no note.
    void ringPicksReachTheActiveText()
    {
        openProject({});
        showPane();
        observe(EditorFormatNotifications::setForegroundNSColor);
        // Selects "Link", the first four characters, which the picked colour must reach.
        select(0, 4);
        NotificationCenter::defaultCenter().post(AppCommandEvents::showColorRing);
        QTest::keyClick(textView(), Qt::Key_2);
        QTest::keyClick(textView(), Qt::Key_Return);
        // The two keys together give one post, so moving through the ring and confirming do not
        // each colour the text.
        QCOMPARE(m_posts.size(), 1);
        QVERIFY(!m_posts.first().userInfo.contains(EditorFormatNotifications::UserInfoKey::targetNoteID));
        QTextCursor cursor(textView()->document());
        // `charFormat` describes the character before the cursor. Position 2 therefore reads the
        // "i" of "Link", inside the selection.
        cursor.setPosition(2);
        QCOMPARE(cursor.charFormat().foreground().color(), QColor::fromRgbF(0.35f, 0.68f, 1, 1));
        // Reset posts white.
        QTest::keyClick(textView(), Qt::Key_0);
        QCOMPARE(m_posts.last().userInfo.value(EditorFormatNotifications::UserInfoKey::foregroundNSColor).value<QColor>(),
                 QColor(Qt::white));
        // The typed key went nowhere while the ring held it.
        QVERIFY(textView()->toPlainText().startsWith(QStringLiteral("Link these")));
    }

    // Calls the ring's callbacks directly, without opening it, and checks only what they post. The
    // two bullets differ in their last value alone.
    void bulletCallbacksPostTheMarkAndItsColour()
    {
        openProject({});
        showPane();
        observe(EditorFormatNotifications::setCustomBullet);
        observe(EditorFormatNotifications::removeCustomBullet);
        BulletRingController *ring = bulletRing();
        ring->onApplyBullet(CustomBullet{QUuid::createUuid(), QStringLiteral("★"), QStringLiteral("Star"), 1, 0, 0, {}});
        ring->onApplyBullet(CustomBullet{QUuid::createUuid(), QStringLiteral("★"), QStringLiteral("Star"), 1, 0, 0, 1});
        ring->onRemoveBullet();
        QCOMPARE(m_posts.size(), 3);
        // With the last value empty, the post carries the character and no colour key at all.
        QCOMPARE(m_posts.at(0).userInfo.keys(), QStringList{EditorFormatNotifications::UserInfoKey::customBulletCharacter});
        // With the last value set to 1, the parts 1, 0, 0 arrive as red.
        QCOMPARE(m_posts.at(1).userInfo.value(EditorFormatNotifications::UserInfoKey::customBulletColor).value<QColor>(),
                 QColor(Qt::red));
        // Removing needs no details, so the post comes with empty user info.
        QVERIFY(m_posts.at(2).userInfo.isEmpty());
    }

    // An open ring closes, and stops taking keys, when its note changes or
    // its window goes away.
    void ringClosesWithItsNoteAndWindow()
    {
        NoteRecord second = note(QStringLiteral("Second"), QUuid());
        openProject({second});
        showPane();
        NotificationCenter &center = NotificationCenter::defaultCenter();
        center.post(AppCommandEvents::showColorRing);
        m_state->selectNote(second.id);
        QVERIFY(!colorRing()->isPresented());
        // A filter left installed would go on taking keys meant for the text, so it is checked
        // apart from the ring being closed.
        QVERIFY(!colorRing()->isKeyFilterInstalled());

        center.post(AppCommandEvents::showBulletRing);
        QVERIFY(bulletRing()->isPresented());
        // Hiding the pane is enough to close the ring; the pane need not be destroyed.
        m_pane->hide();
        QVERIFY(!bulletRing()->isPresented());
        QVERIFY(!bulletRing()->isKeyFilterInstalled());
    }

    // The project's palette file seeds the preference when it holds none,
    // on first show and again after a project switch.
    void paletteImport()
    {
        QuillProjectRecord second = makeProject(QStringLiteral("Second"));
        // The first project gets 7 swatches and the second 14, so the palette in use tells which
        // file it came from. Both files are written before the pane is shown, as the import
        // happens then.
        writePalette(second, greys(14));
        openProject({});
        writePalette(m_project, greys(7));
        showPane();
        QCOMPARE(colorRing()->palette(), greys(7).padded());
        UserDefaults &defaults = UserDefaults::standard();
        // The import also stores the palette, already padded, as the preference. That stored value
        // is what later keeps another project's file from being used.
        QCOMPARE(defaults.dataValue(ColorRingPalette::preferenceKey), std::optional(greys(7).padded().toJson()));

        // The preference now wins over the next project's file.
        m_state->openProject(second.id, false);
        QCOMPARE(colorRing()->palette(), greys(7).padded());
        // Without the preference the next project switch imports again. It has to be removed
        // before each switch, since every import writes it anew.
        defaults.removeObject(ColorRingPalette::preferenceKey);
        m_state->openProject(m_project.id, false);
        QCOMPARE(colorRing()->palette(), greys(7).padded());
        defaults.removeObject(ColorRingPalette::preferenceKey);
        m_state->openProject(second.id, false);
        // Fourteen swatches come through without padding, unlike the seven of the first project.
        QCOMPARE(colorRing()->palette(), greys(14));

        // A palette saved in the settings reaches the open ring.
        defaults.setData(ColorRingPalette::preferenceKey, greys(12).toJson());
        // Writing the preference changes nothing in the ring by itself; the post makes the
        // controller read it.
        NotificationCenter::defaultCenter().post(ColorRingController::paletteDidChangeNotification);
        QCOMPARE(colorRing()->palette(), greys(12));
    }

    // Toggle Ruler shows the strip over the text; dragging the head indent
    // marker sets the caret paragraph's indent as one undo step.
    void rulerFollowsTheCaretParagraph()
    {
        openProject({});
        showPane();
        // The editor has no ruler at all while the preference is off, rather than a hidden one.
        QVERIFY(!m_pane->editor()->ruler());
        NotificationCenter::defaultCenter().post(AppCommandEvents::toggleRuler);
        QTRY_VERIFY(m_pane->editor()->ruler());
        EditorRuler *ruler = m_pane->editor()->ruler();
        QTRY_VERIFY(ruler->isVisible());

        QuillsteadTextView *view = textView();
        select(0, 0);
        QTextCursor cursor = view->textCursor();
        QTextBlockFormat indented = cursor.blockFormat();
        indented.setLeftMargin(36);
        // The text indent is added to the left margin, so the first line starts at 36 + 18 = 54
        // points while the other lines start at 36.
        indented.setTextIndent(18);
        indented.setTabPositions({QTextOption::Tab(144, QTextOption::LeftTab)});
        cursor.setBlockFormat(indented);
        // The ruler's points are magnified with the text.
        const double zoom = view->visualZoom();
        // The ruler follows the format change through the event loop, so the first reading is
        // waited for. The ones after it can then be read at once.
        QTRY_COMPARE(ruler->headIndentX() - ruler->leftTextEdge(), 36.0 * zoom);
        QCOMPARE(ruler->firstLineIndentX() - ruler->leftTextEdge(), 54.0 * zoom);
        QVERIFY(ruler->rightTextEdge() - ruler->leftTextEdge() > 400);
        renderToPng(m_pane->editor(), QStringLiteral("ruler-indented-paragraph"));

        const int bottom = ruler->height() - 3;
        QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(int(ruler->headIndentX()), bottom));
        // The move stops short of the goal on purpose: the result must come from the release at 72
        // points, and the point passed on the way must not become an undo step.
        QTest::mouseMove(ruler, QPoint(int(ruler->leftTextEdge() + 60), bottom));
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(int(std::lround(ruler->leftTextEdge() + 72 * zoom)), bottom));
        QCOMPARE(view->textCursor().blockFormat().leftMargin(), 72.0);
        QCOMPARE(view->document()->firstBlock().blockFormat().leftMargin(), 72.0);
        view->undo();
        // One undo goes straight back to 36, so the whole drag was a single step.
        QCOMPARE(view->document()->firstBlock().blockFormat().leftMargin(), 36.0);

        NotificationCenter::defaultCenter().post(AppCommandEvents::toggleRuler);
        // Toggling off removes the ruler, so the `ruler` pointer must not be used after this.
        QTRY_VERIFY(!m_pane->editor()->ruler());
    }

    // Tab stops and the right indent through the real ruler: a click adds a
    // stop, a drag moves one, a drag off removes it, each one undo step; the
    // stored RTF and the reloaded note hold what the paragraph holds.
    void rulerSetsTabStopsAndTheRightIndent()
    {
        EditorRuler *ruler = showPaneWithRuler();
        QVERIFY2(ruler, "the ruler did not show");
        QuillsteadTextView *view = textView();
        select(0, 0);
        const double zoom = view->visualZoom();
        // Turns points from the text's left edge into a pixel on the ruler, magnified as the text
        // is. At a zoom of 1.5, a stop at 100 points lies 150 pixels from the edge.
        const auto xAt = [&](double points) { return int(std::lround(ruler->leftTextEdge() + points * zoom)); };
        // Captures `view` by reference, so once `view` is set to the reopened note's text view the
        // same lambda reads the new document.
        const auto tabs = [&] {
            QList<double> stops;
            for (const QTextOption::Tab &tab : view->document()->firstBlock().blockFormat().tabPositions())
                stops.append(tab.position);
            return stops;
        };
        const int bottom = ruler->height() - 4;

        QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(xAt(100), bottom));
        QCOMPARE(tabs(), QList<double>{100});
        // This click is near the ruler's top, the one before near its bottom. Both add a stop, so
        // the height of the click does not matter here.
        QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(xAt(200), 4));
        QCOMPARE(tabs(), (QList<double>{100, 200}));
        QCOMPARE(ruler->tabStopXs().size(), 2);

        // The stop at 200 moves to 150 and stays first-sorted after 100.
        QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(xAt(200) + 2, bottom));
        QTest::mouseMove(ruler, QPoint(xAt(170), bottom));
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(xAt(150), bottom));
        QCOMPARE(tabs(), (QList<double>{100, 150}));
        view->undo();
        QCOMPARE(tabs(), (QList<double>{100, 200}));

        // Dragged off below the ruler, the stop at 100 goes.
        QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(xAt(100) + 2, bottom));
        QTest::mouseMove(ruler, QPoint(xAt(100), ruler->height() + 30));
        // The ruler drops the stop from its drawing while the button is still down, before the
        // release settles it in the paragraph.
        QCOMPARE(ruler->tabStopXs().size(), 1);
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(xAt(100), ruler->height() + 30));
        QCOMPARE(tabs(), QList<double>{200});

        // The right indent marker starts at the right edge and is dragged 40 points in.
        QCOMPARE(ruler->tailIndentX(), ruler->rightTextEdge());
        const int right = int(std::lround(ruler->tailIndentX()));
        QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(right, bottom));
        QTest::mouseMove(ruler, QPoint(right - int(20 * zoom), bottom));
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(int(std::lround(ruler->rightTextEdge() - 40 * zoom)), bottom));
        // The margin is measured inwards from the right edge, so a release 40 points to its left
        // gives 40 and not a position from the left.
        QCOMPARE(view->document()->firstBlock().blockFormat().rightMargin(), 40.0);
        renderToPng(m_pane->editor(), QStringLiteral("ruler-tabs-and-right-indent"));
        view->undo();
        QCOMPARE(view->document()->firstBlock().blockFormat().rightMargin(), 0.0);
        // The redo puts the margin back to 40, the value the accessibility check below expects to
        // read.
        view->redo();

        // The same through the accessibility interface.
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(ruler);
        // Children 0 to 2 are not tab stops, child 2 being the right indent, and the stops follow
        // from child 3. With only the stop at 200 left that makes four.
        QCOMPARE(access->childCount(), 4);
        QCOMPARE(access->child(2)->text(QAccessible::Name), QStringLiteral("Right Indent"));
        QCOMPARE(access->child(2)->valueInterface()->currentValue().toDouble(), 40.0);
        access->child(2)->valueInterface()->setCurrentValue(24.0);
        QCOMPARE(view->document()->firstBlock().blockFormat().rightMargin(), 24.0);
        access->actionInterface()->doAction(QStringLiteral("Add Tab Stop"));
        // The new stop is placed 36 points after the existing one: 200 + 36 = 236.
        QCOMPARE(tabs(), (QList<double>{200, 236}));
        QCOMPARE(access->child(3)->text(QAccessible::Name), QStringLiteral("Left Tab Stop 1"));
        // Child 3 is still the stop at 200, as stops are listed from left to right. Removing it
        // leaves 236.
        access->child(3)->actionInterface()->doAction(QStringLiteral("Remove Tab Stop"));
        QCOMPARE(tabs(), QList<double>{236});

        // Saved and opened again, the note keeps them.
        const QByteArray rtf = saveAndReopen();
        // RTF measures in twips, 20 to a point: the right indent of 24 is stored as 480 and the
        // stop at 236 as 4720.
        QVERIFY(rtf.contains("\\ri480"));
        QVERIFY(rtf.contains("\\tx4720"));
        // The old view went with the old pane. `ruler`, and `xAt` which uses it, must not be used
        // below this point.
        view = textView();
        QCOMPARE(tabs(), QList<double>{236});
        QCOMPARE(view->document()->firstBlock().blockFormat().rightMargin(), 24.0);
    }

    // A stop's context menu on the real ruler makes it a right stop, which
    // ends the text after a tab on it; a drag moves it as it is; undo, the
    // accessible actions, the saved RTF and a reopened note agree.
    void rulerTabStopsOfEachKind()
    {
        EditorRuler *ruler = showPaneWithRuler();
        QVERIFY2(ruler, "the ruler did not show");
        QuillsteadTextView *view = textView();
        select(0, 0);
        // The caret's line before the tab: the first line and the text's left edge on the viewport.
        const QRect firstLine = view->viewportCursorRect();
        QTest::keyClick(view, Qt::Key_Tab);
        QCOMPARE(view->toPlainText(), QStringLiteral("\t") + m_edited.body);
        const double zoom = view->visualZoom();
        const auto xAt = [&](double points) { return int(std::lround(ruler->leftTextEdge() + points * zoom)); };
        const auto tabs = [&] { return view->document()->firstBlock().blockFormat().tabPositions(); };
        const int bottom = ruler->height() - 4;
        // Where the stop at 300 points lies on the viewport, and the first line's ink.
        const double stopX = firstLine.center().x() + 300 * zoom;
        // Measures where the first line is really drawn: the most common colour of the row counts
        // as background and the rest as ink. This checks the layout, which the block format alone
        // would not show.
        const auto lineInk = [&] {
            const QImage image = view->viewport()->grab().toImage();
            const QRect row(0, firstLine.top(), image.width(), firstLine.height());
            return RenderChecks::inkBounds(image, row, RenderChecks::dominantColor(image, row));
        };

        QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(xAt(300), bottom));
        QCOMPARE(tabs(), QList<QTextOption::Tab>{QTextOption::Tab(300, QTextOption::LeftTab)});
        // A left stop makes the text after the tab begin at it, so the ink's left edge lies there,
        // give or take three pixels for the shape of the first letter.
        QVERIFY2(std::abs(lineInk().left() - stopX) <= 3, qPrintable(QString::number(lineInk().left() - stopX)));

        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(xAt(300) + 2, bottom),
                                    ruler->mapToGlobal(QPoint(xAt(300) + 2, bottom)));
        // `sendEvent` returns only when the handler does, so the menu must be opened without
        // blocking. A handler that waited for a choice would hang the test here.
        QApplication::sendEvent(ruler, &menuEvent);
        QMenu *menu = nullptr;
        // The inner parentheses keep the assignment as the condition, so each retry looks for the
        // popup again.
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QStringList titles;
        QAction *right = nullptr;
        for (QAction *action : menu->actions()) {
            titles.append(action->text());
            if (action->text() == QStringLiteral("Right Tab Stop"))
                right = action;
        }
        // The empty title is the separator. Comparing the titles first also makes sure that
        // `right` was found before it is used below.
        QCOMPARE(titles, (QStringList{"Left Tab Stop", "Center Tab Stop", "Right Tab Stop", "Decimal Tab Stop", "",
                                      "Remove Tab Stop"}));
        // The check mark shows the stop's present kind, which is still left.
        QVERIFY(menu->actions().first()->isChecked());
        // Clicks the menu entry itself, so the choice goes through the real menu and not through a
        // direct trigger of the action.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(right).center());
        QCOMPARE(tabs(), QList<QTextOption::Tab>{QTextOption::Tab(300, QTextOption::RightTab)});
        QTRY_VERIFY(!QApplication::activePopupWidget());
        // The words now end at the stop.
        QVERIFY2(std::abs(lineInk().right() - stopX) <= 3, qPrintable(QString::number(lineInk().right() - stopX)));
        // The words now reach more than 100 points to the left of the stop, so the whole text
        // moved and not just its right end.
        QVERIFY(lineInk().left() < stopX - 100 * zoom);
        renderToPng(m_pane->editor(), QStringLiteral("ruler-right-tab-stop"));

        // Dragged, it stays a right stop; undo takes back the move, then the kind.
        QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(xAt(300) - 2, bottom));
        QTest::mouseMove(ruler, QPoint(xAt(310), bottom));
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(xAt(320), bottom));
        QCOMPARE(tabs(), QList<QTextOption::Tab>{QTextOption::Tab(320, QTextOption::RightTab)});
        // Two edits were made, the change of kind and then the move, so they are taken back in
        // reverse order: 320 right, 300 right, 300 left.
        view->undo();
        QCOMPARE(tabs(), QList<QTextOption::Tab>{QTextOption::Tab(300, QTextOption::RightTab)});
        view->undo();
        QCOMPARE(tabs(), QList<QTextOption::Tab>{QTextOption::Tab(300, QTextOption::LeftTab)});
        view->redo();
        view->redo();
        QCOMPARE(tabs(), QList<QTextOption::Tab>{QTextOption::Tab(320, QTextOption::RightTab)});

        // The same kinds through the accessibility interface.
        QAccessibleInterface *stop = QAccessible::queryAccessibleInterface(ruler)->child(3);
        QCOMPARE(stop->text(QAccessible::Name), QStringLiteral("Right Tab Stop 1"));
        QVERIFY(stop->actionInterface()->actionNames().contains(QStringLiteral("Decimal Tab Stop")));
        stop->actionInterface()->doAction(QStringLiteral("Decimal Tab Stop"));
        QCOMPARE(tabs().first().type, QTextOption::DelimiterTab);
        // A decimal stop lines text up on a delimiter, so the action must set one along with the
        // type.
        QVERIFY(!tabs().first().delimiter.isNull());
        stop->actionInterface()->doAction(QStringLiteral("Center Tab Stop"));
        // `QTextOption::Tab` also compares the delimiter, which is null in the expected value. The
        // change to a center stop must therefore clear the one set for the decimal stop.
        QCOMPARE(tabs(), QList<QTextOption::Tab>{QTextOption::Tab(320, QTextOption::CenterTab)});
        QCOMPARE(stop->text(QAccessible::Name), QStringLiteral("Center Tab Stop 1"));

        // Saved and opened again, the note keeps the kind.
        QVERIFY(saveAndReopen().contains("\\tqc\\tx6400"));
        view = textView();
        QCOMPARE(tabs(), QList<QTextOption::Tab>{QTextOption::Tab(320, QTextOption::CenterTab)});
    }

    // Nothing is selected, yet no beep is heard: the mode is checked before the selection. The
    // target note is there so that a lack of targets cannot be the cause of the alert.
    void linkNeedsRichText()
    {
        RecordingUserInteraction interaction;
        openProject({note(QStringLiteral("Target"), QUuid())});
        // Must come before the pane is shown, and overrides the Rich Text mode set in `init`.
        UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Markdown"));
        showPane();
        NotificationCenter::defaultCenter().post(AppCommandEvents::linkSelectionToNote);
        QCOMPARE(interaction.alerts.size(), 1);
        QCOMPARE(interaction.alerts.first().title, QStringLiteral("Rich Text Required"));
        QCOMPARE(interaction.alerts.first().message,
                 QStringLiteral("Switch this note to Rich Text before linking selected text to another note."));
        QCOMPARE(interaction.beeps, 0);
    }

    // The selection is checked before the targets. Neither is there at first, and only the beep
    // for the missing selection comes.
    void linkNeedsASelectionAndATarget()
    {
        RecordingUserInteraction interaction;
        NoteRecord trashed = note(QStringLiteral("Trashed"), FolderRecord::trashFolderID);
        openProject({trashed});
        showPane();
        select(3, 0);
        NotificationCenter::defaultCenter().post(AppCommandEvents::linkSelectionToNote);
        QCOMPARE(interaction.beeps, 1);
        QVERIFY(interaction.alerts.isEmpty());

        // Now there is a selection, but the only other note lies in the Trash and does not count
        // as a target. An alert says so and no empty list is offered.
        select(0, 4);
        NotificationCenter::defaultCenter().post(AppCommandEvents::linkSelectionToNote);
        QCOMPARE(interaction.alerts.size(), 1);
        QCOMPARE(interaction.alerts.first().title, QStringLiteral("No Target Notes"));
        QCOMPARE(interaction.alerts.first().message, QStringLiteral("Create another note before linking selected text to a note."));
        QVERIFY(interaction.choices.isEmpty());
    }

    // Every other note outside the Trash, by title without regard to case,
    // equal titles in project order, each with an item of its own.
    void linkWritesTheChosenNote()
    {
        RecordingUserInteraction interaction;
        NoteRecord banana = note(QStringLiteral("banana"), QUuid());
        NoteRecord untitledA = note(QString(), QUuid());
        untitledA.body.clear();
        NoteRecord apple = note(QStringLiteral("Apple"), QUuid());
        // A copy with a new id, so the two untitled notes differ in nothing a reader of the list
        // could see. Only the chosen index can tell them apart.
        NoteRecord untitledB = untitledA;
        untitledB.id = QUuid::createUuid();
        NoteRecord appleLower = note(QStringLiteral("apple"), QUuid());
        openProject({banana, untitledA, apple, untitledB, appleLower, note(QStringLiteral("Gone"), FolderRecord::trashFolderID)});
        showPane();
        // Characters 5 to 9, the word "these".
        select(5, 5);
        // The first question is cancelled and the second answered with index 4, the last item. In
        // sorted order that is `untitledB`, which follows `untitledA` in the project.
        interaction.choiceAnswers = {std::nullopt, 4};
        NotificationCenter &center = NotificationCenter::defaultCenter();
        center.post(AppCommandEvents::linkSelectionToNote);
        QCOMPARE(interaction.choices.size(), 1);
        const UserInteraction::Choice choice = interaction.choices.first();
        QCOMPARE(choice.title, QStringLiteral("Link Selection to Note"));
        QCOMPARE(choice.message, QStringLiteral("Choose the note this selected text should open."));
        // "Apple" comes before "apple" because it is earlier in the project; ignoring case, the
        // two titles are equal. The note from the Trash is missing from the list.
        QCOMPARE(choice.items, (QStringList{QStringLiteral("Apple"), QStringLiteral("apple"), QStringLiteral("banana"),
                                            QStringLiteral("Untitled"), QStringLiteral("Untitled")}));
        QCOMPARE(std::pair(choice.confirmLabel, choice.cancelLabel), std::pair(QStringLiteral("Link"), QStringLiteral("Cancel")));
        // Cancelled: nothing changes, no sound.
        QVERIFY(!textView()->document()->toHtml().contains(QStringLiteral("quillstead://note/")));
        QCOMPARE(interaction.beeps, 0);

        center.post(AppCommandEvents::linkSelectionToNote);
        QTextCursor cursor(textView()->document());
        cursor.setPosition(7);
        // The link names the note by its id in capitals without braces. A link to the first
        // "Untitled" would fail here, so the index and not the title must decide.
        const QString expected = QStringLiteral("quillstead://note/") + untitledB.id.toString(QUuid::WithoutBraces).toUpper();
        QCOMPARE(cursor.charFormat().anchorHref(), expected);
        // Position 11 reads character 10, the space after "these". It must not be part of the
        // link.
        cursor.setPosition(11);
        QVERIFY(!cursor.charFormat().isAnchor());
        // The draft takes it as an edit, and saving writes it.
        center.post(AppCommandEvents::saveDocument);
        bool saved = false;
        for (const NoteRecord &stored : loadNotebook(m_project).notes)
            saved |= stored.id == m_edited.id && stored.bodyRTF && stored.bodyRTF->contains(expected.toLatin1());
        // Holds only when the edited note itself was stored with the link in its RTF, so a link
        // that lives in the open document alone is not enough.
        QVERIFY(saved);
    }
};

// The class with `Q_OBJECT` is declared in a source file and not in a header, so its moc file has
// to be included here for the test to link.
QUILLSTEAD_TEST_MAIN(tst_EditorPaneCommands)
#include "tst_EditorPaneCommands.moc"
