/*
 * Drives the inspector's three PDF cards, for annotations, linked notes and the PDF source,
 * against a real project on disk. A typical test builds note records, opens them in a Fixture,
 * writes a sidecar holding the annotations, and then calls showDocumentOf so that the cards load
 * what was stored. Results are read from the row models, from the "Name=value" strings of
 * metadataRows, or from the navigation notifications that a click sets off. Page numbers are
 * 0-based in links, sidecars and notifications and 1-based in text on screen, so most expected
 * values differ by one from the input.
 */
#include "InspectorTestSupport.h"

#include "support/PdfFixtures.h"

#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "Utilities/Pdf/PDFAssetStore.h"
#include "Utilities/Pdf/PDFSourceLink.h"
#include "Views/Window/Inspector/InspectorDocumentTab.h"
#include "Views/Window/Inspector/InspectorLinkedNotesSection.h"
#include "Views/Window/Inspector/InspectorPDFAnnotationsSection.h"
#include "Views/Window/Inspector/InspectorPDFNavigation.h"
#include "Views/Window/Inspector/InspectorPDFSourceSection.h"
#include "Views/Window/Inspector/InspectorRowList.h"
#include "Views/Window/Inspector/PDFAnnotationInspectorList.h"

#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QPushButton>

#include <poppler-qt6.h>

#include <limits>

using namespace AppStateTest;
using InspectorTest::Fixture;

namespace {

// Colour comes before contents in the parameters, but the record is filled with contents before
// colour. Both are optional strings, so swapping two arguments still compiles and puts the text in
// the wrong field.
PDFAnnotationSummary summary(const QString &id, qint64 page, const QString &type, std::optional<QString> color = std::nullopt,
                             std::optional<QString> contents = std::nullopt)
{
    return PDFAnnotationSummary{id, page, type, std::move(contents), std::move(color)};
}

// Builds the record of a PDF note without storing any PDF file. A test that wants annotations for
// it therefore has to supply them with writeSidecar, which finds them again through the asset ID
// made here.
NoteRecord pdfNote(const QString &title)
{
    NoteRecord note = AppStateTest::note(title, QUuid());
    note.body.clear();
    note.embeddedFileType = QString::fromLatin1(NoteRecord::pdfFileType);
    note.embeddedFileAssetID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return note;
}

// The page is the 0-based index, and an annotation of nullopt gives a link to the page alone.
// updatedMinute sets how recent the note is, which decides its place in the linked notes card.
NoteRecord linkedNote(const QString &title, const NoteRecord &pdf, int page, std::optional<QString> annotation, int updatedMinute)
{
    NoteRecord note = AppStateTest::note(title, QUuid(), updatedMinute);
    // The link carries the ID of the record passed in, so that same record, or a copy with its ID,
    // must be in the fixture for the link to lead anywhere.
    note.pdfSourceURLString = PDFSourceLink::linkText(pdf.id, page, annotation);
    return note;
}

// Needs an opened fixture, since the sidecar goes below the project's root. A second call for the
// same note replaces the first set of annotations. A failing QVERIFY leaves only this helper: the
// test is marked failed, but its caller runs on.
void writeSidecar(const Fixture &f, const NoteRecord &pdf, const QList<PDFAnnotationSummary> &annotations)
{
    PDFDocumentSidecar sidecar;
    sidecar.noteID = pdf.id;
    // The asset ID is dereferenced unchecked, so the record has to come from pdfNote or carry an
    // ID of its own.
    sidecar.assetID = *pdf.embeddedFileAssetID;
    sidecar.updatedAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);
    sidecar.fitMode = QStringLiteral("fitWidth");
    sidecar.annotations = annotations;
    QVERIFY(PDFAssetStore::saveSidecar(sidecar, f.opened->project.rootURL));
}

// Reads the model and not the painted widget, so it gives the titles in display order even when
// the list is hidden.
QStringList rowTitles(const InspectorRowListView *rows)
{
    QStringList titles;
    for (const InspectorListRow &row : rows->rowModel()->rows())
        titles.append(row.title);
    return titles;
}

// Records every navigation request with the time it came.
struct NavigationRecorder : QObject {
    // Holds just the userInfo map of each notification, in order of arrival.
    QList<QVariantMap> posts;
    NavigationRecorder()
    {
        // Passing this as the observer ties the subscription to the recorder object. Notifications
        // posted before it was constructed are missed, so tests create it right before the action
        // they want to watch.
        NotificationCenter::defaultCenter().addObserver(AppCommandEvents::navigatePDFAnnotation, this,
                                                        [this](const Notification &n) { posts.append(n.userInfo); });
    }
};

} // namespace

class InspectorPDFSectionsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // notes or filters left by the one before.
    void init() { resetWorkspace(); }

    void typeNamesAndColors_data();
    void typeNamesAndColors();
    void annotationListSortsAndFilters();
    void rowsShowLinkedNotesAndOpenAnnotations();
    void summariesComeFromThePDFWithoutASidecar();
    void linkedNotesCard();
    void pdfSourceCard();
};

// Each row gives a raw type string, the name shown for it, and the filters that let it through,
// listed in the order of allAnnotationFilters. Slash, blanks and letter case in the raw type must
// make no difference to the outcome.
void InspectorPDFSectionsTest::typeNamesAndColors_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("filters");

    QTest::newRow("highlight") << "Highlight" << "Highlight" << QStringList{u"All"_qs, u"Highlights"_qs};
    QTest::newRow("slashed free text") << "/FreeText" << "Comment" << QStringList{u"All"_qs, u"Comments"_qs};
    QTest::newRow("spaced free text") << "Free Text" << "Comment" << QStringList{u"All"_qs, u"Comments"_qs};
    QTest::newRow("text") << "Text" << "Comment" << QStringList{u"All"_qs, u"Comments"_qs};
    QTest::newRow("strike out") << "StrikeOut" << "Strikeout" << QStringList{u"All"_qs, u"Markup"_qs};
    QTest::newRow("underline") << "underline" << "Underline" << QStringList{u"All"_qs, u"Markup"_qs};
    QTest::newRow("ink") << "Ink" << "Ink" << QStringList{u"All"_qs, u"Ink"_qs};
    // A type outside the known groups passes "All" alone, and its name is the raw text with each
    // word capitalised: "sQUARE box" becomes "Square Box".
    QTest::newRow("square") << "sQUARE box" << "Square Box" << QStringList{u"All"_qs};
}

// Tries the annotation against each filter and collects those that accept it. Comparing the whole
// list catches a filter that wrongly matches as well as one that wrongly refuses. The colour
// checks at the end do not depend on the row and simply run again with each one.
void InspectorPDFSectionsTest::typeNamesAndColors()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QStringList, filters);

    const PDFAnnotationSummary annotation = summary(u"a"_qs, 0, type);
    QCOMPARE(PDFAnnotationInspectorList::displayName(annotation), name);
    QStringList passed;
    for (PDFAnnotationInspectorFilter filter : InspectorTabs::allAnnotationFilters) {
        if (PDFAnnotationInspectorList::matchesType(annotation, filter))
            passed.append(InspectorTabs::rawValue(filter));
    }
    QCOMPARE(passed, filters);

    using PDFAnnotationInspectorList::colorFromHex;
    // Two hex digits per channel: FF is 255, 80 is 128 and 00 is 0.
    QCOMPARE(colorFromHex(u"#FF8000"_qs), std::optional<QColor>(QColor(255, 128, 0)));
    // Lower-case digits are accepted, and so is a "#" that stands at the end instead of the front.
    QCOMPARE(colorFromHex(u"ff8000#"_qs), std::optional<QColor>(QColor(255, 128, 0)));
    // In turn: too few digits, letters outside the hex range, a sign that number parsing could let
    // through although the length is six, a leading blank, and no text at all.
    for (const QString &bad : {u"#FF80"_qs, u"#GG8000"_qs, u"+FF800"_qs, u" #FF8000"_qs, QString()})
        QVERIFY2(!colorFromHex(bad), qPrintable(bad));
    QVERIFY(!colorFromHex(std::nullopt));
}

// Walks one card through sorting, each picker, an empty result, filters that no longer fit, and a
// page index beyond 32 bits. The steps share the filter values in the view's state, so each part
// starts from what the part before left there.
void InspectorPDFSectionsTest::annotationListSortsAndFilters()
{
    const NoteRecord pdf = pdfNote(u"Paper"_qs);
    Fixture f({}, {pdf});
    // The order is scrambled on purpose: "p0-hi" is saved before "p0-hi2" with the same page and
    // type, so the two show whether ties keep their saved order, while "p2" comes first and has to
    // end up last.
    writeSidecar(f, pdf,
                 {summary(u"p2"_qs, 2, u"Highlight"_qs, u"#00FF00"_qs), summary(u"p0-ink"_qs, 0, u"Ink"_qs, u"#FF0000"_qs),
                  summary(u"p0-hi"_qs, 0, u"Highlight"_qs, u"#FF0000"_qs, u"  \n "_qs),
                  summary(u"p1"_qs, 1, u"/FreeText"_qs, u"#bad"_qs, u" note text "_qs),
                  summary(u"p0-hi2"_qs, 0, u"Highlight"_qs)});
    f.showDocumentOf(pdf.id);
    InspectorPDFAnnotationsSection *card = f.view->documentTab()->pdfAnnotations();
    QVERIFY(card->isVisibleTo(f.view.get()));

    // Page first, then type in code-point order, ties in saved order.
    QCOMPARE(rowTitles(card->rows()), (QStringList{u"Highlight - page 1"_qs, u"Highlight - page 1"_qs, u"Ink - page 1"_qs,
                                                   u"Comment - page 2"_qs, u"Highlight - page 3"_qs}));
    const QList<InspectorListRow> &rows = card->rows()->rowModel()->rows();
    QCOMPARE(rows.at(0).detail, QString());              // contents of blanks only
    QCOMPARE(rows.at(3).detail, u"note text"_qs);        // trimmed
    QCOMPARE(rows.at(3).dotColor, std::optional<QColor>()); // "#bad" draws in the secondary colour
    QCOMPARE(rows.at(2).dotColor, std::optional<QColor>(QColor(Qt::red)));
    // The first number counts the rows left after filtering, the second all annotations of the
    // PDF.
    QCOMPARE(InspectorTest::metadataRows(card), QStringList{u"Showing=5 of 5"_qs});

    // Colour options: each present colour once, in code-point order.
    QStringList colors;
    for (int i = 0; i < card->colorPicker()->count(); ++i)
        colors.append(card->colorPicker()->itemText(i));
    // Red occurs twice and is offered once, and the annotation without a colour adds no entry.
    // "#bad" is still offered although it cannot be drawn, and sorts last because lower-case "b"
    // has a higher code point than "F".
    QCOMPARE(colors, (QStringList{u"All Colors"_qs, u"#00FF00"_qs, u"#FF0000"_qs, u"#bad"_qs}));

    // The entry for page 3 stores the 0-based index.
    const int pageEntry = card->pagePicker()->findText(u"Page 3"_qs);
    // findText gives -1 when the entry is missing, and 0 would be the first entry of the picker,
    // so a real page has to lie above both.
    QVERIFY(pageEntry > 0);
    // activated is a signal, so calling it sends what a user's choice would send without moving
    // the combo box's own current index. The card must take the choice from the argument.
    card->pagePicker()->activated(pageEntry);
    QCOMPARE(f.view->state().pdfAnnotationPageFilter, u"2"_qs);
    QCOMPARE(InspectorTest::metadataRows(card), QStringList{u"Showing=1 of 5"_qs});

    // Type and colour combine; a colour that matches nothing leaves the list empty.
    f.view->state().pdfAnnotationPageFilter = u"All"_qs;
    // The page filter was reset just before by assignment, which alone redraws nothing; this
    // signal makes the card filter again. Three highlights remain: "p0-hi", "p0-hi2" and "p2".
    card->typePicker()->activated(int(InspectorTabs::allAnnotationFilters.indexOf(PDFAnnotationInspectorFilter::highlights)));
    QCOMPARE(InspectorTest::metadataRows(card), QStringList{u"Showing=3 of 5"_qs});
    // The colour is looked up in the item data. Of the three highlights "p2" is green and "p0-hi2"
    // has no colour, so just "p0-hi" is left; the red ink annotation stays out because of its
    // type.
    card->colorPicker()->activated(card->colorPicker()->findData(u"#FF0000"_qs));
    QCOMPARE(rowTitles(card->rows()), QStringList{u"Highlight - page 1"_qs});
    f.view->state().pdfAnnotationColorFilter = u"#123456"_qs;
    // Setting the state directly bypasses the pickers, so notesChanged is emitted to make the card
    // filter again.
    f.state().notesChanged();
    QCOMPARE(InspectorTest::metadataRows(card), QStringList{u"Showing=0 of 5"_qs});
    QVERIFY(!card->rows()->isVisibleTo(f.view.get()));
    bool noMatchShown = false;
    // The message is searched for by its text among all labels of the card, and it has to be
    // visible too, since a hidden label with the same text would otherwise pass.
    for (const QLabel *label : card->findChildren<QLabel *>())
        noMatchShown = noMatchShown || (label->text() == u"No annotations match these filters."_qs && label->isVisibleTo(f.view.get()));
    QVERIFY(noMatchShown);

    // A stale or unreadable page filter lets every page through.
    f.view->state().pdfAnnotationFilter = PDFAnnotationInspectorFilter::all;
    f.view->state().pdfAnnotationColorFilter = u"All"_qs;
    // "7" is a page no annotation lies on and "x" is not a number. Neither may hide the whole
    // list.
    for (const QString &stale : {u"7"_qs, u"x"_qs, u""_qs}) {
        f.view->state().pdfAnnotationPageFilter = stale;
        f.state().notesChanged();
        QCOMPARE(InspectorTest::metadataRows(card), QStringList{u"Showing=5 of 5"_qs});
    }

    // A huge page index counts in 64 bits.
    writeSidecar(f, pdf, {summary(u"far"_qs, 5'000'000'000LL, u"Ink"_qs)});
    f.state().notesChanged();
    QCOMPARE(rowTitles(card->rows()), QStringList{u"Ink - page 5000000001"_qs});
}

// Covers the link titles in the rows and what opening an annotation does. After sorting, row 0 is
// the ink on page index 0, row 1 the highlight on index 1 and row 2 the underline on index 4,
// whose ID is empty.
void InspectorPDFSectionsTest::rowsShowLinkedNotesAndOpenAnnotations()
{
    const NoteRecord pdf = pdfNote(u"Paper"_qs);
    const NoteRecord fromHighlight = linkedNote(u"From highlight"_qs, pdf, 1, u"hi"_qs, 5);
    NoteRecord trashed = linkedNote(u"Trashed copy"_qs, pdf, 0, u"ink"_qs, 6);
    trashed.folderID = FolderRecord::trashFolderID;
    const NoteRecord pageOnly = linkedNote(u"Page only"_qs, pdf, 0, std::nullopt, 7);
    const NoteRecord elsewhere = AppStateTest::note(u"Elsewhere"_qs, QUuid());
    Fixture f({}, {pdf, fromHighlight, trashed, pageOnly, elsewhere});
    writeSidecar(f, pdf, {summary(u"hi"_qs, 1, u"Highlight"_qs, u"#FFFF00"_qs), summary(u"ink"_qs, 0, u"Ink"_qs),
                          summary(QString(), 4, u"Underline"_qs)});
    f.showDocumentOf(pdf.id);
    InspectorPDFAnnotationsSection *card = f.view->documentTab()->pdfAnnotations();
    // Row 2 guards a special case: its annotation has an empty ID, and "Page only" links without
    // any annotation. Treating a missing ID as equal to an empty one would attach that note to the
    // underline.
    const QList<InspectorListRow> &rows = card->rows()->rowModel()->rows();
    QCOMPARE(rows.at(0).linkTitle, QString());          // only a trashed note came from the ink
    QCOMPARE(rows.at(1).linkTitle, u"From highlight"_qs);
    QCOMPARE(rows.at(2).linkTitle, QString());          // a page link names no annotation

    // A click clears the side panes, selects the PDF and asks three times.
    f.state().selectNote(elsewhere.id);
    f.state().setBinderPaneNoteID(elsewhere.id);
    f.state().setInspectorPaneNoteID(elsewhere.id);
    f.state().selectNote(pdf.id);
    NavigationRecorder recorder;
    // Item views take mouse events on their viewport, and the click is aimed at row 1, the
    // highlight that has an ID.
    QTest::mouseClick(card->rows()->viewport(), Qt::LeftButton, {}, card->rows()->rowRect(1).center());
    QCOMPARE(f.state().selectedNoteID(), std::optional<QUuid>(pdf.id));
    QVERIFY(!f.state().binderPaneNoteID() && !f.state().inspectorPaneNoteID());
    // Nothing may be posted during the click itself; the three requests arrive later, as the event
    // loop runs.
    QVERIFY(recorder.posts.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(recorder.posts.size(), 3, 10000);
    const QVariantMap expected{{u"pdfNoteID"_qs, QVariant::fromValue(pdf.id)},
                               {u"pdfPageIndex"_qs, 1},
                               {u"pdfAnnotationID"_qs, u"hi"_qs}};
    for (const QVariantMap &post : std::as_const(recorder.posts)) {
        QCOMPARE(post, expected);
        // QVariant can find two numbers of different types equal, so comparing the maps would not
        // notice a page index sent as a 64-bit value. The stored types are therefore checked on
        // their own.
        QCOMPARE(post.value(u"pdfNoteID"_qs).metaType(), QMetaType::fromType<QUuid>());
        QCOMPARE(post.value(u"pdfPageIndex"_qs).metaType(), QMetaType::fromType<int>());
    }

    // An annotation without an id opens at its page only.
    recorder.posts.clear();
    // The underline is third both in saved order and in sorted order, so "2" names it either way.
    // Its post must leave out the annotation key altogether instead of sending an empty ID.
    card->openAnnotation(u"2"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.posts.size(), 3, 10000);
    QCOMPARE(recorder.posts.first(), (QVariantMap{{u"pdfNoteID"_qs, QVariant::fromValue(pdf.id)}, {u"pdfPageIndex"_qs, 4}}));

    // Restoring the trashed note brings its link back.
    f.state().restoreNoteFromTrash(trashed.id);
    // Selecting the PDF again makes sure the card read next belongs to it.
    f.state().selectNote(pdf.id);
    QCOMPARE(card->rows()->rowModel()->rows().at(0).linkTitle, u"Trashed copy"_qs);
}

// Imports a real PDF with one highlight and writes no sidecar, so the row can come only from the
// annotations inside the file.
void InspectorPDFSectionsTest::summariesComeFromThePDFWithoutASidecar()
{
    Fixture f({}, {});
    QTemporaryDir scratch;
    const QString path = scratch.filePath(u"marked.pdf"_qs);
    {
        std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(PdfFixtures::makePdf(2));
        PdfFixtures::addHighlight(*document, 1, QRectF(0.1, 0.1, 0.3, 0.05), u"from the file"_qs, QColor(Qt::green));
        // The block ends the file object's life, which flushes and closes it, so the import below
        // reads complete bytes.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(PdfFixtures::popplerBytes(*document));
    }
    const Result<NoteRecord> imported = f.state().importPDFFileIntoCurrentProject(path, u"Marked"_qs);
    QVERIFY(imported);
    f.showDocumentOf(imported->id);
    InspectorPDFAnnotationsSection *card = f.view->documentTab()->pdfAnnotations();
    // Read from the PDF beside the main thread.
    QTRY_COMPARE(rowTitles(card->rows()), QStringList{u"Highlight - page 2"_qs});
    QCOMPARE(card->rows()->rowModel()->rows().first().detail, u"from the file"_qs);
    QVERIFY(!renderToPng(f.view.get(), u"inspector-document-pdf-from-file"_qs).isEmpty());
}

// The minutes given to the notes decide the order, latest first: 180, 120, 120, 60 and 0. The
// trashed note has 200 and would lead the list if notes in the trash were counted.
void InspectorPDFSectionsTest::linkedNotesCard()
{
    const NoteRecord pdf = pdfNote(u"Paper"_qs);
    const NoteRecord ten = linkedNote(u"Ten"_qs, pdf, 0, std::nullopt, 60);
    const NoteRecord noon = linkedNote(u"Noon"_qs, pdf, 3, u"a1"_qs, 180);
    const NoteRecord eleven = linkedNote(u"Eleven"_qs, pdf, 1, std::nullopt, 120);
    const NoteRecord elevenToo = linkedNote(u"Eleven too"_qs, pdf, 1, std::nullopt, 120);
    NoteRecord inBody = AppStateTest::note(u"In body"_qs, QUuid(), 0);
    // An ordinary web address fills the source field, so this note can count only through the PDF
    // link in its body.
    inBody.pdfSourceURLString = u"https://example.com/"_qs;
    inBody.body = u"see "_qs + PDFSourceLink::linkText(pdf.id, 5, std::nullopt) + u" here"_qs;
    NoteRecord trashed = linkedNote(u"Trashed"_qs, pdf, 0, std::nullopt, 200);
    trashed.folderID = FolderRecord::trashFolderID;
    // A copy with the PDF's own ID that links to itself. It goes into the fixture in place of the
    // plain record, and the card must not list it among its linked notes.
    NoteRecord self = pdf;
    self.pdfSourceURLString = PDFSourceLink::linkText(pdf.id, 0, std::nullopt);
    Fixture f({}, {self, ten, noon, eleven, elevenToo, inBody, trashed});
    writeSidecar(f, pdf, {summary(u"a1"_qs, 3, u"Highlight"_qs, u"#FFFF00"_qs, u"Quoted passage"_qs)});
    f.state().setTagColorHexes({});
    f.showDocumentOf(pdf.id);
    InspectorLinkedNotesSection *card = f.view->documentTab()->linkedNotes();

    // A project opens without note text: a link written only in a note's
    // text counts from the store, before that note is ever opened.
    QVERIFY(std::none_of(f.state().notes().cbegin(), f.state().notes().cend(),
                         [&inBody](const NoteRecord &note) { return note.id == inBody.id && note.contentLoaded; }));
    QCOMPARE(rowTitles(card->rows()), (QStringList{u"Noon"_qs, u"Eleven"_qs, u"Eleven too"_qs, u"Ten"_qs, u"In body"_qs}));
    // The linked annotation has contents in the sidecar, yet the row's detail names the page:
    // index 3 reads "Page 4".
    QCOMPARE(card->rows()->rowModel()->rows().first().detail, u"Page 4"_qs);
    QCOMPARE(card->rows()->rowModel()->rows().at(3).detail, u"Page 1"_qs);
    // Seven notes are in the project; the PDF itself and the trashed note are left out.
    QCOMPARE(InspectorTest::metadataRows(card), QStringList{u"Count=5"_qs});
    // The source card has to find the link inside the body as well: page index 5 reads "Page=6".
    f.state().selectNote(inBody.id);
    QCOMPARE(InspectorTest::metadataRows(f.view->documentTab()->pdfSource()), (QStringList{u"Page=6"_qs, u"Document=Paper"_qs}));
    f.state().selectNote(pdf.id);
    // The PDF note carries a link to itself: its own PDF Source card shows, after the PDF cards.
    QCOMPARE(InspectorTest::visibleCardTitles(*f.view),
             (QStringList{u"Info"_qs, u"PDF Annotations"_qs, u"Linked Notes"_qs, u"PDF Source"_qs, u"Tags"_qs,
                          u"Version History"_qs}));
    QVERIFY(!renderToPng(f.view.get(), u"inspector-document-pdf"_qs).isEmpty());

    // Row 1 is "Eleven", the first of the two notes with equal times.
    QTest::mouseClick(card->rows()->viewport(), Qt::LeftButton, {}, card->rows()->rowRect(1).center());
    QCOMPARE(f.state().selectedNoteID(), std::optional<QUuid>(eleven.id));
}

// Follows the source card through three kinds of target: a PDF note that is not in the project,
// one in the trash, and a live one. It then opens the live one and checks the text of a copied
// reference.
void InspectorPDFSectionsTest::pdfSourceCard()
{
    const NoteRecord pdf = pdfNote(u"Paper"_qs);
    NoteRecord trashedPDF = pdfNote(u"Old paper"_qs);
    trashedPDF.folderID = FolderRecord::trashFolderID;
    const NoteRecord excerpt = linkedNote(u"Excerpt"_qs, pdf, 0, u"ann-1"_qs, 0);
    const NoteRecord fromTrashed = linkedNote(u"From old"_qs, trashedPDF, 2, std::nullopt, 0);
    // The linked note is created for its ID alone and never handed to the fixture, so the link
    // leads nowhere.
    const NoteRecord orphan = linkedNote(u"Orphan"_qs, AppStateTest::note(u"Gone"_qs, QUuid()), 4, std::nullopt, 0);
    const NoteRecord side = AppStateTest::note(u"Side"_qs, QUuid());
    Fixture f({}, {pdf, trashedPDF, excerpt, fromTrashed, orphan, side});
    InspectorPDFSourceSection *card = f.view->documentTab()->pdfSource();

    f.showDocumentOf(orphan.id);
    QCOMPARE(InspectorTest::metadataRows(card), QStringList{u"Page=5"_qs});
    // Without a target note the card still tells the page but offers no button to open it.
    QVERIFY(!card->openSourceButton()->isVisibleTo(f.view.get()));
    f.state().selectNote(fromTrashed.id);
    QCOMPARE(InspectorTest::metadataRows(card), (QStringList{u"Page=3"_qs, u"Document=Old paper"_qs}));

    f.state().selectNote(excerpt.id);
    QCOMPARE(InspectorTest::metadataRows(card), (QStringList{u"Page=1"_qs, u"Document=Paper"_qs}));
    // Puts a note in the inspector pane so that the click below has to clear it.
    f.state().setInspectorPaneNoteID(side.id);
    NavigationRecorder recorder;
    QTest::mouseClick(card->openSourceButton(), Qt::LeftButton);
    // Opening goes in two steps: the click empties the selection at once, and the PDF is selected
    // later from the event loop. That is why this line checks directly and the later one waits.
    QVERIFY(!f.state().selectedNoteID());
    QVERIFY(!f.state().inspectorPaneNoteID());
    QTRY_COMPARE(f.state().selectedNoteID(), std::optional<QUuid>(pdf.id));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.posts.size(), 3, 10000);
    QCOMPARE(recorder.posts.last().value(u"pdfAnnotationID"_qs).toString(), u"ann-1"_qs);

    // The reference names the PDF by its title, or "PDF" once it is gone.
    const PDFSourceLink link{pdf.id, 0, u"ann-1"_qs};
    InspectorPDFNavigation::copyPDFSourceReference(&f.state(), link);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"Quillstead PDF Source: Paper, page 1, annotation ann-1"_qs);
    // Plain text must be the sole format on the clipboard, so pasting brings no styling along.
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{u"text/plain"_qs});
    // An ID unknown to the project falls back to "PDF", page index 2 reads "page 3", and without
    // an annotation the last part of the text is dropped.
    InspectorPDFNavigation::copyPDFSourceReference(&f.state(), PDFSourceLink{QUuid::createUuid(), 2, std::nullopt});
    QCOMPARE(QGuiApplication::clipboard()->text(), u"Quillstead PDF Source: PDF, page 3"_qs);
}

// The test class is declared in this source file, so its moc output has to be included here as
// well.
QUILLSTEAD_TEST_MAIN(InspectorPDFSectionsTest)
#include "tst_InspectorPDFSections.moc"
