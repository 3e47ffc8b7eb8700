/*
 * Drives the PDF pane of the note editor from the outside, through its toolbar, mouse, keyboard,
 * notifications and accessibility tree, and checks labels, pixels, saved files and recorded
 * prompts. A typical test builds PDF bytes, wraps them in a note, opens that note in a fresh view
 * and waits for the load, since documents are read and pages rendered away from the main thread.
 * Whatever depends on the page reached must also wait until the restore has ended. Pixel checks
 * first need a paint, because a paint is what asks for a render. The view is held by the test
 * object and dropped after each test, while one temporary folder serves the whole run.
 */
#include "support/PdfFixtures.h"
#include "support/RecordingUserInteraction.h"
#include "support/RenderChecks.h"
#include "support/StderrCapture.h"
#include "support/TestEnvironment.h"

#include "Platform/ApplicationTermination.h"
#include "Platform/NotificationCenter.h"
#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"
#include "State/AppStateOperationsFixture.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Pdf/PDFReadingStateController.h"
#include "Utilities/Pdf/AnnotatedPDFDocument.h"
#include "Utilities/Pdf/PDFAssetStore.h"
#include "Utilities/Pdf/PopplerMessages.h"
#include "Utilities/Process/DetachedWork.h"
#include "Views/Editor/Pdf/PdfAnnotationEditor.h"
#include "Views/Editor/Pdf/PdfPageView.h"
#include "Views/Editor/Pdf/PdfReadingNotice.h"
#include "Views/Editor/Pdf/PdfTextSelection.h"
#include "Views/Editor/Pdf/QuillPDFEditorView.h"
#include "Views/Editor/Formatting/EditorColorPanelController.h"
#include "Views/Editor/Formatting/EditorToolbarColorSwatch.h"
#include "Platform/Widgets/ResponderChain.h"

#include <poppler-qt6.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QColorDialog>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUndoStack>

#include <cmath>

#include <sys/stat.h>

using namespace PdfFixtures;

namespace {

// The PDF bytes travel inside the note itself, so a view can open it without a project folder. The
// id is new on each call: a test that posts navigation requests has to keep the note it opened,
// because requests are matched by that id. The title returns later as the source name in excerpts
// and as the suggested export name, Paper.pdf.
NoteRecord inlineNote(const QByteArray &payload)
{
    NoteRecord note;
    note.id = QUuid::createUuid();
    note.title = QStringLiteral("Paper");
    note.embeddedFileType = QString::fromLatin1(NoteRecord::pdfFileType);
    note.embeddedFilePayload = payload;
    return note;
}

// Turns the toolbar into a list of strings so that a single comparison covers order, kind and
// caption. Labels come out in square brackets, fields as their placeholder in angle brackets,
// separators as a bar. Just the direct children are walked, in the order the toolbar holds them,
// and children of other kinds, such as a layout, add nothing.
QStringList toolbarTexts(QWidget *toolbar)
{
    QStringList texts;
    for (QObject *child : toolbar->children()) {
        // The order of these casts matters. The swatch is asked for first so that it is listed as
        // the well whatever widget class it builds on, and QLabel has to come before QFrame
        // because a QLabel is a QFrame and would otherwise be listed as a separator.
        if (qobject_cast<EditorToolbarColorSwatch *>(child))
            texts.append(QStringLiteral("(well)"));
        else if (auto *button = qobject_cast<QAbstractButton *>(child))
            texts.append(button->text());
        else if (auto *label = qobject_cast<QLabel *>(child))
            texts.append(QStringLiteral("[") + label->text() + QStringLiteral("]"));
        else if (auto *field = qobject_cast<QLineEdit *>(child))
            texts.append(QStringLiteral("<") + field->placeholderText() + QStringLiteral(">"));
        else if (qobject_cast<QFrame *>(child))
            texts.append(QStringLiteral("|"));
    }
    return texts;
}

// The control a screen reader meets under `root` with that name, or none.
QAccessibleInterface *accessibleNamed(QAccessibleInterface *root, const QString &name)
{
    if (root->text(QAccessible::Name) == name)
        return root;
    // Searches depth first and stops at the first exact match, so with two controls of the same
    // name the one earlier in the tree is returned.
    for (int index = 0; index < root->childCount(); ++index) {
        if (QAccessibleInterface *found = accessibleNamed(root->child(index), name))
            return found;
    }
    return nullptr;
}

// Sends the request the way other parts of the app would, through the default notification center
// and without a sender. Callers read the page label on the next line, so they count on the view
// handling the post before this returns.
void postNavigation(const QVariantMap &info)
{
    NotificationCenter::defaultCenter().post(AppCommandEvents::navigatePDFAnnotation, nullptr, info);
}

} // namespace

// Qt Test runs the private slots as tests and feeds the slots ending in _data to the test of the
// same name, row by row. The helpers stand in the plain private section so that they are not run
// as tests themselves.
class QuillPDFEditorViewTest : public QObject {
    Q_OBJECT
private:
    // The view under test. Assigning a new one builds it before the old one is destroyed, so for a
    // moment two views exist when a test opens a second note without a reset.
    std::unique_ptr<QuillPDFEditorView> m_view;
    // One folder for the whole run, not one per test: the file names used in it (source.pdf,
    // markup.pdf, Essay.pdf, Paper.pdf and the two project folders) must stay distinct, or one
    // test would find the files of another.
    QTemporaryDir m_dir;

    // Shows the view before it is given the note, so the pane already has its real size when the
    // document arrives and the first fit is made for that size. It returns once a document or the
    // failure view is there, which does not yet mean that the restore is over or that a page has
    // been drawn. The pointer returned stays owned by m_view.
    QuillPDFEditorView *open(const NoteRecord &note, const std::optional<QString> &root = std::nullopt,
                             QSize size = QSize(900, 700))
    {
        m_view = std::make_unique<QuillPDFEditorView>(nullptr);
        m_view->resize(size);
        m_view->show();
        m_view->configure(note, root);
        waitForLoad();
        return m_view.get();
    }
    // The PDF is read beside the main thread: the document, or the failure view, comes later.
    void waitForLoad() { QTRY_VERIFY(m_view->document() || m_view->isShowingFailure()); }
    // Loaded before the view is shown: no paint has asked for a page yet.
    QuillPDFEditorView *openHidden(const NoteRecord &note)
    {
        // Differs from open in that the view is never shown, so a test can set the scale or make
        // the first paint itself and look at the state right after it.
        m_view = std::make_unique<QuillPDFEditorView>(nullptr);
        m_view->resize(900, 700);
        m_view->configure(note, std::nullopt);
        waitForLoad();
        return m_view.get();
    }
    // Renders abandoned and still running: the app's other detached work is
    // reading and freeing documents.
    static int abandonedRenders() { return ApplicationTermination::detachedWork() - DetachedWork::running(); }
    // Posts wait until the restore of a fresh load is over.
    void waitForRestore() { QTRY_VERIFY(!m_view->isRestoringPDF()); }
    // Finds the first line edit in the toolbar, which is the page field because it stands before
    // the search field. Tests that want the search field take the second one, so a new field
    // placed ahead of either would redirect them all.
    QLineEdit *pageField() const { return m_view->toolbar()->findChild<QLineEdit *>(); }
    // Renders the view for looking and checks what it must show: the
    // toolbar's labels legible and, with a page shown, the visible part of
    // the page white with its text legible on it (`pageText` false for a
    // page without text where it is shown).
    void rendersTheView(const QString &name, bool pageText = true)
    {
        // Pages are rendered on a worker once a paint asks for them.
        m_view->grab();
        QTRY_VERIFY(!m_view->pageView()->isRendering());
        const QImage shot(renderToPng(m_view.get(), name));
        // The rectangles below are in widget coordinates and are used directly as pixel positions
        // in the picture. That works only while one widget unit is one pixel, which equal sizes
        // prove.
        QCOMPARE(shot.size(), m_view->size());
        const QRect bar = m_view->toolbarScroller()->geometry();
        QVERIFY2(RenderChecks::showsLegibleInk(shot, bar, 150), qPrintable(name));
        PdfPageView *pages = m_view->pageView();
        // With the failure view up, or before a page exists, there is no paper to look at, and the
        // check ends with the toolbar.
        if (!pages->isVisible() || pages->currentPageIndex() < 0)
            return;
        QWidget *viewport = pages->viewport();
        // The page rectangle is relative to the viewport, while the picture shows the whole view.
        // Both rectangles are shifted by the viewport's place in the view and then intersected,
        // which leaves the part of the current page that is really on screen. Without the
        // intersection the check would also read the toolbar or run off the picture when the page
        // is taller than the pane.
        const QRect page = QRect(viewport->mapTo(m_view.get(), QPoint()), viewport->size())
                               .intersected(pages->pageRectInView(pages->currentPageIndex()).toAlignedRect()
                                                .translated(viewport->mapTo(m_view.get(), QPoint())));
        QVERIFY2(!page.isEmpty(), qPrintable(name));
        // The paper has to be the most frequent colour, so a page left blank passes this line. The
        // ink count after it is what tells a drawn page from an empty one.
        QCOMPARE(RenderChecks::dominantColor(shot, page), QColor(Qt::white));
        if (pageText)
            QVERIFY2(RenderChecks::inkPixels(shot, page, Qt::white) > 8, qPrintable(name));
    }
    // Drags across the first page's top lines, selecting their words.
    void selectTopLines()
    {
        // Offsets are in view pixels from the page's top left corner, so the first page has to be
        // scrolled to its top. The drag passes through the same mouse handling a user would reach,
        // and it selects text only while the ink tool is off; with ink on, the same movement draws
        // a stroke.
        PdfPageView *pages = m_view->pageView();
        const QPoint origin = pages->pageRectInView(0).topLeft().toPoint();
        QTest::mousePress(pages->viewport(), Qt::LeftButton, {}, origin + QPoint(20, 20));
        QTest::mouseMove(pages->viewport(), origin + QPoint(300, 60));
        QTest::mouseRelease(pages->viewport(), Qt::LeftButton, {}, origin + QPoint(300, 60));
    }
    // Takes page points with the origin at the bottom left, as PDF rectangles are written: (170,
    // 520) lies inside a link with the Rect [72 500 272 540]. The result is rounded to a whole
    // pixel, so positions reached by mouse can be off by a fraction of a point and need a
    // tolerance when checked.
    QPoint viewPoint(int pageIndex, const QPointF &pagePoint) const
    {
        return m_view->pageView()->toViewSpace(pageIndex, pagePoint).toPoint();
    }
    // The annotation as the document now holds it.
    PdfAnnotationSnapshot stored(const PdfAnnotationSnapshot &annotation) const
    {
        // Reads the annotation back from poppler instead of trusting the snapshot the caller
        // holds, which was taken earlier and does not follow later moves. The match is by id,
        // since poppler hands out new annotation objects for each page object. If the id is no
        // longer on that page, a default snapshot comes back.
        const std::unique_ptr<Poppler::Page> page(m_view->document()->poppler().page(annotation.pageIndex));
        for (const auto &live : page->annotations()) {
            if (m_view->document()->existingQuillsteadID(annotation.pageIndex, *live) == annotation.id)
                return PdfAnnotationEditor::snapshot(*m_view->document(), annotation.pageIndex, *live);
        }
        return {};
    }

private slots:
    // Qt Test calls this after each test and each data row, also after a failed one. Objects local
    // to the test, such as the recorder of beeps and alerts, are already gone by then, so a test
    // whose view needs one of its locals to the end has to reset the view itself.
    void cleanup()
    {
        m_view.reset();
    }

    void toolbarAndMenuHoldTheirItems()
    {
        open(inlineNote(makePdf(2)));
        // The exact order is part of the check. The captions also show the state after loading a
        // two page document: the first page is current, no search has run, and the tool is the
        // reading one.
        const QStringList expected{QStringLiteral("Prev"), QStringLiteral("Next"), QStringLiteral("[Page 1/2]"),
                                   QStringLiteral("<Page>"), QStringLiteral("Go"), QStringLiteral("|"),
                                   QStringLiteral("<Search PDF>"), QStringLiteral("Find"), QStringLiteral("Find Prev"),
                                   QStringLiteral("Find Next"), QStringLiteral("Clear"), QStringLiteral("[0/0]"),
                                   QStringLiteral("|"),
                                   QStringLiteral("-"), QStringLiteral("+"), QStringLiteral("Fit Width"),
                                   QStringLiteral("Fit Page"), QStringLiteral("|"), QStringLiteral("(well)"),
                                   QStringLiteral("Highlight"),
                                   QStringLiteral("Underline"), QStringLiteral("Strike"), QStringLiteral("Comment"),
                                   QStringLiteral("Delete"),
                                   QStringLiteral("Undo"), QStringLiteral("Redo"), QStringLiteral("|"),
                                   QStringLiteral("[Read]"), QStringLiteral("Ink"), QStringLiteral("Stop Ink"),
                                   QStringLiteral("|"), QStringLiteral("New Note"), QStringLiteral("Mark Note"),
                                   QStringLiteral("Clipboard"), QStringLiteral("Copy Quote"), QStringLiteral("Copy Ref"),
                                   QStringLiteral("|"), QStringLiteral("Save"), QStringLiteral("Export")};
        QCOMPARE(toolbarTexts(m_view->toolbar()), expected);
        // Every widget needs a name for screen readers except the plain separator lines. The
        // exception is written as a QFrame that is not a QLabel, because a label is a frame too
        // and would otherwise be let off. The && binds tighter than the ||, so the named widgets
        // pass on the first half alone.
        for (QWidget *child : m_view->toolbar()->findChildren<QWidget *>())
            QVERIFY2(!child->accessibleName().isEmpty() || qobject_cast<QFrame *>(child) && !qobject_cast<QLabel *>(child),
                     qPrintable(child->metaObject()->className()));

        // The caller owns the menu that makeContextMenu returns, hence the unique_ptr here and in
        // the other test that asks for one.
        std::unique_ptr<QMenu> menu(m_view->makeContextMenu());
        QCOMPARE(menu->title(), QStringLiteral("PDF"));
        QStringList titles;
        for (QAction *action : menu->actions())
            titles.append(action->isSeparator() ? QStringLiteral("|") : action->text());
        QCOMPARE(titles, (QStringList{QStringLiteral("Highlight Selection"), QStringLiteral("Underline Selection"),
                                      QStringLiteral("Strike Through Selection"), QStringLiteral("Add Comment"),
                                      QStringLiteral("Delete Annotation"),
                                      QStringLiteral("Undo PDF Annotation"), QStringLiteral("Redo PDF Annotation"),
                                      QStringLiteral("|"), QStringLiteral("Draw Ink"), QStringLiteral("Stop Drawing Ink"),
                                      QStringLiteral("|"), QStringLiteral("Create Note from Selection"),
                                      QStringLiteral("Create Note from Annotation"), QStringLiteral("Send to Quill Clipboard"),
                                      QStringLiteral("Send Annotation to Quill Clipboard"), QStringLiteral("Copy as Quote"),
                                      QStringLiteral("Copy Annotation as Quote"), QStringLiteral("Copy Source Reference"),
                                      QStringLiteral("|"), QStringLiteral("Fit Width"), QStringLiteral("Fit Page"),
                                      QStringLiteral("|"), QStringLiteral("Find Previous Result"),
                                      QStringLiteral("Find Next Result"), QStringLiteral("Save PDF Annotations"),
                                      QStringLiteral("Export Annotated PDF")}));
        // 39 toolbar items, 22 menu items.
        QCOMPARE(toolbarTexts(m_view->toolbar()).size(), 39);
        // Separators are left out of the count: the list above has 26 entries, of which four are
        // bars.
        QCOMPARE(titles.size() - titles.count(QStringLiteral("|")), 22);
    }

    void narrowPaneScrollsItsToolbar()
    {
        open(inlineNote(makePdf(2)), std::nullopt, QSize(420, 500));
        QScrollArea *scroller = m_view->toolbarScroller();
        QCOMPARE(scroller->height(), 36);
        QVERIFY(m_view->toolbar()->width() >= QuillPDFEditorView::toolbarMinimumWidth);
        // The scroll range is known only after the layout has settled, so it is waited for. A pane
        // 420 wide is narrower than the toolbar's minimum width, which is why the bar keeps its
        // size and scrolls instead of squeezing its buttons.
        QTRY_VERIFY(scroller->horizontalScrollBar()->maximum() > 0);
        // Scrolled fully to the right, the picture shows the far end of the toolbar, so the
        // legibility check covers buttons that the wide panes of the other tests do not need to
        // scroll to.
        scroller->horizontalScrollBar()->setValue(scroller->horizontalScrollBar()->maximum());
        rendersTheView(QStringLiteral("pdf-narrow-toolbar"));
    }

    void pageFieldJumpsOrBeeps_data()
    {
        // The typed text, the page label expected afterwards and the number of beeps. Numbers past
        // the last page land on the last page, even one of twenty digits that no 64 bit integer
        // can hold, while zero, negative numbers, letters and an empty field beep and leave the
        // page alone.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("beeps");
        QTest::newRow("page 4") << "4" << "Page 4/12" << 0;
        QTest::newRow("spaces around") << " 7 \n" << "Page 7/12" << 0;
        QTest::newRow("past the end") << "99" << "Page 12/12" << 0;
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << "Page 12/12" << 0;
        QTest::newRow("zero") << "0" << "Page 1/12" << 1;
        QTest::newRow("negative") << "-2" << "Page 1/12" << 1;
        QTest::newRow("letters") << "abc" << "Page 1/12" << 1;
        QTest::newRow("empty") << "" << "Page 1/12" << 1;
    }
    void pageFieldJumpsOrBeeps()
    {
        QFETCH(QString, typed);
        QFETCH(QString, label);
        QFETCH(int, beeps);
        // Records what would otherwise reach the user, such as beeps, alerts, prompts and opened
        // addresses. It is not handed to the view; it only has to exist while the actions under
        // test run.
        RecordingUserInteraction interaction;
        open(inlineNote(makePdf(12)));
        QCOMPARE(m_view->pageLabelText(), QStringLiteral("Page 1/12"));
        pageField()->setText(typed);
        // Return in the field acts like the Go button here: the text is read when the key arrives,
        // not while it is being typed.
        QTest::keyClick(pageField(), Qt::Key_Return);
        QCOMPARE(m_view->pageLabelText(), label);
        QCOMPARE(interaction.beeps, beeps);
        // The field empties only after a jump.
        QCOMPARE(pageField()->text(), beeps ? typed : QString());
    }

    // While the PDF is read, every tool that acts on the document is
    // unavailable and says why, to a screen reader too; a page typed then is
    // gone to once the document is ready, and the tools come back.
    void toolsWaitForTheDocumentAndSayWhy()
    {
        RecordingUserInteraction interaction;
        // The shared open helper cannot be used, because it waits for the load, and this test is
        // about the time before it.
        m_view = std::make_unique<QuillPDFEditorView>(nullptr);
        m_view->resize(900, 700);
        m_view->show();
        m_view->configure(inlineNote(makePdf(12)), std::nullopt);
        // Read beside the main thread: nothing of it has come in before the loop turns.
        QCOMPARE(m_view->toolsState(), QuillPDFEditorView::ToolsState::reading);
        QList<QWidget *> tools;
        QAbstractButton *go = nullptr;
        QAbstractButton *ink = nullptr;
        // Gathers the buttons that need a document. Go is kept apart since it stays usable during
        // the read, and the colour well is left out because picking a colour does not touch the
        // document. Ink is kept in the list and also by itself for the clicks further down.
        for (QAbstractButton *button : m_view->toolbar()->findChildren<QAbstractButton *>()) {
            if (button->text() == u"Go"_qs)
                go = button;
            else if (!qobject_cast<EditorToolbarColorSwatch *>(button))
                tools.append(button);
            if (button->text() == u"Ink"_qs)
                ink = button;
        }
        // The toolbar has 27 captioned buttons; without Go that leaves 26. A new toolbar button
        // changes this number, and if it does not need the document it has to be excluded in the
        // loop above as Go is.
        QCOMPARE(tools.size(), 26);
        QLineEdit *search = m_view->toolbar()->findChildren<QLineEdit *>().at(1);
        QCOMPARE(search->placeholderText(), u"Search PDF"_qs);
        tools.append(search);
        const QString why = u"Available once the PDF is read."_qs;
        for (QWidget *tool : std::as_const(tools)) {
            QVERIFY2(!tool->isEnabled(), qPrintable(tool->accessibleName()));
            QCOMPARE(tool->toolTip(), why);
            // The disabled state and the reason are read a second time through the accessibility
            // interface, since a tooltip alone would not reach somebody using a screen reader.
            QAccessibleInterface *control = QAccessible::queryAccessibleInterface(tool);
            QVERIFY(control->state().disabled);
            QCOMPARE(control->text(QAccessible::Description), why);
        }
        // A disabled button offers no actions at all, so assistive software cannot press it around
        // the disabled look.
        QVERIFY(QAccessible::queryAccessibleInterface(ink)->actionInterface()->actionNames().isEmpty());
        std::unique_ptr<QMenu> menu(m_view->makeContextMenu());
        for (QAction *action : menu->actions())
            QVERIFY(action->isSeparator() || !action->isEnabled() && action->toolTip() == why);
        // A click on the disabled button must not switch the tool, not even later, once the
        // document is in.
        QTest::mouseClick(ink, Qt::LeftButton);
        QCOMPARE(m_view->drawingToolLabelText(), u"Read"_qs);

        // The page field takes a page now and says when it shows.
        QVERIFY(pageField()->isEnabled() && go->isEnabled());
        pageField()->setText(u"99"_qs);
        // The number cannot be checked against a page count yet, so 99 is accepted, the field
        // empties and nothing beeps. It is cut down to the last page, 12, once the document is
        // known.
        QTest::keyClick(pageField(), Qt::Key_Return);
        QCOMPARE(pageField()->text(), QString());
        QCOMPARE(interaction.beeps, 0);
        QVERIFY2(m_view->readingNotice()->text().startsWith(u"Reading the PDF\u2026"_qs),
                 qPrintable(m_view->readingNotice()->text()));
        QVERIFY(m_view->readingNotice()->text().endsWith(u"\nPage 99 shows once it is read."_qs));
        QVERIFY(accessibleNamed(QAccessible::queryAccessibleInterface(m_view.get()), m_view->readingNotice()->text()));
        pageField()->setText(u"none"_qs);
        // Text that is not a page still beeps during the read, and it does not replace the earlier
        // request: after the load the label is on page 12, where the 99 leads.
        QTest::keyClick(pageField(), Qt::Key_Return);
        QCOMPARE(interaction.beeps, 1);

        waitForLoad();
        waitForRestore();
        QCOMPARE(m_view->pageLabelText(), u"Page 12/12"_qs);
        QVERIFY(m_view->readingNotice()->isHidden());
        for (QWidget *tool : std::as_const(tools)) {
            QVERIFY2(tool->isEnabled(), qPrintable(tool->accessibleName()));
            QVERIFY(tool->toolTip().isEmpty());
            QVERIFY(!QAccessible::queryAccessibleInterface(tool)->state().disabled);
            QVERIFY(tool->accessibleDescription().isEmpty());
        }
        // The state of the menu's actions is set when the menu is built, so a new menu is made for
        // the check after the load.
        menu.reset(m_view->makeContextMenu());
        for (QAction *action : menu->actions())
            QVERIFY(action->isEnabled());
        QAccessibleActionInterface *press = QAccessible::queryAccessibleInterface(ink)->actionInterface();
        press->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(m_view->drawingToolLabelText(), u"Ink"_qs);
        QCOMPARE(interaction.beeps, 1);

        // Ink left on does not carry over to the next PDF while it is read.
        m_view->configure(inlineNote(makePdf(3)), std::nullopt);
        // The ink tool was on for the previous document. Switching notes must put the label back
        // to Read at once, because ink drawn during the read would have no document to go to.
        QCOMPARE(m_view->toolsState(), QuillPDFEditorView::ToolsState::reading);
        QCOMPARE(m_view->drawingToolLabelText(), u"Read"_qs);
        waitForLoad();
        waitForRestore();

        // A PDF that cannot be shown offers no tool either.
        m_view->configure(inlineNote(QByteArray("no PDF")), std::nullopt);
        waitForLoad();
        // During a read the page field stays open for input, but after a failure there is no page
        // to wait for, so it is off together with the tools, and the reason given is a different
        // one.
        QVERIFY(!ink->isEnabled() && !pageField()->isEnabled());
        QCOMPARE(ink->toolTip(), u"No PDF is shown."_qs);
        QVERIFY(m_view->readingNotice()->isHidden());
    }

    void prevNextAndLabelFollowScrolling()
    {
        open(inlineNote(makePdf(5)));
        m_view->nextPage();
        m_view->nextPage();
        QCOMPARE(m_view->pageLabelText(), QStringLiteral("Page 3/5"));
        m_view->previousPage();
        QCOMPARE(m_view->pageLabelText(), QStringLiteral("Page 2/5"));
        // Scrolling by the bar has to update the label just as the buttons do. At the very bottom
        // the last page counts as current, and a further step forward stays there instead of
        // wrapping to the first page.
        m_view->pageView()->verticalScrollBar()->setValue(m_view->pageView()->verticalScrollBar()->maximum());
        QCOMPARE(m_view->pageLabelText(), QStringLiteral("Page 5/5"));
        m_view->nextPage();
        QCOMPARE(m_view->pageLabelText(), QStringLiteral("Page 5/5"));
    }

    // Fitted to a wider pane, the pages grow, and every page above with
    // them: the page read stays where it was, and so does a reading point
    // further down a page.
    void aResizedPaneKeepsThePageRead()
    {
        open(inlineNote(makePdf(12)), std::nullopt, QSize(600, 700));
        waitForRestore();
        PdfPageView *pages = m_view->pageView();
        pages->goToPage(8);
        // The pane starts out fitted to its width, so a wider pane means a larger scale. Going
        // from 600 to 1100 gives about 1.9 times the scale, well over the 1.5 waited for.
        const double before = pages->scaleFactor();
        m_view->resize(1100, 700);
        QTRY_VERIFY(pages->scaleFactor() > 1.5 * before);
        QCOMPARE(pages->currentPageIndex(), 8);
        QCOMPARE(m_view->pageLabelText(), QStringLiteral("Page 9/12"));
        // A page that has been jumped to rests one page gap below the top of the view. After the
        // resize it has to be there again, within two pixels of rounding, although the eight pages
        // above it have all grown taller.
        QVERIFY(std::abs(pages->pageRectInView(8).top() - PdfPageView::pageGap) < 2);

        // Scrolled into page 9: the part of it a third down the view stays there.
        pages->verticalScrollBar()->setValue(pages->verticalScrollBar()->value() + 300);
        // Measures which part of page 9 lies a third of the way down the view, as a fraction of
        // the page's height so that it can be compared across scales. For a view 660 high with the
        // page top at -280 and a page 1300 high, this is (220 + 280) / 1300, or about 0.38.
        const auto partRead = [pages] {
            const QRectF page = pages->pageRectInView(8);
            return (pages->viewport()->height() / 3.0 - page.top()) / page.height();
        };
        const double part = partRead();
        m_view->resize(700, 700);
        // The pane has shrunk from 1100 to 700, which is about 1.17 to 1.18 times the scale at
        // 600, so waiting for less than 1.2 is enough to know that the new fit has been made
        // before the position is read.
        QTRY_VERIFY(pages->scaleFactor() < before * 1.2);
        QCOMPARE(pages->currentPageIndex(), 8);
        QVERIFY2(std::abs(partRead() - part) < 0.01, qPrintable(QStringLiteral("%1 %2").arg(partRead()).arg(part)));
    }

    void zoomAndFitSetScaleAndMode()
    {
        open(inlineNote(makePdf(3)));
        PdfPageView *pages = m_view->pageView();
        const double start = pages->scaleFactor();
        m_view->zoomIn();
        m_view->zoomIn();
        m_view->zoomIn();
        // Each step multiplies the scale by 1.15, so three steps give about 1.52 times the start.
        // Zooming by hand also ends the fitting, as the next line checks; otherwise the next
        // resize would undo the zoom.
        QVERIFY(std::abs(pages->scaleFactor() - start * std::pow(1.15, 3)) < 1e-9);
        QCOMPARE(m_view->fitMode(), QStringLiteral("manual"));
        // Forty steps amount to a factor of about 268, enough to reach the largest scale from any
        // starting scale and then the smallest scale from there. The scale must stop exactly at
        // the limits and not overshoot them.
        for (int i = 0; i < 40; ++i)
            m_view->zoomIn();
        QCOMPARE(pages->scaleFactor(), PdfPageView::maximumScale);
        for (int i = 0; i < 40; ++i)
            m_view->zoomOut();
        QCOMPARE(pages->scaleFactor(), PdfPageView::minimumScale);

        m_view->fitWidth();
        QCOMPARE(m_view->fitMode(), QStringLiteral("fitWidth"));
        QCOMPARE(pages->scaleFactor(), pages->scaleFactorForSizeToFit());
        // A letter page at full width: 612 points into the width beside the
        // scroll bar the three pages then need, less the side margins.
        QTRY_VERIFY(pages->verticalScrollBar()->isVisible());
        // With a viewport 886 wide, for example, the scale is (886 - 16) / 612, about 1.42. The
        // viewport is measured after the scroll bar has appeared, because the bar takes its width
        // from the page.
        QVERIFY(std::abs(pages->scaleFactor() - (pages->viewport()->width() - 16) / 612.0) < 1e-9);
        m_view->fitPage();
        QCOMPARE(m_view->fitMode(), QStringLiteral("fitPage"));
        QVERIFY(pages->pageRectInView(0).height() <= pages->viewport()->height());
        // Fit width follows the pane's width.
        m_view->fitWidth();
        m_view->resize(600, 700);
        // Waited for, since the viewport gets its new width only when the layout has run. The
        // width is read anew on each try, so the comparison holds for whatever width the scroll
        // bar leaves.
        QTRY_VERIFY(std::abs(pages->scaleFactor() - (pages->viewport()->width() - 16) / 612.0) < 1e-9);
    }

    void inkToolToggles()
    {
        open(inlineNote(makePdf(1)));
        QCOMPARE(m_view->drawingToolLabelText(), QStringLiteral("Read"));
        m_view->selectInkTool();
        QCOMPARE(m_view->drawingToolLabelText(), QStringLiteral("Ink"));
        QCOMPARE(m_view->pageView()->drawingTool(), QuillPDFDrawingTool::ink);
        // Selecting the ink tool a second time switches it off again, so the same button works as
        // a toggle. The selection tool, by contrast, ends in reading mode whether ink was on or
        // not.
        m_view->selectInkTool();
        QCOMPARE(m_view->drawingToolLabelText(), QStringLiteral("Read"));
        m_view->selectSelectionTool();
        QCOMPARE(m_view->pageView()->drawingTool(), QuillPDFDrawingTool::none);
        m_view->selectInkTool();
        m_view->selectSelectionTool();
        QCOMPARE(m_view->drawingToolLabelText(), QStringLiteral("Read"));
    }

    void onlyPagesInSightAndTheirNeighboursAreRendered()
    {
        open(inlineNote(makePdf(40)));
        QTRY_VERIFY(!m_view->pageView()->cachedPages().isEmpty());
        QCOMPARE(m_view->pageView()->cachedPages(), QList<int>{0});
        m_view->pageView()->goToPage(20);
        QTRY_VERIFY(m_view->pageView()->cachedPages().contains(20));
        // Page 21 is the one gone to, index 20, and the range leaves room for its neighbours. It
        // also shows that page 1, cached a moment earlier, has been dropped, which keeps memory
        // bounded when somebody pages through a long document.
        for (const int page : m_view->pageView()->cachedPages())
            QVERIFY2(page >= 19 && page <= 22, qPrintable(QString::number(page)));
    }

    // A page is rendered on a worker: the paint that asks for it shows blank
    // paper at once, and the page's text once the render has arrived.
    void pagesRenderAwayFromThePaint()
    {
        openHidden(inlineNote(makePdf(2)));
        PdfPageView *pages = m_view->pageView();
        const QRect page = pages->pageRectInView(0).toAlignedRect().intersected(pages->viewport()->rect());
        // This first grab is the paint that asks for the render. The result comes back later, so
        // the picture holds no ink at all, and the view has to report that it is rendering.
        const QImage first = pages->viewport()->grab().toImage();
        QVERIFY(pages->isRendering());
        QCOMPARE(RenderChecks::inkPixels(first, page, Qt::white), 0);
        QTRY_VERIFY(!pages->isRendering());
        // The finished render is not in the earlier picture; a second paint is needed to put it on
        // screen.
        const QImage rendered = pages->viewport()->grab().toImage();
        QVERIFY(RenderChecks::inkPixels(rendered, page, Qt::white) > 8);
        QCOMPARE(pages->cachedPages(), QList<int>{0});

        // A pane that goes while its page renders waits for the render to be
        // abandoned; the next pane's pages render on the same thread.
        openHidden(inlineNote(makePdf(3)));
        m_view->pageView()->viewport()->grab();
        // Makes sure that a render is really under way when the view is destroyed on the next
        // line. Without it the test could pass with nothing left to abandon.
        QVERIFY(m_view->pageView()->isRendering());
        m_view.reset();
        open(inlineNote(makePdf(1)));
        m_view->pageView()->viewport()->grab();
        QTRY_VERIFY(!m_view->pageView()->isRendering());
        QCOMPARE(m_view->pageView()->cachedPages(), QList<int>{0});
    }

    // Leaving a PDF note at page 6 while its pages render, at every moment of
    // the render, with a second view rendering on the same thread: each view
    // goes without a crash, and the view after them renders.
    void leavingWhileRenderingNeverCrashes()
    {
        const QByteArray pdf = makePdf(12);
        // Lives through all the rounds, so its renders share the render thread with those of the
        // views that come and go. That exposes anything a leaving view might take away from the
        // one that stays.
        QuillPDFEditorView other(nullptr);
        other.resize(600, 500);
        other.show();
        other.configure(inlineNote(pdf), std::nullopt);
        for (int round = 0; round < 24; ++round) {
            open(inlineNote(pdf));
            pageField()->setText(u"6"_qs);
            QTest::keyClick(pageField(), Qt::Key_Return);
            m_view->pageView()->viewport()->grab();
            other.pageView()->viewport()->grab();
            // Each round lets the render run a little longer before the view goes.
            QElapsedTimer running;
            running.start();
            // The wait runs through 0 to 5 milliseconds and each length comes round four times in
            // 24 rounds. At 0 the loop is skipped and the view goes while its request is fresh; in
            // the longer rounds processEvents lets finished renders be delivered first.
            while (running.elapsed() < round % 6)
                QCoreApplication::processEvents();
            m_view.reset();
        }
        open(inlineNote(pdf));
        m_view->pageView()->viewport()->grab();
        QTRY_VERIFY(!m_view->pageView()->isRendering());
        QVERIFY(!m_view->pageView()->cachedPages().isEmpty());
    }

    // What is drawn stays until its new render arrives: an edited page shows
    // as it was (never blank paper) and then with the edit; a scale shown
    // before comes back at once; the backdrop around a page is painted.
    void drawnPagesStayUntilTheirNewRenders()
    {
        open(inlineNote(makePdf(2)));
        PdfPageView *pages = m_view->pageView();
        // Each call paints the viewport, and with that it also asks for renders that are missing.
        // The calls whose result is not used are there for that side effect.
        auto shown = [&] { return pages->viewport()->grab().toImage(); };
        shown();
        QTRY_VERIFY(!pages->isRendering());
        const QRect page = pages->pageRectInView(0).toAlignedRect().intersected(pages->viewport()->rect());
        // The well's yellow as a highlight shows on white paper.
        const QColor highlight(255, 232, 140);
        // The colour looked for is the well's 255, 204, 0 laid over white at an opacity of 0.45:
        // green is 204 * 0.45 + 255 * 0.55, about 232, and blue is 255 * 0.55, about 140. It must
        // be absent now, or finding it later would prove nothing.
        QCOMPARE(RenderChecks::pixelsNear(shown(), page, highlight), 0);

        selectTopLines();
        m_view->addHighlight();
        // Without the selection's tint over the highlight.
        pages->clicked(0, QPointF());
        QVERIFY(pages->isRendering());
        // Taken while the new render is still on its way. The text must be there and the highlight
        // must not, which is how the old picture is told both from blank paper and from the new
        // one.
        const QImage meanwhile = shown();
        QVERIFY(RenderChecks::inkPixels(meanwhile, page, Qt::white) > 8);
        QCOMPARE(RenderChecks::pixelsNear(meanwhile, page, highlight), 0);
        QTRY_VERIFY(!pages->isRendering());
        QVERIFY(RenderChecks::pixelsNear(shown(), page, highlight) > 100);

        const double scale = pages->scaleFactor();
        // Half the scale needs its own render. Going back afterwards must not start another one,
        // and the picture found there has to be the one that includes the highlight, not the one
        // from before the edit.
        pages->setScaleFactor(scale / 2);
        shown();
        QTRY_VERIFY(!pages->isRendering());
        pages->setScaleFactor(scale);
        pages->goToPage(0);
        const QImage back = shown();
        QVERIFY(!pages->isRendering());
        QVERIFY(RenderChecks::pixelsNear(back, page, highlight) > 100);

        m_view->fitPage();
        const QImage fitted = shown();
        const QRectF whole = pages->pageRectInView(0);
        // Fitting the whole page into a wide pane leaves a strip on both sides; more than 20
        // pixels are needed for the sampled area to have any width worth checking.
        QVERIFY(whole.left() > 20);
        // A strip to the left of the page, kept 4 pixels away from its edge and 10 pixels short of
        // its top and bottom so that the border of the page does not fall into it. Every pixel in
        // it must have the backdrop colour, with no tolerance.
        const QRect beside(0, int(whole.top()) + 10, int(whole.left()) - 4, int(whole.height()) - 20);
        const QColor backdrop = pages->palette().color(QPalette::Window).darker(108);
        QCOMPARE(RenderChecks::pixelsNear(fitted, beside, backdrop, 0), beside.width() * beside.height());
    }

    void aHugePageIsRenderedWithinTheBudget()
    {
        // 200 × 200 inches at the largest zoom would be billions of pixels.
        const QByteArray pdf = rawPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 14400 14400] >>"});
        // Loaded without being shown, so that the largest scale is set before the first paint and
        // no ordinary render at the fitted scale gets into the cache.
        openHidden(inlineNote(pdf));
        QVERIFY(!m_view->isShowingFailure());
        m_view->pageView()->setScaleFactor(PdfPageView::maximumScale);
        m_view->show();
        rendersTheView(QStringLiteral("pdf-huge-page"), false);
        // The visible part was drawn as white paper, yet no picture of the page is kept in the
        // cache, since one of this size would go past the budget for a single page.
        QVERIFY(m_view->pageView()->cachedPages().isEmpty());
    }

    void navigationRequests_data()
    {
        // Requests count pages from 0 and the label counts from 1, so index 6 shows as page 7.
        // Numbers outside the document go to the nearest end, an annotation id wins over nothing
        // else being known, and an unknown id falls back to the page given with it. Alone, an
        // unknown id stays pending. A page sent as text is not taken as a number and does nothing.
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("pending");
        QTest::newRow("page") << QVariantMap{{"pdfPageIndex", 6}} << "Page 7/12" << false;
        QTest::newRow("past the end") << QVariantMap{{"pdfPageIndex", 500}} << "Page 12/12" << false;
        QTest::newRow("negative") << QVariantMap{{"pdfPageIndex", -3}} << "Page 1/12" << false;
        QTest::newRow("stored id") << QVariantMap{{"pdfAnnotationID", "STORED-ID"}} << "Page 9/12" << false;
        QTest::newRow("stable id") << QVariantMap{{"pdfAnnotationID", "stable"}} << "Page 10/12" << false;
        QTest::newRow("unknown id, page") << QVariantMap{{"pdfAnnotationID", "nope"}, {"pdfPageIndex", 3}}
                                          << "Page 4/12" << false;
        QTest::newRow("unknown id alone") << QVariantMap{{"pdfAnnotationID", "nope"}} << "Page 1/12" << true;
        QTest::newRow("nothing") << QVariantMap{} << "Page 1/12" << false;
        QTest::newRow("page as text") << QVariantMap{{"pdfPageIndex", "6"}} << "Page 1/12" << false;
    }
    void navigationRequests()
    {
        QFETCH(QVariantMap, info);
        QFETCH(QString, label);
        QFETCH(bool, pending);
        // Page 9 holds a highlight with a stored id, page 10 one without.
        const QByteArray pdf = editedWithQpdf(
            makePdf(12), {{8, std::nullopt, std::nullopt,
                           {highlightObject(QRectF(72, 600, 100, 12), QStringLiteral("A"),
                                            QStringLiteral("/QuillsteadID (STORED-ID)"))}},
                          {9, std::nullopt, std::nullopt, {highlightObject(QRectF(72, 600, 100, 12), QStringLiteral("B"))}}});
        const NoteRecord note = inlineNote(pdf);
        open(note);
        waitForRestore();
        // The row holds just a marker, because the id of an annotation without a stored one is
        // worked out from the loaded document. It is computed here and put into the request in
        // place of the marker.
        if (info.value(QStringLiteral("pdfAnnotationID")) == QStringLiteral("stable")) {
            const std::unique_ptr<Poppler::Page> page(m_view->document()->poppler().page(9));
            info[QStringLiteral("pdfAnnotationID")] =
                PDFAssetStore::stableAnnotationID(*m_view->document(), 9, *page->annotations().front());
        }
        info[QStringLiteral("pdfNoteID")] = note.id;
        postNavigation(info);
        QCOMPARE(m_view->pageLabelText(), label);
        // A request that has been carried out, or that names nothing, must not stay behind, or it
        // could move the page at a later load.
        QCOMPARE(m_view->pendingNavigation().has_value(), pending);
        // Posts for another note are ignored.
        info[QStringLiteral("pdfNoteID")] = QUuid::createUuid();
        info[QStringLiteral("pdfPageIndex")] = 11;
        // The page index in this request is valid and would move the view to page 12, so an
        // unchanged label shows that the note id was compared first.
        postNavigation(info);
        QCOMPARE(m_view->pageLabelText(), label);
    }

    // The ids are looked for where the document had them when it was read,
    // and on the pages changed since: a comment made here is found too.
    void aCommentMadeHereIsFoundByItsId()
    {
        RecordingUserInteraction interaction;
        const NoteRecord note = inlineNote(makePdf(12));
        open(note);
        waitForRestore();
        // Without a selection a comment goes on the page in view, so the page is chosen first.
        // Later the view goes back to page 1, so that arriving on page 5 can only come from the
        // request.
        m_view->pageView()->goToPage(4);
        interaction.textAnswer = QStringLiteral("Here");
        m_view->addComment();
        // Taking value(0) of an empty list gives a default snapshot with an empty id, so if no
        // comment was made the next check fails instead of reading past the end.
        const QString id = m_view->annotationEditor()->lastTouchedAnnotations().value(0).id;
        QVERIFY(!id.isEmpty());
        m_view->pageView()->goToPage(0);
        QCOMPARE(m_view->pageLabelText(), QStringLiteral("Page 1/12"));
        postNavigation({{QStringLiteral("pdfNoteID"), note.id}, {QStringLiteral("pdfAnnotationID"), id}});
        QCOMPARE(m_view->pageLabelText(), QStringLiteral("Page 5/12"));
        QVERIFY(!m_view->pendingNavigation());
    }

    void aPendingRequestWaitsForTheRestore()
    {
        // The note first fails, then its asset arrives with a sidecar saying page 3.
        const QString root = m_dir.filePath(QStringLiteral("Project"));
        const QString source = m_dir.filePath(QStringLiteral("source.pdf"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(makePdf(8));
        file.close();
        const Result<QString> assetID = PDFAssetStore::importPDF(source, root);
        QVERIFY(assetID.ok());
        // The same note is used for the failing and for the working load. The pending request
        // belongs to its id, so a new note would not pick the request up.
        NoteRecord note = inlineNote(QByteArray("not a pdf"));
        open(note, root);
        QVERIFY(m_view->isShowingFailure());
        QCOMPARE(m_view->pageLabelText(), QStringLiteral("Page --"));
        // There is no document to move in, so the request is kept. The page index is not checked
        // against anything until the second load.
        postNavigation({{QStringLiteral("pdfNoteID"), note.id}, {QStringLiteral("pdfPageIndex"), 5}});
        QVERIFY(m_view->pendingNavigation());

        PDFDocumentSidecar sidecar;
        sidecar.noteID = note.id;
        sidecar.assetID = *assetID;
        sidecar.updatedAt = QDateTime::currentDateTimeUtc();
        // Index 2 is page 3, deliberately different from the page 6 that the request asks for, so
        // that the order of restore and request can be seen in the page changes.
        sidecar.lastPageIndex = 2;
        sidecar.scaleFactor = 1.0;
        sidecar.fitMode = QStringLiteral("manual");
        QVERIFY(PDFAssetStore::saveSidecar(sidecar, root));
        // The damaged bytes are taken out of the note and the imported asset takes their place, so
        // the second configure reads from the project folder.
        note.embeddedFilePayload.reset();
        note.embeddedFileAssetID = *assetID;
        // Listens before the second load starts, because the visit to the stored page can be over
        // before the test looks at the label.
        QSignalSpy shown(m_view->pageView(), &PdfPageView::currentPageChanged);
        m_view->configure(note, root);
        QTRY_COMPARE(m_view->pageLabelText(), QStringLiteral("Page 6/8"));
        QVERIFY(!m_view->isShowingFailure());
        QVERIFY(!m_view->pendingNavigation());
        // The restore showed the stored page first, the request after it; on
        // a busy machine both may come within one wait of the test's.
        QList<int> pages;
        QStringList seen;
        for (const QList<QVariant> &change : std::as_const(shown)) {
            pages.append(change.at(0).toInt());
            seen.append(change.at(0).toString());
        }
        // Looks for index 2 somewhere before the last 5 instead of comparing the full list, so
        // further page changes during loading do not matter. The list of pages seen is printed on
        // failure.
        QVERIFY2(pages.contains(2) && pages.indexOf(2) < pages.lastIndexOf(5), qPrintable(seen.join(u' ')));
        QCOMPARE(pages.constLast(), 5);
    }

    void unreadablePdfsShowTheFailureView_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QString damaged = u"It is damaged or is not a PDF."_qs;
        QTest::newRow("garbage") << QByteArray("%PDF-1.7\n garbage \x01\x02") << damaged;
        // Keeps the first 400 bytes, so the end of the file is missing, which is where a PDF
        // reader starts to look for the table of objects.
        QTest::newRow("truncated") << makePdf(3).left(400) << damaged;
        QTest::newRow("empty") << QByteArray() << u"This note holds no PDF."_qs;
        QTest::newRow("locked") << editedWithQpdf(makePdf(1), {}, QStringLiteral("secret"))
                                << u"It is locked with a password."_qs;
        // poppler counts the 200,000 entries, finds them all one page, and gives none.
        QFile samePage(QFINDTESTDATA("../../Utilities/fuzz-regressions/pdf/pages-200000-same-page.pdf"));
        QVERIFY(samePage.open(QIODevice::ReadOnly));
        QTest::newRow("every page entry the same page") << samePage.readAll() << damaged;
    }
    void unreadablePdfsShowTheFailureView()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        RecordingUserInteraction interaction;
        open(inlineNote(bytes));
        QVERIFY(m_view->isShowingFailure());
        QLabel *failure = nullptr;
        // Several labels live in the view, and the hidden ones may hold text as well. The one
        // sought is visible inside the view and starts with the failure heading, below which the
        // reason stands on its own line.
        for (QLabel *label : m_view->findChildren<QLabel *>())
            if (label->isVisibleTo(m_view.get()) && label->text().startsWith(u"Unable to render PDF"_qs))
                failure = label;
        QVERIFY(failure);
        QCOMPARE(failure->text(), u"Unable to render PDF\n"_qs + reason);
        QCOMPARE(m_view->pageLabelText(), QStringLiteral("Page --"));
        QVERIFY(!m_view->document());
        // These calls bypass the disabled buttons and reach the view directly, where they must
        // cope with having no document. Nothing is compared afterwards; getting through them is
        // the check.
        m_view->nextPage();
        m_view->zoomIn();
        m_view->selectInkTool();
        // "Open in PDF Viewer" opens the private copy of the bytes, nothing else.
        m_view->openInPreview();
        QCOMPARE(interaction.openedUrls.size(), 1);
        QVERIFY(interaction.openedUrls.front().isLocalFile());
        QVERIFY(interaction.openedUrls.front().toLocalFile().contains(QStringLiteral("Quillstead-LegacyPDF-")));
        // One picture is enough, since the rows differ only in the wording of the reason. The
        // middle half of the view's height is examined, which is where the message stands.
        if (QTest::currentDataTag() == QByteArrayLiteral("garbage"))
            {
                // The failure shows its message legibly in place of a page.
                // Focus leaving the controls disabled on the way did not scroll the toolbar.
                QCOMPARE(m_view->toolbarScroller()->horizontalScrollBar()->value(), 0);
                const QImage shot(renderToPng(m_view.get(), QStringLiteral("pdf-failure")));
                QVERIFY(RenderChecks::showsLegibleInk(shot, QRect(0, shot.height() / 4, shot.width(), shot.height() / 2), 200));
            }
        // The temporary copy goes with the pane.
        const QString copy = interaction.openedUrls.front().toLocalFile();
        m_view.reset();
        QVERIFY(!QFile::exists(copy));
    }

    // A page poppler cannot draw within the time limit says so on its
    // paper and to a screen reader, and is not asked for again; poppler is
    // stopped inside the render, prints a few lines and no more, and the
    // other pages draw.
    void aPageNotDrawnInTimeSaysSo()
    {
        // Taken as a baseline, because a render abandoned by an earlier test may still be running.
        // The checks below compare with this number and not with zero.
        const int leftBefore = abandonedRenders();
        // Captures from before the document is opened, since poppler already complains about
        // damage while opening.
        StderrCapture output;
        open(inlineNote(damagedPdf(40, 15000, DamagedPart::drawnObjects)));
        PdfPageView *pages = m_view->pageView();
        pages->viewport()->grab();
        QVERIFY(pages->isRendering());
        const int limit = int(PdfPageRenderer::timeLimit.count());
        QTRY_VERIFY_WITH_TIMEOUT(pages->undrawablePages().contains(0), 4 * limit);

        const QImage shot = pages->viewport()->grab().toImage();
        // The grab before this line painted the page once more. A page given up must not be put
        // back in the queue by it, or each repaint would spend the whole time limit again.
        QVERIFY(!pages->isRendering());
        const QRect page = pages->pageRectInView(0).toAlignedRect().intersected(pages->viewport()->rect());
        QCOMPARE(RenderChecks::dominantColor(shot, page), QColor(Qt::white));
        QVERIFY(RenderChecks::showsLegibleInk(shot, page, 100));
        const QString notice = QStringLiteral("Page 1: This page could not be drawn. The PDF may be damaged.");
        // The description carries the page number because the notice belongs to the page in view;
        // on the next page, which can be drawn, it has to be empty again.
        QCOMPARE(QAccessible::queryAccessibleInterface(pages)->text(QAccessible::Description), notice);

        // The render was asked to stop and did: its thread is back.
        QTRY_COMPARE_WITH_TIMEOUT(abandonedRenders(), leftBefore, 2 * limit);
        pages->goToPage(1);
        QCOMPARE(QAccessible::queryAccessibleInterface(pages)->text(QAccessible::Description), QString());
        pages->viewport()->grab();
        QTRY_VERIFY(pages->cachedPages().contains(1));
        QVERIFY(!pages->undrawablePages().contains(1));

        // Each opening of the document (the pane's, the renderer's, the
        // renderer's again after the page was given up) prints a few lines.
        const QStringList lines = output.text().split(u'\n');
        const auto fromPoppler = std::count_if(lines.cbegin(), lines.cend(),
                                               [](const QString &line) { return line.startsWith(u"poppler: "_qs); });
        // Three openings, each allowed the limit of lines per document and one line more. The
        // lower bound of one line makes sure that the capture works and the damage was really
        // noticed.
        QVERIFY2(fromPoppler > 0 && fromPoppler <= 3 * (PopplerMessages::linesPerDocument + 1),
                 qPrintable(QString::number(fromPoppler)));
    }

    // A render poppler does not stop (it reads every font before it looks
    // at the abort) is left to itself past the time limit: the page says
    // so, other renders go on meanwhile, and the pane closes without
    // waiting for it. This program's main then ends with the render still
    // running, as the app's does.
    void aRenderThatWillNotStopIsLeftBehind()
    {
        const int leftBefore = abandonedRenders();
        open(inlineNote(damagedPdf(2, 15000, DamagedPart::fonts)));
        PdfPageView *pages = m_view->pageView();
        pages->viewport()->grab();
        QTRY_VERIFY_WITH_TIMEOUT(pages->undrawablePages().contains(0),
                                 4 * int(PdfPageRenderer::timeLimit.count()));
        // One more than at the start: the render still holds its thread after the page has been
        // declared undrawable. This is what separates this document from the one in the previous
        // test, whose render comes back.
        QTRY_COMPARE(abandonedRenders(), leftBefore + 1);
        m_view.reset();

        // A healthy document opened while the old render is still busy has to be drawn, which
        // shows that new renders do not queue up behind the one left running.
        open(inlineNote(makePdf(1)));
        m_view->pageView()->viewport()->grab();
        QTRY_VERIFY(m_view->pageView()->cachedPages().contains(0));
    }

    // A PDF whose file cannot be read says why in place of the page.
    void anAssetNotReadSaysWhy_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << u"missing"_qs << u"Its file is missing from the project."_qs;
        QTest::newRow("file is a link out") << u"file link"_qs
                                            << u"Its file is a link that leads out of the project's PDF folder, which "
                                               "Quillstead does not follow."_qs;
        QTest::newRow("folder is a link out") << u"folder link"_qs
                                              << u"Its folder is a link that leads out of the project, which "
                                                 "Quillstead does not follow."_qs;
        QTest::newRow("FIFO") << u"fifo"_qs << u"Its file is not a regular file, so Quillstead does not read it."_qs;
        QTest::newRow("locked") << u"locked"_qs << u"Its file is locked with a password."_qs;
    }
    void anAssetNotReadSaysWhy()
    {
        QFETCH(QString, setup);
        QFETCH(QString, reason);
        QTemporaryDir root;
        QTemporaryDir elsewhere;
        NoteRecord note = inlineNote(QByteArray());
        note.embeddedFilePayload.reset();
        // The id is made up and no file is created for it yet, so the row for a missing file needs
        // no branch of its own below: it gets the folder and nothing in it.
        note.embeddedFileAssetID = JsonCodec::uuidString(QUuid::createUuid());
        const QString folder = root.filePath(u".quillstead/assets/pdfs"_qs);
        const QString name = *note.embeddedFileAssetID + u".pdf"_qs;
        // A sound PDF lies at the far end of both links, under the very name the note asks for. If
        // a link were followed, the page would show, so the failure can only come from refusing
        // the link.
        QVERIFY(writePdf(elsewhere.filePath(name), 1));
        if (setup == u"folder link") {
            QVERIFY(QDir().mkpath(root.filePath(u".quillstead/assets"_qs)));
            QVERIFY(QFile::link(elsewhere.path(), folder));
        } else {
            QVERIFY(QDir().mkpath(folder));
            if (setup == u"file link")
                QVERIFY(QFile::link(elsewhere.filePath(name), QDir(folder).filePath(name)));
            else if (setup == u"fifo")
                QCOMPARE(::mkfifo(QFile::encodeName(QDir(folder).filePath(name)).constData(), 0600), 0);
            else if (setup == u"locked")
            {
                QFile locked(QDir(folder).filePath(name));
                QVERIFY(locked.open(QIODevice::WriteOnly));
                locked.write(editedWithQpdf(makePdf(1), {}, u"secret"_qs));
            }
        }
        open(note, root.path());
        QVERIFY(m_view->isShowingFailure());
        QStringList shown;
        for (QLabel *label : m_view->findChildren<QLabel *>())
            if (label->isVisibleTo(m_view.get()))
                shown.append(label->text());
        QVERIFY2(shown.contains(u"Unable to render PDF\n"_qs + reason), qPrintable(shown.join(u'|')));
        // A screen reader hears why; a file read but not opened goes to the
        // PDF viewer, which can ask for its password.
        QAccessibleInterface *pane = QAccessible::queryAccessibleInterface(m_view.get());
        QVERIFY(accessibleNamed(pane, u"Unable to render PDF\n"_qs + reason));
        // Only the locked file was read and then found to need a password, so this row also tries
        // the button. The address opened must be the asset in the project folder, not a private
        // copy as for PDFs held inside the note.
        if (setup == u"locked") {
            RecordingUserInteraction interaction;
            QAccessibleInterface *button = accessibleNamed(pane, u"Open in PDF Viewer"_qs);
            QVERIFY(button);
            button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            // A press through the accessibility interface clicks a moment later, as a mouse press would.
            QTRY_COMPARE(interaction.openedUrls, QList<QUrl>{QUrl::fromLocalFile(QDir(folder).filePath(name))});
        }
    }

    void hostileInputsNeverCrashThePane()
    {
        for (const QString &path : TestEnvironment::hostileInputs()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            open(inlineNote(file.readAll()));
            // Either outcome is fine for a hostile file, as long as the view reaches one of them.
            // The grab that follows also takes the files that do open through a paint, and so into
            // the renderer.
            QVERIFY2(m_view->isShowingFailure() || m_view->document(), qPrintable(path));
            m_view->grab();
        }
    }

    void encryptedWithoutPasswordIsShown()
    {
        open(inlineNote(editedWithQpdf(makePdf(2), {}, QString())));
        QVERIFY(!m_view->isShowingFailure());
        QCOMPARE(m_view->pageLabelText(), QStringLiteral("Page 1/2"));
    }

    void markupDeleteUndoRedoEachSave()
    {
        RecordingUserInteraction interaction;
        const QString root = m_dir.filePath(QStringLiteral("Markup"));
        const QString source = m_dir.filePath(QStringLiteral("markup.pdf"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(makePdf(2));
        file.close();
        const Result<QString> assetID = PDFAssetStore::importPDF(source, root);
        QVERIFY(assetID.ok());
        NoteRecord note = inlineNote(QByteArray());
        note.embeddedFilePayload.reset();
        note.embeddedFileAssetID = *assetID;
        open(note, root);
        const QString asset = *PDFAssetStore::resolvedPDFURL(note, root);
        // Opens the file on disk anew on each call, so the count tells what has been saved and not
        // what the view holds in memory. A file that no longer opens as a PDF gives -1, which
        // matches none of the counts expected below.
        auto annotationCount = [&] {
            QFile stored(asset);
            stored.open(QIODevice::ReadOnly);
            const auto document = AnnotatedPDFDocument::fromData(stored.readAll());
            return document ? PDFAssetStore::summaries(*document).size() : -1;
        };

        PdfPageView *pages = m_view->pageView();
        const QPoint origin = pages->pageRectInView(0).topLeft().toPoint();
        QTest::mousePress(pages->viewport(), Qt::LeftButton, {}, origin + QPoint(20, 20));
        QTest::mouseMove(pages->viewport(), origin + QPoint(300, 60));
        QTest::mouseRelease(pages->viewport(), Qt::LeftButton, {}, origin + QPoint(300, 60));
        QVERIFY(!m_view->textSelection().isEmpty());
        m_view->addHighlight();
        // Read straight after the call, without waiting: the markup has to be in the file by the
        // time addHighlight returns. The same goes for undo, redo and delete below.
        QCOMPARE(annotationCount(), 1);
        QCOMPARE(m_view->annotationEditor()->undoStack()->undoText(), QStringLiteral("Add PDF Annotation"));
        QFile stored(asset);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // The id has to be written into the PDF itself, not just into the sidecar, so that the
        // annotation can be recognised again when the file is read later.
        QVERIFY(stored.readAll().contains("/QuillsteadID"));
        stored.close();
        const auto sidecar = PDFAssetStore::loadSidecar(*assetID, root);
        QVERIFY(sidecar);
        QCOMPARE(sidecar->annotations.size(), 1);
        rendersTheView(QStringLiteral("pdf-highlight"));

        m_view->undo();
        QCOMPARE(annotationCount(), 0);
        m_view->redo();
        QCOMPARE(annotationCount(), 1);
        // With no selection, Delete takes the last-touched annotation; a second Delete has none.
        m_view->pageView()->clicked(0, QPointF());
        m_view->deleteSelectedAnnotations();
        QCOMPARE(annotationCount(), 0);
        QCOMPARE(m_view->annotationEditor()->undoStack()->undoText(), QStringLiteral("Delete PDF Annotation"));
        m_view->deleteSelectedAnnotations();
        // Undo brings back the annotation removed by the first Delete, so the second Delete, which
        // found nothing, has left no step of its own on the stack.
        m_view->undo();
        QCOMPARE(annotationCount(), 1);
        m_view->redo();
        m_view->redo();
        // Covers the whole sequence, in which the second Delete and the second redo both have
        // nothing to act on: together they account for a single beep and no alert.
        QCOMPARE(interaction.beeps, 1);
        QVERIFY(interaction.alerts.isEmpty());
    }

    void undoBringsBackEveryKindDeleted()
    {
        // A free-text box, a circle and a link over the top lines, none made here.
        const QByteArray pdf = editedWithQpdf(
            makePdf(1), {{0, std::nullopt, std::nullopt,
                          {QStringLiteral("<< /Type /Annot /Subtype /FreeText /Rect [20 700 300 780] /Contents (Boxed) "
                                          "/DA (/Helv 12 Tf 0 g) /C [0 0 1] >>"),
                           QStringLiteral("<< /Type /Annot /Subtype /Circle /Rect [40 690 200 770] /Contents (Ring) /C [1 0 0] "
                                          "/IC [0 1 0] >>"),
                           QStringLiteral("<< /Type /Annot /Subtype /Link /Rect [20 700 300 780] /Border [0 0 0] "
                                          "/A << /S /URI /URI (https://example.com) >> >>")}}});
        open(inlineNote(pdf));
        // Lists each annotation as its type and contents and sorts the list, since an annotation
        // brought back by undo need not return to its old place in the page's order.
        auto kinds = [this] {
            QStringList found;
            const std::unique_ptr<Poppler::Page> page(m_view->document()->poppler().page(0));
            for (const auto &annotation : page->annotations())
                found.append(PDFAssetStore::annotationType(*annotation) + QLatin1Char(':') + annotation->contents());
            found.sort();
            return found;
        };
        const QStringList before = kinds();
        QCOMPARE(before.size(), 3);
        // The drag runs over the top of the page, where all three rectangles lie, so each of them
        // is a candidate for deletion, the link included.
        selectTopLines();
        m_view->deleteSelectedAnnotations();
        // Only a link is left: poppler could not make it again.
        QCOMPARE(kinds(), QStringList{QStringLiteral("Link:")});
        m_view->undo();
        QCOMPARE(kinds(), before);
        const std::unique_ptr<Poppler::Page> page(m_view->document()->poppler().page(0));
        for (const auto &annotation : page->annotations()) {
            // The type and the text would match even if the circle came back without its fill. Its
            // inner colour was written as 0 1 0, which is pure green, and has to survive the round
            // trip.
            if (annotation->subType() == Poppler::Annotation::AGeom)
                QCOMPARE(static_cast<Poppler::GeomAnnotation &>(*annotation).geomInnerColor(), QColor(0, 255, 0));
        }
    }

    void commentsAskForTheirText()
    {
        RecordingUserInteraction interaction;
        open(inlineNote(makePdf(1)));
        PdfAnnotationEditor *editor = m_view->annotationEditor();
        // No answer has been set yet, which the recorder treats as a cancelled prompt. The beep
        // counted below belongs to the blank answer alone, so cancelling is silent.
        m_view->addComment(); // cancelled
        interaction.textAnswer = QStringLiteral("   ");
        m_view->addComment();
        QCOMPARE(interaction.beeps, 1);
        QVERIFY(!editor->undoStack()->canUndo());
        interaction.textAnswer = QStringLiteral("  Note this \n");
        m_view->addComment();
        // Cancelled, blank and accepted: each attempt asked once, and the accepted text is stored
        // without the spaces and the line break around it.
        QCOMPARE(interaction.textPrompts.size(), 3);
        QCOMPARE(interaction.textPrompts.front().title, QStringLiteral("PDF Comment"));
        QCOMPARE(editor->lastTouchedAnnotations().size(), 1);
        const PdfAnnotationSnapshot comment = editor->lastTouchedAnnotations().front();
        QCOMPARE(comment.contents, QStringLiteral("Note this"));
        QCOMPARE(comment.kind, PdfAnnotationSnapshot::Kind::comment);
        // No selection: centred on the page, 24 points square.
        const QRectF points = m_view->document()->pointsRect(0, comment.boundary);
        QVERIFY(std::abs(points.center().x() - 306) < 0.5 && std::abs(points.center().y() - 396) < 0.5);
        QVERIFY(std::abs(points.width() - 24) < 0.01);
    }

    void inkDragsBecomeInkAnnotations()
    {
        open(inlineNote(makePdf(1)));
        m_view->selectInkTool();
        PdfPageView *pages = m_view->pageView();
        const QPoint origin = pages->pageRectInView(0).topLeft().toPoint();
        QTest::mousePress(pages->viewport(), Qt::LeftButton, {}, origin + QPoint(20, 20));
        QTest::mouseMove(pages->viewport(), origin + QPoint(200, 120));
        // The release happens somewhere other than the last move, so the stroke must have three
        // points: press, move and release. Leaving out the release point would cut the end off a
        // fast stroke.
        QTest::mouseRelease(pages->viewport(), Qt::LeftButton, {}, origin + QPoint(300, 60));
        QVERIFY(m_view->textSelection().isEmpty());
        PdfAnnotationEditor *editor = m_view->annotationEditor();
        QCOMPARE(editor->lastTouchedAnnotations().size(), 1);
        const PdfAnnotationSnapshot ink = editor->lastTouchedAnnotations().front();
        QCOMPARE(ink.kind, PdfAnnotationSnapshot::Kind::ink);
        QCOMPARE(ink.inkPaths.front().size(), 3);
        // The id is a UUID written without braces: 32 digits and 4 hyphens.
        QCOMPARE(ink.id.size(), 36);
        rendersTheView(QStringLiteral("pdf-ink"));
        // A click without movement makes a stroke of two equal points, 17 points square.
        QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, origin + QPoint(100, 300));
        // The stroke itself has no extent here, so the 17 points are pure margin, 8.5 on each
        // side. Without it a dot would have an empty rectangle and nothing to show or to hit.
        const QRectF dot = m_view->document()->pointsRect(0, editor->lastTouchedAnnotations().front().boundary);
        QVERIFY(std::abs(dot.width() - 17) < 0.01 && std::abs(dot.height() - 17) < 0.01);
        // Two undos empty the stack, so the drag and the click have each made exactly one step.
        m_view->undo();
        m_view->undo();
        QVERIFY(!editor->undoStack()->canUndo());
    }

    void searchCountsAndWraps()
    {
        RecordingUserInteraction interaction;
        open(inlineNote(makePdf(3)));
        QLineEdit *field = m_view->toolbar()->findChildren<QLineEdit *>().at(1);
        QTest::keyClicks(field, QStringLiteral("page"));
        QTest::keyClick(field, Qt::Key_Return);
        // The matches are not there at once, so the first result is waited for. Searching again
        // for the same text moves on to the next match without a new wait.
        QTRY_COMPARE(m_view->searchStatusText(), QStringLiteral("1/3"));
        m_view->runSearch();
        QCOMPARE(m_view->searchStatusText(), QStringLiteral("2/3"));
        QCOMPARE(m_view->pageLabelText(), QStringLiteral("Page 2/3"));
        m_view->nextSearchMatch();
        // From the second of three matches two steps forward pass the third and wrap to the first;
        // one step back from there wraps to the third.
        m_view->nextSearchMatch();
        QCOMPARE(m_view->searchStatusText(), QStringLiteral("1/3"));
        m_view->previousSearchMatch();
        QCOMPARE(m_view->searchStatusText(), QStringLiteral("3/3"));
        QCOMPARE(interaction.beeps, 0);
        rendersTheView(QStringLiteral("pdf-search-hit"));
        // The counter has no accessor for its colour, so its label is found by its text. If no
        // label matches, an invalid colour comes back, which does not count as red.
        const auto counterColour = [this] {
            for (QLabel *label : m_view->toolbar()->findChildren<QLabel *>())
                if (label->text() == m_view->searchStatusText())
                    return label->palette().color(label->foregroundRole());
            return QColor();
        };
        // Red has to be more than twice the stronger of the other two channels: 200, 40, 40 passes
        // because 200 is more than 80, while a grey of 90, 90, 90 fails because 90 is not more
        // than 180. That keeps the check free of the exact shade.
        const auto red = [](const QColor &colour) { return colour.red() > 2 * std::max(colour.green(), colour.blue()); };
        QVERIFY(!red(counterColour()));
        // An edit forgets the matches and shows a red "0/0" before any new
        // search; no match beeps once and stays red.
        QTest::keyClicks(field, QStringLiteral("zzz"));
        // The typed letters are added to the word already there, and the edit alone resets the
        // counter, before any search has been started for the new text.
        QCOMPARE(m_view->searchStatusText(), QStringLiteral("0/0"));
        QVERIFY(red(counterColour()));
        m_view->runSearch();
        QTRY_COMPARE(interaction.beeps, 1);
        QVERIFY(red(counterColour()));
        m_view->clearSearch();
        QVERIFY(field->text().isEmpty());
        QCOMPARE(m_view->searchStatusText(), QStringLiteral("0/0"));
        // An empty field shows the same 0/0 as a failed search, so the colour is what tells the
        // two apart.
        QVERIFY(!red(counterColour()));
    }

    void anEncryptedPdfRefusesChanges()
    {
        RecordingUserInteraction interaction;
        open(inlineNote(editedWithQpdf(makePdf(1), {}, QString())));
        PdfPageView *pages = m_view->pageView();
        const QPoint origin = pages->pageRectInView(0).topLeft().toPoint();
        QTest::mousePress(pages->viewport(), Qt::LeftButton, {}, origin + QPoint(20, 20));
        QTest::mouseMove(pages->viewport(), origin + QPoint(300, 60));
        QTest::mouseRelease(pages->viewport(), Qt::LeftButton, {}, origin + QPoint(300, 60));
        // The document opens and its text can be selected, but the highlight cannot be saved. The
        // user gets one alert, and the undo stack stays empty, so there is no step for a change
        // that did not happen.
        m_view->addHighlight();
        QCOMPARE(interaction.alerts.size(), 1);
        QCOMPARE(interaction.alerts.front().title, QStringLiteral("Unable to Save PDF"));
        QVERIFY(!m_view->annotationEditor()->undoStack()->canUndo());
    }

    void editUndoAndRedoReachThePane()
    {
        RecordingUserInteraction interaction;
        open(inlineNote(makePdf(1)));
        m_view->pageView()->setFocus();
        // The command travels from the widget that has the focus, so the focus must have arrived
        // before anything is sent.
        QTRY_VERIFY(m_view->pageView()->hasFocus());
        // A return of false means that nobody took the command. With nothing to undo the pane
        // declines it silently instead of beeping, which leaves it free for another receiver.
        QVERIFY(!ResponderChain::send("undo"));
        selectTopLines();
        m_view->addHighlight();
        QUndoStack *stack = m_view->annotationEditor()->undoStack();
        QVERIFY(ResponderChain::send("undo"));
        QVERIFY(!stack->canUndo());
        QVERIFY(ResponderChain::send("redo"));
        QVERIFY(stack->canUndo());
        QVERIFY(!ResponderChain::send("redo"));
        QCOMPARE(interaction.beeps, 0);
    }

    void commentsDragWithinTheCropBox()
    {
        RecordingUserInteraction interaction;
        interaction.textAnswer = QStringLiteral("Look");
        open(inlineNote(makePdf(1)));
        m_view->addComment();
        PdfAnnotationEditor *editor = m_view->annotationEditor();
        const PdfAnnotationSnapshot comment = editor->lastTouchedAnnotations().front();
        QUndoStack *stack = editor->undoStack();
        // Adding the comment has already put a step on the stack, so the later checks compare with
        // this count instead of zero.
        const int steps = stack->count();
        QWidget *viewport = m_view->pageView()->viewport();
        // A click without movement changes nothing and selects nothing.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, viewPoint(0, QPointF(306, 396)));
        QCOMPARE(stack->count(), steps);
        QVERIFY(m_view->textSelection().isEmpty());

        // Dragged far past the right edge, it stops 4 points inside the crop box.
        QTest::mousePress(viewport, Qt::LeftButton, {}, viewPoint(0, QPointF(306, 396)));
        QTest::mouseMove(viewport, viewPoint(0, QPointF(900, 600)));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, viewPoint(0, QPointF(900, 600)));
        QCOMPARE(stack->undoText(), QStringLiteral("Move PDF Comment"));
        QRectF bounds = m_view->document()->pointsRect(0, stored(comment).boundary);
        // The page is 612 points wide, and 4 points are kept free, so the right edge stops at 608.
        // The comment keeps its size, which puts its centre at 596 although the pointer went to
        // 900. Only the horizontal direction is held back; the height follows the pointer to 600.
        QVERIFY2(std::abs(bounds.right() - 608) < 0.01, qPrintable(QString::number(bounds.right())));
        QVERIFY(std::abs(bounds.center().y() - 600) < 1.5);
        rendersTheView(QStringLiteral("pdf-comment-moved"));

        // Undo puts it back, redo moves it again; both keep the name.
        m_view->undo();
        bounds = m_view->document()->pointsRect(0, stored(comment).boundary);
        // Undo has to restore the stored position itself, so the tolerance is far smaller than for
        // a place reached with the mouse.
        QVERIFY(std::abs(bounds.center().x() - 306) < 0.01);
        QCOMPARE(stack->redoText(), QStringLiteral("Move PDF Comment"));
        m_view->redo();
        QVERIFY(std::abs(m_view->document()->pointsRect(0, stored(comment).boundary).right() - 608) < 0.01);

        // A wiggle of under a point moves it but leaves nothing to undo.
        const int before = stack->count();
        const QPointF centre = m_view->document()->pointsRect(0, stored(comment).boundary).center();
        QTest::mousePress(viewport, Qt::LeftButton, {}, viewPoint(0, centre));
        // One pixel is less than a point here, because the page is shown larger than its size in
        // points: at a scale of about 1.4 it is some 0.7 points.
        QTest::mouseMove(viewport, viewPoint(0, centre) + QPoint(1, 0));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, viewPoint(0, centre) + QPoint(1, 0));
        QCOMPARE(stack->count(), before);
        QCOMPARE(interaction.beeps, 0);
    }

    void aDragEndsWithItsDocument()
    {
        RecordingUserInteraction interaction;
        interaction.textAnswer = QStringLiteral("Look");
        open(inlineNote(makePdf(1)));
        m_view->addComment();
        QWidget *viewport = m_view->pageView()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, viewPoint(0, QPointF(306, 396)));
        QTest::mouseMove(viewport, viewPoint(0, QPointF(200, 500)));
        // Another note comes in before the button is let go.
        m_view->configure(inlineNote(makePdf(2)), std::nullopt);
        // The release belongs to a press on the old document. It must not finish that drag on the
        // new one, neither as a moved comment nor as an undo step, as the empty stack shows.
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, viewPoint(0, QPointF(200, 500)));
        waitForLoad();
        QUndoStack *stack = m_view->annotationEditor()->undoStack();
        QCOMPARE(stack->count(), 0);
        m_view->selectInkTool();
        // A complete new drag shows that nothing is left over from the interrupted one: it makes a
        // single ink step and is not taken for the rest of the comment's move.
        QTest::mousePress(viewport, Qt::LeftButton, {}, viewPoint(0, QPointF(100, 600)));
        QTest::mouseMove(viewport, viewPoint(0, QPointF(200, 600)));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, viewPoint(0, QPointF(200, 600)));
        QCOMPARE(stack->count(), 1);
        QCOMPARE(stack->undoText(), QStringLiteral("Add PDF Annotation"));
    }

    void linksFollowOnlySafeTargets_data()
    {
        // The entry placed in the link annotation, the page expected after the click and the
        // address expected to be opened, empty for none. Destinations count pages from 0, so 2
        // leads to page 3. Web and mail addresses are handed on, while file addresses, scripts,
        // program launches and links into other documents do nothing.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("opened");
        QTest::newRow("destination") << "/Dest [2 /Fit]" << "Page 3/3" << "";
        QTest::newRow("go-to action") << "/A << /S /GoTo /D [1 /Fit] >>" << "Page 2/3" << "";
        QTest::newRow("https") << "/A << /S /URI /URI (https://example.com/a) >>" << "Page 1/3" << "https://example.com/a";
        QTest::newRow("mail") << "/A << /S /URI /URI (mailto:a@example.com) >>" << "Page 1/3" << "mailto:a@example.com";
        QTest::newRow("file") << "/A << /S /URI /URI (file:///etc/passwd) >>" << "Page 1/3" << "";
        QTest::newRow("script") << "/A << /S /JavaScript /JS (app.alert\\(1\\)) >>" << "Page 1/3" << "";
        QTest::newRow("launch") << "/A << /S /Launch /F (/bin/sh) >>" << "Page 1/3" << "";
        QTest::newRow("other file") << "/A << /S /GoToR /F (other.pdf) /D [2 /Fit] >>" << "Page 1/3" << "";
    }
    void linksFollowOnlySafeTargets()
    {
        QFETCH(QString, action);
        QFETCH(QString, label);
        QFETCH(QString, opened);
        RecordingUserInteraction interaction;
        const QString link = QStringLiteral("<< /Type /Annot /Subtype /Link /Rect [72 500 272 540] /Border [0 0 0] %1 >>")
                                 .arg(action);
        open(inlineNote(editedWithQpdf(makePdf(3), {{0, std::nullopt, std::nullopt, {link}}})));
        // The point lies inside the link's rectangle, which spans 72 to 272 across and 500 to 540
        // up the page.
        QTest::mouseClick(m_view->pageView()->viewport(), Qt::LeftButton, {}, viewPoint(0, QPointF(170, 520)));
        QCOMPARE(m_view->pageLabelText(), label);
        QCOMPARE(interaction.openedUrls.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(interaction.openedUrls.front().toString(), opened);
        // Beside the link nothing happens.
        QTest::mouseClick(m_view->pageView()->viewport(), Qt::LeftButton, {}, viewPoint(0, QPointF(400, 200)));
        QCOMPARE(m_view->pageLabelText(), label);
    }

    void theInkStrokeShowsWhileDrawn()
    {
        open(inlineNote(makePdf(1)));
        m_view->selectInkTool();
        QWidget *viewport = m_view->pageView()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, viewPoint(0, QPointF(100, 600)));
        QTest::mouseMove(viewport, viewPoint(0, QPointF(300, 600)));
        // While the button is down the stroke is only a preview; it becomes an annotation, and
        // with that an undo step, on release.
        QVERIFY(!m_view->annotationEditor()->undoStack()->canUndo());
        rendersTheView(QStringLiteral("pdf-ink-live"));
        const QImage live = viewport->grab().toImage();
        // The stroke runs level from 100 to 300, so its middle is at 200. The grab is in device
        // pixels, hence the multiplication by the ratio before the pixel is read.
        const QColor middle = live.pixelColor(viewPoint(0, QPointF(200, 600)) * live.devicePixelRatio());
        QCOMPARE(middle.rgb(), QColor(255, 204, 0).rgb());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, viewPoint(0, QPointF(300, 600)));
        QVERIFY(m_view->annotationEditor()->undoStack()->canUndo());
    }

    void theColorWellColoursNewAnnotations()
    {
        open(inlineNote(makePdf(1)));
        QCOMPARE(m_view->annotationColor(), QColor(255, 204, 0));
        QTest::mouseClick(m_view->colorWell(), Qt::LeftButton);
        // The colour panel is shared by the whole program, not owned by this view, which is why it
        // is hidden at the end and not deleted.
        QColorDialog *panel = EditorColorPanelController::shared().panel();
        QTRY_VERIFY(panel->isVisible());
        // The panel opens at the well's colour and changes only the well.
        QCOMPARE(panel->currentColor(), QColor(255, 204, 0));
        QColor faint(255, 0, 0);
        // A low opacity makes the difference between the two kinds of markup visible: the
        // underline keeps the 0.2 chosen here, while the highlight below is stored with 0.45 and
        // takes only its hue from the well.
        faint.setAlphaF(0.2);
        panel->setCurrentColor(faint);
        QCOMPARE(m_view->colorWell()->fill(), faint);
        {
            // The toolbar's labels are legible, and the colour well shows its colour.
            const QImage shot(renderToPng(m_view->toolbar(), QStringLiteral("pdf-toolbar")));
            QVERIFY(RenderChecks::showsLegibleInk(shot, shot.rect(), 300));
        }
        selectTopLines();
        m_view->addUnderline();
        const PdfAnnotationSnapshot underline = stored(m_view->annotationEditor()->lastTouchedAnnotations().front());
        QCOMPARE(underline.color.rgb(), QColor(Qt::red).rgb());
        QVERIFY(std::abs(underline.color.alphaF() - 0.2) < 0.01);
        m_view->addHighlight();
        const PdfAnnotationSnapshot highlight = stored(m_view->annotationEditor()->lastTouchedAnnotations().front());
        QCOMPARE(highlight.color.rgb(), QColor(Qt::red).rgb());
        QVERIFY(std::abs(highlight.color.alphaF() - 0.45) < 0.01);
        panel->hide();
    }

    void annotationExcerptTextsNameTheirKind()
    {
        // Builds one annotation object of the given subtype. The four corner points matter to the
        // text markups; the same string serves the other kinds so that the rows differ in subtype
        // and contents alone.
        auto annotation = [](const QString &subtype, const QString &contents) {
            return QStringLiteral("<< /Type /Annot /Subtype /%1 /Rect [72 72 144 144] /QuadPoints [72 144 144 144 72 72 144 72] "
                                  "/Contents (%2) >>")
                .arg(subtype, contents);
        };
        // Contents that are empty or only blanks give a text naming the kind and the page, and any
        // other contents are used trimmed. A free text box counts as a comment, and a kind without
        // a name of its own, such as the circle, is called a PDF annotation.
        const QList<QPair<QString, QString>> cases{
            {annotation(QStringLiteral("Underline"), QString()), QStringLiteral("Underline annotation on page 3")},
            {annotation(QStringLiteral("FreeText"), QString()), QStringLiteral("Comment on page 3")},
            {annotation(QStringLiteral("Circle"), QString()), QStringLiteral("PDF annotation on page 3")},
            {annotation(QStringLiteral("Highlight"), QStringLiteral("   ")), QStringLiteral("Highlight on page 3")},
            {annotation(QStringLiteral("StrikeOut"), QString()), QStringLiteral("Strikeout annotation on page 3")},
            {annotation(QStringLiteral("Text"), QStringLiteral("  said so \n")), QStringLiteral("said so")},
        };
        QStringList objects;
        for (const auto &entry : cases)
            objects.append(entry.first);
        const auto document = AnnotatedPDFDocument::fromData(editedWithQpdf(makePdf(3), {{2, std::nullopt, std::nullopt, objects}}));
        QVERIFY(document);
        // The page object is kept in a variable for as long as its annotations are in use. Index 2
        // is the third page, which is why 3 is passed as the page number below.
        const std::unique_ptr<Poppler::Page> page(document->poppler().page(2));
        const auto annotations = page->annotations();
        QCOMPARE(int(annotations.size()), cases.size());
        for (int i = 0; i < cases.size(); ++i)
            QCOMPARE(QuillPDFEditorView::annotationExcerptText(*annotations[size_t(i)], 3), cases[i].second);
    }

    void excerptsReachTheClipboardAndThePad()
    {
        RecordingUserInteraction interaction;
        // Two highlights under the top lines: the first without an id, the second on top.
        const QByteArray pdf = editedWithQpdf(
            makePdf(2), {{0, std::nullopt, std::nullopt,
                          {highlightObject(QRectF(0, 672, 612, 120), QString()),
                           highlightObject(QRectF(0, 692, 612, 100), QStringLiteral("Top"),
                                           QStringLiteral("/QuillsteadID (SECOND)"))}}});
        open(inlineNote(pdf));
        selectTopLines();
        const std::optional<PDFSourceExcerpt> excerpt = m_view->currentExcerpt();
        QVERIFY(excerpt);
        QVERIFY(excerpt->selectedText.contains(QStringLiteral("Page 1")));
        QCOMPARE(excerpt->selectedText, excerpt->selectedText.trimmed());
        QCOMPARE(excerpt->pageIndex, 0);
        QCOMPARE(excerpt->pdfTitle, QStringLiteral("Paper"));
        // The first overlapped annotation gets an id once and keeps it.
        QVERIFY(excerpt->annotationID && excerpt->annotationID->size() == 36);
        // The excerpt is asked for a second time on purpose: an id made up anew on each call would
        // break source references that have already been copied.
        QCOMPARE(m_view->currentExcerpt()->annotationID, excerpt->annotationID);
        // The annotation commands take the topmost one.
        QCOMPARE(m_view->currentAnnotationExcerpt()->annotationID, std::optional<QString>(QStringLiteral("SECOND")));
        QCOMPARE(m_view->currentAnnotationExcerpt()->selectedText, QStringLiteral("Top"));

        m_view->copySelectionAsQuote();
        QCOMPARE(QGuiApplication::clipboard()->text(), excerpt->quoteBlock());
        m_view->copySourceReference();
        QCOMPARE(QGuiApplication::clipboard()->text(), excerpt->sourceReference());
        m_view->copySelectedAnnotationAsQuote();
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("> Top\n\n")));

        // The pad keeps one blank line between entries, whatever the old text ended with.
        UserDefaults::standard().setString(QStringLiteral("clipboard.pad.text"), QStringLiteral("  old\n\n\n"));
        int opened = 0;
        // The observer is registered under this object and writes to the local counter, so it is
        // removed again before the test goes on to the next command and before either goes out of
        // scope.
        QObject receiver;
        NotificationCenter::defaultCenter().addObserver(AppCommandEvents::openQuillClipboard, &receiver,
                                                        [&opened](const auto &) { ++opened; });
        m_view->sendSelectionToQuillClipboard();
        // The old text loses its blanks at both ends, then each part follows after one blank line:
        // the old text, the selected words and the reference to the source.
        QCOMPARE(UserDefaults::standard().stringValue(QStringLiteral("clipboard.pad.text"), QString()),
                 QStringLiteral("old\n\n") + excerpt->selectedText + QStringLiteral("\n\n") + excerpt->sourceReference());
        QCOMPARE(opened, 1);
        NotificationCenter::defaultCenter().removeObservers(&receiver);
        // A pad holding only white space counts as empty, so the new entry has to start at the
        // very beginning, without a blank line ahead of it.
        UserDefaults::standard().setString(QStringLiteral("clipboard.pad.text"), QStringLiteral(" \n"));
        m_view->sendSelectedAnnotationToQuillClipboard();
        QVERIFY(UserDefaults::standard().stringValue(QStringLiteral("clipboard.pad.text"), QString())
                    .startsWith(QStringLiteral("Top\n\nQuillstead PDF Source: Paper, page 1, annotation SECOND")));
        QCOMPARE(interaction.beeps, 0);
    }

    void annotationCommandsFallBackAndBeep()
    {
        RecordingUserInteraction interaction;
        const QByteArray pdf = editedWithQpdf(
            makePdf(2), {{0, std::nullopt, std::nullopt,
                          {highlightObject(QRectF(72, 300, 100, 12), QString(), QStringLiteral("/QuillsteadID (LOW)"))}}});
        open(inlineNote(pdf));
        // No selection right after a comment: the comment.
        interaction.textAnswer = QStringLiteral("Mind this");
        m_view->addComment();
        // The id is noted while the comment is the last thing touched, because that is the
        // annotation the commands fall back to first when no text is selected.
        const QString commentID = m_view->annotationEditor()->lastTouchedAnnotations().front().id;
        std::optional<PDFSourceExcerpt> excerpt = m_view->currentAnnotationExcerpt();
        QCOMPARE(excerpt->annotationID, std::optional<QString>(commentID));
        QCOMPARE(excerpt->selectedText, QStringLiteral("Mind this"));
        // Once it is deleted, the last annotation of the page in view.
        m_view->deleteSelectedAnnotations();
        // With the comment gone, the last touched annotation no longer counts, and the fallback
        // moves on to the highlight that was already in the file.
        QCOMPARE(m_view->currentAnnotationExcerpt()->annotationID, std::optional<QString>(QStringLiteral("LOW")));
        // The reference falls back to the annotation without a selection.
        m_view->copySourceReference();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Quillstead PDF Source: Paper, page 1, annotation LOW"));
        // A page without annotations and no selection: every command beeps.
        m_view->nextPage();
        QCOMPARE(m_view->pageLabelText(), QStringLiteral("Page 2/2"));
        m_view->createNoteFromSelection();
        m_view->createNoteFromSelectedAnnotation();
        m_view->sendSelectionToQuillClipboard();
        m_view->sendSelectedAnnotationToQuillClipboard();
        m_view->copySelectionAsQuote();
        m_view->copySelectedAnnotationAsQuote();
        m_view->copySourceReference();
        // Seven commands, seven beeps: each refuses by itself, and none beeps twice by trying the
        // selection first and the annotation after it.
        QCOMPARE(interaction.beeps, 7);
    }

    void newNotesComeFromExcerpts()
    {
        AppStateTest::resetWorkspace();
        auto opened = AppStateTest::openProjectWith({}, {}, QStringLiteral("Reading"));
        // Refers into the opened project, so the project has to stay open until the view that
        // holds a pointer to this state has gone.
        AppState &state = *opened->state;
        const QString source = m_dir.filePath(QStringLiteral("Essay.pdf"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(makePdf(2));
        file.close();
        const Result<NoteRecord> note = state.importPDFFileIntoCurrentProject(source, std::nullopt);
        QVERIFY(note);
        // This view is given the application state, unlike those made by the helpers, because
        // creating a note needs a project to put it in.
        m_view = std::make_unique<QuillPDFEditorView>(&state);
        m_view->resize(900, 700);
        m_view->show();
        m_view->configure(*note, state.currentProjectRootURL());
        waitForLoad();
        selectTopLines();
        const int before = int(state.notes().size());
        m_view->createNoteFromSelection();
        // The selection goes at once; the note comes a moment later.
        QVERIFY(m_view->textSelection().isEmpty());
        // Still unchanged right after the command. The count is taken before the event loop turns,
        // so this holds however fast the note is made afterwards.
        QCOMPARE(int(state.notes().size()), before);
        QTRY_COMPARE(int(state.notes().size()), before + 1);
        const NoteRecord made = state.notes().back();
        QVERIFY(made.body.contains(QStringLiteral("Page 1")));
        // The new note points back to the PDF note by its id, which is what lets a reader return
        // from the excerpt to its source.
        QVERIFY(made.pdfSourceURLString && made.pdfSourceURLString->contains(JsonCodec::uuidString(note->id)));
        // The view goes first, since it holds a pointer to the state that the opened project owns.
        // Left to cleanup, it would outlive that state.
        m_view.reset();
        opened.reset();
    }

    void exportWritesTheAnnotatedCopy()
    {
        RecordingUserInteraction interaction;
        open(inlineNote(makePdf(1)));
        selectTopLines();
        m_view->addHighlight();
        // Cancelled: nothing.
        m_view->exportAnnotatedPDF();
        // The panel was shown even though no answer had been set. Its suggestion comes from the
        // note's title, with the extension added.
        QCOMPARE(interaction.savePanels.size(), 1);
        QCOMPARE(interaction.savePanels.front().suggestedName, QStringLiteral("Paper.pdf"));
        QCOMPARE(interaction.savePanels.front().nameFilters, QStringList{QStringLiteral("PDF (*.pdf)")});
        const QString target = m_dir.filePath(QStringLiteral("Paper.pdf"));
        interaction.saveAnswer = target;
        m_view->exportAnnotatedPDF();
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        // The exported file is opened from disk, to see that the annotation and its id are in the
        // copy and do not merely show in the view.
        QVERIFY(bytes.contains("/QuillsteadID"));
        const auto document = AnnotatedPDFDocument::fromData(bytes);
        QVERIFY(document);
        QCOMPARE(PDFAssetStore::summaries(*document).size(), 1);
        QVERIFY(interaction.alerts.isEmpty());
        // A folder that is not there: the alert, and nothing else.
        interaction.saveAnswer = m_dir.filePath(QStringLiteral("missing/Paper.pdf"));
        m_view->exportAnnotatedPDF();
        // The earlier export raised no alert, so this one belongs to the folder that does not
        // exist. The view does not create the folder.
        QCOMPARE(interaction.alerts.size(), 1);
        QCOMPARE(interaction.alerts.front().title, QStringLiteral("Unable to Export PDF"));
        QCOMPARE(interaction.beeps, 0);
    }

    void textDragSelectsWords()
    {
        open(inlineNote(makePdf(2)));
        PdfPageView *pages = m_view->pageView();
        const QRectF page = pages->pageRectInView(0);
        QTest::mousePress(pages->viewport(), Qt::LeftButton, {}, page.topLeft().toPoint() + QPoint(20, 20));
        // Ends near the right edge of the page and 200 pixels down, so whole lines are covered.
        // The 20 pixels on either side keep both ends of the drag on the paper.
        QTest::mouseMove(pages->viewport(), page.topLeft().toPoint() + QPoint(int(page.width()) - 20, 200));
        QTest::mouseRelease(pages->viewport(), Qt::LeftButton, {}, page.topLeft().toPoint() + QPoint(int(page.width()) - 20, 200));
        QVERIFY(m_view->textSelection().text().contains(QStringLiteral("Page 1")));
        // The second page must stay out of the selection, as the drag never leaves the first.
        QCOMPARE(m_view->textSelection().pages(), QList<int>{0});
        rendersTheView(QStringLiteral("pdf-selection"));
    }
};

// The moc include after this line is needed because the class with Q_OBJECT is defined in a source
// file and not in a header, so its generated code has to be compiled here.
QUILLSTEAD_TEST_MAIN(QuillPDFEditorViewTest)
#include "tst_QuillPDFEditorView.moc"
