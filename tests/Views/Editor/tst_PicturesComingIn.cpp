#include "State/AppStateTestSupport.h"
#include "support/HostilePictures.h"
#include "support/MarkedText.h"
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TurnGaps.h"

#include "Models/Records/QuillNoteImageAttachment.h"
#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Images/PictureIntake.h"
#include "Views/Editor/Pane/EditorDraftController.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Window/Inspector/Formatting/InspectorImageCards.h"
#include "Views/Window/Inspector/InspectorCards.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTextBlock>

namespace {

enum class Way { htmlPaste, rtfPaste, pageWithPicture, pictureAlone, typedAfterLanding, drop, dataDrop, insertImage, replaceImage };
enum class Picture { control, largePhoto, largePng, largeTiff, smoothSky, plainScreen, hiddenCost, overBudget, twelveBit };

const char *wayName(Way way)
{
    switch (way) {
    case Way::htmlPaste: return "HTML paste";
    case Way::rtfPaste: return "RTF paste";
    case Way::pageWithPicture: return "picture copied from a page";
    case Way::pictureAlone: return "picture alone pasted";
    case Way::typedAfterLanding: return "picture alone pasted, typed after once in";
    case Way::drop: return "file dropped";
    case Way::dataDrop: return "picture data dropped";
    case Way::insertImage: return "Insert Image";
    case Way::replaceImage: return "Replace Image";
    }
    return "";
}

const char *pictureName(Picture picture)
{
    switch (picture) {
    case Picture::control: return "small photo";
    case Picture::largePhoto: return "48 MP photo";
    case Picture::largePng: return "48 MP PNG photo";
    case Picture::largeTiff: return "48 MP TIFF photo";
    case Picture::smoothSky: return "progressive photo of a smooth sky";
    case Picture::plainScreen: return "screenshot of a plain 8K screen";
    case Picture::hiddenCost: return "JPEG of many scans behind a stray byte";
    case Picture::overBudget: return "PNG past the pixel budget";
    case Picture::twelveBit: return "JPEG of 12 bits a sample";
    }
    return "";
}

const QByteArray &bytesOf(Picture picture)
{
    static const QByteArray control = HostilePictures::make(HostilePictures::Kind::ControlPhoto, 7);
    // A 48-megapixel photo as a phone takes it, a JPEG of some 3 MB, which
    // fits a page or RTF a note takes.
    static const QByteArray large = TestImages::sweptPhotoJPEG(QSize(8000, 6000));
    // Pictures within the budget whose files compress so well (some 150 KB
    // for 12 megapixels, 110 KB for 33) that a bound growing with the file's
    // size refused them.
    static const QByteArray sky = HostilePictures::smoothSkyJpeg(QSize(4000, 3000), 7);
    static const QByteArray screen = HostilePictures::plainScreenPng(QSize(7680, 4320), 7);
    // Two hundred scans of 7,000 x 7,000 with a stray byte before a marker:
    // seconds to decode, or refused for its scans, found as the JPEG library
    // finds them.
    static const QByteArray hidden = HostilePictures::manyScanJpeg(QSize(7000, 7000), 200, 1, 7);
    static const QByteArray over = HostilePictures::inflatingPng(QSize(8000, 7000), 8, 7);
    // Read by no JPEG library of 8 bits a sample, as the one installed is.
    static const QByteArray twelveBit = TestImages::twelveBitJPEG();
    switch (picture) {
    case Picture::control: return control;
    case Picture::largePhoto: return large;
    case Picture::largePng: {
        // Some 70 MB, and 144 MB: made once, on first use.
        static const QByteArray png = HostilePictures::photoPng(QSize(8000, 6000), 7);
        return png;
    }
    case Picture::largeTiff: {
        static const QByteArray tiff = HostilePictures::photoTiff(QSize(8000, 6000), 7);
        return tiff;
    }
    case Picture::smoothSky: return sky;
    case Picture::plainScreen: return screen;
    case Picture::hiddenCost: return hidden;
    case Picture::overBudget: return over;
    case Picture::twelveBit: return twelveBit;
    }
    return control;
}

void putOnClipboard(QMimeData *mime)
{
    QGuiApplication::clipboard()->setMimeData(mime);
}

std::shared_ptr<QuillNoteImageAttachment> imageAt(const QTextEdit *view, int index)
{
    QTextCursor cursor(view->document());
    cursor.setPosition(index);
    cursor.setPosition(index + 1, QTextCursor::KeepAnchor);
    return std::dynamic_pointer_cast<QuillNoteImageAttachment>(TextAttachment::fromFormat(cursor.charFormat()));
}

} // namespace

Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Picture)

class PicturesComingInTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<RecordingUserInteraction> m_interaction;
    // A rich note of its own project shown in the editor pane, so what comes
    // in is autosaved as it is in the window.
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<EditorPaneView> m_window;
    std::unique_ptr<InspectorImageCards> m_cards;
    QTemporaryDir m_files;
    // Whether a decoder takes the picture that hides its cost, found once.
    bool m_hiddenCostKept = false;
    // The longest turn of the event loop with the small photo, by way in.
    QHash<int, qint64> m_controlTurns;

    QuillsteadTextView *view() const { return m_window->editor()->textView(); }

    static const char *suffixOf(Picture picture)
    {
        return picture == Picture::largeTiff ? ".tif" : picture == Picture::largePng ? ".png" : ".jpg";
    }

    QString fileOf(Picture picture)
    {
        const QString path = m_files.filePath(QString::fromLatin1(pictureName(picture)) + QLatin1String(suffixOf(picture)));
        if (!QFileInfo::exists(path)) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(bytesOf(picture));
        }
        return path;
    }

    static QString mimeTypeOf(Picture picture)
    {
        return picture == Picture::largeTiff ? QStringLiteral("image/tiff") : QStringLiteral("image/png");
    }

    // Brings the picture in the way given, from the caret of "one |two".
    void bringIn(Way way, Picture picture)
    {
        const QByteArray &bytes = bytesOf(picture);
        // Pages and RTF hold the photos alone.
        const QString base64 = way == Way::htmlPaste ? QString::fromLatin1(bytes.toBase64()) : QString();
        auto *mime = new QMimeData;
        switch (way) {
        case Way::htmlPaste:
            mime->setHtml(QStringLiteral("<img src=\"data:image/jpeg;base64,%1\">").arg(base64));
            break;
        case Way::rtfPaste:
            mime->setData(QStringLiteral("text/rtf"),
                          "{\\rtf1\\ansi {\\pict\\jpegblip\\picw100\\pich100 " + bytes.toHex() + "}}");
            break;
        case Way::pageWithPicture:
            // As a browser's Copy Image puts it: the picture, and the page's
            // markup naming it where it was fetched from.
            mime->setData(mimeTypeOf(picture), bytes);
            mime->setHtml(QStringLiteral("<meta charset=\"utf-8\"><img src=\"https://example.com/photo\">"));
            break;
        case Way::pictureAlone:
            mime->setData(mimeTypeOf(picture), bytes);
            break;
        case Way::typedAfterLanding:
            // Typed only once the picture is in, and selected: the keys
            // go after it, never over it.
            mime->setData(mimeTypeOf(picture), bytes);
            putOnClipboard(mime);
            QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
            QTRY_VERIFY_WITH_TIMEOUT(imageAt(view(), 4) || !m_interaction->alerts.isEmpty(), 120000);
            return;
        case Way::drop:
        case Way::dataDrop: {
            // A file, or the picture's own bytes as a program drags them.
            if (way == Way::drop)
                mime->setUrls({QUrl::fromLocalFile(fileOf(picture))});
            else
                mime->setData(mimeTypeOf(picture), bytes);
            const QPoint at = view()->viewportCursorRect().center(); // as drawn, the pane's zoom included
            QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view()->viewport(), &enter);
            QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view()->viewport(), &drop);
            delete mime;
            return;
        }
        case Way::insertImage:
            m_interaction->openAnswer = {fileOf(picture)};
            NotificationCenter::defaultCenter().post(AppCommandEvents::insertImage);
            delete mime;
            return;
        case Way::replaceImage:
            // The inspector's card of the picture selected.
            m_cards = std::make_unique<InspectorImageCards>(nullptr);
            m_cards->styleCard()->setParent(m_window.get());
            m_cards->layoutCard()->setParent(m_window.get());
            m_cards->update(SelectedImageInfo::of(*imageAt(view(), 4)));
            m_interaction->openAnswer = {fileOf(picture)};
            m_cards->replaceSelectedImage();
            delete mime;
            return;
        }
        putOnClipboard(mime);
        QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
    }

private slots:
    void initTestCase()
    {
        TestEnvironment::instance().resetDefaults();
        const Result<QByteArray, PictureIntake::Refusal> hidden = PictureIntake::keptBytes(bytesOf(Picture::hiddenCost));
        m_hiddenCostKept = bool(hidden);
        QVERIFY(hidden || hidden.error() == PictureIntake::Refusal::TooCostly);
        // Made, and written as files, before any is measured: writing the
        // 144 MB one is the test's own work, not the window's.
        for (Picture picture : {Picture::control, Picture::largePhoto, Picture::largePng, Picture::largeTiff,
                                Picture::smoothSky, Picture::plainScreen, Picture::hiddenCost, Picture::overBudget,
                                Picture::twelveBit}) {
            QVERIFY(!bytesOf(picture).isEmpty());
            QVERIFY(QFileInfo(fileOf(picture)).size() == bytesOf(picture).size());
        }
    }

    void init()
    {
        UserDefaults &defaults = AppStateTest::resetWorkspace();
        defaults.setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
        defaults.setBool(QStringLiteral("settings.general.autosaveEnabled"), true);
        defaults.setDouble(QStringLiteral("settings.general.autoSaveSeconds"), 0.3);
        m_interaction = std::make_unique<RecordingUserInteraction>();
        const FolderRecord inbox = AppStateTest::folder(QStringLiteral("Inbox"));
        NoteRecord note = AppStateTest::note(QStringLiteral("Pictures"), inbox.id);
        note.body.clear();
        const QuillProjectRecord project =
            AppStateTest::makeProject(QStringLiteral("Pictures"), NotebookSnapshot{{inbox}, {note}, std::nullopt});
        m_state = std::make_unique<AppState>();
        m_state->openProject(project.id, false);
        m_state->selectNote(note.id);
        m_window = std::make_unique<EditorPaneView>(m_state.get());
        m_window->resize(700, 500);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTRY_VERIFY(m_window->editor());
        view()->setFocus();
        QTRY_VERIFY(view()->hasFocus());
        MarkedText::set(view(), QStringLiteral("one |two"));
    }

    void cleanup()
    {
        // What is still being read is let go with the window.
        m_cards.reset();
        m_window.reset();
        m_state.reset();
        QTRY_COMPARE_WITH_TIMEOUT(DetachedWork::running(), 0, 120000);
        QCoreApplication::processEvents();
        m_interaction.reset();
    }

    void aPictureComesInWhileTheWindowAnswers_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<Picture>("picture");
        for (Way way : {Way::htmlPaste, Way::rtfPaste, Way::pageWithPicture, Way::pictureAlone, Way::typedAfterLanding,
                        Way::drop, Way::dataDrop, Way::insertImage, Way::replaceImage}) {
            // The small photo first: the others are measured against it.
            for (Picture picture : {Picture::control, Picture::largePhoto, Picture::smoothSky, Picture::plainScreen,
                                    Picture::hiddenCost, Picture::overBudget, Picture::twelveBit})
                QTest::addRow("%s, %s", wayName(way), pictureName(picture)) << way << picture;
            // Photos of tens of megabytes, too large for a page or RTF to hold.
            if (way == Way::pageWithPicture || way == Way::pictureAlone || way == Way::drop || way == Way::insertImage) {
                for (Picture picture : {Picture::largePng, Picture::largeTiff})
                    QTest::addRow("%s, %s", wayName(way), pictureName(picture)) << way << picture;
            }
        }
    }

    // Every way a picture comes into a note reads and checks it beside the
    // main thread: the window's longest turn stays near the small photo's
    // (decoding a large or costly picture here held it for seconds); the
    // picture lands where the caret was, what was typed meanwhile after it;
    // a picture refused is told once, and what was typed stays.
    void aPictureComesInWhileTheWindowAnswers()
    {
        QFETCH(Way, way);
        QFETCH(Picture, picture);
        const bool replacing = way == Way::replaceImage;
        if (replacing) {
            view()->insertImageAttachment(HostilePictures::make(HostilePictures::Kind::ControlPhoto, 8));
            QVERIFY(imageAt(view(), 4));
        }
        const TurnGaps gaps(0);
        bringIn(way, picture);
        // Typing goes on; a selected picture would be typed over.
        if (!replacing)
            QTest::keyClicks(view(), QStringLiteral("and "));
        const bool kept = picture != Picture::overBudget && picture != Picture::twelveBit
            && (picture != Picture::hiddenCost || m_hiddenCostKept);
        // A PNG as it came; a TIFF as the PNG it is kept as.
        const auto landed = [&] {
            const std::shared_ptr<QuillNoteImageAttachment> image = imageAt(view(), 4);
            return image
                && (picture == Picture::largeTiff ? image->imageData().startsWith("\x89PNG")
                                                  : image->imageData() == bytesOf(picture));
        };
        QTRY_VERIFY_WITH_TIMEOUT(kept ? landed() : !m_interaction->alerts.isEmpty(), 120000);
        // Then the autosave writes the note, the picture in it.
        EditorDraftController *draft = m_window->draftController();
        QTRY_VERIFY_WITH_TIMEOUT(!draft->draftWithoutPendingText().isDirty && !m_state->storeWritesUnderWay(), 120000);
        const bool photoOfMegabytes = picture == Picture::largePng || picture == Picture::largeTiff;
        if (photoOfMegabytes)
            QVERIFY(m_state->findNote(*m_state->selectedNoteID())->richContentPayload.value_or(QByteArray()).size()
                    > 32 * 1024 * 1024);
        const qint64 longest = gaps.longest();
        qInfo("longest turn of the event loop: %lld ms", longest);

        // Pasted rich text holds the picture alone; a picture inserted is followed by a line break.
        const bool inText = way == Way::htmlPaste || way == Way::rtfPaste;
        const QString expected = replacing ? QStringLiteral("one \uFFFC\ntwo")
            : !kept                        ? QStringLiteral("one and |two")
            : inText                       ? QStringLiteral("one \uFFFCand |two")
                                           : QStringLiteral("one \uFFFC\nand |two");
        if (!replacing)
            QCOMPARE(MarkedText::get(view()), expected);
        else
            QCOMPARE(view()->toPlainText(), expected);
        // Nothing more is told once what was read is in.
        QCoreApplication::processEvents();
        QCOMPARE(m_interaction->alerts.size(), kept ? 0 : 1);
        if (!kept) {
            const QString title = way == Way::insertImage ? QStringLiteral("Unable to Insert Image")
                : replacing                                ? QStringLiteral("Unable to Replace Image")
                                                           : PictureIntake::alertTitle;
            QCOMPARE(m_interaction->alerts.first().title, title);
            // Told why, not as a format unread.
            if (picture == Picture::twelveBit)
                QVERIFY2(m_interaction->alerts.first().message.contains(QStringLiteral("8-bit JPEG only")),
                         qPrintable(m_interaction->alerts.first().message));
        }

        if (picture == Picture::control) {
            m_controlTurns.insert(int(way), longest);
            return;
        }
        QVERIFY(m_controlTurns.contains(int(way)));
        // Room for a loaded machine: held on the main thread, a decode took seconds.
        const qint64 bound = 1000 + 3 * m_controlTurns.value(int(way));
        QVERIFY2(longest <= bound, qPrintable(QStringLiteral("%1 ms, the small photo's %2 ms")
                                                  .arg(longest)
                                                  .arg(m_controlTurns.value(int(way)))));
    }

    // A picture of a format a note does not read (WebP, as browsers copy
    // pictures) is told once, pasted or dropped; nothing goes in.
    void aPictureOfAFormatNotReadIsToldOnce_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("pasted") << false;
        QTest::newRow("dropped") << true;
    }
    void aPictureOfAFormatNotReadIsToldOnce()
    {
        QFETCH(bool, dropped);
        auto *mime = new QMimeData;
        mime->setData(QStringLiteral("image/webp"), QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16));
        if (dropped) {
            const QPoint at = view()->viewportCursorRect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view()->viewport(), &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view()->viewport(), &drop);
            delete mime;
        } else {
            putOnClipboard(mime);
            QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_interaction->alerts.size(), 1, 30000);
        QCOMPARE(m_interaction->alerts.first().title, PictureIntake::alertTitle);
        QCOMPARE(m_interaction->alerts.first().message, PictureIntake::LeftOut::of(PictureIntake::Refusal::NotAPicture).message());
        QCOMPARE(MarkedText::get(view()), QStringLiteral("one |two"));
        QTRY_COMPARE_WITH_TIMEOUT(DetachedWork::running(), 0, 30000);
        QCoreApplication::processEvents();
        QCOMPARE(m_interaction->alerts.size(), 1);
    }

    // Where a picture being read goes, a screen reader finds it named, busy
    // and placed where the mark is drawn, among the note text's children;
    // once the picture is in, the mark is gone.
    void theMarkOfAPictureBeingReadHasAName()
    {
        QAccessibleInterface *text = QAccessible::queryAccessibleInterface(view());
        QVERIFY(text);
        const int children = text->childCount();
        bringIn(Way::pictureAlone, Picture::largePhoto);
        // Held as the paste is asked for; it goes only once the picture is read.
        QCOMPARE(text->childCount(), children + 1);
        QAccessibleInterface *mark = text->child(children);
        QVERIFY(mark && mark->isValid());
        QCOMPARE(mark->text(QAccessible::Name), QStringLiteral("Picture being read"));
        QCOMPARE(mark->role(), QAccessible::Graphic);
        QVERIFY(mark->state().busy);
        QCOMPARE(text->indexOfChild(mark), children);
        QCOMPARE(mark->parent(), text);
        const QRect onScreen(view()->viewport()->mapToGlobal(QPoint()), view()->viewport()->size());
        QVERIFY2(onScreen.contains(mark->rect()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                 .arg(mark->rect().x())
                                                                 .arg(mark->rect().y())
                                                                 .arg(mark->rect().width())
                                                                 .arg(mark->rect().height())));
        QTRY_VERIFY_WITH_TIMEOUT(imageAt(view(), 4), 120000);
        QCOMPARE(text->childCount(), children);
    }
};

QUILLSTEAD_TEST_MAIN(PicturesComingInTest)
#include "tst_PicturesComingIn.moc"
