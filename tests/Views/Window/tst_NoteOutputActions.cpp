#include "State/AppStateTestSupport.h"

#include "support/AwaitedWorkHold.h"
#include "support/RecordingUserInteraction.h"
#include "support/RenderChecks.h"
#include "support/ShowTimes.h"
#include "support/TestImages.h"
#include "support/TurnGaps.h"

#include "App/CommandRegistry.h"
#include "Models/Records/QuillNoteImageAttachment.h"
#include "Models/Records/TextAttachment.h"
#include "Models/Templates/NoteTemplateStore.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Widgets/DialogUserInteraction.h"
#include "Platform/Widgets/PopupAccessibility.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "State/Workspace/History/NoteVersionHistoryStore.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Pdf/AnnotatedPDFDocument.h"
#include "Utilities/Images/ImageDecoding.h"
#include "Utilities/RichText/PasteboardRichText.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"
#include "Views/Binder/TemplatesSheet.h"
#include "Views/Editor/Pane/EditorContentUnavailableView.h"
#include "Views/Editor/Pdf/PdfTextSelection.h"
#include "Views/Window/KeyboardFocusRing.h"
#include "Views/Window/MainWindowCommandDispatcher.h"
#include "Views/Window/NoteOutputActions.h"
#include "Views/Window/NoteOutputProgressSheet.h"
#include "Utilities/RichText/NoteOutputJob.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QScopeGuard>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>

#include <poppler-qt6.h>

#include <sys/stat.h>

#include <atomic>
#include <thread>

using namespace AppStateTest;

namespace {

void post(const QString &name)
{
    NotificationCenter::defaultCenter().post(name, nullptr, {});
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a program reading the file prints: its standard output, or why it failed.
QString commandOutput(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return u"failed: "_qs + program + u" "_qs + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString withoutMarks(QString text)
{
    static const QRegularExpression marks(QStringLiteral("[\u200E\u200F\u202A-\u202E\u2066-\u2069]"));
    return text.remove(marks);
}

// Text as a reader compares it: direction marks and white space aside
// (readers space ideographs as they see fit), composed.
QString comparable(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s"));
    return withoutMarks(text).remove(space).normalized(QString::NormalizationForm_C);
}

// A picture of `size` with a black line one pixel wide every third column.
QByteArray finelyLinedPNG(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < size.width(); x += 3) {
        for (int y = 0; y < size.height(); ++y)
            image.setPixel(x, y, qRgb(0, 0, 0));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Whether two pictures look the same at a glance: their shading and colours
// at 48 x 48 differ by a few levels at most, whatever the sizes.
bool looksAlike(const QImage &a, const QImage &b)
{
    const auto small = [](const QImage &image) {
        return image.convertToFormat(QImage::Format_RGB32).scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const QImage x = small(a);
    const QImage y = small(b);
    qint64 difference = 0;
    for (int row = 0; row < 48; ++row) {
        for (int column = 0; column < 48; ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            difference += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return difference <= 4 * 3 * 48 * 48;
}

QStringList listedNames(const QListWidget *list)
{
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names.append(list->item(row)->text());
    return names;
}

// A template file saved `day` days into 2025, so the newest lists first.
void storeTemplate(const QString &name, const QString &title, int day, const QString &body = u"body"_qs)
{
    NoteTemplateRecord record;
    record.id = QUuid::createUuid();
    record.name = name;
    record.createdAt = QDateTime(QDate(2025, 1, day), QTime(9, 0), Qt::UTC);
    record.updatedAt = record.createdAt;
    record.title = title;
    record.body = body;
    QDir().mkpath(NoteTemplateStore::templatesDirectoryURL());
    QFile file(NoteTemplateStore::templatesDirectoryURL() + QLatin1Char('/') + JsonCodec::uuidString(record.id)
               + u".json"_qs);
    if (!file.open(QIODevice::WriteOnly) || file.write(NoteTemplateStore::encode(record)) <= 0)
        qFatal("cannot write a template");
}


QString reversedText(const QString &text)
{
    QList<uint> codes = text.toUcs4();
    std::reverse(codes.begin(), codes.end());
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(codes.constData()), codes.size());
}

// A look-alike of other characters: a CJK radical or compatibility
// ideograph, a presentation form.
bool isLookAlike(uint c)
{
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFB00 && c <= 0xFDFF)
        || (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x2F800 && c <= 0x2FA1F);
}

// The look-alikes in a text.
QSet<uint> lookAlikes(const QString &text)
{
    QSet<uint> found;
    for (const uint c : text.toUcs4()) {
        if (isLookAlike(c))
            found.insert(c);
    }
    return found;
}

// The targets of a PDF's link actions ("/URI (…)") as its bytes hold them,
// each escape of the PDF string taken out.
QList<QByteArray> uriActions(const QString &path)
{
    QTemporaryDir dir;
    const QString expanded = dir.filePath(u"expanded.pdf"_qs);
    commandOutput(u"qpdf"_qs, {u"--qdf"_qs, u"--object-streams=disable"_qs, path, expanded});
    const QByteArray pdf = readFile(expanded);
    static const QRegularExpression uri(uR"(/URI\s*\(((?:[^()\\]|\\.)*)\))"_qs);
    static const QRegularExpression escape(uR"(\\(.))"_qs);
    QList<QByteArray> targets;
    for (auto match = uri.globalMatch(QString::fromLatin1(pdf)); match.hasNext();)
        targets.append(match.next().captured(1).replace(escape, u"\\1"_qs).toLatin1());
    return targets;
}

// The characters the PDF's fonts name glyphs by that are look-alikes of
// others: CJK radicals, compatibility ideographs, presentation forms.
QStringList lookAlikeNames(const QString &path)
{
    QTemporaryDir dir;
    const QString expanded = dir.filePath(u"expanded.pdf"_qs);
    commandOutput(u"qpdf"_qs, {u"--qdf"_qs, u"--object-streams=disable"_qs, path, expanded});
    const QString pdf = QString::fromLatin1(readFile(expanded));
    static const QRegularExpression section(uR"(begin(bfchar|bfrange)(.*?)end\1)"_qs, QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression hex(uR"(<([0-9A-Fa-f]+)>)"_qs);
    QStringList names;
    for (auto sections = section.globalMatch(pdf); sections.hasNext();) {
        const QRegularExpressionMatch match = sections.next();
        for (const QString &line : match.captured(2).split(u'\n')) {
            QStringList tokens;
            for (auto it = hex.globalMatch(line); it.hasNext();)
                tokens.append(it.next().captured(1));
            // A code and its text, or a range of codes and the first text.
            const QString target = tokens.value(match.captured(1) == u"bfchar"_qs ? 1 : 2);
            QString name;
            for (qsizetype i = 0; i + 4 <= target.size(); i += 4)
                name.append(QChar(char16_t(target.mid(i, 4).toUInt(nullptr, 16))));
            if (!lookAlikes(name).isEmpty())
                names.append(name);
        }
    }
    return names;
}

// A note in every script the suite tests, several printed pages long: each
// script's lines in turn, round after round, with a table after the first
// round and a picture after the second. Its paragraphs in order, each with
// the script it shows (the table's rows as "Table", a cell's text after the
// other's; the picture shows none).
struct ManyScriptsNote {
    std::unique_ptr<QTextDocument> text = std::make_unique<QTextDocument>();
    QList<std::pair<QString, QString>> paragraphs;

    static const QList<std::pair<QString, QStringList>> &samples()
    {
        static const QList<std::pair<QString, QStringList>> lines = {
            {u"Latin"_qs, {u"The office files fit fine, an affluent flow."_qs, u"Naïve café résumé, “quoted” text."_qs}},
            {u"Greek"_qs, {u"Ελληνικά: αὐτὸς ἐστὶν ὁ λόγος."_qs}},
            {u"Cyrillic"_qs, {u"Съешь же ещё этих мягких французских булок."_qs}},
            {u"Hebrew"_qs, {u"בְּרֵאשִׁית בָּרָא אֱלֹהִים"_qs, u"Hebrew at the end: שָׁלוֹם עוֹלָם"_qs}},
            {u"Arabic"_qs,
             {u"بِسْمِ اللَّهِ الرَّحْمَٰنِ الرَّحِيمِ"_qs, u"Arabic at the end: الْحَمْدُ لِلَّهِ رَبِّ الْعَالَمِينَ"_qs,
              u"اللغة العربية لا سلام"_qs}},
            // No suite font has ہ and ے.
            {u"Urdu"_qs, {u"یہ اردو ہے"_qs, u"Urdu at the end: اردو زبان بہت خوبصورت ہے"_qs}},
            {u"Devanagari"_qs, {u"हिन्दी भाषा में लिखा गया वाक्य"_qs, u"क्षत्रिय और ज्ञान"_qs}},
            {u"Thai"_qs, {u"ผู้ใหญ่ ภาษาไทยเป็นภาษาที่สวยงาม"_qs, u"น้ำ ที่นี่ ปู่ กุ้ง"_qs}},
            // Scripts no font of the suite draws.
            {u"Tamil"_qs, {u"தமிழ் மொழி"_qs, u"Tamil: வணக்கம் உலகம் end"_qs}},
            {u"Bengali"_qs, {u"বাংলা ভাষা আমি তোমাকে ভালোবাসি"_qs}},
            {u"Ethiopic"_qs, {u"Amharic: አማርኛ ቋንቋ ሰላም ለዓለም"_qs}},
            {u"Japanese"_qs, {u"成長と長期の見通し、参見。𠀋 𡈽 の字"_qs}},
            {u"Chinese"_qs, {u"参见长期发展规划，详见附件。"_qs}},
            {u"Korean"_qs, {u"한국어 문장입니다."_qs}},
            {u"Emoji"_qs, {u"Emoji: 😀 🚀 👨‍👩‍👧 ☕ 🇩🇪 end"_qs}},
            // Runs that draw the same glyphs for other text, one line after another.
            {u"Look-alikes"_qs,
             {u"Radicals ⻑ ⼀ beside 長 一"_qs, u"Compatibility 﨑 beside 崎, 𠮟 beside 叱"_qs, u"Ideographs 尢 幺 長 兀 艹 辶"_qs}},
            {u"Flags"_qs, {u"Flags 🏴\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F and "
                           u"🏴\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F end"_qs}},
            {u"Selectors"_qs, {u"Text style ❤\uFE0E ✈\uFE0E ☺\uFE0E, variant 葛\U000E0100 end"_qs}},
            // Mirrored brackets and final signs of right-to-left lines.
            {u"Bidi signs"_qs, {u"(مرحبا) بالعالم:"_qs, u"«عمق» (رنگ)."_qs, u"(שלום) עולם:"_qs}},
            // Right-to-left words inside left-to-right lines.
            {u"Bidi words"_qs, {u"English / العربية / עברית"_qs, u"Words (نامعلوم) inside"_qs}},
        };
        return lines;
    }

    // Paragraphs as a file imported from another program holds them: each
    // with its direction set, left to right.
    static std::unique_ptr<QTextDocument> importedParagraphs(const QStringList &lines)
    {
        QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\n";
        for (const QString &line : lines) {
            rtf += "\\pard\\plain\\ltrpar\\f0\\fs26 ";
            for (const QChar c : line)
                rtf += c.unicode() < 128 ? QByteArray(1, char(c.unicode())) : "\\u" + QByteArray::number(qint16(c.unicode())) + '?';
            rtf += "\\par\n";
        }
        return RtfDocumentReader::read(rtf + '}');
    }

    explicit ManyScriptsNote(int rounds)
    {
        QTextCursor cursor(text.get());
        bool first = true;
        const auto block = [&] {
            if (!first)
                cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
            first = false;
        };
        const auto paragraph = [&](const QString &script, const QString &line) {
            block();
            cursor.insertText(line);
            paragraphs.append({script, line});
        };
        for (int round = 0; round < rounds; ++round) {
            for (const auto &[script, lines] : samples()) {
                for (const QString &line : lines)
                    paragraph(script, line);
            }
            if (round == 0) {
                cursor.insertBlock();
                QTextTable *table = cursor.insertTable(2, 2);
                const QStringList cells = {u"Cell 長期"_qs, u"Cell ผู้ใหญ่"_qs, u"Cell தமிழ்"_qs, u"Cell 😀 end"_qs};
                for (int i = 0; i < 4; ++i)
                    table->cellAt(i / 2, i % 2).firstCursorPosition().insertText(cells.at(i));
                paragraphs.append({u"Table"_qs, cells.at(0) + u" "_qs + cells.at(1)});
                paragraphs.append({u"Table"_qs, cells.at(2) + u" "_qs + cells.at(3)});
                cursor.movePosition(QTextCursor::End);
                const QStringList imported = {u"Imported from a file:"_qs, u"(نامعلوم)"_qs, u"«عمق» رنگ."_qs,
                                              u"English / العربية / עברית"_qs, u"Words (נסתר) inside"_qs};
                block();
                cursor.insertFragment(QTextDocumentFragment(importedParagraphs(imported).get()));
                for (const QString &line : imported)
                    paragraphs.append({u"Imported"_qs, line});
                // Paragraphs pasted as HTML into the editor, which leaves them
                // reading left to right.
                const QStringList pasted = {u"Pasted from a page:"_qs, u"(مرحبا) بالعالم:"_qs, u"«عمق» (رنگ)."_qs,
                                            u"(שלום) עולם:"_qs, u"English / العربية / עברית"_qs};
                const std::unique_ptr<QTextDocument> page =
                    PasteboardRichText::readHtml(u"<p>"_qs + pasted.join(u"</p><p>"_qs) + u"</p>"_qs);
                for (QTextBlock paragraph = page->begin(); paragraph.isValid(); paragraph = paragraph.next()) {
                    QTextBlockFormat leftToRight = paragraph.blockFormat();
                    leftToRight.setLayoutDirection(Qt::LeftToRight);
                    QTextCursor(paragraph).setBlockFormat(leftToRight);
                }
                block();
                cursor.insertFragment(QTextDocumentFragment(page.get()));
                for (const QString &line : pasted)
                    paragraphs.append({u"Pasted"_qs, line});
                // A right-to-left list, numbered.
                block();
                cursor.insertList(QTextListFormat::ListDecimal);
                cursor.insertText(u"البند الأول"_qs);
                cursor.insertBlock();
                cursor.insertText(u"البند الثاني"_qs);
                paragraphs.append({u"Numbered list"_qs, u"1. البند الأول"_qs});
                paragraphs.append({u"Numbered list"_qs, u"2. البند الثاني"_qs});
                // A soft hyphen in a run of its own, which puts no text on the page.
                block();
                cursor.insertText(u"co"_qs);
                QTextCharFormat bold;
                bold.setFontWeight(QFont::Bold);
                cursor.insertText(QString(QChar::SoftHyphen), bold);
                cursor.insertText(u"operate, in one word"_qs, QTextCharFormat());
                paragraphs.append({u"Run without text"_qs, u"cooperate, in one word"_qs});
            } else if (round == 1) {
                cursor.insertBlock();
                const auto picture = std::make_shared<QuillNoteImageAttachment>(finelyLinedPNG(QSize(120, 80)), QSizeF(120, 80));
                cursor.insertText(QString(QChar::ObjectReplacementCharacter), TextAttachment::objectFormat(picture, QTextCharFormat()));
            }
        }
    }
};

// A long manuscript as the editor keeps it: paragraphs of plain words, some
// `characters` in all, as the note's rich content.
std::unique_ptr<QTextDocument> longManuscript(qsizetype characters)
{
    static const QStringList vocabulary =
        u"the draft chapter river lantern quiet harbour notes outline scene winter letter garden morning"_qs.split(u' ');
    QString text;
    for (qsizetype word = 0; text.size() < characters; ++word) {
        text += vocabulary.at(word * 5 % vocabulary.size());
        text += word % 120 == 119 ? u'\n' : u' ';
    }
    auto document = std::make_unique<QTextDocument>();
    QTextCursor(document.get()).insertText(text);
    return document;
}

// The files in `folder`, hidden ones too: a write's temporary file shows.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Which of `paragraphs` a PDF's text lines give, in order, each a line of
// its own (direction marks and white space at the ends aside), and the
// lines no paragraph takes.
struct CopiedParagraphs {
    QList<bool> copied;
    QStringList leftOver;

    CopiedParagraphs(const QStringList &paragraphs, const QString &pdfText)
    {
        QStringList lines;
        for (const QString &line : QString(pdfText).replace(u'\f', u'\n').split(u'\n')) {
            if (!comparable(line).isEmpty())
                lines.append(comparable(line));
        }
        qsizetype next = 0;
        for (const QString &paragraph : paragraphs) {
            const qsizetype found = lines.indexOf(comparable(paragraph), next);
            copied.append(found >= 0);
            if (found >= 0) {
                leftOver += lines.mid(next, found - next);
                next = found + 1;
            }
        }
        leftOver += lines.mid(next);
    }
};

// Answers the save panel or the print panel while it lives: the file is
// `path` (the print panel's choice printing to a file, in grey when asked
// in its options), and an alert is kept in `ui` and closed. A panel it
// cannot answer is closed after a while, and said to be.
class PanelAnswers {
public:
    PanelAnswers(const QString &path, RecordingUserInteraction &ui, bool grayscale = false)
    {
        m_deadline.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this, path, &ui, grayscale] {
            QWidget *modal = QApplication::activeModalWidget();
            // The output's own progress is no question: on a busy machine it
            // may stay up past the panels' deadline.
            if (qobject_cast<NoteOutputProgressSheet *>(modal))
                return;
            if (m_deadline.hasExpired(30000) && modal) {
                ui.alerts.append({u"Not answered"_qs, QString::fromLatin1(modal->metaObject()->className())});
                modal->close();
                return;
            }
            if (auto *files = qobject_cast<QFileDialog *>(modal)) {
                files->setDirectory(QFileInfo(path).absolutePath());
                files->findChild<QLineEdit *>(u"fileNameEdit"_qs)->setText(QFileInfo(path).fileName());
                QMetaObject::invokeMethod(files, "accept");
            } else if (auto *print = qobject_cast<QPrintDialog *>(modal)) {
                auto *printers = print->findChild<QComboBox *>(u"printers"_qs);
                printers->setCurrentIndex(printers->findText(u"PDF"_qs, Qt::MatchContains));
                print->findChild<QLineEdit *>(u"filename"_qs)->setText(path);
                if (grayscale)
                    print->findChild<QRadioButton *>(u"grayscale"_qs)->click();
                for (QPushButton *button : print->findChildren<QPushButton *>()) {
                    if (button->text() == u"&Print"_qs)
                        button->click();
                }
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                ui.alerts.append({box->text(), box->informativeText()});
                box->close();
            }
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_deadline;
};

// Threads that keep every core busy while they live, as other programs on a
// loaded machine do.
class BusyCores {
public:
    BusyCores()
    {
        for (int i = 0; i < QThread::idealThreadCount(); ++i)
            m_threads.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyCores()
    {
        m_stop = true;
        for (std::thread &thread : m_threads)
            thread.join();
    }

private:
    std::atomic<bool> m_stop = false;
    std::vector<std::thread> m_threads;
};

// Empty when the window's keyboard ring is drawn around `control` and reads
// 3:1 against what lies there without it and against its halo; else what is
// wrong.
QString ringFault(QWidget *control)
{
    QWidget *window = control->window();
    auto *ring = window->findChild<QWidget *>(u"KeyboardFocusRing"_qs);
    if (!ring || !ring->isVisible())
        return u"no ring"_qs;
    const QRect around(ring->mapTo(window, QPoint()), ring->size());
    if (!around.contains(QRect(control->mapTo(window, QPoint()), control->size())))
        return u"the ring is not around the control"_qs;
    const QImage shown = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ring->hide();
    const QImage behind = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ring->show();
    return RenderChecks::ringFaults(shown, behind, around).join(u"; "_qs);
}

} // namespace

// An open project with one selected note, shown in a window whose workspace
// answers the command bus; the file manager and the print panel are recorded.
struct OutputFixture {
    FolderRecord inbox = folder(u"Inbox"_qs);
    NoteRecord plan = note(u"Plan/Q1"_qs, inbox.id, 1);
    QuillProjectRecord project;
    AppState appState;
    QWidget window;
    std::unique_ptr<MainWindowCommandDispatcher> dispatcher;
    NoteOutputActions *actions = nullptr;
    QStringList revealed;
    QString printPath;
    bool printerConfirmed = true;
    QList<QPointer<NoteOutputJob>> jobs;

    // The note holds `body`, and `rich` as its rich content when given.
    explicit OutputFixture(const QString &body = u"Line one\nLine two"_qs, const QTextDocument *rich = nullptr)
    {
        plan.body = body;
        if (rich)
            plan.richContentPayload = AttachmentManager::archivePayload(*rich);
        project = makeProject(u"Output"_qs, NotebookSnapshot{{inbox}, {plan}, std::nullopt});
        // The store listed the library before the project was written.
        appState.refreshProjects();
        appState.openProject(project.id, false);
        appState.selectNote(plan.id);
        if (!appState.selectedNote())
            qFatal("the fixture's note is not selected");
        window.resize(640, 420);
        window.show();
        dispatcher = std::make_unique<MainWindowCommandDispatcher>(&appState, OpenWindowAction());
        actions = new NoteOutputActions(&appState, &window);
        actions->setRevealAction([this](const QString &path) { revealed.append(path); });
        actions->setPrinterChooser([this](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printPath);
            return printerConfirmed;
        });
        dispatcher->setNoteOutputActions(actions);
        QObject::connect(actions, &NoteOutputActions::outputStarted, actions,
                         [this](NoteOutputJob *job) { jobs.append(job); });
    }

    ~OutputFixture()
    {
        // As the window goes, so do its output actions and the jobs still
        // running; nothing of the app may go while a job's thread still runs.
        dispatcher.reset();
        delete actions;
        if (!QTest::qWaitFor([] { return NoteOutputJob::working() == 0; }, 120000))
            qFatal("an export or print did not end");
    }

    // Waits until every export and print begun has ended, its alert (if
    // any) answered, and its thread is done.
    void waitForOutput()
    {
        const bool ended = QTest::qWaitFor(
            [this] {
                return NoteOutputJob::working() == 0
                    && std::all_of(jobs.cbegin(), jobs.cend(), [](const QPointer<NoteOutputJob> &job) { return job.isNull(); });
            },
            120000);
        if (!ended)
            qFatal("an export or print did not end");
    }

    // The selected note exported as PDF and printed to a PDF file through the
    // File menu's commands, as the menu bar makes them, and the real save and
    // print panels, both named after `name` in `folder`: their paths. The
    // print is in grey when `grayscale`, as the print panel's options set
    // it. An alert meanwhile is kept in `ui`, which is the interaction
    // again after.
    QStringList exportAndPrintPDFs(RecordingUserInteraction &ui, const QTemporaryDir &folder, const QString &name,
                                   bool grayscale = false)
    {
        CommandRegistry commands;
        commands.addPostingCommands();
        const std::unique_ptr<QAction> exportItem(commands.createAction(u"exportPDF"_qs, nullptr));
        const std::unique_ptr<QAction> printItem(commands.createAction(u"printDocument"_qs, nullptr));
        if (exportItem->text() != u"Export as PDF…"_qs || printItem->text() != u"Print…"_qs)
            qFatal("the File menu's output commands are not these");
        actions->setPrinterChooser({});
        DialogUserInteraction dialogs;
        UserInteraction::setCurrent(&dialogs);
        const QString exported = folder.filePath(name + u"-exported.pdf"_qs);
        const QString printed = folder.filePath(name + u"-printed.pdf"_qs);
        {
            PanelAnswers answers(exported, ui);
            exportItem->trigger();
            waitForOutput();
        }
        {
            PanelAnswers answers(printed, ui, grayscale);
            printItem->trigger();
            waitForOutput();
        }
        UserInteraction::setCurrent(&ui);
        return {exported, printed};
    }
};

class NoteOutputActionsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // The many-scripts note's paragraphs and scripts, and the paths of its
    // exported and printed PDFs, made once for every test that reads them.
    struct ManyScriptsOutput {
        QStringList paragraphs;
        QStringList scripts;
        QStringList pdfs;
    };
    std::optional<ManyScriptsOutput> m_manyScripts;

    const ManyScriptsOutput &manyScriptsOutput()
    {
        if (m_manyScripts)
            return *m_manyScripts;
        // Devanagari (Lohit) and Thai (Loma) from scripts/setup, known to this
        // program only: claiming English too, they would stand in for
        // unknown families in every test that measures text.
        for (const QString &font : {u"/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf"_qs,
                                    u"/usr/share/fonts/truetype/tlwg/Loma.ttf"_qs}) {
            if (QFontDatabase::addApplicationFont(font) < 0)
                qFatal("missing font %s", qPrintable(font));
        }
        const ManyScriptsNote note(4);
        RecordingUserInteraction ui;
        OutputFixture fixture(note.text->toPlainText(), note.text.get());
        ManyScriptsOutput output;
        output.pdfs = fixture.exportAndPrintPDFs(ui, m_dir, u"many-scripts"_qs);
        if (!ui.alerts.isEmpty())
            qFatal("output failed: %s", qPrintable(ui.alerts.first().message));
        output.paragraphs.append(fixture.plan.title);
        output.scripts.append(u"Latin"_qs);
        for (const auto &[script, paragraph] : note.paragraphs) {
            output.scripts.append(script);
            output.paragraphs.append(paragraph);
        }
        m_manyScripts = output;
        return *m_manyScripts;
    }

    // A PDF's text as pdftotext copies it line by line (each line where it
    // stands on its page), and as the app's own PDF view copies each page
    // whole.
    static std::pair<QString, QString> copiedTexts(const QString &path)
    {
        QString viewCopy;
        const std::unique_ptr<AnnotatedPDFDocument> document = AnnotatedPDFDocument::fromData(readFile(path));
        PdfTextSelection selection;
        selection.setDocument(document.get());
        // From the page's first word to its last, in the order they read.
        for (int page = 0; document && page < document->pageCount(); ++page) {
            const QList<PdfTextSelection::Word> &words = selection.words(page);
            if (words.isEmpty())
                continue;
            selection.select(page, words.first().boundary.center(), page, words.last().boundary.center());
            viewCopy += selection.text() + u'\n';
        }
        return {commandOutput(u"pdftotext"_qs, {u"-layout"_qs, u"-enc"_qs, u"UTF-8"_qs, path, u"-"_qs}), viewCopy};
    }

    // How many of a text's lines read as `line`.
    static qsizetype linesReading(const QString &text, const QString &line)
    {
        qsizetype found = 0;
        for (const QString &read : text.split(u'\n'))
            found += comparable(read) == comparable(line);
        return found;
    }

private slots:
    void init() { resetWorkspace(); }

    void actionsWithoutANoteBeep()
    {
        RecordingUserInteraction ui;
        OutputFixture fixture;
        fixture.appState.selectProjectRoot();
        for (const QString &name : {AppCommandEvents::shareCurrentNote, AppCommandEvents::exportCurrentNoteAsPDF,
                                    AppCommandEvents::exportCurrentNoteAsPlainText,
                                    AppCommandEvents::exportCurrentNoteAsMarkdown, AppCommandEvents::printCurrentNote,
                                    AppCommandEvents::saveCurrentNoteAsTemplate})
            post(name);
        QCOMPARE(ui.beeps, 6);
        QVERIFY(ui.savePanels.isEmpty());
        QVERIFY(ui.textPrompts.isEmpty());
        QVERIFY(!fixture.actions->shareMenu());
    }

    void exportsAndPrinting()
    {
        RecordingUserInteraction ui;
        OutputFixture fixture;
        ui.saveAnswer = m_dir.filePath(u"plan.md"_qs);
        post(AppCommandEvents::exportCurrentNoteAsMarkdown);
        fixture.waitForOutput();
        QCOMPARE(ui.beeps, 0);
        QCOMPARE(ui.savePanels.size(), 1);
        QCOMPARE(ui.savePanels.last().suggestedName, u"Plan-Q1.md"_qs);
        QCOMPARE(readFile(*ui.saveAnswer), QByteArray("Line one\nLine two"));

        ui.saveAnswer = m_dir.filePath(u"plan.pdf"_qs);
        post(AppCommandEvents::exportCurrentNoteAsPDF);
        fixture.waitForOutput();
        std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(readFile(*ui.saveAnswer));
        QVERIFY(pdf);
        QVERIFY(pdf->page(0)->text(QRectF()).contains(u"Line two"_qs));

        fixture.printPath = m_dir.filePath(u"printed.pdf"_qs);
        fixture.printerConfirmed = false;
        post(AppCommandEvents::printCurrentNote);
        QVERIFY(!QFile::exists(fixture.printPath));
        fixture.printerConfirmed = true;
        post(AppCommandEvents::printCurrentNote);
        fixture.waitForOutput();
        pdf = Poppler::Document::loadFromData(readFile(fixture.printPath));
        QVERIFY(pdf);
        QVERIFY(pdf->page(0)->text(QRectF()).contains(u"Plan/Q1"_qs));
        QCOMPARE(ui.beeps, 0);
        QVERIFY(ui.alerts.isEmpty());
    }

    // A note's PDF, exported through the save panel or printed to a file
    // through the print panel, copies out as the note holds it in every
    // script: marks on their letters, CJK as typed (every glyph named by the
    // character typed, none by a radical or compatibility look-alike), and a
    // script no installed font has as typed too, the lines around it intact;
    // emoji drawn as pictures included. Tabbed text stands where the ruler's
    // stop puts it, a picture keeps its pixels (up to 300 an inch where it
    // is shown), PNG without loss, and each link leads where the note's does.
    void pdfsCopyOutAsTyped_data()
    {
        QTest::addColumn<QString>("text");
        // The note's rich content as read from this RTF, when given.
        QTest::addColumn<QByteArray>("rtf");
        // "word kind points": the word's left, centre, decimal point or right
        // edge that many points right of the text column's left edge.
        QTest::addColumn<QStringList>("stops");
        QTest::addColumn<QSize>("pictureSize");
        QTest::newRow("CJK, extension B") << u"日本語の文章 𠀋 𡈽 終わり"_qs << QByteArray() << QStringList() << QSize();
        QTest::newRow("CJK look-alikes") << u"長期の見通し 見る 长期 见面 長い 黄色"_qs << QByteArray() << QStringList() << QSize();
        QTest::newRow("Arabic") << u"اللغة العربية لا سلام"_qs << QByteArray() << QStringList() << QSize();
        QTest::newRow("vocalised Arabic") << u"بَتْرُ المُعدِّد"_qs << QByteArray() << QStringList() << QSize();
        QTest::newRow("Devanagari") << u"हिन्दी भाषा"_qs << QByteArray() << QStringList() << QSize();
        // No font of the suite's draws Tamil: it is drawn as boxes.
        QTest::newRow("script without a font")
            << u"CJK: 長期 𠀋\nEmoji: \U0001F642 flag \U0001F1E9\U0001F1EA\nTamil: தமிழ் எழுத்து\nend"_qs << QByteArray()
            << QStringList() << QSize();
        QTest::newRow("ligatures") << u"The office files fit fine, affluent flow"_qs << QByteArray() << QStringList() << QSize();
        QTest::newRow("flags") << u"Flags \U0001F1E9\U0001F1EA and \U0001F1EF\U0001F1F5 here"_qs << QByteArray() << QStringList()
                               << QSize();
        QTest::newRow("tab stops")
            << u"Left\tTabbed\n\tCentred\n\t12.50\n\tRight"_qs
            << QByteArray(R"({\rtf1\ansi{\fonttbl\f0 Helvetica;}\f0\fs26 \pard\tx1440 Left\tab Tabbed\par)"
                          R"(\pard\tqc\tx2880 \tab Centred\par\pard\tqdec\tx2160 \tab 12.50\par\pard\tqr\tx4320 \tab Right\par})")
            << QStringList{u"Tabbed left 72"_qs, u"Centred centre 144"_qs, u"12.50 decimal 108"_qs, u"Right right 216"_qs}
            << QSize();
        QTest::newRow("fine lines") << u"Lines below"_qs << QByteArray() << QStringList() << QSize(3000, 2000);
        // Links as an RTF writer keeps them: to pages named in several
        // scripts, a query with accented words and an anchor.
        QTest::newRow("links")
            << u"Tokyo Moscow Cairo Müller recipes"_qs
            << QByteArray("{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0\\fs26 "
                          "{\\field{\\*\\fldinst HYPERLINK \"https://ja.wikipedia.org/wiki/\\u26481?\\u20140?\"}{\\fldrslt Tokyo}} "
                          "{\\field{\\*\\fldinst HYPERLINK \"https://ru.wikipedia.org/wiki/\\u1052?\\u1086?\\u1089?\\u1082?\\u1074?\\u1072?\"}{\\fldrslt Moscow}} "
                          "{\\field{\\*\\fldinst HYPERLINK \"https://ar.wikipedia.org/wiki/\\u1575?\\u1604?\\u1602?\\u1575?\\u1607?\\u1585?\\u1577?\"}{\\fldrslt Cairo}} "
                          "{\\field{\\*\\fldinst HYPERLINK \"https://de.wikipedia.org/wiki/M\\'fcller\"}{\\fldrslt M\\'fcller}} "
                          "{\\field{\\*\\fldinst HYPERLINK \"https://example.com/search?q=cr\\'e8me br\\'fbl\\'e9e#R\\'e9sum\\'e9\"}{\\fldrslt recipes}}\\par}")
            << QStringList() << QSize();
    }
    void pdfsCopyOutAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, rtf);
        QFETCH(QStringList, stops);
        QFETCH(QSize, pictureSize);
        // Devanagari from Lohit (scripts/setup), known to this program only:
        // claiming English too, it would stand in for unknown families in
        // every test that measures text.
        static const int lohit =
            QFontDatabase::addApplicationFont(u"/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf"_qs);
        QVERIFY(lohit >= 0);
        std::unique_ptr<QTextDocument> rich = rtf.isEmpty() ? std::make_unique<QTextDocument>() : RtfDocumentReader::read(rtf);
        QVERIFY(rich);
        QTextCursor cursor(rich.get());
        if (rtf.isEmpty())
            cursor.insertText(text);
        const QSizeF shown(450, 300);
        if (pictureSize.isValid()) {
            cursor.insertBlock();
            const auto picture = std::make_shared<QuillNoteImageAttachment>(finelyLinedPNG(pictureSize), shown);
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), TextAttachment::objectFormat(picture, QTextCharFormat()));
        }
        RecordingUserInteraction ui;
        OutputFixture fixture(text, rich.get());
        const QStringList pdfs = fixture.exportAndPrintPDFs(ui, m_dir, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(ui.alerts.isEmpty(), qPrintable(ui.alerts.value(0).message));
        // Where the note's links lead.
        QSet<QString> noteLinks;
        for (QTextBlock block = rich->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (!it.fragment().charFormat().anchorHref().isEmpty())
                    noteLinks.insert(it.fragment().charFormat().anchorHref());
            }
        }
        // Words as a reader lists them: a right-to-left line's from the left.
        QStringList typedWords = text.split(QRegularExpression(u"\\s+"_qs), Qt::SkipEmptyParts);
        if (text.isRightToLeft())
            std::reverse(typedWords.begin(), typedWords.end());
        for (const QString &path : pdfs) {
            const QString layer = commandOutput(u"pdftotext"_qs, {u"-enc"_qs, u"UTF-8"_qs, path, u"-"_qs});
            QCOMPARE(comparable(layer), comparable(fixture.plan.title + u" "_qs + text));
            QCOMPARE(lookAlikeNames(path), QStringList());
            // Each word is a word of its own to select and search; a
            // right-to-left one holds its letters in the order they show.
            const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(readFile(path));
            QVERIFY(pdf);
            QStringList words;
            for (const auto &box : pdf->page(0)->textList()) {
                const QString word = withoutMarks(box->text());
                words.append(word.isRightToLeft() ? reversedText(word) : word);
            }
            QCOMPARE(words, QStringList{fixture.plan.title} + typedWords);
            // Each link leads where the note's does: a URI of 7-bit ASCII
            // in the file, as a reader hands it on too.
            QSet<QString> fileLinks;
            for (const QByteArray &target : uriActions(path)) {
                QVERIFY2(std::all_of(target.cbegin(), target.cend(), [](char c) { return c > 0x20 && c < 0x7F; }),
                         target.constData());
                fileLinks.insert(QUrl::fromPercentEncoding(target));
            }
            QCOMPARE(fileLinks, noteLinks);
            QSet<QString> readLinks;
            for (const auto &link : pdf->page(0)->links()) {
                if (link->linkType() == Poppler::Link::Browse)
                    readLinks.insert(QUrl::fromPercentEncoding(static_cast<const Poppler::LinkBrowse *>(link.get())->url().toLatin1()));
            }
            QCOMPARE(readLinks, noteLinks);
            for (const QString &stop : stops) {
                const QStringList parts = stop.split(u' ');
                double at = -1;
                for (const auto &box : pdf->page(0)->textList()) {
                    if (box->text() != parts.at(0))
                        continue;
                    const QRectF area = box->boundingBox();
                    at = parts.at(1) == u"left"_qs     ? area.left()
                         : parts.at(1) == u"centre"_qs ? area.center().x()
                         : parts.at(1) == u"right"_qs  ? area.right()
                                                       : box->charBoundingBox(int(box->text().indexOf(u'.'))).left();
                }
                const double wanted = 72 + parts.at(2).toDouble();
                QVERIFY2(std::abs(at - wanted) < 1, qPrintable(u"%1 at %2, not %3"_qs.arg(stop).arg(at).arg(wanted)));
            }
            if (!pictureSize.isValid())
                continue;
            // page num type width height color comp bpc enc …
            const QStringList rows = commandOutput(u"pdfimages"_qs, {u"-list"_qs, path}).split(u'\n').mid(2);
            const QStringList columns = rows.value(0).simplified().split(u' ');
            QCOMPARE(columns.value(2), u"image"_qs);
            const double most = (shown.width() - 2) * 300 / 72;
            QVERIFY2(columns.value(3).toInt() >= most * 0.99 && columns.value(3).toInt() <= most + 1, qPrintable(rows.value(0)));
            QCOMPARE(columns.value(4).toInt(), qRound(columns.value(3).toInt() * 2.0 / 3));
            QCOMPARE(columns.value(8), u"image"_qs);
        }
    }

    // A note of several pages in every script the suite has and in scripts
    // it has no font for, with stacked marks, right-to-left words ending
    // lines, a table, a picture and emoji, exported and printed to a file
    // through the File menu: its PDFs copy each line out as the note holds
    // it, by pdftotext and by the app's own PDF reader.
    void manyScriptsCopyOutLineByLine_data()
    {
        QTest::addColumn<QString>("script");
        for (const auto &sample : ManyScriptsNote::samples())
            QTest::newRow(qPrintable(sample.first)) << sample.first;
        for (const char *script : {"Table", "Imported", "Pasted", "Numbered list", "Run without text"})
            QTest::newRow(script) << QString::fromLatin1(script);
    }
    void manyScriptsCopyOutLineByLine()
    {
        QFETCH(QString, script);
        const ManyScriptsOutput &output = manyScriptsOutput();
        for (const QString &path : output.pdfs) {
            const auto [lines, viewCopy] = copiedTexts(path);
            const CopiedParagraphs copied(output.paragraphs, lines);
            for (qsizetype i = 0; i < output.paragraphs.size(); ++i) {
                if (output.scripts.at(i) != script)
                    continue;
                const QString &paragraph = output.paragraphs.at(i);
                QVERIFY2(copied.copied.at(i), qPrintable(u"pdftotext of %1 lacks \"%2\" at its place:\n%3"_qs.arg(
                                                  QFileInfo(path).fileName(), paragraph, lines)));
                QVERIFY2(linesReading(viewCopy, paragraph) == output.paragraphs.count(paragraph),
                         qPrintable(u"the PDF view's copy of %1 lacks \"%2\":\n%3"_qs.arg(QFileInfo(path).fileName(),
                                                                                       paragraph, viewCopy)));
            }
        }
    }

    // The same PDFs copy out nothing else: no line the note lacks, no
    // look-alike code point (a CJK radical or compatibility ideograph, a
    // presentation form) the note does not hold, and each word where it is
    // drawn. The printed pages are on the paper the export uses.
    void manyScriptsCopyOutNothingElse()
    {
        const ManyScriptsOutput &output = manyScriptsOutput();
        for (const QString &path : output.pdfs) {
            const auto [lines, viewCopy] = copiedTexts(path);
            QCOMPARE(CopiedParagraphs(output.paragraphs, lines).leftOver, QStringList());
            QStringList viewLines;
            for (const QString &line : viewCopy.split(u'\n')) {
                if (!comparable(line).isEmpty())
                    viewLines.append(line);
            }
            QCOMPARE(viewLines.size(), output.paragraphs.size());
            const QSet<uint> held = lookAlikes(output.paragraphs.join(u' '));
            for (const uint c : lookAlikes(lines + viewCopy))
                QVERIFY2(held.contains(c), qPrintable(u"U+"_qs + QString::number(c, 16)));
            for (const QString &name : lookAlikeNames(path))
                QVERIFY2(held.contains(lookAlikes(name)), qPrintable(name));
            const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(readFile(path));
            QVERIFY(pdf);
            const bool printed = path.endsWith(u"printed.pdf"_qs);
            QVERIFY2(!printed || pdf->numPages() >= 3, qPrintable(QString::number(pdf->numPages())));
            for (int page = 0; page < pdf->numPages(); ++page) {
                const QSizeF size = pdf->page(page)->pageSizeF();
                QCOMPARE(size.width(), 612.0);
                if (printed)
                    QCOMPARE(size.height(), 792.0);
            }
            // Ink in each word's box on the first page.
            const std::unique_ptr<Poppler::Page> first = pdf->page(0);
            const QImage image = first->renderToImage(72, 72);
            for (const auto &box : first->textList()) {
                const QRect area = box->boundingBox().toAlignedRect() & image.rect();
                int dark = 0;
                for (int y = area.top(); y <= area.bottom(); ++y) {
                    for (int x = area.left(); x <= area.right(); ++x)
                        dark += qGray(image.pixel(x, y)) < 200;
                }
                QVERIFY2(dark > 0, qPrintable(box->text()));
            }
        }
    }

    // Print ▸ Options ▸ Grayscale to a file prints grey: text, its colours
    // and pictures; the text still copies out. The export keeps its colours.
    void grayscalePrintsGrey()
    {
        QTextDocument rich;
        QTextCursor cursor(&rich);
        QTextCharFormat red;
        red.setForeground(QColor(0xFF, 0, 0));
        red.setFontPointSize(24);
        cursor.insertText(u"Crimson words"_qs, red);
        cursor.insertBlock();
        // A colour photo, which a colour print carries as its own file.
        const auto picture = std::make_shared<QuillNoteImageAttachment>(TestImages::photoJPEG(QSize(300, 200)), QSizeF(150, 100));
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), TextAttachment::objectFormat(picture, QTextCharFormat()));
        RecordingUserInteraction ui;
        OutputFixture fixture(rich.toPlainText(), &rich);
        const QStringList pdfs = fixture.exportAndPrintPDFs(ui, m_dir, u"grayscale"_qs, true);
        QVERIFY2(ui.alerts.isEmpty(), qPrintable(ui.alerts.value(0).message));
        const auto colouredPixels = [](const QString &path) {
            const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(readFile(path));
            if (!pdf)
                return -1;
            const QImage page = pdf->page(0)->renderToImage(144, 144);
            int coloured = 0;
            for (int y = 0; y < page.height(); ++y) {
                for (int x = 0; x < page.width(); ++x) {
                    const QRgb pixel = page.pixel(x, y);
                    coloured += std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)})
                            - std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)}) > 2;
                }
            }
            return coloured;
        };
        QVERIFY(colouredPixels(pdfs.at(0)) > 1000);
        QCOMPARE(colouredPixels(pdfs.at(1)), 0);
        const QString text = commandOutput(u"pdftotext"_qs, {u"-enc"_qs, u"UTF-8"_qs, pdfs.at(1), u"-"_qs});
        QCOMPARE(comparable(text), comparable(fixture.plan.title + u"Crimson words"_qs));
    }

    // Printing starts on the paper the export is laid out for, and prints
    // on the paper the user picks in the panel instead.
    void printStartsOnTheExportsPaper()
    {
        UserDefaults::standard().setString(u"settings.editor.pageSizePreset"_qs, u"A5"_qs);
        RecordingUserInteraction ui;
        OutputFixture fixture;
        fixture.printPath = m_dir.filePath(u"paper.pdf"_qs);
        const QList<std::pair<std::optional<QPageSize>, QSizeF>> choices = {
            {std::nullopt, QSizeF(420, 595)}, {QPageSize(QPageSize::Letter), QSizeF(612, 792)}};
        for (const auto &choice : choices) {
            const std::optional<QPageSize> picked = choice.first;
            const QSizeF printed = choice.second;
            QPageSize opened;
            fixture.actions->setPrinterChooser([&](QPrinter &printer, QWidget *) {
                opened = printer.pageLayout().pageSize();
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(fixture.printPath);
                if (picked)
                    printer.setPageSize(*picked);
                return true;
            });
            post(AppCommandEvents::printCurrentNote);
            fixture.waitForOutput();
            QCOMPARE(opened.id(), QPageSize::A5);
            const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(readFile(fixture.printPath));
            QVERIFY(pdf);
            QCOMPARE(pdf->page(0)->pageSizeF(), printed);
        }
        QVERIFY(ui.alerts.isEmpty());
    }

    void importedPhotoReachesThePDFAsJPEG_data()
    {
        QTest::addColumn<QByteArray>("photo");
        QTest::addColumn<QSizeF>("shown");
        // Whether the PDF carries the file itself, else an image Qt encoded.
        QTest::addColumn<bool>("ownFile");
        QTest::addColumn<QSize>("embedded");
        QTest::addColumn<QString>("colours");
        // The pages of the printed PDF that place the photo.
        QTest::addColumn<int>("printedPlacements");
        using namespace TestImages;
        const QByteArray photo = photoJPEG(QSize(1200, 800));
        QTest::newRow("baseline") << photo << QSizeF(300, 200) << true << QSize(1200, 800) << u"rgb"_qs << 1;
        QTest::newRow("progressive") << photoJPEG(QSize(1200, 800), true) << QSizeF(300, 200) << true << QSize(1200, 800)
                                     << u"rgb"_qs << 1;
        QTest::newRow("grey") << photoJPEG(QSize(1200, 800), false, QImage::Format_Grayscale8) << QSizeF(300, 200) << true
                              << QSize(1200, 800) << u"gray"_qs << 1;
        // Cut by the page break, drawn on both printed pages: one image.
        QTest::newRow("taller than a printed page") << photoJPEG(QSize(400, 1200)) << QSizeF(150, 900) << true
                                                    << QSize(400, 1200) << u"rgb"_qs << 2;
        // Qt's reader turns it upside down; a PDF reader would not.
        QTest::newRow("turned by EXIF") << withExifOrientation(photo, 3) << QSizeF(300, 200) << false << QSize(1200, 800)
                                        << u"rgb"_qs << 1;
        // A PDF reader would show its inverted samples as they stand: black.
        QTest::newRow("Adobe CMYK") << adobeCmykJPEG() << QSizeF(100, 100) << false << QSize(8, 8) << u"rgb"_qs << 1;
        // Kept at 300 per inch of the 298 x 198 points it is drawn in.
        QTest::newRow("past 300 ppi") << photoJPEG(QSize(2400, 1600)) << QSizeF(300, 200) << false << QSize(1237, 825)
                                      << u"rgb"_qs << 1;
    }

    // A photo in an imported RTF keeps its own bytes into the store and back,
    // and the exported and the printed PDF carry it as a JPEG: its own file
    // where that shows as the note does at the pixels the PDF keeps, else
    // one Qt encoded of what the note shows. The picture before it, the text
    // around it and its link are as they were.
    void importedPhotoReachesThePDFAsJPEG()
    {
        QFETCH(QByteArray, photo);
        QFETCH(QSizeF, shown);
        QFETCH(bool, ownFile);
        QFETCH(QSize, embedded);
        QFETCH(QString, colours);
        QFETCH(int, printedPlacements);
        RecordingUserInteraction ui;
        OutputFixture fixture;
        const QString rtfPath = m_dir.filePath(u"Trip.rtf"_qs);
        QFile rtf(rtfPath);
        QVERIFY(rtf.open(QIODevice::WriteOnly));
        // A 30 x 30 sign as a PNG in a paragraph of its own, then the photo.
        rtf.write("{\\rtf1\\ansi A sign{\\pict\\pngblip\\picwgoal600\\pichgoal600\n" + finelyLinedPNG(QSize(30, 30)).toHex()
                  + "\n}\\par Before the photo{\\pict\\jpegblip\\picwgoal" + QByteArray::number(qRound(shown.width() * 20))
                  + "\\pichgoal" + QByteArray::number(qRound(shown.height() * 20)) + "\n" + photo.toHex()
                  + "\n}after it, {\\field{\\*\\fldinst HYPERLINK \"https://example.com/trip\"}{\\fldrslt the trip}}.\\par}");
        rtf.close();
        const Result<NoteRecord> imported = fixture.appState.importFinderFileIntoCurrentProject(rtfPath);
        QVERIFY2(imported, qPrintable(imported.errorMessage()));
        QVERIFY(ui.alerts.isEmpty());

        const auto storedPicture = [&]() -> QByteArray {
            for (const NoteRecord &note : loadNotebook(fixture.project).notes) {
                if (note.id != imported->id)
                    continue;
                const std::unique_ptr<QTextDocument> text = AttachmentManager::attributedString(note.richContentPayload);
                for (QTextBlock block = text ? text->begin() : QTextBlock(); block.isValid(); block = block.next()) {
                    for (auto it = block.begin(); !it.atEnd(); ++it) {
                        auto image = std::dynamic_pointer_cast<QuillNoteImageAttachment>(
                            TextAttachment::fromFormat(it.fragment().charFormat()));
                        if (image && image->imageData().startsWith("\xFF\xD8"))
                            return image->imageData();
                    }
                }
            }
            return {};
        };
        QTRY_COMPARE(storedPicture(), photo);

        fixture.appState.selectNote(imported->id);
        const QStringList pdfs = fixture.exportAndPrintPDFs(ui, m_dir, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(ui.alerts.isEmpty(), qPrintable(ui.alerts.value(0).message));
        const QImage noteShows = *ImageDecoding::decode(photo);
        for (const QString &path : pdfs) {
            const QTemporaryDir images;
            commandOutput(u"pdfimages"_qs, {u"-j"_qs, path, images.filePath(u"file"_qs)});
            commandOutput(u"pdfimages"_qs, {u"-png"_qs, path, images.filePath(u"look"_qs)});
            // page num type width height color comp bpc enc …, a row for each placement.
            const QStringList rows = commandOutput(u"pdfimages"_qs, {u"-list"_qs, path}).split(u'\n', Qt::SkipEmptyParts).mid(2);
            int placements = 0;
            for (qsizetype i = 0; i < rows.size(); ++i) {
                const QStringList columns = rows.at(i).simplified().split(u' ');
                const QImage look(images.filePath(u"look-%1.png"_qs.arg(i, 3, 10, QLatin1Char('0'))));
                QVERIFY2(!look.isNull(), qPrintable(rows.at(i)));
                if (columns.value(3) == u"30"_qs) {
                    QCOMPARE(columns.value(8), u"image"_qs);
                    continue;
                }
                ++placements;
                QVERIFY2(std::abs(columns.value(3).toInt() - embedded.width()) <= 1
                             && std::abs(columns.value(4).toInt() - embedded.height()) <= 1,
                         qPrintable(rows.at(i)));
                QCOMPARE(columns.value(5), colours);
                QCOMPARE(columns.value(8), u"jpeg"_qs);
                const QByteArray file = readFile(images.filePath(u"file-%1.jpg"_qs.arg(i, 3, 10, QLatin1Char('0'))));
                QVERIFY(!file.isEmpty());
                QCOMPARE(file == photo, ownFile);
                QVERIFY2(looksAlike(look, noteShows), qPrintable(rows.at(i)));
            }
            QCOMPARE(placements, path.endsWith(u"printed.pdf"_qs) ? printedPlacements : 1);

            const QString text = comparable(commandOutput(u"pdftotext"_qs, {u"-enc"_qs, u"UTF-8"_qs, path, u"-"_qs}));
            for (const QString &words : {u"A sign"_qs, u"Before the photo"_qs, u"after it,"_qs, u"the trip."_qs})
                QVERIFY2(text.contains(comparable(words)), qPrintable(text));
            const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(readFile(path));
            QVERIFY(pdf);
            QSet<QString> links;
            for (int page = 0; page < pdf->numPages(); ++page) {
                for (const auto &link : pdf->page(page)->links()) {
                    if (link->linkType() == Poppler::Link::Browse)
                        links.insert(static_cast<const Poppler::LinkBrowse *>(link.get())->url());
                }
            }
            QCOMPARE(links, QSet<QString>{u"https://example.com/trip"_qs});
        }
    }

    // A long note exported and printed to a file through the File menu's
    // commands and the real panels leaves the window answering as a short
    // note's output does in the same run: the page is laid out, drawn and
    // written beside it. (On the main thread, this note held it seconds.)
    void longNoteOutputLeavesTheWindowAnswering()
    {
        RecordingUserInteraction ui;
        const auto longestTurn = [this, &ui](OutputFixture &fixture, const QString &name) {
            TurnGaps gaps;
            const QStringList pdfs = fixture.exportAndPrintPDFs(ui, m_dir, name);
            for (const QString &path : pdfs) {
                if (!QFileInfo(path).size())
                    qFatal("%s was not written", qPrintable(path));
            }
            return gaps.longest();
        };
        qint64 shortTurn = 0;
        {
            OutputFixture fixture;
            shortTurn = longestTurn(fixture, u"short"_qs);
        }
        const std::unique_ptr<QTextDocument> manuscript = longManuscript(1'000'000);
        OutputFixture fixture(manuscript->toPlainText(), manuscript.get());
        const qint64 longTurn = longestTurn(fixture, u"long"_qs);
        QVERIFY2(ui.alerts.isEmpty(), qPrintable(ui.alerts.value(0).message));
        QVERIFY2(longTurn < shortTurn + 1000,
                 qPrintable(u"the window held %1 ms for the long note, %2 ms for the short one"_qs.arg(longTurn).arg(shortTurn)));
        const std::unique_ptr<Poppler::Document> printed =
            Poppler::Document::load(m_dir.filePath(u"long-printed.pdf"_qs));
        QVERIFY(printed && printed->numPages() > 300);
        QVERIFY(printed->page(printed->numPages() - 1)->text(QRectF()).contains(u"harbour"_qs));

        // The project closing meanwhile changes nothing: the export took the
        // note as it began, and writes it whole.
        ui.saveAnswer = m_dir.filePath(u"long-closed.pdf"_qs);
        post(AppCommandEvents::exportCurrentNoteAsPDF);
        fixture.appState.moveProjectToTrash(fixture.project.id);
        QVERIFY(!fixture.appState.currentProject());
        fixture.waitForOutput();
        const std::unique_ptr<Poppler::Document> exported = Poppler::Document::load(*ui.saveAnswer);
        QVERIFY(exported && exported->numPages() > 10);
        QVERIFY(exported->page(exported->numPages() - 1)->text(QRectF()).contains(u"harbour"_qs));
        QVERIFY(ui.alerts.isEmpty());
    }

    // Past a second, the output says so: a sheet over the window, named,
    // with its progress, whose Cancel (Escape, or the button through the
    // accessibility interface) stops it at once and leaves no file behind,
    // an earlier file of the name as it was; so do the window closing and
    // the window going. The work waits its turn behind other work the user
    // waits on, so each output is still under way as its sheet comes,
    // however fast the machine.
    void cancelledOutputLeavesNoFile()
    {
        NoteOutputProgressSheet::setAppearanceDelayForTesting(0);
        const auto restoreDelay = qScopeGuard(
            [] { NoteOutputProgressSheet::setAppearanceDelayForTesting(NoteOutputProgressSheet::appearanceDelayMilliseconds); });
        const QTemporaryDir folder;
        const QString earlier = folder.filePath(u"earlier.pdf"_qs);
        {
            QFile file(earlier);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kept");
        }
        RecordingUserInteraction ui;
        const auto shownSheet = [](OutputFixture &fixture) -> NoteOutputProgressSheet * {
            NoteOutputProgressSheet *sheet = nullptr;
            if (!QTest::qWaitFor([&] { return (sheet = fixture.window.findChild<NoteOutputProgressSheet *>()) && sheet->isVisible(); }))
                return nullptr;
            return sheet;
        };
        {
            OutputFixture fixture;
            std::optional<AwaitedWorkHold> hold(std::in_place);
            ui.saveAnswer = earlier;
            post(AppCommandEvents::exportCurrentNoteAsPDF);
            NoteOutputProgressSheet *sheet = shownSheet(fixture);
            QVERIFY(sheet);
            QCOMPARE(sheet->accessibleName(), u"Exporting PDF"_qs);
            QCOMPARE(sheet->progressLabel()->text(), u"Exporting “earlier.pdf”…"_qs);
            QCOMPARE(sheet->progressBar()->accessibleName(), u"Progress"_qs);
            QCOMPARE(sheet->cancelButton()->accessibleName(), u"Cancel"_qs);
            QVERIFY(sheet->isModal());
            QTRY_COMPARE(QApplication::focusWidget(), sheet->cancelButton());
            renderToPng(sheet, u"note-output-progress-sheet"_qs);
            QTest::keyClick(sheet, Qt::Key_Escape);
            QTRY_VERIFY(!fixture.window.findChild<NoteOutputProgressSheet *>());
            hold.reset();
            QTRY_COMPARE(NoteOutputJob::working(), 0);
            QCOMPARE(readFile(earlier), QByteArray("kept"));

            hold.emplace();
            fixture.printPath = folder.filePath(u"printed.pdf"_qs);
            post(AppCommandEvents::printCurrentNote);
            sheet = shownSheet(fixture);
            QVERIFY(sheet);
            QCOMPARE(sheet->accessibleName(), u"Printing"_qs);
            QAccessibleInterface *cancel = QAccessible::queryAccessibleInterface(sheet->cancelButton());
            QVERIFY(cancel && cancel->actionInterface());
            cancel->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QTRY_VERIFY(!fixture.window.findChild<NoteOutputProgressSheet *>());
            hold.reset();
            QTRY_COMPARE(NoteOutputJob::working(), 0);
            QCOMPARE(filesIn(folder.path()), QStringList{u"earlier.pdf"_qs});

            // The window closed while it exports, as Quit closes it: the
            // export is cancelled.
            hold.emplace();
            ui.saveAnswer = folder.filePath(u"closed.pdf"_qs);
            post(AppCommandEvents::exportCurrentNoteAsPDF);
            QVERIFY(shownSheet(fixture));
            QVERIFY(fixture.window.close());
            QTRY_VERIFY(!fixture.window.findChild<NoteOutputProgressSheet *>());
            hold.reset();
            QTRY_COMPARE(NoteOutputJob::working(), 0);
            QCOMPARE(filesIn(folder.path()), QStringList{u"earlier.pdf"_qs});
            fixture.window.show();

            // The window going while it exports: its output actions go with it.
            hold.emplace();
            ui.saveAnswer = folder.filePath(u"closed.pdf"_qs);
            post(AppCommandEvents::exportCurrentNoteAsPDF);
            QVERIFY(shownSheet(fixture));
            fixture.dispatcher.reset();
            delete std::exchange(fixture.actions, nullptr);
            hold.reset();
        }
        QCOMPARE(NoteOutputJob::working(), 0);
        QCOMPARE(filesIn(folder.path()), QStringList{u"earlier.pdf"_qs});
        QCOMPARE(readFile(earlier), QByteArray("kept"));
        QVERIFY(ui.alerts.isEmpty());
    }

    void progressSheetHoldsTheKeyboard_data()
    {
        QTest::addColumn<QString>("started");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("activation");
        QTest::newRow("menu's accessibility action") << u"accessible menu"_qs << false << QString();
        QTest::newRow("menu's accessibility action, loaded machine") << u"accessible menu"_qs << true << QString();
        QTest::newRow("menu clicked") << u"menu click"_qs << false << QString();
        QTest::newRow("key") << u"key"_qs << false << QString();
        QTest::newRow("toolbar") << u"toolbar"_qs << false << QString();
        QTest::newRow("print, menu's accessibility action, loaded machine") << u"print"_qs << true << QString();
        QTest::newRow("window activated after the sheet came") << u"accessible menu"_qs << true << u"late"_qs;
        QTest::newRow("no window active as the sheet comes") << u"accessible menu"_qs << false << u"none"_qs;
        QTest::newRow("an alert up as the sheet is due") << u"accessible menu"_qs << false << u"alert"_qs;
    }

    // However the output is started and however busy the machine, the sheet
    // comes a second after the work began (once an alert up then is
    // answered), as the active window with the keyboard on its Cancel, ringed
    // at 3:1, and holds it: an activation of the window under it that comes
    // late goes back to the sheet. Escape,
    // pressed where the keyboard is, cancels and leaves no file, and the
    // keyboard goes back to the note's text. (Set only as the sheet's own
    // focus, it stayed with the window under it, where Escape did nothing,
    // and no ring showed.)
    void progressSheetHoldsTheKeyboard()
    {
        QFETCH(QString, started);
        QFETCH(bool, loaded);
        QFETCH(QString, activation);
        PopupAccessibility::install();
        KeyboardFocusRing::install();
        const QTemporaryDir folder;
        const QString path = folder.filePath(u"output.pdf"_qs);
        RecordingUserInteraction ui;
        OutputFixture fixture;
        fixture.actions->setPrinterChooser({});
        CommandRegistry commands;
        commands.addPostingCommands();
        QAction *exportItem = commands.createAction(u"exportPDF"_qs, &fixture.window);
        QAction *printItem = commands.createAction(u"printDocument"_qs, &fixture.window);
        QAction *item = started == u"print" ? printItem : exportItem;
        auto *bar = new QMenuBar(&fixture.window);
        bar->setGeometry(0, 0, fixture.window.width(), 24);
        QMenu *fileMenu = bar->addMenu(u"&File"_qs);
        fileMenu->addAction(exportItem);
        fileMenu->addAction(printItem);
        auto *toolbarButton = new QToolButton(&fixture.window);
        toolbarButton->setDefaultAction(exportItem);
        toolbarButton->setGeometry(4, 28, 120, 24);
        auto *noteText = new QPlainTextEdit(u"Line one"_qs, &fixture.window);
        noteText->setAccessibleName(u"Note Text"_qs);
        noteText->setGeometry(0, 56, fixture.window.width(), fixture.window.height() - 56);
        for (QWidget *part : {static_cast<QWidget *>(bar), static_cast<QWidget *>(toolbarButton), static_cast<QWidget *>(noteText)})
            part->show();
        fixture.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
        noteText->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), noteText);

        DialogUserInteraction dialogs;
        UserInteraction::setCurrent(&dialogs);
        const auto restore = qScopeGuard([&ui] { UserInteraction::setCurrent(&ui); });
        std::optional<BusyCores> busy;
        if (loaded)
            busy.emplace();
        std::optional<AwaitedWorkHold> hold(std::in_place);
        QElapsedTimer sinceStart;
        ShowTimes<NoteOutputProgressSheet> showings(sinceStart);
        // An alert that comes before the sheet is due, answered once it is past due.
        bool sheetOverTheAlert = false;
        QTimer answerAlert;
        answerAlert.setInterval(20);
        connect(&answerAlert, &QTimer::timeout, this, [&] {
            auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!alert || sinceStart.elapsed() < NoteOutputProgressSheet::appearanceDelayMilliseconds + 500)
                return;
            answerAlert.stop();
            auto *sheet = fixture.window.findChild<NoteOutputProgressSheet *>();
            sheetOverTheAlert = sheet && sheet->isVisible();
            alert->button(QMessageBox::Ok)->click();
        });
        QObject::connect(fixture.actions, &NoteOutputActions::outputStarted, fixture.actions, [&] {
            sinceStart.start();
            if (activation == u"none")
                QApplication::setActiveWindow(nullptr);
            if (activation == u"alert") {
                answerAlert.start();
                QTimer::singleShot(500, &fixture.window, [] {
                    UserInteraction::current().showAlert({u"Unrelated"_qs, u"Up before the sheet."_qs});
                });
            }
        });
        {
            PanelAnswers answers(path, ui);
            if (started == u"accessible menu" || started == u"print") {
                QAccessibleInterface *title = QAccessible::queryAccessibleInterface(fileMenu->menuAction());
                QVERIFY(title && title->actionInterface());
                title->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
                QTRY_VERIFY(fileMenu->isVisible());
                QAccessible::queryAccessibleInterface(item)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            } else if (started == u"menu click") {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileMenu->menuAction()).center());
                QTRY_VERIFY(fileMenu->isVisible());
                QTest::mouseClick(fileMenu, Qt::LeftButton, {}, fileMenu->actionGeometry(item).center());
            } else if (started == u"key") {
                QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
            } else {
                QTest::mouseClick(toolbarButton, Qt::LeftButton);
            }
            QTRY_VERIFY_WITH_TIMEOUT(fixture.jobs.size() == 1, 30000);
        }
        NoteOutputProgressSheet *sheet = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sheet = fixture.window.findChild<NoteOutputProgressSheet *>()) && sheet->isVisible(), 30000);
        QVERIFY(!sheetOverTheAlert);
        // Its own timing: not before the work has run a second.
        QCOMPARE(showings.times.size(), 1);
        QVERIFY2(showings.times.first() >= NoteOutputProgressSheet::appearanceDelayMilliseconds,
                 qPrintable(QString::number(showings.times.first())));
        QCOMPARE(sheet->accessibleName(), started == u"print" ? u"Printing"_qs : u"Exporting PDF"_qs);
        QTRY_VERIFY(sheet->isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), sheet->cancelButton());
        if (activation == u"late") {
            QSignalSpy moved(qApp, &QGuiApplication::focusWindowChanged);
            fixture.window.activateWindow();
            QTRY_VERIFY(std::any_of(moved.cbegin(), moved.cend(), [&fixture](const QList<QVariant> &arguments) {
                return arguments.first().value<QWindow *>() == fixture.window.windowHandle();
            }));
            QTRY_VERIFY(sheet->isActiveWindow());
            QTRY_COMPARE(QApplication::focusWidget(), sheet->cancelButton());
        }
        QString fault;
        QTRY_VERIFY2((fault = ringFault(sheet->cancelButton())).isEmpty(), qPrintable(fault));
        renderToPng(sheet, u"note-output-progress-sheet-keyboard"_qs);
        // The job is still waiting its turn: the sheet is the one thing to answer.
        QCOMPARE(fixture.jobs.first()->progress().fraction(), 0.0);
        QSignalSpy ended(fixture.jobs.first().data(), &NoteOutputJob::ended);

        // Escape where the keyboard is, as a user presses it.
        QVERIFY(QGuiApplication::focusWindow());
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(ended.first().first().value<NoteOutputJob::End>(), NoteOutputJob::End::cancelled);
        QTRY_VERIFY(!fixture.window.findChild<NoteOutputProgressSheet *>());
        hold.reset();
        fixture.waitForOutput();
        QCOMPARE(filesIn(folder.path()), QStringList());
        QVERIFY(ui.alerts.isEmpty());
        QTRY_COMPARE(QApplication::focusWidget(), noteText);
        QVERIFY(fixture.window.isActiveWindow());
    }

    void shareMenu()
    {
        RecordingUserInteraction ui;
        OutputFixture fixture;
        post(AppCommandEvents::shareCurrentNote);
        QMenu *menu = fixture.actions->shareMenu();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        // Over the window, by its top trailing corner.
        const QRect window(fixture.window.mapToGlobal(QPoint()), fixture.window.size());
        QVERIFY2(window.contains(menu->geometry()), qPrintable(QStringLiteral("%1,%2").arg(menu->x()).arg(menu->y())));
        QVERIFY(menu->geometry().right() > window.center().x() && menu->geometry().top() < window.center().y());
        const QList<QAction *> items = menu->actions();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0]->text(), u"Copy"_qs);
        QCOMPARE(items[1]->text(), u"Email…"_qs);
        items[0]->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"Plan/Q1\n\nLine one\nLine two"_qs);
        items[1]->trigger();
        QCOMPARE(ui.openedUrls.size(), 1);
        const QUrl mail = ui.openedUrls.first();
        QCOMPARE(mail.scheme(), u"mailto"_qs);
        const QUrlQuery query(mail);
        QCOMPARE(query.queryItemValue(u"subject"_qs, QUrl::FullyDecoded), u"Plan/Q1"_qs);
        QCOMPARE(query.queryItemValue(u"body"_qs, QUrl::FullyDecoded), u"Plan/Q1\n\nLine one\nLine two"_qs);
        menu->close();

        // A note without a title still shares its body after the blank line.
        const QUrl untitled = NoteOutputActions::shareMailURL(QString(), u"\n\nA & B = c?"_qs);
        QCOMPARE(QUrlQuery(untitled).queryItemValue(u"body"_qs, QUrl::FullyDecoded), u"\n\nA & B = c?"_qs);
    }

    void projectAndHistoryFolders()
    {
        RecordingUserInteraction ui;
        UserDefaults::standard().setBool(u"settings.layout.binderVisible"_qs, false);
        {
            OutputFixture fixture;
            const QString data = ProjectLibraryController::projectDataDirectoryURL(fixture.project.rootURL);
            post(AppCommandEvents::openNotesLibrary);
            QCOMPARE(fixture.revealed, QStringList{data});
            QCOMPARE(UserDefaults::standard().boolValue(u"settings.layout.binderVisible"_qs), std::optional<bool>(true));

            post(AppCommandEvents::openVersionHistoryFolder);
            const QString history = *NoteVersionHistoryStore::historyDirectoryURL(fixture.project.rootURL);
            QVERIFY(QFileInfo(history).isDir());
            QCOMPARE(ui.openedUrls, QList<QUrl>{QUrl::fromLocalFile(history)});

            // The store's background read of body previews may still be
            // opening a file in the folder; retry until the folder is gone.
            QTRY_VERIFY(QDir(data).removeRecursively());
            post(AppCommandEvents::openNotesLibrary);
            QCOMPARE(fixture.revealed.last(), fixture.project.rootURL);
        }
        // Without a project: the library, made when missing; no history folder.
        AppState closed;
        QWidget host;
        NoteOutputActions actions(&closed, &host);
        QStringList revealed;
        actions.setRevealAction([&revealed](const QString &path) { revealed.append(path); });
        QDir(ProjectLibraryController::projectsDirectoryURL()).removeRecursively();
        actions.showCurrentProjectInFinder();
        QCOMPARE(revealed, QStringList{ProjectLibraryController::projectsDirectoryURL()});
        QVERIFY(QFileInfo(revealed.first()).isDir());
        const int beeps = ui.beeps;
        actions.openVersionHistoryFolder();
        QCOMPARE(ui.beeps, beeps + 1);
    }

    void saveAsTemplate()
    {
        RecordingUserInteraction ui;
        OutputFixture fixture;
        post(AppCommandEvents::saveCurrentNoteAsTemplate);
        QCOMPARE(ui.textPrompts.size(), 1);
        QCOMPARE(ui.textPrompts[0].title, u"Save as Template"_qs);
        QCOMPARE(ui.textPrompts[0].message, u"Enter a name for this template."_qs);
        QCOMPARE(ui.textPrompts[0].text, u"Plan/Q1"_qs);
        QCOMPARE(ui.textPrompts[0].acceptLabel, u"Save"_qs);
        QCOMPARE(ui.beeps, 0); // cancelled: silent
        ui.textAnswer = u"   "_qs;
        post(AppCommandEvents::saveCurrentNoteAsTemplate);
        QCOMPARE(ui.beeps, 1);
        QVERIFY(NoteTemplateStore::loadTemplates().isEmpty());
        ui.textAnswer = u"  Weekly plan \n"_qs;
        post(AppCommandEvents::saveCurrentNoteAsTemplate);
        const QList<NoteTemplateRecord> saved = NoteTemplateStore::loadTemplates();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0].name, u"Weekly plan"_qs);
        QCOMPARE(saved[0].body, u"Line one\nLine two"_qs);

        // A file in the folder's place fails the write even for root.
        const QString folder = NoteTemplateStore::templatesDirectoryURL();
        QVERIFY(QDir().rename(folder, folder + u".kept"_qs));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        post(AppCommandEvents::saveCurrentNoteAsTemplate);
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().rename(folder + u".kept"_qs, folder));
        QCOMPARE(NoteTemplateStore::loadTemplates().size(), 1);
        QCOMPARE(ui.beeps, 2);
        QCOMPARE(ui.alerts.size(), 1);
        QCOMPARE(ui.alerts[0].title, u"Unable to Save Template"_qs);
    }

    // The real prompt starts with the note's list title, selected, and saves
    // what the user typed.
    // The real print panel proposes "<document name>.pdf" for printing to a
    // file; a "/" in the title must not become a folder that is not there.
    void printPanelProposesAFileNameNotAPath()
    {
        OutputFixture fixture;
        QString docName;
        QString proposed;
        fixture.actions->setPrinterChooser([&](QPrinter &printer, QWidget *parent) {
            docName = printer.docName();
            QPrintDialog dialog(&printer, parent);
            QTimer::singleShot(0, &dialog, [&dialog, &proposed] {
                if (auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("filename")))
                    proposed = field->text();
                dialog.reject();
            });
            return dialog.exec() == QDialog::Accepted;
        });
        post(AppCommandEvents::printCurrentNote);
        QCOMPARE(docName, u"Plan-Q1"_qs);
        if (!proposed.isEmpty()) {
            QVERIFY2(QFileInfo(proposed).dir().exists(), qPrintable(proposed));
            QVERIFY2(!proposed.contains(u"Plan/Q1"_qs), qPrintable(proposed));
        }
    }

    void namePromptStartsWithTheListTitle()
    {
        OutputFixture fixture;
        DialogUserInteraction dialogs;
        UserInteraction::setCurrent(&dialogs);
        QString shown;
        QTimer::singleShot(0, [&shown] {
            QWidget *prompt = QApplication::activeModalWidget();
            QLineEdit *field = prompt ? prompt->findChild<QLineEdit *>() : nullptr;
            if (!field) {
                if (prompt)
                    prompt->close();
                return;
            }
            shown = field->text();
            renderToPng(prompt, u"save-as-template-prompt"_qs);
            QTest::keyClicks(field, u"Typed name"_qs);
            for (QPushButton *button : prompt->findChildren<QPushButton *>()) {
                if (button->text() == u"Save"_qs)
                    button->click();
            }
        });
        post(AppCommandEvents::saveCurrentNoteAsTemplate);
        UserInteraction::setCurrent(nullptr);
        QCOMPARE(shown, u"Plan/Q1"_qs);
        const QList<NoteTemplateRecord> saved = NoteTemplateStore::loadTemplates();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0].name, u"Typed name"_qs);
    }

    void templatesSheet()
    {
        RecordingUserInteraction ui;
        OutputFixture fixture;
        storeTemplate(u"Meeting Notes"_qs, u"Agenda"_qs, 1);
        storeTemplate(u"Journal"_qs, u"MEETING recap"_qs, 2);
        storeTemplate(u"Blank"_qs, QString(), 3, u"meeting only in the body"_qs);

        post(AppCommandEvents::newNoteFromTemplate);
        TemplatesSheet *sheet = fixture.actions->templatesSheet();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(listedNames(sheet->list()), (QStringList{u"Blank"_qs, u"Journal"_qs, u"Meeting Notes"_qs}));
        QCOMPARE(sheet->list()->item(0)->data(Qt::UserRole + 1).toString(), u"Untitled content"_qs);
        sheet->resize(520, 380);
        renderToPng(sheet, u"templates-sheet"_qs);

        sheet->searchField()->setText(u"   "_qs);
        QCOMPARE(sheet->list()->count(), 3);
        sheet->searchField()->setText(u"meeting"_qs);
        QCOMPARE(listedNames(sheet->list()), (QStringList{u"Journal"_qs, u"Meeting Notes"_qs}));
        // Delete the first shown row: the first match, not the first template.
        sheet->list()->setCurrentRow(0);
        sheet->list()->setFocus();
        QTest::keyClick(sheet->list(), Qt::Key_Delete);
        QCOMPARE(listedNames(sheet->list()), QStringList{u"Meeting Notes"_qs});
        QCOMPARE(sheet->searchField()->text(), u"meeting"_qs);
        sheet->searchField()->setText(u"nothing like it"_qs);
        QVERIFY(sheet->showsEmptyState());
        QCOMPARE(sheet->emptyView()->title(), u"No Templates"_qs);
        sheet->searchField()->clear();

        const qsizetype notes = fixture.appState.notes().size();
        const QRect second = sheet->list()->visualItemRect(sheet->list()->item(1));
        QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(fixture.appState.notes().size(), notes + 1);
        const NoteRecord created = *fixture.appState.selectedNote();
        QCOMPARE(created.title, u"Agenda"_qs);
        QCOMPARE(created.folderID, fixture.inbox.id);
        QTRY_VERIFY(!fixture.actions->templatesSheet());

        // A new presentation starts with an empty query; Cancel closes it.
        post(AppCommandEvents::newNoteFromTemplate);
        sheet = fixture.actions->templatesSheet();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        QVERIFY(sheet->searchField()->text().isEmpty());
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!fixture.actions->templatesSheet());
        post(AppCommandEvents::newNoteFromTemplate);
        sheet = fixture.actions->templatesSheet();
        QTRY_VERIFY(sheet && sheet->isVisible());
        sheet->cancelButton()->click();
        QTRY_VERIFY(!fixture.actions->templatesSheet());

        // Return in the search uses the first match.
        post(AppCommandEvents::newNoteFromTemplate);
        sheet = fixture.actions->templatesSheet();
        QTRY_VERIFY(sheet && sheet->isVisible());
        QTest::keyClicks(sheet->searchField(), u"meet"_qs);
        QTest::keyClick(sheet->searchField(), Qt::Key_Return);
        QTRY_VERIFY(!fixture.actions->templatesSheet());
        QCOMPARE(fixture.appState.selectedNote()->title, u"Agenda"_qs);

        // An assistive technology's Press on a row uses it, as Return does.
        PopupAccessibility::install();
        post(AppCommandEvents::newNoteFromTemplate);
        sheet = fixture.actions->templatesSheet();
        QTRY_VERIFY(sheet && sheet->isVisible());
        QAccessibleInterface *row = QAccessible::queryAccessibleInterface(sheet->list())->child(0);
        QCOMPARE(row->text(QAccessible::Name), u"Blank, Untitled content"_qs);
        row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(!fixture.actions->templatesSheet());
        QCOMPARE(fixture.appState.selectedNote()->body, u"meeting only in the body"_qs);
    }

    // A FIFO behind a link, a folder named like a template and a file past the
    // bound are left out at once; the sheet opens and lists the rest.
    void templatesSheetSkipsWhatIsNoTemplateFile()
    {
        RecordingUserInteraction ui;
        OutputFixture fixture;
        storeTemplate(u"Kept"_qs, u"Kept"_qs, 1);
        const QDir folder(NoteTemplateStore::templatesDirectoryURL());
        const QByteArray fifo = QFile::encodeName(folder.filePath(u".p"_qs));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        QVERIFY(QFile::link(folder.filePath(u".p"_qs), folder.filePath(u"shared.json"_qs)));
        QVERIFY(folder.mkdir(u"folder.json"_qs));
        {
            QFile huge(folder.filePath(u"huge.json"_qs));
            QVERIFY(huge.open(QIODevice::WriteOnly));
            QVERIFY(huge.resize(NoteTemplateStore::maxTemplateFileBytes + 1));
        }

        post(AppCommandEvents::newNoteFromTemplate);
        TemplatesSheet *sheet = fixture.actions->templatesSheet();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(listedNames(sheet->list()), QStringList{u"Kept"_qs});
        sheet->cancelButton()->click();
        QTRY_VERIFY(!fixture.actions->templatesSheet());
    }

    void emptyTemplatesSheet()
    {
        TemplatesSheet sheet([](const NoteTemplateRecord &) {}, [] {});
        sheet.resize(520, 380);
        sheet.show();
        QVERIFY(sheet.showsEmptyState());
        QCOMPARE(sheet.emptyView()->description(), u"Save the current note as a template first."_qs);
        renderToPng(&sheet, u"templates-sheet-empty"_qs);
        // The sheet never closes itself.
        sheet.reject();
        QVERIFY(sheet.isVisible());
    }
};

QUILLSTEAD_TEST_MAIN(NoteOutputActionsTest)
#include "tst_NoteOutputActions.moc"
