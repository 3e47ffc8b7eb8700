/*
 * Works the theme studio as a user does, with clicks, typed names and row menus, over a real theme
 * library on freshly reset defaults. Widgets are found by object name, and each result is read
 * from the library or from the stored settings.appearance values. The tests keep three things
 * apart: the theme selected in the picker, the active theme, and the current Light or Dark mode.
 * The library must exist before the studio and outlive it, and rows are looked up again after a
 * change since their widgets may have been replaced.
 */
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"
#include "State/Appearance/AppearanceThemeLibrary.h"
#include "State/Appearance/BundledAppearanceThemes.h"
#include "Views/Settings/Panes/AppearanceThemeSectionContent.h"
#include "Views/Settings/Panes/ThemeStudioCard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// The two themes a library on reset defaults starts with; the counts in the tests below build on
// these two.
const QUuid signature = QUuid::fromString(BundledAppearanceThemes::quillsteadSignatureBundleID);
const QUuid google = QUuid::fromString(BundledAppearanceThemes::googleWorkspaceBundleID);

// Null when the theme has no row. Look the row up again after a change to the library or to the
// rename state, rather than keep the pointer.
QWidget *rowOf(QWidget *studio, const QUuid &id)
{
    return studio->findChild<QWidget *>(QStringLiteral("themeRow:") + JsonCodec::uuidString(id));
}

// Goes by the name prefix and does not ask isVisible(), so a removed row counts until it has left
// the studio's tree; the tests process events before they count.
QList<QWidget *> visibleRows(QWidget *studio)
{
    QList<QWidget *> rows;
    for (QWidget *w : studio->findChildren<QWidget *>()) {
        if (w->objectName().startsWith(QLatin1String("themeRow:")))
            rows.append(w);
    }
    return rows;
}

// Matches the item's exact text. QVERIFY and QFAIL leave just this helper: the failure is
// recorded, but the calling test carries on with its next line.
void triggerMenu(QWidget *row, const QString &text)
{
    auto *button = row->findChild<QToolButton *>(QStringLiteral("themeRowMenu"));
    QVERIFY(button && button->menu());
    for (QAction *action : button->menu()->actions()) {
        if (action->text() == text) {
            action->trigger();
            // Leaves at once, because the action may have replaced the row, and with it the menu
            // whose actions the loop is walking.
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no menu item ") + text));
}

// Returns null when there is no such child, which the tests also use to show that a marker or a
// field is absent.
template <typename T>
T *child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QString::fromLatin1(name));
}

} // namespace

class ThemeStudioTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The defaults belong to the test environment; the address is kept so that tests can read
        // and write the same store the library uses.
        m_defaults = &TestEnvironment::instance().resetDefaults();
        m_defaults->setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true); // not a fresh install
        // The library gets its defaults here, so the flag above has to be set before this line.
        m_library = std::make_unique<AppearanceThemeLibrary>(*m_defaults);
        m_studio = std::make_unique<ThemeStudioSectionContent>(*m_library);
        m_studio->resize(760, 900);
        m_studio->show();
    }

    // The studio was built on a reference to the library, so it has to go first.
    void cleanup()
    {
        m_studio.reset();
        m_library.reset();
    }

    void emptyLibraryShowsTheCardAndDisablesApply()
    {
        // With both starting themes deleted the library is empty.
        m_library->deleteTheme(google);
        m_library->deleteTheme(signature);
        // Lets the studio catch up with the deletions before its widgets are examined.
        QCoreApplication::processEvents();
        QVERIFY(child<QWidget>(m_studio.get(), "noSavedThemesCard"));
        auto *picker = child<QComboBox>(m_studio.get(), "savedThemePicker");
        // The placeholder stays as the one entry, so the picker is not blank with no theme to
        // list.
        QCOMPARE(picker->count(), 1);
        QCOMPARE(picker->itemText(0), QStringLiteral("Choose Theme"));
        QVERIFY(!child<QPushButton>(m_studio.get(), "applySelectedTheme")->isEnabled());
        QVERIFY(!child<QPushButton>(m_studio.get(), "updateSelectedTheme")->isEnabled());
    }

    void saveThemeAsTrimsAndRefusesBlanks()
    {
        auto *name = child<QLineEdit>(m_studio.get(), "newThemeName");
        auto *save = child<QPushButton>(m_studio.get(), "saveThemeAs");
        // Typed key by key, so the button's state follows the edits as it would for a user.
        QTest::keyClicks(name, QStringLiteral("   "));
        QVERIFY(!save->isEnabled());
        name->clear();
        QTest::keyClicks(name, QStringLiteral("  Evening  "));
        QTest::keyClick(name, Qt::Key_Return); // Return saves nothing
        // Still the two starting themes, which shows that the Return key did not save.
        QCOMPARE(m_library->themeBundles().size(), 2);
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(m_library->themeBundles().size(), 3);
        QCOMPARE(m_library->themeBundles().last().name, QStringLiteral("Evening"));
        // Saving makes the new theme both the selected and the active one, where duplicating,
        // tested further down, just selects the copy.
        QCOMPARE(m_studio->selectedThemeID(), m_library->activeThemeID());
        QCOMPARE(m_library->activeThemeID(), std::optional(m_library->themeBundles().last().id));
        QVERIFY(name->text().isEmpty());
        // Saving leaves the mode as it was, Dark from the start.
        QCOMPARE(m_library->activeMode(), AppearanceThemeMode::dark);
        auto *picker = child<QComboBox>(m_studio.get(), "savedThemePicker");
        QCOMPARE(picker->currentText(), QStringLiteral("Evening"));
    }

    void modeSwitchAppliesTheActiveThemeAndTextsFollow()
    {
        auto *apply = child<QPushButton>(m_studio.get(), "applySelectedTheme");
        QCOMPARE(apply->text(), QStringLiteral("Apply Selected Dark"));
        // No active theme: only the mode is stored.
        QAbstractButton *lightSegment = nullptr;
        // The mode segments are told apart by their accessible names, which this loop therefore
        // tests along the way.
        for (auto *b : m_studio->findChildren<QPushButton *>())
            if (b->accessibleName() == QLatin1String("Theme mode Light"))
                lightSegment = b;
        QVERIFY(lightSegment);
        QTest::mouseClick(lightSegment, Qt::LeftButton);
        QCOMPARE(m_defaults->stringValue(AppearanceThemeLibrary::activeModeKey), std::optional(QStringLiteral("Light")));
        // The cursor colour is one of the values a theme would write; its absence shows that
        // switching the mode applied no theme.
        QVERIFY(!m_defaults->contains(QStringLiteral("settings.appearance.editor.cursor.red")));
        QCOMPARE(apply->text(), QStringLiteral("Apply Selected Light"));
        QCOMPARE(child<QLabel>(m_studio.get(), "documentSurfaceCaption")->text(),
                 QStringLiteral("These values belong to the current Light appearance. Use Update Light to store them "
                                "in the selected theme."));
        // The row buttons take their wording from the mode too, even in rows whose theme is not
        // active.
        QCOMPARE(child<QPushButton>(rowOf(m_studio.get(), google), "applyTheme")->text(), QStringLiteral("Apply Light"));

        // With an active theme the mode switch applies its variant.
        m_library->applyTheme(google, AppearanceThemeMode::light);
        // The variants differ by two steps in this channel, 251 / 255 (about 0.984) for Light and
        // 253 / 255 (about 0.992) for Dark, so the stored value tells which one was applied.
        QCOMPARE(m_defaults->doubleValue(QStringLiteral("settings.appearance.fmtToolbar.background.red")),
                 std::optional(0xFB / 255.0));
        QAbstractButton *darkSegment = nullptr;
        for (auto *b : m_studio->findChildren<QPushButton *>())
            if (b->accessibleName() == QLatin1String("Theme mode Dark"))
                darkSegment = b;
        QTest::mouseClick(darkSegment, Qt::LeftButton);
        QCOMPARE(m_defaults->doubleValue(QStringLiteral("settings.appearance.fmtToolbar.background.red")),
                 std::optional(0xFD / 255.0));
        QCOMPARE(child<QPushButton>(rowOf(m_studio.get(), google), "updateTheme")->toolTip(),
                 QStringLiteral("Overwrite this theme's Dark version with the current appearance."));
    }

    void pickerSelectsWithoutApplying()
    {
        // Making a theme active also moves the picker to it, with no pick by the user.
        m_library->applyTheme(signature, AppearanceThemeMode::dark);
        auto *picker = child<QComboBox>(m_studio.get(), "savedThemePicker");
        QCOMPARE(picker->currentText(), QStringLiteral("Quillstead Signature"));
        // "Choose Theme": the picker falls back to the active theme, the buttons go off.
        picker->activated(0);
        // The selection is empty now although the picker shows the active theme's name, so the
        // buttons cannot go by the picker's text.
        QVERIFY(!m_studio->selectedThemeID());
        QVERIFY(!child<QPushButton>(m_studio.get(), "applySelectedTheme")->isEnabled());
        QCOMPARE(picker->currentText(), QStringLiteral("Quillstead Signature"));
        // Emits the signal a user's pick sends; setting the index from code would not send
        // activated.
        picker->activated(picker->findText(QStringLiteral("Google Workspace")));
        // A pick changes the selection alone; the active theme changes once the apply button is
        // clicked.
        QCOMPARE(m_library->activeThemeID(), std::optional(signature));
        QTest::mouseClick(child<QPushButton>(m_studio.get(), "applySelectedTheme"), Qt::LeftButton);
        QCOMPARE(m_library->activeThemeID(), std::optional(google));
    }

    void rowsMarkTheActiveThemeOnly()
    {
        m_library->applyTheme(google, AppearanceThemeMode::dark);
        QVERIFY(child<QWidget>(rowOf(m_studio.get(), google), "activeMarker"));
        QVERIFY(!child<QWidget>(rowOf(m_studio.get(), signature), "activeMarker"));
        QCOMPARE(child<QLabel>(rowOf(m_studio.get(), google), "themeName")->font().weight(), QFont::DemiBold);
        // The current mode's badge is the highlighted one in every row.
        auto *dark = child<ThemeCapsule>(rowOf(m_studio.get(), signature), "modeBadge:Dark");
        auto *light = child<ThemeCapsule>(rowOf(m_studio.get(), signature), "modeBadge:Light");
        // The signature theme is not the active one here, so the difference between its two badges
        // comes from the mode.
        QVERIFY(dark->fill() != light->fill());
        // Deletes the active theme: the remaining row must not inherit the marker.
        m_library->deleteTheme(google);
        QCoreApplication::processEvents();
        QVERIFY(!child<QWidget>(rowOf(m_studio.get(), signature), "activeMarker"));
    }

    void renameCommitsTrimmedAndBlankKeepsTheName()
    {
        QWidget *row = rowOf(m_studio.get(), google);
        triggerMenu(row, QStringLiteral("Rename"));
        // The row is looked up afresh, as starting a rename may have replaced it.
        auto *field = child<QLineEdit>(rowOf(m_studio.get(), google), "renameField");
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("Google Workspace"));
        // Renaming another row discards what was typed here.
        QTest::keyClicks(field, QStringLiteral(" typed"));
        triggerMenu(rowOf(m_studio.get(), signature), QStringLiteral("Rename"));
        // The field has gone from the first row, so there is one rename at a time and the text
        // typed there has nowhere left to be committed from.
        QVERIFY(!child<QLineEdit>(rowOf(m_studio.get(), google), "renameField"));
        field = child<QLineEdit>(rowOf(m_studio.get(), signature), "renameField");
        // Selects the old name so that the typed text replaces it instead of being added to it.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("  Studio Night  "));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(m_library->bundle(signature)->name, QStringLiteral("Studio Night"));
        // The name is also held inside the theme's variants, and a rename has to reach them as
        // well as the bundle.
        QCOMPARE(m_library->bundle(signature)->dark.name, QStringLiteral("Studio Night"));
        QVERIFY(!m_studio->renamingID());

        triggerMenu(rowOf(m_studio.get(), signature), QStringLiteral("Rename"));
        field = child<QLineEdit>(rowOf(m_studio.get(), signature), "renameField");
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("   "));
        QTest::keyClick(field, Qt::Key_Return);
        // Return on a blank field ends the rename but leaves the earlier name in place.
        QCOMPARE(m_library->bundle(signature)->name, QStringLiteral("Studio Night"));
        QVERIFY(!m_studio->renamingID());
    }

    // Rename, chosen by keys from a row's actions, puts the keyboard in the
    // new Name field with the name selected to type over; the name given,
    // the keyboard is back on the row's actions. (It stayed on the actions,
    // three Shift+Tabs from the field.)
    void renameTakesTheKeyboard()
    {
        // A widget gets the keyboard focus only in an active window, so the test waits for that
        // before it sets any.
        m_studio->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_studio.get()));
        auto *actions = child<QToolButton>(rowOf(m_studio.get(), google), "themeRowMenu");
        QVERIFY(actions);
        actions->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(actions->hasFocus());
        // The menu the button opens: Rename, then Return.
        bool chosen = false;
        // Opening a tool button's menu can hold the key press in an event loop of its own, so the
        // timer is started beforehand and makes the choice from inside that loop.
        QTimer choose;
        choose.setInterval(10);
        connect(&choose, &QTimer::timeout, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // No popup yet: the next tick, 10 ms later, looks again.
            if (!menu)
                return;
            // Stopped before the key is sent, so that no further tick can choose a second time
            // while the menu closes.
            choose.stop();
            for (QAction *action : menu->actions()) {
                if (action->text() == u"Rename")
                    menu->setActiveAction(action);
            }
            QTest::keyClick(menu, Qt::Key_Return);
            chosen = true;
        });
        choose.start();
        QTest::keyClick(actions, Qt::Key_Space);
        QTRY_VERIFY(chosen);
        QLineEdit *field = nullptr;
        // The assignment is repeated on each try, so the variable ends up with the field that was
        // found.
        QTRY_VERIFY((field = child<QLineEdit>(rowOf(m_studio.get(), google), "renameField")));
        QTRY_COMPARE(QApplication::focusWidget(), field);
        // With the whole name selected, the keys typed next replace it.
        QCOMPARE(field->selectedText(), QStringLiteral("Google Workspace"));
        QTest::keyClicks(field, QStringLiteral("Docs"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(m_library->bundle(google)->name, QStringLiteral("Docs"));
        // The first half rules out null: with no focus widget and no such button, the two null
        // pointers would compare equal.
        QTRY_VERIFY(QApplication::focusWidget()
                    && QApplication::focusWidget() == child<QToolButton>(rowOf(m_studio.get(), google), "themeRowMenu"));
    }

    void duplicateSelectsTheCopyAndCopyVariantMatchesBadges()
    {
        m_library->applyTheme(google, AppearanceThemeMode::dark);
        triggerMenu(rowOf(m_studio.get(), google), QStringLiteral("Duplicate Theme"));
        const AppearanceThemeBundle &copy = m_library->themeBundles().last();
        QCOMPARE(copy.name, QStringLiteral("Copy of Google Workspace"));
        // The copy is selected, ready to be worked on, while the original stays the active theme.
        QCOMPARE(m_studio->selectedThemeID(), std::optional(copy.id));
        QCOMPARE(m_library->activeThemeID(), std::optional(google));
        QCOMPARE(child<QComboBox>(m_studio.get(), "savedThemePicker")->currentText(), copy.name);

        // Remembered in order to show that the next step changes the theme but not the appearance
        // in use.
        const double before = m_defaults->doubleValue(QStringLiteral("settings.appearance.editor.text.red")).value();
        triggerMenu(rowOf(m_studio.get(), google), QStringLiteral("Copy Light to Dark"));
        // Equality covers the whole variant, so Dark must now match Light in each value compared,
        // not just in its colours.
        QCOMPARE(m_library->bundle(google)->dark, m_library->bundle(google)->light);
        // Google is active in Dark, yet overwriting its Dark version leaves the stored appearance
        // alone until the theme is applied again.
        QCOMPARE(m_defaults->doubleValue(QStringLiteral("settings.appearance.editor.text.red")), std::optional(before));
        triggerMenu(rowOf(m_studio.get(), google), QStringLiteral("Apply Light"));
        QCOMPARE(m_library->activeMode(), AppearanceThemeMode::light);
    }

    void deleteAsksFirst()
    {
        RecordingUserInteraction interaction;
        // Over 200 characters with markup in front: the question has to show the tags as plain
        // characters and cut the name with an ellipsis before its closing quote.
        m_library->renameTheme(google, QStringLiteral("<b>Bold</b> ") + QString(200, QLatin1Char('x')));
        interaction.confirmAnswer = false;
        triggerMenu(rowOf(m_studio.get(), google), QStringLiteral("Delete"));
        QCOMPARE(interaction.confirmations.size(), 1);
        // A reference into the recorded list, used up before the second request, since adding an
        // entry can move the ones already there.
        const auto &asked = interaction.confirmations.first();
        QCOMPARE(asked.title, QStringLiteral("Delete Theme?"));
        QVERIFY(asked.message.startsWith(QStringLiteral("Delete \"<b>Bold</b> xxx")));
        QVERIFY(asked.message.endsWith(QStringLiteral("…\" and both its Light and Dark versions?")));
        QCOMPARE(asked.confirmLabel, QStringLiteral("Delete"));
        QVERIFY(asked.destructive);
        // Refused, so the theme is still there.
        QVERIFY(m_library->bundle(google));

        interaction.confirmAnswer = true;
        triggerMenu(rowOf(m_studio.get(), google), QStringLiteral("Delete"));
        QVERIFY(!m_library->bundle(google));
        QCoreApplication::processEvents();
        QCOMPARE(visibleRows(m_studio.get()).size(), 1);
    }

    void documentPresetsAndColorRows()
    {
        QTest::mouseClick(child<QPushButton>(m_studio.get(), "blackPaperPreset"), Qt::LeftButton);
        // The preset sets a whole set of values: black opaque paper, the cursor colour switched on
        // and a text colour with full green.
        QCOMPARE(m_defaults->doubleValue(QStringLiteral("settings.appearance.pagePaper.background.red")), std::optional(0.0));
        QCOMPARE(m_defaults->doubleValue(QStringLiteral("settings.appearance.pagePaper.background.alpha")), std::optional(1.0));
        QCOMPARE(m_defaults->boolValue(QStringLiteral("settings.appearance.editor.cursor.enabled")), std::optional(true));
        QCOMPARE(m_defaults->doubleValue(QStringLiteral("settings.appearance.editor.text.green")), std::optional(1.0));

        QWidget *font = child<QWidget>(m_studio.get(), "themeColorRow:Font");
        auto *percent = child<QLabel>(font, "percentage");
        auto *toggle = font->findChild<QPushButton *>();
        QCOMPARE(toggle->text(), QStringLiteral("Clear"));
        // 0.29 * 100 comes out just under 29 in binary floating point, and the label cuts the
        // fraction off, hence 28%. Writing to the defaults is enough to refresh the row.
        m_defaults->setDouble(QStringLiteral("settings.appearance.editor.text.alpha"), 0.29);
        QCOMPARE(percent->text(), QStringLiteral("28%"));
        // Not a number has no percentage, so the label shows a dash.
        m_defaults->setDouble(QStringLiteral("settings.appearance.editor.text.alpha"), std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(percent->text(), QStringLiteral("—"));
        // The percentage is held to 10 to the power 15; far larger values would not fit an
        // integer.
        m_defaults->setDouble(QStringLiteral("settings.appearance.editor.text.alpha"), 1e300);
        QCOMPARE(percent->text(), QStringLiteral("1000000000000000%"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(toggle->text(), QStringLiteral("Use"));
        // Clearing turns the colour off but keeps its stored components, which are still there if
        // it is used again.
        QCOMPARE(m_defaults->doubleValue(QStringLiteral("settings.appearance.editor.text.green")), std::optional(1.0));
    }

    void rendersFourThemesWithOneRenaming()
    {
        // Two saved themes and the two starting ones make the four rows counted below.
        m_library->saveCurrentAsTheme(QStringLiteral("Evening"));
        // Three hundred wide letters are about the worst a name can do to the width.
        m_library->saveCurrentAsTheme(QString(300, QLatin1Char('W')));
        m_library->applyTheme(signature, AppearanceThemeMode::dark);
        triggerMenu(rowOf(m_studio.get(), google), QStringLiteral("Rename"));
        QCoreApplication::processEvents();
        QCOMPARE(visibleRows(m_studio.get()).size(), 4);
        m_studio->adjustSize();
        // Written to the working directory, so the picture can be looked at after the run.
        QVERIFY(m_studio->grab().save(QStringLiteral("theme-studio.png")));
        // Long names are elided, never widen the studio.
        QVERIFY(m_studio->width() < 1200);
    }

private:
    // Not owned; it points at the store handed out by resetDefaults in init.
    UserDefaults *m_defaults = nullptr;
    std::unique_ptr<AppearanceThemeLibrary> m_library;
    // Declared after the library, so it is destroyed first even without cleanup.
    std::unique_ptr<ThemeStudioSectionContent> m_studio;
};

// Needs the .moc include that follows it, because the Q_OBJECT class is declared in a source file.
QUILLSTEAD_TEST_MAIN(ThemeStudioTest)
#include "tst_ThemeStudio.moc"
