#include "support/EditorWindowFixture.h"
#include "support/MarkedText.h"
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"
#include "support/TurnGaps.h"
#include "support/XSelectionOwner.h"

#include "Models/Records/QuillNoteImageAttachment.h"
#include "Platform/SelectionHandOver.h"
#include "Utilities/Process/DetachedWork.h"
#include "Utilities/RichText/PasteboardHandOver.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"

#include <QApplication>
#include <QBuffer>
#include <QTimer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// Pastes and drops from another program, on an X server of the test's own:
// the data is handed over beside the window, from the program that offered
// it alone, and a hand-over that fails says why.
namespace {

// A noisy photo-like PNG of some megabytes: seconds to hand over in the
// owner's paced increments.
const QByteArray &photoPng()
{
    static const QByteArray png = [] {
        QImage image(1400, 1000, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < image.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] = random.generate() | 0xff000000u;
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG", 0);
        return bytes;
    }();
    return png;
}

// Increments of 128 KB, 80 ms apart: the photo takes over two seconds to hand over.
constexpr XSelectionOwner::Pace slowly{128 * 1024, std::chrono::milliseconds(80)};

std::shared_ptr<QuillNoteImageAttachment> imageAt(const QTextEdit *view, int index)
{
    QTextCursor cursor(view->document());
    cursor.setPosition(index);
    cursor.setPosition(index + 1, QTextCursor::KeepAnchor);
    return std::dynamic_pointer_cast<QuillNoteImageAttachment>(TextAttachment::fromFormat(cursor.charFormat()));
}

} // namespace

class HandOverFromOtherProgramsTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<RecordingUserInteraction> m_interaction;
    RichTextViewRepresentable *m_editor = nullptr;

    QuillsteadTextView *view() const { return m_editor->textView(); }
    static QByteArray display() { return qgetenv("DISPLAY"); }

    // Whether a paste still waits for another program to hand it over.
    bool handingOver() const
    {
        const QList<QuillsteadTextView::PendingMark> marks = view()->pendingMarksOnScreen();
        return std::any_of(marks.cbegin(), marks.cend(), [](const QuillsteadTextView::PendingMark &mark) {
            return mark.awaited == PendingInsertions::Awaited::handOver;
        });
    }

    bool pictureLanded(const QByteArray &bytes) const
    {
        const std::shared_ptr<QuillNoteImageAttachment> image = imageAt(view(), 4);
        return image && image->imageData() == bytes;
    }

private slots:
    void init()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        TestEnvironment::instance().resetDefaults();
        m_interaction = std::make_unique<RecordingUserInteraction>();
        m_window = EditorWindowFixture::window(Qt::Horizontal);
        RichTextViewRepresentable::Inputs inputs;
        inputs.noteID = QUuid::createUuid();
        m_editor = EditorWindowFixture::addEditor(*m_window, inputs);
        EditorWindowFixture::showFocused(*m_window, {700, 500}, view());
        MarkedText::set(view(), QStringLiteral("one |two"));
    }

    void cleanup()
    {
        m_window.reset();
        QTRY_COMPARE_WITH_TIMEOUT(DetachedWork::running(), 0, 30000);
        m_interaction.reset();
    }

    // The hand-over itself: the whole of each type taken, at once or in
    // increments, and a type larger than its bound told as such, untaken.
    void handsOverEachTypeWithinItsBound_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<qint64>("bound");
        QTest::addColumn<bool>("taken");
        QTest::newRow("small, at once") << 1000 << qint64(4096) << true;
        QTest::newRow("large, in increments") << 3 * 1024 * 1024 + 5 << qint64(8 * 1024 * 1024) << true;
        QTest::newRow("at once, past its bound") << 4000 << qint64(3999) << false;
        QTest::newRow("in increments, past its bound") << 3 * 1024 * 1024 << qint64(1024 * 1024) << false;
    }
    void handsOverEachTypeWithinItsBound()
    {
        QFETCH(int, size);
        QFETCH(qint64, bound);
        QFETCH(bool, taken);
        QByteArray data(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            data[i] = char(i * 7 + i / 251);
        XSelectionOwner owner(display(), {{"image/png", data}, {"UTF8_STRING", "caption"}}, {64 * 1024, {}});
        owner.ownClipboard();
        const std::optional<SelectionHandOver::Source> source = SelectionHandOver::clipboard(QClipboard::Clipboard);
        QVERIFY(source);
        const auto read = SelectionHandOver::read(*source, [bound](const QStringList &) {
            return QList<SelectionHandOver::Wanted>{{QStringLiteral("image/png"), bound},
                                                    {QStringLiteral("text/plain"), 100}};
        });
        QVERIFY(read);
        QCOMPARE(read->offered, (QStringList{QStringLiteral("image/png"), QStringLiteral("text/plain")}));
        QCOMPARE(read->overBound, taken ? QStringList() : QStringList{QStringLiteral("image/png")});
        QList<std::pair<QString, QByteArray>> expected;
        if (taken)
            expected.append({QStringLiteral("image/png"), data});
        expected.append({QStringLiteral("text/plain"), QByteArray("caption")});
        QCOMPARE(read->data, expected);
    }

    // A large picture another program copied is handed over beside the
    // window: Qt's own reading of it held the window for as long as the
    // program took. What is typed meanwhile goes after it.
    void aPictureCopiedElsewhereIsPastedWhileTheWindowAnswers()
    {
        XSelectionOwner owner(display(), {{"image/png", photoPng()}}, slowly);
        owner.ownClipboard();
        QElapsedTimer took;
        took.start();
        const TurnGaps gaps(0);
        QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClicks(view(), QStringLiteral("and "));
        QTRY_VERIFY_WITH_TIMEOUT(!handingOver(), 60000);
        // The program took seconds to hand it over; the window went on turning.
        const qint64 handedOver = took.elapsed();
        const qint64 held = gaps.longest();
        qInfo("handed over in %lld ms, the window held at most %lld ms meanwhile", handedOver, held);
        QVERIFY2(handedOver >= 2000, qPrintable(QString::number(handedOver)));
        QVERIFY2(held < 1000, qPrintable(QStringLiteral("held %1 ms").arg(held)));
        QTRY_VERIFY_WITH_TIMEOUT(pictureLanded(photoPng()), 60000);
        QCOMPARE(MarkedText::get(view()), QStringLiteral("one \uFFFC\nand |two"));
        QVERIFY(m_interaction->alerts.isEmpty());
    }

    // What was copied after the paste was asked for is never pasted in its
    // place: a new copy during the hand-over ends it, and says why.
    void aLaterCopyIsNotPastedInPlaceOfTheOneAskedFor()
    {
        XSelectionOwner first(display(), {{"image/png", photoPng()}}, slowly);
        first.ownClipboard();
        QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(first.incrementsHandedOver() >= 2, 30000);
        XSelectionOwner later(display(), {{"UTF8_STRING", "copied later"}}, {});
        later.ownClipboard();
        QTRY_COMPARE_WITH_TIMEOUT(m_interaction->alerts.size(), 1, 30000);
        QCOMPARE(m_interaction->alerts.first().title, PasteboardHandOver::title(PasteboardHandOver::From::clipboard));
        QCOMPARE(m_interaction->alerts.first().message,
                 PasteboardHandOver::message(SelectionHandOver::Failure::OwnerChanged, PasteboardHandOver::From::clipboard));
        QCOMPARE(MarkedText::get(view()), QStringLiteral("one |two"));
    }

    // A program that stops handing over is given up on, and the user is
    // told so, not that the picture is of a format the note does not read.
    void aStalledHandOverSaysItTimedOut()
    {
        XSelectionOwner owner(display(), {{"image/png", photoPng()}}, {128 * 1024, {}});
        owner.stallAfter(2);
        owner.ownClipboard();
        QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(m_interaction->alerts.size(), 1, 30000);
        QCOMPARE(m_interaction->alerts.first().message,
                 PasteboardHandOver::message(SelectionHandOver::Failure::TimedOut, PasteboardHandOver::From::clipboard));
        QCOMPARE(MarkedText::get(view()), QStringLiteral("one |two"));
    }

    // A picture dragged from another program as data is handed over while
    // the window answers, and before the drop is answered: the drag's
    // program hands its data over only until then.
    void aPictureDraggedFromElsewhereIsDroppedWhileTheWindowAnswers()
    {
        XSelectionOwner source(display(), {{"image/png", photoPng()}}, slowly);
        const QPoint at = view()->viewport()->mapToGlobal(view()->cursorRect().center());
        const TurnGaps gaps(0);
        source.dropOn(uint32_t(m_window->windowHandle()->winId()), at);
        QTRY_VERIFY_WITH_TIMEOUT(source.dropFinished(), 60000);
        const qint64 held = gaps.longest();
        qInfo("the window held at most %lld ms while it was handed over", held);
        QVERIFY2(held < 1000, qPrintable(QStringLiteral("held %1 ms").arg(held)));
        QVERIFY(source.dropFinishedAfterHandOver());
        QTRY_VERIFY_WITH_TIMEOUT(pictureLanded(photoPng()), 60000);
        QVERIFY(m_interaction->alerts.isEmpty());
    }

    // A drop whose data comes after another note is shown lands in neither:
    // its place was in the note shown before. The user is told.
    void aDropHandedOverAfterAnotherNoteIsShownIsNotAdded()
    {
        XSelectionOwner source(display(), {{"image/png", photoPng()}}, slowly);
        const QPoint at = view()->viewport()->mapToGlobal(view()->cursorRect().center());
        // The drop waits for its data in a loop of its own: the other note is
        // shown from there, as a click in the binder would show it.
        QTimer showAnother;
        showAnother.setInterval(10);
        connect(&showAnother, &QTimer::timeout, this, [&] {
            if (source.incrementsHandedOver() < 2)
                return;
            showAnother.stop();
            view()->setEditorNoteID(QUuid::createUuid());
            MarkedText::set(view(), QStringLiteral("another |note"));
        });
        showAnother.start();
        source.dropOn(uint32_t(m_window->windowHandle()->winId()), at);
        QTRY_VERIFY_WITH_TIMEOUT(source.dropFinished(), 60000);
        QVERIFY(!showAnother.isActive());
        QTRY_COMPARE_WITH_TIMEOUT(m_interaction->alerts.size(), 1, 30000);
        QCOMPARE(m_interaction->alerts.first().title, QStringLiteral("Drop Not Added"));
        QCOMPARE(MarkedText::get(view()), QStringLiteral("another |note"));
    }
};

namespace {

// An X server of the test's own, on the first free display number.
struct OwnXServer {
    pid_t pid = -1;

    bool start()
    {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return false;
        pid = ::fork();
        if (pid == 0) {
            ::close(pipeEnds[0]);
            const QByteArray fd = QByteArray::number(pipeEnds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                     static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        QByteArray number;
        char c = 0;
        while (::read(pipeEnds[0], &c, 1) == 1 && c != '\n')
            number.append(c);
        ::close(pipeEnds[0]);
        if (number.isEmpty())
            return false;
        ::setenv("DISPLAY", (":" + number).constData(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        return true;
    }
    ~OwnXServer()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

} // namespace

int main(int argc, char *argv[])
{
    OwnXServer server;
    if (!server.start()) {
        qCritical("Xvfb did not start: run scripts/setup");
        return 1;
    }
    TestEnvironment::prepareProcess();
    int code = 0;
    {
        QApplication app(argc, argv);
        app.setAttribute(Qt::AA_Use96Dpi, true);
        TestEnvironment::instance().resetDefaults();
        HandOverFromOtherProgramsTest test;
        QTEST_SET_MAIN_SOURCE_PATH
        code = QTest::qExec(&test, argc, argv);
    }
    ApplicationTermination::exitIfWorkRemains(code);
    return code;
}

#include "tst_HandOverFromOtherPrograms.moc"
