#include "support/TestEnvironment.h"

#include "Platform/Widgets/DialogUserInteraction.h"

#include <QAccessible>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>

namespace {

QString announced(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// The widgets of Qt's private class `className` in `dialog`.
QList<QWidget *> partsOfClass(QWidget *dialog, const char *className)
{
    QList<QWidget *> parts;
    for (QWidget *part : dialog->findChildren<QWidget *>()) {
        if (qstrcmp(part->metaObject()->className(), className) == 0)
            parts << part;
    }
    return parts;
}

// Runs `answer` on the modal dialog the next call shows, inside its loop; a
// dialog it leaves open (a check failed) is cancelled.
void whenShown(const std::function<void(QDialog *)> &answer)
{
    QTimer::singleShot(0, qApp, [answer] {
        QDialog *dialog = nullptr;
        QVERIFY(QTest::qWaitFor([&dialog] { return (dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())); }));
        answer(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Pixels well apart from the image's most common shade: text and frame.
int inkIn(const QImage &image)
{
    std::array<int, 256> shades{};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++shades[size_t(qGray(image.pixel(x, y)))];
    }
    const int background = int(std::max_element(shades.cbegin(), shades.cend()) - shades.cbegin());
    int ink = 0;
    for (int shade = 0; shade < 256; ++shade)
        ink += std::abs(shade - background) > 40 ? shades[size_t(shade)] : 0;
    return ink;
}

} // namespace

// The colour, font, file and choice dialogs answer with what the user chose, nothing
// when cancelled, and name the parts Qt leaves unnamed after the label each
// stands beside or under.
class tst_QtDialogs : public QObject {
    Q_OBJECT

    DialogUserInteraction m_dialogs;

private slots:
    void colorDialog()
    {
        const QColor initial(10, 120, 200, 128);
        const QColor picked(200, 40, 10, 64);
        QStringList names;
        whenShown([&names, &initial, &picked](QDialog *dialog) {
            auto *colors = static_cast<QColorDialog *>(dialog);
            // The alpha channel is offered and kept.
            QCOMPARE(colors->currentColor(), initial);
            colors->setCurrentColor(picked);
            for (const char *part : {"QColorPicker", "QColorLuminancePicker", "QColorShowLabel"}) {
                const QList<QWidget *> found = partsOfClass(dialog, part);
                QCOMPARE(found.size(), 1);
                names << announced(found.first());
            }
            dialog->accept();
        });
        QCOMPARE(m_dialogs.chooseColor(initial, QStringLiteral("Tag Color")), std::optional<QColor>(picked));
        QCOMPARE(names, (QStringList{QStringLiteral("Color picker"), QStringLiteral("Brightness"), QStringLiteral("Selected color")}));

        whenShown([](QDialog *dialog) { dialog->reject(); });
        QCOMPARE(m_dialogs.chooseColor(initial, QStringLiteral("Tag Color")), std::nullopt);
    }

    void fontDialog()
    {
        const QFont initial(QStringLiteral("DejaVu Serif"), 15);
        // What the dialog shows, a substitute where the family is missing.
        QFont shown;
        whenShown([&shown](QDialog *dialog) {
            auto *fonts = static_cast<QFontDialog *>(dialog);
            shown = fonts->currentFont();
            QCOMPARE(shown.pointSize(), 15);
            fonts->setCurrentFont(QFont(shown.family(), 21));
            // Family, style and size: each field and list stand under one label.
            QList<QLineEdit *> fields;
            QList<QListView *> lists;
            for (QLineEdit *field : dialog->findChildren<QLineEdit *>()) {
                if (field->parentWidget() == dialog)
                    fields << field;
            }
            for (QListView *list : dialog->findChildren<QListView *>()) {
                if (list->parentWidget() == dialog)
                    lists << list;
            }
            QCOMPARE(fields.size(), 3);
            QCOMPARE(lists.size(), 3);
            QSet<QString> columns;
            for (int column = 0; column < 3; ++column) {
                QVERIFY(!announced(fields[column]).isEmpty());
                QCOMPARE(announced(fields[column]), announced(lists[column]));
                columns << announced(fields[column]);
            }
            QCOMPARE(columns.size(), 3);
            dialog->accept();
        });
        const std::optional<QFont> chosen = m_dialogs.chooseFont(initial, QStringLiteral("Font"));
        QVERIFY(chosen);
        QCOMPARE(chosen->family(), shown.family());
        QCOMPARE(chosen->pointSize(), 21);

        whenShown([](QDialog *dialog) { dialog->reject(); });
        QCOMPARE(m_dialogs.chooseFont(initial, QStringLiteral("Font")), std::nullopt);
    }

    // The suggested name is filled in; the next panel opens where this one left off.
    void saveDialog()
    {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Drafts")));
        const UserInteraction::FilePanel panel{QStringLiteral("Export"), folder.path(), QStringLiteral("Note.pdf"),
                                               {QStringLiteral("PDF (*.pdf)")}};
        QString fileName;
        QString listName;
        QString frameName;
        whenShown([&](QDialog *dialog) {
            fileName = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            auto *files = dialog->findChild<QTreeView *>();
            listName = announced(files);
            QWidget *frame = files;
            while (frame && qobject_cast<QSplitter *>(frame->parentWidget()) == nullptr)
                frame = frame->parentWidget();
            QVERIFY(frame);
            frameName = announced(frame);
            dialog->accept();
        });
        QCOMPARE(m_dialogs.chooseSaveFile(panel), std::optional<QString>(QDir(folder.path()).filePath(QStringLiteral("Note.pdf"))));
        QCOMPARE(fileName, QStringLiteral("Note.pdf"));
        QVERIFY(!listName.isEmpty());
        QCOMPARE(frameName, listName);

        QString startedIn;
        whenShown([&startedIn](QDialog *dialog) {
            startedIn = static_cast<QFileDialog *>(dialog)->directory().absolutePath();
            dialog->reject();
        });
        QCOMPARE(m_dialogs.chooseOpenFiles({QStringLiteral("Open"), QString(), QString(), {}}, false), QStringList());
        QCOMPARE(startedIn, QDir(folder.path()).absolutePath());
    }

    // A chooser whose list fills after it shows says it is waiting, and
    // nothing can be chosen, by button or Return, until the list is in; then
    // its first row is.
    void aChoiceOfAListStillFilling()
    {
        QStringListModel later;
        UserInteraction::Choice choice{QStringLiteral("Link Selection to Note"), QStringLiteral("Choose."), {},
                                       QStringLiteral("Link"), QStringLiteral("Cancel"), &later, QStringLiteral("Reading the notes…")};
        whenShown([&later](QDialog *dialog) {
            auto *box = dialog->findChild<QComboBox *>();
            QPushButton *link = nullptr;
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                link = button->text() == QLatin1String("Link") ? button : link;
            QVERIFY(box && link);
            QVERIFY(!link->isEnabled());
            QTest::keyClick(box, Qt::Key_Return);
            QVERIFY(dialog->isVisible());
            // The waiting text is drawn: the box shows more ink with it than without.
            const QImage waiting = box->grab().toImage();
            box->setPlaceholderText(QString());
            const QImage blank = box->grab().toImage();
            QVERIFY(inkIn(waiting) > inkIn(blank) + 20);

            later.setStringList({QStringLiteral("Beta"), QStringLiteral("Alpha")});
            QCOMPARE(box->currentText(), QStringLiteral("Beta"));
            QVERIFY(link->isEnabled());
            box->setCurrentIndex(1);
            QTest::mouseClick(link, Qt::LeftButton);
        });
        QCOMPARE(m_dialogs.chooseItem(choice), std::optional<int>(1));
    }

    // Keys typed before the list arrives are kept and shown with the
    // waiting text, then choose the first title starting with them; keys
    // right after go on with that text.
    void keysTypedBeforeTheListArrives()
    {
        // Keys a loaded machine delivers late still count as typed together.
        const int interval = QApplication::keyboardInputInterval();
        QApplication::setKeyboardInputInterval(60000);
        const auto restore = qScopeGuard([interval] { QApplication::setKeyboardInputInterval(interval); });
        QStringListModel later;
        UserInteraction::Choice choice{QStringLiteral("Link Selection to Note"), QStringLiteral("Choose."), {},
                                       QStringLiteral("Link"), QStringLiteral("Cancel"), &later, QStringLiteral("Reading the notes…")};
        whenShown([&later](QDialog *dialog) {
            auto *box = dialog->findChild<QComboBox *>();
            QVERIFY(box);
            const QImage waiting = box->grab().toImage();
            QTest::keyClicks(box, QStringLiteral("ALx"));
            QTest::keyClick(box, Qt::Key_Backspace);
            QVERIFY(box->placeholderText().contains(QStringLiteral("AL")));
            QVERIFY(!box->placeholderText().contains(QStringLiteral("ALx")));
            // The text typed is drawn beside the waiting text.
            QVERIFY(inkIn(box->grab().toImage()) > inkIn(waiting) + 20);
            renderToPng(dialog, QStringLiteral("choice-typed-while-waiting"));

            later.setStringList({QStringLiteral("Beta"), QStringLiteral("Alpha"), QStringLiteral("Alps"), QStringLiteral("psalm")});
            QCOMPARE(box->currentText(), QStringLiteral("Alpha"));
            QTest::keyClicks(box, QStringLiteral("ps"));
            QCOMPARE(box->currentText(), QStringLiteral("Alps"));
            QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(m_dialogs.chooseItem(choice), std::optional<int>(2));
    }

    // Alerts raised in one turn (a save that failed and a question about the
    // same edit) take turns: each shows alone, as the active window, with
    // its default button holding the keyboard; Return and Escape answer
    // each, the same alert raised again is shown once, and the keyboard is
    // back in the field it was in afterwards.
    void alertsRaisedTogetherTakeTurnsWithTheKeyboard()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Main"));
        auto *field = new QLineEdit(&window);
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());

        const UserInteraction::Alert notSaved{QStringLiteral("Not Saved"), QStringLiteral("The history folder is a link."),
                                              UserInteraction::AlertStyle::Warning};
        UserInteraction::Confirmation question;
        question.title = QStringLiteral("Remove Formatting?");
        question.message = QStringLiteral("Its history can't keep it.");
        question.confirmLabel = QStringLiteral("Remove Formatting");
        question.cancelLabel = QStringLiteral("Keep Formatting");
        question.destructive = true;
        int alertsAnswered = 0;
        std::optional<bool> confirmed;
        QTimer::singleShot(0, &window, [&] {
            QMetaObject::invokeMethod(&window, [&] { m_dialogs.showAlert(notSaved); ++alertsAnswered; }, Qt::QueuedConnection);
            QMetaObject::invokeMethod(&window, [&] { confirmed = m_dialogs.confirm(question); }, Qt::QueuedConnection);
            QMetaObject::invokeMethod(&window, [&] { m_dialogs.showAlert(notSaved); ++alertsAnswered; }, Qt::QueuedConnection);
        });

        // What each dialog was like as it held the keyboard, then the key that answered it.
        struct Seen {
            QString text;
            int boxesShown = 0;
            bool active = false;
            QString focused;
        };
        QList<Seen> seen;
        const QList<Qt::Key> answers = {Qt::Key_Return, Qt::Key_Escape};
        QTimer driver;
        driver.setInterval(10);
        // Ticks the top dialog has been up without the keyboard: it is
        // answered all the same after a while, so a fault fails, not hangs.
        int waited = 0;
        QObject::connect(&driver, &QTimer::timeout, &window, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || seen.size() >= answers.size())
                return;
            auto *focused = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
            const bool holdsKeyboard = box->isActiveWindow() && focused && focused->window() == box;
            if (!holdsKeyboard && ++waited < 300)
                return;
            waited = 0;
            int boxesShown = 0;
            for (QWidget *each : QApplication::topLevelWidgets())
                boxesShown += qobject_cast<QMessageBox *>(each) && each->isVisible() ? 1 : 0;
            seen.append({box->text(), boxesShown, box->isActiveWindow(), focused ? focused->text() : QString()});
            QTest::keyClick(holdsKeyboard ? static_cast<QWidget *>(focused) : box, answers.at(seen.size() - 1));
        });
        driver.start();
        QTRY_VERIFY_WITH_TIMEOUT(confirmed.has_value() && alertsAnswered == 2, 20000);
        driver.stop();

        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(0).text, notSaved.title);
        QCOMPARE(seen.at(1).text, question.title);
        for (const Seen &each : std::as_const(seen)) {
            QCOMPARE(each.boxesShown, 1);
            QVERIFY(each.active);
        }
        QCOMPARE(seen.at(0).focused, QStringLiteral("OK"));
        // The default of a destructive question is its cancel, which Escape presses too.
        QCOMPARE(seen.at(1).focused, question.cancelLabel);
        QCOMPARE(confirmed, std::optional<bool>(false));
        QTRY_VERIFY(window.isActiveWindow() && field->hasFocus());
    }
};

QUILLSTEAD_TEST_MAIN(tst_QtDialogs)
#include "tst_QtDialogs.moc"
