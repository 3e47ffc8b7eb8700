/*
 * Exercises what a mouse click on a link in the note editor leads to: selecting a note, posting a
 * PDF navigation, moving the caret, opening a URL outside, asking first, alerting or beeping. Each
 * test row gets a new interaction recorder, app state and shown editor from init(). A test then
 * puts an anchor format on part of the text, sends real mouse events to the view's viewport, and
 * reads the effects from the recorder, the state and the collected notifications. Later tests
 * check how links are drawn, and that the drawn place and the clickable place agree under zoom.
 */
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "Models/Records/NoteRecord.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QUndoStack>

// Qt Test runs init() and cleanup() around every test function and again for every data row, so no
// row sees another's selection, beeps or opened URLs. A slot ending in _data supplies the rows for
// the slot of the same name without that ending.
class tst_EditorLinkClicks : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void noteLinks_data();
    void noteLinks();
    void pdfLinkSelectsThePdfNoteAndNavigatesLater_data();
    void pdfLinkSelectsThePdfNoteAndNavigatesLater();
    void pdfLinkToAnOrdinaryOrMissingNoteChangesNothing_data();
    void pdfLinkToAnOrdinaryOrMissingNoteChangesNothing();
    void otherLinksOpenOutsideByScheme_data();
    void otherLinksOpenOutsideByScheme();
    void runnableFileLinkIsNeverOpened();
    void linkToAPlaceInTheNoteMovesTheCaretThere();
    void dragOverLinkSelectsInsteadOfFollowing();
    void linksShowAsLinksWithoutChangingTheText();
    void linkLookFollowsEditsAndReloads();
    void clicksFollowALinkWhereItIsDrawn_data();
    void clicksFollowALinkWhereItIsDrawn();

private:
    void setLink(const QString &url);
    void clickLink();

    // Declared in order of dependence: the editor keeps working with a raw pointer to the state,
    // so it must go first. Both cleanup() and the reverse order of member destruction ensure that.
    std::unique_ptr<RecordingUserInteraction> m_interaction;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<RichTextViewRepresentable> m_editor;
    // Serves only as the identity under which the notification observer is registered and later
    // removed. It lives as long as the test object, unlike the three pointers above.
    QObject m_observer;
    // Holds the user info of each PDF navigation posted during the current row, in order of
    // arrival. The test object is reused between rows, so init() has to empty it.
    QList<QVariantMap> m_navigations;
    QUuid m_noteID;
    QUuid m_pdfID;
};

// Prepares two notes, one ordinary and one with an embedded PDF, and an editor that shows a third
// note whose ID is not in the state. Nothing is selected at first, so a selection seen after a
// click comes from that click.
void tst_EditorLinkClicks::init()
{
    TestEnvironment::instance().resetDefaults();
    m_interaction = std::make_unique<RecordingUserInteraction>();
    m_state = std::make_unique<AppState>();
    m_noteID = QUuid::createUuid();
    m_pdfID = QUuid::createUuid();
    NoteRecord note;
    note.id = m_noteID;
    note.title = QStringLiteral("Target");
    NoteRecord pdf;
    pdf.id = m_pdfID;
    pdf.title = QStringLiteral("Paper");
    pdf.embeddedFileType = QString::fromLatin1(NoteRecord::pdfFileType);
    pdf.embeddedFileAssetID = QStringLiteral("asset-1");
    m_state->setNotes({note, pdf});
    // Both panes start occupied so that tests can tell a followed link, which empties them, from a
    // failed one, which must leave them as they were.
    m_state->setBinderPaneNoteID(m_noteID);
    m_state->setInspectorPaneNoteID(m_pdfID);

    RichTextViewRepresentable::Inputs inputs;
    inputs.noteID = QUuid::createUuid();
    inputs.plainFallback = QStringLiteral("see the linked words here");
    inputs.appState = m_state.get();
    m_editor = std::make_unique<RichTextViewRepresentable>(inputs);
    m_editor->resize(500, 300);
    m_editor->show();
    // Clicks are aimed at points taken from the laid-out text, so the window has to be on screen
    // before any test asks for a position.
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));

    m_navigations.clear();
    NotificationCenter::defaultCenter().addObserver(AppCommandEvents::navigatePDFAnnotation, &m_observer,
                                                    [this](const Notification &n) { m_navigations.append(n.userInfo); });
}

void tst_EditorLinkClicks::cleanup()
{
    // The observer's lambda captures this test object and appends to its list. Removing it here
    // also keeps registrations from piling up: otherwise the second row would record each
    // navigation twice.
    NotificationCenter::defaultCenter().removeObservers(&m_observer);
    m_editor.reset();
    m_state.reset();
    m_interaction.reset();
}

// "linked words" (positions 8 to 20) carries the link.
void tst_EditorLinkClicks::setLink(const QString &url)
{
    QTextCursor cursor(m_editor->textView()->document());
    cursor.setPosition(8);
    cursor.setPosition(20, QTextCursor::KeepAnchor);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(url);
    // Merging adds the anchor properties and leaves the other character properties alone. It
    // replaces an earlier target on the same words, so a test may call this repeatedly to try
    // several links.
    cursor.mergeCharFormat(link);
}

// Clicks in the middle of the link: position 12 lies within the 8 to 20 range, at the "e" of
// "linked". The anchor check first proves that the point really hits a link, so that a test
// expecting no effect cannot pass merely by clicking beside it.
void tst_EditorLinkClicks::clickLink()
{
    QuillsteadTextView *view = m_editor->textView();
    QTextCursor inside(view->document());
    inside.setPosition(12);
    const QPoint point = view->cursorRect(inside).center();
    QCOMPARE(view->anchorAt(point).isEmpty(), false);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
}

void tst_EditorLinkClicks::noteLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opens");
    const QUuid missing = QUuid::createUuid();
    QTest::newRow("note link") << "quillstead://note/%1" << true;
    QTest::newRow("earlier scheme") << "quillbook://note/%1" << true;
    // This row already holds a complete ID and has no %1, so the arg() call in the test leaves it
    // unchanged and the link keeps pointing at a note the state does not have.
    QTest::newRow("missing note") << QStringLiteral("quillstead://note/") + missing.toString(QUuid::WithoutBraces) << false;
}

void tst_EditorLinkClicks::noteLinks()
{
    QFETCH(QString, link);
    QFETCH(bool, opens);
    // The ID is written in upper case and without braces, while the state holds a QUuid. The rows
    // that open therefore also show that letter case in the link does not matter.
    setLink(link.arg(m_noteID.toString(QUuid::WithoutBraces).toUpper()));
    clickLink();
    QCOMPARE(m_state->selectedNoteID().has_value(), opens);
    QCOMPARE(m_interaction->beeps, opens ? 0 : 1);
    QVERIFY(m_interaction->openedUrls.isEmpty());
    // Following the link clears both panes in addition to selecting the note. A missing target
    // must do neither and beeps once instead.
    QCOMPARE(m_state->binderPaneNoteID().has_value(), !opens);
    QCOMPARE(m_state->inspectorPaneNoteID().has_value(), !opens);
    if (opens)
        QCOMPARE(*m_state->selectedNoteID(), m_noteID);
}

void tst_EditorLinkClicks::pdfLinkSelectsThePdfNoteAndNavigatesLater_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QVariantMap>("expected");
    QTest::newRow("page and annotation") << "?page=3&annotation=ann-7"
                                         << QVariantMap{{"pdfPageIndex", 3}, {"pdfAnnotationID", "ann-7"}};
    // Page 0 is a real page index and must arrive as 0, not be taken for an absent value. Without
    // an annotation in the link, the map must lack that key altogether, because the whole map is
    // compared.
    QTest::newRow("page only") << "?page=0" << QVariantMap{{"pdfPageIndex", 0}};
}

void tst_EditorLinkClicks::pdfLinkSelectsThePdfNoteAndNavigatesLater()
{
    QFETCH(QString, query);
    QFETCH(QVariantMap, expected);
    setLink(QStringLiteral("quillstead://pdf/") + m_pdfID.toString(QUuid::WithoutBraces) + query);
    clickLink();
    // Selection happens within the click itself, whereas the navigation is posted afterwards.
    // Checking both right after the click, before events are processed again, pins down that
    // order.
    QCOMPARE(m_state->selectedNoteID(), std::optional<QUuid>(m_pdfID));
    QVERIFY(!m_state->binderPaneNoteID());
    QVERIFY(m_navigations.isEmpty()); // not yet: the viewer needs a moment
    // Closing the editor does not cancel the navigation.
    m_editor.reset();
    QTRY_COMPARE(m_navigations.size(), 1);
    // The note ID is created anew in init() for each row, so it can't be part of the static row
    // data and is added here.
    expected.insert(QStringLiteral("pdfNoteID"), m_pdfID);
    QCOMPARE(m_navigations.first(), expected);
}

void tst_EditorLinkClicks::pdfLinkToAnOrdinaryOrMissingNoteChangesNothing_data()
{
    QTest::addColumn<bool>("missing");
    QTest::newRow("ordinary note") << false;
    QTest::newRow("missing note") << true;
}

void tst_EditorLinkClicks::pdfLinkToAnOrdinaryOrMissingNoteChangesNothing()
{
    QFETCH(bool, missing);
    // Covers both ways a PDF link can fail: an ID no note has, and an existing note that has no
    // embedded PDF. Both must give the same result.
    const QUuid target = missing ? QUuid::createUuid() : m_noteID;
    setLink(QStringLiteral("quillstead://pdf/") + target.toString(QUuid::WithoutBraces) + QStringLiteral("?page=1"));
    clickLink();
    QCOMPARE(m_interaction->beeps, 1);
    QVERIFY(!m_state->selectedNoteID());
    QCOMPARE(m_state->binderPaneNoteID(), std::optional<QUuid>(m_noteID));
    // A refused link must leave no trace in the stored settings either. The filter matches any key
    // containing this text, and init() has reset the defaults, so a hit would come from this row.
    QVERIFY(UserDefaults::standard().keys().filter(QStringLiteral("session.lastOpenedNoteID")).isEmpty());
    // Well past the navigation delay: nothing is posted.
    QTest::qWait(3 * 120);
    QVERIFY(m_navigations.isEmpty());
}

void tst_EditorLinkClicks::otherLinksOpenOutsideByScheme_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://example.org/a?b=c" << false << false << true;
    QTest::newRow("http") << "http://example.org" << false << false << true;
    QTest::newRow("mailto") << "mailto:someone@example.org" << false << false << true;
    // "FILE" is a marker, since the temporary file's path is known only once the test runs. The
    // test swaps in the real file URL before setting the link.
    QTest::newRow("file, confirmed") << "FILE" << true << true << true;
    QTest::newRow("file, declined") << "FILE" << true << false << false;
    QTest::newRow("custom scheme asks") << "someapp://do-something" << true << true << true;
    QTest::newRow("relative text is no link") << "not a url" << false << false << false;
}

void tst_EditorLinkClicks::otherLinksOpenOutsideByScheme()
{
    QFETCH(QString, link);
    QFETCH(bool, asks);
    QFETCH(bool, answer);
    QFETCH(bool, opened);
    // The answer must be in place before the click, because the confirmation is requested while
    // the click is handled. Rows that should not ask carry false, so a web link that wrongly
    // depended on the answer would fail to open.
    m_interaction->confirmAnswer = answer;
    // Declared outside the if block so that the folder and its file still exist when the link is
    // clicked; the directory is deleted when this object goes out of scope.
    QTemporaryDir folder;
    if (link == QLatin1String("FILE")) {
        QFile document(folder.filePath(QStringLiteral("notes.txt")));
        QVERIFY(document.open(QIODevice::WriteOnly));
        // Leaves the file without any execute permission, so it counts as a plain document.
        // Runnable files are handled differently and have their own test.
        document.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        link = QUrl::fromLocalFile(document.fileName()).toString();
    }
    setLink(link);
    clickLink();
    QCOMPARE(m_interaction->confirmations.size(), asks ? 1 : 0);
    QCOMPARE(m_interaction->openedUrls.size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(m_interaction->openedUrls.first().toString(), link);
    QVERIFY(!m_state->selectedNoteID());
}

// A link to "#name" leads to the text the note's anchor of that name marks
// (a bookmark of an imported document): the caret goes there and is shown.
// One to a place the note lacks beeps; neither opens anything.
void tst_EditorLinkClicks::linkToAPlaceInTheNoteMovesTheCaretThere()
{
    QTextDocument *document = m_editor->textView()->document();
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    // Forty empty paragraphs push the target well below the 300-pixel editor, so it can be visible
    // later only if following the link scrolls. The original text ends at position 25, which puts
    // the target at 65.
    for (int i = 0; i < 40; ++i)
        end.insertBlock();
    const int place = end.position();
    QTextCharFormat anchor;
    anchor.setAnchor(true);
    anchor.setAnchorNames({QStringLiteral("later")});
    end.insertText(QStringLiteral("The place"), anchor);

    // Changing the format of the linked words inserts no characters, so the position stored in
    // place stays valid.
    setLink(QStringLiteral("#later"));
    clickLink();
    QCOMPARE(m_editor->textView()->textCursor().position(), place);
    QVERIFY(m_editor->textView()->viewport()->rect().intersects(m_editor->textView()->cursorRect()));
    QCOMPARE(m_interaction->beeps, 0);

    // The first jump scrolled the link out of view. Going back to the top makes its words
    // clickable again for the second case.
    m_editor->textView()->verticalScrollBar()->setValue(0);
    setLink(QStringLiteral("#missing"));
    clickLink();
    QCOMPARE(m_interaction->beeps, 1);
    QVERIFY(m_interaction->openedUrls.isEmpty());
    QVERIFY(m_interaction->confirmations.isEmpty());
}

void tst_EditorLinkClicks::runnableFileLinkIsNeverOpened()
{
    QTemporaryDir folder;
    const QString script = folder.filePath(QStringLiteral("run.sh"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    // The execute bit marks the script as runnable. The launcher below gets no such bit, so it has
    // to be recognised in some other way than by its permissions.
    QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    const QString launcher = folder.filePath(QStringLiteral("app.desktop"));
    QFile desktop(launcher);
    QVERIFY(desktop.open(QIODevice::WriteOnly));
    desktop.close();
    for (const QString &path : {script, launcher}) {
        // Alerts are cleared for each path so that exactly one is expected every time. Opened URLs
        // are not cleared, so the last check covers both files.
        m_interaction->alerts.clear();
        setLink(QUrl::fromLocalFile(path).toString());
        clickLink();
        QCOMPARE(m_interaction->alerts.size(), 1);
        QVERIFY(m_interaction->openedUrls.isEmpty());
    }
}

void tst_EditorLinkClicks::dragOverLinkSelectsInsteadOfFollowing()
{
    setLink(QStringLiteral("https://example.org"));
    QuillsteadTextView *view = m_editor->textView();
    QTextCursor from(view->document());
    // Both ends of the drag, 9 and 18, lie inside the same link. Press and release are therefore
    // each over the link, and only the movement between them distinguishes this from a click.
    from.setPosition(9);
    QTextCursor to(view->document());
    to.setPosition(18);
    const QPoint start = view->cursorRect(from).center();
    const QPoint end = view->cursorRect(to).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
    // Built by hand so that the event reports the left button as held while no button changes
    // state, which is how a text view recognises a drag that extends the selection.
    QMouseEvent move(QEvent::MouseMove, end, view->viewport()->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, end);
    QVERIFY(m_interaction->openedUrls.isEmpty());
    QVERIFY(view->textCursor().hasSelection());
}

void tst_EditorLinkClicks::linksShowAsLinksWithoutChangingTheText()
{
    setLink(QStringLiteral("https://example.org"));
    QuillsteadTextView *view = m_editor->textView();
    QTextCursor probe(view->document());
    probe.setPosition(12);
    // The stored format has no colour or underline of its own…
    QVERIFY(!probe.charFormat().hasProperty(QTextFormat::ForegroundBrush)
            || probe.charFormat().foreground().color() != QGuiApplication::palette().color(QPalette::Link));
    QVERIFY(!probe.charFormat().fontUnderline());
    // …while the layout draws the link underlined in the link colour.
    const QTextBlock block = view->document()->firstBlock();
    bool drawnAsLink = false;
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        // A range covers its start but not its end: one starting at 8 with length 12 includes 12
        // because 8 <= 12 and 20 > 12. Range positions count from the start of the block, which
        // here equals the document position since this is the first block.
        if (range.start <= 12 && range.start + range.length > 12)
            drawnAsLink = range.format.fontUnderline()
                && range.format.foreground().color() == QGuiApplication::palette().color(QPalette::Link);
    }
    QVERIFY(drawnAsLink);
    // Setting the link may account for one undo step. The drawn look must not add another, or undo
    // would first take back something the user never did.
    QVERIFY(view->undoStack()->count() <= 1);
    QVERIFY(!renderToPng(m_editor.get(), QStringLiteral("editor_link")).isEmpty());
}

// Only paragraphs an edit reaches are looked at again, and a note without
// links is not walked: the look must still follow every change.
void tst_EditorLinkClicks::linkLookFollowsEditsAndReloads()
{
    QuillsteadTextView *view = m_editor->textView();
    // Counts the extra format ranges the layouts draw with, over all paragraphs. These are
    // separate from the stored character formats, and the plain text starts with none, so in this
    // test each range stands for one drawn link.
    const auto drawnLinks = [view] {
        qsizetype ranges = 0;
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
            ranges += block.layout()->formats().size();
        return ranges;
    };
    QCOMPARE(drawnLinks(), 0);
    setLink(QStringLiteral("https://example.org"));
    QCOMPARE(drawnLinks(), 1);
    QTextCursor cursor(view->document());
    cursor.setPosition(8);
    cursor.setPosition(20, QTextCursor::KeepAnchor);
    QTextCharFormat plain;
    // A merge only overrides properties that the given format contains. Merging an empty format
    // would leave the link in place, so both anchor properties are set explicitly to their "no
    // link" values.
    plain.setAnchor(false);
    plain.setAnchorHref(QString());
    cursor.mergeCharFormat(plain);
    QCOMPARE(drawnLinks(), 0);

    // A note whose stored text holds a link shows it; the next one, without, shows none.
    QTextDocument linked;
    QTextCursor writer(&linked);
    // The line break starts a second paragraph, so the link ends up there. That lets the test
    // check that the first paragraph gets no link look.
    writer.insertText(QStringLiteral("first paragraph\nbefore "));
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.org/stored"));
    writer.insertText(QStringLiteral("stored link"), link);
    // The explicit default format keeps the closing words from continuing the link, so exactly one
    // range is expected.
    writer.insertText(QStringLiteral(" after"), QTextCharFormat());
    RichTextViewRepresentable::Inputs inputs;
    inputs.noteID = QUuid::createUuid();
    inputs.plainFallback = linked.toPlainText();
    inputs.richContentPayload = AttachmentManager::archivePayload(linked);
    inputs.appState = m_state.get();
    m_editor->update(inputs);
    QCOMPARE(view->toPlainText(), linked.toPlainText());
    QCOMPARE(drawnLinks(), 1);
    QVERIFY(view->document()->firstBlock().layout()->formats().isEmpty());
    // A new ID together with an emptied payload makes this a different note that has only plain
    // text. A link look left over from the previous note would show up in the count.
    inputs.noteID = QUuid::createUuid();
    inputs.plainFallback = QStringLiteral("no links here");
    inputs.richContentPayload.reset();
    m_editor->update(inputs);
    QCOMPARE(view->toPlainText(), inputs.plainFallback);
    QCOMPARE(drawnLinks(), 0);
}

void tst_EditorLinkClicks::clicksFollowALinkWhereItIsDrawn_data()
{
    QTest::addColumn<double>("zoom");
    QTest::newRow("1.25, the pane's default") << 1.25;
    QTest::newRow("2") << 2.0;
}

// The text is drawn magnified: a click follows a link exactly where the link
// is drawn, on every line it wraps onto, and the pointer shows it there.
void tst_EditorLinkClicks::clicksFollowALinkWhereItIsDrawn()
{
    QFETCH(double, zoom);
    const QString before = QStringLiteral("Plain words ");
    const QString shortLink = QStringLiteral("short link");
    QString after;
    for (int i = 0; i < 12; ++i)
        after += QStringLiteral(" and plain words");
    RichTextViewRepresentable::Inputs inputs;
    inputs.noteID = QUuid::createUuid();
    inputs.plainFallback = before + shortLink + after;
    inputs.appState = m_state.get();
    inputs.visualZoom = zoom;
    m_editor->resize(600, 420);
    m_editor->update(inputs);
    QuillsteadTextView *view = m_editor->textView();
    QCOMPARE(view->visualZoom(), zoom);

    // Where a text position is drawn on the viewport: its left edge, mid-line.
    const QTextBlock block = view->document()->firstBlock();
    QTextLayout *layout = block.layout();
    // Layout calls take positions relative to the block, hence the subtraction. A position exactly
    // at a wrap belongs to the line that follows it.
    const auto lineOf = [&](int position) { return layout->lineForTextPosition(position - block.position()); };
    const auto drawnAt = [&](int position, double xShift = 0) {
        const QTextLine line = lineOf(position);
        const QPointF inText = layout->position()
            + QPointF(line.cursorToX(position - block.position()), line.y() + line.height() / 2);
        // The shift is added after the mapping to the viewport, so it means the same number of
        // screen pixels at every zoom. Two pixels to either side of a link's edge thus test the
        // edge equally strictly at 1.25 and at 2.
        return (view->viewportRect(QRectF(inText, QSizeF())).topLeft() + QPointF(xShift, 0)).toPoint();
    };

    // A web link inside a line, and a note link over the end of the next line.
    const int shortStart = int(before.size());
    const int shortEnd = shortStart + int(shortLink.size());
    const QTextLine wrapped = layout->lineAt(lineOf(shortEnd).lineNumber() + 1);
    // The chosen line needs another one after it; otherwise its end would be the end of the text
    // and not a wrap that a link could cross.
    QVERIFY(wrapped.isValid() && wrapped.lineNumber() + 1 < layout->lineCount());
    // This is the first position of the next line. Eight characters on either side give a
    // 16-character link that is split by the wrap.
    const int wrapAt = block.position() + wrapped.textStart() + wrapped.textLength();
    const int longStart = wrapAt - 8;
    const int longEnd = wrapAt + 8;
    const auto link = [view](int from, int to, const QString &url) {
        QTextCursor cursor(view->document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setAnchor(true);
        format.setAnchorHref(url);
        cursor.mergeCharFormat(format);
    };
    link(shortStart, shortEnd, QStringLiteral("https://example.org/short"));
    link(longStart, longEnd, QStringLiteral("quillstead://note/") + m_noteID.toString(QUuid::WithoutBraces));
    // Confirms that, with the link formats applied, the long link still ends one line below where
    // it starts, which the wrapped cases rely on.
    QCOMPARE(lineOf(longEnd).lineNumber(), wrapped.lineNumber() + 1);

    enum Followed { nothing, web, note };
    // Performs one complete probe and returns what was followed and whether the pointer was a
    // hand. Earlier results are cleared first, so each outcome belongs to this click alone.
    const auto click = [&](const QPoint &at) {
        m_interaction->openedUrls.clear();
        m_state->setSelectedNoteID(std::nullopt);
        // A move with no button held lets the view choose its pointer shape for this point. The
        // shape is read before the click, so nothing the click does can affect it.
        QMouseEvent hover(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(view->viewport(), &hover);
        const bool hand = view->viewport()->cursor().shape() == Qt::PointingHandCursor;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        const Followed followed = !m_interaction->openedUrls.isEmpty() ? web
            : m_state->selectedNoteID() == m_noteID                     ? note
                                                                        : nothing;
        return std::pair(followed, hand);
    };
    // The points are worked out once, after both links are set. They stay correct only while the
    // clicks neither scroll nor lay out the text again.
    const struct {
        const char *where;
        QPoint at;
        Followed followed;
    } cases[] = {
        {"plain text just left of the link", drawnAt(shortStart, -2), nothing},
        {"the link's first letter", drawnAt(shortStart, 2), web},
        {"the link's last letter", drawnAt(shortEnd, -2), web},
        {"plain text just right of the link", drawnAt(shortEnd, 2), nothing},
        {"plain text just left of a wrapped link", drawnAt(longStart, -2), nothing},
        {"a wrapped link on its first line", (drawnAt(longStart) + drawnAt(wrapAt - 1)) / 2, note},
        {"a wrapped link on its next line", (drawnAt(wrapAt) + drawnAt(longEnd)) / 2, note},
        {"plain text just right of a wrapped link", drawnAt(longEnd, 2), nothing},
    };
    // Each point must first lie inside the viewport, since a click outside it would look like
    // "nothing" and let a plain-text case pass for the wrong reason. The hand must appear exactly
    // where a click follows something.
    for (const auto &entry : cases) {
        QVERIFY2(view->viewport()->rect().contains(entry.at), entry.where);
        const auto [followed, hand] = click(entry.at);
        QVERIFY2(followed == entry.followed, entry.where);
        QVERIFY2(hand == (entry.followed != nothing), entry.where);
    }
    QCOMPARE(m_interaction->beeps, 0);
}

// The class uses Q_OBJECT inside a .cpp file, so its generated meta-object code has to be included
// after the class definition, as the next line does.
QUILLSTEAD_TEST_MAIN(tst_EditorLinkClicks)
#include "tst_EditorLinkClicks.moc"
