/*
 * Posts picture commands to rich text and plain editors through the notification centre and checks
 * the text, the picture's fields, the undo stack, the beeps and the selection snapshots. A command
 * carries the note's id and may carry a picture's id; otherwise the caret or selection picks the
 * picture. In the test strings # stands for a picture, so its index is also its document position.
 * The last test builds a whole editor pane, changes pictures by mouse and command, waits for
 * autosave, and compares the stored note and a freshly opened pane with the same expectations.
 */
#include "NoteImageFixture.h"
#include "State/AppStateTestSupport.h"

#include "support/EditorWindowFixture.h"
#include "support/RecordingUserInteraction.h"

#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Text/EditorSelectionSnapshot.h"
#include "Views/Editor/Pane/EditorDraftController.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/Objects/ImageResizeHandles.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"

#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QUndoStack>

using namespace NoteImageFixture;
namespace Key = EditorFormatNotifications::UserInfoKey;

namespace {

// Says which picture id goes into the message: none leaves the key out, own sends the loaded
// picture's id, and other sends a new random id that matches no picture.
enum class PictureID { none, own, other };

// The outcome of one command. The size, mode and offset are compared only if the text still holds
// a #, so rows that remove the picture can leave them empty.
struct Expected {
    QString text;
    QSizeF rendered;
    QuillNoteImageWrapMode mode = QuillNoteImageWrapMode::inlineWithText;
    QPointF offset;
    QString undoName; // empty: nothing recorded
};

} // namespace

// QFETCH and addColumn need these types known to QVariant, and the macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(PictureSpec)
Q_DECLARE_METATYPE(PictureID)
Q_DECLARE_METATYPE(Expected)

// The inspector's five picture commands as the command bus delivers them,
// and pictures changed in an editor pane surviving the save and a reopen.
class tst_EditorImageCommands : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commands_data();
    void commands();
    void replacementKeepsIdAndTakesTheNewBytes();
    void removedPictureComesBackWhole();
    void plainModesOnlyBeep_data();
    void plainModesOnlyBeep();
    void changesSurviveSaveAndReopen();

private:
    // Builds an editor for the current m_noteID, so a test that wants another note must change the
    // id before it calls this.
    RichTextViewRepresentable *makeEditor(const QString &mode);

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<RecordingUserInteraction> m_interaction;
    RichTextViewRepresentable *m_editor = nullptr;
    // A second focus target in the window, which shows that commands work while the editor lacks
    // the focus and do not take it back.
    QLineEdit *m_field = nullptr;
    QUuid m_noteID;
    // Counts didChange notifications. Tests set it to zero after their setup, so that loading and
    // moving the caret do not count.
    int m_snapshots = 0;
    // Serves as the observer's identity, by which cleanup can remove the callback again.
    QObject m_receiver;
};

RichTextViewRepresentable *tst_EditorImageCommands::makeEditor(const QString &mode)
{
    RichTextViewRepresentable::Inputs inputs;
    inputs.noteID = m_noteID;
    inputs.editorMode = mode;
    return EditorWindowFixture::addEditor(*m_window, inputs);
}

// Order matters here: the note id must exist before makeEditor copies it into the inputs, and the
// observer comes last, after the editor is built and shown.
void tst_EditorImageCommands::init()
{
    AppStateTest::resetWorkspace();
    m_interaction = std::make_unique<RecordingUserInteraction>();
    m_window = EditorWindowFixture::window(Qt::Horizontal);
    m_noteID = QUuid::createUuid();
    m_editor = makeEditor(EditorModes::richText);
    m_field = new QLineEdit(m_window.get());
    m_window->layout()->addWidget(m_field);
    m_window->resize(900, 500);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_snapshots = 0;
    NotificationCenter::defaultCenter().addObserver(EditorSelectionSnapshotNotifications::didChange, &m_receiver,
                                                    [this](const Notification &) { ++m_snapshots; });
}

void tst_EditorImageCommands::cleanup()
{
    // The notification centre outlives each test. An observer left behind would count every
    // snapshot twice after the next init.
    NotificationCenter::defaultCenter().removeObservers(&m_receiver);
    m_window.reset();
    m_interaction.reset();
}

void tst_EditorImageCommands::commands_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<PictureSpec>("picture");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantMap>("userInfo");
    QTest::addColumn<PictureID>("pictureID");
    QTest::addColumn<Expected>("expected");

    using Mode = QuillNoteImageWrapMode;
    // The lock is left at its default here, while the next one passes false. The rows below show
    // that the default keeps the ratio: 400 by 300 set to width 200 becomes 200 by 150.
    const PictureSpec locked{QSize(400, 300), QSizeF(400, 300)};
    const PictureSpec unlocked{QSize(200, 100), QSizeF(200, 100), Mode::inlineWithText, {}, false};
    const QString size = EditorFormatNotifications::setImageSize;
    const QString wrap = EditorFormatNotifications::setImageWrapMode;
    const QString reset = EditorFormatNotifications::resetSelectedImageSize;
    const QString remove = EditorFormatNotifications::removeSelectedImage;
    const auto row = [](const char *tag, const QString &text, const PictureSpec &picture, int caret, const QString &name,
                        const QVariantMap &info, PictureID id, const Expected &expected) {
        // The values must be streamed in the order and with the types of the columns above.
        QTest::newRow(tag) << text << picture << caret << name << info << id << expected;
    };

    // With the ratio locked the width decides and the height of 10 is ignored: 200 * 300 / 400 =
    // 150. The caret at 2 is just behind the picture, which also counts as being at it.
    row("size, caret after the picture", "a#b", locked, 2, size, {{Key::imageWidth, 200.0}, {Key::imageHeight, 10.0}},
        PictureID::none, {"a#b", {200, 150}, Mode::inlineWithText, {}, "Image Size"});
    row("size with the picture's id", "a#b", locked, 1, size, {{Key::imageWidth, 200}}, PictureID::own,
        {"a#b", {200, 150}, Mode::inlineWithText, {}, "Image Size"});
    // Width 30 gives height 22.5 by the ratio, and only then does each side rise to its minimum of
    // 60 and 48. The result therefore no longer has the ratio of 4 to 3.
    row("size clamps after the ratio", "a#b", locked, 1, size, {{Key::imageWidth, 30.0}}, PictureID::none,
        {"a#b", {60, 48}, Mode::inlineWithText, {}, "Image Size"});
    // Without the lock the missing width stays at 200, and the height of 10 rises to the minimum
    // of 48.
    row("size, unlocked height only", "a#b", unlocked, 1, size, {{Key::imageHeight, 10.0}}, PictureID::none,
        {"a#b", {200, 48}, Mode::inlineWithText, {}, "Image Size"});
    row("size, another picture's id", "a#b", locked, 1, size, {{Key::imageWidth, 200.0}}, PictureID::other,
        {"a#b", {400, 300}, Mode::inlineWithText, {}, ""});
    // A string, an infinity and an int in place of a bool are each passed over, which leaves
    // nothing to change and nothing to undo.
    row("size, mistyped and non-finite values", "a#b", locked, 1, size,
        {{Key::imageWidth, QStringLiteral("wide")}, {Key::imageHeight, qInf()}, {Key::imageAspectLocked, 1}},
        PictureID::none, {"a#b", {400, 300}, Mode::inlineWithText, {}, ""});
    // The picture is at 3 and the caret at 1, so they do not touch and the command finds no
    // target.
    row("size, no picture at the caret", "abc#", locked, 1, size, {{Key::imageWidth, 200.0}}, PictureID::none,
        {"abc#", {400, 300}, Mode::inlineWithText, {}, ""});
    // Top and Bottom puts the picture in a paragraph of its own, adding a line break on each side.
    // The picture moves from position 3 to 4.
    row("top and bottom between words", "one#two", locked, 4, wrap, {{Key::imageWrapMode, QStringLiteral("Top and Bottom")}},
        PictureID::none, {"one\n#\ntwo", {400, 300}, Mode::topAndBottom, {}, "Image Placement"});
    row("top and bottom at the end", "one#", locked, 3, wrap, {{Key::imageWrapMode, QStringLiteral("Top and Bottom")}},
        PictureID::none, {"one\n#\n", {400, 300}, Mode::topAndBottom, {}, "Image Placement"});
    row("floating to inline clears the offset", "a#b",
        PictureSpec{QSize(400, 300), QSizeF(400, 300), Mode::behindText, QPointF(30, 40)}, 1, wrap,
        {{Key::imageWrapMode, QStringLiteral("In Line with Text")}}, PictureID::none,
        {"a#b", {400, 300}, Mode::inlineWithText, {}, "Image Placement"});
    row("floating to floating keeps the offset", "a#b",
        PictureSpec{QSize(400, 300), QSizeF(400, 300), Mode::behindText, QPointF(30, 40)}, 1, wrap,
        {{Key::imageWrapMode, QStringLiteral("In Front of Text")}}, PictureID::none,
        {"a#b", {400, 300}, Mode::inFrontOfText, {30, 40}, "Image Placement"});
    row("wrap mode in the wrong case", "a#b", locked, 1, wrap, {{Key::imageWrapMode, QStringLiteral("behind text")}},
        PictureID::none, {"a#b", {400, 300}, Mode::inlineWithText, {}, ""});
    // The natural width of 1000 is cut to the widest allowed, 440, and the height follows: 500 *
    // 440 / 1000 = 220.
    row("reset a wide picture", "a#b", PictureSpec{QSize(1000, 500), QSizeF(100, 50)}, 1, reset, {}, PictureID::none,
        {"a#b", {440, 220}, Mode::inlineWithText, {}, "Reset Image Size"});
    // 301 * 440 / 441 is about 300.3, and the expected height is the whole number 300.
    row("reset just over the widest", "a#b", PictureSpec{QSize(441, 301), QSizeF(100, 50)}, 1, reset, {},
        PictureID::none, {"a#b", {440, 300}, Mode::inlineWithText, {}, "Reset Image Size"});
    row("reset without a natural size", "a#b", PictureSpec{QSize(), QSizeF(100, 50)}, 1, reset, {}, PictureID::none,
        {"a#b", {320, 180}, Mode::inlineWithText, {}, "Reset Image Size"});
    // Without an id, removal works like Backspace: it takes the picture before the caret. The next
    // row has the caret in front of the picture and nothing happens.
    row("remove, caret after", "a#b", locked, 2, remove, {}, PictureID::none, {"ab", {}, {}, {}, "Delete Image"});
    // The empty braces for the mode give the enumerator with value zero, not the member's default.
    // This row compares that value, so it relies on the inline mode being zero.
    row("remove, caret before", "a#b", locked, 1, remove, {}, PictureID::none, {"a#b", {400, 300}, {}, {}, ""});
    row("remove, another picture's id", "a#b", locked, 2, remove, {}, PictureID::other,
        {"a#b", {400, 300}, {}, {}, ""});
}

// Runs one row: load the text, move the focus away, post the command, compare the outcome, and
// undo if a change was expected. The undo is compared with the row's input values, not with the
// attachment object, which a command could have altered in place.
void tst_EditorImageCommands::commands()
{
    QFETCH(QString, text);
    QFETCH(PictureSpec, picture);
    QFETCH(int, caret);
    QFETCH(QString, name);
    QFETCH(QVariantMap, userInfo);
    QFETCH(PictureID, pictureID);
    QFETCH(Expected, expected);
    QuillsteadTextView *view = m_editor->textView();
    const auto attachment = makePicture(picture);
    load(view, text, {attachment});
    QTextCursor cursor(view->document());
    cursor.setPosition(caret);
    view->setTextCursor(cursor);
    m_field->setFocus();
    QTRY_VERIFY(m_field->hasFocus());
    m_snapshots = 0;

    userInfo.insert(Key::targetNoteID, m_noteID);
    if (pictureID != PictureID::none)
        userInfo.insert(Key::imageAttachmentID, pictureID == PictureID::own ? attachment->attachmentID() : QUuid::createUuid());
    NotificationCenter::defaultCenter().post(name, nullptr, userInfo);

    QCOMPARE(NoteImageFixture::text(view), expected.text);
    // Looks in the expected text, since line breaks added by the command shift the picture.
    const int at = expected.text.indexOf(u'#');
    if (at >= 0) {
        const auto now = pictureAt(view, at);
        QCOMPARE(now->renderedSize(), expected.rendered);
        QCOMPARE(now->wrapMode(), expected.mode);
        QCOMPARE(now->floatingOffset(), expected.offset);
        QCOMPARE(now->attachmentID(), attachment->attachmentID());
    }
    // A command that changes something must record exactly one step, and one that changes nothing
    // must record none, or the user would meet an undo without effect.
    QCOMPARE(view->undoStack()->count(), expected.undoName.isEmpty() ? 0 : 1);
    if (!expected.undoName.isEmpty()) {
        QCOMPARE(view->undoStack()->undoText(), expected.undoName);
        // One undo brings everything back, the picture's fields with the text.
        view->undo();
        QCOMPARE(NoteImageFixture::text(view), text);
        const auto before = pictureAt(view, text.indexOf(u'#'));
        QCOMPARE(before->renderedSize(), picture.rendered);
        QCOMPARE(before->wrapMode(), picture.mode);
        QCOMPARE(before->floatingOffset(), picture.offset);
    }
    // The snapshot comes even when nothing changed, and the focus stays put.
    QCOMPARE(m_snapshots >= 1, true);
    QVERIFY(m_field->hasFocus());
    QCOMPARE(m_interaction->beeps, 0);
}

void tst_EditorImageCommands::replacementKeepsIdAndTakesTheNewBytes()
{
    QuillsteadTextView *view = m_editor->textView();
    const struct {
        bool locked;
        // Unlocked, the frame stays at 200 by 100 and the square image is fitted into it. Locked,
        // the size is worked out anew from the 800 by 800 image, limited to a width of 440, giving
        // 440 by 440.
        QSizeF rendered;
    } cases[] = {{false, QSizeF(200, 100)}, {true, QSizeF(440, 440)}};
    for (const auto &c : cases) {
        PictureSpec spec{QSize(200, 100), QSizeF(200, 100), QuillNoteImageWrapMode::behindText, QPointF(7, 8), c.locked};
        const auto attachment = makePicture(spec);
        load(view, QStringLiteral("a#b"), {attachment});
        QTextCursor cursor(view->document());
        cursor.setPosition(1);
        view->setTextCursor(cursor);
        const QByteArray square = pngBytes(800, 800, Qt::red);
        const auto post = [&](const QVariant &data) {
            NotificationCenter::defaultCenter().post(EditorFormatNotifications::replaceSelectedImage, nullptr,
                                                     {{Key::targetNoteID, m_noteID}, {Key::replacementImageData, data}});
        };
        // Bytes that do not decode and a value of the wrong type must both leave the picture and
        // the undo stack alone.
        post(QByteArray("not an image"));
        post(QStringLiteral("a string"));
        // Undo does not lower the count of a QUndoStack, so in the second round this also relies
        // on load leaving the stack empty.
        QCOMPARE(view->undoStack()->count(), 0);
        post(square);
        const auto now = pictureAt(view, 1);
        QCOMPARE(now->imageData(), square);
        QCOMPARE(now->originalSize(), QSizeF(800, 800));
        QCOMPARE(now->renderedSize(), c.rendered);
        QCOMPARE(now->attachmentID(), attachment->attachmentID());
        QCOMPARE(now->wrapMode(), QuillNoteImageWrapMode::behindText);
        QCOMPARE(now->floatingOffset(), QPointF(7, 8));
        // The file wrapper and the decoded image are separate views of the picture, so each must
        // follow the new bytes, or saving or painting would still use the old ones.
        QCOMPARE(now->fileWrapper()->contents, square);
        QCOMPARE(now->displayImage().pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(view->undoStack()->undoText(), QStringLiteral("Replace Image"));
        view->undo();
        QCOMPARE(pictureAt(view, 1)->imageData(), attachment->imageData());
    }
}

void tst_EditorImageCommands::removedPictureComesBackWhole()
{
    QuillsteadTextView *view = m_editor->textView();
    const auto attachment = makePicture({QSize(400, 200), QSizeF(150, 90), QuillNoteImageWrapMode::topAndBottom});
    load(view, QStringLiteral("a#b"), {attachment});
    QTextCursor cursor(view->document());
    cursor.setPosition(1);
    // Selects the picture itself, from 1 to 2. After removal the selection must collapse to a
    // caret at 1.
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    NotificationCenter::defaultCenter().post(EditorFormatNotifications::removeSelectedImage, nullptr,
                                             {{Key::targetNoteID, m_noteID}, {Key::imageAttachmentID, attachment->attachmentID()}});
    QCOMPARE(NoteImageFixture::text(view), QStringLiteral("ab"));
    QVERIFY(!view->textCursor().hasSelection());
    QCOMPARE(view->textCursor().position(), 1);
    view->undo();
    // Compares identity: undo brings back the same attachment object, not a copy of it. The
    // rendered size of 150 by 90 differs from the natural ratio, so a recomputed size would show.
    QCOMPARE(pictureAt(view, 1), attachment);
    QCOMPARE(pictureAt(view, 1)->renderedSize(), QSizeF(150, 90));
}

void tst_EditorImageCommands::plainModesOnlyBeep_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("name");
    for (const QString &mode : {EditorModes::plainText, EditorModes::markdown}) {
        // Two modes with five commands each give ten rows, tagged with the mode and the last part
        // of the command's name.
        for (const QString &name : {EditorFormatNotifications::setImageSize, EditorFormatNotifications::setImageWrapMode,
                                    EditorFormatNotifications::resetSelectedImageSize,
                                    EditorFormatNotifications::replaceSelectedImage,
                                    EditorFormatNotifications::removeSelectedImage})
            QTest::addRow("%s %s", qPrintable(mode), qPrintable(name.section(u'.', -1))) << mode << name;
    }
}

void tst_EditorImageCommands::plainModesOnlyBeep()
{
    QFETCH(QString, mode);
    QFETCH(QString, name);
    // The rich text editor from init is still in the window under the old id. With a new id the
    // message reaches the plain editor alone, and the single beep below is its own.
    m_noteID = QUuid::createUuid();
    RichTextViewRepresentable *plain = makeEditor(mode);
    load(plain->textView(), QStringLiteral("a#b"), {makePicture({})});
    m_snapshots = 0;
    // Sends values for all the commands at once, so a refusal cannot come from a missing value.
    NotificationCenter::defaultCenter().post(name, nullptr,
                                             {{Key::targetNoteID, m_noteID},
                                              {Key::imageWidth, 300.0},
                                              {Key::imageWrapMode, QStringLiteral("Behind Text")},
                                              {Key::replacementImageData, pngBytes(10, 10)}});
    QCOMPARE(m_interaction->beeps, 1);
    QCOMPARE(m_snapshots, 0);
    QCOMPARE(plain->textView()->undoStack()->count(), 0);
    QCOMPARE(pictureAt(plain->textView(), 1)->renderedSize(), QSizeF(200, 100));
}

// A picture resized and one moved with the mouse and one set to Top and
// Bottom reach the store through the editor pane's autosave, and a new store
// on the same files shows them again.
void tst_EditorImageCommands::changesSurviveSaveAndReopen()
{
    using namespace AppStateTest;
    // Closes the window from init, because this test builds its own panes. The editor and field
    // pointers must not be used from here on.
    m_window.reset();
    // The settings are written before a pane exists, and the short delay keeps the wait for
    // autosave brief.
    UserDefaults::standard().setBool(QStringLiteral("settings.general.autosaveEnabled"), true);
    UserDefaults::standard().setDouble(QStringLiteral("settings.general.autoSaveSeconds"), 0.3);
    UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), EditorModes::richText);
    // Drags of whole points move the pictures by whole points.
    UserDefaults::standard().setDouble(QStringLiteral("settings.appearance.editor.displayZoom"), 1.0);

    QuillsteadTextView source;
    const auto resized = makePicture({QSize(400, 200), QSizeF(200, 100)});
    const auto floating = makePicture({QSize(400, 200), QSizeF(120, 60), QuillNoteImageWrapMode::inFrontOfText, QPointF(40, 10)});
    const auto wrapped = makePicture({QSize(300, 300), QSizeF(90, 90)});
    // The pictures stand at 4, 15 and 25. The positions used further down all follow from this
    // string.
    load(&source, QStringLiteral("one #two\nthree #four five#six"), {resized, floating, wrapped});
    FolderRecord inbox = folder(QStringLiteral("Inbox"));
    NoteRecord record = note(QStringLiteral("Pictures"), inbox.id);
    record.richContentPayload = AttachmentManager::archivePayload(*source.document());
    const QuillProjectRecord project = makeProject(QStringLiteral("Album"), NotebookSnapshot{{inbox}, {record}, std::nullopt});

    // The returned pane keeps a pointer to the state, so callers declare the state first and the
    // pane is destroyed before it.
    const auto openPane = [&](AppState &state) {
        state.openProject(project.id, false);
        state.selectNote(record.id);
        auto pane = std::make_unique<EditorPaneView>(&state);
        pane->resize(1000, 700);
        pane->show();
        pane->activateWindow();
        return pane;
    };
    {
        AppState state;
        const std::unique_ptr<EditorPaneView> pane = openPane(state);
        QVERIFY(QTest::qWaitForWindowActive(pane.get()));
        QuillsteadTextView *view = pane->editor()->textView();
        QCOMPARE(NoteImageFixture::text(view), QStringLiteral("one #two\nthree #four five#six"));

        const QRectF frame = *view->objectLayout().cellFrame(4);
        // Grabs the picture near its bottom right corner and pulls 100 to the right. The width
        // goes from 200 to 300, and the ratio takes the height from 100 to 150.
        drag(view, QPointF(frame.right() - 12, frame.bottom() - 12), QPointF(100, 0));
        // Read after the first drag, since a taller picture in the first line can push the second
        // line down. The offset then goes from (40, 10) to (70, 30).
        const FloatingAttachmentLayout moving = view->objectLayout().floatingAttachmentLayouts().first();
        drag(view, moving.frame.center(), QPointF(30, 20));
        QTextCursor caret(view->document());
        // Directly before the third picture. The line break added in front of it moves that
        // picture to 26.
        caret.setPosition(25);
        view->setTextCursor(caret);
        NotificationCenter::defaultCenter().post(EditorFormatNotifications::setImageWrapMode, nullptr,
                                                 {{Key::targetNoteID, record.id},
                                                  {Key::imageWrapMode, QStringLiteral("Top and Bottom")}});
        QCOMPARE(NoteImageFixture::text(view), QStringLiteral("one #two\nthree #four five\n#\nsix"));
        // Waits for autosave to clear the dirty flag before the pane and state are destroyed, so
        // the store is read only after the save.
        QTRY_VERIFY_WITH_TIMEOUT(!pane->draftController()->draft().isDirty, 10000);
    }

    // Takes the base class so that it serves both a bare QTextEdit and the pane's view. A failed
    // comparison returns from the lambda only; the test is marked as failed but runs on.
    const auto check = [&](const QTextEdit *view) {
        QCOMPARE(NoteImageFixture::text(view), QStringLiteral("one #two\nthree #four five\n#\nsix"));
        QCOMPARE(pictureAt(view, 4)->renderedSize(), QSizeF(300, 150));
        QCOMPARE(pictureAt(view, 4)->attachmentID(), resized->attachmentID());
        QCOMPARE(pictureAt(view, 15)->floatingOffset(), QPointF(70, 30));
        QCOMPARE(pictureAt(view, 15)->wrapMode(), QuillNoteImageWrapMode::inFrontOfText);
        QCOMPARE(pictureAt(view, 26)->wrapMode(), QuillNoteImageWrapMode::topAndBottom);
        QCOMPARE(pictureAt(view, 26)->imageData(), wrapped->imageData());
    };
    // What the store holds, read through a new store on the same files.
    std::optional<NoteRecord> stored;
    for (const NoteRecord &n : loadNotebook(project).notes)
        if (n.id == record.id)
            stored = n;
    QVERIFY(stored && stored->richContentPayload);
    // QTextEdit does not take ownership in setDocument. The document is declared before the view,
    // so it is destroyed after it.
    const std::unique_ptr<QTextDocument> reread = AttachmentManager::attributedString(stored->richContentPayload);
    QTextEdit rereadView;
    rereadView.setDocument(reread.get());
    check(&rereadView);

    // A new workspace store and editor, as after a restart, show the same pictures.
    AppState state;
    const std::unique_ptr<EditorPaneView> pane = openPane(state);
    // Being exposed is enough here, as this pane is only read and rendered and gets no mouse
    // input.
    QVERIFY(QTest::qWaitForWindowExposed(pane.get()));
    check(pane->editor()->textView());
    // The stored size must also reach the layout. At a zoom of 1 the frame equals the rendered
    // size.
    QCOMPARE(pane->editor()->textView()->objectLayout().cellFrame(4)->size(), QSizeF(300, 150));
    QVERIFY(QFile::exists(renderToPng(pane.get(), QStringLiteral("reopened-note-pictures"))));
}

QUILLSTEAD_TEST_MAIN(tst_EditorImageCommands)
#include "tst_EditorImageCommands.moc"
