/*
 * Drives a PDFReadingStateController against a fake PDF view and real sidecar files in a temporary
 * project, checking what it restores, when it saves and what it writes. A typical test builds a
 * note whose PDF lies in the asset folder, loads it as a pane would, moves the fake view, then
 * reads the sidecar back from disk or counts sidecarSaved signals. The view logs its calls as
 * short strings, so the order of the restore steps compares as one list. View, controller and
 * document are members shared by the helpers; the controller gets plain pointers to the other two,
 * which therefore must outlive it.
 */
#include "support/PdfFixtures.h"
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "State/Pdf/PDFReadingStateController.h"

#include "Utilities/Pdf/AnnotatedPDFDocument.h"
#include "Utilities/Pdf/PDFAssetStore.h"

#include "Platform/JsonCodec.h"

#include <QFile>
#include <QSignalSpy>

using namespace PdfFixtures;

namespace {

// Holds the view's state in public fields. Tests assign to position directly, which stands for
// scrolling and leaves no log entry; calls that change the view do leave one.
class FakeViewport final : public PDFReadingViewport {
public:
    QStringList log;
    int pages = 10;
    double scale = 1.0;
    // Differs from the starting scale of 1.0, so a 0.75 in the log or in a sidecar shows that the
    // fit scale was used.
    double fitScale = 0.75;
    PDFReadingPosition position;
    QuillPDFDrawingTool tool = QuillPDFDrawingTool::none;

    int pageCount() const override { return pages; }
    void goToPage(int pageIndex) override
    {
        log << QStringLiteral("page %1").arg(pageIndex);
        // A jump to a page drops the point, so a position read right after it has a page and no
        // point.
        position = {pageIndex, std::nullopt};
    }
    void goToRect(int pageIndex, const QRectF &rect) override
    {
        // Position stays as it was: a restored point shows up in the log, not in
        // readingPosition().
        log << QStringLiteral("rect %1: %2 %3 %4 %5").arg(pageIndex).arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    }
    double scaleFactor() const override { return scale; }
    void setScaleFactor(double value) override
    {
        scale = value;
        log << QStringLiteral("scale %1").arg(value);
    }
    double scaleFactorForSizeToFit() const override { return fitScale; }
    void applyFitMode(FitMode mode) override
    {
        // Fitting the width scales at once, as the view does.
        if (mode == FitMode::fitWidth)
            scale = fitScale;
        log << (mode == FitMode::fitWidth ? QStringLiteral("fit width")
                                          : mode == FitMode::fitPage ? QStringLiteral("fit page") : QStringLiteral("manual"));
    }
    PDFReadingPosition readingPosition() const override { return position; }
    QuillPDFDrawingTool drawingTool() const override { return tool; }
    void setDrawingTool(QuillPDFDrawingTool value) override
    {
        tool = value;
        // Every tool other than ink is logged as "tool none".
        log << (value == QuillPDFDrawingTool::ink ? QStringLiteral("tool ink") : QStringLiteral("tool none"));
    }
};

} // namespace

// One temporary directory serves the whole run. The Project folder inside it is created by the
// fixtures and removed after each test or data row, so no sidecar carries over.
class PDFReadingStateTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    FakeViewport m_viewport;
    std::unique_ptr<PDFReadingStateController> m_controller;
    std::unique_ptr<AnnotatedPDFDocument> m_document;

    QString root() const { return m_dir.filePath(QStringLiteral("Project")); }
    QString assets() const { return root() + QStringLiteral("/.quillstead/assets/pdfs"); }

    // A PDF note whose asset holds ten pages and one highlight.
    NoteRecord makeNote(const std::optional<PDFDocumentSidecar> &sidecar = std::nullopt)
    {
        NoteRecord note;
        note.id = QUuid::createUuid();
        // The asset id is also the PDF's file name, and stored() looks the sidecar up by the same
        // id.
        note.embeddedFileAssetID = JsonCodec::uuidString(QUuid::createUuid());
        // The highlight carries its id, H-1, inside the PDF itself. Finding H-1 in a sidecar
        // therefore proves that the summaries were taken from the loaded document.
        const QByteArray pdf = editedWithQpdf(makePdf(10), {{1, {}, {}, {
            highlightObject(QRectF(72, 700, 100, 12), QStringLiteral("On page 2"), QStringLiteral("/QuillsteadID (H-1)"))}}});
        QDir().mkpath(assets());
        QFile file(assets() + QLatin1Char('/') + *note.embeddedFileAssetID + QStringLiteral(".pdf"));
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
            qFatal("fixture not written");
        // Without a sidecar nothing is written beside the PDF, and stored() stays empty until the
        // controller saves.
        if (sidecar) {
            PDFDocumentSidecar stored = *sidecar;
            // The sidecar() helper leaves both ids unset, because the note they belong to does not
            // exist until this point.
            stored.noteID = note.id;
            stored.assetID = *note.embeddedFileAssetID;
            if (!PDFAssetStore::saveSidecar(stored, root()))
                qFatal("fixture sidecar not written");
        }
        return note;
    }

    // What the pane does when a note comes in: configure, load, restore, finish.
    void load(const NoteRecord &note, bool waitForRestore = true)
    {
        // While configure runs, m_document still owns the previous note's document; the next
        // assignment destroys it. Keep this order, so that the controller can deal with the old
        // note before its document goes away.
        QVERIFY(m_controller->configure(note, root()));
        m_document = PDFAssetStore::document(note, root());
        QVERIFY(m_document);
        // Cleared after configure, so the log holds just the steps of the restore itself.
        m_viewport.log.clear();
        m_controller->startRestoring(m_document.get());
        m_controller->restoreSidecarState();
        m_controller->finishPDFRestore();
        // The restore ends through the event loop, not inside finishPDFRestore. Tests that look at
        // the time in between pass false and see isRestoringPDF() still true.
        if (waitForRestore)
            QTRY_VERIFY(!m_controller->isRestoringPDF());
    }

    // Reads the file anew at each call, so a test sees what is on disk and not what the controller
    // holds in memory.
    std::optional<PDFDocumentSidecar> stored(const NoteRecord &note) const
    {
        return PDFAssetStore::loadSidecar(*note.embeddedFileAssetID, root());
    }

    // Builds the reading state with page and scale unchecked, so rows can pass values such as page
    // -2 or scale 1e9. The defaults, fitPage and ink, differ from what a note without a sidecar
    // gets.
    static PDFDocumentSidecar sidecar(qint64 page, double scale, std::optional<double> x, std::optional<double> y,
                                      const QString &fitMode = QStringLiteral("fitPage"),
                                      const std::optional<QString> &tool = QStringLiteral("ink"))
    {
        PDFDocumentSidecar value;
        value.updatedAt = QDateTime::currentDateTimeUtc();
        value.lastPageIndex = page;
        value.scaleFactor = scale;
        value.readingPointX = x;
        value.readingPointY = y;
        value.fitMode = fitMode;
        value.activeTool = tool;
        return value;
    }

private slots:
    void init()
    {
        // Assigning a fresh value resets the fields but keeps the address, which is what
        // setViewport receives below.
        m_viewport = FakeViewport();
        m_controller = std::make_unique<PDFReadingStateController>();
        m_controller->setViewport(&m_viewport);
    }
    void cleanup()
    {
        // The controller goes first because it was handed the document as a plain pointer. Left to
        // the destructor, members would go in reverse order of declaration, the document before
        // the controller.
        m_controller.reset();
        m_document.reset();
        QDir(root()).removeRecursively();
    }

    void restore_data()
    {
        QTest::addColumn<std::optional<PDFDocumentSidecar>>("stored");
        // Steps is the view's whole log, so an extra call fails a row as surely as a missing one.
        // The fitMode column is what the controller reports afterwards, which may differ from the
        // mode the view was given.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("fitMode");
        using Sidecar = std::optional<PDFDocumentSidecar>;
        // The stored point becomes a rectangle of 4 by 4 centred on it: (100, 200) gives x 98 and
        // y 198.
        QTest::newRow("fit mode, scale, page, point, tool in order")
            << Sidecar(sidecar(3, 1.5, 100, 200)) << QStringList{"fit page", "scale 1.5", "page 3", "rect 3: 98 198 4 4", "tool ink"}
            << "fitPage";
        // Ten pages have indexes 0 to 9, so 40 is clamped to 9. With no point stored there is no
        // rect step.
        QTest::newRow("page beyond the document: the last") << Sidecar(sidecar(40, 1.5, std::nullopt, std::nullopt))
                                                           << QStringList{"fit page", "scale 1.5", "page 9", "tool ink"} << "fitPage";
        // The point is still used after the page was clamped: (10, 10) gives a rectangle at 8, 8.
        // No stored tool means the tool is set to none, not left alone.
        QTest::newRow("negative page: the first") << Sidecar(sidecar(-2, 1.5, 10, 10, QStringLiteral("fitWidth"), std::nullopt))
                                                  << QStringList{"fit width", "scale 1.5", "page 0", "rect 0: 8 8 4 4", "tool none"}
                                                  << "fitWidth";
        // A point needs both coordinates; x alone gives no rect step.
        QTest::newRow("point without y: page only") << Sidecar(sidecar(2, 2, 50, std::nullopt, QStringLiteral("manual")))
                                                    << QStringList{"manual", "scale 2", "page 2", "tool ink"} << "manual";
        // Fitting the page leaves the fake's scale at 1, so the 0.75 logged here comes from the
        // controller asking for the fit scale and setting it.
        QTest::newRow("scale of 0: fit scale") << Sidecar(sidecar(1, 0, std::nullopt, std::nullopt))
                                               << QStringList{"fit page", "scale 0.75", "page 1", "tool ink"} << "fitPage";
        QTest::newRow("absurd scale: fit scale") << Sidecar(sidecar(1, 1e9, std::nullopt, std::nullopt))
                                                 << QStringList{"fit page", "scale 0.75", "page 1", "tool ink"} << "fitPage";
        // The view gets manual and no tool, yet fitMode() still answers "zoomy", so an unknown
        // mode is not replaced by the one applied.
        QTest::newRow("unknown fit mode and tool kept as stored")
            << Sidecar(sidecar(1, 1, std::nullopt, std::nullopt, QStringLiteral("zoomy"), QStringLiteral("pen")))
            << QStringList{"manual", "scale 1", "page 1", "tool none"} << "zoomy";
        // Just one step: scale, page and tool are not touched.
        QTest::newRow("no sidecar: fitting the width") << Sidecar() << QStringList{"fit width"} << "fitWidth";
    }
    void restore()
    {
        QFETCH(std::optional<PDFDocumentSidecar>, stored);
        // Created before load, so it also catches a save made during configure or in the course of
        // the restore.
        QSignalSpy saves(m_controller.get(), &PDFReadingStateController::sidecarSaved);
        load(makeNote(stored), false);
        // Compared before the restore has ended: the view's steps run inside the calls made by
        // load, and what comes later is the end of the restoring state.
        QTEST(m_viewport.log, "steps");
        QTEST(m_controller->fitMode(), "fitMode");
        QTRY_VERIFY(!m_controller->isRestoringPDF());
        QCOMPARE(saves.count(), 0);
    }

    void nothingSavesWhileRestoring()
    {
        const NoteRecord note = makeNote(sidecar(3, 1.5, 100, 200));
        QSignalSpy saves(m_controller.get(), &PDFReadingStateController::sidecarSaved);
        QSignalSpy finishing(m_controller.get(), &PDFReadingStateController::restoreFinishing);
        load(note, false);
        QVERIFY(m_controller->isRestoringPDF());
        // Page 5 differs from the stored page 3, so the check further down can tell a new write
        // from the old file.
        m_viewport.position = {5, QPointF(1, 2)};
        m_controller->saveReadingState();
        m_controller->scheduleReadingStateSave();
        QCOMPARE(saves.count(), 0);
        // The view is settled when the pane hears of it; nothing has saved yet.
        QTRY_COMPARE(finishing.count(), 1);
        QVERIFY(!m_controller->isRestoringPDF());
        QCOMPARE(saves.count(), 0);

        // The same call that did nothing during the restore now writes, and takes the page from
        // the view.
        m_controller->saveReadingState();
        QCOMPARE(saves.count(), 1);
        QCOMPARE(stored(note)->lastPageIndex, 5);
        // A document save writes even while restoring.
        m_controller->startRestoring(m_document.get());
        // Unlike the two reading state calls above, this one is not held back by isRestoringPDF().
        m_controller->saveSidecar(PDFReadingStateController::DocumentWrite::written);
        QCOMPARE(saves.count(), 2);
    }

    void oneSaveAfterABurstOfScrolling()
    {
        const NoteRecord note = makeNote();
        load(note);
        QSignalSpy saves(m_controller.get(), &PDFReadingStateController::sidecarSaved);
        for (int step = 0; step < 10; ++step) {
            // The y value runs from 700 down to 610, since the last step is 9 and 700 - 90 = 610.
            // The sidecar must hold that last value.
            m_viewport.position = {4, QPointF(300, 700 - step * 10)};
            m_controller->scheduleReadingStateSave();
        }
        QCOMPARE(saves.count(), 0);
        QTRY_COMPARE(saves.count(), 1);
        // Every earlier step's timer has run by now: the count stays at one.
        QCoreApplication::processEvents();
        QCOMPARE(saves.count(), 1);
        // The signal's argument tells whether the write succeeded; failedSidecarWriteAlerts sees
        // false here.
        QCOMPARE(saves.first().first().toBool(), true);

        const std::optional<PDFDocumentSidecar> written = stored(note);
        QVERIFY(written);
        QCOMPARE(written->noteID, note.id);
        QCOMPARE(written->lastPageIndex, 4);
        QCOMPARE(written->readingPointX, std::optional<double>(300));
        QCOMPARE(written->readingPointY, std::optional<double>(610));
        // The note had no sidecar, so it was loaded by fitting the width, which set the fake's
        // scale to 0.75 and the mode to fitWidth.
        QCOMPARE(written->scaleFactor, 0.75);
        QCOMPARE(written->fitMode, QStringLiteral("fitWidth"));
        // A view without a drawing tool is stored as no value, not as a string naming none.
        QCOMPARE(written->activeTool, std::nullopt);
        QCOMPARE(written->annotations.size(), 1);
        QCOMPARE(written->annotations.first().id, QStringLiteral("H-1"));
    }

    void switchingNotesSavesThePreviousAndDropsItsWaitingSave()
    {
        const NoteRecord first = makeNote();
        const NoteRecord second = makeNote();
        load(first);
        QSignalSpy saves(m_controller.get(), &PDFReadingStateController::sidecarSaved);
        m_viewport.position = {6, QPointF(10, 20)};
        // Leaves a save waiting when the note is switched below. It must neither be lost nor land
        // in the second note's sidecar.
        m_controller->scheduleReadingStateSave();

        // The same note again changes nothing.
        QVERIFY(!m_controller->configure(first, root()));
        QCOMPARE(saves.count(), 0);

        load(second);
        // One save for the switch, made at once for the first note with the view still at page 6.
        QCOMPARE(saves.count(), 1);
        QCOMPARE(stored(first)->lastPageIndex, 6);
        // Merely opening a note writes no sidecar. The fake is still at page 6 here, so a leftover
        // save would have created one for the second note.
        QVERIFY(!stored(second));

        // The first note's waiting save ran out long before this one.
        m_viewport.position = {2, std::nullopt};
        m_controller->scheduleReadingStateSave();
        QTRY_COMPARE(saves.count(), 2);
        QCOMPARE(stored(second)->lastPageIndex, 2);
        QCOMPARE(stored(first)->lastPageIndex, 6);
    }

    void failedDocumentWriteKeepsTheStoredSummaries()
    {
        PDFDocumentSidecar earlier = sidecar(0, 1, std::nullopt, std::nullopt);
        // The id "old" is not in the PDF, whose highlight is H-1, so the checks below can tell
        // which source the summaries came from.
        earlier.annotations = {{QStringLiteral("old"), 0, QStringLiteral("Text"), QStringLiteral("As on disk"), std::nullopt}};
        const NoteRecord note = makeNote(earlier);
        load(note);
        m_viewport.position = {3, std::nullopt};
        // After a failed document write the PDF on disk lacks the newest annotations. The
        // summaries stay as stored, to match it, while the reading position is still brought up to
        // date.
        m_controller->saveSidecar(PDFReadingStateController::DocumentWrite::failed);
        QCOMPARE(stored(note)->annotations, earlier.annotations);
        QCOMPARE(stored(note)->lastPageIndex, 3);
        m_controller->saveSidecar(PDFReadingStateController::DocumentWrite::written);
        QCOMPARE(stored(note)->annotations.first().id, QStringLiteral("H-1"));
    }

    void failedSidecarWriteAlerts()
    {
        // Not handed to the controller; constructing it is enough for beeps and alerts to be
        // recorded, so it must exist before the failing saves.
        RecordingUserInteraction interaction;
        const NoteRecord note = makeNote();
        load(note);
        // The document is in memory; the asset folder's place is now taken by a file.
        QVERIFY(QDir(assets()).removeRecursively());
        // A plain file with the folder's name keeps the folder from being made again, so writing
        // the sidecar fails on any platform without changing permissions.
        QFile blocker(assets());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QSignalSpy saves(m_controller.get(), &PDFReadingStateController::sidecarSaved);
        m_controller->saveReadingState();
        // Told that the document write failed too, so its alert must not claim that the PDF was
        // saved. The first alert does say so.
        m_controller->saveSidecar(PDFReadingStateController::DocumentWrite::failed);
        QFile::remove(assets());
        QCOMPARE(saves.count(), 2);
        QCOMPARE(saves.at(0).first().toBool(), false);
        QCOMPARE(interaction.beeps, 2);
        QCOMPARE(interaction.alerts.size(), 2);
        QCOMPARE(interaction.alerts.at(0).title, QStringLiteral("Unable to Save PDF Metadata"));
        QCOMPARE(interaction.alerts.at(0).message,
                 QStringLiteral("Quillstead saved the PDF document, but could not save its annotation summary or reading position."));
        QCOMPARE(interaction.alerts.at(0).style, UserInteraction::AlertStyle::Warning);
        QVERIFY(!interaction.alerts.at(1).message.contains(QStringLiteral("saved the PDF document")));
    }

    void notesWithoutAnAssetFileKeepNoSidecar_data()
    {
        QTest::addColumn<std::optional<QString>>("assetID");
        QTest::newRow("inline PDF") << std::optional<QString>();
        QTest::newRow("asset id not a UUID") << std::optional<QString>(QStringLiteral("../elsewhere"));
    }
    void notesWithoutAnAssetFileKeepNoSidecar()
    {
        // The note is built by hand because makeNote would create the asset folder, whose absence
        // is the last check. The PDF travels in the note as its payload.
        QFETCH(std::optional<QString>, assetID);
        RecordingUserInteraction interaction;
        NoteRecord note;
        note.id = QUuid::createUuid();
        note.embeddedFileAssetID = assetID;
        note.embeddedFilePayload = makePdf(3);
        QVERIFY(m_controller->configure(note, root()));
        m_document = PDFAssetStore::document(note, root());
        m_controller->startRestoring(m_document.get());
        m_controller->finishPDFRestore();
        QTRY_VERIFY(!m_controller->isRestoringPDF());
        QSignalSpy saves(m_controller.get(), &PDFReadingStateController::sidecarSaved);
        m_controller->saveReadingState();
        m_controller->saveSidecar(PDFReadingStateController::DocumentWrite::written);
        // No signal at all, not one with false: without a usable asset id there is no attempt to
        // save and so nothing to alert about.
        QCOMPARE(saves.count(), 0);
        QVERIFY(interaction.alerts.isEmpty());
        QVERIFY(!QFileInfo::exists(assets()));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
QUILLSTEAD_TEST_MAIN(PDFReadingStateTest)
#include "tst_PDFReadingState.moc"
