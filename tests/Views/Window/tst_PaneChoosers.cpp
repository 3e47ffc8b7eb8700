/*
 * Drives the pane choosers for PDFs, files and clipboard content against real projects opened for
 * the test, and checks what they list, import, refuse and ask. The chooser under test gets a
 * callback that collects the entries it opens, and a recording interaction supplies the answers to
 * open panels and alerts and keeps what was shown. Two tests go through the real file dialog
 * instead. File and picture imports finish after the call that starts them, so those results are
 * waited for before the notes in memory, and in some tests those on disk, are compared. Long
 * imports are also timed by the gaps between turns of the event loop.
 */
#include "Views/Window/PaneFileLauncher/FileImportProgressSheet.h"
#include "Views/Window/PaneFileLauncher/PaneChooserNoteList.h"
#include "Views/Window/PaneFileLauncher/PaneClipboardChooserView.h"
#include "Utilities/Text/PastedTextCap.h"
#include "Views/Editor/Pane/EditorPaneSettings.h"
#include "Views/Window/PaneFileLauncher/PaneDuplicateTitleResolution.h"
#include "Views/Window/PaneFileLauncher/PaneFileChooserView.h"
#include "Views/Window/PaneFileLauncher/PanePDFChooserView.h"
#include "Views/Window/PaneFileLauncher/PaneReadOnlyAttributedText.h"
#include "Views/Window/PaneFileLauncher/PaneReadOnlyNoteView.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"

#include "support/PdfFixtures.h"
#include "support/RecordingUserInteraction.h"
#include "support/ShowTimes.h"
#include "support/TestImages.h"
#include "support/TestEnvironment.h"
#include "support/TurnGaps.h"

#include "Platform/FileLocations.h"
#include "Utilities/Images/PictureIntake.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Widgets/DialogUserInteraction.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/AppStateOperationsFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QMimeData>
#include <QPointer>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextLayout>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

// Lets the answer type be a column of a test data table and be read back with QFETCH. The
// declaration has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(UserInteraction::ButtonAlertAnswer)

namespace {

using Answer = UserInteraction::ButtonAlertAnswer;

// Marks an ordinary note as a PDF by its embedded file type and a fresh asset ID. Only the record
// is filled in here and no PDF bytes are written, which is enough for listing it, searching for it
// and clashing with its title.
NoteRecord pdfNote(const QString &title, const QUuid &folder, int updated)
{
    NoteRecord note = AppStateTest::note(title, folder, updated);
    note.embeddedFileType = QString::fromLatin1(NoteRecord::pdfFileType);
    note.embeddedFileAssetID = JsonCodec::uuidString(QUuid::createUuid());
    return note;
}

// Titles in the order of the list's rows, so that one comparison checks both the filtering and the
// sorting.
QStringList rows(const PaneChooserNoteList *list)
{
    QStringList titles;
    for (int i = 0; i < list->count(); ++i)
        titles.append(list->item(i)->text());
    return titles;
}

// The button is found by its visible label, so a changed label or a different ellipsis character
// makes this return null.
QPushButton *chooseButton(const PaneFileChooserView &chooser)
{
    for (QPushButton *button : chooser.findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Choose from Files\u2026"))
            return button;
    }
    return nullptr;
}

// `count` small text files in `folder`, named in order.
QStringList smallTextFiles(const QTemporaryDir &folder, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        QFile file(folder.filePath(QStringLiteral("n%1.txt").arg(i)));
        // The four bytes of "text" must all be written. QVERIFY returns without a value and so
        // cannot be used in a function that returns a list, hence qFatal, which ends the whole
        // run.
        if (!file.open(QIODevice::WriteOnly) || file.write("text") != 4)
            qFatal("cannot write %s", qPrintable(file.fileName()));
        paths.append(file.fileName());
    }
    return paths;
}

// Collects the entries a chooser opens. The callback holds a pointer to this object, so it must
// outlive the chooser. The tests therefore declare it first, and locals are destroyed in reverse
// order.
struct Opened {
    QList<PaneNavigationEntry> entries;
    PanePDFChooserView::OpenEntry action()
    {
        return [this](const PaneNavigationEntry &entry) { entries.append(entry); };
    }
};

} // namespace

// QTest calls init() before each test function and before each row of a data table, so tests may
// change the project freely. The temporary folder is shared by all of them, so a file name used
// twice is written over.
class TestPaneChoosers : public QObject {
    Q_OBJECT

private:
    // Owns the open project and its state. When init() assigns a new one, the new project is
    // already open before the former one is destroyed.
    std::unique_ptr<AppStateTest::OpenedProject> m_project;
    QTemporaryDir m_files;
    NoteRecord m_paper;
    NoteRecord m_report;
    NoteRecord m_trashed;
    NoteRecord m_text;

    // Goes through m_project at each call, so it keeps up when init() puts another project in
    // place.
    AppState &state() { return *m_project->state; }

    // Writing truncates an existing file of the same name. The file is closed, and its bytes
    // flushed, as the QFile goes out of scope, so the returned path can be read at once.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

private slots:
    // The last number of each note is its update time, on which the expected orders rest. Newest
    // first gives "annual report" (9), "Paper" (5) and "Minutes" (3), while "Old Scan" (7) lies in
    // the Trash. The defaults are reset first because some tests store an editor mode that would
    // carry over to the next.
    void init()
    {
        TestEnvironment::instance().resetDefaults();
        m_paper = pdfNote(QStringLiteral("Paper"), QUuid(), 5);
        m_report = pdfNote(QStringLiteral("annual report"), QUuid(), 9);
        m_trashed = pdfNote(QStringLiteral("Old Scan"), FolderRecord::trashFolderID, 7);
        m_text = AppStateTest::note(QStringLiteral("Minutes"), QUuid(), 3);
        m_project = AppStateTest::openProjectWith({}, {m_paper, m_report, m_trashed, m_text});
    }

    void listsAndSearchesTheProjectPDFs()
    {
        Opened opened;
        PanePDFChooserView chooser(&state(), PaneHostKind::inspector, opened.action());
        chooser.resize(300, 320);
        chooser.show();
        QCOMPARE(chooser.title(), QStringLiteral("Open PDF in Inspector"));
        // "Minutes" is missing because it is no PDF, and "Old Scan" because it is in the Trash.
        QCOMPARE(rows(chooser.list()), (QStringList{QStringLiteral("annual report"), QStringLiteral("Paper")}));
        // Blanks around the search text are dropped and case is ignored, so this still finds
        // "annual report".
        chooser.searchField()->setText(QStringLiteral("  REPORT "));
        QCOMPARE(rows(chooser.list()), QStringList{QStringLiteral("annual report")});
        // A search of blanks alone counts as no search, and both PDFs are back.
        chooser.searchField()->setText(QStringLiteral("   "));
        QCOMPARE(chooser.list()->count(), 2);
        chooser.searchField()->setText(QStringLiteral("nothing"));
        QVERIFY(chooser.emptyLabel()->isVisible());
        // A search without a match shows the same words as a project without PDFs.
        QCOMPARE(chooser.emptyLabel()->text(), QStringLiteral("No PDFs in this project yet."));

        // Switching the source and back clears the search and reloads.
        chooser.sourcePicker()->setCurrentIndex(1);
        // The search applies to the project's notes, so it is hidden while the other source is
        // chosen.
        QVERIFY(chooser.searchField()->isHidden());
        chooser.sourcePicker()->setCurrentIndex(0);
        QVERIFY(chooser.searchField()->text().isEmpty());
        QCOMPARE(chooser.list()->count(), 2);
        // The picture is only checked for being there and is not compared with a stored one.
        QVERIFY(!renderToPng(&chooser, QStringLiteral("pane-pdf-chooser")).isEmpty());

        // The signal is sent directly with a row number, in place of a click. Row 1 is "Paper",
        // the older of the two.
        emit chooser.list()->entryChosen(1);
        QCOMPARE(opened.entries.size(), 1);
        QCOMPARE(opened.entries.first().note().id, m_paper.id);
        QCOMPARE(opened.entries.first().sourceLabel(), QStringLiteral("Current Project"));
    }

    void importsAPickedPDF()
    {
        RecordingUserInteraction interaction;
        Opened opened;
        PanePDFChooserView chooser(&state(), PaneHostKind::binder, opened.action());
        // What the open panel will return when it is asked. The PDF is a real one of one page,
        // because the import checks the content.
        interaction.openAnswer = {writeFile(QStringLiteral("Fresh Scan.pdf"), PdfFixtures::makePdf(1))};
        chooser.openFinderPDF();
        // The panel is asked for within the call itself. Only the work that follows it has to be
        // waited for.
        QCOMPARE(interaction.openPanels.size(), 1);
        // Checked and copied beside the main thread.
        QTRY_COMPARE(opened.entries.size(), 1);
        QCOMPARE(opened.entries.first().sourceLabel(), QStringLiteral("Imported PDF"));
        // The title is the file name without its extension.
        QCOMPARE(opened.entries.first().note().title, QStringLiteral("Fresh Scan"));
        QVERIFY(interaction.buttonAlerts.isEmpty());

        // Cancelling the panel does nothing at all.
        interaction.openAnswer.clear();
        // The cleared list stands for a cancelled panel: no entry is added and there is no beep.
        chooser.openFinderPDF();
        QCOMPARE(opened.entries.size(), 1);
        QCOMPARE(interaction.beeps, 0);
    }

    // Goes through three kinds of unusable PDF: one with other content, an empty one and a locked
    // one. The alert count runs on through the test, so each step waits for one more than the
    // last.
    void refusesAFileThatIsNoPDF()
    {
        RecordingUserInteraction interaction;
        Opened opened;
        PanePDFChooserView chooser(&state(), PaneHostKind::binder, opened.action());
        const qsizetype notesBefore = state().notes().size();
        // The extension says PDF and the content does not, so the refusal must come from reading
        // the file.
        const QString fake = writeFile(QStringLiteral("fake.pdf"), "hello");
        interaction.openAnswer = {fake};
        // The number is the index of the button pressed. Here 0 is "Open in PDF Viewer", which is
        // why the file's own URL turns up among the opened ones below.
        interaction.buttonAnswers = {Answer{0, {}}};
        chooser.openFinderPDF();
        QTRY_COMPARE(interaction.buttonAlerts.size(), 1);
        QCOMPARE(interaction.buttonAlerts.first().title, QStringLiteral("Unable to Render PDF"));
        QCOMPARE(interaction.buttonAlerts.first().buttons,
                 (QStringList{QStringLiteral("Open in PDF Viewer"), QStringLiteral("Cancel")}));
        QCOMPARE(interaction.openedUrls, QList<QUrl>{QUrl::fromLocalFile(fake)});
        // The count is compared with the one taken before the import, to prove that a refused file
        // leaves no note behind.
        QCOMPARE(state().notes().size(), notesBefore);
        QVERIFY(opened.entries.isEmpty());

        // An empty file is no PDF either.
        interaction.openAnswer = {writeFile(QStringLiteral("empty.pdf"), QByteArray())};
        chooser.openFinderPDF();
        QTRY_COMPARE(interaction.buttonAlerts.size(), 2);
        QCOMPARE(state().notes().size(), notesBefore);
        // The general message, for a file that cannot be read as a PDF at all. The locked file
        // below gets its own, as the user can still open that one with the password.
        QCOMPARE(interaction.buttonAlerts.last().message,
                 u"Quillstead couldn't render this PDF. You can open it in your PDF viewer instead."_qs);

        // One locked with a password says so.
        interaction.openAnswer = {writeFile(QStringLiteral("locked.pdf"),
                                            PdfFixtures::editedWithQpdf(PdfFixtures::makePdf(1), {}, u"secret"_qs))};
        chooser.openFinderPDF();
        QTRY_COMPARE(interaction.buttonAlerts.size(), 3);
        QCOMPARE(interaction.buttonAlerts.last().message,
                 u"Quillstead couldn't render this PDF because it is locked with a password. You can open it in "
                 "your PDF viewer and enter the password there."_qs);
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
        // Button 1 is "Open Existing Version", so the existing note is opened and the picked file
        // is not imported.
        interaction.buttonAnswers = {Answer{1, {}}};
        chooser.openFinderPDF();
        QTRY_COMPARE(interaction.buttonAlerts.size(), 1);
        const UserInteraction::ButtonAlert &alert = interaction.buttonAlerts.first();
        QCOMPARE(alert.title, QStringLiteral("A file with this name already exists in this project."));
        QCOMPARE(alert.message, QStringLiteral("Do you want to rename the imported PDF or open the existing version?"));
        QCOMPARE(alert.buttons, (QStringList{QStringLiteral("Rename"), QStringLiteral("Open Existing Version"),
                                             QStringLiteral("Cancel")}));
        QCOMPARE(opened.entries.size(), 1);
        // The entry is the trashed note itself, labelled as part of the current project and not as
        // an import.
        QCOMPARE(opened.entries.first().note().id, m_trashed.id);
        QCOMPARE(opened.entries.first().sourceLabel(), QStringLiteral("Current Project"));
        QCOMPARE(state().notes().size(), notesBefore);
    }

    // The file's title "Minutes" belongs to a text note, so a clash is found whatever kind of note
    // holds the title. Three answers are queued: Rename, then " paper ", which trimmed and without
    // regard to case is the existing "Paper", then "Minutes 2", which is free.
    void renameLoopAsksUntilTheNameIsFree()
    {
        RecordingUserInteraction interaction;
        Opened opened;
        PanePDFChooserView chooser(&state(), PaneHostKind::binder, opened.action());
        interaction.openAnswer = {writeFile(QStringLiteral("Minutes.pdf"), PdfFixtures::makePdf(1))};
        interaction.buttonAnswers = {Answer{0, {}}, Answer{0, QStringLiteral(" paper ")},
                                     Answer{0, QStringLiteral("Minutes 2")}};
        chooser.openFinderPDF();
        QTRY_COMPARE(opened.entries.size(), 1);
        // One question about the duplicate and two rename prompts, the second because the first
        // name was taken.
        QCOMPARE(interaction.buttonAlerts.size(), 3);
        const UserInteraction::ButtonAlert &first = interaction.buttonAlerts.at(1);
        QCOMPARE(first.title, QStringLiteral("Rename PDF"));
        QCOMPARE(first.message, QStringLiteral("Enter a unique name for the imported PDF."));
        QCOMPARE(first.buttons, (QStringList{QStringLiteral("Import"), QStringLiteral("Cancel")}));
        // The prompt starts with the title that clashed, so the user can edit it and need not type
        // it again.
        QCOMPARE(first.textField, std::optional<QString>(QStringLiteral("Minutes")));
        // "paper" is taken: a beep, and the next prompt suggests a copy.
        QCOMPARE(interaction.beeps, 1);
        // The suggestion is built from the name just typed, trimmed but in the user's own case,
        // and not from the file's title.
        QCOMPARE(interaction.buttonAlerts.at(2).textField, std::optional<QString>(QStringLiteral("paper Copy")));
        QCOMPARE(opened.entries.size(), 1);
        QCOMPARE(opened.entries.first().note().title, QStringLiteral("Minutes 2"));
        QCOMPARE(opened.entries.first().sourceLabel(), QStringLiteral("Imported PDF"));
    }

    // Each row answers the rename prompt. The two refusals carry a free name on purpose, so that
    // they prove the button decides and not the text. An index of -1 stands for a prompt closed
    // without any button.
    void blankOrCancelledRenameImportsNothing_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("blank") << Answer{0, QStringLiteral("   ")};
        QTest::newRow("cancel") << Answer{1, QStringLiteral("Free")};
        QTest::newRow("dismissed") << Answer{-1, QStringLiteral("Free")};
    }
    void blankOrCancelledRenameImportsNothing()
    {
        QFETCH(Answer, answer);
        RecordingUserInteraction interaction;
        Opened opened;
        const qsizetype notesBefore = state().notes().size();
        // The resolver is used on its own here, with the clipboard's wording, so no file and no
        // chooser is involved.
        const PaneDuplicateTitleResolution resolution(state(), PaneDuplicateTitleResolution::clipboardTexts(),
                                                      opened.action());
        // The first answer picks Rename in the duplicate question, and the row's answer then goes
        // to the rename prompt.
        interaction.buttonAnswers = {Answer{0, {}}, answer};
        // "minutes" clashes with "Minutes". An empty result tells the caller to import nothing.
        QCOMPARE(resolution.resolveDuplicateTitle(QStringLiteral("minutes")), std::nullopt);
        QCOMPARE(interaction.buttonAlerts.at(0).message,
                 QStringLiteral("Do you want to rename the imported clipboard content or open the existing version?"));
        QCOMPARE(interaction.buttonAlerts.at(1).title, QStringLiteral("Rename Clipboard Import"));
        // The beep belongs to a name that is taken. A blank or cancelled one ends the import
        // quietly.
        QCOMPARE(interaction.beeps, 0);
        QVERIFY(opened.entries.isEmpty());
        QCOMPARE(state().notes().size(), notesBefore);
        // A free title passes without a question.
        QCOMPARE(resolution.resolveDuplicateTitle(QStringLiteral("Brand new")), QStringLiteral("Brand new"));
        // Still the two alerts from before, so the free title was accepted without asking.
        QCOMPARE(interaction.buttonAlerts.size(), 2);
    }

    // Uses three projects: the open one, a second with one note outside its Trash, and a third
    // whose store is overwritten with text.
    void fileChooserListsTheProjectAndCopiesFromOthers()
    {
        RecordingUserInteraction interaction;
        NoteRecord elsewhere = AppStateTest::note(QStringLiteral("Letter"), QUuid(), 8);
        elsewhere.body = QStringLiteral("dear reader");
        // Newer than "Letter", so it would head the Archive list if that project's Trash were not
        // left out.
        NoteRecord binned = AppStateTest::note(QStringLiteral("Binned"), FolderRecord::trashFolderID, 9);
        auto archive = AppStateTest::openProjectWith({}, {elsewhere, binned}, QStringLiteral("Archive"));
        auto damaged = AppStateTest::openProjectWith({}, {}, QStringLiteral("Damaged"));
        // The project is closed before its store is overwritten, so that its own open state
        // neither holds the file nor writes to it afterwards.
        damaged->state.reset();
        QFile store(AppStateTest::dataDirectory(damaged->project) + QStringLiteral("/Quillstead.store"));
        QVERIFY(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
        store.write("this is no database");
        store.close();
        // Both projects were made outside this state, which has to read the project list again
        // before the chooser can offer them.
        state().refreshProjects();

        Opened opened;
        PaneFileChooserView chooser(&state(), PaneHostKind::binder, opened.action());
        chooser.resize(300, 360);
        chooser.show();
        QCOMPARE(chooser.title(), QStringLiteral("Open File in Binder"));
        // The open project's notes outside the Trash, newest first.
        QCOMPARE(rows(chooser.list()), (QStringList{QStringLiteral("annual report"), QStringLiteral("Paper"),
                                                    QStringLiteral("Minutes")}));
        QStringList sources;
        for (int i = 0; i < chooser.sourcePicker()->count(); ++i)
            sources.append(chooser.sourcePicker()->itemText(i));
        // For a string list this compares the whole first item, not the beginning of a string.
        QVERIFY(sources.startsWith(QStringLiteral("Current Project")));
        QCOMPARE(sources.at(1), QStringLiteral("Open from Files"));
        QVERIFY(sources.contains(QStringLiteral("Archive")));
        // The open project is not offered a second time under its own ID, since "Current Project"
        // already stands for it.
        QCOMPARE(chooser.sourcePicker()->findData(m_project->project.id), -1);
        // Other projects come after the two fixed sources, which take places 0 and 1.
        QVERIFY(chooser.sourcePicker()->findData(archive->project.id) > 1);
        // The search covers title and plain body, case ignored.
        chooser.searchField()->setText(QStringLiteral("MINUTES"));
        QCOMPARE(rows(chooser.list()), QStringList{QStringLiteral("Minutes")});

        // A damaged store lists nothing and is left as it was.
        chooser.sourcePicker()->setCurrentIndex(chooser.sourcePicker()->findData(damaged->project.id));
        // Choosing another source drops the search text. Otherwise "MINUTES" would still filter
        // the new list.
        QVERIFY(chooser.searchField()->text().isEmpty());
        QVERIFY(chooser.emptyLabel()->isVisible());
        QCOMPARE(chooser.emptyLabel()->text(), QStringLiteral("No compatible files found."));
        QVERIFY(store.open(QIODevice::ReadOnly));
        // Reading the same bytes back proves that looking into the damaged project neither
        // repaired nor replaced its store.
        QCOMPARE(store.readAll(), QByteArray("this is no database"));
        store.close();

        chooser.sourcePicker()->setCurrentIndex(chooser.sourcePicker()->findData(archive->project.id));
        QCOMPARE(rows(chooser.list()), QStringList{QStringLiteral("Letter")});
        // "Reader" occurs only in the body "dear reader" and not in the title "Letter", so the
        // match comes from the text.
        chooser.searchField()->setText(QStringLiteral("Reader"));
        QCOMPARE(chooser.list()->count(), 1);
        QVERIFY(!renderToPng(&chooser, QStringLiteral("pane-file-chooser")).isEmpty());
        // A note chosen from another project is copied into the open one, and the pane opens the
        // copy.
        emit chooser.list()->entryChosen(0);
        QCOMPARE(opened.entries.size(), 1);
        const PaneNavigationEntry &copied = opened.entries.first();
        QCOMPARE(copied.sourceLabel(), QStringLiteral("Imported from Archive"));
        // The copy has an ID of its own, so it is a separate note from the one in Archive.
        QVERIFY(copied.note().id != elsewhere.id);
        QCOMPARE(copied.note().body, QStringLiteral("dear reader"));
        QVERIFY(AppStateTest::findNote(state(), copied.note().id));
    }

    void fileChooserImportsFromTheFileManager()
    {
        RecordingUserInteraction interaction;
        Opened opened;
        PaneFileChooserView chooser(&state(), PaneHostKind::inspector, opened.action());
        // Selects the file manager as the source directly, without knowing its place in the
        // picker.
        chooser.setSelectedSource({PaneFileChooserView::Source::Kind::finder, {}});
        QVERIFY(chooser.searchField()->isHidden());
        interaction.openAnswer = {writeFile(QStringLiteral("Ideas.md"), "# Ideas\nmore")};
        chooser.openFinderFile();
        QTRY_COMPARE(opened.entries.size(), 1);
        QCOMPARE(opened.entries.first().sourceLabel(), QStringLiteral("Imported from Files"));
        QCOMPARE(opened.entries.first().note().title, QStringLiteral("Ideas"));

        // Not UTF-8: a beep and the reason, and no note.
        const qsizetype notesBefore = state().notes().size();
        // The byte 0xFF occurs nowhere in valid UTF-8. The length is given because the data holds
        // a zero byte, at which a plain C string would end.
        interaction.openAnswer = {writeFile(QStringLiteral("binary.txt"), QByteArray("\xff\xfe\x00\x81", 4))};
        chooser.openFinderFile();
        QTRY_COMPARE(interaction.alerts.size(), 1);
        QCOMPARE(interaction.beeps, 1);
        QCOMPARE(interaction.alerts.first().message, QStringLiteral("The file is not UTF-8 text."));
        QCOMPARE(state().notes().size(), notesBefore);
        // The entry from the first import is still the only one, so the failure opened nothing.
        QCOMPARE(opened.entries.size(), 1);
    }

    // Through the real file dialog: it opens in Documents, not the working
    // folder; two files chosen make two notes, the pane shows the second;
    // the next dialog opens in the folder they came from.
    void fileChooserImportsEveryFileChosenInTheDialog()
    {
        DialogUserInteraction dialogs;
        // The current interaction is shared by the whole program. The guard below takes it back
        // even when a check fails and returns early, as the dialogs object is gone after this
        // test.
        UserInteraction::setCurrent(&dialogs);
        const auto restore = qScopeGuard([] { UserInteraction::setCurrent(nullptr); });
        writeFile(QStringLiteral("Act One.md"), "# Act One\nThe storm");
        writeFile(QStringLiteral("Act Two.md"), "Calm");
        Opened opened;
        PaneFileChooserView chooser(&state(), PaneHostKind::binder, opened.action());
        chooser.setSelectedSource({PaneFileChooserView::Source::Kind::finder, {}});
        chooser.show();
        QPushButton *choose = nullptr;
        for (QPushButton *button : chooser.findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Choose from Files\u2026"))
                choose = button;
        }
        QVERIFY(choose);

        QString startedIn;
        // Prepares the answer to the next dialog and must be called before the click. The click
        // does not return while the modal dialog is open, so the timer fires inside the dialog's
        // own event loop.
        const auto answerDialog = [&startedIn](const QString &folder, const QString &typed) {
            // The folder and the text are copied because the timer runs after this function has
            // returned. Only startedIn is shared, and it outlives both dialogs.
            QTimer::singleShot(0, [&startedIn, folder, typed] {
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                // Without a file dialog on screen nothing is answered, and the checks after the
                // click then fail.
                if (!dialog)
                    return;
                // Read before the folder is changed, so it is the one the chooser opened the
                // dialog in.
                startedIn = dialog->directory().absolutePath();
                // An empty text stands for Cancel.
                if (typed.isEmpty()) {
                    dialog->reject();
                    return;
                }
                dialog->setDirectory(folder);
                // This is the object name of the name field in Qt's own dialog. Several files can
                // be typed there, each in quotes.
                dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(typed);
                // QFileDialog declares accept() as protected, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(dialog, "accept");
            });
        };
        // The folder has to exist, or the dialog could not open in it.
        QDir().mkpath(FileLocations::documentsDirectory());
        const qsizetype notesBefore = state().notes().size();
        answerDialog(m_files.path(), QStringLiteral("\"Act One.md\" \"Act Two.md\""));
        choose->click();
        QCOMPARE(startedIn, QDir(FileLocations::documentsDirectory()).absolutePath());
        QTRY_COMPARE(opened.entries.size(), 1);
        // Both notes are there by the time the single entry arrives. New notes join the end of the
        // list, so their places follow from the count taken before.
        QCOMPARE(state().notes().size(), notesBefore + 2);
        QCOMPARE(state().notes().at(notesBefore).title, QStringLiteral("Act One"));
        QCOMPARE(state().notes().at(notesBefore + 1).title, QStringLiteral("Act Two"));
        QCOMPARE(opened.entries.first().note().title, QStringLiteral("Act Two"));
        QCOMPARE(state().selectedNoteID(), std::optional<QUuid>(opened.entries.first().note().id));

        // The second dialog is cancelled, as only the folder it starts in is of interest.
        answerDialog(QString(), QString());
        choose->click();
        QCOMPARE(startedIn, QDir(m_files.path()).absolutePath());
        // Cancelling added no note to the two.
        QCOMPARE(state().notes().size(), notesBefore + 2);
    }

    // Two thousand files chosen at once in the real file dialog, a tenth of
    // them RTF. The window keeps answering: the event loop turns with no long
    // gap while the notes come into the project root in the order chosen,
    // and the sheet says how far it is. Its Cancel button, pressed halfway,
    // ends the import at once; the notes made stay, stored and in order, the
    // pane shows the last, and the user is told how many there are.
    void manyFilesImportWhileTheWindowAnswersAndCancelHalfway()
    {
        constexpr int fileCount = 2000;
        QTemporaryDir folder;
        for (int i = 0; i < fileCount; ++i) {
            // True for 0, 10, 20 and so on, which makes 200 of the 2,000 files RTF.
            const bool rich = i % 10 == 0;
            // The number is padded to four digits, as in "Scene 0007.md", so that the order by
            // name is also the order by number.
            const QString name = QStringLiteral("Scene %1.%2").arg(i, 4, 10, QLatin1Char('0')).arg(rich ? u"rtf" : u"md");
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(rich ? QByteArray("{\\rtf1\\ansi Scene {\\b ") + QByteArray::number(i) + "}\\par}"
                            : "# Scene " + QByteArray::number(i) + "\nThe storm goes on.\n");
        }
        // Without a delay the sheet can be on screen well before the halfway mark. The setting is
        // shared by the whole program, so the guard puts the normal delay back however the test
        // ends.
        FileImportProgressSheet::setAppearanceDelayForTesting(0);
        const auto restoreDelay = qScopeGuard(
            [] { FileImportProgressSheet::setAppearanceDelayForTesting(FileImportProgressSheet::appearanceDelayMilliseconds); });
        Opened opened;
        QWidget window;
        window.resize(420, 560);
        // The chooser is a child of the window, and the sheet is looked for among the window's
        // children as well.
        auto *chooser = new PaneFileChooserView(&state(), PaneHostKind::binder, opened.action(), &window);
        chooser->setSelectedSource({PaneFileChooserView::Source::Kind::finder, {}});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const qsizetype notesBefore = state().notes().size();
        // The order of the notes in the project root is filed under the project's own ID.
        const qsizetype rootBefore = state().noteOrderByFolder().value(m_project->project.id).size();

        {
            // The real dialogs are needed only for choosing the files. They are gone at the end of
            // this block, and the recording interaction made after it receives the closing
            // message.
            DialogUserInteraction dialogs;
            UserInteraction::setCurrent(&dialogs);
            // Every file selected in the dialog's list with Ctrl+A, once the folder is listed.
            QTimer::singleShot(0, [&folder] {
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                dialog->setDirectory(folder.path());
                // The object name of the file list in Qt's own dialog.
                auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
                // Qt's file model fills in the background. Ctrl+A before the last row has arrived
                // would choose only part of the files.
                if (QTest::qWaitFor([list] { return list->model()->rowCount(list->rootIndex()) == fileCount; }, 60000))
                    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
                QMetaObject::invokeMethod(dialog, "accept");
            });
            chooseButton(*chooser)->click();
        }
        RecordingUserInteraction interaction;
        // A zero timer ticks at every turn.
        TurnGaps counter(0);
        // The click has returned with the import still running, so the rest happens in turns of
        // the event loop.
        QVERIFY(state().isImportingFiles());

        // Halfway, as a user would: on the sheet on screen, with the mouse.
        int pressedAt = -1;
        int toldTotal = 0;
        QString shownText;
        bool sheetHadTheKeyboard = false;
        connect(&state(), &AppState::fileImportProgressed, chooser, [&](int done, int total) {
            toldTotal = total;
            auto *sheet = window.findChild<FileImportProgressSheet *>();
            // Passes over reports after the press, reports below 1,000 of the 2,000 files, and
            // those that come while no sheet is visible.
            if (pressedAt >= 0 || done < total / 2 || !sheet || !sheet->isVisible())
                return;
            // Set ahead of the picture and the click, so that a report arriving during either of
            // them cannot press the button twice.
            pressedAt = done;
            shownText = sheet->progressLabel()->text();
            // Return or Space would reach Cancel without the mouse, as the sheet gives that button
            // the focus.
            sheetHadTheKeyboard = QApplication::focusWidget() == sheet->cancelButton();
            QVERIFY(!renderToPng(sheet, QStringLiteral("file-import-progress-sheet")).isEmpty());
            QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        });
        QTRY_VERIFY_WITH_TIMEOUT(!state().isImportingFiles(), 120000);
        QVERIFY2(pressedAt >= 0, "the sheet was never on screen halfway through");
        QCOMPARE(toldTotal, fileCount);
        // The label is compared with the count of the very report that caught it, so it may not
        // lag behind.
        QCOMPARE(shownText, FileImportProgressSheet::progressText(pressedAt, fileCount));
        QVERIFY(sheetHadTheKeyboard);

        // Worked out from the notes themselves and not from the reports, so that the message below
        // is checked against what is really there.
        const qsizetype imported = state().notes().size() - notesBefore;
        // The notes made before the press are filed with it; nothing after.
        QVERIFY2(imported >= pressedAt && imported < fileCount, qPrintable(QString::number(imported)));
        qInfo("longest turn of the event loop %lld ms over %d turns; %lld notes imported",
              counter.longest(), counter.turns(), qlonglong(imported));
        // The longest time allowed between two turns of the event loop, in milliseconds.
        QVERIFY2(counter.longest() < 250, qPrintable(QString::number(counter.longest())));
        // At least one a batch filed: they come a turn apart.
        QVERIFY(counter.turns() >= imported / 64);

        // Told once, with the count; the pane shows the last note made, which is selected.
        QTRY_COMPARE(interaction.alerts.size(), 1);
        QCOMPARE(interaction.alerts.first().title, QStringLiteral("Import Cancelled"));
        // Numbers are written in the user's locale, with a grouping mark in the total.
        QVERIFY2(interaction.alerts.first().message.startsWith(
                     QLocale().toString(imported) + QStringLiteral(" of 2,000 files were imported before the import was cancelled.")),
                 qPrintable(interaction.alerts.first().message));
        QCOMPARE(interaction.beeps, 0);
        QCOMPARE(opened.entries.size(), 1);
        const QList<QUuid> rootOrder = state().noteOrderByFolder().value(m_project->project.id);
        // With the import cut short, the pane gets the last note that was filed, not the last file
        // chosen.
        QCOMPARE(opened.entries.first().note().id, rootOrder.last());
        QCOMPARE(state().selectedNoteID(), std::optional<QUuid>(rootOrder.last()));
        QVERIFY(window.findChildren<FileImportProgressSheet *>().isEmpty());

        // In the store as in the binder: one note a file, at the end of the root.
        QCOMPARE(rootOrder.size(), rootBefore + imported);
        QCOMPARE(m_project->rootOrderOnDisk(), rootOrder);
        // Taken from the store on disk, so the titles checked below are the saved ones.
        QHash<QUuid, QString> titles;
        for (const NoteRecord &note : m_project->onDisk().notes)
            titles.insert(note.id, note.title);
        QSet<QString> imports;
        for (qsizetype i = rootBefore; i < rootOrder.size(); ++i)
            imports.insert(titles.value(rootOrder.at(i)));
        // A set drops duplicates, so an equal count means that no two imported notes share a
        // title.
        QCOMPARE(imports.size(), imported);
        // "Scene " and four digits make ten characters, so a title that kept its extension or took
        // in other text would fail.
        QVERIFY(std::all_of(imports.cbegin(), imports.cend(), [](const QString &title) {
            return title.size() == 10 && title.startsWith(QStringLiteral("Scene "));
        }));
    }

    // The sheet never shows before the import has run a second, so a short
    // import (on any but a stalled machine) never shows it; one on screen is
    // cancelled by Escape, and its parts are named for a screen reader.
    void progressSheetStaysAwayFromShortImportsAndEscapeCancels()
    {
        RecordingUserInteraction interaction;
        Opened opened;
        QWidget window;
        auto *chooser = new PaneFileChooserView(&state(), PaneHostKind::inspector, opened.action(), &window);
        window.show();
        // When each sheet showed, from the import's start.
        QElapsedTimer sinceStart;
        ShowTimes<FileImportProgressSheet> showings(sinceStart);
        // A picture the note leaves out is told as the import ends, and nothing else is.
        interaction.openAnswer = {writeFile(QStringLiteral("One.txt"), "one"),
                                  writeFile(QStringLiteral("Two.rtf"), "{\\rtf1 two{\\pict\\pngblip 0011223344}\\par}")};
        sinceStart.start();
        chooser->openFinderFile();
        QTRY_COMPARE(opened.entries.size(), 1);
        QTRY_VERIFY(window.findChildren<FileImportProgressSheet *>().isEmpty());
        // Holds for an empty list too, which is the usual case here: a short import shows no sheet
        // at all. Only a sheet that appeared too early fails.
        QVERIFY2(std::all_of(showings.times.cbegin(), showings.times.cend(),
                             [](qint64 at) { return at >= FileImportProgressSheet::appearanceDelayMilliseconds; }),
                 qPrintable(QString::number(showings.times.value(0))));
        QCOMPARE(interaction.alerts.size(), 1);
        QCOMPARE(interaction.alerts.first().title, PictureIntake::alertTitle);
        // Cleared so that the single alert expected further down can only be the one about the
        // cancelled import.
        interaction.alerts.clear();

        FileImportProgressSheet::setAppearanceDelayForTesting(0);
        const auto restoreDelay = qScopeGuard(
            [] { FileImportProgressSheet::setAppearanceDelayForTesting(FileImportProgressSheet::appearanceDelayMilliseconds); });
        QTemporaryDir folder;
        QStringList many = smallTextFiles(folder, 600);
        // One refused file among them is named as the cancel is told.
        many.insert(1, writeFile(QStringLiteral("binary.md"), QByteArray("\0\1", 2)));
        interaction.openAnswer = many;
        const qsizetype notesBefore = state().notes().size();
        QStringList names;
        connect(&state(), &AppState::fileImportProgressed, chooser, [&](int done) {
            auto *sheet = window.findChild<FileImportProgressSheet *>();
            // The names are filled once and then also serve as the sign that Escape was already
            // sent.
            if (!names.isEmpty() || done < 100 || !sheet || !sheet->isVisible())
                return;
            names = {sheet->accessibleName(), sheet->cancelButton()->accessibleName(),
                     sheet->progressBar()->accessibleName(),
                     QAccessible::queryAccessibleInterface(sheet->progressLabel())->text(QAccessible::Name)};
            // Sent to the sheet itself and not to its button, as the key must work wherever the
            // focus is within it.
            QTest::keyClick(sheet, Qt::Key_Escape);
        });
        chooser->openFinderFile();
        QTRY_VERIFY(!state().isImportingFiles());
        QCOMPARE(names.size(), 4);
        QCOMPARE(names.mid(0, 3), (QStringList{QStringLiteral("Importing Files"), QStringLiteral("Cancel"),
                                               QStringLiteral("Import Progress")}));
        QVERIFY2(names.at(3).startsWith(QStringLiteral("Importing ")), qPrintable(names.at(3)));
        QTRY_COMPARE(interaction.alerts.size(), 1);
        const qsizetype imported = state().notes().size() - notesBefore;
        // At least 100 files were done when Escape came, and one of them was the refused file,
        // which leaves 99 notes as the lower bound.
        QVERIFY(imported >= 99 && imported < 600);
        const QString message = interaction.alerts.first().message;
        // The total counts the files chosen, refused one included: 600 and 1.
        QVERIFY2(message.startsWith(QLocale().toString(imported) + QStringLiteral(" of 601 files were imported")), qPrintable(message));
        QVERIFY2(message.endsWith(QStringLiteral("Not imported:\nbinary.md: The file is not UTF-8 text.")), qPrintable(message));
    }

    void aLineWithNoPlaceToBreakShowsWhileTheWindowAnswers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("editorMode");
        // Half a million bytes become a million hex digits. The fixed seed gives the same digits
        // in each run, which keeps the timings comparable.
        QByteArray random(500'000, Qt::Uninitialized);
        QRandomGenerator(5).fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
        QTest::newRow("a megabyte of hex digits") << QStringLiteral("Digits.txt") << random.toHex()
                                                  << EditorPaneSettings::plainTextMode;
        // In Markdown a leading ">" opens a quotation, so this line is markup from end to end as
        // well as unbreakable.
        QTest::newRow("100,000 quote marks in Markdown")
            << QStringLiteral("Quotes.md") << QByteArray(100'000, '>') << EditorPaneSettings::markdownMode;
    }

    // One line with no place for a line to break, chosen in the binder pane's
    // file chooser beside an editor pane: the note it makes shows whole,
    // wrapped, in the editor and read-only in the pane, as the pane opens
    // what was chosen, while the event loop keeps turning; and again in the
    // editor, from the store, once the project is opened afresh, as at the
    // next launch. The control is the same characters with a space in every
    // eight, shown the same way: laid out by words, the line with no place to
    // break held the window several times as long.
    void aLineWithNoPlaceToBreakShowsWhileTheWindowAnswers()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, editorMode);
        // Stored before the editor pane is made in the test.
        UserDefaults::standard().setString(EditorPaneSettings::editorMode, editorMode);
        QByteArray words = bytes;
        // Puts a space at places 7, 15, 23 and so on, which leaves words of seven characters and a
        // text of unchanged length.
        for (qsizetype at = 7; at < words.size(); at += 8)
            words[at] = ' ';
        const QFileInfo file(name);
        // For "Digits.txt" this gives "Digits in words.txt". The different title keeps the two
        // imports from clashing and asking about a duplicate.
        const QString wordsName = file.completeBaseName() + QStringLiteral(" in words.") + file.suffix();
        // The longest turn of the event loop while the file was imported and
        // shown (run 0, which sets `shownNote`), or its note shown again (run
        // 1); none on a failure.
        const auto shown = [&](const QString &name, const QByteArray &bytes, int run,
                               std::optional<QUuid> &shownNote) -> std::optional<qint64> {
            RecordingUserInteraction interaction;
            QWidget window;
            window.resize(900, 700);
            // Made before the chooser, whose callback passes it the opened note. Both fill the
            // same area with the chooser on top, so the note can be seen once the chooser is
            // hidden.
            auto *readOnly = new PaneReadOnlyNoteView(&state(), &window);
            readOnly->setGeometry(0, 0, 250, 700);
            QList<PaneNavigationEntry> opened;
            auto *chooser = new PaneFileChooserView(
                &state(), PaneHostKind::binder,
                [&](const PaneNavigationEntry &entry) {
                    opened.append(entry);
                    readOnly->setNote(entry.note(), entry.sourceLabel());
                },
                &window);
            chooser->setSelectedSource({PaneFileChooserView::Source::Kind::finder, {}});
            chooser->setGeometry(0, 0, 250, 700);
            auto *pane = new EditorPaneView(&state(), &window);
            pane->setGeometry(250, 0, 650, 700);
            window.show();
            if (!QTest::qWaitForWindowExposed(&window))
                return std::nullopt;
            // Begins before the import or the selection, so that the first long turn is not
            // missed.
            const TurnGaps gaps(0);
            // A failed check returns from the function it stands in. This inner function returns
            // nothing, as those macros need, and the outer one then looks at currentTestFailed()
            // to report the failure as an empty result.
            [&] {
                if (run == 0) {
                    interaction.openAnswer = {writeFile(name, bytes)};
                    chooser->openFinderFile();
                    QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 60000);
                    chooser->hide();
                    const QTextDocument *pane = readOnly->textView()->document();
                    // More than one line in the last paragraph shows that the layout has reached
                    // the end of the text and has wrapped it there.
                    QTRY_VERIFY_WITH_TIMEOUT(pane->lastBlock().layout()->lineCount() > 1, 60000);
                    QCOMPARE(pane->toPlainText(), opened.first().note().body);
                    // The first line of that paragraph must also fit the visible width, as a text
                    // may have several lines and still run past the edge.
                    QVERIFY(pane->lastBlock().layout()->lineAt(0).naturalTextWidth()
                            <= readOnly->textView()->viewport()->width());
                    shownNote = opened.first().note().id;
                } else {
                    // On the second run the note is already in the store, so selecting it is
                    // enough to show it again.
                    state().selectNote(*shownNote);
                }
                QTRY_VERIFY_WITH_TIMEOUT(pane->editor()
                                             && pane->editor()->textView()->document()->lastBlock().layout()->lineCount() > 1,
                                         60000);
                // The first turn counts from before the import or the selection.
                QTRY_VERIFY(gaps.turns() > 1);
                const QuillsteadTextView *view = pane->editor()->textView();
                // Read from disk, so the comparison covers what was saved and not only what the
                // editor holds.
                const NoteRecord note = *m_project->noteOnDisk(state().selectedNoteID().value());
                QCOMPARE(note.id, *shownNote);
                // Every character there, in the store and in the pane, broken only into paragraphs as long as lay out at once.
                QCOMPARE(QString(note.body).remove(QLatin1Char('\n')), QString::fromLatin1(bytes));
                QCOMPARE(view->document()->toPlainText(), note.body);
                QVERIFY(view->document()->lastBlock().layout()->lineAt(0).naturalTextWidth() <= view->viewport()->width());
                if (run == 0)
                    QVERIFY(!renderToPng(&window, file.baseName() + QStringLiteral("-one-line-note")).isEmpty());
            }();
            if (QTest::currentTestFailed())
                return std::nullopt;
            qInfo("%s, run %d: longest turn of the event loop %lld ms", qPrintable(name), run, gaps.longest());
            return gaps.longest();
        };
        // What is done once, at the first showing of a note, is not timed.
        std::optional<QUuid> warmUpNote, controlNote, noBreakNote;
        // A short note goes through the same path first, so that one-time work does not count
        // against the control, which is timed before the line without breaks.
        QVERIFY(shown(QStringLiteral("Warm-up.txt"), words.left(4000), 0, warmUpNote));
        // Run 0 imports and shows both files. Run 1 shows the same two notes again after the
        // project was reopened, using the IDs kept from run 0.
        for (const int run : {0, 1}) {
            if (run == 1) {
                m_project->reopen();
                // Selects another note first, so that selecting the one to be timed is a real
                // change.
                state().selectNote(m_text.id);
            }
            const std::optional<qint64> control = shown(wordsName, words, run, controlNote);
            QVERIFY(control);
            const std::optional<qint64> noBreak = shown(name, bytes, run, noBreakNote);
            QVERIFY(noBreak);
            // The limit is relative, so a slow machine does not fail the test. With a control of
            // 100 ms the other line may take up to 400 ms, and the fixed 200 ms keeps very small
            // times from deciding.
            QVERIFY2(*noBreak < 2 * *control + 200, qPrintable(u"run %1: %2 against %3 ms"_qs.arg(run).arg(*noBreak).arg(*control)));
        }
    }

    // The window closed midway ends the import; the notes made so far stay, stored.
    void closingTheWindowEndsTheImportWithItsNotesKept()
    {
        RecordingUserInteraction interaction;
        Opened opened;
        // Made with new because the test deletes it in the middle of the import.
        auto *window = new QWidget;
        auto *chooser = new PaneFileChooserView(&state(), PaneHostKind::binder, opened.action(), window);
        window->show();
        QTemporaryDir folder;
        interaction.openAnswer = smallTextFiles(folder, 1000);
        const qsizetype rootBefore = state().noteOrderByFolder().value(m_project->project.id).size();
        // Closed as the first notes are filed, as a turn of the import may
        // file every note when the machine is quick or the test is starved.
        QPointer<QWidget> open = window;
        // The window is the context of this connection, so deleting it ends the connection too and
        // no later report comes here.
        connect(&state(), &AppState::fileImportProgressed, window, [&] {
            // Waits until the root has grown, because a report may come before any note is filed
            // and the test needs some to keep.
            if (open && state().noteOrderByFolder().value(m_project->project.id).size() > rootBefore)
                delete open;
        });
        chooser->openFinderFile();
        QTRY_VERIFY(!open);
        // Checked without waiting: the import is over as soon as the window is gone.
        QVERIFY(!state().isImportingFiles());
        const QList<QUuid> rootOrder = state().noteOrderByFolder().value(m_project->project.id);
        // Fewer than all 1,000 files became notes, so the import really was cut short.
        QVERIFY(rootOrder.size() < rootBefore + 1000);
        QCOMPARE(m_project->rootOrderOnDisk(), rootOrder);
        QCOMPARE(m_project->onDisk().notes.size(), state().notes().size());
        // Gives a late message or entry the chance to arrive before the two checks for none.
        QCoreApplication::processEvents();
        QVERIFY(interaction.alerts.isEmpty());
        QVERIFY(opened.entries.isEmpty());
    }

    // A file that cannot be imported is named; the others are kept.
    void fileChooserNamesTheFilesItCouldNotImport()
    {
        RecordingUserInteraction interaction;
        Opened opened;
        PaneFileChooserView chooser(&state(), PaneHostKind::inspector, opened.action());
        // The good file comes first and the bad one last, so the pane has to show the last file
        // that succeeded and not the last one chosen.
        interaction.openAnswer = {writeFile(QStringLiteral("Good.md"), "fine"),
                                  writeFile(QStringLiteral("binary.txt"), QByteArray("\xff\xfe\x00\x81", 4))};
        chooser.openFinderFile();
        QTRY_COMPARE(interaction.alerts.size(), 1);
        QCOMPARE(opened.entries.size(), 1);
        QCOMPARE(opened.entries.first().note().title, QStringLiteral("Good"));
        QCOMPARE(interaction.beeps, 1);
        QCOMPARE(interaction.alerts.first().title, QStringLiteral("Unable to Import File"));
        // The file name leads the message because several files were chosen. With a single file
        // the reason stands alone.
        QVERIFY(interaction.alerts.first().message.startsWith(QStringLiteral("binary.txt: ")));
    }

    void clipboardChooserTakesWhatTheNewNoteTakes_data()
    {
        QTest::addColumn<QString>("editorMode");
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<int>("refusedAbove");
        // One character over the limit for rich notes. The same length is refused for a rich note
        // and accepted for a plain one, so the limit has to follow the editor mode.
        const qsizetype overRich = PastedTextCap::richNoteCharacters + 1;
        // The last column is the number of megabytes named in the refusal, and 0 means that the
        // text is accepted.
        QTest::newRow("notes open as rich text, over 4 MB") << EditorPaneSettings::richTextMode << overRich << 4;
        QTest::newRow("plain notes, over 4 MB") << EditorPaneSettings::plainTextMode << overRich << 0;
        QTest::newRow("plain notes, over 8 MB")
            << EditorPaneSettings::plainTextMode << PastedTextCap::plainNoteCharacters + 1 << 8;
    }

    // Its Import button refuses more text than the new note takes at once,
    // as a paste into it would, and makes no note.
    void clipboardChooserTakesWhatTheNewNoteTakes()
    {
        QFETCH(QString, editorMode);
        QFETCH(qsizetype, length);
        QFETCH(int, refusedAbove);
        UserDefaults::standard().setString(EditorPaneSettings::editorMode, editorMode);
        RecordingUserInteraction interaction;
        Opened opened;
        PaneClipboardChooserView chooser(&state(), PaneHostKind::editor, opened.action());
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        // Repeats five characters once more than needed and cuts the result to the exact length. A
        // length of 12, for example, gives three repeats, 15 characters, cut to 12.
        QApplication::clipboard()->setText(QString(QStringLiteral("word\n")).repeated(length / 5 + 1).left(length));
        const qsizetype notesBefore = state().notes().size();
        chooser.importButton()->click();
        const bool refused = refusedAbove > 0;
        // Checked straight after the click, since text is imported or refused within it. Only
        // pictures are read in the background.
        QCOMPARE(interaction.beeps, refused ? 1 : 0);
        QCOMPARE(interaction.alerts.size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(interaction.alerts.first().title, QStringLiteral("Unable to Paste"));
            QCOMPARE(interaction.alerts.first().message,
                     QStringLiteral("The clipboard holds more than %1 MB of text, more than a note takes at once. "
                                    "Nothing was pasted.")
                         .arg(refusedAbove));
        }
        QCOMPARE(state().notes().size(), notesBefore + (refused ? 0 : 1));
        QCOMPARE(opened.entries.size(), refused ? 0 : 1);
        // The clipboard belongs to the whole application, so it is emptied for the tests that
        // follow.
        QApplication::clipboard()->clear();
    }

    void clipboardChooserImportsOrSaysWhy()
    {
        RecordingUserInteraction interaction;
        Opened opened;
        PaneClipboardChooserView chooser(&state(), PaneHostKind::editor, opened.action());
        QCOMPARE(chooser.title(), QStringLiteral("Import from Clipboard in Editor"));
        // An empty clipboard is refused with the same words as a format that is not supported.
        QApplication::clipboard()->clear();
        chooser.importButton()->click();
        QCOMPARE(interaction.alerts.size(), 1);
        QCOMPARE(interaction.alerts.first().title, QStringLiteral("Unable to Import from Clipboard"));
        QCOMPARE(interaction.alerts.first().message,
                 QStringLiteral("Clipboard content isn't in a supported format yet. Copy text, rich text, HTML, or an "
                                "image and try again."));
        QVERIFY(opened.entries.isEmpty());

        QApplication::clipboard()->setText(QStringLiteral("Shopping list\nmilk"));
        chooser.importButton()->click();
        QCOMPARE(opened.entries.size(), 1);
        QCOMPARE(opened.entries.first().sourceLabel(), QStringLiteral("Imported from Clipboard"));
        // The title is the first line of the text.
        QCOMPARE(opened.entries.first().note().title, QStringLiteral("Shopping list"));

        // The same title again: the clipboard's own question, then the existing note.
        interaction.buttonAnswers = {Answer{1, {}}};
        // The clipboard still holds the same text, so its title now clashes with the note just
        // made. Button 1 opens that note again.
        chooser.importButton()->click();
        QCOMPARE(interaction.buttonAlerts.size(), 1);
        QCOMPARE(interaction.buttonAlerts.first().message,
                 QStringLiteral("Do you want to rename the imported clipboard content or open the existing version?"));
        // The second entry has the ID of the first, so no second note was opened.
        QCOMPARE(opened.entries.size(), 2);
        QCOMPARE(opened.entries.at(1).note().id, opened.entries.at(0).note().id);
        QCOMPARE(opened.entries.at(1).sourceLabel(), QStringLiteral("Current Project"));
        QApplication::clipboard()->clear();
    }

    // A picture on the clipboard is read and checked beside the main thread,
    // the button waiting meanwhile, then imported; one a note does not take
    // says why.
    void clipboardChooserReadsAPictureBesideTheWindow()
    {
        RecordingUserInteraction interaction;
        Opened opened;
        PaneClipboardChooserView chooser(&state(), PaneHostKind::editor, opened.action());
        // Made with new and not deleted here, because the clipboard takes ownership of the data it
        // is given.
        auto *mime = new QMimeData;
        mime->setData(QStringLiteral("image/png"), TestImages::encoded(QSize(30, 20), Qt::darkCyan));
        QApplication::clipboard()->setMimeData(mime);
        chooser.importButton()->click();
        // Off as soon as the click returns, so a second click cannot start another import while
        // the picture is being read.
        QVERIFY(!chooser.importButton()->isEnabled());
        QTRY_COMPARE(opened.entries.size(), 1);
        QVERIFY(chooser.importButton()->isEnabled());
        // A picture has no text to take a title from, so the note gets a fixed one.
        QCOMPARE(opened.entries.first().note().title, QStringLiteral("Clipboard Image"));

        auto *notAPicture = new QMimeData;
        // Starts with a genuine PNG signature and has no picture after it. Neither the declared
        // type nor the first bytes are enough, and the picture has to be decoded.
        notAPicture->setData(QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\nnot a picture"));
        QApplication::clipboard()->setMimeData(notAPicture);
        chooser.importButton()->click();
        QTRY_COMPARE(interaction.alerts.size(), 1);
        QCOMPARE(interaction.alerts.first().title, QStringLiteral("Unable to Import from Clipboard"));
        QCOMPARE(opened.entries.size(), 1);
        QApplication::clipboard()->clear();
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated meta-object code has to be
// included here, after the class.
QUILLSTEAD_TEST_MAIN(TestPaneChoosers)
#include "tst_PaneChoosers.moc"
