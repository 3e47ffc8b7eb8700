// Oversized, deep and non-regular inputs at each entry point that takes
// them, each timed from handing the input over to the work being done (the
// document laid out where a user would see it), next to ordinary text of the
// same size laid out the same way in the same run: Ordinary/<bytes>.
#include "BenchFixtures.h"
#include "support/HostilePictures.h"
#include "support/TestImages.h"
#include "support/XSelectionOwner.h"

#include "App/QuillsteadDefaultsMigration.h"
#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "Models/Templates/NoteTemplateStore.h"
#include "Models/Records/QXChartModels.h"
#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Pdf/AnnotatedPDFDocument.h"
#include "Utilities/Images/DecodedImageCache.h"
#include "Utilities/Images/ImageDecoding.h"
#include "Utilities/Process/DetachedWork.h"
#include "Utilities/Formatting/MarkdownSyntaxHighlighter.h"
#include "Utilities/Charts/QXChartRenderer.h"
#include "Utilities/RichText/ExportManager.h"
#include "Utilities/RichText/PasteboardRichText.h"
#include "Utilities/RichText/SafeHtmlDocument.h"
#include "Utilities/RichText/TextDocumentArchive.h"
#include "Utilities/Text/ParagraphLength.h"
#include "Views/Editor/Pane/EditorDraftController.h"
#include "Views/Editor/Pane/EditorPaneSettings.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/Tables/TableEditing.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Window/Inspector/InspectorRowList.h"
#include "Views/Window/Inspector/VersionHistoryTimeline.h"
#include "Views/Window/RogueEditor/RogueEditorWindowView.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QJsonArray>
#include <QElapsedTimer>
#include <QImageReader>
#include <QJsonDocument>
#include <QMainWindow>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QUndoStack>
#include <QWindow>

#include <algorithm>

#include <sys/stat.h>

namespace {

QString &root()
{
    static QString path;
    return path;
}

QByteArray readSource(const char *relative)
{
    QFile file(QStringLiteral(QUILLSTEAD_SOURCE_DIR "/") + QLatin1String(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void layOut(QTextDocument &document)
{
    document.setTextWidth(765);
    benchmark::DoNotOptimize(document.documentLayout()->documentSize());
}

// Prose of about `bytes` bytes in paragraphs of a few hundred characters.
QString prose(qsizetype bytes)
{
    QRandomGenerator random(7);
    QString text;
    text.reserve(bytes);
    while (text.size() < bytes)
        text += BenchFixtures::words(random, 60) + QLatin1Char('\n');
    text.truncate(bytes);
    return text;
}

// The baseline of every row: plain text of the same size laid out.
void Ordinary(benchmark::State &state)
{
    const QString text = prose(state.range(0));
    for (auto _ : state) {
        QTextDocument document;
        document.setPlainText(text);
        layOut(document);
    }
}

// One paragraph of prose laid out: what the editors lay out at once at most
// (the longest paragraph they show), and again at each keystroke in it.
void OneParagraph(benchmark::State &state)
{
    const QString text = prose(state.range(0)).replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (auto _ : state) {
        QTextDocument document;
        document.setPlainText(text);
        layOut(document);
    }
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A template folder holding a FIFO behind a link and a 60 MB file.
void Templates_FifoAndOversized(benchmark::State &state)
{
    const QString folder = NoteTemplateStore::templatesDirectoryURL();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    ::mkfifo(QFile::encodeName(folder + QStringLiteral("/.p")).constData(), 0600);
    QFile::link(folder + QStringLiteral("/.p"), folder + QStringLiteral("/shared.json"));
    {
        QFile huge(folder + QStringLiteral("/huge.json"));
        huge.open(QIODevice::WriteOnly);
        huge.resize(60 * 1024 * 1024);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(NoteTemplateStore::loadTemplates());
    QDir(folder).removeRecursively();
}

// A 50 MB earlier preferences file at a launch after the copy was made.
void Preferences_Earlier50MB(benchmark::State &state)
{
    const QString legacy = UserDefaults::domainFilePath(QuillsteadDefaultsMigration::legacyDomainName);
    writeFile(legacy, "{\"settings.pad\": \"" + QByteArray(50 * 1024 * 1024, 'x') + "\"}");
    UserDefaults defaults(root() + QStringLiteral("/prefs.json"));
    defaults.setBool(QuillsteadDefaultsMigration::copyFlagKey, true);
    defaults.setBool(QuillsteadDefaultsMigration::themeFlagKey, true);
    for (auto _ : state)
        QuillsteadDefaultsMigration::migrateFromLegacyBundleIfNeeded(defaults);
    QFile::remove(legacy);
}

QByteArray chartJson(int points)
{
    QJsonArray array;
    for (int i = 0; i < points; ++i)
        array.append(QJsonObject{{QStringLiteral("id"), JsonCodec::uuidString(QUuid::createUuid())},
                                 {QStringLiteral("label"), QString::number(i)},
                                 {QStringLiteral("value"), i + 1}});
    return QJsonDocument(QJsonObject{{QStringLiteral("kind"), QStringLiteral("pie")}, {QStringLiteral("dataPoints"), array}})
        .toJson(QJsonDocument::Compact);
}

// A stored pie of 20,000 points read and drawn as a note shows it.
void Chart_Pie20000Points(benchmark::State &state)
{
    const QByteArray json = chartJson(20000);
    state.counters["bytes"] = json.size();
    for (auto _ : state) {
        const Result<QXChartBlock> block = QXChartBlock::fromJsonData(json);
        benchmark::DoNotOptimize(QXChartRenderer::image(*block, 3));
    }
}

// An HTML file of the source tree pasted as the pad and notes paste it.
void pasteHtml(benchmark::State &state, const char *relative)
{
    const QString html = QString::fromUtf8(readSource(relative));
    for (auto _ : state) {
        SafeHtmlDocument document;
        document.setBoundedHtml(html);
        layOut(document);
    }
}

// HTML of 50,000 nested elements.
void Paste_Html50000Nested(benchmark::State &state)
{
    pasteHtml(state, "tests/Utilities/fuzz-regressions/html/nested-50000-elements.html");
}

// 40 tables each inside the last (1,321 bytes).
void Paste_Html40NestedTables(benchmark::State &state)
{
    pasteHtml(state, "tests/Utilities/fuzz-regressions/html/nested-40-tables.html");
}

// A stored note of 32 tables each inside the last.
void Archive_32NestedTables(benchmark::State &state)
{
    const QByteArray archive = readSource("tests/Utilities/fuzz-regressions/archive/nested-32-tables.bin");
    state.counters["bytes"] = archive.size();
    for (auto _ : state) {
        const std::unique_ptr<QTextDocument> document = TextDocumentArchive::decode(archive);
        if (document)
            layOut(*document);
    }
}

// The largest table the insert command takes, inserted and laid out.
void InsertTable_Largest(benchmark::State &state)
{
    QTextEdit view;
    view.resize(800, 600);
    const TableEngine::TableStyle style = TableEngine::TableStyle::standard();
    for (auto _ : state) {
        view.clear();
        TableEngine::insertTable(50, TableEngine::maximumNewTableCells / 50, &view, style);
        benchmark::DoNotOptimize(view.document()->documentLayout()->documentSize());
    }
}

// 600 lines of unclosed italic markers in a Markdown note, against the same
// size of prose highlighted the same way.
void Markdown(benchmark::State &state, const QString &text)
{
    for (auto _ : state) {
        QTextDocument document;
        MarkdownSyntaxHighlighter highlighter(&document, QFont(), Qt::black, Qt::white);
        document.setPlainText(text);
        layOut(document);
    }
}

QString unclosedItalics()
{
    const QString line = QStringLiteral(" _a").repeated(1330).left(3990);
    return QStringList(600, line).join(QLatin1Char('\n'));
}

void Markdown_UnclosedItalics(benchmark::State &state) { Markdown(state, unclosedItalics()); }
void Markdown_Prose(benchmark::State &state) { Markdown(state, prose(unclosedItalics().size())); }

// A PDF of 200,000 page entries, every one the same page.
void Pdf_200000SamePage(benchmark::State &state)
{
    const QByteArray pdf = readSource("tests/Utilities/fuzz-regressions/pdf/pages-200000-same-page.pdf");
    for (auto _ : state)
        benchmark::DoNotOptimize(AnnotatedPDFDocument::fromData(pdf));
}

// Pictures that state a huge size.
void Image_Svg10000Square(benchmark::State &state)
{
    const QByteArray svg = readSource("tests/Utilities/fuzz-regressions/image/svg-declares-10000-square.svg");
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageDecoding::decode(svg));
}

void Image_Png9999Square(benchmark::State &state)
{
    const QByteArray png = readSource("tests/Utilities/fuzz-regressions/image/png-9999-square.png");
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageDecoding::decode(png));
}

// A 71-byte MNG whose reader states no size before decoding 9,999 × 9,999.
void Image_Mng9999Square(benchmark::State &state)
{
    const QByteArray mng = readSource("tests/Utilities/fuzz-regressions/image/mng-declares-9999-square.mng");
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageDecoding::decode(mng));
}

// HTML holding ten of those MNGs inline, as the editor reads a paste,
// against the same HTML without them.
QString htmlWithPictures(const QString &source)
{
    QString html = QStringLiteral("<p>A page with pictures.</p>");
    for (int i = 0; i < 10; ++i)
        html += QStringLiteral("<p>Paragraph %1<img src=\"%2\"></p>").arg(i).arg(source);
    return html;
}

void pasteHtmlText(benchmark::State &state, const QString &html)
{
    for (auto _ : state) {
        QMimeData mime;
        mime.setHtml(html);
        const std::unique_ptr<QTextDocument> document = PasteboardRichText::read(&mime);
        layOut(*document);
    }
}

void Paste_HtmlTenMngPictures(benchmark::State &state)
{
    const QByteArray mng = readSource("tests/Utilities/fuzz-regressions/image/mng-declares-9999-square.mng");
    pasteHtmlText(state, htmlWithPictures(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(mng.toBase64())));
}

void Paste_HtmlTenPicturesLeftOut(benchmark::State &state)
{
    pasteHtmlText(state, htmlWithPictures(QStringLiteral("https://example.invalid/picture.png")));
}

// Pictures whose files hide their cost: a 35-byte GIF whose logical screen
// is 11,000 pixels square behind a 1 x 1 frame, and a 76 KB JPEG of
// 7,000 x 7,000 in 1,000 scans. As the app reads them (refused from their
// headers), against Qt's reader left to itself in the same run (Raw).
QByteArray hiddenCostPicture(int which)
{
    return readSource(which == 0 ? "tests/Utilities/fuzz-regressions/image/gif-screen-11000-square-frame-1x1.gif"
                                 : "tests/Utilities/fuzz-regressions/image/jpeg-7000-square-1000-scans.jpg");
}

void Image_HiddenCost(benchmark::State &state)
{
    const QByteArray bytes = hiddenCostPicture(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageDecoding::decode(bytes));
}

// Qt's reader left to itself, told the format by the bytes.
void readByQt(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    benchmark::DoNotOptimize(reader.read());
}

// The same in each run, with the app's allocation limit.
void readByQtAlone(benchmark::State &state, const QByteArray &bytes)
{
    QImageReader::setAllocationLimit(ImageDecoding::allocationLimitMB);
    for (auto _ : state)
        readByQt(bytes);
}

void Image_HiddenCostRaw(benchmark::State &state)
{
    readByQtAlone(state, hiddenCostPicture(int(state.range(0))));
}

// Pictures inside the pixel budget whose files are small, made from a seed:
// 0 the 11 KB JPEG of 1,000 scans with a stray byte before a marker, 1 the
// 230 KB GIF of a 7,000-pixel square screen and 10,000 frames, 2 the 190 KB
// PNG whose data inflates to 7,000 x 7,000 RGBA, 3 the same of 16-bit
// samples; 4 a plain 12-megapixel photo as the control. As the app decodes
// them (refused where what decoding takes passes the limits), against Qt's
// reader left to itself in the same run (Raw).
const HostilePictures::Kind decodeCostKinds[] = {
    HostilePictures::Kind::StrayByteScansJpeg, HostilePictures::Kind::ManyFrameGif, HostilePictures::Kind::InflatingPng,
    HostilePictures::Kind::InflatingPng16, HostilePictures::Kind::LargePhoto};

void Image_DecodeCost(benchmark::State &state)
{
    const HostilePictures::Kind kind = decodeCostKinds[state.range(0)];
    const QByteArray bytes = HostilePictures::make(kind);
    state.SetLabel(HostilePictures::name(kind));
    bool decoded = false;
    for (auto _ : state) {
        const Result<QImage, ImageDecoding::Check> image = ImageDecoding::read(bytes);
        decoded = image.ok();
        benchmark::DoNotOptimize(image);
    }
    state.counters["decoded"] = decoded;
    state.counters["kB"] = double(bytes.size()) / 1000;
}

void Image_DecodeCostRaw(benchmark::State &state)
{
    const HostilePictures::Kind kind = decodeCostKinds[state.range(0)];
    state.SetLabel(HostilePictures::name(kind));
    readByQtAlone(state, HostilePictures::make(kind));
}

// Pictures within the limits whose files compress as well as any, made from
// a seed: 0 a 24-megapixel progressive photo of a smooth sky, 1 the same of
// 48 megapixels, 2 a PNG screenshot of a plain 8K screen, 3 a 7,000 x 7,000
// line drawing in a one-bit palette PNG; 4 the plain 12-megapixel photo as
// the control. Each iteration decodes the picture as the app does and by
// Qt's reader of the same bytes, in turn, so that both meet the same load:
// the time is the app's, `qt_ms` Qt's reader's, `ratio` the first over the second.
const HostilePictures::Kind plainPictureKinds[] = {
    HostilePictures::Kind::SmoothSky24, HostilePictures::Kind::SmoothSky48, HostilePictures::Kind::PlainScreen8K,
    HostilePictures::Kind::LineDrawingPng, HostilePictures::Kind::LargePhoto};

void Image_DecodeAgainstQt(benchmark::State &state)
{
    const HostilePictures::Kind kind = plainPictureKinds[state.range(0)];
    const QByteArray bytes = HostilePictures::make(kind);
    state.SetLabel(HostilePictures::name(kind));
    QImageReader::setAllocationLimit(ImageDecoding::allocationLimitMB);
    const auto app = [&bytes] {
        QElapsedTimer timer;
        timer.start();
        const Result<QImage, ImageDecoding::Check> image = ImageDecoding::read(bytes);
        benchmark::DoNotOptimize(image);
        return std::pair(double(timer.nsecsElapsed()), image.ok());
    };
    const auto qt = [&bytes] {
        QElapsedTimer timer;
        timer.start();
        readByQt(bytes);
        return double(timer.nsecsElapsed());
    };
    double appTotal = 0;
    double qtTotal = 0;
    bool decoded = false;
    bool appFirst = true;
    for (auto _ : state) {
        double qtTime = appFirst ? 0 : qt();
        const auto [appTime, ok] = app();
        if (appFirst)
            qtTime = qt();
        appFirst = !appFirst;
        state.SetIterationTime(appTime / 1e9);
        appTotal += appTime;
        qtTotal += qtTime;
        decoded = ok;
    }
    state.counters["qt_ms"] = qtTotal / 1e6 / double(state.iterations());
    state.counters["ratio"] = appTotal / qtTotal;
    state.counters["decoded"] = decoded;
    state.counters["kB"] = double(bytes.size()) / 1000;
}

// Ten of them in a paste, as the editor reads it: HTML (0: the GIF, 1: the
// JPEG) or RTF pictures (2, 3); against the same paste with bytes as long
// as the JPEG's that are no picture (4: HTML, 5: RTF), so that all of it is
// the text and its reading.
void Paste_TenHiddenCostPictures(benchmark::State &state)
{
    const int which = int(state.range(0));
    const QByteArray picture = which < 4 ? hiddenCostPicture(which % 2) : QByteArray(hiddenCostPicture(1).size(), '\0');
    if (which < 2 || which == 4) {
        pasteHtmlText(state, htmlWithPictures(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(picture.toBase64())));
        return;
    }
    QByteArray rtf = "{\\rtf1\\ansi A page with pictures.\\par\n";
    for (int i = 0; i < 10; ++i)
        rtf += "Paragraph " + QByteArray::number(i) + "{\\pict" + (which == 2 ? "\\pngblip" : "\\jpegblip") + " "
            + picture.toHex() + "}\\par\n";
    rtf += "}";
    for (auto _ : state) {
        QMimeData mime;
        mime.setData(QStringLiteral("text/rtf"), rtf);
        const std::unique_ptr<QTextDocument> document = PasteboardRichText::read(&mime);
        layOut(*document);
    }
}

// The Version History sheet opened on 20,000 snapshots.
void VersionHistory_20000(benchmark::State &state)
{
    QList<NoteVersionSnapshot> snapshots;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-100);
    for (int i = 0; i < 20000; ++i) {
        NoteVersionSnapshot snapshot;
        snapshot.id = QUuid::createUuid();
        snapshot.capturedAt = start.addSecs(i);
        snapshot.title = QString::number(i);
        snapshot.bodyPlain = QStringLiteral("body");
        snapshots.append(snapshot);
    }
    for (auto _ : state) {
        VersionHistoryTimeline timeline(snapshots, {}, {});
        timeline.resize(480, 560);
        timeline.show();
        QCoreApplication::processEvents();
    }
}

// An annotation row holding 5 MB of text, measured as the inspector does.
void AnnotationRow_5MB(benchmark::State &state)
{
    InspectorListRow row;
    row.title = QStringLiteral("Comment - page 1");
    row.detail = prose(5 * 1024 * 1024);
    row.detailLines = 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(InspectorRowListView::rowHeight(row, 260));
}

// Imports at their caps: the file read and converted, the note laid out.
void Import(benchmark::State &state, const QString &name, const QByteArray &bytes)
{
    const QString path = root() + QLatin1Char('/') + name;
    writeFile(path, bytes);
    state.counters["bytes"] = bytes.size();
    for (auto _ : state) {
        const Result<AppState::ImportedNotePayload> payload = AppState::importPayload(path);
        QTextDocument document;
        document.setPlainText(payload ? payload->body : QString());
        layOut(document);
    }
}

// The files at their caps: prose, Markdown, HTML and RTF (in paragraphs or
// as one paragraph).
QByteArray textAtCap() { return prose(AppState::maxTextImportFileBytes).toUtf8(); }

QByteArray markdownAtCap()
{
    QByteArray markdown;
    QRandomGenerator random(4);
    while (markdown.size() < AppState::maxMarkdownImportFileBytes - 2000)
        markdown += "## " + BenchFixtures::words(random, 4).toUtf8() + "\n\n- " + BenchFixtures::words(random, 30).toUtf8()
                  + " **bold** _it_\n\n";
    return markdown;
}

QByteArray htmlAtCap()
{
    QByteArray html = "<html><body>";
    QRandomGenerator random(3);
    while (html.size() < AppState::maxHtmlImportFileBytes - 2000)
        html += "<p>" + BenchFixtures::words(random, 40).toUtf8() + " <b>bold</b> <i>it</i></p>\n";
    return html + "</body></html>";
}

QByteArray rtfAtCap(bool oneParagraph)
{
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Helvetica;}}\\f0\\fs24 ";
    QRandomGenerator random(5);
    while (rtf.size() < AppState::maxImportFileBytes - 2000)
        rtf += BenchFixtures::words(random, 40).toUtf8() + (oneParagraph ? " {\\b bold} " : " {\\b bold} \\par\n");
    return rtf + (oneParagraph ? "\\par}" : "}");
}

void Import_TextAtCap(benchmark::State &state) { Import(state, QStringLiteral("a.txt"), textAtCap()); }
void Import_HtmlAtCap(benchmark::State &state) { Import(state, QStringLiteral("a.html"), htmlAtCap()); }
// The RTF at its cap in one paragraph: broken into paragraphs as it is read.
void Import_RtfOneParagraphAtCap(benchmark::State &state) { Import(state, QStringLiteral("one.rtf"), rtfAtCap(true)); }
void Import_RtfAtCap(benchmark::State &state) { Import(state, QStringLiteral("a.rtf"), rtfAtCap(false)); }

// Turns of the event loop after an input is handed over: the time until the
// first turn (the window answering again) is the benchmark's time; the longest
// the loop was held until `done` and the time until then are counters.
class LoopWatch {
public:
    LoopWatch()
    {
        m_turns.setInterval(0);
        QObject::connect(&m_turns, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_firstTurn < 0)
                m_firstTurn = now;
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_firstTurn = -1;
        m_last = 0;
        m_longest = 0;
        m_longestBeforeSplit = -1;
        m_turns.start();
        m_clock.start();
    }
    template <typename Done>
    void runUntil(benchmark::State &state, Done done)
    {
        while (m_firstTurn < 0 || !done())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        m_turns.stop();
        state.SetIterationTime(double(m_firstTurn) / 1e9);
        m_longestMs += double(std::max(m_longest, m_longestBeforeSplit)) / 1e6;
        if (m_longestBeforeSplit >= 0) {
            m_beforeSplitMs += double(m_longestBeforeSplit) / 1e6;
            m_afterSplitMs += double(m_longest) / 1e6;
            ++m_splitRuns;
        }
        m_doneMs += double(m_clock.nsecsElapsed()) / 1e6;
        ++m_runs;
    }
    // The longest block before this and the one after are also counted on their own.
    void split()
    {
        m_longestBeforeSplit = m_longest;
        m_longest = 0;
    }
    // The split's two counters are named for what it parts, a key by default.
    void report(benchmark::State &state, const char *before = "longest_before_key_ms",
                const char *after = "longest_after_key_ms") const
    {
        if (m_runs == 0)
            return;
        state.counters["longest_blocked_ms"] = m_longestMs / m_runs;
        state.counters["laid_out_ms"] = m_doneMs / m_runs;
        if (m_splitRuns > 0) {
            state.counters[before] = m_beforeSplitMs / m_splitRuns;
            state.counters[after] = m_afterSplitMs / m_splitRuns;
        }
    }

private:
    QTimer m_turns;
    QElapsedTimer m_clock;
    qint64 m_firstTurn = -1;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_longestBeforeSplit = -1;
    double m_longestMs = 0;
    double m_doneMs = 0;
    double m_beforeSplitMs = 0;
    double m_afterSplitMs = 0;
    int m_runs = 0;
    int m_splitRuns = 0;
};

bool endLaidOut(const QTextDocument *document, qsizetype characters)
{
    return document && document->characterCount() > characters && document->lastBlock().layout()->lineCount() > 0;
}

// Ordinary prose in paragraphs of about 70 characters, as typed notes hold.
QString shortParagraphs(qsizetype bytes)
{
    const QString line = QStringLiteral("Ordinary words that wrap once or twice in the text column of the pane.\n");
    return line.repeated(bytes / line.size());
}

// The same text with every line feed a space: one paragraph.
QString oneParagraph(qsizetype bytes)
{
    return shortParagraphs(bytes).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// A project holding a short note and `others`, open in an editor pane shown
// in its window, with the short note selected.
class PaneFixture {
public:
    explicit PaneFixture(const QList<NoteRecord> &others = {})
        : shortNote(note(QStringLiteral("Short"), QStringLiteral("A few words.")))
        , m_projectID(createProject(shortNote, others))
    {
        appState.openProject(m_projectID, false);
        appState.selectNote(shortNote.id);
        pane = new EditorPaneView(&appState, &m_window);
        pane->resize(1100, 800);
        m_window.resize(1100, 800);
        m_window.show();
        while (!document())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    static NoteRecord note(const QString &title, const QString &body)
    {
        NoteRecord record;
        record.id = QUuid::createUuid();
        record.folderID = folderID();
        record.title = title;
        record.body = body;
        record.createdAt = record.updatedAt = QDateTime::currentDateTimeUtc();
        return record;
    }

    QTextDocument *document() const { return pane->editor() ? pane->editor()->textView()->document() : nullptr; }

    NoteRecord shortNote;

private:
    static QUuid folderID()
    {
        static const QUuid id = QUuid::createUuid();
        return id;
    }

    // Before the app state, which lists the projects once it is made.
    static QUuid createProject(const NoteRecord &first, const QList<NoteRecord> &others)
    {
        Result<QuillProjectRecord> project = ProjectLibraryController::createProject(QStringLiteral("Long"), std::nullopt);
        FolderRecord folder;
        folder.id = folderID();
        folder.name = QStringLiteral("Notes");
        PersistenceController store(ProjectLibraryController::projectDataDirectoryURL(project->rootURL));
        if (!store.save(NotebookSnapshot{{folder}, QList<NoteRecord>{first} + others, std::nullopt}))
            qFatal("cannot save the notes");
        return project->id;
    }

    QUuid m_projectID;

public:
    AppState appState;

private:
    QWidget m_window;

public:
    EditorPaneView *pane = nullptr;
};

// A long plain note selected in the editor pane, shown in its window, after
// a short note: until the window answers, and until the note's end is laid out.
void LongNote(benchmark::State &state, const QString &body)
{
    const NoteRecord longNote = PaneFixture::note(QStringLiteral("Long"), body);
    PaneFixture fixture({longNote});
    LoopWatch watch;
    for (auto _ : state) {
        watch.start();
        fixture.appState.selectNote(longNote.id);
        watch.runUntil(state, [&] { return endLaidOut(fixture.document(), longNote.body.size()); });
        fixture.appState.selectNote(fixture.shortNote.id);
        QCoreApplication::processEvents();
    }
    watch.report(state);
}

// The editors' mode while it lives.
class EditorMode {
public:
    explicit EditorMode(const QString &mode) { UserDefaults::standard().setString(EditorPaneSettings::editorMode, mode); }
    ~EditorMode()
    {
        UserDefaults::standard().setString(EditorPaneSettings::editorMode, EditorPaneSettings::plainTextMode);
    }
};

// What follows a paste in a row.
enum class AfterPaste { Nothing, WindowReactivated, UndoneAndRedone, KeyTyped, Refused };

// Text put on the clipboard and pasted at the end of the short note shown in
// the editor pane (its paste action, as Ctrl+V runs it), in a plain or a rich
// note: until the window answers, and until the paste's end is laid out. The
// paste is undone between runs. After the paste, another window may be
// activated and then the pane's again while the paste is laid out, or a key
// typed at once; or the paste, once laid out, undone and then redone, which
// is what is timed then.
// With `rtf` or `html` the clipboard holds it beside the text, as a word
// processor's or a browser's copy does.
void Paste(benchmark::State &state, const QString &text, const QString &mode, AfterPaste after = AfterPaste::Nothing,
           const QByteArray &rtf = {}, const QString &html = {})
{
    const EditorMode editorMode(mode);
    PaneFixture fixture;
    QuillsteadTextView *view = fixture.pane->editor()->textView();
    const auto activate = [](QWidget *window) {
        window->activateWindow();
        while (QApplication::activeWindow() != window)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    // Pasted into the view with the keyboard, in its active window.
    activate(view->window());
    view->setFocus();
    while (!view->hasFocus())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QWidget other;
    other.show();
    if (rtf.isEmpty() && html.isEmpty()) {
        QGuiApplication::clipboard()->setText(text);
    } else {
        auto *mime = new QMimeData;
        mime->setText(text);
        if (!rtf.isEmpty())
            mime->setData(QStringLiteral("text/rtf"), rtf);
        if (!html.isEmpty())
            mime->setHtml(html);
        QGuiApplication::clipboard()->setMimeData(mime);
    }
    const auto laidOut = [&] { return endLaidOut(view->document(), text.size()); };
    // A rich note's plain paste also until its autosave is stored, then one
    // more key and its autosave: the loop must keep turning through both.
    // The longest blocks before that key and from it on are also reported.
    const bool throughAutosaves = mode == EditorPaneSettings::richTextMode && after == AfterPaste::Nothing;
    const QUuid noteID = fixture.shortNote.id;
    const auto storedLength = [&] {
        for (const NoteRecord &note : fixture.appState.notes()) {
            if (note.id == noteID)
                return note.body.size();
        }
        return qsizetype(0);
    };
    LoopWatch watch;
    for (auto _ : state) {
        view->moveCursor(QTextCursor::End);
        if (after == AfterPaste::UndoneAndRedone) {
            view->paste();
            while (!laidOut())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            view->undo();
            QCoreApplication::processEvents();
        }
        const qsizetype before = storedLength();
        watch.start();
        if (after == AfterPaste::UndoneAndRedone)
            view->redo();
        else
            view->paste();
        if (after == AfterPaste::WindowReactivated) {
            activate(&other);
            activate(view->window());
        }
        if (after == AfterPaste::KeyTyped) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
            QCoreApplication::sendEvent(view, &press);
            QCoreApplication::sendEvent(view, &release);
        }
        bool keyTyped = false;
        qsizetype afterPaste = 0;
        watch.runUntil(state, [&] {
            if (after == AfterPaste::Refused)
                return true;
            if (!laidOut())
                return false;
            if (!throughAutosaves)
                return true;
            if (!keyTyped && storedLength() > before + text.size() / 2) {
                afterPaste = storedLength();
                keyTyped = true;
                watch.split();
                QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
                QCoreApplication::sendEvent(view, &press);
                QCoreApplication::sendEvent(view, &release);
            }
            return keyTyped && storedLength() > afterPaste;
        });
        if (keyTyped || after == AfterPaste::KeyTyped)
            view->undo();
        view->undo();
        fixture.pane->draftController()->flushPendingDraft();
        QCoreApplication::processEvents();
    }
    watch.report(state);
}

void Paste_PlainNote(benchmark::State &state) { Paste(state, shortParagraphs(state.range(0)), EditorPaneSettings::plainTextMode); }
void Paste_PlainNoteOneParagraph(benchmark::State &state)
{
    Paste(state, oneParagraph(state.range(0)), EditorPaneSettings::plainTextMode);
}
void Paste_RichNote(benchmark::State &state) { Paste(state, shortParagraphs(state.range(0)), EditorPaneSettings::richTextMode); }
void Paste_PlainNoteWindowReactivated(benchmark::State &state)
{
    Paste(state, shortParagraphs(state.range(0)), EditorPaneSettings::plainTextMode, AfterPaste::WindowReactivated);
}
void Paste_RichNoteWindowReactivated(benchmark::State &state)
{
    Paste(state, shortParagraphs(state.range(0)), EditorPaneSettings::richTextMode, AfterPaste::WindowReactivated);
}
void Paste_PlainNoteRedone(benchmark::State &state)
{
    Paste(state, shortParagraphs(state.range(0)), EditorPaneSettings::plainTextMode, AfterPaste::UndoneAndRedone);
}
void Paste_PlainNoteTypedInto(benchmark::State &state)
{
    Paste(state, shortParagraphs(state.range(0)), EditorPaneSettings::plainTextMode, AfterPaste::KeyTyped);
}
// More than a paste takes, refused: until the window answers.
void Paste_PlainNoteOverCap(benchmark::State &state)
{
    Paste(state, shortParagraphs(state.range(0)), EditorPaneSettings::plainTextMode, AfterPaste::Refused);
}
void Paste_RichNoteOverCap(benchmark::State &state)
{
    Paste(state, shortParagraphs(state.range(0)), EditorPaneSettings::richTextMode, AfterPaste::Refused);
}

// RTF of `characters` in paragraphs of about 70, as a word processor writes
// it, with a bookmark every `bookmarkEvery` characters (none for 0); and its text.
std::pair<QByteArray, QString> bookmarkedRtf(qsizetype characters, qsizetype bookmarkEvery)
{
    const QString text = shortParagraphs(characters);
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Helvetica;}}\\f0\\fs24 ";
    rtf.reserve(characters * 5);
    qsizetype bookmarks = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (bookmarkEvery > 0 && i % bookmarkEvery == 0) {
            const QByteArray name = "_Ref" + QByteArray::number(++bookmarks);
            rtf += "{\\*\\bkmkstart " + name + "}{\\*\\bkmkend " + name + "}";
        }
        rtf += text.at(i) == QLatin1Char('\n') ? QByteArray("\\par\n") : QByteArray(1, char(text.at(i).unicode()));
    }
    return {rtf + "}", text.trimmed()};
}

// 100,000 characters of RTF with 10,000 bookmarks (one every ten characters)
// pasted into a rich note, against the same RTF without them, through the
// pane's paste as Ctrl+V runs it and until both autosaves are stored.
void Paste_RichNoteRtf(benchmark::State &state)
{
    const auto [rtf, text] = bookmarkedRtf(100'000, state.range(0));
    state.counters["bytes"] = rtf.size();
    Paste(state, text, EditorPaneSettings::richTextMode, AfterPaste::Nothing, rtf);
}

// A web page copied from a browser and pasted into a rich note, as Ctrl+V
// runs it and until both autosaves are stored: 50,000 rows of a two-column
// table (0) against the same cells as paragraphs (1); 8,000 named places
// (2) against the same words without names (3).
void Paste_RichNoteHtml(benchmark::State &state)
{
    const int kind = int(state.range(0));
    QString html;
    QString text;
    if (kind < 2) {
        html = kind == 0 ? QStringLiteral("<table>") : QString();
        for (int row = 0; row < 50'000; ++row) {
            const QString a = QStringLiteral("row %1 first").arg(row);
            const QString b = QStringLiteral("row %1 second").arg(row);
            html += kind == 0 ? QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(a, b)
                              : QStringLiteral("<p>%1</p><p>%2</p>").arg(a, b);
            text += a + QLatin1Char('\t') + b + QLatin1Char('\n');
        }
        html += kind == 0 ? QStringLiteral("</table>") : QString();
    } else {
        for (int place = 0; place < 8'000; ++place) {
            const QString words = QStringLiteral("place %1 ").arg(place);
            html += kind == 2 ? QStringLiteral("<a name=\"p%1\"></a>%2").arg(place).arg(words) : words;
            text += words;
        }
        html = QStringLiteral("<p>") + html + QStringLiteral("</p>");
    }
    state.counters["bytes"] = html.toUtf8().size();
    Paste(state, text.trimmed(), EditorPaneSettings::richTextMode, AfterPaste::Nothing, {}, html);
}

// The short note shown in a rich editor pane, its window active and its
// view focused, for pictures to be pasted or dropped at its end; each run's
// are taken out again after it.
struct PicturePane {
    PicturePane()
    {
        view->window()->activateWindow();
        while (QApplication::activeWindow() != view->window())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        view->setFocus();
    }
    // Before a run: the caret at the note's end.
    void begin()
    {
        view->moveCursor(QTextCursor::End);
        before = pictures();
        steps = view->undoStack()->index();
    }
    bool kept() const { return pictures() > before; }
    // After a run: its steps undone and the note's draft written.
    void end()
    {
        while (view->undoStack()->index() > steps)
            view->undo();
        fixture.pane->draftController()->flushPendingDraft();
        QCoreApplication::processEvents();
    }
    qsizetype pictures() const { return view->document()->toRawText().count(QChar::ObjectReplacementCharacter); }

    const EditorMode editorMode{EditorPaneSettings::richTextMode};
    PaneFixture fixture;
    QuillsteadTextView *const view = fixture.pane->editor()->textView();
    qsizetype before = 0;
    int steps = 0;
};

// Whether nothing has been read beside the window for a while, `quiet`
// timing how long; it starts again whenever something is.
bool quietBesideWindow(QElapsedTimer &quiet)
{
    if (DetachedWork::running() > 0) {
        quiet.invalidate();
        return false;
    }
    if (!quiet.isValid())
        quiet.start();
    return quiet.elapsed() > 300;
}

// A picture pasted into the short note shown in a rich editor pane, with
// Ctrl+V's action, in three ways: inside a page's HTML (0), as a browser's
// Copy Image puts it, the picture with the page's markup naming it (1), and
// alone (2); and three pictures: a 1-megapixel photo, the control (0), a
// 48-megapixel one (1), and a JPEG of 1,000 scans with a stray byte before a
// marker, which hides them from a count of the markers (2). Until the picture
// is in (or told as left out) and nothing is read beside the window any more,
// its display too. Goal: the longest block of the window at most 1.5 times
// the 1-megapixel photo's, pasted the same way.
void Paste_Picture(benchmark::State &state)
{
    const int way = int(state.range(0));
    const int kind = int(state.range(1));
    static const QByteArray small = TestImages::sweptPhotoJPEG(QSize(1200, 900));
    static const QByteArray large = TestImages::sweptPhotoJPEG(QSize(8000, 6000));
    static const QByteArray scans = HostilePictures::make(HostilePictures::Kind::StrayByteScansJpeg);
    const QByteArray &picture = kind == 0 ? small : kind == 1 ? large : scans;
    state.counters["picture_bytes"] = double(picture.size());
    PicturePane pane;
    QuillsteadTextView *view = pane.view;
    LoopWatch watch;
    for (auto _ : state) {
        auto *mime = new QMimeData;
        if (way == 0) {
            mime->setHtml(QStringLiteral("<p>A photo:</p><img src=\"data:image/jpeg;base64,%1\">")
                              .arg(QString::fromLatin1(picture.toBase64())));
        } else {
            mime->setData(QStringLiteral("image/jpeg"), picture);
            if (way == 1)
                mime->setHtml(QStringLiteral("<meta charset=\"utf-8\"><img src=\"https://example.com/photo.jpg\">"));
        }
        QGuiApplication::clipboard()->setMimeData(mime);
        pane.begin();
        watch.start();
        view->paste();
        // Read, put in and shown (a large picture is decoded for the screen
        // beside the window too), or left out with its notice: once nothing
        // has been read beside the window for a while.
        QElapsedTimer quiet;
        watch.runUntil(state, [&] { return quietBesideWindow(quiet); });
        state.counters["kept"] = pane.kept() ? 1 : 0;
        pane.end();
    }
    watch.report(state);
}

// Another program's picture, pasted (way 0) or dropped as data (1), under an
// X server (run with QT_QPA_PLATFORM=xcb under Xvfb): a client of the
// benchmark's own owns the clipboard or drags onto the window and hands the
// picture over in increments as programs do, then it is read and put in.
// Way 2 is Qt's own reading of the same clipboard on the window's thread,
// as a paste read it before, for reference. Picture 0: a 1-megapixel photo
// as PNG (the control); 1: a 48-megapixel photo as PNG (74 MB); 2: the same
// as an uncompressed TIFF (144 MB). Until the picture is in and nothing is
// read beside the window any more; the longest block while it is handed
// over and after are counted apart. Goal: the longest block while it is
// handed over at most 1.5 times the control's, or 100 ms.
void Paste_PictureHandedOver(benchmark::State &state)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("needs an X server: run with QT_QPA_PLATFORM=xcb under Xvfb");
        return;
    }
    const int way = int(state.range(0));
    const int kind = int(state.range(1));
    // Decoded as a note decodes it: Qt's reader takes no picture this large.
    static const QImage photo = ImageDecoding::read(TestImages::sweptPhotoJPEG(QSize(8000, 6000)))
                                    ->convertToFormat(QImage::Format_RGB888);
    static const QByteArray control = TestImages::encoded(QImage::fromData(TestImages::sweptPhotoJPEG(QSize(1200, 900))), "PNG");
    // A photo's grain, which PNG keeps: 74 MB, more than a camera's PNG of 57 MB.
    static const QByteArray png = [&] {
        QImage grainy = photo;
        quint32 seed = 7;
        for (int y = 0; y < grainy.height(); ++y) {
            uchar *row = grainy.scanLine(y);
            for (int x = 0; x < grainy.width() * 3; ++x) {
                seed = seed * 1664525u + 1013904223u;
                row[x] ^= uchar(seed >> 29);
            }
        }
        return TestImages::encoded(grainy, "PNG");
    }();
    static const QByteArray tiff = TestImages::encoded(photo, "TIFF");
    const QByteArray &picture = kind == 0 ? control : kind == 1 ? png : tiff;
    state.counters["picture_bytes"] = double(picture.size());
    PicturePane pane;
    QuillsteadTextView *view = pane.view;
    const auto handingOver = [view] {
        const QList<QuillsteadTextView::PendingMark> marks = view->pendingMarksOnScreen();
        return std::any_of(marks.cbegin(), marks.cend(), [](const QuillsteadTextView::PendingMark &mark) {
            return mark.awaited == PendingInsertions::Awaited::handOver;
        });
    };
    LoopWatch watch;
    for (auto _ : state) {
        XSelectionOwner owner(qgetenv("DISPLAY"), {{kind == 2 ? "image/tiff" : "image/png", picture}}, {});
        pane.begin();
        bool handedOver = false;
        if (way != 1)
            owner.ownClipboard();
        watch.start();
        if (way == 2) {
            const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
            state.counters["kept"] = clipboard->data(QString::fromLatin1(kind == 2 ? "image/tiff" : "image/png")).size() == picture.size();
            watch.runUntil(state, [] { return true; });
            continue;
        }
        if (way == 0) {
            view->paste();
        } else {
            const QPoint at = view->viewport()->mapToGlobal(view->cursorRect().center());
            owner.dropOn(uint32_t(view->window()->windowHandle()->winId()), at);
        }
        QElapsedTimer quiet;
        watch.runUntil(state, [&] {
            if (!handedOver && (way == 0 ? !handingOver() : owner.dropFinished())) {
                handedOver = true;
                watch.split();
            }
            if (!handedOver) {
                quiet.invalidate();
                return false;
            }
            return quietBesideWindow(quiet);
        });
        state.counters["kept"] = pane.kept() ? 1 : 0;
        pane.end();
    }
    watch.report(state, "longest_handing_over_ms", "longest_after_handed_over_ms");
}

// A file imported and shown: read, filed as a new note and selected, so the
// pane shows it; until the window answers and the note's end is laid out.
// At once, as a Drive import does, or as the pane's file chooser does, read
// and converted beside the main thread. Each run's note is deleted afterwards.
enum class ImportPath { AtOnce, AsChosen };
void ImportIntoPane(benchmark::State &state, const QString &name, const QByteArray &bytes, const QString &mode,
                    ImportPath how = ImportPath::AtOnce)
{
    const EditorMode editorMode(mode);
    const QString path = root() + QLatin1Char('/') + name;
    writeFile(path, bytes);
    state.counters["bytes"] = bytes.size();
    PaneFixture fixture;
    LoopWatch watch;
    std::optional<NoteRecord> note;
    QObject::connect(&fixture.appState, &AppState::fileImportFinished,
                     [&note](const AppState::FileImportOutcome &outcome) { note = outcome.lastImported; });
    for (auto _ : state) {
        note.reset();
        watch.start();
        if (how == ImportPath::AsChosen) {
            if (const Status started = fixture.appState.importFilesIntoCurrentProject({path}); !started)
                qFatal("%s", qPrintable(started.errorMessage()));
        } else {
            const Result<NoteRecord> imported = fixture.appState.importFinderFileIntoCurrentProject(path);
            if (!imported)
                qFatal("%s", qPrintable(imported.errorMessage()));
            note = *imported;
        }
        watch.runUntil(state, [&] { return note && endLaidOut(fixture.document(), note->body.size() - 1); });
        fixture.appState.selectNote(fixture.shortNote.id);
        fixture.appState.moveNoteToTrash(note->id);
        QCoreApplication::processEvents();
    }
    watch.report(state);
}

// 500,000 random bytes written out as one line: hex digits, with no place
// for a line to break (0); base64, which breaks after "+" and "/" (1); or
// the hex digits in words of eight (2).
QByteArray oneLine(int kind)
{
    QByteArray bytes(500'000, Qt::Uninitialized);
    QRandomGenerator(3).fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    if (kind == 1)
        return bytes.toBase64();
    const QByteArray hex = bytes.toHex();
    if (kind == 0)
        return hex;
    QByteArray words;
    for (qsizetype at = 0; at < hex.size(); at += 8)
        words += hex.mid(at, 8) + ' ';
    return words;
}

// A line of 100,000 ">" (0) or 100,000 characters of prose on one line (1).
QByteArray markdownLine(int kind)
{
    return kind == 0 ? QByteArray(100'000, '>') : oneParagraph(100'000).toUtf8();
}

// The note the one-line import made, laid out as a page to print or export.
void Export_OneLine(benchmark::State &state)
{
    NoteRecord note;
    note.title = QStringLiteral("Line");
    note.body = ParagraphLength::bounded(QString::fromLatin1(oneLine(int(state.range(0)))));
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportManager::printablePage(note).size);
}

void ImportChosen_OneLine(benchmark::State &state)
{
    ImportIntoPane(state, QStringLiteral("line.txt"), oneLine(int(state.range(0))), EditorPaneSettings::plainTextMode,
                   ImportPath::AsChosen);
}
void ImportChosen_MarkdownLine(benchmark::State &state)
{
    ImportIntoPane(state, QStringLiteral("line.md"), markdownLine(int(state.range(0))), EditorPaneSettings::markdownMode,
                   ImportPath::AsChosen);
}

void ImportIntoPane_Text(benchmark::State &state)
{
    ImportIntoPane(state, QStringLiteral("a.txt"), textAtCap(), EditorPaneSettings::plainTextMode);
}
void ImportIntoPane_Markdown(benchmark::State &state)
{
    ImportIntoPane(state, QStringLiteral("a.md"), markdownAtCap(), EditorPaneSettings::markdownMode);
}
void ImportIntoPane_Html(benchmark::State &state)
{
    ImportIntoPane(state, QStringLiteral("a.html"), htmlAtCap(), EditorPaneSettings::richTextMode);
}
void ImportIntoPane_Rtf(benchmark::State &state)
{
    ImportIntoPane(state, QStringLiteral("a.rtf"), rtfAtCap(false), EditorPaneSettings::richTextMode);
}
// 1,000,000 characters with 100,000 bookmarks, against the same file without them.
void ImportIntoPane_RtfBookmarks(benchmark::State &state)
{
    ImportIntoPane(state, QStringLiteral("bookmarks.rtf"), bookmarkedRtf(1'000'000, state.range(0)).first,
                   EditorPaneSettings::richTextMode);
}
void ImportChosen_RtfBookmarks(benchmark::State &state)
{
    ImportIntoPane(state, QStringLiteral("bookmarks.rtf"), bookmarkedRtf(1'000'000, state.range(0)).first,
                   EditorPaneSettings::richTextMode, ImportPath::AsChosen);
}
void ImportIntoPane_RtfOneParagraph(benchmark::State &state)
{
    ImportIntoPane(state, QStringLiteral("one.rtf"), rtfAtCap(true), EditorPaneSettings::richTextMode);
}

// A floating window reopened on a record holding a long text: in paragraphs
// of about 70 characters, or all in one paragraph.
void FloatingWindow(benchmark::State &state, const QString &text)
{
    AppState appState;
    const QString id = appState.createRogueEditorWindowID();
    RogueEditorWindowState record = *appState.rogueEditorWindowState(id);
    record.plainBody = text;
    appState.saveRogueEditorWindowState(record);
    if (!appState.waitForRogueEditorSessionWrites())
        qFatal("cannot write the window's record");
    LoopWatch watch;
    for (auto _ : state) {
        watch.start();
        QMainWindow window;
        auto *view = new RogueEditorWindowView(&appState, id, &window);
        window.setCentralWidget(view);
        window.resize(700, 800);
        window.show();
        watch.runUntil(state, [&] { return endLaidOut(view->editor()->textView()->document(), text.size()); });
    }
    watch.report(state);
}

void LongNote_EditorPane(benchmark::State &state) { LongNote(state, shortParagraphs(state.range(0))); }
// The note the one-line import above made, shown again from the store, as at the next launch.
void LongNote_EditorPaneOneLine(benchmark::State &state)
{
    LongNote(state, ParagraphLength::bounded(QString::fromLatin1(oneLine(int(state.range(0))))));
}

void LongNote_EditorPaneOneParagraph(benchmark::State &state) { LongNote(state, oneParagraph(state.range(0))); }
void FloatingWindow_Paragraphs(benchmark::State &state) { FloatingWindow(state, shortParagraphs(state.range(0))); }
void FloatingWindow_OneParagraph(benchmark::State &state) { FloatingWindow(state, oneParagraph(state.range(0))); }

// A 7,000 × 7,000 PNG (49 million pixels, inside the budget) drawn 440 pixels
// wide, as a note shows a pasted photo: decoded at that size, against the
// earlier way of decoding it whole (bounded to 4,096 a side) and scaling that.
QByteArray largePng()
{
    QImage image(7000, 7000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int i = 0; i < 7000; i += 50)
        painter.drawLine(0, i, 7000, 7000 - i);
    painter.end();
    return *ImageDecoding::pngData(image);
}

const QSize shownPicture(440, 440);

// A key nothing was kept for yet, so that each run decodes.
quint64 freshKey(const QByteArray &bytes)
{
    static quint64 runs = 0;
    return DecodedImageCache::keyOf(bytes) + ++runs;
}

void Image_Png7000ShownAt440(benchmark::State &state)
{
    const QByteArray png = largePng();
    state.counters["bytes"] = png.size();
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodedImageCache::scaledImage(freshKey(png), png, shownPicture));
}

// The same picture drawn on screen: the time is the main thread's part; the
// decode runs beside it, until ready_ms.
void Image_Png7000ShownOnScreen(benchmark::State &state)
{
    const QByteArray png = largePng();
    double readyMs = 0;
    for (auto _ : state) {
        const quint64 key = freshKey(png);
        bool ready = false;
        const QMetaObject::Connection told = QObject::connect(&DecodedImageCache::arrivals(),
            &DecodedImageCache::Arrivals::pictureReady, [&ready] { ready = true; });
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(
            DecodedImageCache::scaledImage(key, png, shownPicture, DecodedImageCache::Decode::BesideWhenLarge));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        while (!ready)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        readyMs += double(timer.nsecsElapsed()) / 1e6;
        QObject::disconnect(told);
    }
    state.counters["ready_ms"] = readyMs / double(state.iterations());
}

void Image_Png7000WholeThenScaled(benchmark::State &state)
{
    const QByteArray png = largePng();
    for (auto _ : state) {
        const std::optional<QImage> whole = ImageDecoding::decodeForDisplay(png, DecodedImageCache::maxDisplaySide);
        benchmark::DoNotOptimize(whole->scaled(shownPicture, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
}

} // namespace

BENCHMARK(OneParagraph)->Unit(benchmark::kMillisecond)->Arg(100'000)->Arg(200'000)->Arg(1'000'000)->Iterations(3);
BENCHMARK(Templates_FifoAndOversized)->Unit(benchmark::kMillisecond);
BENCHMARK(Preferences_Earlier50MB)->Unit(benchmark::kMillisecond);
BENCHMARK(Chart_Pie20000Points)->Unit(benchmark::kMillisecond);
BENCHMARK(Paste_Html50000Nested)->Unit(benchmark::kMillisecond);
BENCHMARK(Paste_Html40NestedTables)->Unit(benchmark::kMillisecond);
BENCHMARK(Archive_32NestedTables)->Unit(benchmark::kMillisecond);
BENCHMARK(InsertTable_Largest)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Markdown_UnclosedItalics)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Markdown_Prose)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Pdf_200000SamePage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Image_Svg10000Square)->Unit(benchmark::kMillisecond);
BENCHMARK(Image_DecodeCost)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Image_DecodeCostRaw)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Image_DecodeAgainstQt)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);
BENCHMARK(Image_Png9999Square)->Unit(benchmark::kMillisecond);
BENCHMARK(Image_Mng9999Square)->Unit(benchmark::kMillisecond);
BENCHMARK(Paste_HtmlTenMngPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(Paste_HtmlTenPicturesLeftOut)->Unit(benchmark::kMillisecond);
BENCHMARK(Image_HiddenCost)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);
BENCHMARK(Image_HiddenCostRaw)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Iterations(2);
BENCHMARK(Paste_TenHiddenCostPictures)->Unit(benchmark::kMillisecond)->DenseRange(0, 5);
BENCHMARK(VersionHistory_20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(AnnotationRow_5MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Import_TextAtCap)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Import_HtmlAtCap)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Import_RtfAtCap)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Import_RtfOneParagraphAtCap)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(LongNote_EditorPane)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(2 * 1024 * 1024)->Arg(5 * 1024 * 1024)->Iterations(2);
BENCHMARK(LongNote_EditorPaneOneParagraph)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(5 * 1024 * 1024)->Iterations(2);
// Pastes up to their cap, 8 MB; and one over it, refused.
BENCHMARK(Paste_PlainNote)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(8 * 1024 * 1024)->Iterations(2);
BENCHMARK(Paste_PlainNoteOneParagraph)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(8 * 1024 * 1024)->Iterations(2);
// A rich note's cap, 4 MB; and 8 MB, refused there.
BENCHMARK(Paste_RichNote)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(4 * 1024 * 1024)->Iterations(2);
BENCHMARK(Paste_RichNoteOverCap)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(8 * 1024 * 1024)->Iterations(2);
BENCHMARK(Paste_PlainNoteWindowReactivated)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(8 * 1024 * 1024)->Iterations(2);
BENCHMARK(Paste_RichNoteWindowReactivated)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(4 * 1024 * 1024)->Iterations(2);
BENCHMARK(Paste_PlainNoteRedone)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(8 * 1024 * 1024)->Iterations(2);
BENCHMARK(Paste_PlainNoteTypedInto)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(8 * 1024 * 1024)->Iterations(2);
BENCHMARK(Paste_PlainNoteOverCap)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(20 * 1024 * 1024)->Iterations(2);
BENCHMARK(ImportIntoPane_Text)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(ImportIntoPane_Markdown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(ImportIntoPane_Html)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(ImportIntoPane_Rtf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(Paste_RichNoteRtf)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(0)->Arg(10)->Iterations(2);
BENCHMARK(ImportIntoPane_RtfBookmarks)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(0)->Arg(10)->Iterations(2);
BENCHMARK(ImportChosen_RtfBookmarks)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(0)->Arg(10)->Iterations(2);
BENCHMARK(ImportIntoPane_RtfOneParagraph)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
// One line of 1 MB with no place to break (0) against base64 (1) and words (2)
// of the same bytes: imported through the file chooser, and shown again.
BENCHMARK(ImportChosen_OneLine)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(0)->Arg(1)->Arg(2)->Iterations(2);
BENCHMARK(LongNote_EditorPaneOneLine)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(0)->Arg(1)->Arg(2)->Iterations(2);
BENCHMARK(Export_OneLine)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Arg(2)->Iterations(2);
BENCHMARK(ImportChosen_MarkdownLine)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(0)->Arg(1)->Iterations(2);
BENCHMARK(Paste_RichNoteHtml)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Iterations(2);
BENCHMARK(Paste_Picture)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->ArgNames({"way", "picture"})
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->Iterations(3);
BENCHMARK(Paste_PictureHandedOver)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->ArgNames({"way", "picture"})
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->Iterations(3);
BENCHMARK(FloatingWindow_Paragraphs)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(2 * 1024 * 1024)->Iterations(2);
BENCHMARK(FloatingWindow_OneParagraph)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(1024 * 1024)->Arg(5 * 1024 * 1024)->Iterations(2);
BENCHMARK(Image_Png7000ShownAt440)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Image_Png7000WholeThenScaled)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Image_Png7000ShownOnScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
// Ordinary text of the sizes above: the templates folder and preferences
// rows against 1 KB, the pasted HTML (650 KB), the Markdown note (2.4 MB),
// the PDF (1.2 MB), the long notes and floating windows (1, 2 and 5 MB) and
// the imports at their caps.
BENCHMARK(Ordinary)
    ->Unit(benchmark::kMillisecond)
    ->Arg(1024)
    ->Arg(650 * 1024)
    ->Arg(1024 * 1024)
    ->Arg(1200 * 1024)
    ->Arg(2 * 1024 * 1024)
    ->Arg(2400 * 1024)
    ->Arg(4 * 1024 * 1024)
    ->Arg(5 * 1024 * 1024)
    ->Arg(8 * 1024 * 1024)
    ->Arg(10 * 1024 * 1024)
    ->Arg(16 * 1024 * 1024)
    ->Iterations(2);

// A note taller than Qt lays out without pages (8,388,607 pixels down):
// about 175,000 short paragraphs, against ordinary text of the same size.
BENCHMARK(LongNote_EditorPane)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(12 * 1024 * 1024)->Iterations(2);
BENCHMARK(Ordinary)->Unit(benchmark::kMillisecond)->Arg(12 * 1024 * 1024)->Iterations(2);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchFixtures::usePrivateHome(home.path());
    root() = home.path();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
