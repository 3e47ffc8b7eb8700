/*
 * Builds the appearance settings pane from the standard registry before each test and checks it
 * against stored preferences in both directions. Some tests click or signal a control and read the
 * key that was written; others write a key and read back labels, captions and row visibility.
 * Controls are looked up by accessible name, sections and disclosure buttons by object name, so
 * those strings tie the tests to the pane. The pane lives in one member shared by all the tests,
 * and the defaults must be prepared before it is built.
 */
#include "support/TestEnvironment.h"

#include "Platform/UserDefaults.h"
#include "State/Appearance/AppearanceThemeLibrary.h"
#include "State/QuickSettings/QuickSettingsDefaults.h"
#include "Views/Settings/Panes/AppearanceSettingsPane.h"
#include "Views/Settings/SettingsColorWell.h"
#include "Views/Settings/SettingsPaneRegistry.h"
#include "Views/Settings/SettingsSection.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <limits>

namespace {

// Key prefix joined with a short suffix in the tests, so a + "shield.enabled" gives
// "settings.appearance.shield.enabled".
const QString a = QStringLiteral("settings.appearance.");

// The control whose accessible name is `title` and that is part of the shown form.
QWidget *control(QWidget *pane, const QString &title)
{
    // The search takes in descendants at any depth and stops at the first exact match. Hidden
    // widgets are found as well, which lets a test read a label inside a collapsed group;
    // visibility is left to rowShown. When a title occurs more than once, the earliest widget in
    // the object tree wins.
    for (QWidget *w : pane->findChildren<QWidget *>()) {
        if (w->accessibleName() == title)
            return w;
    }
    return nullptr;
}

// False covers both a missing control and a hidden one. isVisibleTo asks whether the control would
// show if the pane itself were shown, so the answer depends on the hidden flags between the two
// and not on the window being on screen.
bool rowShown(QWidget *pane, const QString &title)
{
    QWidget *w = control(pane, title);
    return w && w->isVisibleTo(pane);
}

QString sliderValue(QWidget *pane, const QString &title)
{
    QWidget *w = control(pane, title);
    auto *label = w ? w->parentWidget()->findChild<QLabel *>(QStringLiteral("sliderValue")) : nullptr;
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

// Qt Test runs init before and cleanup after each test function, and again for each row of a data
// table, so no stored value or open disclosure carries over to the next case. A slot ending in
// _data feeds the slot of the same name without that ending.
class AppearanceSettingsPaneTest : public QObject {
    Q_OBJECT
private slots:
    // A library already present, so nothing applies a theme and the rows
    // start from the declared defaults.
    void init()
    {
        UserDefaults &defaults = TestEnvironment::instance().resetDefaults();
        // An empty JSON array is enough to count as an existing library. It is stored after the
        // reset, which would otherwise clear it, and before shared() is called and the pane is
        // built.
        defaults.setData(AppearanceThemeLibrary::libraryKey, QByteArray("[]"));
        AppearanceThemeLibrary::shared();
        SettingsPaneRegistry::Builder builder = SettingsPaneRegistry::standard().builder(SettingsPane::appearance);
        // An empty builder must not be called. A failed check here returns from init at once, and
        // Qt Test then skips the test body, so the tests can use m_pane without a null check.
        QVERIFY(builder);
        // The builder hands back a raw pointer, and m_pane takes ownership of it.
        m_pane.reset(builder({}));
        m_pane->resize(760, 600);
        m_pane->show();
    }

    // The pane is destroyed here, before the next init resets the defaults, so an old pane is not
    // around to react to that reset.
    void cleanup() { m_pane.reset(); }

    void sectionsInOrderWithAnchors()
    {
        QStringList anchors;
        // Only direct children are listed, so a section nested inside another would not count.
        // Children come in the order they were added to the pane, and the list comparison fails on
        // a missing, extra or moved section.
        for (auto *section : m_pane->findChildren<SettingsSection *>(Qt::FindDirectChildrenOnly))
            anchors.append(section->objectName());
        QCOMPARE(anchors, (QStringList{"settings-row-appearance-themes", "settings-row-appearance-global",
                                       "settings-row-appearance-document", "settings-row-appearance-panes",
                                       "settings-row-appearance-chrome", "settings-row-appearance-rails",
                                       "settings-row-appearance-specialty"}));
    }

    void globalLookCaptionFollowsMasterGlass()
    {
        auto *global = m_pane->findChild<SettingsSection *>(QStringLiteral("settings-row-appearance-global"));
        // The opening words are those of the caption for glass switched on, which is the default
        // state; the click that follows therefore turns it off.
        QVERIFY(global->footer()->text().startsWith(QStringLiteral("Controls app-wide glass, shields,")));
        // The position is given because mouseClick otherwise aims at the centre of the widget,
        // which on a wide check box can be far from the box and its text.
        QTest::mouseClick(qobject_cast<QCheckBox *>(control(m_pane.get(), QStringLiteral("Master Quill Glass"))),
                          Qt::LeftButton, {}, QPoint(8, 8));
        // Comparing with std::optional(false) asks for a stored false. An empty optional, meaning
        // no value, would not match.
        QCOMPARE(UserDefaults::standard().boolValue(a + "quill.enabled"), std::optional(false));
        QCOMPARE(global->footer()->text(), AppearanceSettingsPane::globalLookCaption(false));
    }

    // The Desktop Shield's row says why the shield cannot show here, to the
    // eye and to a screen reader.
    void desktopShieldSaysWhyItCannotShow()
    {
        auto *reason = m_pane->findChild<QLabel *>(QStringLiteral("deskmatUnavailableReason"));
        QVERIFY(reason);
        // The expected text is built from the running platform plugin's name, so the test holds
        // for whichever plugin it is started with.
        const QString expected = QStringLiteral("Not shown on the \"%1\" platform.").arg(QGuiApplication::platformName());
        QCOMPARE(reason->text(), expected);
        QVERIFY(reason->isVisibleTo(m_pane.get()));
        QCOMPARE(control(m_pane.get(), QStringLiteral("Desktop Shield"))->accessibleDescription(), expected);
    }

    // Each row names a switch, its default state, the title of the slider it controls and the key
    // that slider stores. Flag and valueKey are suffixes, to be joined to the common prefix.
    void conditionalRowsFollowTheirSwitches_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("shownByDefault");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("valueKey");
        QTest::newRow("workspace shield") << "shield.enabled" << true << "Workspace shield strength" << "shield.strength";
        QTest::newRow("desktop shield") << "deskmat.enabled" << false << "Desktop shield strength" << "deskmat.strength";
        QTest::newRow("brain map background") << "brainMap.background.enabled" << false
                                              << "Brain Map background opacity" << "brainMap.background.alpha";
        QTest::newRow("brain map glass") << "brainMap.quill.enabled" << true << "Brain Map glass opacity"
                                         << "brainMap.quill.strength";
    }

    void conditionalRowsFollowTheirSwitches()
    {
        QFETCH(QString, flag);
        QFETCH(bool, shownByDefault);
        QFETCH(QString, row);
        QFETCH(QString, valueKey);
        UserDefaults &defaults = UserDefaults::standard();
        QCOMPARE(rowShown(m_pane.get(), row), shownByDefault);
        // The value is stored before the switch changes, so for rows that start hidden it arrives
        // while the slider is out of sight, and the label must still be right once the row
        // appears.
        defaults.setDouble(a + valueKey, 0.29);
        defaults.setBool(a + flag, !shownByDefault);
        QCOMPARE(rowShown(m_pane.get(), row), !shownByDefault);
        // Both kinds of row meet here with the switch on. A row shown by default has just been
        // hidden and comes back; one hidden by default is already showing and stays so.
        defaults.setBool(a + flag, true);
        QVERIFY(rowShown(m_pane.get(), row));
        // Percentages are cut off, not rounded: 0.29 * 100 comes out just under 29 in double
        // arithmetic, so the label reads 28%.
        QCOMPARE(sliderValue(m_pane.get(), row), QStringLiteral("28%"));
        defaults.setBool(a + flag, false);
        QVERIFY(!rowShown(m_pane.get(), row));
        // Hiding the row must leave its stored number alone. It must also still be exactly 0.29,
        // not the 0.28 that the label suggests.
        QCOMPARE(defaults.doubleValue(a + valueKey), std::optional(0.29));
    }

    void sliderLabelsOfStoredValues()
    {
        UserDefaults &defaults = UserDefaults::standard();
        QCOMPARE(sliderValue(m_pane.get(), QStringLiteral("Binder glass strength")), QStringLiteral("92%"));
        // A stored value that is not finite has no percentage to show, so the label falls back to
        // a dash.
        defaults.setDouble(a + "quill.opacity.binder", std::numeric_limits<double>::infinity());
        QCOMPARE(sliderValue(m_pane.get(), QStringLiteral("Binder glass strength")), QStringLiteral("—"));
        // This row is still inside the collapsed backdrop group. The lookup ignores visibility, so
        // its label can be read without opening the group. Colour channels show two decimals
        // instead of a percentage.
        QCOMPARE(sliderValue(m_pane.get(), QStringLiteral("Backdrop red")), QStringLiteral("0.14"));
        defaults.setDouble(a + "windowBackdrop.red", 1.0);
        QCOMPARE(sliderValue(m_pane.get(), QStringLiteral("Backdrop red")), QStringLiteral("1.00"));
    }

    void backdropDisclosureHoldsItsReset()
    {
        UserDefaults &defaults = UserDefaults::standard();
        auto *toggle = m_pane->findChild<QToolButton *>(QStringLiteral("workspaceBackdropToggle"));
        // The group starts closed, and a single click on its toggle must reveal the rows.
        QVERIFY(!rowShown(m_pane.get(), QStringLiteral("Backdrop red")));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(rowShown(m_pane.get(), QStringLiteral("Backdrop red")));
        defaults.setDouble(a + "windowBackdrop.green", 0.9);
        defaults.setBool(a + "windowBackdrop.useGradient", false);
        // The shield switch lies outside the backdrop group. It is set to a value other than its
        // default so that a reset reaching too far would show up in the last check.
        defaults.setBool(a + "shield.enabled", false);
        QTest::mouseClick(m_pane->findChild<QPushButton *>(QStringLiteral("Reset backdrop")), Qt::LeftButton);
        QCOMPARE(defaults.doubleValue(a + "windowBackdrop.green"), std::optional(0.14));
        // Blue was not changed by this test, but it is checked along with green and the gradient
        // switch, which were.
        QCOMPARE(defaults.doubleValue(a + "windowBackdrop.blue"), std::optional(0.17));
        QCOMPARE(defaults.boolValue(a + "windowBackdrop.useGradient"), std::optional(true));
        QCOMPARE(defaults.boolValue(a + "shield.enabled"), std::optional(false));
    }

    // Each row pairs a reset button's object name with the full keys and the values expected after
    // the click. The type of each value matters, because the test picks its seed value by that
    // type.
    void resetsWriteDeclaredDefaults_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("document surface")
            << "Reset Document Surface"
            << QVariantMap{{a + "editor.background.enabled", false}, {a + "editor.text.enabled", false},
                           {a + "editor.cursor.enabled", false}, {a + "editor.highlightStrength", "Standard"},
                           {a + "pagePaper.background.enabled", true}, {a + "pagePaper.background.alpha", 0.92},
                           {a + "pagePaper.quill.strength", 0.92}, {a + "pageBorder.background.alpha", 0.18},
                           {a + "pageBorder.quill.enabled", true}, {a + "pageBorder.quill.strength", 0.82}};
        QTest::newRow("toolbar colors")
            << "Reset Text Toolbar Colors"
            << QVariantMap{{a + "editorChrome.text.enabled", false}, {a + "fmtToolbar.background.enabled", false},
                           {a + "fmtToolbar.background.alpha", 0.74}, {a + "fmtToolbar.quill.enabled", true},
                           {a + "fmtToolbar.quill.strength", 0.92}, {a + "statusBar.background.red", 0.16},
                           {a + "statusBar.quill.enabled", true}, {a + "statusBar.quill.strength", 0.8}};
    }

    void resetsWriteDeclaredDefaults()
    {
        QFETCH(QString, button);
        QFETCH(QVariantMap, expected);
        UserDefaults &defaults = UserDefaults::standard();
        // Every key is first moved off its expected value: booleans are inverted, numbers become
        // 0.5 and text becomes "Strong". This proves something only while no expected number is
        // 0.5 and no expected text is "Strong", so a new row must keep clear of both.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            if (it.value().typeId() == QMetaType::Bool)
                defaults.setBool(it.key(), !it.value().toBool());
            else if (it.value().typeId() == QMetaType::Double)
                defaults.setDouble(it.key(), 0.5);
            else
                defaults.setString(it.key(), QStringLiteral("Strong"));
        }
        QTest::mouseClick(m_pane->findChild<QPushButton *>(button), Qt::LeftButton);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(defaults.value(it.key()), it.value());
    }

    void railOverridesStartCollapsed()
    {
        QVERIFY(!rowShown(m_pane.get(), QStringLiteral("Binder top rail glass")));
        QTest::mouseClick(m_pane->findChild<QToolButton *>(QStringLiteral("railOverridesToggle")), Qt::LeftButton);
        // One toggle opens all four rails together. The rail name is passed as the message, so a
        // failure says which one stayed hidden.
        for (const char *rail : {"Binder top rail glass", "Binder bottom rail glass", "Inspector top rail glass",
                                 "Inspector bottom rail glass"})
            QVERIFY2(rowShown(m_pane.get(), QLatin1String(rail)), rail);
        auto *useButton = m_pane->findChild<QPushButton *>(); // first "Use" of a rail background
        // Several buttons may share the accessible name "Use Background", and the visibility test
        // passes over those in parts not shown. The first one left must belong to the binder's top
        // rail, since that rail's key is checked after the click; reordering the rails would break
        // this.
        for (auto *b : m_pane->findChildren<QPushButton *>()) {
            if (b->accessibleName() == QLatin1String("Use Background") && b->isVisibleTo(m_pane.get())) {
                useButton = b;
                break;
            }
        }
        QCOMPARE(useButton->text(), QStringLiteral("Use"));
        QTest::mouseClick(useButton, Qt::LeftButton);
        QCOMPARE(UserDefaults::standard().boolValue(a + "binderTopRail.background.enabled"), std::optional(true));
        // The same button object is read again: its text changes in place once the override is on.
        QCOMPARE(useButton->text(), QStringLiteral("Clear"));
        QCOMPARE(sliderValue(m_pane.get(), QStringLiteral("Glass strength")), QStringLiteral("78%"));
    }

    void pickersAndNeutralGreyDefaults()
    {
        auto *exportPicker = qobject_cast<QComboBox *>(control(m_pane.get(), QStringLiteral("Export page color")));
        QVERIFY(exportPicker);
        QCOMPARE(exportPicker->currentText(), QStringLiteral("White Page"));
        // The signal is raised directly, without changing the current index first, so the stored
        // mode has to come from the index passed along, here 1.
        exportPicker->activated(1);
        QCOMPARE(UserDefaults::standard().stringValue(a + "export.pageMode"), std::optional(QStringLiteral("appPageColor")));
        // A stored text that matches no entry must leave the picker with no selection (index -1)
        // and must not be replaced by a default.
        UserDefaults::standard().setString(a + "editor.highlightStrength", QStringLiteral("Loud"));
        auto *highlight = qobject_cast<QComboBox *>(control(m_pane.get(), QStringLiteral("Highlight strength")));
        QCOMPARE(highlight->currentIndex(), -1);
        QCOMPARE(UserDefaults::standard().stringValue(a + "editor.highlightStrength"), std::optional(QStringLiteral("Loud")));

        SettingsColorWell *binderWell = nullptr;
        for (auto *well : m_pane->findChildren<SettingsColorWell *>())
            if (well->accessibleName() == QLatin1String("Binder background"))
                binderWell = well;
        QVERIFY(binderWell);
        const CodableRGBAColor grey = QuickSettingsDefaults::neutralGray();
        // A small tolerance is needed because QColor keeps its channels as integers, so a fraction
        // read back can differ slightly from the one put in. One step of an 8-bit channel is about
        // 0.004, well inside 0.01.
        QVERIFY(qAbs(binderWell->color().redF() - grey.red) < 0.01);
        QVERIFY(!binderWell->isDimmed());
    }

    void rendersThePane()
    {
        // Both disclosures are opened first, so their controls are drawn and also pass the
        // visibility filter of the loop below.
        QTest::mouseClick(m_pane->findChild<QToolButton *>(QStringLiteral("railOverridesToggle")), Qt::LeftButton);
        QTest::mouseClick(m_pane->findChild<QToolButton *>(QStringLiteral("workspaceBackdropToggle")), Qt::LeftButton);
        QCoreApplication::processEvents();
        // The height is taken after pending events have run, so that layout changes from the
        // opened groups are counted and the picture holds the whole pane. The image goes to the
        // current working directory.
        m_pane->resize(760, m_pane->sizeHint().height());
        QVERIFY(m_pane->grab().save(QStringLiteral("appearance-pane.png")));
        for (QWidget *w : m_pane->findChildren<QWidget *>()) {
            // Only buttons, including check boxes, and combo boxes are examined; sliders and
            // labels are passed over. Each shown one needs a name for screen readers, and a
            // failure reports its object name and class.
            const bool isControl = qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w);
            if (!isControl || !w->isVisibleTo(m_pane.get()))
                continue;
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(w);
            QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(),
                     qPrintable(w->objectName() + w->metaObject()->className()));
        }
    }

private:
    std::unique_ptr<QWidget> m_pane;
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp. It
// brings in the meta-object code through which Qt Test finds the private slots.
QUILLSTEAD_TEST_MAIN(AppearanceSettingsPaneTest)
#include "tst_AppearanceSettingsPane.moc"
