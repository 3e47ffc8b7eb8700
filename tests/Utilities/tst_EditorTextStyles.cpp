/*
 * Checks the editor's formatting rules that need no window: which paragraph role a point size
 * stands for, how a role's spacing is merged into a paragraph, how highlight colours are toned,
 * how a font is named in settings and which range around the caret has the focus. Several of these
 * read UserDefaults when called, so init() clears them and a test writes its preferences before
 * the call it checks. The rest depends on the arguments alone.
 */
#include "support/TestEnvironment.h"

#include "Models/Editor/EditorParagraphStyleRole.h"
#include "Platform/UserDefaults.h"
#include "Utilities/Formatting/EditorHighlightStrength.h"
#include "Utilities/Text/FocusedTextRange.h"
#include "Utilities/Formatting/ToolbarFontSettingName.h"

#include <QFontDatabase>
#include <QTextDocument>

// These declarations let the two types serve as columns of test data.
Q_DECLARE_METATYPE(EditorParagraphStyleRole)
Q_DECLARE_METATYPE(std::optional<FocusedTextRange::Range>)

namespace {

// Sets nothing but the size, so the role can come from nothing else.
QTextCharFormat sized(double points)
{
    QTextCharFormat format;
    format.setFontPointSize(points);
    return format;
}

} // namespace

class EditorTextStylesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { TestEnvironment::instance().resetDefaults(); }

    void roleFromSize_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<EditorParagraphStyleRole>("role");
        // Body size 16 and default heading sizes.
        QTest::newRow("body text is body, not heading 5") << 16.0 << EditorParagraphStyleRole::body;
        QTest::newRow("within a point of body") << 16.9 << EditorParagraphStyleRole::body;
        // The band around the body size includes its edge: 17 is exactly one point from 16 and
        // still body, while 17.5 is outside and becomes a heading.
        QTest::newRow("17 is still within a point of body") << 17.0 << EditorParagraphStyleRole::body;
        QTest::newRow("17.5 is heading 4") << 17.5 << EditorParagraphStyleRole::heading4;
        // Smaller than body text but more than a point away, so a size below the body's can be a
        // heading as well.
        QTest::newRow("14 is heading 6") << 14.0 << EditorParagraphStyleRole::heading6;
        QTest::newRow("20 below the threshold") << 20.0 << EditorParagraphStyleRole::body;
        // A tie goes to the lower heading number, so to the larger size: here heading 2, whose
        // default is 28 points.
        QTest::newRow("25 ties to the lower heading") << 25.0 << EditorParagraphStyleRole::heading2;
        QTest::newRow("34 is heading 1") << 34.0 << EditorParagraphStyleRole::heading1;
        // There is no upper limit; sizes beyond heading 1 stay heading 1.
        QTest::newRow("60 is heading 1") << 60.0 << EditorParagraphStyleRole::heading1;
    }
    void roleFromSize()
    {
        QFETCH(double, size);
        QFETCH(EditorParagraphStyleRole, role);
        QCOMPARE(EditorParagraphStyleRoles::role(sized(size), 16), role);
    }

    void roleWithoutFontIsBodyAndSizesComeFromPreferences()
    {
        // A format without a size gives nothing to compare, so the role is body.
        QCOMPARE(EditorParagraphStyleRoles::role(QTextCharFormat(), 16), EditorParagraphStyleRole::body);
        // The preference keys are one step off the roles: headingTitle holds the size of heading
        // 1, heading1 that of heading 2, and heading5 that of heading 6.
        UserDefaults::standard().setDouble(QStringLiteral("settings.editor.headingTitle"), 40);
        UserDefaults::standard().setDouble(QStringLiteral("settings.editor.heading1"), -3);
        // A negative size is not used, so heading 2 keeps its default of 28.
        QCOMPARE(EditorParagraphStyleRoles::configuredSize(EditorParagraphStyleRole::heading2), 28.0);
        QCOMPARE(EditorParagraphStyleRoles::role(sized(40), 16), EditorParagraphStyleRole::heading1);
        // With heading 1 at 40 and heading 2 at 28, the size 34 is 6 points from both, and the tie
        // goes to heading 1.
        QCOMPARE(EditorParagraphStyleRoles::role(sized(34), 16), EditorParagraphStyleRole::heading1);
        // A size is held to its settings stepper's range.
        UserDefaults::standard().setDouble(QStringLiteral("settings.editor.heading5"), 1e308);
        QCOMPARE(EditorParagraphStyleRoles::configuredSize(EditorParagraphStyleRole::heading6), 24.0);
        UserDefaults::standard().setDouble(QStringLiteral("settings.editor.fontSize"), 0.5);
        // A positive size that is too small is raised to the minimum of 8, unlike the negative one
        // above, which gave way to the default.
        QCOMPARE(EditorParagraphStyleRoles::configuredSize(EditorParagraphStyleRole::body), 8.0);
    }

    void rolesByName()
    {
        // Names match by exact case, and short forms are not accepted.
        QCOMPARE(EditorParagraphStyleRoles::fromRawValue(QStringLiteral("Heading 1")),
                 std::optional(EditorParagraphStyleRole::heading1));
        QCOMPARE(EditorParagraphStyleRoles::fromRawValue(QStringLiteral("heading 1")), std::nullopt);
        QCOMPARE(EditorParagraphStyleRoles::fromRawValue(QStringLiteral("H1")), std::nullopt);
    }

    void mergedParagraphStyleKeepsTheRest()
    {
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        centred.setTopMargin(30);
        // The role replaces the margin, 30 becoming 0, while the alignment it has no say in stays.
        const QTextBlockFormat body = EditorParagraphStyleRoles::mergedParagraphStyle(centred, EditorParagraphStyleRole::body);
        QCOMPARE(body.alignment(), Qt::AlignHCenter);
        QCOMPARE(body.topMargin(), 0.0);
        // Without a paragraph to start from, the result holds the role's own spacing.
        const QTextBlockFormat h3 = EditorParagraphStyleRoles::mergedParagraphStyle(std::nullopt, EditorParagraphStyleRole::heading3);
        QCOMPARE(h3.topMargin(), 12.0);
        QCOMPARE(h3.bottomMargin(), 5.0);
    }

    void highlightNormalisation_data()
    {
        QTest::addColumn<QString>("strength");
        QTest::addColumn<QColor>("input");
        QTest::addColumn<double>("alpha");
        // Opaque colours are brought down to the strength's upper limit and the faint ones, at
        // 0.1, raised to its lower limit. An unknown strength still has a lower limit, 0.18.
        QTest::newRow("black standard") << QStringLiteral("Standard") << QColor(Qt::black) << 0.34;
        QTest::newRow("black strong") << QStringLiteral("Strong") << QColor(Qt::black) << 0.44;
        QTest::newRow("faint subtle") << QStringLiteral("Subtle") << QColor::fromRgbF(1, 1, 0, 0.1f) << 0.16;
        QTest::newRow("faint unknown strength") << QStringLiteral("Loud") << QColor::fromRgbF(1, 1, 0, 0.1f) << 0.18;
        QTest::newRow("faint strong") << QStringLiteral("Strong") << QColor::fromRgbF(1, 1, 0, 0.1f) << 0.24;
    }
    void highlightNormalisation()
    {
        QFETCH(QString, strength);
        QFETCH(QColor, input);
        QFETCH(double, alpha);
        // The strength is read from the defaults inside normalizeHighlight(), so it has to be
        // written before the call.
        UserDefaults::standard().setString(EditorHighlightStrengths::preferenceKey, strength);
        const std::optional<QColor> out = EditorHighlightStrengths::normalizeHighlight(input);
        QVERIFY(out);
        // Compared in hundredths, because QColor rounds its components when it stores them.
        QCOMPARE(qRound(out->alphaF() * 100), qRound(alpha * 100));
        QVERIFY(out->valueF() >= 0.76f - 1e-3f);
        QVERIFY(out->hsvSaturationF() >= 0.18f - 1e-2f && out->hsvSaturationF() <= 0.88f + 1e-2f);
    }

    void blackHighlightBecomesPaleGrey()
    {
        const std::optional<QColor> out = EditorHighlightStrengths::normalizeHighlight(QColor(Qt::black));
        // Black has neither saturation nor brightness, so both are lifted to their lower limits,
        // 18 and 76 percent.
        QCOMPARE(qRound(out->hsvSaturationF() * 100), 18);
        QCOMPARE(qRound(out->valueF() * 100), 76);
        QCOMPARE(EditorHighlightStrengths::normalizeHighlight(std::nullopt), std::nullopt);
    }

    void fontSettingNames()
    {
        QCOMPARE(toolbarFontSettingName(QFont(QStringLiteral("Menlo"))), QStringLiteral("Menlo"));
        // The system font is saved under a fixed name instead of its family, unlike the other two
        // fonts here.
        QCOMPARE(toolbarFontSettingName(QFontDatabase::systemFont(QFontDatabase::GeneralFont)), systemFontSettingName);
        QCOMPARE(toolbarFontSettingName(QFont(QStringLiteral("Some Serif"))), QStringLiteral("Some Serif"));
    }

    void focusedRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("granularity");
        QTest::addColumn<std::optional<FocusedTextRange::Range>>("range");
        using R = FocusedTextRange::Range;
        const QString prose = QStringLiteral("One two. Three four.\nNext line.");
        QTest::newRow("paragraph with terminator") << prose << 3 << QStringLiteral("paragraph") << std::optional(R{0, 21});
        QTest::newRow("caret at end is last paragraph") << prose << 31 << QStringLiteral("paragraph") << std::optional(R{21, 10});
        // The text has 31 characters, so a caret at 40 lies outside and nothing is focused.
        QTest::newRow("past the end") << prose << 40 << QStringLiteral("paragraph") << std::optional<R>();
        QTest::newRow("first sentence") << prose << 2 << QStringLiteral("sentence") << std::optional(R{0, 8});
        QTest::newRow("second sentence") << prose << 12 << QStringLiteral("sentence") << std::optional(R{9, 11});
        // Position 8 is just past the first full stop and belongs to no sentence. At the very end
        // of the text, though, the last sentence keeps the focus.
        QTest::newRow("between sentences") << prose << 8 << QStringLiteral("sentence") << std::optional<R>();
        QTest::newRow("end focuses last sentence") << prose << 31 << QStringLiteral("sentence") << std::optional(R{21, 10});
        // The caret stands in the empty paragraph after the break, and the focus goes back to the
        // five characters of the sentence before it.
        QTest::newRow("end after a break") << QStringLiteral("Done.\n") << 6 << QStringLiteral("sentence") << std::optional(R{0, 5});
    }
    void focusedRange()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, granularity);
        QFETCH(std::optional<FocusedTextRange::Range>, range);
        QTextDocument document;
        // Each line break becomes one block separator, so the offsets in the rows are document
        // positions too.
        document.setPlainText(text);
        QCOMPARE(FocusedTextRange::compute(&document, caret, granularity), range);
    }
};

QUILLSTEAD_TEST_MAIN(EditorTextStylesTest)
#include "tst_EditorTextStyles.moc"
