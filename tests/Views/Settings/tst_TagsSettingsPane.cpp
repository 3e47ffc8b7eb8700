/*
 * Tests the tags settings pane against a real AppState opened on a small project made for each
 * case. Edits go in through the pane's widgets and signals, and the results are read back from the
 * state, the user defaults and the rows on screen. A change in the state can replace the rows a
 * little later, so tests look rows up again by tag name and wait with the QTRY macros. Deletion
 * asks through the current UserInteraction, which is a recorder with a preset answer or the real
 * dialog. The last test opens every settings pane on damaged preference files.
 */
#include "State/AppStateTestSupport.h"
#include "support/RecordingUserInteraction.h"

#include "Platform/Widgets/DialogUserInteraction.h"
#include "State/Workspace/AppState.h"
#include "Views/Editor/Formatting/EditorColorPanelController.h"
#include "Views/Settings/SettingsColorWell.h"
#include "Views/Settings/SettingsPaneRegistry.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Settings/Panes/TagsSettingsPane.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QColorDialog>
#include <QToolButton>

#include <limits>

using namespace AppStateTest;

namespace {

// Replaces whatever tags note() set, so the record carries exactly the given list.
NoteRecord tagged(const QString &title, const QUuid &folderID, const QStringList &tags)
{
    NoteRecord record = note(title, folderID);
    record.tags = tags;
    return record;
}

// The match is case-sensitive because "Book" and "book" have separate rows. Null means no such
// row, which lets QTRY_VERIFY poll for one. Don't keep the pointer across a change to the tags,
// since the rows may be rebuilt.
QWidget *tagRow(TagsSettingsPane &pane, const QString &name)
{
    for (QWidget *row : pane.findChildren<QWidget *>(QStringLiteral("tagRow")))
        if (row->property("tagName").toString() == name)
            return row;
    return nullptr;
}

// One entry per row, with nothing merged, so the size of the list is the number of rows shown.
QStringList listedTags(TagsSettingsPane &pane)
{
    QStringList names;
    for (QWidget *row : pane.findChildren<QWidget *>(QStringLiteral("tagRow")))
        names << row->property("tagName").toString();
    return names;
}

// Finds a control by the name a screen reader gets, and returns the first match or null. Labels
// such as "Rename tag globally" repeat in each row, so pass the row as root to reach a certain
// tag's button.
template <typename Button>
Button *named(QWidget *root, const QString &name)
{
    for (Button *button : root->findChildren<Button *>())
        if (button->accessibleName() == name)
            return button;
    return nullptr;
}

// Reads the labels as displayed, so it checks the chips themselves and not the aliases in the
// state. A chip without a label would crash here.
QStringList chips(QWidget *row)
{
    QStringList texts;
    for (QWidget *chip : row->findChildren<QWidget *>(QStringLiteral("aliasChip")))
        texts << chip->findChild<QLabel *>()->text();
    return texts;
}

} // namespace

class TagsSettingsPaneTest : public QObject {
    Q_OBJECT
private slots:
    void init() { resetWorkspace(); }

    // Whole numbers are clamped to 0 to 72, so "100" stores 72 and "-3" stores 0. Anything else is
    // refused, not rounded or clamped: "72.9" and a number too long for an integer leave the old
    // value.
    void fontSizeFieldParsing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored"); // -1: nothing stored
        QTest::newRow("whole") << "5" << 5.0;
        QTest::newRow("too large") << "100" << 72.0;
        QTest::newRow("negative") << "-3" << 0.0;
        QTest::newRow("letters") << "abc" << -1.0;
        QTest::newRow("overflow") << "1e400" << -1.0;
        QTest::newRow("fraction") << "72.9" << -1.0;
        QTest::newRow("huge integer") << "99999999999999999999" << -1.0;
    }
    void fontSizeFieldParsing()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        auto state = openWith({}, {});
        TagsSettingsPane pane(*state);
        pane.show();
        QCOMPARE(pane.fontSizeField()->text(), QStringLiteral("2"));
        pane.fontSizeField()->setText(typed);
        // setText does not emit editingFinished, so the test does it to make the pane read the
        // field.
        emit pane.fontSizeField()->editingFinished();
        // A negative expectation means the starting value of 2 must remain.
        QCOMPARE(state->autoTagFontSizeDelta(), stored < 0 ? 2.0 : stored);
        // The field is rewritten after a refusal too: "abc" turns back into "2" and does not stay
        // beside a different stored value.
        QCOMPARE(pane.fontSizeField()->text(), QString::number(stored < 0 ? 2 : int(stored)));
    }

    // Converting 1e300 or infinity to an integer is undefined in C++, so the limit has to apply
    // before that step. NaN compares false with everything and needs its own outcome, here "0".
    void deltaTextClampsBeforeRounding_data()
    {
        QTest::addColumn<double>("delta");
        QTest::addColumn<QString>("text");
        QTest::newRow("half rounds away") << 2.5 << "3";
        QTest::newRow("below half") << 2.4 << "2";
        QTest::newRow("huge") << 1e300 << "72";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "72";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0";
        QTest::newRow("negative") << -5.0 << "0";
    }
    void deltaTextClampsBeforeRounding()
    {
        QFETCH(double, delta);
        QFETCH(QString, text);
        QCOMPARE(TagsSettingsPane::fontSizeDeltaText(delta), text);
    }

    void optionsRewriteEveryKeyAndFollowTheEnablingRule()
    {
        auto state = openWith({}, {});
        TagsSettingsPane pane(*state);
        pane.show();
        QCheckBox *enable = named<QCheckBox>(&pane, "Enable auto-tagging");
        QCheckBox *increase = named<QCheckBox>(&pane, "Increase tag word font size");
        QCheckBox *bold = named<QCheckBox>(&pane, "Bold tag words");
        QVERIFY(enable->isChecked());
        QVERIFY(named<QCheckBox>(&pane, "Color tag words in the editor")->isChecked());
        QVERIFY(!increase->isChecked() && !bold->isChecked());
        QVERIFY(!pane.fontSizeField()->isEnabled());
        UserDefaults &defaults = UserDefaults::standard();
        // The spy must exist before the first click, because it only records signals sent after
        // its creation.
        QSignalSpy writes(&defaults, &UserDefaults::valueChanged);
        increase->click();
        QVERIFY(pane.fontSizeField()->isEnabled());
        bold->click();
        QStringList keys;
        for (const QList<QVariant> &call : writes)
            keys << call.at(0).toString();
        // Changing an option writes the whole group of settings, including ones that did not
        // change, such as the aliases. The key is passed as the message so that a failure names
        // the one missing.
        for (const char *key : {"autoTag.enabled", "autoTag.colorWords", "autoTag.capitalizeWords", "autoTag.increaseFontSize",
                                "autoTag.fontSizeDelta", "autoTag.boldWords", "autoTag.italicWords",
                                "autoTag.underlineWords", "autoTag.exceptions", "tagAliases.v1"})
            QVERIFY2(keys.contains(QString::fromLatin1(key)), key);
        QCOMPARE(defaults.boolValue("autoTag.boldWords"), std::optional(true));

        // Switching auto-tagging off disables the dependent controls but keeps their check marks,
        // so switching it on again brings back the earlier choices. The size field needs both this
        // switch and the font size option.
        enable->click();
        QVERIFY(!bold->isEnabled());
        QVERIFY(bold->isChecked());
        QVERIFY(!pane.fontSizeField()->isEnabled());
        enable->click();
        QVERIFY(bold->isEnabled() && pane.fontSizeField()->isEnabled());

        // The stepper stops at the ends.
        QToolButton *up = named<QToolButton>(&pane, "Increase tag word size");
        // Starting at 71.5 leaves less than one whole step to the limit, so the result must be cut
        // to 72; the second click must not go beyond it.
        state->setAutoTagFontSizeDelta(71.5);
        up->click();
        up->click();
        QCOMPARE(state->autoTagFontSizeDelta(), 72.0);
        QCOMPARE(pane.fontSizeField()->text(), QStringLiteral("72"));
    }

    void exceptionsAndTheirMenu()
    {
        const FolderRecord folder = AppStateTest::folder(u"F"_qs);
        auto state = openWith({folder}, {tagged(u"a"_qs, folder.id, {u"Book"_qs, u"pen"_qs})});
        // Both spellings are kept in the list, yet either one is enough to keep the tag "Book" out
        // of the menu, as the comparison ignores case.
        state->setAutoTagExceptions({u"BOOK"_qs, u"book"_qs, u"ink"_qs});
        TagsSettingsPane pane(*state);
        pane.show();
        // The menu is filled when it is about to show, so emitting the signal refreshes its
        // entries without opening it. It has to be emitted again after each change.
        emit pane.exceptionMenu()->aboutToShow();
        QStringList offered;
        for (QAction *action : pane.exceptionMenu()->actions())
            offered << action->text();
        QCOMPARE(offered, QStringList{u"pen"_qs});
        pane.exceptionMenu()->actions().first()->trigger();
        QCOMPARE(state->autoTagExceptions(), (QStringList{u"BOOK"_qs, u"book"_qs, u"ink"_qs, u"pen"_qs}));
        emit pane.exceptionMenu()->aboutToShow();
        // With no tag left to offer, the menu holds one disabled line of explanation and is not
        // empty.
        QCOMPARE(pane.exceptionMenu()->actions().size(), 1);
        QCOMPARE(pane.exceptionMenu()->actions().first()->text(), QStringLiteral("All tags are already excepted"));
        QVERIFY(!pane.exceptionMenu()->actions().first()->isEnabled());

        // Removing one spelling removes every entry equal ignoring case.
        QTRY_VERIFY(named<QToolButton>(&pane, "Remove exception"));
        named<QToolButton>(&pane, "Remove exception")->click();
        QCOMPARE(state->autoTagExceptions(), (QStringList{u"ink"_qs, u"pen"_qs}));
        QCOMPARE(UserDefaults::standard().stringListValue("autoTag.exceptions"), std::optional(QStringList{u"ink"_qs, u"pen"_qs}));
    }

    void tagRowsColoursCountsAndEmptyState()
    {
        const FolderRecord folder = AppStateTest::folder(u"F"_qs);
        // Two notes use the same tag in different case, and the third lies in the trash under a
        // name that looks like HTML.
        auto state = openWith({folder}, {tagged(u"a"_qs, folder.id, {u"Book"_qs}), tagged(u"b"_qs, folder.id, {u"book"_qs}),
                                         tagged(u"c"_qs, FolderRecord::trashFolderID, {u"<img src=file:///x>"_qs})});
        TagsSettingsPane pane(*state);
        pane.show();
        QCOMPARE(listedTags(pane).size(), 3);
        QVERIFY(listedTags(pane).contains(u"Book"_qs) && listedTags(pane).contains(u"book"_qs));
        QWidget *upper = tagRow(pane, u"Book"_qs);
        QWidget *lower = tagRow(pane, u"book"_qs);
        // Each spelling has its own row, but counting ignores case, so both rows report the two
        // notes.
        QCOMPARE(upper->findChild<QLabel *>("tagNoteCount")->text(), QStringLiteral("2 notes"));
        QCOMPARE(lower->findChild<QLabel *>("tagNoteCount")->text(), QStringLiteral("2 notes"));
        QLabel *html = tagRow(pane, u"<img src=file:///x>"_qs)->findChild<QLabel *>("tagName");
        // In Qt's automatic text mode this name would be taken for rich text and the label would
        // try to load the image. Plain text shows it as typed.
        QCOMPARE(html->textFormat(), Qt::PlainText);
        // A tag found only in the trash is still listed, but trashed notes do not count.
        QCOMPARE(tagRow(pane, u"<img src=file:///x>"_qs)->findChild<QLabel *>("tagNoteCount")->text(), QStringLiteral("0 notes"));

        // A picked colour is stored as "#RRGGBB" under the lower-cased name, shared by both spellings.
        emit upper->findChild<SettingsColorWell *>()->colorPicked(QColor::fromRgbF(1, 0, 0, 0.5f));
        // The picked colour was half transparent; the stored form has no alpha, so only the red
        // remains.
        QCOMPARE(state->tagColorHexes().value(u"book"_qs), QStringLiteral("#FF0000"));
        QTRY_COMPARE(tagRow(pane, u"book"_qs)->findChild<SettingsColorWell *>()->color(), QColor(255, 0, 0));
        QVERIFY(UserDefaults::standard().contains(QStringLiteral("tagColors.v2")));

        // Tags added elsewhere show at once.
        QVERIFY(state->addTagToNote(state->notes().first().id, u"fresh"_qs));
        QTRY_VERIFY(tagRow(pane, u"fresh"_qs));

        // A project without tags has no rows at all and shows a placeholder widget in their place.
        auto empty = openWith({}, {});
        TagsSettingsPane emptyPane(*empty);
        emptyPane.show();
        QVERIFY(listedTags(emptyPane).isEmpty());
        QVERIFY(emptyPane.findChild<QWidget *>(QStringLiteral("tagLibraryEmpty")));
        QCOMPARE(TagsSettingsPane::countCaption(0), QStringLiteral("0 tags in this project."));
        QCOMPARE(TagsSettingsPane::countCaption(1), QStringLiteral("1 tag in this project."));
    }

    // Every colour picked in the shared panel is stored, though each save
    // rebuilds the rows and the well the panel was opened from.
    void everyColourPickedInThePanelIsStored()
    {
        const FolderRecord folder = AppStateTest::folder(u"F"_qs);
        auto state = openWith({folder}, {tagged(u"a"_qs, folder.id, {u"Book"_qs})});
        TagsSettingsPane pane(*state);
        pane.show();
        // A real click on the well links the shared panel to this tag. The loop then talks to the
        // panel alone.
        QTest::mouseClick(tagRow(pane, u"Book"_qs)->findChild<SettingsColorWell *>(), Qt::LeftButton);
        QColorDialog *panel = EditorColorPanelController::shared().panel();
        QTRY_VERIFY(panel->isVisible());
        for (const QColor &picked : {QColor(255, 0, 0), QColor(0, 128, 0), QColor(0, 0, 255)}) {
            panel->setCurrentColor(picked);
            // QColor::name gives lower-case digits, so "#ff0000" is raised to "#FF0000" to match
            // the stored form.
            QCOMPARE(state->tagColorHexes().value(u"book"_qs), picked.name().toUpper());
            // Waiting for the row to show the colour lets the rebuild finish, so the next pick
            // arrives when the well first clicked may already be gone.
            QTRY_COMPARE(tagRow(pane, u"Book"_qs)->findChild<SettingsColorWell *>()->color(), picked);
        }
        // The panel is shared and outlives this pane, so it is closed to keep it out of later
        // tests.
        panel->close();
    }

    void renameRefusesLongNamesAndCloses()
    {
        const FolderRecord folder = AppStateTest::folder(u"F"_qs);
        auto state = openWith({folder}, {tagged(u"a"_qs, folder.id, {u"book"_qs})});
        // The tag gets a colour first, so the test can see whether it moves to the new name.
        state->setTagColorHexes({{u"book"_qs, u"#112233"_qs}});
        TagsSettingsPane pane(*state);
        pane.resize(700, 900);
        pane.show();
        named<QToolButton>(tagRow(pane, u"book"_qs), "Rename tag globally")->click();
        QTRY_VERIFY(pane.findChild<QWidget *>(QStringLiteral("renameEditor")));
        QWidget *editor = pane.findChild<QWidget *>(QStringLiteral("renameEditor"));
        auto *field = editor->findChild<QLineEdit *>();
        QPushButton *save = named<QPushButton>(editor, "Save");
        QCOMPARE(field->text(), QStringLiteral("book"));

        field->selectAll();
        // 51 characters is one more than allowed. The Backspace below brings the name to 50, which
        // is accepted.
        QTest::keyClicks(field, QString(51, QLatin1Char('x')));
        QVERIFY(!save->isEnabled());
        // Return could commit without the Save button, so it has to refuse the long name as well.
        QTest::keyClick(field, Qt::Key_Return);
        // Lets pending events run, so an editor that was going to close would be gone before the
        // check.
        QTest::qWait(0);
        QVERIFY(pane.findChild<QWidget *>(QStringLiteral("renameEditor")));
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(save->isEnabled());
        // The field now holds 51 characters again, but the rename still goes through with 50: the
        // space at the end is trimmed and does not count.
        QTest::keyClicks(field, QStringLiteral(" "));
        renderToPng(&pane, QStringLiteral("settings-tags-rename"));
        save->click();
        QTRY_VERIFY(!pane.findChild<QWidget *>(QStringLiteral("renameEditor")));
        const QString renamed(50, QLatin1Char('x'));
        QTRY_VERIFY(tagRow(pane, renamed));
        // The colour is filed under the tag's name, so a rename has to carry it along.
        QCOMPARE(state->tagColorHexes().value(renamed), QStringLiteral("#112233"));

        // Only a change of case: nothing happens, the editor closes.
        pane.openRename(renamed);
        QTRY_VERIFY(pane.findChild<QWidget *>(QStringLiteral("renameEditor")));
        pane.findChild<QWidget *>(QStringLiteral("renameEditor"))->findChild<QLineEdit *>()->setText(renamed.toUpper());
        // setText does not emit textEdited, the signal sent for typing, so it is sent by hand to
        // let the pane see the new draft.
        emit pane.findChild<QWidget *>(QStringLiteral("renameEditor"))->findChild<QLineEdit *>()->textEdited(renamed.toUpper());
        pane.commitRename();
        QTRY_VERIFY(!pane.findChild<QWidget *>(QStringLiteral("renameEditor")));
        // The row keeps its lower-case name, which shows that the upper-case draft was dropped.
        QCOMPARE(listedTags(pane), QStringList{renamed});
    }

    void deleteAsksFirst()
    {
        const FolderRecord folder = AppStateTest::folder(u"F"_qs);
        auto state = openWith({folder}, {tagged(u"a"_qs, folder.id, {u"Book"_qs, u"pen"_qs}), tagged(u"b"_qs, folder.id, {u"book"_qs})});
        // Records each question and replies with confirmAnswer, so no dialog opens and the test
        // does not block.
        RecordingUserInteraction answers;
        TagsSettingsPane pane(*state);
        pane.show();
        // The refusal comes first: all three rows must still be there before the same button is
        // used with consent.
        answers.confirmAnswer = false;
        named<QToolButton>(tagRow(pane, u"book"_qs), "Delete tag from all notes")->click();
        QCOMPARE(answers.confirmations.size(), 1);
        const UserInteraction::Confirmation asked = answers.confirmations.first();
        QCOMPARE(asked.title, QStringLiteral("Delete Tag"));
        QCOMPARE(asked.message, QStringLiteral("Remove \"book\" from every note and folder in this project? This cannot be undone."));
        QCOMPARE(asked.confirmLabel, QStringLiteral("Delete from All Notes"));
        QVERIFY(asked.destructive);
        QCOMPARE(listedTags(pane).size(), 3);
        answers.confirmAnswer = true;
        named<QToolButton>(tagRow(pane, u"book"_qs), "Delete tag from all notes")->click();
        // Deleting "book" takes "Book" with it, since tags are the same when they differ only in
        // case. Only "pen" is left.
        QTRY_COMPARE(listedTags(pane), QStringList{u"pen"_qs});
    }

    // A tag name that looks like markup reaches the real confirmation as
    // typed: no picture loaded from disk, no object character read aloud.
    void deleteConfirmationShowsAMarkupNameAsTyped()
    {
        // The image file really exists, so if the name were treated as markup the dialog would
        // draw a red square that the pixel scan can find.
        QTemporaryDir dir;
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QString picture = dir.filePath(u"r.png"_qs);
        QVERIFY(red.save(picture));
        const QString name = u"<img src=\"file://"_qs + picture + u"\">"_qs;
        const FolderRecord folder = AppStateTest::folder(u"F"_qs);
        auto state = openWith({folder}, {tagged(u"a"_qs, folder.id, {name})});
        DialogUserInteraction dialogs;
        // The dialog object is a local that gets registered globally, so it is unregistered after
        // the click, before it goes out of scope.
        UserInteraction::setCurrent(&dialogs);
        TagsSettingsPane pane(*state);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));

        QStringList shownTexts;
        QList<Qt::TextFormat> formats;
        QImage shot;
        bool seen = false;
        // The click below does not return until the dialog is closed. The timer is therefore
        // queued first and fires inside the dialog's own event loop, where it can inspect and
        // dismiss the box.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Without a message box the callback leaves seen false, and the test fails on that
            // after the click.
            if (!box)
                return;
            seen = true;
            for (QLabel *label : box->findChildren<QLabel *>()) {
                if (label->text().isEmpty())
                    continue;
                // The accessible name is collected together with the visible text, so the later
                // checks also cover what is read aloud.
                shownTexts << label->text() + u" | "_qs + label->accessibleName();
                formats << label->textFormat();
            }
            // The picture has to be taken before reject, which closes the box.
            shot = QImage(renderToPng(box, u"delete-tag-markup-name"_qs));
            box->reject();
        });
        named<QToolButton>(tagRow(pane, name), "Delete tag from all notes")->click();
        UserInteraction::setCurrent(nullptr);

        QVERIFY(seen);
        // Requires at least two labels with text, since the format loop would pass without
        // checking anything on an empty list.
        QVERIFY(formats.size() >= 2);
        for (Qt::TextFormat format : formats)
            QCOMPARE(format, Qt::PlainText);
        QVERIFY2(shownTexts.join(u'\n').contains(u"Remove \""_qs + name + u"\" from every note"_qs), qPrintable(shownTexts.join(u'\n')));
        // U+FFFC is the object replacement character, which Qt puts where an image sits in rich
        // text. Finding it would mean the name had been parsed.
        QVERIFY(!shownTexts.join(u'\n').contains(QChar(0xFFFC)));
        QVERIFY(!shot.isNull());
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                QVERIFY2(shot.pixelColor(x, y) != QColor(Qt::red), "the picture from disk is drawn");
        // Rejecting the dialog counts as a refusal, so the tag is still listed.
        QCOMPARE(listedTags(pane), QStringList{name});
    }

    void aliasesAddInOrderAndEmptyTheDraft()
    {
        const FolderRecord folder = AppStateTest::folder(u"F"_qs);
        auto state = openWith({folder}, {tagged(u"a"_qs, folder.id, {u"Book"_qs, u"pen"_qs})});
        TagsSettingsPane pane(*state);
        pane.resize(700, 900);
        pane.show();
        QWidget *row = tagRow(pane, u"Book"_qs);
        auto *field = row->findChild<QLineEdit *>(QStringLiteral("aliasField"));
        QCOMPARE(field->placeholderText(), QStringLiteral("Add alias, e.g. Books"));
        // An empty draft cannot be added, so the button starts out disabled.
        QVERIFY(!named<QPushButton>(row, "Add")->isEnabled());

        // The other tag's draft survives this tag's adds.
        tagRow(pane, u"pen"_qs)->findChild<QLineEdit *>(QStringLiteral("aliasField"))->setText(u"quill"_qs);
        // Only two of the five are kept. " Novel " is trimmed, "pen" is already a tag, "TOME"
        // repeats "tome" in another case, and "book" is the tag itself. The field is emptied after
        // each one, kept or not.
        for (const QString &alias : {u"tome"_qs, u" Novel "_qs, u"pen"_qs, u"TOME"_qs, u"book"_qs}) {
            // Looked up anew on each pass, because an added alias may have replaced the row and
            // its field.
            field = tagRow(pane, u"Book"_qs)->findChild<QLineEdit *>(QStringLiteral("aliasField"));
            field->setText(alias);
            QTest::keyClick(field, Qt::Key_Return);
            QTRY_COMPARE(tagRow(pane, u"Book"_qs)->findChild<QLineEdit *>(QStringLiteral("aliasField"))->text(), QString());
        }
        // Novel stands first although it was added second, so the order is not that of entry.
        QCOMPARE(state->aliases(u"Book"_qs), (QStringList{u"Novel"_qs, u"tome"_qs}));
        QCOMPARE(chips(tagRow(pane, u"Book"_qs)), (QStringList{u"Novel"_qs, u"tome"_qs}));
        QCOMPARE(tagRow(pane, u"pen"_qs)->findChild<QLineEdit *>(QStringLiteral("aliasField"))->text(), QStringLiteral("quill"));
        renderToPng(&pane, QStringLiteral("settings-tags-aliases"));

        // The alias is part of the button's accessible name, which makes each chip's button
        // distinct within the row.
        named<QToolButton>(tagRow(pane, u"Book"_qs), "Remove Novel")->click();
        QTRY_COMPARE(chips(tagRow(pane, u"Book"_qs)), QStringList{u"tome"_qs});
    }

    void rendersInTheWindow()
    {
        const FolderRecord folder = AppStateTest::folder(u"F"_qs);
        auto state = openWith({folder}, {tagged(u"a"_qs, folder.id, {u"Book"_qs, u"pen"_qs, u"travel"_qs})});
        state->setTagAliases({{u"book"_qs, {u"novel"_qs, u"tome"_qs, u"volume"_qs}}});
        state->setAutoTagExceptions({u"pen"_qs});
        // The pane works on a plain pointer to the state, so the state has to outlive it. Here it
        // does: area is declared later and is therefore destroyed first.
        std::unique_ptr<QWidget> built(SettingsPaneRegistry::standard().builder(SettingsPane::tags)({state.get()}));
        QScrollArea area;
        area.setWidgetResizable(true);
        // QScrollArea takes ownership of its widget, so the unique_ptr must let go or the pane
        // would be deleted twice.
        area.setWidget(built.release());
        area.resize(720, 1500);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        renderToPng(area.widget(), QStringLiteral("settings-tags-automation"));
    }

    // One row runs on clean defaults, marked by an empty path. The others come from the test
    // inputs whose file name starts with "prefs-", so a new file of that kind is picked up without
    // a change here.
    void everyPaneSurvivesHostilePreferencesAndNamesItsControls_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("fresh") << QString();
        for (const QString &path : TestEnvironment::hostileInputs())
            if (QFileInfo(path).fileName().startsWith(QLatin1String("prefs-")))
                QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
    }
    void everyPaneSurvivesHostilePreferencesAndNamesItsControls()
    {
        QFETCH(QString, path);
        const FolderRecord folder = AppStateTest::folder(u"F"_qs);
        const QuillProjectRecord project = makeProject(QStringLiteral("Hostile %1").arg(++m_projects),
                                                       NotebookSnapshot{{folder}, {tagged(u"a"_qs, folder.id, {u"Book"_qs})}, std::nullopt});
        // The damaged preferences go in before AppState and the view are created, so both start up
        // with them.
        if (!path.isEmpty())
            TestEnvironment::instance().resetDefaults(path);
        AppState state;
        state.openProject(project.id, false);
        // 1e999 is beyond the range of a double, so the colour component cannot be read as an
        // ordinary number. It is written before the view exists, so the panes are built with it
        // present.
        UserDefaults::standard().setData(QStringLiteral("colorRing.palette.v1"), "{\"swatches\":[{\"red\":1e999}]}");
        SettingsView view({&state, nullptr, nullptr});
        view.resize(960, 720);
        view.show();
        // Nameless controls are collected over all panes, so one failure lists every one of them
        // and not just the first.
        QStringList unnamed;
        for (SettingsPane pane : SettingsPanes::orderedCases()) {
            QWidget *page = view.page(pane);
            QVERIFY(page);
            for (QWidget *control : page->findChildren<QWidget *>()) {
                // Scroll bars are sliders by class, but they come with scroll areas and are not
                // controls of the pane, so they are left out.
                const bool isControl = qobject_cast<QAbstractButton *>(control) || qobject_cast<QLineEdit *>(control) ||
                                       qobject_cast<QComboBox *>(control) ||
                                       (qobject_cast<QAbstractSlider *>(control) && !qobject_cast<QScrollBar *>(control));
                // Controls placed directly inside a line edit, such as Qt's clear button, are
                // skipped because the pane does not create them.
                if (isControl && !qobject_cast<QLineEdit *>(control->parent()) && control->accessibleName().isEmpty())
                    unnamed << SettingsPanes::rawValue(pane) + QLatin1Char('/') + control->metaObject()->className();
            }
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
    }

private:
    // Creates a project with the given content and opens it in a new state that the caller owns.
    // Keep the result alive longer than a pane built on it; declaring it before the pane is
    // enough.
    std::unique_ptr<AppState> openWith(const QList<FolderRecord> &folders, const QList<NoteRecord> &notes)
    {
        const QuillProjectRecord project = makeProject(QStringLiteral("Tags %1").arg(++m_projects), NotebookSnapshot{folders, notes, std::nullopt});
        auto state = std::make_unique<AppState>();
        state->openProject(project.id, false);
        return state;
    }
    // QTest runs all test functions on one object, so the counter keeps rising and no project
    // title is used twice in a run.
    int m_projects = 0;
};

QUILLSTEAD_TEST_MAIN(TagsSettingsPaneTest)
#include "tst_TagsSettingsPane.moc"
