/*
 * Checks the views that show a note in a side pane without letting it be edited, either as text
 * under a header or as a PDF. A note may hold its text in up to three forms, tried from the
 * richest down, and its PDF as a file under the project root or as bytes of its own. The tests
 * build such notes in memory, hand them to a view and check what is shown, how a failure is worded
 * and what would be opened outside. Loading and long layouts finish in later turns of the event
 * loop, so their results are waited for.
 */
#include "Views/Window/PaneFileLauncher/PaneReadOnlyAttributedText.h"
#include "Views/Window/PaneFileLauncher/PaneReadOnlyNoteView.h"
#include "Views/Window/PaneFileLauncher/PaneReadOnlyPDFView.h"

#include "support/PdfFixtures.h"
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "State/AppStateOperationsFixture.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Pdf/PDFAssetStore.h"
#include "Utilities/RichText/QuillsteadRTF.h"
#include "Utilities/RichText/RichNoteContentPayload.h"
#include "Utilities/Text/ParagraphLength.h"
#include "Views/Editor/Pdf/PdfPageView.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

namespace {

// Archives the text in bold. The weight serves as a mark: text that comes out bold was read from
// this payload and not from the RTF or the plain body.
std::optional<QByteArray> richPayload(const QString &text)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(text, bold);
    return AttachmentManager::archivePayload(document);
}

// Keeps the default weight, so text read from here can be told from the bold payload.
std::optional<QByteArray> rtf(const QString &text)
{
    QTextDocument document(text);
    return QuillsteadRTF::data(document);
}

// Is marked as a PDF but has nothing to show yet. A test adds an asset ID for a file in the
// project, or a payload for bytes carried by the note itself.
NoteRecord pdfNote()
{
    NoteRecord note;
    note.id = QUuid::createUuid();
    note.title = QStringLiteral("Paper");
    note.embeddedFileType = QString::fromLatin1(NoteRecord::pdfFileType);
    return note;
}

// Counts the events of one type an object receives.
class EventCounter : public QObject {
public:
    // The counter is borrowed, not owned, so the integer has to outlive this object.
    EventCounter(QEvent::Type type, int *count) : m_type(type), m_count(count) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++*m_count;
        // Returning false passes the event on, so the watched object behaves as if nobody were
        // counting.
        return false;
    }

private:
    QEvent::Type m_type;
    int *m_count;
};

} // namespace

// The tests share no members; each builds its own notes and views, so they can run alone or in any
// order.
class TestPaneReadOnlyViewers : public QObject {
    Q_OBJECT

private slots:
    void textFallsBackFromPayloadToRtfToPlain_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("payload");
        QTest::addColumn<std::optional<QByteArray>>("bodyRTF");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("bold");
        const std::optional<QByteArray> none;
        // Starts from a payload that reads well and changes nothing but its version, so falling
        // back to the RTF can be due to the version alone and not to broken JSON.
        RichNoteContentPayload otherVersion = *RichNoteContentPayload::fromJson(*richPayload(QStringLiteral("v2")));
        otherVersion.version = 2;
        QTest::newRow("payload") << richPayload(QStringLiteral("Rich")) << rtf(QStringLiteral("Rtf")) << "Rich" << true;
        QTest::newRow("other version") << std::optional<QByteArray>(otherVersion.toJson()) << rtf(QStringLiteral("Rtf"))
                                       << "Rtf" << false;
        QTest::newRow("garbage payload") << std::optional<QByteArray>("{]") << rtf(QStringLiteral("Rtf")) << "Rtf" << false;
        // The group is opened and not closed, so the RTF reader has to refuse it. With no payload
        // either, the plain body is what remains.
        QTest::newRow("broken rtf") << none << std::optional<QByteArray>("{\\rtf1 ") << "Plain body" << false;
        QTest::newRow("plain") << none << none << "Plain body" << false;
    }
    void textFallsBackFromPayloadToRtfToPlain()
    {
        QFETCH(std::optional<QByteArray>, payload);
        QFETCH(std::optional<QByteArray>, bodyRTF);
        QFETCH(QString, expected);
        QFETCH(bool, bold);
        NoteRecord note;
        note.body = QStringLiteral("Plain body");
        note.richContentPayload = payload;
        note.bodyRTF = bodyRTF;
        const std::unique_ptr<QTextDocument> text = PaneReadOnlyNoteView::attributed(note);
        QCOMPARE(text->toPlainText(), expected);
        // Takes the first run of characters in the first paragraph; each sample is a single run,
        // so its format speaks for the whole text.
        const QTextCharFormat format = text->begin().begin().fragment().charFormat();
        QCOMPARE(format.fontWeight() >= QFont::Bold, bold);
        // The plain body has no formatting of its own, so the view has to supply the font size.
        // Text from the other two forms is not held to it.
        if (expected == QLatin1String("Plain body"))
            QCOMPARE(format.font().pixelSize(), 14);
    }

    void textIsSelectableButNotEditable()
    {
        NoteRecord note;
        note.title = QStringLiteral("Draft");
        note.body = QStringLiteral("Read me");
        // The view is given no application state here, and has to show a text note without it.
        PaneReadOnlyNoteView view(nullptr);
        view.resize(300, 400);
        view.setNote(note, QStringLiteral("Current Project"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        PaneReadOnlyAttributedText *text = view.textView();
        QVERIFY(text->isReadOnly());
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("xyz"));
        QCOMPARE(text->toPlainText(), QStringLiteral("Read me"));
        // Selecting everything by keyboard shows that read-only still leaves the text open to
        // selection, which copying depends on.
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(text->textCursor().selectedText(), QStringLiteral("Read me"));
        QCOMPARE(view.sourceLabelView()->text(), QStringLiteral("Current Project"));
    }

    void aLongParagraphIsShownBroken()
    {
        NoteRecord note;
        note.title = QStringLiteral("Long");
        // Makes one paragraph of 5 * 50,000 = 250,000 characters, which has to be split over three
        // blocks.
        note.body = QStringLiteral("word ").repeated(50000);
        PaneReadOnlyNoteView view(nullptr);
        view.resize(300, 400);
        view.setNote(note, QStringLiteral("Current Project"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QTextDocument *shown = view.textView()->document();
        QCOMPARE(shown->blockCount(), 3);
        // The length of a block counts its closing separator as one character, hence the 1 taken
        // off before comparing with the limit.
        for (QTextBlock block = shown->begin(); block.isValid(); block = block.next())
            QVERIFY(block.length() - 1 <= ParagraphLength::maximumCharacters);
        // Taking the added line breaks out again must give back the body exactly, so splitting may
        // neither drop nor replace a character, not even a space at the break.
        QCOMPARE(shown->toPlainText().remove(QLatin1Char('\n')), note.body);
    }

    // A stretch of hex digits with no place to break is wrapped at any
    // character, every line within the view; prose wraps by words.
    void aStretchWithNoPlaceToBreakIsWrappedAnywhere()
    {
        NoteRecord note;
        note.title = QStringLiteral("Digits");
        // Gives 16 * 20,000 = 320,000 characters without a single space.
        note.body = QStringLiteral("0123456789abcdef").repeated(20000);
        PaneReadOnlyNoteView view(nullptr);
        view.resize(300, 400);
        view.setNote(note, QStringLiteral("Current Project"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const PaneReadOnlyAttributedText *text = view.textView();
        QCOMPARE(text->wordWrapMode(), QTextOption::WrapAnywhere);
        // The document's own option is checked as well as the editor's, since the layout takes its
        // wrap mode from the document.
        QCOMPARE(text->document()->defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);
        const QTextLayout *first = text->document()->begin().layout();
        QTRY_VERIFY(first->lineCount() > 1);
        QVERIFY(first->lineAt(0).naturalTextWidth() <= text->viewport()->width());
        QCOMPARE(text->document()->toPlainText().remove(QLatin1Char('\n')), note.body);

        // The same view now gets ordinary prose. The wrap mode has to be chosen afresh for each
        // note, or the words would go on being cut at any character.
        note.body = QStringLiteral("Words that wrap by words. ").repeated(100);
        view.setNote(note, QStringLiteral("Current Project"));
        QCOMPARE(view.textView()->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

    // Lines of the largest font reaching past the 8,388,607 pixels Qt lays
    // out without pages: the note is laid out to its end while the window answers.
    void aNoteTallerThanTheLayoutLimitIsLaidOutToItsEnd()
    {
        NoteRecord note;
        note.title = QStringLiteral("Tall");
        note.body = QStringLiteral("Go\n").repeated(12000);
        // RTF counts font sizes in half points, so \fs1024 is 512 points, about 683 pixels at 96
        // dots per inch before line spacing. To pass 8,388,607 pixels, the 12,000 lines need to
        // average just over 699 pixels each.
        note.bodyRTF = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs1024 " + QByteArray("Go\\par\n").repeated(12000) + "}";
        PaneReadOnlyNoteView view(nullptr);
        view.resize(300, 400);
        view.setNote(note, QStringLiteral("Current Project"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        int turns = 0;
        QTimer ticking;
        // A timer with interval 0 fires whenever the event loop is free. If the layout ran in one
        // go, hardly a tick would get in before it ended, so the count shows that the window kept
        // answering.
        ticking.setInterval(0);
        connect(&ticking, &QTimer::timeout, this, [&turns] { ++turns; });
        ticking.start();
        QTextDocument *shown = view.textView()->document();
        // A paragraph has no lines until it is laid out, so lines in the last one mean that the
        // layout has reached the end of the note.
        QTRY_VERIFY_WITH_TIMEOUT(shown->lastBlock().layout()->lineCount() > 0, 60000);
        QVERIFY(turns > 3);
        // Having lines is not enough: the last paragraph must also sit at its true height, beyond
        // the limit, and not be squeezed in below it.
        const qreal bottom = shown->documentLayout()->blockBoundingRect(shown->lastBlock()).bottom();
        QVERIFY2(bottom > 8'388'607, qPrintable(QString::number(bottom)));
    }

    void longTitleKeepsToTwoLines()
    {
        const QString title = QStringLiteral("word ").repeated(60).trimmed();
        QFont font;
        font.setPixelSize(13);
        const QString cut = PaneReadOnlyNoteView::elidedToLines(title, font, 200, 2);
        // Sixty words cannot fit on two lines of 200 pixels, so the cut text must end in an
        // ellipsis (U+2026). A title that fits comes back unchanged, without one.
        QVERIFY(cut.endsWith(QChar(0x2026)));
        QVERIFY(cut.size() < title.size());
        QCOMPARE(PaneReadOnlyNoteView::elidedToLines(QStringLiteral("Short"), font, 200, 2), QStringLiteral("Short"));
    }

    void pdfRendersFromTheAssetOrInlineBytes()
    {
        // Records the addresses the view asks to open, so the test can compare them in openedUrls.
        RecordingUserInteraction interaction;
        QTemporaryDir root;
        NoteRecord note = pdfNote();
        note.embeddedFileAssetID = JsonCodec::uuidString(QUuid::createUuid());
        // The view is given just the project root and the note, and has to work out this path from
        // the asset ID; the test builds the same one to put a file there.
        const QString asset = root.path() + QStringLiteral("/.quillstead/assets/pdfs/") + *note.embeddedFileAssetID
            + QStringLiteral(".pdf");
        QDir().mkpath(QFileInfo(asset).absolutePath());
        QVERIFY(PdfFixtures::writePdf(asset, 2));

        PaneReadOnlyPDFView view;
        view.resize(300, 400);
        view.configure(note, root.path());
        QTRY_VERIFY(view.showsDocument());
        QCOMPARE(view.pdfView()->pageCount(), 2);
        QVERIFY(view.previewButton()->isHidden());
        QCOMPARE(view.fallbackURL(), std::optional<QString>(asset));

        // A legacy note with only its bytes renders from them, with a
        // private copy for the desktop's viewer that goes with the view.
        NoteRecord legacy = pdfNote();
        legacy.embeddedFilePayload = PdfFixtures::makePdf(1);
        // The same view is used again, now without a project root, so the note's bytes are the one
        // source left.
        view.configure(legacy, std::nullopt);
        QTRY_VERIFY(view.showsDocument());
        const std::optional<QString> copy = view.fallbackURL();
        QVERIFY(copy && QFileInfo(*copy).fileName().startsWith(QStringLiteral("Quillstead-LegacyPDF-")));
        QVERIFY(QFile::exists(*copy));
        // The copy holds the contents of a note, so neither the group nor other users may read it.
        QCOMPARE(QFile(*copy).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
        view.openInPreview();
        QCOMPARE(interaction.openedUrls, QList<QUrl>{QUrl::fromLocalFile(*copy)});

        // Failing afterwards leaves nothing of that note behind the button.
        NoteRecord missing = pdfNote();
        missing.embeddedFileAssetID = JsonCodec::uuidString(QUuid::createUuid());
        // With no file behind the ID the failure is known before the call returns, so nothing is
        // waited for. The copy made for the earlier note has to be gone by then too.
        view.configure(missing, root.path());
        QVERIFY(!view.showsDocument());
        QVERIFY(!view.failureLabel()->isHidden());
        QVERIFY(view.previewButton()->isHidden());
        QVERIFY(!view.hasPayload());
        QVERIFY(!view.fallbackURL());
        QVERIFY(!QFile::exists(*copy));
        // There is nothing left to open, so the list stays at the one address recorded before.
        view.openInPreview();
        QCOMPARE(interaction.openedUrls.size(), 1);
    }

    void unreadableAssetOffersTheFileItself()
    {
        RecordingUserInteraction interaction;
        QTemporaryDir root;
        NoteRecord note = pdfNote();
        note.embeddedFileAssetID = JsonCodec::uuidString(QUuid::createUuid());
        const QString asset = root.path() + QStringLiteral("/.quillstead/assets/pdfs/") + *note.embeddedFileAssetID
            + QStringLiteral(".pdf");
        QDir().mkpath(QFileInfo(asset).absolutePath());
        QFile file(asset);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a pdf at all");
        file.close();
        PaneReadOnlyPDFView view;
        view.resize(300, 400);
        // The view must be on screen here: isVisible is false for a child of a window that is not
        // shown. The test above does not show its view and asks isHidden, which looks at the
        // child's own flag.
        view.show();
        view.configure(note, root.path());
        QTRY_VERIFY(view.failureLabel()->isVisible());
        QVERIFY(!view.showsDocument());
        QCOMPARE(view.failureLabel()->text(), QStringLiteral("Unable to render PDF.\nIts file is damaged or is not a PDF."));
        QVERIFY(view.previewButton()->isVisible());
        QTest::mouseClick(view.previewButton(), Qt::LeftButton);
        QCOMPARE(interaction.openedUrls, QList<QUrl>{QUrl::fromLocalFile(asset)});
        QVERIFY(!renderToPng(&view, QStringLiteral("pane-readonly-pdf-failure")).isEmpty());

        // One locked with a password says so, and goes to the PDF viewer, which asks for it.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Overwrites the same path under the same asset ID, so the view must read the file again
        // instead of keeping its earlier verdict.
        file.write(PdfFixtures::editedWithQpdf(PdfFixtures::makePdf(1), {}, u"secret"_qs));
        file.close();
        view.configure(note, root.path());
        QTRY_COMPARE(view.failureLabel()->text(), u"Unable to render PDF.\nIts file is locked with a password."_qs);
        QTest::mouseClick(view.previewButton(), Qt::LeftButton);
        QCOMPARE(interaction.openedUrls.size(), 2);
        QCOMPARE(interaction.openedUrls.last(), QUrl::fromLocalFile(asset));
        // So does a note's own copy.
        NoteRecord inlineLocked = pdfNote();
        // The wording depends on the source: bytes held by the note give "It is locked", a file in
        // the project "Its file is locked".
        inlineLocked.embeddedFilePayload = PdfFixtures::editedWithQpdf(PdfFixtures::makePdf(1), {}, u"secret"_qs);
        view.configure(inlineLocked, std::nullopt);
        QTRY_COMPARE(view.failureLabel()->text(), u"Unable to render PDF.\nIt is locked with a password."_qs);

        // A file that is a link leading out says so, on lines that fit the pane.
        QTemporaryDir elsewhere;
        QVERIFY(PdfFixtures::writePdf(elsewhere.filePath(u"real.pdf"_qs), 1));
        // QFile::link does not replace an existing name, so the old file has to go first.
        QVERIFY(QFile::remove(asset));
        QVERIFY(QFile::link(elsewhere.filePath(u"real.pdf"_qs), asset));
        view.configure(note, root.path());
        // The link is refused within the call, before any loading, so this is checked without
        // waiting.
        QVERIFY(!view.showsDocument());
        QCOMPARE(view.failureLabel()->text(),
                 u"Unable to render PDF.\nIts file is a link that leads out of the project's PDF folder, which "
                 "Quillstead does not follow."_qs);
        QCOMPARE(view.failureLabel()->accessibleName(), view.failureLabel()->text());
        QVERIFY(view.failureLabel()->geometry().width() <= view.width());
        // The message is longer than the pane is wide, so it has to wrap; a height of three lines
        // or more shows that no part is cut off by keeping it on one.
        QVERIFY(view.failureLabel()->geometry().height() >= 3 * view.failureLabel()->fontMetrics().height());
        // Unlike a damaged or locked file, a link that leads out is not offered for opening
        // elsewhere.
        QVERIFY(view.previewButton()->isHidden());
    }

    // Fitted to its width, a page may be just tall enough to need the
    // vertical scroll bar at one width and not at the width the bar leaves:
    // at no pane width may the view keep laying itself out.
    void fittedPDFSettlesAtEveryWidth()
    {
        PaneReadOnlyPDFView view;
        NoteRecord note = pdfNote();
        note.embeddedFilePayload = PdfFixtures::makePdf(1);
        view.resize(260, 300);
        view.show();
        view.configure(note, std::nullopt);
        QTRY_VERIFY(view.showsDocument());
        int resizes = 0;
        EventCounter counter(QEvent::Resize, &resizes);
        // Watches the viewport and not the view, because a scroll bar that comes and goes changes
        // the size of the viewport alone.
        view.pdfView()->viewport()->installEventFilter(&counter);
        // Tries 91 widths, from 180 to 360 in steps of 2, since the trouble may show at just a few
        // of them.
        for (int width = 180; width <= 360; width += 2) {
            view.resize(width, 300);
            for (int round = 0; round < 3; ++round)
                QCoreApplication::processEvents();
            // The first three rounds may resize the viewport, as the new width has to take effect.
            // Counting starts afresh here, and any resize in the next three means that the layout
            // has not settled.
            resizes = 0;
            for (int round = 0; round < 3; ++round)
                QCoreApplication::processEvents();
            QVERIFY2(resizes == 0, qPrintable(QStringLiteral("width %1").arg(width)));
        }
    }

    void hostileInputsNeverCrashThePDFView()
    {
        PaneReadOnlyPDFView view;
        view.resize(200, 300);
        for (const QString &path : TestEnvironment::hostileInputs()) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            NoteRecord note = pdfNote();
            // Reads at most 8 MiB, so a larger input is cut off there, which is just one more way
            // for it to be broken.
            note.embeddedFilePayload = file.read(8 * 1024 * 1024);
            view.configure(note, std::nullopt);
            // Either outcome will do, a document or a failure message; what may not happen is that
            // the view ends up with neither. The path is printed to tell which input did it.
            QTRY_VERIFY2(view.showsDocument() || !view.failureLabel()->isHidden(), qPrintable(path));
        }
    }

    void rendersANoteWithItsHeader()
    {
        AppState state;
        NoteRecord note;
        note.title = QStringLiteral("A note launched into the pane with a title long enough to wrap twice or more");
        note.richContentPayload = richPayload(QStringLiteral("Bold opening words of the note."));
        PaneReadOnlyNoteView view(&state);
        view.resize(260, 300);
        view.setNote(note, QStringLiteral("Imported from Files"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(!renderToPng(&view, QStringLiteral("pane-readonly-note")).isEmpty());

        NoteRecord pdf = pdfNote();
        pdf.embeddedFilePayload = PdfFixtures::makePdf(2);
        // Switches the same view from text to a PDF, so the text has to make way and not stay
        // visible beside it.
        view.setNote(pdf, QStringLiteral("Dropped PDF"));
        const auto *shown = qobject_cast<PaneReadOnlyPDFView *>(view.pdfView());
        // The cast gives null if there is no PDF view or it is of another class, and this stops
        // the test before the pointer is used.
        QVERIFY(shown);
        QTRY_VERIFY(shown->showsDocument());
        QVERIFY(view.textView()->isHidden());
        QVERIFY(!renderToPng(&view, QStringLiteral("pane-readonly-pdf")).isEmpty());
    }
};

QUILLSTEAD_TEST_MAIN(TestPaneReadOnlyViewers)
#include "tst_PaneReadOnlyViewers.moc"
