/*
 * Drives the imports of AppState from files, the clipboard, plain text, PDFs and notes of other
 * projects, and checks what becomes a note and what is refused with which message. The lighter
 * tests turn a file, clipboard or document into a payload with no project open; the others import
 * into an open project and compare the notes in memory with those stored. An import of many files
 * goes on after the call returns, so those tests connect to its signals first and then let the
 * event loop run until the outcome arrives. Two also time the event loop's pauses.
 */
#include "AppStateOperationsFixture.h"

#include "support/PdfFixtures.h"
#include "support/RecordingUserInteraction.h"
#include "support/TestImages.h"
#include "support/TurnGaps.h"

#include "Models/Records/QuillNoteImageAttachment.h"
#include "Models/Records/TextAttachment.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Images/ImageDecoding.h"
#include "Utilities/Images/PictureIntake.h"
#include "Utilities/Pdf/PDFAssetStore.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"

#include "Platform/AtomicFile.h"
#include "Platform/BoundedFileRead.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

using namespace AppStateTest;
using Payload = AppState::ImportedNotePayload;

namespace {

std::optional<QByteArray> readWhole(const QString &path)
{
    return BoundedFileRead::read(path, qint64(1) << 30).toOptional();
}

QByteArray imageBytes(const QSize &size, const char *format = "PNG")
{
    return TestImages::encoded(size, Qt::darkCyan, format, QImage::Format_ARGB32);
}

// Returns the path once the bytes are written, the file being closed as the function returns. A
// failed or short write ends the whole run through qFatal, as QVERIFY works only in functions
// returning void.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The pictures of a rich payload, in text order.
QList<std::shared_ptr<QuillNoteImageAttachment>> payloadImages(const std::optional<QByteArray> &payload)
{
    QList<std::shared_ptr<QuillNoteImageAttachment>> images;
    // When the payload gives no document the list stays empty; callers check the number of
    // pictures before they take the first.
    const std::unique_ptr<QTextDocument> text = AttachmentManager::attributedString(payload);
    if (!text)
        return images;
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        // A block's iterator walks runs of equal character format. The cast drops attachments of
        // other kinds, and the shared pointers keep the pictures alive after the document is freed
        // on return.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (auto image = std::dynamic_pointer_cast<QuillNoteImageAttachment>(
                    TextAttachment::fromFormat(it.fragment().charFormat())))
                images.append(image);
        }
    }
    return images;
}

QStringList assetFiles(const QuillProjectRecord &project)
{
    // QDir lists nothing for a folder that doesn't exist, so a project without an asset folder
    // also gives an empty list.
    return QDir(ProjectLibraryController::projectDataDirectoryURL(project.rootURL) + QStringLiteral("/assets/pdfs"))
        .entryList(QDir::Files);
}

// `count` small files of the kinds imported, named in order; every tenth is
// RTF and every twenty-fifth HTML.
QStringList writeFiles(const QTemporaryDir &dir, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString stem = QStringLiteral("File %1").arg(i, 4, 10, QLatin1Char('0'));
        // The test for 25 comes first, so multiples of both are HTML: 0, 50 and 100 are .html, 10
        // and 20 are .rtf, 7 is .md. The stem is padded to four digits, File 0007, and the tests
        // later expect it as the note's title.
        if (i % 25 == 0)
            paths.append(writeFile(dir, stem + u".html"_qs, "<p>Page <b>" + QByteArray::number(i) + "</b></p>"));
        else if (i % 10 == 0)
            paths.append(writeFile(dir, stem + u".rtf"_qs, "{\\rtf1\\ansi Letter {\\b " + QByteArray::number(i) + "}\\par}"));
        else
            paths.append(writeFile(dir, stem + u".md"_qs, "# Note " + QByteArray::number(i) + "\nbody"));
    }
    return paths;
}

// What an import of files told while it ran, and how it ended.
struct ImportRecord {
    QList<int> progress;
    // notes().size() each time the notes changed before it ended.
    QList<qsizetype> noteCounts;
    std::optional<AppState::FileImportOutcome> outcome;

    // Must be built before the import starts, or early signals are missed. The slots hold a
    // pointer to the record, so it has to stay where it was built and not be copied.
    explicit ImportRecord(AppState &state)
    {
        QObject::connect(&state, &AppState::fileImportProgressed, &state, [this](int done) { progress.append(done); });
        QObject::connect(&state, &AppState::notesChanged, &state, [this, &state] {
            if (!outcome)
                noteCounts.append(state.notes().size());
        });
        QObject::connect(&state, &AppState::fileImportFinished, &state,
                         [this](const AppState::FileImportOutcome &ended) { outcome = ended; });
    }
};

} // namespace

class AppStateImportsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void init() { resetWorkspace(); }

    // A row with a reason expects a refusal with just that message; its title and body go unused.
    // A row without one expects a payload, and rich tells whether it carries RTF and rich content
    // beside the plain body.
    void filePayloads_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("rich");
        QTest::addColumn<QString>("reason");
        // The bytes of U+2610, an empty checkbox, with a tab and line breaks. Text from a file is
        // kept as read; the same signs on the clipboard would be rewritten, see
        // clipboardOrder_data.
        const QByteArray text("\xe2\x98\x90 first\n\tsecond\n");
        QTest::newRow("text, kept as read") << u"Notes.txt"_qs << text << u"Notes"_qs << QString::fromUtf8(text) << false << QString();
        QTest::newRow("upper-case MD") << u"Plan.MD"_qs << QByteArray("# Plan") << u"Plan"_qs << u"# Plan"_qs << false << QString();
        QTest::newRow("markdown, two extensions, blanks kept")
            << u" draft.v2 .markdown"_qs << QByteArray("*x*") << u" draft.v2 "_qs << u"*x*"_qs << false << QString();
        QTest::newRow("RTF, not rewritten")
            << u"Letter.RTF"_qs << QByteArray("{\\rtf1\\ansi Dear {\\b you}\\line \\u9744? box\\par}")
            << u"Letter"_qs << u"Dear you\n\u2610 box\n"_qs << true << QString();
        // Neither picture source, a local file or a network address, may be fetched, and neither
        // leaves a trace in the body.
        QTest::newRow("HTML without fetched pictures")
            << u"page.htm"_qs
            << QByteArray("<p>Hi <b>there</b><img src='file:///etc/passwd'><img src='http://127.0.0.1:9/x.png'></p>")
            << u"page"_qs << u"Hi there"_qs << true << QString();
        // A paragraph of 250,000 characters comes as paragraphs short enough to lay out at once.
        const QString words = u"word "_qs.repeated(50000);
        // Breaks go in after 100,000 and 200,000 characters, leaving paragraphs of 100,000,
        // 100,000 and 50,000. As the repeated word is five characters long with its blank, a break
        // falls behind a blank and cuts no word.
        const QString broken = words.left(100000) + u'\n' + words.mid(100000, 100000) + u'\n' + words.mid(200000);
        QTest::newRow("text, one long paragraph") << u"long.txt"_qs << words.toLatin1() << u"long"_qs << broken << false << QString();
        QTest::newRow("HTML, one long paragraph") << u"long.html"_qs << "<p>" + words.toLatin1() + "</p>" << u"long"_qs
                                                  << broken << true << QString();
        // The closing \par leaves an empty paragraph behind it, hence the extra line break that
        // the text and HTML rows don't have.
        QTest::newRow("RTF, one long paragraph") << u"long.rtf"_qs << "{\\rtf1\\ansi " + words.toLatin1() + "\\par}"
                                                 << u"long"_qs << broken + u'\n' << true << QString();
        // The bytes FF and FE don't occur in UTF-8, and a PNG starts with 89, which can't begin a
        // character; so both this file and the next are refused as text.
        QTest::newRow("not UTF-8") << u"bad.txt"_qs << QByteArray("ok \xff\xfe bytes") << QString() << QString() << false
                                   << u"The file is not UTF-8 text."_qs;
        QTest::newRow("binary named .txt") << u"image.txt"_qs << imageBytes(QSize(4, 4)) << QString() << QString() << false
                                           << u"The file is not UTF-8 text."_qs;
        QTest::newRow("truncated RTF") << u"cut.rtf"_qs << QByteArray("{\\rtf1 Hello {\\b there") << QString() << QString()
                                       << false << u"The file is not RTF that Quillstead can read."_qs;
        // The braces balance, 5,001 opened and 5,001 closed, so it is the depth that gets the file
        // refused, unlike the row above with its two groups left open.
        QTest::newRow("RTF nested to death")
            << u"deep.rtf"_qs << QByteArray("{\\rtf1 ") + QByteArray(5000, '{') + "x" + QByteArray(5000, '}') + "}"
            << QString() << QString() << false << u"The file is not RTF that Quillstead can read."_qs;
        // The content is plain text in all five, so the name alone decides. README has no
        // extension, and .txt has nothing before it.
        for (const char *name : {"Paper.pdf", "Bundle.rtfd", "Report.doc", "README", ".txt"})
            QTest::newRow(name) << QString::fromLatin1(name) << QByteArray("text") << QString() << QString() << false
                                << u"Quillstead imports text, Markdown, RTF and HTML files only."_qs;
    }
    void filePayloads()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(bool, rich);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const Result<Payload> payload = AppState::importPayload(writeFile(dir, fileName, bytes));
        if (!reason.isEmpty()) {
            QVERIFY(!payload);
            QCOMPARE(payload.errorMessage(), reason);
            return;
        }
        QVERIFY2(payload, qPrintable(payload.errorMessage()));
        QCOMPARE(payload->title, title);
        QCOMPARE(payload->body, body);
        QCOMPARE(payload->bodyRTF.has_value(), rich);
        QCOMPARE(payload->richContentPayload.has_value(), rich);
        // The three forms must agree: the RTF has to read back, and the rich content has to hold
        // the same text as the plain body.
        if (rich) {
            QVERIFY(RtfDocumentReader::read(*payload->bodyRTF));
            QCOMPARE(AttachmentManager::attributedString(payload->richContentPayload)->toPlainText(), body);
        }
    }

    void oversizedAndUnreadableFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<QString>("message");
        QTest::newRow("text") << u"big.txt"_qs << AppState::maxTextImportFileBytes << u"The file is larger than 8 MB."_qs;
        QTest::newRow("markdown") << u"big.md"_qs << AppState::maxMarkdownImportFileBytes << u"The file is larger than 4 MB."_qs;
        // RTF is measured by what it holds; the file itself has a wider bound.
        QTest::newRow("rtf") << u"big.rtf"_qs << AppState::maxRtfImportFileBytes << u"The file is larger than 4 MB."_qs;
        QTest::newRow("html") << u"big.html"_qs << AppState::maxHtmlImportFileBytes << u"The file is larger than 4 MB."_qs;
    }

    void oversizedAndUnreadableFiles()
    {
        QFETCH(QString, name);
        QFETCH(qint64, cap);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString big = dir.filePath(name);
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // resize fills the file with zero bytes, so no content has to be written. One byte past
        // the cap is the smallest size refused, and the message shows that the size is judged
        // before the content: zeros are no RTF either.
        QVERIFY(file.resize(cap + 1));
        file.close();
        QCOMPARE(AppState::importPayload(big).errorMessage(), message);
        // At the cap the size alone is no reason to refuse.
        QVERIFY(file.resize(cap));
        // Whether a file of zeros is then imported or refused for its content is left open; just
        // the size message is ruled out.
        QVERIFY(AppState::importPayload(big).errorMessage() != message);
        QCOMPARE(AppState::importPayload(dir.filePath(u"missing.md"_qs)).errorMessage(), u"The file couldn't be read."_qs);
        // A folder named like a text file passes the check of the extension and fails at reading,
        // with the same message as a missing file.
        QDir(dir.path()).mkdir(u"folder.txt"_qs);
        QCOMPARE(AppState::importPayload(dir.filePath(u"folder.txt"_qs)).errorMessage(), u"The file couldn't be read."_qs);
    }

    // A photo as LibreOffice writes it: the JPEG's hex, and beside it an
    // uncompressed WMF copy for readers without JPEG, which the note drops.
    // The note holds only the photo, so the import takes it though the file
    // is larger than the cap; text past the cap is still refused.
    void richImportCapCountsWhatTheDocumentHolds()
    {
        QImage photo(640, 480, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y) {
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x * 255 / 640, y * 255 / 480, 128));
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && photo.save(&buffer, "JPEG", 75));
        // Breaks the hex into lines of 128 digits, 64 bytes of picture each, so the reader has to
        // skip line breaks inside picture data.
        const auto hexLines = [](const QByteArray &bytes) {
            QByteArray out;
            const QByteArray hex = bytes.toHex();
            for (qsizetype at = 0; at < hex.size(); at += 128)
                out += hex.mid(at, 128) + '\n';
            return out;
        };
        const QByteArray size = "\\picscalex100\\picscaley100\\piccropl0\\piccropr0\\piccropt0\\piccropb0"
                                "\\picw640\\pich480\\picwgoal9600\\pichgoal7200";
        // Bytes written as hex double in size: 2,270,006 of them make 4,540,012 digits, so this
        // copy alone takes the file past 4 MB.
        const QByteArray wmf = QByteArray::fromHex("010009000003") + QByteArray(2'270'000, '\xff');
        const QByteArray rtf = "{\\rtf1\\ansi\\deff4\\adeflang1025{\\fonttbl{\\f4\\froman\\fprq2\\fcharset0 Liberation Serif;}}"
                               "\n\\pard\\plain \\s0\\ql{\\*\\shppict{\\pict" + size + "\\jpegblip\n" + hexLines(jpeg)
            + "}}{\\nonshppict{\\pict" + size + "\\wmetafile8\n" + hexLines(wmf) + "}}\\par\\pard\\plain Photo\\par}";
        // Guards the premise: with a file under the cap the import below would prove nothing about
        // how the size is counted.
        QVERIFY(rtf.size() > AppState::maxImportFileBytes);

        QTemporaryDir dir;
        const Result<Payload> payload = AppState::importPayload(writeFile(dir, u"photo.rtf"_qs, rtf));
        QVERIFY2(payload, qPrintable(payload.errorMessage()));
        QCOMPARE(payload->body.trimmed(), u"Photo"_qs);
        const auto images = payloadImages(payload->richContentPayload);
        QCOMPARE(images.size(), 1);
        QCOMPARE(ImageDecoding::decode(images.first()->contents())->size(), QSize(640, 480));
        // The same RTF on the clipboard, as LibreOffice puts it there, is imported alike.
        QMimeData mime;
        mime.setData(u"text/rtf"_qs, rtf);
        mime.setText(u"Photo"_qs);
        const Result<Payload> clipped = AppState::clipboardImportPayload(&mime);
        QVERIFY(clipped);
        QCOMPARE(payloadImages(clipped->richContentPayload).size(), 1);

        // The division drops at most 7 characters and " too many" adds 9, so the text held is at
        // least two characters over the cap, whatever the cap's value.
        const QByteArray words = "{\\rtf1\\ansi\\pard " + QByteArray(AppState::maxImportFileBytes / 8, 'w').repeated(8)
            + " too many\\par}";
        QCOMPARE(AppState::importPayload(writeFile(dir, u"words.rtf"_qs, words)).errorMessage(),
                 u"The file is larger than 4 MB."_qs);
    }

    // A bookmark's name is part of what the note holds, and counts; the
    // markup around it, and a skipped destination's, does not.
    void richImportCapCountsBookmarkNamesNotTheirMarkup()
    {
        QTemporaryDir dir;
        // An end marker is 14 bytes, so 350,000 of them make 4,900,000 bytes of markup around a
        // single word of text.
        const QByteArray ends = "{\\rtf1\\ansi " + QByteArray("{\\*\\bkmkend n}").repeated(350'000) + "Text\\par}";
        QVERIFY(ends.size() > AppState::maxImportFileBytes);
        const Result<Payload> marked = AppState::importPayload(writeFile(dir, u"marks.rtf"_qs, ends));
        QVERIFY2(marked, qPrintable(marked.errorMessage()));
        QCOMPARE(marked->body.trimmed(), u"Text"_qs);

        QByteArray named = "{\\rtf1\\ansi ";
        // Names of 240 letters and a number come to more than 4,800,000 characters over 20,000
        // bookmarks. The visible text, "w " each time, is just 40,000, so it is the names that
        // pass the cap.
        for (int i = 0; i < 20'000; ++i)
            named += "{\\*\\bkmkstart " + QByteArray(240, 'n') + QByteArray::number(i) + "}w ";
        QCOMPARE(AppState::importPayload(writeFile(dir, u"names.rtf"_qs, named + "\\par}")).errorMessage(),
                 u"The file is larger than 4 MB."_qs);
    }

    void hostileFilesAreSurvived()
    {
        QTemporaryDir dir;
        // Each input goes in under three extensions, put after its full name so that the last one
        // counts. Success and refusal are both fine, but a refusal has to carry a message; a crash
        // would end the run.
        for (const QString &path : TestEnvironment::hostileInputs()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            for (const char *extension : {"rtf", "txt", "html"}) {
                const QString copy = writeFile(dir, QFileInfo(path).fileName() + QLatin1Char('.') + QLatin1String(extension), bytes);
                const Result<Payload> payload = AppState::importPayload(copy);
                QVERIFY2(payload || !payload.errorMessage().isEmpty(), qPrintable(copy));
            }
        }
    }

    // A row lists what the clipboard offers at the same time; the expected title tells which
    // format was taken. A null title stands for a refusal.
    void clipboardOrder_data()
    {
        QTest::addColumn<QVariantMap>("formats");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("rich");
        const QByteArray rtf("{\\rtf1\\ansi From RTF\\par}");
        const QByteArray brokenRtf("{\\rtf1 never closed");
        QTest::newRow("RTF over a string")
            << QVariantMap{{u"text/rtf"_qs, rtf}, {u"text/plain"_qs, QByteArray("From text")}} << u"From RTF"_qs
            << u"From RTF\n"_qs << true;
        QTest::newRow("application/rtf") << QVariantMap{{u"application/rtf"_qs, rtf}} << u"From RTF"_qs << u"From RTF\n"_qs
                                         << true;
        // RTF that can't be read isn't the end: the search goes on to HTML and, in the next row,
        // to the plain string.
        QTest::newRow("broken RTF, then HTML")
            << QVariantMap{{u"text/rtf"_qs, brokenRtf}, {u"text/html"_qs, QByteArray("<p>From <i>HTML</i></p>")},
                           {u"text/plain"_qs, QByteArray("From text")}}
            << u"From HTML"_qs << u"From HTML"_qs << true;
        QTest::newRow("broken RTF, then the string")
            << QVariantMap{{u"text/rtf"_qs, brokenRtf}, {u"text/plain"_qs, QByteArray("From text")}} << u"From text"_qs
            << u"From text"_qs << false;
        // A string that is there but empty still makes a note. With no usable first line, here and
        // in the next row, the title falls back to Clipboard Import.
        QTest::newRow("empty string") << QVariantMap{{u"text/plain"_qs, QByteArray()}} << u"Clipboard Import"_qs << QString()
                                      << false;
        QTest::newRow("blank first line") << QVariantMap{{u"text/plain"_qs, QByteArray("   \nSecond")}}
                                          << u"Clipboard Import"_qs << u"   \nSecond"_qs << false;
        // The title shows the rewriting too and reads [ ] buy, not the checkbox sign. The tab
        // between name and age becomes a bar, and the blanks around the cells go.
        QTest::newRow("checklist and cells")
            << QVariantMap{{u"text/plain"_qs, QByteArray("\xe2\x98\x90 buy\n\xe2\x9c\x93 done\nname\t age ")}}
            << u"[ ] buy"_qs << u"[ ] buy\n[x] done\nname | age"_qs << false;
        QTest::newRow("PNG") << QVariantMap{{u"image/png"_qs, imageBytes(QSize(20, 10))}} << u"Clipboard Image"_qs
                             << u"Imported image from clipboard"_qs << true;
        QTest::newRow("TIFF") << QVariantMap{{u"image/tiff"_qs, imageBytes(QSize(20, 10), "TIFF")}} << u"Clipboard Image"_qs
                              << u"Imported image from clipboard"_qs << true;
        // Unlike broken RTF, a broken PNG isn't passed over: there is a TIFF beside it, yet the
        // import is refused.
        QTest::newRow("PNG that does not decode ends the search")
            << QVariantMap{{u"image/png"_qs, QByteArray("\x89PNG broken")}, {u"image/tiff"_qs, imageBytes(QSize(2, 2), "TIFF")}}
            << QString() << QString() << false;
        QTest::newRow("nothing usable") << QVariantMap{{u"application/x-other"_qs, QByteArray("x")}} << QString() << QString()
                                        << false;
    }
    void clipboardOrder()
    {
        QFETCH(QVariantMap, formats);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(bool, rich);
        QMimeData mime;
        for (auto it = formats.cbegin(); it != formats.cend(); ++it)
            mime.setData(it.key(), it.value().toByteArray());
        const Result<Payload> payload = AppState::clipboardImportPayload(&mime);
        // Null and empty differ here: the data rows leave the title null to ask for a refusal, and
        // the text of that refusal isn't fixed, just that there is one.
        if (title.isNull()) {
            QVERIFY(!payload);
            QVERIFY(!payload.errorMessage().isEmpty());
            return;
        }
        QVERIFY2(payload, qPrintable(payload.errorMessage()));
        QCOMPARE(payload->title, title);
        QCOMPARE(payload->body, body);
        QCOMPARE(payload->richContentPayload.has_value(), rich);
        if (title == u"Clipboard Image"_qs) {
            const auto images = payloadImages(payload->richContentPayload);
            QCOMPARE(images.size(), 1);
            QCOMPARE(ImageDecoding::size(images.first()->imageData()), QSize(20, 10));
        }
        // Reading twice gives the same text (a picture gets a new attachment id each time).
        const Result<Payload> again = AppState::clipboardImportPayload(&mime);
        QCOMPARE(again->title, payload->title);
        QCOMPARE(again->body, payload->body);
    }

    // A link takes a colour only from its page: Qt's reader would give the
    // others the palette's link colour (the theme's), which the note would keep.
    void linkColoursComeFromThePageOnly_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QString>("expected"); // the colour of "x", empty for none
        QTest::newRow("plain link") << QByteArray("<a href='https://a.org'>x</a>") << QString();
        // The link doesn't take over the colour of its paragraph, so none is expected; the last
        // row has an anchor without href, which is no link and keeps the paragraph's.
        QTest::newRow("inside a coloured paragraph") << QByteArray("<p style='color:#123456'><a href='h'>x</a></p>")
                                                     << QString();
        QTest::newRow("inline colour") << QByteArray("<a href='h' style='color:#AA2200'>x</a>") << u"#aa2200"_qs;
        QTest::newRow("page's sheet") << QByteArray("<style>a { color: #00AA00 }</style><a href='h'>x</a>")
                                      << u"#00aa00"_qs;
        QTest::newRow("span in the link") << QByteArray("<a href='h'><span style='color:#0000AA'>x</span></a>")
                                          << u"#0000aa"_qs;
        // The page names the same colour the test puts in the palette. It must stay, so dropping
        // whatever matches the palette would be wrong.
        QTest::newRow("the palette's own colour, named") << QByteArray("<a href='h' style='color:#00D4FF'>x</a>")
                                                         << u"#00d4ff"_qs;
        QTest::newRow("named anchor keeps its paragraph's") << QByteArray("<p style='color:#123456'><a name='n'>x</a></p>")
                                                            << u"#123456"_qs;
    }

    void linkColoursComeFromThePageOnly()
    {
        QFETCH(QByteArray, html);
        QFETCH(QString, expected);
        const QPalette saved = QGuiApplication::palette();
        QPalette theme = saved;
        // A known link colour makes a leak from the palette visible: #00D4FF is 0, 212, 255, the
        // values searched for in the RTF at the end.
        theme.setColor(QPalette::Link, QColor(0x00, 0xD4, 0xFF));
        QGuiApplication::setPalette(theme);
        // The palette belongs to the whole application and a failed check returns early, so a
        // guard puts the old one back.
        const auto restore = qScopeGuard([&saved] { QGuiApplication::setPalette(saved); });
        QMimeData mime;
        mime.setHtml(QString::fromUtf8(html));
        const Result<Payload> payload = AppState::clipboardImportPayload(&mime);
        QVERIFY2(payload, qPrintable(payload.errorMessage()));
        const std::unique_ptr<QTextDocument> text = AttachmentManager::attributedString(payload->richContentPayload);
        QVERIFY(text);
        // find leaves the match selected with the cursor at its end, and charFormat describes the
        // character before the cursor, so this is the format of x.
        const QTextCharFormat format = QTextCursor(text->find(u"x"_qs)).charFormat();
        // foreground() gives a default brush, black, where none is set; hasProperty is what tells
        // no colour from black.
        QCOMPARE(format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color().name() : QString(), expected);
        QVERIFY(!payload->bodyRTF->contains("\\red0\\green212\\blue255") || expected == u"#00d4ff"_qs);
    }

    void checklistAndCells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rewritten");
        QTest::newRow("glyphs") << u"\u2610 a\n\u2611 b\n\u2705 c\n\u2713 d"_qs << u"[ ] a\n[x] b\n[x] c\n[x] d"_qs;
        QTest::newRow("two words") << u"left\tright"_qs << u"left | right"_qs;
        // Two tabs make three cells, trimmed to a, nothing and b. Joined by " | " they leave two
        // blanks between the bars.
        QTest::newRow("blanks around cells, empty cell") << u" a \t\t b "_qs << u"a |  | b"_qs;
        // Trimming is for lines with cells: the first line has no tab and keeps its two leading
        // blanks, while in the second the empty first cell leaves the bar in front.
        QTest::newRow("line without tab keeps blanks") << u"  lead\n\tx"_qs << u"  lead\n | x"_qs;
        // The whole text counts as one line of three cells, the middle one being b, CR LF, c, and
        // the CR LF comes out untouched.
        QTest::newRow("CR LF is no line break") << u"a\tb\r\nc\td"_qs << u"a | b\r\nc | d"_qs;
        QTest::newRow("empty lines kept") << u"\n\n"_qs << u"\n\n"_qs;
    }
    void checklistAndCells()
    {
        QFETCH(QString, text);
        QTEST(AppState::normalizeChecklistAndTableText(text), "rewritten");
    }

    void richClipboardAttachments()
    {
        QTextDocument rich;
        QTextCursor cursor(&rich);
        cursor.insertText(u"\u2610 Pic: "_qs);
        cursor.insertText(u"\uFFFC"_qs, TextAttachment::objectFormat(std::make_shared<QuillNoteImageAttachment>(
                                            imageBytes(QSize(1000, 50)))));
        cursor.insertText(u" other: "_qs);
        // An image known by name alone, with no attachment behind it. Its place is taken by the
        // placeholder text, and the path isn't turned into a picture.
        QTextImageFormat unknown;
        unknown.setName(u"file:///etc/hostname"_qs);
        cursor.insertImage(unknown);
        const Payload payload = AppState::importedPayload(rich);

        const QString placeholder = u"[Attachment: Embedded content (not yet supported in v1)]"_qs;
        // Three blanks, because the picture itself counts as one in the plain body: the blank
        // after Pic:, the picture, and the blank before other. The checkbox is rewritten here, but
        // the rich content and the RTF below keep the sign.
        QCOMPARE(payload.body, u"[ ] Pic:   other: "_qs + placeholder);
        QCOMPARE(payload.title, payload.body);
        const auto images = payloadImages(payload.richContentPayload);
        QCOMPARE(images.size(), 1);
        // Scaled to a width of 440 with its shape kept: 1000 by 50 becomes 440 by 22, a factor of
        // 0.44.
        QCOMPARE(images.first()->renderedSize(), QSizeF(440, 22));
        const std::unique_ptr<QTextDocument> stored = AttachmentManager::attributedString(payload.richContentPayload);
        QVERIFY(stored->toPlainText().startsWith(u"\u2610 Pic: "_qs));
        QVERIFY(stored->toPlainText().endsWith(placeholder));
        QVERIFY(RtfDocumentReader::read(*payload.bodyRTF)->toPlainText().contains(u"\u2610"_qs));
        // The input is left as it was.
        QVERIFY(!rich.toPlainText().contains(placeholder));
    }

    // An import keeps the pictures a note takes, a photo in its own bytes,
    // and tells once of those it left out and why: too large, or of a format
    // a note does not take (an MNG under a JPEG's name), never decoded.
    void importsTellThePicturesLeftOutOnce_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("RTF file") << u"rtf"_qs;
        QTest::newRow("HTML file") << u"html"_qs;
        QTest::newRow("clipboard HTML") << u"clipboard"_qs;
    }
    void importsTellThePicturesLeftOutOnce()
    {
        QFETCH(QString, source);
        // A fixture that can't be read gives empty bytes, which the check below turns into a
        // failure at the right place.
        const auto hostile = [](const QString &name) {
            return readWhole(QFINDTESTDATA(u"../Utilities/fuzz-regressions/image/"_qs + name)).value_or(QByteArray());
        };
        const QByteArray huge = hostile(u"png-9999-square.png"_qs);
        const QByteArray mng = hostile(u"mng-declares-9999-square.mng"_qs);
        const QByteArray photo = imageBytes(QSize(30, 20), "JPG");
        QVERIFY(!huge.isEmpty() && !mng.isEmpty());
        QByteArray document;
        if (source == u"rtf"_qs) {
            // The letters keep the pictures apart. The MNG goes in as a JPEG, here and in the
            // HTML, so the label can't be what decides; the bytes must be looked at.
            document = "{\\rtf1\\ansi a{\\pict\\pngblip " + huge.toHex() + "}b{\\pict\\jpegblip " + mng.toHex()
                + "}c{\\pict\\jpegblip " + photo.toHex() + "}d\\par}";
        } else {
            const auto img = [](const QByteArray &bytes) { return "<img src=\"data:image/jpeg;base64," + bytes.toBase64() + "\">"; };
            document = "<p>a" + img(huge) + "b" + img(mng) + "c" + img(photo) + "d</p>";
        }
        RecordingUserInteraction ui;
        auto opened = openProjectWith({}, {});
        // A running count, read after the project is open and compared before payloadImages is
        // called, so that the difference is the import's alone.
        const int decodes = ImageDecoding::decodeCount();
        QTemporaryDir dir;
        QMimeData clipboard;
        clipboard.setHtml(QString::fromUtf8(document));
        const Result<NoteRecord> imported = source == u"clipboard"_qs
            ? opened->state->importClipboardIntoCurrentProject(&clipboard, std::nullopt)
            : opened->state->importFinderFileIntoCurrentProject(writeFile(dir, u"Pictures."_qs + source, document));
        QVERIFY2(imported, qPrintable(imported.errorMessage()));
        // The photo alone was decoded, to check that it shows.
        QCOMPARE(ImageDecoding::decodeCount(), decodes + 1);
        const auto images = payloadImages(imported->richContentPayload);
        QCOMPARE(images.size(), 1);
        QCOMPARE(images.first()->imageData(), photo);
        // Two pictures left out for two reasons still make one alert, with a sentence for each
        // reason.
        QCOMPARE(ui.alerts.size(), 1);
        QCOMPARE(ui.alerts.first().title, PictureIntake::alertTitle);
        QCOMPARE(ui.alerts.first().message,
                 u"1 picture larger than a note takes (50 million pixels) was left out. 1 picture in a format Quillstead "
                 "doesn't read was left out; it takes PNG, JPEG, GIF, BMP and TIFF."_qs);
    }

    void titleRules()
    {
        const FolderRecord papers = folder(u"Papers"_qs);
        NoteRecord source = note(u"  Keep blanks  "_qs, papers.id);
        source.isPinned = true;
        source.shapesPayload = QByteArray("shapes");
        // The tags check three things at once: b loses its blanks, a is dropped as a repeat of A
        // whatever the case, and the rest come out sorted, A before b.
        source.tags = {u" b "_qs, u"A"_qs, u"a"_qs};
        source.iconName = u"sf:star"_qs;
        auto opened = openProjectWith({papers}, {});
        AppState &state = *opened->state;
        // A folder is selected on purpose: the notes made below must land in the project root all
        // the same.
        state.selectFolder(papers.id);
        QTemporaryDir dir;
        QMimeData clipboard;
        clipboard.setText(u"Clipboard body"_qs);

        const Result<NoteRecord> copy = state.copyNoteIntoCurrentProject(source, std::nullopt);
        // Titles of blanks fall back to Imported Note, whether they come from a copied note or,
        // like the two spaces before .txt, from a file name.
        NoteRecord blankTitled = source;
        blankTitled.title = u" \n "_qs;
        const Result<NoteRecord> blankCopy = state.copyNoteIntoCurrentProject(blankTitled, std::nullopt);
        const Result<NoteRecord> file = state.importFinderFileIntoCurrentProject(writeFile(dir, u"  .txt"_qs, "x"));
        // A title passed in is trimmed, to Over, while the blanks in a copied note's own title
        // stay.
        const Result<NoteRecord> fromClipboard = state.importClipboardIntoCurrentProject(&clipboard, u"  Over  "_qs);
        const Result<NoteRecord> text = state.importPlainTextIntoCurrentProject(u"\n\n  Hello\nworld\n"_qs, std::nullopt);
        for (const Result<NoteRecord> *created : {&copy, &blankCopy, &file, &fromClipboard, &text})
            QVERIFY2(*created, qPrintable(created->errorMessage()));

        QCOMPARE(copy->title, u"  Keep blanks  "_qs);
        QCOMPARE(copy->tags, (QStringList{u"A"_qs, u"b"_qs}));
        QCOMPARE(copy->iconName, source.iconName);
        QVERIFY(!copy->isPinned);
        QVERIFY(!copy->shapesPayload);
        QCOMPARE(copy->createdAt, opened->clock.now);
        QVERIFY(copy->id != source.id);
        QCOMPARE(blankCopy->title, u"Imported Note"_qs);
        QCOMPARE(file->title, u"Imported Note"_qs);
        QCOMPARE(fromClipboard->title, u"Over"_qs);
        QCOMPARE(fromClipboard->body, u"Clipboard body"_qs);
        QCOMPARE(text->title, u"Hello"_qs);
        QCOMPARE(text->body, u"Hello\nworld"_qs);

        // All at the end of the project root, in import order; the last is selected and all are stored.
        const QList<QUuid> rootOrder = state.noteOrderByFolder().value(opened->project.id);
        QCOMPARE(rootOrder.mid(rootOrder.size() - 5),
                 (QList<QUuid>{copy->id, blankCopy->id, file->id, fromClipboard->id, text->id}));
        QCOMPARE(state.selectedNoteID(), std::optional<QUuid>(text->id));
        for (const Result<NoteRecord> *created : {&copy, &blankCopy, &file, &fromClipboard, &text}) {
            QCOMPARE((*created)->folderID, opened->project.id);
            QCOMPARE(*opened->noteOnDisk((*created)->id), created->value());
        }
    }

    void nothingWithoutAProject()
    {
        QTemporaryDir dir;
        // A whole PDF of one page, so that the missing project is the reason for the refusal and
        // not the file.
        const QString pdf = writeFile(dir, u"Paper.pdf"_qs, PdfFixtures::makePdf(1));
        QMimeData clipboard;
        clipboard.setText(u"x"_qs);
        AppState state;
        QCOMPARE(state.copyNoteIntoCurrentProject(note(u"N"_qs, QUuid::createUuid()), std::nullopt).errorMessage(),
                 u"No project is open."_qs);
        QCOMPARE(state.importFinderFileIntoCurrentProject(writeFile(dir, u"a.txt"_qs, "x")).errorMessage(),
                 u"No project is open."_qs);
        // The file is read first: its own fault is what is reported.
        QCOMPARE(state.importFinderFileIntoCurrentProject(writeFile(dir, u"b.txt"_qs, "\xff")).errorMessage(),
                 u"The file is not UTF-8 text."_qs);
        QCOMPARE(state.importPDFFileIntoCurrentProject(pdf, std::nullopt).errorMessage(), u"No project is open."_qs);
        QCOMPARE(state.importClipboardIntoCurrentProject(&clipboard, std::nullopt).errorMessage(), u"No project is open."_qs);
        QCOMPARE(state.importPlainTextIntoCurrentProject(u"x"_qs, std::nullopt).errorMessage(), u"No project is open."_qs);
        QCOMPARE(state.importPDFAnnotationNote(u"x"_qs, u"t"_qs, std::nullopt).errorMessage(), u"No project is open."_qs);
        QVERIFY(state.notes().isEmpty());
    }

    void pdfImportChecksBeforeCopying()
    {
        auto opened = openProjectWith({}, {});
        QTemporaryDir dir;
        const qsizetype before = opened->state->notes().size();
        const QString fake = writeFile(dir, u"fake.pdf"_qs, "%PDF-1.4 but nothing after");
        QCOMPARE(opened->state->importPDFFileIntoCurrentProject(fake, std::nullopt).errorMessage(),
                 u"The file is not a PDF that Quillstead can open."_qs);
        const QString locked = writeFile(dir, u"locked.pdf"_qs,
                                         PdfFixtures::editedWithQpdf(PdfFixtures::makePdf(1), {}, u"secret"_qs));
        QCOMPARE(opened->state->importPDFFileIntoCurrentProject(locked, std::nullopt).errorMessage(),
                 u"The PDF is locked with a password."_qs);
        // Nothing may be copied into the assets before the PDF has passed, or a refusal would
        // leave a file that belongs to no note.
        QVERIFY(assetFiles(opened->project).isEmpty());
        QCOMPARE(opened->state->notes().size(), before);
    }

    // Many files, a few refused: each other one becomes a note at the end of
    // the root, in order, filed in batches the binder sees as they come;
    // the refused are named in order, the last note is selected, and the
    // store holds the notes and the order.
    void manyFilesImportedInOrderAsTheyCome()
    {
        const FolderRecord papers = folder(u"Papers"_qs);
        auto opened = openProjectWith({papers}, {note(u"Before"_qs, QUuid())});
        AppState &state = *opened->state;
        state.selectFolder(papers.id);
        QTemporaryDir dir;
        QStringList paths = writeFiles(dir, 300);
        // Each insert shifts what lies behind it, so the order of these lines matters: the three
        // at 40 to 42 go in last, and photo.png stays at 7. That makes 39 numbered files ahead of
        // the first odd picture.
        paths.insert(7, writeFile(dir, u"photo.png"_qs, imageBytes(QSize(2, 2))));
        paths.insert(100, writeFile(dir, u"cut.rtf"_qs, "{\\rtf1 Hello {\\b there"));
        paths.insert(200, dir.filePath(u"gone.md"_qs));
        // An empty path is skipped and not counted: 300 files and seven extra paths make 307, but
        // the total below is 306.
        paths.insert(250, QString());
        // Two notes leave a picture out each: told once, as the import ends.
        const QByteArray notAPicture = "{\\rtf1\\ansi x{\\pict\\pngblip 00112233445566778899}y\\par}";
        paths.insert(40, writeFile(dir, u"odd picture.rtf"_qs, notAPicture));
        paths.insert(41, writeFile(dir, u"odd picture 2.rtf"_qs, notAPicture));
        // A picture kept: its note is finished on the main thread.
        const QByteArray photo = imageBytes(QSize(30, 20), "JPG");
        paths.insert(42, writeFile(dir, u"photo note.rtf"_qs, "{\\rtf1\\ansi p{\\pict\\jpegblip " + photo.toHex() + "}q\\par}"));
        const qsizetype before = state.notes().size();
        ImportRecord record(state);
        QVERIFY(state.importFilesIntoCurrentProject(paths));
        // The first call returned with the import under way and no event has run since, so the
        // second one is refused.
        QCOMPARE(state.importFilesIntoCurrentProject(paths).errorMessage(), u"Files are being imported already."_qs);
        QTRY_VERIFY_WITH_TIMEOUT(record.outcome, 60000);

        const AppState::FileImportOutcome &outcome = *record.outcome;
        QCOMPARE(outcome.end, AppState::FileImportOutcome::End::finished);
        QCOMPARE(outcome.total, 306);
        // 300 written files, two with odd pictures and the photo note; with the three refusals
        // that makes the total of 306.
        QCOMPARE(outcome.importedCount, 303);
        QCOMPARE(outcome.picturesLeftOut, (PictureIntake::LeftOut{2, 0}));
        QCOMPARE(outcome.failures.size(), 3);
        QCOMPARE(outcome.failures.at(0).fileName, u"photo.png"_qs);
        QCOMPARE(outcome.failures.at(0).reason, u"Quillstead imports text, Markdown, RTF and HTML files only."_qs);
        QCOMPARE(outcome.failures.at(1).reason, u"The file is not RTF that Quillstead can read."_qs);
        QCOMPARE(outcome.failures.at(2).fileName, u"gone.md"_qs);
        QCOMPARE(outcome.failures.at(2).reason, u"The file couldn't be read."_qs);
        // Refused files count as progress too, so the last value is the total and not 303.
        QCOMPARE(record.progress.last(), 306);
        QVERIFY(std::is_sorted(record.progress.cbegin(), record.progress.cend()));
        // One notification for the whole batch would leave at most a single count here.
        QVERIFY2(record.noteCounts.size() > 2, "the notes came in one piece");
        QVERIFY(std::is_sorted(record.noteCounts.cbegin(), record.noteCounts.cend()));

        QList<QUuid> root = state.noteOrderByFolder().value(opened->project.id);
        QCOMPARE(root.size(), 304);
        QCOMPARE(state.notes().size(), before + 303);
        // After the first 39 files, as chosen (photo.png before them is refused).
        QCOMPARE(findNote(state, root.at(1 + 39))->title, u"odd picture"_qs);
        QCOMPARE(findNote(state, root.at(1 + 40))->title, u"odd picture 2"_qs);
        const NoteRecord *photoNote = findNote(state, root.at(1 + 41));
        QCOMPARE(photoNote->title, u"photo note"_qs);
        const auto images = payloadImages(photoNote->richContentPayload);
        QCOMPARE(images.size(), 1);
        QCOMPARE(images.first()->imageData(), photo);
        // Takes out the three notes with pictures, so that the note at 1 + i is the numbered file
        // i; index 0 is Before.
        root.remove(1 + 39, 3);
        for (int i = 0; i < 300; ++i) {
            const NoteRecord *made = findNote(state, root.at(1 + i));
            QVERIFY(made);
            QCOMPARE(made->title, QStringLiteral("File %1").arg(i, 4, 10, QLatin1Char('0')));
            QCOMPARE(made->folderID, opened->project.id);
            QCOMPARE(made->bodyRTF.has_value(), i % 10 == 0 || i % 25 == 0);
        }
        QCOMPARE(findNote(state, root.at(11))->body, u"Letter 10\n"_qs);
        QCOMPARE(outcome.lastImported->id, root.last());
        QCOMPARE(state.selectedNoteID(), std::optional<QUuid>(root.last()));
        // The order is fetched anew, since three entries were taken out of root.
        QCOMPARE(opened->rootOrderOnDisk(), state.noteOrderByFolder().value(opened->project.id));
        QCOMPARE(*opened->noteOnDisk(root.at(26)), *findNote(state, root.at(26)));
        QCOMPARE(opened->onDisk().notes.size(), state.notes().size());
    }

    // A long RTF with a bookmark every ten characters is read and converted
    // beside the main thread: the window answers all along, and every
    // bookmark reaches the note.
    void aLongRichFileIsConvertedBesideTheWindow()
    {
        auto opened = openProjectWith({}, {});
        AppState &state = *opened->state;
        QByteArray rtf = "{\\rtf1\\ansi ";
        constexpr int bookmarks = 20'000;
        // The bookmarks are empty, start and end side by side, and every seventh ends a paragraph,
        // so a full paragraph holds seven of them with a little text between.
        for (int i = 0; i < bookmarks; ++i) {
            const QByteArray name = "_Ref" + QByteArray::number(i);
            rtf += "{\\*\\bkmkstart " + name + "}{\\*\\bkmkend " + name + "}words " + QByteArray::number(i % 10);
            if (i % 7 == 6)
                rtf += "\\par\n";
        }
        rtf += "}";
        QTemporaryDir dir;
        const QString path = writeFile(dir, u"Bookmarks.rtf"_qs, rtf);
        ImportRecord record(state);
        QElapsedTimer all;
        all.start();
        // Started before the import and read as soon as it has ended, so that the parsing done by
        // the checks further down isn't taken for a pause.
        const TurnGaps turns(5);
        QVERIFY(state.importFilesIntoCurrentProject({path}));
        QTRY_VERIFY_WITH_TIMEOUT(record.outcome, 120000);
        const qint64 longestGap = turns.longest();
        // The longest pause is measured against the import's own duration, so the speed of the
        // machine matters less: in an import of 2,000 ms it must stay under 500.
        const qint64 total = all.elapsed();
        QCOMPARE(record.outcome->importedCount, 1);
        // Converted on the main thread, one gap took all of it.
        QVERIFY2(longestGap * 4 < total, qPrintable(u"%1 of %2 ms"_qs.arg(longestGap).arg(total)));
        const std::unique_ptr<QTextDocument> stored = AttachmentManager::attributedString(record.outcome->lastImported->richContentPayload);
        QVERIFY(stored);
        QSet<QString> names;
        for (QTextBlock block = stored->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                for (const QString &name : it.fragment().charFormat().anchorNames())
                    names.insert(name);
        QCOMPARE(names.size(), bookmarks);
        // The RTF kept beside the rich content must hold them too; the last one is looked for,
        // number 19,999, with its closing brace so that a longer name doesn't match.
        QVERIFY(record.outcome->lastImported->bodyRTF->contains("\\bkmkstart _Ref19999}"));
    }

    void aPhotoInAFileIsReadBesideTheWindow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("large");
        for (const QString &kind : {u"html"_qs, u"rtf"_qs, u"md"_qs}) {
            // The small photo first: the large one is measured against it.
            QTest::addRow("%s, 1 MP photo", qPrintable(kind)) << kind << false;
            QTest::addRow("%s, 48 MP photo", qPrintable(kind)) << kind << true;
        }
    }

    // A 48-megapixel photo inside an HTML or RTF file imported is read and
    // checked (decoded) beside the window, which answers about as it does for
    // a small photo; the note keeps the photo's own bytes. In Markdown it
    // stays text, never decoded.
    void aPhotoInAFileIsReadBesideTheWindow()
    {
        QFETCH(QString, kind);
        QFETCH(bool, large);
        // Qt Test calls the function once per row, so the time of the small photo is kept in a
        // static for the large row of the same kind. If the large row runs alone, value() gives 0
        // and the limit is 1,000 ms.
        static QHash<QString, qint64> smallTurns;
        // 48,000,000 pixels against 1,080,000. The large one stays below the 50 million a note
        // takes, so it isn't left out.
        const QByteArray photo = TestImages::sweptPhotoJPEG(large ? QSize(8000, 6000) : QSize(1200, 900));
        const QByteArray base64 = photo.toBase64();
        const QByteArray file = kind == u"html"_qs ? "<p>A photo:</p><img src=\"data:image/jpeg;base64," + base64 + "\">"
            : kind == u"rtf"_qs                     ? "{\\rtf1\\ansi A photo:{\\pict\\jpegblip " + photo.toHex() + "}\\par}"
                                                    : "A photo: ![photo](data:image/jpeg;base64," + base64 + ")";
        auto opened = openProjectWith({}, {});
        AppState &state = *opened->state;
        QTemporaryDir dir;
        const QString path = writeFile(dir, u"Photo."_qs + kind, file);
        ImportRecord record(state);
        const TurnGaps turns(5);
        QVERIFY(state.importFilesIntoCurrentProject({path}));
        QTRY_VERIFY_WITH_TIMEOUT(record.outcome, 120000);
        const qint64 longest = turns.longest();
        qInfo("longest turn of the event loop %lld ms", longest);
        QCOMPARE(record.outcome->importedCount, 1);
        const NoteRecord &note = *record.outcome->lastImported;
        // The Markdown file is one line without breaks of its own, so taking the breaks out of the
        // body must give back the file exactly.
        if (kind == u"md"_qs) {
            // Text, broken into paragraphs short enough to lay out at once.
            QVERIFY(QString(note.body).remove(QLatin1Char('\n')) == QString::fromLatin1(file));
            QVERIFY(!note.richContentPayload);
        } else {
            const QList<std::shared_ptr<QuillNoteImageAttachment>> images = payloadImages(note.richContentPayload);
            QCOMPARE(images.size(), 1);
            QVERIFY(images.first()->imageData() == photo);
        }
        // The small row sets the measure and ends here; a small photo that took 20 ms allows the
        // large one 1,060 ms.
        if (!large) {
            smallTurns.insert(kind, longest);
            return;
        }
        // Room for a loaded machine: decoded here, the photo held the window for seconds.
        QVERIFY2(longest <= 1000 + 3 * smallTurns.value(kind),
                 qPrintable(u"%1 ms, the small photo's %2 ms"_qs.arg(longest).arg(smallTurns.value(kind))));
    }

    void fileImportStops_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("another project opened") << u"switch"_qs;
        QTest::newRow("quit") << u"quit"_qs;
        QTest::newRow("workspace gone") << u"destroyed"_qs;
    }

    // Closing the project, quitting or dropping the workspace midway ends
    // the import with every note made filed and stored, in order and in the
    // stored order, and nothing selected for it; nothing reaches the
    // project opened next.
    void fileImportStops()
    {
        QFETCH(QString, how);
        auto opened = openProjectWith({}, {note(u"Before"_qs, QUuid())});
        const QuillProjectRecord next = makeProject(u"Next"_qs);
        AppState *state = opened->state.get();
        const std::optional<QUuid> selected = state->selectedNoteID();
        QTemporaryDir dir;
        // Far more files than the 300 awaited below, so that the import is still going when it is
        // stopped.
        const QStringList paths = writeFiles(dir, 2000);
        std::optional<AppState::FileImportOutcome> outcome;
        // The test object receives the signal, not the state, which one row destroys while the
        // import runs.
        connect(state, &AppState::fileImportFinished, this,
                [&outcome](const AppState::FileImportOutcome &ended) { outcome = ended; });
        QVERIFY(state->importFilesIntoCurrentProject(paths));
        QTRY_VERIFY(state->notes().size() > 300);
        if (how == u"switch"_qs) {
            state->refreshProjects();
            state->openProject(next.id, false);
            QCOMPARE(state->currentProject()->id, next.id);
        }
        else if (how == u"quit"_qs)
            state->handleApplicationWillTerminate();
        else
            opened->state.reset();
        // No event loop is run between the stop and this check, so the end has to be signalled
        // within the call that stops the import, in the last row while the state is being
        // destroyed.
        QVERIFY(outcome);
        QCOMPARE(outcome->end, AppState::FileImportOutcome::End::stopped);
        // The more than 300 notes waited for included Before, so at least 300 had been imported
        // when the stop came.
        QVERIFY(outcome->importedCount >= 300 && outcome->importedCount < 2000);
        // In the last row the state is gone and the plain pointer to it may not be used;
        // opened->state is what tells.
        if (opened->state) {
            QVERIFY(!state->isImportingFiles());
            if (how == u"switch"_qs)
                QVERIFY(state->notes().isEmpty());
            else
                QCOMPARE(state->selectedNoteID(), selected);
        }
        // No turn due after it adds anything.
        QCoreApplication::processEvents();

        const QList<QUuid> root = opened->rootOrderOnDisk();
        QCOMPARE(root.size(), 1 + outcome->importedCount);
        QCOMPARE(opened->onDisk().notes.size(), 1 + outcome->importedCount);
        QCOMPARE(root.last(), outcome->lastImported->id);
        // A sample, every 97th: a note missing or out of place before it would shift the number in
        // its title.
        for (int i = 0; i < outcome->importedCount; i += 97)
            QCOMPARE(opened->noteOnDisk(root.at(1 + i))->title, QStringLiteral("File %1").arg(i, 4, 10, QLatin1Char('0')));
        QVERIFY(loadNotebook(next).notes.isEmpty());
    }

    void manyFilesNeedAProject()
    {
        AppState state;
        // The path names a file that was never written, yet it is the missing project that is
        // reported.
        QCOMPARE(state.importFilesIntoCurrentProject({m_dir.filePath(u"a.md"_qs)}).errorMessage(), u"No project is open."_qs);
        QVERIFY(!state.isImportingFiles());
    }

    void pdfNoteCopiedFromAnotherProject()
    {
        auto other = openProjectWith({}, {}, u"Other"_qs);
        QTemporaryDir dir;
        const Result<NoteRecord> original =
            other->state->importPDFFileIntoCurrentProject(writeFile(dir, u"Paper.pdf"_qs, PdfFixtures::makePdf(2)), std::nullopt);
        QVERIFY(original);
        const QString otherRoot = other->project.rootURL;

        auto opened = openProjectWith({}, {}, u"Here"_qs);
        // The PDF is found from the note and the root of its project together, so the other
        // project's root is passed along.
        const Result<NoteRecord> copy = opened->state->copyNoteIntoCurrentProject(*original, otherRoot);
        QVERIFY2(copy, qPrintable(copy.errorMessage()));
        QVERIFY(copy->isEmbeddedPDF());
        QVERIFY(copy->embeddedFileAssetID != original->embeddedFileAssetID);
        const std::optional<QString> file = PDFAssetStore::resolvedPDFURL(*copy, opened->project.rootURL);
        QVERIFY(file);
        QCOMPARE(readWhole(*file), readWhole(*PDFAssetStore::resolvedPDFURL(*original, otherRoot)));

        // Its file gone and no bytes of its own: nothing is made.
        QFile::remove(*PDFAssetStore::resolvedPDFURL(*original, otherRoot));
        const qsizetype before = opened->state->notes().size();
        const Result<NoteRecord> failed = opened->state->copyNoteIntoCurrentProject(*original, otherRoot);
        QCOMPARE(failed.errorMessage(), u"The PDF of this note could not be found."_qs);
        QCOMPARE(opened->state->notes().size(), before);
        // One file, from the copy that worked: the failed one left nothing behind in the assets.
        QCOMPARE(assetFiles(opened->project).size(), 1);
    }
};

QUILLSTEAD_TEST_MAIN(AppStateImportsTest)
#include "tst_AppStateImports.moc"
