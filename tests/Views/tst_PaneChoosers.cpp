/*
 * Tests how a PDF gets into a pane: chosen from the project's notes, or imported from a picked
 * file, with questions when its title is taken. Each test runs on a new project of two listed
 * PDFs, one PDF in the Trash and one plain note. RecordingUserInteraction replaces the dialogs,
 * giving scripted answers and noting what was asked. Chosen or imported entries arrive in Opened
 * through a callback, so a test can check both the questions and the outcome.
 */
#include "Views/Window/PaneFileLauncher/PaneChooserNoteList.h"
#include "Views/Window/PaneFileLauncher/PaneDuplicateTitleResolution.h"
#include "Views/Window/PaneFileLauncher/PanePDFChooserView.h"

#include "support/PdfFixtures.h"
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "State/AppStateOperationsFixture.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

// Lets an answer be a column in a test table. The macro has to stand outside any namespace, so it
// comes before the anonymous one.
Q_DECLARE_METATYPE(UserInteraction::ButtonAlertAnswer)

namespace {

using Answer = UserInteraction::ButtonAlertAnswer;

// Turns a plain note into a PDF note by setting its file type and a new asset id. Only the record
// is filled in here; no PDF file is written.
NoteRecord pdfNote(const QString &title, const QUuid &folder, int updated)
{
    NoteRecord note = AppStateTest::note(title, folder, updated);
    note.embeddedFileType = QString::fromLatin1(NoteRecord::pdfFileType);
    note.embeddedFileAssetID = JsonCodec::uuidString(QUuid::createUuid());
    return note;
}

// Returns the titles in the order shown, so that one comparison covers both the filter and the
// sorting.
QStringList rows(const PaneChooserNoteList *list)
{
    QStringList titles;
    for (int i = 0; i < list->count(); ++i)
        titles.append(list->item(i)->text());
    return titles;
}

struct Opened {
    QList<PaneNavigationEntry> entries;
    // The callback holds this object's address, so an Opened must outlive whatever receives it.
    // The tests declare it before the chooser for that reason.
    PanePDFChooserView::OpenEntry action()
    {
        return [this](const PaneNavigationEntry &entry) { entries.append(entry); };
    }
};

} // namespace

class TestPaneChoosers : public QObject {
    Q_OBJECT

private:
    // Replaced in init, so changes made to the notes by one test do not reach the next.
    std::unique_ptr<AppStateTest::OpenedProject> m_project;
    // Shared by all the tests of the run. Opening for writing empties an existing file, so a name
    // can be used again.
    QTemporaryDir m_files;
    // Copies of the records put into the project, kept so that tests can compare ids with the
    // notes they get back.
    NoteRecord m_paper;
    NoteRecord m_report;
    NoteRecord m_trashed;
    NoteRecord m_text;

    // Usable once init has opened a project.
    AppState &state() { return *m_project->state; }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // The file is never closed by name: the QFile's destructor flushes and closes it on
        // return, before a caller reads the path.
        file.write(bytes);
        return path;
    }

private slots:
    void init()
    {
        TestEnvironment::instance().resetDefaults();
        m_paper = pdfNote(QStringLiteral("Paper"), QUuid(), 5);
        m_report = pdfNote(QStringLiteral("annual report"), QUuid(), 9);
        // Not listed by the chooser, but its title still counts as taken.
        m_trashed = pdfNote(QStringLiteral("Old Scan"), FolderRecord::trashFolderID, 7);
        // No PDF, so it is not listed either, yet "Minutes" clashes with an import of that name.
        m_text = AppStateTest::note(QStringLiteral("Minutes"), QUuid(), 3);
        m_project = AppStateTest::openProjectWith({}, {m_paper, m_report, m_trashed, m_text});
    }

    void listsAndSearchesTheProjectPDFs()
    {
        Opened opened;
        PanePDFChooserView chooser(&state(), PaneHostKind::inspector, opened.action());
        chooser.resize(300, 320);
        // The chooser must be shown, because isVisible on the empty label is false as long as its
        // window is hidden.
        chooser.show();
        QCOMPARE(chooser.title(), QStringLiteral("Open PDF in Inspector"));
        QCOMPARE(rows(chooser.list()), (QStringList{QStringLiteral("annual report"), QStringLiteral("Paper")}));
        // The search text is trimmed and case is ignored, so this finds "annual report". Spaces
        // alone count as no search and bring both rows back.
        chooser.searchField()->setText(QStringLiteral("  REPORT "));
        QCOMPARE(rows(chooser.list()), QStringList{QStringLiteral("annual report")});
        chooser.searchField()->setText(QStringLiteral("   "));
        QCOMPARE(chooser.list()->count(), 2);
        chooser.searchField()->setText(QStringLiteral("nothing"));
        // The same label appears when a search matches nothing, even though the project has PDFs.
        QVERIFY(chooser.emptyLabel()->isVisible());
        QCOMPARE(chooser.emptyLabel()->text(), QStringLiteral("No PDFs in this project yet."));

        // Switching the source and back clears the search and reloads.
        chooser.sourcePicker()->setCurrentIndex(1);
        QVERIFY(chooser.searchField()->isHidden());
        chooser.sourcePicker()->setCurrentIndex(0);
        QVERIFY(chooser.searchField()->text().isEmpty());
        QCOMPARE(chooser.list()->count(), 2);
        QVERIFY(!renderToPng(&chooser, QStringLiteral("pane-pdf-chooser")).isEmpty());

        // Stands in for the user's choice of a row. Row 1 is "Paper", as listed above.
        emit chooser.list()->entryChosen(1);
        QCOMPARE(opened.entries.size(), 1);
        QCOMPARE(opened.entries.first().note().id, m_paper.id);
        QCOMPARE(opened.entries.first().sourceLabel(), QStringLiteral("Current Project"));
    }

    void importsAPickedPDF()
    {
        // The chooser is not handed this object: it takes effect by existing, so it has to be
        // alive while a panel or alert may open.
        RecordingUserInteraction interaction;
        Opened opened;
        PanePDFChooserView chooser(&state(), PaneHostKind::binder, opened.action());
        // The scripted answer is a list of paths. The note's title is the file name without its
        // ending, so this one becomes "Fresh Scan".
        interaction.openAnswer = {writeFile(QStringLiteral("Fresh Scan.pdf"), PdfFixtures::makePdf(1))};
        chooser.openFinderPDF();
        QCOMPARE(interaction.openPanels.size(), 1);
        QCOMPARE(opened.entries.size(), 1);
        QCOMPARE(opened.entries.first().sourceLabel(), QStringLiteral("Imported PDF"));
        QCOMPARE(opened.entries.first().note().title, QStringLiteral("Fresh Scan"));
        QVERIFY(interaction.buttonAlerts.isEmpty());

        // Cancelling the panel does nothing at all.
        interaction.openAnswer.clear();
        chooser.openFinderPDF();
        QCOMPARE(opened.entries.size(), 1);
        QCOMPARE(interaction.beeps, 0);
    }

    void refusesAFileThatIsNoPDF()
    {
        RecordingUserInteraction interaction;
        Opened opened;
        PanePDFChooserView chooser(&state(), PaneHostKind::binder, opened.action());
        const qsizetype notesBefore = state().notes().size();
        // The name ends in .pdf but the contents do not make a PDF, so the refusal must come from
        // reading the file.
        const QString fake = writeFile(QStringLiteral("fake.pdf"), "hello");
        interaction.openAnswer = {fake};
        // An answer holds the index of the pressed button and the text typed. Button 0 here is
        // "Open in Preview", which is why the file's URL is opened below.
        interaction.buttonAnswers = {Answer{0, {}}};
        chooser.openFinderPDF();
        QCOMPARE(interaction.buttonAlerts.size(), 1);
        QCOMPARE(interaction.buttonAlerts.first().title, QStringLiteral("Unable to Render PDF"));
        QCOMPARE(interaction.buttonAlerts.first().buttons,
                 (QStringList{QStringLiteral("Open in Preview"), QStringLiteral("Cancel")}));
        QCOMPARE(interaction.openedUrls, QList<QUrl>{QUrl::fromLocalFile(fake)});
        QCOMPARE(state().notes().size(), notesBefore);
        QVERIFY(opened.entries.isEmpty());

        // An empty file is no PDF either.
        interaction.openAnswer = {writeFile(QStringLiteral("empty.pdf"), QByteArray())};
        chooser.openFinderPDF();
        QCOMPARE(interaction.buttonAlerts.size(), 2);
        QCOMPARE(state().notes().size(), notesBefore);
    }

    void duplicateTitleOpensTheExistingNote()
    {
        RecordingUserInteraction interaction;
        Opened opened;
        PanePDFChooserView chooser(&state(), PaneHostKind::binder, opened.action());
        const qsizetype notesBefore = state().notes().size();
        // A note in the Trash still takes its title; the case is ignored.
        interaction.openAnswer = {writeFile(QStringLiteral("OLD SCAN.pdf"), PdfFixtures::makePdf(1))};
        // Button 1 is "Open Existing Version", so the trashed note is opened and the number of
        // notes stays the same.
        interaction.buttonAnswers = {Answer{1, {}}};
        chooser.openFinderPDF();
        QCOMPARE(interaction.buttonAlerts.size(), 1);
        const UserInteraction::ButtonAlert &alert = interaction.buttonAlerts.first();
        QCOMPARE(alert.title, QStringLiteral("A file with this name already exists in this project."));
        QCOMPARE(alert.message, QStringLiteral("Do you want to rename the imported PDF or open the existing version?"));
        QCOMPARE(alert.buttons, (QStringList{QStringLiteral("Rename"), QStringLiteral("Open Existing Version"),
                                             QStringLiteral("Cancel")}));
        QCOMPARE(opened.entries.size(), 1);
        QCOMPARE(opened.entries.first().note().id, m_trashed.id);
        QCOMPARE(opened.entries.first().sourceLabel(), QStringLiteral("Current Project"));
        QCOMPARE(state().notes().size(), notesBefore);
    }

    void renameLoopAsksUntilTheNameIsFree()
    {
        RecordingUserInteraction interaction;
        Opened opened;
        PanePDFChooserView chooser(&state(), PaneHostKind::binder, opened.action());
        interaction.openAnswer = {writeFile(QStringLiteral("Minutes.pdf"), PdfFixtures::makePdf(1))};
        // The first answer presses Rename. " paper " is then trimmed and clashes with "Paper"
        // regardless of case, so the question comes again, and "Minutes 2" is free and ends the
        // loop. That makes three alerts.
        interaction.buttonAnswers = {Answer{0, {}}, Answer{0, QStringLiteral(" paper ")},
                                     Answer{0, QStringLiteral("Minutes 2")}};
        chooser.openFinderPDF();
        QCOMPARE(interaction.buttonAlerts.size(), 3);
        const UserInteraction::ButtonAlert &first = interaction.buttonAlerts.at(1);
        QCOMPARE(first.title, QStringLiteral("Rename PDF"));
        QCOMPARE(first.message, QStringLiteral("Enter a unique name for the imported PDF."));
        QCOMPARE(first.buttons, (QStringList{QStringLiteral("Import"), QStringLiteral("Cancel")}));
        // The first prompt is filled with the title that clashed.
        QCOMPARE(first.textField, std::optional<QString>(QStringLiteral("Minutes")));
        // "paper" is taken: a beep, and the next prompt suggests a copy.
        QCOMPARE(interaction.beeps, 1);
        QCOMPARE(interaction.buttonAlerts.at(2).textField, std::optional<QString>(QStringLiteral("paper Copy")));
        QCOMPARE(opened.entries.size(), 1);
        QCOMPARE(opened.entries.first().note().title, QStringLiteral("Minutes 2"));
        QCOMPARE(opened.entries.first().sourceLabel(), QStringLiteral("Imported PDF"));
    }

    void blankOrCancelledRenameImportsNothing_data()
    {
        QTest::addColumn<Answer>("answer");
        // Import is pressed here, but the name is nothing but spaces. Unlike a taken name, this
        // ends the loop without a beep or another prompt.
        QTest::newRow("blank") << Answer{0, QStringLiteral("   ")};
        // "Free" would be an acceptable title, so in this row and the next the button index alone
        // must stop the import. A dismissed alert answers -1.
        QTest::newRow("cancel") << Answer{1, QStringLiteral("Free")};
        QTest::newRow("dismissed") << Answer{-1, QStringLiteral("Free")};
    }
    void blankOrCancelledRenameImportsNothing()
    {
        QFETCH(Answer, answer);
        RecordingUserInteraction interaction;
        Opened opened;
        const qsizetype notesBefore = state().notes().size();
        // Used directly, without a chooser, and with the clipboard wording, which changes the
        // alert texts checked below.
        const PaneDuplicateTitleResolution resolution(state(), PaneDuplicateTitleResolution::clipboardTexts(),
                                                      opened.action());
        interaction.buttonAnswers = {Answer{0, {}}, answer};
        // No value tells the caller not to import. "minutes" clashes with the plain note
        // "Minutes", so notes that are no PDFs count as well.
        QCOMPARE(resolution.resolveDuplicateTitle(QStringLiteral("minutes")), std::nullopt);
        QCOMPARE(interaction.buttonAlerts.at(0).message,
                 QStringLiteral("Do you want to rename the imported clipboard content or open the existing version?"));
        QCOMPARE(interaction.buttonAlerts.at(1).title, QStringLiteral("Rename Clipboard Import"));
        QCOMPARE(interaction.beeps, 0);
        QVERIFY(opened.entries.isEmpty());
        QCOMPARE(state().notes().size(), notesBefore);
        // A free title passes without a question.
        QCOMPARE(resolution.resolveDuplicateTitle(QStringLiteral("Brand new")), QStringLiteral("Brand new"));
        // Still the two alerts from before, so the free title raised none.
        QCOMPARE(interaction.buttonAlerts.size(), 2);
    }
};

QUILLSTEAD_TEST_MAIN(TestPaneChoosers)
#include "tst_PaneChoosers.moc"
