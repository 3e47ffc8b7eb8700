/*
 * Checks what EditorSelectionSnapshot reports about the caret or selection of a text view, and how
 * such a snapshot is posted through the notification center. Tests load text with a "|" caret
 * mark, or insert attachments, then compare fields of the snapshot that snapshotOf builds from the
 * view's current cursor. The posting tests observe the shared center instead and collect the user
 * info that arrives. Every test gets a new view, created after the defaults are reset.
 */
#include "support/MarkedText.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"

#include "Models/Records/QXChartAttachment.h"
#include "Models/Records/QuillNoteImageAttachment.h"
#include "Platform/NotificationCenter.h"
#include "Models/Editor/CustomBulletLibrary.h"
#include "Utilities/Text/EditorSelectionSnapshot.h"
#include "Utilities/Formatting/TextFormatProperties.h"
#include "Views/Editor/TextView/EditorSelectionSnapshotPost.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"

#include <QTextBlock>

// The optional list style travels through addColumn and QFETCH as a test data column, which
// requires its type to be known to Qt's meta-type system.
Q_DECLARE_METATYPE(std::optional<EditorListStyle>)

namespace {

// The format handed over is that of the view's own cursor, so a pending typing format can count as
// well as the text around the caret. Black is the colour to expect where the format names none.
EditorSelectionSnapshot snapshotOf(const QTextEdit *view)
{
    const QTextCursor cursor = view->textCursor();
    return EditorSelectionSnapshot::make(view->document(), cursor, cursor.charFormat(), view->document()->defaultFont(),
                                         Qt::black);
}

// Positions count from the start of the document and the end is exclusive: 0 to 1 covers the first
// character only. A separate cursor does the work, so the view's caret and selection stay where
// the test put them. Merging keeps properties that the given format does not set.
void formatRange(QTextEdit *view, int from, int to, const QTextCharFormat &format)
{
    QTextCursor cursor(view->document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
}

QByteArray pngBytes(int width, int height)
{
    return TestImages::encoded(QSize(width, height), Qt::red);
}

} // namespace

class EditorSelectionSnapshotTest : public QObject {
    Q_OBJECT
private:
    // Rebuilt by init and destroyed by cleanup, so text, typing format and note id do not leak
    // from one test into the next.
    std::unique_ptr<QuillsteadTextView> m_view;

private slots:
    void init()
    {
        // Comes before the view is built, so that its constructor already runs with the reset
        // defaults.
        TestEnvironment::instance().resetDefaults();
        m_view = std::make_unique<QuillsteadTextView>();
    }
    void cleanup() { m_view.reset(); }

    // The first character is bold and only the second has 30 points. A reported size of 30
    // therefore proves that the second character was sampled, and any other size that it was not.
    void samplesTheRightCharacter()
    {
        MarkedText::set(m_view.get(), QStringLiteral("|ab"));
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        formatRange(m_view.get(), 0, 1, bold);
        QTextCharFormat big;
        big.setFontPointSize(30);
        formatRange(m_view.get(), 1, 2, big);

        QVERIFY(snapshotOf(m_view.get()).fontSize != 30); // caret at the start samples the first character
        MarkedText::set(m_view.get(), QStringLiteral("ab|"));
        formatRange(m_view.get(), 1, 2, big);
        QCOMPARE(snapshotOf(m_view.get()).fontSize, 30.0); // at the end, the last one

        // A selection reports its first character only.
        QTextCursor selection(m_view->document());
        // This selection also contains the 30 point character, yet must not report its size.
        selection.setPosition(0);
        selection.setPosition(2, QTextCursor::KeepAnchor);
        m_view->setTextCursor(selection);
        QVERIFY(snapshotOf(m_view.get()).fontSize != 30);
        // Without KeepAnchor this drops the old selection and moves the anchor to 1, so the next
        // step selects the second character alone.
        selection.setPosition(1);
        selection.setPosition(2, QTextCursor::KeepAnchor);
        m_view->setTextCursor(selection);
        QCOMPARE(snapshotOf(m_view.get()).fontSize, 30.0);
    }

    // The colours are set as typing attributes and applied to no existing character, so they can
    // reach the snapshot only through the typing format at the caret.
    void caretReportsTheTypingFormat()
    {
        MarkedText::set(m_view.get(), QStringLiteral("text|"));
        QTextCharFormat typing = m_view->typingAttributes();
        typing.setForeground(QColor(Qt::magenta));
        typing.setBackground(QColor(Qt::yellow));
        m_view->setTypingAttributes(typing);
        const EditorSelectionSnapshot snapshot = snapshotOf(m_view.get());
        QCOMPARE(snapshot.foregroundColor, QColor(Qt::magenta));
        QCOMPARE(snapshot.highlightColor, std::optional(QColor(Qt::yellow)));
        // One background brush feeds both the highlight and the paragraph background.
        QCOMPARE(snapshot.paragraphBackgroundColor, std::optional(QColor(Qt::yellow)));
        // A second view is needed because m_view already carries the coloured typing format. Here
        // black comes from the fallback passed by snapshotOf, and a missing background gives no
        // highlight at all.
        QuillsteadTextView fresh;
        MarkedText::set(&fresh, QStringLiteral("plain|"));
        QCOMPARE(snapshotOf(&fresh).foregroundColor, QColor(Qt::black));
        QCOMPARE(snapshotOf(&fresh).highlightColor, std::nullopt);
    }

    // Each row marks the caret on the line under test and names the expected style and kind. QTest
    // converts the plain literals in the last column to QString.
    void listStyleOfTheLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<std::optional<EditorListStyle>>("style");
        QTest::addColumn<QString>("kind");
        QTest::newRow("en dash") << QStringLiteral("\u2013 x|") << std::optional(EditorListStyle::dash) << "bullet";
        QTest::newRow("hyphen") << QStringLiteral("- x|") << std::optional(EditorListStyle::dash) << "bullet";
        QTest::newRow("ticked box") << QStringLiteral("\u2611 x|") << std::optional(EditorListStyle::checkbox) << "bullet";
        QTest::newRow("twelve") << QStringLiteral("12. x|") << std::optional(EditorListStyle::decimal) << "numbered";
        // The letter c is also a roman numeral, but a single "c." counts as a letter, while a
        // single "I." further down counts as roman.
        QTest::newRow("c") << QStringLiteral("c. x|") << std::optional(EditorListStyle::lowerAlpha) << "numbered";
        QTest::newRow("iv") << QStringLiteral("iv. x|") << std::optional(EditorListStyle::lowerRoman) << "numbered";
        QTest::newRow("I") << QStringLiteral("I. x|") << std::optional(EditorListStyle::upperRoman) << "numbered";
        // Only a full stop makes a number a list marker here; with a parenthesis the line has
        // neither style nor kind.
        QTest::newRow("parenthesis") << QStringLiteral("12) x|") << std::optional<EditorListStyle>() << "none";
        QTest::newRow("indented by spaces") << QStringLiteral("   \u2022 x|") << std::optional(EditorListStyle::disc) << "bullet";
        // The caret is on the third line, so the lines above it are there as context: a and b lead
        // up to c as a letter.
        QTest::newRow("c in a letter list") << QStringLiteral("a. x\nb. y\nc. z|") << std::optional(EditorListStyle::lowerAlpha)
                                            << "numbered";
        QTest::newRow("ii in a roman list") << QStringLiteral("i. x\nii. y|") << std::optional(EditorListStyle::lowerRoman)
                                            << "numbered";
    }
    void listStyleOfTheLine()
    {
        QFETCH(QString, line);
        QFETCH(std::optional<EditorListStyle>, style);
        QFETCH(QString, kind);
        MarkedText::set(m_view.get(), line);
        const EditorSelectionSnapshot snapshot = snapshotOf(m_view.get());
        QCOMPARE(snapshot.listStyle, style);
        QCOMPARE(snapshot.listKind, kind);
    }

    // A marker known only from the custom library has no built-in style to report, so the style
    // stays empty. The library is shared, not part of m_view, which is why the bullets are taken
    // out again at the end.
    void customBulletsAreNoListStyle()
    {
        CustomBulletLibrary::shared().addBullet({QUuid::createUuid(), QStringLiteral("\u27A4"), QStringLiteral("A"), {}, {}, {}, {}});
        // This custom bullet uses the same character as the built-in disc. The built-in style must
        // win, so registering it does not change what a disc line reports.
        CustomBulletLibrary::shared().addBullet({QUuid::createUuid(), QStringLiteral("\u2022"), QStringLiteral("B"), {}, {}, {}, {}});
        MarkedText::set(m_view.get(), QStringLiteral("\u27A4 x|"));
        QCOMPARE(snapshotOf(m_view.get()).listStyle, std::nullopt);
        MarkedText::set(m_view.get(), QStringLiteral("\u2022 x|"));
        QCOMPARE(snapshotOf(m_view.get()).listStyle, std::optional(EditorListStyle::disc));
        for (const CustomBullet &bullet : CustomBulletLibrary::shared().bullets())
            CustomBulletLibrary::shared().removeBullet(bullet.id);
    }

    void paragraphValues()
    {
        MarkedText::set(m_view.get(), QStringLiteral("para|"));
        QTextBlockFormat format;
        format.setAlignment(Qt::AlignRight);
        format.setLeftMargin(30);
        // The text indent is relative to the left margin, while the snapshot reports the first
        // line from the edge: 30 - 10 = 20.
        format.setTextIndent(-10);
        // Comes back as a tail indent of -12, because that value is negative when it runs inward
        // from the right.
        format.setRightMargin(12);
        format.setTopMargin(4);
        format.setBottomMargin(6);
        format.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);
        // The snapshot turns this level and the widow factor below into plain flags. The values 3
        // and 0.01 show that a flag does not depend on the number being exactly 1.
        format.setProperty(TextFormatProperties::KeepWithNextLevel, 3);
        format.setProperty(TextFormatProperties::WidowControlFactor, 0.01);
        format.setProperty(TextFormatProperties::HyphenationFactor, 0.5);
        // textCursor() returns a copy, but a block format set through it still changes the
        // document's paragraph.
        m_view->textCursor().setBlockFormat(format);
        const EditorSelectionSnapshot snapshot = snapshotOf(m_view.get());
        QCOMPARE(snapshot.alignment, Qt::AlignRight);
        QCOMPARE(snapshot.headIndent, 30.0);
        QCOMPARE(snapshot.firstLineHeadIndent, 20.0);
        QCOMPARE(snapshot.tailIndent, -12.0);
        QCOMPARE(snapshot.paragraphSpacingBefore, 4.0);
        QCOMPARE(snapshot.paragraphSpacingAfter, 6.0);
        QCOMPARE(snapshot.lineSpacing, 3.0);
        QCOMPARE(snapshot.hyphenationFactor, 0.5);
        QVERIFY(snapshot.keepWithNext);
        QVERIFY(snapshot.widowControl);
        // No property for this was set above, so the flag must default to false.
        QVERIFY(!snapshot.keepsLinesTogether);
    }

    // The role is derived from the font size. No body size is set here, so the one left by the
    // reset defaults applies, under which 34 points read as a heading and 16 as body text.
    void rolesAgainstTheConfiguredBodySize()
    {
        MarkedText::set(m_view.get(), QStringLiteral("Title|"));
        QTextCharFormat heading;
        heading.setFontPointSize(34);
        formatRange(m_view.get(), 0, 5, heading);
        QCOMPARE(snapshotOf(m_view.get()).paragraphRole, EditorParagraphStyleRole::heading1);
        QTextCharFormat body;
        body.setFontPointSize(16);
        formatRange(m_view.get(), 0, 5, body);
        QCOMPARE(snapshotOf(m_view.get()).paragraphRole, EditorParagraphStyleRole::body);
    }

    void reportsTheSelectedAttachment()
    {
        m_view->insertImageAttachment(pngBytes(120, 60));
        QTextCursor after(m_view->document());
        // The image takes up one character, so position 1 is directly behind it. A bare caret
        // there is enough for the image to be reported.
        after.setPosition(1);
        m_view->setTextCursor(after);
        std::optional<SelectedImageInfo> image = snapshotOf(m_view.get()).selectedImage;
        QVERIFY(image);
        QCOMPARE(image->width, 120.0);
        QCOMPARE(image->originalHeight, 60.0);
        QCOMPARE(snapshotOf(m_view.get()).selectedChart, std::nullopt);

        // Moves the caret in front of the image, so the chart goes in ahead of it. The image is
        // then next to the selected chart and must still not be reported.
        after.setPosition(0);
        m_view->setTextCursor(after);
        m_view->insertChartAttachment(QXChartBlock());
        const EditorSelectionSnapshot chart = snapshotOf(m_view.get()); // the new chart is selected
        QVERIFY(chart.selectedChart);
        QCOMPARE(chart.selectedChart->kind, QXChartKind::bar);
        QCOMPARE(chart.selectedImage, std::nullopt);
    }

    void postCarriesTheNoteOnlyWhenKnown()
    {
        // The observer writes into this list by reference, so it is declared before the receiver
        // and outlives it.
        QList<QVariantMap> infos;
        QObject receiver;
        NotificationCenter::defaultCenter().addObserver(EditorSelectionSnapshotNotifications::didChange, &receiver,
                                                        [&](const Notification &n) { infos.append(n.userInfo); });
        QTextEdit plain;
        postEditorSelectionSnapshot(&plain);
        postEditorSelectionSnapshot(m_view.get());
        const QUuid note = QUuid::createUuid();
        m_view->setEditorNoteID(note);
        // Discards whatever was posted before and while the note was set, which leaves exactly the
        // two posts below to count.
        infos.clear();
        postEditorSelectionSnapshot(m_view.get());
        const QUuid other = QUuid::createUuid();
        // An id passed explicitly takes precedence over the one stored in the view.
        postEditorSelectionSnapshot(m_view.get(), other);
        QCOMPARE(infos.size(), 2);
        QCOMPARE(infos.at(0).value(EditorSelectionSnapshotNotifications::targetNoteIDKey).toUuid(), note);
        QCOMPARE(infos.at(1).value(EditorSelectionSnapshotNotifications::targetNoteIDKey).toUuid(), other);
    }

    // Neither a plain QTextEdit nor a view without a note id suppresses the post. The key is left
    // out entirely rather than sent with a null id, so observers can test for its presence.
    void postWithoutNoteHasNoTargetKey()
    {
        QList<QVariantMap> infos;
        QObject receiver;
        NotificationCenter::defaultCenter().addObserver(EditorSelectionSnapshotNotifications::didChange, &receiver,
                                                        [&](const Notification &n) { infos.append(n.userInfo); });
        QTextEdit plain;
        postEditorSelectionSnapshot(&plain);
        postEditorSelectionSnapshot(m_view.get());
        QCOMPARE(infos.size(), 2);
        for (const QVariantMap &info : infos) {
            QVERIFY(!info.contains(EditorSelectionSnapshotNotifications::targetNoteIDKey));
            QVERIFY(info.value(EditorSelectionSnapshotNotifications::snapshotKey).canConvert<EditorSelectionSnapshot>());
        }
    }

    // There is no character to sample, yet the snapshot must still offer a usable font size.
    void emptyTextStillReports()
    {
        const EditorSelectionSnapshot snapshot = snapshotOf(m_view.get());
        QCOMPARE(snapshot.listKind, QStringLiteral("none"));
        QVERIFY(snapshot.fontSize > 0);
        QCOMPARE(snapshot.selectedImage, std::nullopt);
    }
};

// The test class has Q_OBJECT inside a source file, so its generated moc code must be included
// after the class.
QUILLSTEAD_TEST_MAIN(EditorSelectionSnapshotTest)
#include "tst_EditorSelectionSnapshot.moc"
