#include "support/PdfFixtures.h"
#include "support/RenderChecks.h"
#include "support/RecordingUserInteraction.h"
#include "support/StarterProject.h"
#include "support/TestEnvironment.h"
#include "support/TurnGaps.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "State/Workspace/AppState.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Editor/Pdf/PdfPageSource.h"
#include "Views/Editor/Pdf/PdfPageView.h"
#include "Views/Editor/Pdf/PdfReadingNotice.h"
#include "Views/Editor/Pdf/QuillPDFEditorView.h"
#include "Views/Projects/RootContentView.h"
#include "Views/Window/ContentView.h"
#include "Views/Window/PaneFileLauncher/PaneReadOnlyPDFView.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QLineEdit>

namespace {

constexpr int manyPages = 200'000;
// Far above a turn of the loop, far below the seconds a pass over every page
// on the main thread took: a loaded machine running a debug build stays under it.
constexpr qint64 longestTurnMilliseconds = 1500;

} // namespace

// A PDF of 200,000 pages: read, measured and prepared beside the main
// thread, so the window answers throughout.
class PdfOfManyPagesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_pdf;

private slots:
    void initTestCase() { m_pdf = PdfFixtures::longPdf(manyPages); }

    // Its first page shows as soon as it is measured; the page in view stays
    // where it is while the sizes of the pages above it come in.
    void pagesShowAsTheyAreMeasured()
    {
        PdfPageView pages;
        pages.resize(600, 800);
        pages.show();
        TurnGaps gaps;
        QElapsedTimer measuring;
        measuring.start();
        const std::shared_ptr<PdfPageSource> source = PdfPageSource::forBytes(m_pdf);
        pages.setPageSource(source);
        std::optional<int> measuredWhenOpened;
        connect(source.get(), &PdfPageSource::opened, this, [&] {
            measuredWhenOpened = source->measuredPages();
            // Laid out with the first page's size for the pages not measured yet.
            pages.goToPage(150'000);
        });
        // poppler opens the file first: 1-2 s alone on two busy cores. Opened
        // after all its pages were measured, it would say so below.
        QTRY_VERIFY_WITH_TIMEOUT(measuredWhenOpened, 30000);
        qInfo("opened in %lld ms", measuring.elapsed());
        QCOMPARE(*measuredWhenOpened, 1);
        QCOMPARE(pages.pageCount(), manyPages);
        QTRY_VERIFY_WITH_TIMEOUT(source->isMeasured(), 60000);
        // Every page after the first is A4: taller than the first page's letter.
        QCOMPARE(source->pageSize(manyPages - 1), QSizeF(595, 842));
        QCOMPARE(pages.currentPageIndex(), 150'000);
        QVERIFY(std::abs(pages.pageRectInView(150'000).top() - PdfPageView::pageGap) <= 1);
        pages.viewport()->grab();
        QTRY_VERIFY(pages.cachedPages().contains(150'000));
        qInfo("measured in %lld ms; longest turn of the event loop %lld ms", measuring.elapsed(), gaps.longest());
        QVERIFY2(gaps.longest() < longestTurnMilliseconds, qPrintable(QString::number(gaps.longest())));
    }

    // Imported through the binder pane's launcher, shown by the editor and
    // the pane from one reading, taken to a far page and opened again.
    void importedShownAndReopenedWhileTheWindowAnswers()
    {
        TestEnvironment::instance().resetDefaults();
        RecordingUserInteraction interaction;
        const QString path = m_dir.filePath(QStringLiteral("Many Pages.pdf"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(m_pdf), m_pdf.size());
        }

        QElapsedTimer closing;
        {
            QuillsteadApp app;
            SceneWindow *window = app.showInitialWindows();
            QVERIFY(openStarterProject(window));
            window->activateWindow();
            AppState *appState = app.environment().appState;
            auto *pane = window->findChild<RootContentView *>()->workspace()->findChild<EditorPaneView *>();
            const auto shownPdf = [pane] { return qobject_cast<QuillPDFEditorView *>(pane->pdfView()); };

            TurnGaps gaps;
            QElapsedTimer importing;
            importing.start();
            QVERIFY(importPdfIntoBinderPane(window, interaction, path));

            // The editor and the pane show it, from one reading of the file.
            QTRY_VERIFY_WITH_TIMEOUT(shownPdf() && shownPdf()->pageView()->pageCount() == manyPages, 60000);
            QCOMPARE(shownPdf()->pageLabelText(), QStringLiteral("Page 1/200000"));
            PaneReadOnlyPDFView *preview = nullptr;
            QTRY_VERIFY((preview = window->findChild<PaneReadOnlyPDFView *>()) && preview->showsDocument());
            QCOMPARE(preview->pdfView()->pageSource(), shownPdf()->pageView()->pageSource());
            const QUuid imported = *appState->selectedNoteID();

            // While it is read (seconds), a notice over the pages says how
            // far, and the tools wait, saying why: nothing drawn or typed is lost.
            QuillPDFEditorView *editor = shownPdf();
            QCOMPARE(editor->toolsState(), QuillPDFEditorView::ToolsState::reading);
            QAbstractButton *ink = nullptr;
            for (QAbstractButton *button : editor->toolbar()->findChildren<QAbstractButton *>())
                if (button->text() == u"Ink"_qs)
                    ink = button;
            QVERIFY(!ink->isEnabled());
            QCOMPARE(ink->accessibleDescription(), u"Available once the PDF is read."_qs);
            QTRY_VERIFY(editor->readingNotice()->isVisible());
            // The pages measured (as a share of them), then the annotations read.
            static const QRegularExpression progress(u"^Reading the PDF(\u2026 [0-9]{1,2}%|'s annotations\u2026)$"_qs);
            QVERIFY2(progress.match(editor->readingNotice()->text()).hasMatch(), qPrintable(editor->readingNotice()->text()));
            const QImage shot(renderToPng(editor, QStringLiteral("pdf-reading-notice")));
            const QRect notice(editor->readingNotice()->mapTo(editor, QPoint()), editor->readingNotice()->size());
            QVERIFY(RenderChecks::showsLegibleInk(shot, notice, 150));

            // A far page typed meanwhile shows once the tools come.
            QLineEdit *pageField = editor->toolbar()->findChild<QLineEdit *>();
            pageField->setText(QStringLiteral("150000"));
            QTest::keyClick(pageField, Qt::Key_Return);
            QVERIFY2(editor->readingNotice()->text().endsWith(u"\nPage 150000 shows once it is read."_qs),
                     qPrintable(editor->readingNotice()->text()));
            QTRY_VERIFY_WITH_TIMEOUT(editor->document() && !editor->isRestoringPDF(), 180000);
            qInfo("tools offered %lld ms after the import was chosen", importing.elapsed());
            QVERIFY(ink->isEnabled() && editor->readingNotice()->isHidden());
            QCOMPARE(editor->pageLabelText(), QStringLiteral("Page 150000/200000"));
            shownPdf()->pageView()->viewport()->grab();
            // Its renderer finds the page in a document of its own, walked up to it.
            QTRY_VERIFY_WITH_TIMEOUT(shownPdf()->pageView()->cachedPages().contains(149'999), 60000);

            // Opened again, it comes back at that page.
            appState->selectNote(std::nullopt);
            QTRY_VERIFY(!shownPdf());
            appState->selectNote(imported);
            QTRY_VERIFY(shownPdf());
            QTRY_COMPARE_WITH_TIMEOUT(shownPdf()->pageLabelText(), QStringLiteral("Page 150000/200000"), 180000);

            qInfo("longest turn of the event loop %lld ms", gaps.longest());
            QVERIFY2(gaps.longest() < longestTurnMilliseconds, qPrintable(QString::number(gaps.longest())));
            QVERIFY(gaps.turns() > 100);
            QCOMPARE(interaction.beeps, 0);
            QVERIFY(interaction.alerts.isEmpty());
            closing.start();
            closeAllWindows();
        }
        // A quit lets go of every page poppler read without waiting for it.
        qInfo("closed in %lld ms", closing.elapsed());
        QVERIFY2(closing.elapsed() < 2000, qPrintable(QString::number(closing.elapsed())));
    }
};

QUILLSTEAD_TEST_MAIN(PdfOfManyPagesTest)
#include "tst_PdfOfManyPages.moc"
