/*
 * Checks the progress window and the question dialog used for Google Drive transfers, without any
 * network access. The tests feed them steps, byte counts or a question, act on them through clicks
 * and keys, and read the result from their accessors and child widgets. The dialogs are opened
 * with show(), which does not block, so the test itself can press a button and then read answer().
 * Some states are also rendered to images, which are not compared.
 */
#include "Platform/Widgets/QuestionDialog.h"
#include "Views/GoogleDrive/GoogleDriveProgressWindow.h"
#include "support/TestEnvironment.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

namespace {

QPushButton *button(QWidget *dialog, const QString &text)
{
    // Compares the whole text, so a longer title that contains it does not match. Gives null when
    // no button fits.
    for (QPushButton *candidate : dialog->findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

UserInteraction::Question destinationQuestion()
{
    UserInteraction::Question question;
    question.title = QStringLiteral("Choose Google Drive Destination");
    // The tags belong to the file name, so a label that read them as rich text would hide them
    // from the user.
    question.message = QStringLiteral("Choose where to upload \"<b>Minutes</b>.md\".\n\nQuillstead lists Drive folders only "
                                      "after you choose Export. It does not sync, scan, or monitor Drive.");
    question.buttons = {QStringLiteral("Continue"), QStringLiteral("Cancel")};
    // Row 1, Reports, is preselected and the chooser is to be 360 wide; questionDialogAnswers()
    // checks both.
    question.chooser = UserInteraction::Chooser{QStringLiteral("Destination:"),
                                                {QStringLiteral("My Drive"), QStringLiteral("Reports"), QStringLiteral("Travel")},
                                                1, 360};
    return question;
}

} // namespace

class tst_GoogleDriveDialogs : public QObject {
    Q_OBJECT
private slots:
    void progressWindowShowsStepFileAndBytes()
    {
        GoogleDriveProgressWindow window;
        window.showStep(QStringLiteral("Downloading from Google Drive…"), QStringLiteral("<i>Budget</i> 2024.pdf"));
        window.setBytes(1'200'000, 3'400'000);
        QCOMPARE(window.stepText(), QStringLiteral("Downloading from Google Drive…"));
        QCOMPARE(window.fileText(), QStringLiteral("<i>Budget</i> 2024.pdf"));
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("progressFile"))->textFormat(), Qt::PlainText);
        QCOMPARE(window.bytesText(), QStringLiteral("1.2 MB of 3.4 MB"));
        // 1.2 of 3.4 MB is 0.3529, or 352 thousandths with the remainder cut off; rounding would
        // give 353.
        QCOMPARE(window.findChild<QProgressBar *>()->value(), 352);
        window.show();
        renderToPng(&window, QStringLiteral("google-drive-progress"));

        // With a total of -1 the text shows just the bytes so far, and a maximum of 0 turns
        // QProgressBar into a busy indicator.
        window.setBytes(5'000, -1);
        QCOMPARE(window.bytesText(), QStringLiteral("5.0 kB"));
        QCOMPARE(window.findChild<QProgressBar *>()->maximum(), 0);
        // A step without a file name hides the file label, and the byte count of the step before
        // is cleared.
        window.showStep(QStringLiteral("Waiting for your choice in the browser…"));
        QVERIFY(window.bytesText().isEmpty());
        QVERIFY(window.findChild<QLabel *>(QStringLiteral("progressFile"))->isHidden());
    }

    void progressWindowCancelsByButtonAndEscape()
    {
        GoogleDriveProgressWindow window;
        window.show();
        // The button and the Escape key are expected to emit the signal once each, which makes
        // two.
        QSignalSpy cancelled(&window, &GoogleDriveProgressWindow::cancelRequested);
        QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(cancelled.size(), 2);
        // The run closes the window once it has stopped; Escape alone does not.
        QVERIFY(window.isVisible());
    }

    void questionDialogAnswers()
    {
        UserInteraction::Question question = destinationQuestion();
        QuestionDialog dialog(question);
        QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
        auto *message = dialog.findChild<QLabel *>(QStringLiteral("questionMessage"));
        QCOMPARE(message->textFormat(), Qt::PlainText);
        QVERIFY(message->text().contains(QLatin1String("<b>Minutes</b>")));
        QCOMPARE(dialog.chooser()->currentText(), QStringLiteral("Reports"));
        QCOMPARE(dialog.chooser()->width(), 360);
        QVERIFY(button(&dialog, QStringLiteral("Continue"))->isDefault());
        dialog.show();
        renderToPng(&dialog, QStringLiteral("google-drive-destination-prompt"));

        // The answer holds positions, not texts: Continue is button 0 and Travel is row 2.
        dialog.chooser()->setCurrentIndex(2);
        button(&dialog, QStringLiteral("Continue"))->click();
        QCOMPARE(dialog.answer().button, 0);
        QCOMPARE(dialog.answer().chosenRow, 2);

        QuestionDialog threeButtons({QStringLiteral("File Already Exists"), QStringLiteral("\"Minutes.md\" already exists in Reports."),
                                     UserInteraction::AlertStyle::Warning,
                                     {QStringLiteral("Replace Existing File"), QStringLiteral("Save as Copy"), QStringLiteral("Cancel")},
                                     std::nullopt});
        threeButtons.show();
        button(&threeButtons, QStringLiteral("Save as Copy"))->click();
        QCOMPARE(threeButtons.answer().button, 1);
        // This question has no chooser, so the row reads -1.
        QCOMPARE(threeButtons.answer().chosenRow, -1);

        QuestionDialog escaped({QStringLiteral("Export to Google Drive"), QString(), UserInteraction::AlertStyle::Informational,
                                {QStringLiteral("Export"), QStringLiteral("Cancel")}, std::nullopt});
        escaped.show();
        QTest::keyClick(&escaped, Qt::Key_Escape);
        // Escape gives the index of Cancel, 1, and not that of Export, 0.
        QCOMPARE(escaped.answer().button, 1);
    }
};

// The class with Q_OBJECT lives in this source file, so its .moc has to be included here as well.
QUILLSTEAD_TEST_MAIN(tst_GoogleDriveDialogs)
#include "tst_GoogleDriveDialogs.moc"
