/*
 * Drives a theme picker widget with synthetic clicks and keystrokes and compares what it shows
 * with the theme library it is built on. Qt Test runs init() and cleanup() around each test
 * function, so each starts with reset defaults, a library without themes and a freshly shown
 * picker. The tests work in both directions: some act on the picker and read the library, others
 * change the library and read the picker's rows. A row's "active" property tells whether its theme
 * is the marked one.
 */
#include "support/TestEnvironment.h"

#include "Platform/UserDefaults.h"
#include "State/Appearance/AppearanceThemeLibrary.h"
#include "Views/QuickSettings/QuickSettingsThemePicker.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

class QuickSettingsThemePickerTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        UserDefaults &defaults = TestEnvironment::instance().resetDefaults();
        // The empty JSON array has to be stored before the library is built, because the library
        // is handed these same defaults.
        defaults.setData(AppearanceThemeLibrary::libraryKey, QByteArray("[]"));
        m_library = std::make_unique<AppearanceThemeLibrary>(defaults);
        // The built-in themes are installed on load; start from none.
        const QList<AppearanceThemeBundle> builtIn = m_library->themeBundles();
        // The loop walks a local list taken beforehand, so deleting from the library does not
        // change the list being iterated.
        for (const AppearanceThemeBundle &bundle : builtIn)
            m_library->deleteTheme(bundle.id);
        m_library->setActiveThemeID(std::nullopt);
        m_picker = std::make_unique<QuickSettingsThemePicker>(*m_library);
        m_picker->resize(280, 200);
        m_picker->show();
        // The tests depend on isVisible(), which is true only once the window is shown as well.
        QVERIFY(QTest::qWaitForWindowExposed(m_picker.get()));
    }

    void cleanup()
    {
        // The picker was given a reference to the library, so it has to be destroyed first.
        m_picker.reset();
        m_library.reset();
    }

    void emptyLibraryShowsOnlyTheEmptyText()
    {
        QVERIFY(m_library->themeBundles().isEmpty());
        QVERIFY(m_picker->emptyLabel()->isVisible());
        QCOMPARE(m_picker->emptyLabel()->text(), QString("No saved themes"));
        QVERIFY(m_picker->rows().isEmpty());
        QVERIFY(m_picker->addButton()->isVisible());
        QCOMPARE(m_picker->addButton()->toolTip(), QString("Save current appearance as a theme"));
        QVERIFY(!m_picker->nameField()->isVisible());
    }

    void blankNamesAreRefused()
    {
        QTest::mouseClick(m_picker->addButton(), Qt::LeftButton);
        QVERIFY(m_picker->nameField()->isVisible());
        QCOMPARE(m_picker->nameField()->placeholderText(), QString("Name"));
        QTest::keyClicks(m_picker->nameField(), "   ");
        // The tab is inserted directly, since pressing the Tab key would move the focus instead of
        // typing a character.
        m_picker->nameField()->insert(QStringLiteral("\t"));
        QVERIFY(!m_picker->saveButton()->isEnabled());
        // Return is tried as well as the button, as a second way to submit. A refusal must leave
        // the field open with its text untouched.
        QTest::keyClick(m_picker->nameField(), Qt::Key_Return);
        QVERIFY(m_library->themeBundles().isEmpty());
        QVERIFY(m_picker->isSaveFieldShown());
        QCOMPARE(m_picker->nameField()->text(), QString("   \t"));
    }

    void saveTrimsAndMarksTheNewTheme()
    {
        m_library->setActiveMode(AppearanceThemeMode::dark);
        // Set before the save, because the save has to capture it: the new theme's dark backdrop
        // dot is read back as 0.5 at the end.
        UserDefaults::standard().setDouble("settings.appearance.windowBackdrop.red", 0.5);
        QTest::mouseClick(m_picker->addButton(), Qt::LeftButton);
        QTest::keyClicks(m_picker->nameField(), "  Dusk  ");
        QVERIFY(m_picker->saveButton()->isEnabled());
        QTest::mouseClick(m_picker->saveButton(), Qt::LeftButton);
        QCOMPARE(m_library->themeBundles().size(), 1);
        QCOMPARE(m_library->themeBundles().last().name, QString("Dusk"));
        QVERIFY(!m_picker->isSaveFieldShown());
        QVERIFY(m_picker->nameField()->text().isEmpty());
        QCOMPARE(m_picker->rows().size(), 1);
        QCOMPARE(m_picker->rows().last()->property("active").toBool(), true);
        QVERIFY(!m_picker->emptyLabel()->isVisible());
        const QColor backdrop =
            QuickSettingsThemePicker::dotColors(m_library->themeBundles().last(), AppearanceThemeMode::dark).first;
        // QColor keeps channels as 16-bit integers, so 0.5 comes back as 32768/65535, about
        // 0.500008, and an exact comparison would fail.
        QVERIFY(qAbs(backdrop.redF() - 0.5) < 1e-3);
    }

    void clickAppliesInTheActiveMode()
    {
        m_library->saveCurrentAsTheme("First");
        m_library->saveCurrentAsTheme("Second");
        const QList<AppearanceThemeBundle> bundles = m_library->themeBundles();
        // The dots come from the variant of the mode asked for.
        AppearanceThemeBundle first = bundles.first();
        // Only the local copy is changed. Giving its two variants far apart values, 0.9 and 0.1,
        // shows which one dotColors() read.
        first.dark.windowBackdropRed = 0.9;
        first.light.windowBackdropRed = 0.1;
        QVERIFY(qAbs(QuickSettingsThemePicker::dotColors(first, AppearanceThemeMode::dark).first.redF() - 0.9) < 1e-3);
        QVERIFY(qAbs(QuickSettingsThemePicker::dotColors(first, AppearanceThemeMode::light).first.redF() - 0.1) < 1e-3);

        m_library->setActiveMode(AppearanceThemeMode::dark);
        // Saving marks the theme it creates, so "Second" at index 1 is active before the click and
        // "First" is not.
        QCOMPARE(m_picker->rows().at(1)->property("active").toBool(), true);
        QCOMPARE(m_picker->rows().at(0)->property("active").toBool(), false);
        QTest::mouseClick(m_picker->rows().at(0), Qt::LeftButton);
        QCOMPARE(m_library->activeThemeID(), std::optional<QUuid>(bundles.first().id));
        QCOMPARE(m_library->activeMode(), AppearanceThemeMode::dark);
        // Polling asks rows() again at each try, so no row pointer is held from before the click
        // while the marks catch up.
        QTRY_COMPARE(m_picker->rows().at(0)->property("active").toBool(), true);
        QCOMPARE(m_picker->rows().at(1)->property("active").toBool(), false);

        m_library->setActiveThemeID(std::nullopt);
        for (QAbstractButton *row : m_picker->rows())
            QCOMPARE(row->property("active").toBool(), false);
    }

    void namesStayPlainOnOneLine()
    {
        // An extreme length shows that the row's size hint is bounded: it must stay under 400 wide
        // and as high as the short name's row.
        m_library->saveCurrentAsTheme(QString(10000, QLatin1Char('M')));
        m_library->saveCurrentAsTheme(QStringLiteral("<b>Bold</b>"));
        m_library->saveCurrentAsTheme(QStringLiteral("Third"));
        QCOMPARE(m_picker->rows().size(), 3);
        QVERIFY(m_picker->rows().at(2)->isVisible());
        const int lineHeight = m_picker->rows().at(2)->sizeHint().height();
        QCOMPARE(m_picker->rows().at(0)->sizeHint().height(), lineHeight);
        QVERIFY(m_picker->rows().at(0)->sizeHint().width() < 400);
        // The tags must come through literally, not be taken as rich text.
        QCOMPARE(m_picker->rows().at(1)->accessibleName(), QString("<b>Bold</b>"));
        QVERIFY(!renderToPng(m_picker.get(), "quicksettings-theme-picker").isEmpty());
    }

private:
    std::unique_ptr<AppearanceThemeLibrary> m_library;
    // Declared after the library, so it is also destroyed first when the test object goes.
    std::unique_ptr<QuickSettingsThemePicker> m_picker;
};

QUILLSTEAD_TEST_MAIN(QuickSettingsThemePickerTest)
#include "tst_QuickSettingsThemePicker.moc"
