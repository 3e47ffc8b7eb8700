/*
 * Checks the colours of the application palette, first as the result of a plain function and then
 * as applied to the running application. The data-driven test hands a scheme and stored colours to
 * the static palette function and measures contrast and luminance on what comes back. The other
 * two tests build a theme library over reset defaults, plus an object that carries its choices
 * into QApplication's palette. That palette is shared by the whole process, so it is put back
 * after each test.
 */
#include "support/TestEnvironment.h"

#include "Platform/UserDefaults.h"
#include "State/Appearance/AppearanceThemeLibrary.h"
#include "State/Appearance/BundledAppearanceThemes.h"
#include "Utilities/Formatting/ThemeDefaultTextColor.h"
#include "Utilities/Painting/ColorContrast.h"
#include "Views/Window/ApplicationThemePalette.h"

#include <QLabel>

using Scheme = WindowColorScheme::Scheme;
using Colors = ApplicationThemePalette::ThemeColors;

class ApplicationThemePaletteTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function and each data row, so a dark palette left by one is not the
    // starting point of the next.
    void cleanup() { QApplication::setPalette(WindowColorScheme::palette(Scheme::light)); }

    void everyTextRoleReads_data()
    {
        QTest::addColumn<Scheme>("scheme");
        QTest::addColumn<Colors>("colors");
        const QColor nearWhite(208, 208, 221);
        const QColor nearBlack(13, 17, 23);
        QTest::newRow("dark, the theme's own") << Scheme::dark
                                               << Colors{QColor(7, 7, 12), nearBlack, QColor(10, 14, 22), nearWhite,
                                                         QColor(230, 237, 243), QColor(0, 212, 255)};
        // Near-white text on these pale surfaces falls far below 4.5:1, so the row passes if the
        // palette replaces the stored text colours instead of using them.
        QTest::newRow("light, dark-theme text left over")
            << Scheme::light << Colors{QColor(234, 240, 244), Qt::white, std::nullopt, nearWhite, nearWhite, QColor(0, 152, 184)};
        QTest::newRow("dark, light-theme surfaces left over")
            << Scheme::dark << Colors{QColor(248, 249, 250), Qt::white, QColor(232, 234, 237), nearBlack, nearBlack, std::nullopt};
        // Grey 160 has a relative luminance of about 0.35, short of the 0.45 asked of a light
        // surface below, and grey 150 on it reaches about 1.1:1, so neither can be used unchanged.
        QTest::newRow("light, mid-grey text and a pale accent")
            << Scheme::light << Colors{QColor(160, 160, 160), std::nullopt, std::nullopt, QColor(150, 150, 150),
                                       QColor(170, 170, 170), QColor(255, 240, 120)};
        QTest::newRow("dark, nothing given") << Scheme::dark << Colors{};
    }

    // Whatever the stored colours, the palette draws each text on the surface
    // it goes with at 4.5:1 (3:1 when disabled), and its surfaces are as dark
    // or as light as the scheme.
    void everyTextRoleReads()
    {
        QFETCH(Scheme, scheme);
        QFETCH(Colors, colors);
        const QPalette palette = ApplicationThemePalette::palette(scheme, colors);
        // Ink first, ground second. WindowText appears twice because it has to read on buttons as
        // well as on the window.
        const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
            {QPalette::WindowText, QPalette::Window}, {QPalette::Text, QPalette::Base},
            {QPalette::ButtonText, QPalette::Button},  {QPalette::WindowText, QPalette::Button},
            {QPalette::ToolTipText, QPalette::ToolTipBase}, {QPalette::PlaceholderText, QPalette::Base},
            {QPalette::HighlightedText, QPalette::Highlight}, {QPalette::Link, QPalette::Base}};
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const double minimum = group == QPalette::Disabled ? ColorContrast::iconMinimum : ColorContrast::textMinimum;
            for (const auto &[ink, ground] : pairs) {
                if (group == QPalette::Disabled && ink == QPalette::HighlightedText)
                    continue;
                const double ratio = ColorContrast::ratio(palette.color(group, ink), palette.color(group, ground));
                QVERIFY2(ratio >= minimum, qPrintable(u"group %1, role %2 on %3: %4 (%5 on %6)"_qs.arg(int(group)).arg(int(ink)).arg(int(ground)).arg(ratio).arg(palette.color(group, ink).name(), palette.color(group, ground).name())));
            }
        }
        // Without a group, color() reads the palette's current one. Luminance from 0.2 to 0.45
        // suits neither scheme. For dark surfaces the contrast loop above is the tighter limit: at
        // 0.2 white text reaches 1.05 / 0.25 = 4.2:1, under the 4.5 it needs.
        for (const QPalette::ColorRole surface : {QPalette::Window, QPalette::Base, QPalette::Button}) {
            const double luminance = ColorContrast::relativeLuminance(palette.color(surface));
            QVERIFY2(scheme == Scheme::dark ? luminance < 0.2 : luminance > 0.45, qPrintable(QString::number(int(surface))));
        }
    }

    // Before a theme is chosen the desktop's palette stays, its secondary text
    // held to 4.5:1 on every surface and on a grey card; applying one, or
    // switching the mode, repaints the whole application, and a widget sees it.
    // Links that an earlier version read from HTML took the palette's link
    // colour: each built-in theme's, in either mode, reads as no colour when
    // on a link (and stays the user's anywhere else).
    void builtInLinkColoursReadAsNone()
    {
        UserDefaults &defaults = TestEnvironment::instance().resetDefaults();
        // A stored key makes this count as an existing installation, so the library applies no
        // theme when it loads.
        defaults.setString(u"unrelated.key"_qs, u"kept"_qs);
        AppearanceThemeLibrary library(defaults);
        ApplicationThemePalette themed(library, defaults);
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(u"https://example.org"_qs);
        for (const QString &theme : {BundledAppearanceThemes::quillsteadSignatureBundleID,
                                     BundledAppearanceThemes::googleWorkspaceBundleID}) {
            for (const AppearanceThemeMode mode : {AppearanceThemeMode::dark, AppearanceThemeMode::light}) {
                library.applyTheme(QUuid(theme), mode);
                // Brings the palette up to date before the link colour is read from it;
                // followsTheLibrary waits for the same change instead.
                themed.applyNow();
                const QColor linkColor = QApplication::palette().color(QPalette::Link);
                link.setForeground(linkColor);
                QVERIFY2(!ThemeDefaultTextColor::withoutThemeDefault(link).hasProperty(QTextFormat::ForegroundBrush),
                         qPrintable(linkColor.name()));
                // The counterpart: the same colour on text that is no link must come back
                // unchanged.
                QTextCharFormat text;
                text.setForeground(linkColor);
                QCOMPARE(ThemeDefaultTextColor::withoutThemeDefault(text), text);
            }
        }
    }

    void followsTheLibrary()
    {
        UserDefaults &defaults = TestEnvironment::instance().resetDefaults();
        // Not a fresh installation: nothing is applied at load.
        defaults.setString(u"unrelated.key"_qs, u"kept"_qs);
        const QPalette desktop = WindowColorScheme::palette(Scheme::light);
        QApplication::setPalette(desktop);
        AppearanceThemeLibrary library(defaults);
        // The label has no palette of its own, so it shows whether an application-wide change
        // reaches an ordinary widget.
        QLabel label(u"Binder row"_qs);
        {
            ApplicationThemePalette themed(library, defaults);
            QVERIFY(!themed.themeScheme());
            const QPalette shown = QApplication::palette();
            // Starts as the desktop palette and takes just the placeholder colours from what is
            // shown, so the comparison after the loop fails if another role was touched.
            QPalette expected = desktop;
            for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                expected.setColor(group, QPalette::PlaceholderText, shown.color(group, QPalette::PlaceholderText));
                const double minimum = group == QPalette::Disabled ? 3.0 : 4.5;
                for (const QPalette::ColorRole ground : {QPalette::Window, QPalette::Base, QPalette::Button}) {
                    const QColor surface = desktop.color(group, ground);
                    // The second ground is the grey card: grey 128 at alpha 82 covers about 32
                    // percent, which turns a white surface into about grey 214.
                    for (const QColor &on : {surface, ColorContrast::composited(QColor(128, 128, 128, 82), surface)})
                        QVERIFY(ColorContrast::ratio(shown.color(group, QPalette::PlaceholderText), on) >= minimum);
                }
            }
            QCOMPARE(shown, expected);

            library.applyTheme(QUuid(BundledAppearanceThemes::quillsteadSignatureBundleID), AppearanceThemeMode::dark);
            QTRY_COMPARE(WindowColorScheme::applicationScheme(), Scheme::dark);
            QTRY_COMPARE(label.palette().color(QPalette::Window), QColor(7, 7, 12));
            QVERIFY(ColorContrast::ratio(label.palette().color(QPalette::WindowText), QColor(7, 7, 12)) >= 4.5);

            library.applyTheme(QUuid(BundledAppearanceThemes::googleWorkspaceBundleID), AppearanceThemeMode::light);
            QTRY_COMPARE(WindowColorScheme::applicationScheme(), Scheme::light);
            QTRY_COMPARE(label.palette().color(QPalette::Window), QColor(0xF8, 0xF9, 0xFA));
            // This text is already about 15:1 on the surface, so the theme's colour is expected
            // exactly, with no adjustment.
            QCOMPARE(label.palette().color(QPalette::WindowText), QColor(0x20, 0x21, 0x24));
        }
        // Gone with the application object: the desktop's palette is back.
        QCOMPARE(QApplication::palette(), desktop);
    }
};

QUILLSTEAD_TEST_MAIN(ApplicationThemePaletteTest)
#include "tst_ApplicationThemePalette.moc"
