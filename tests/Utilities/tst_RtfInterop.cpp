#include "support/TestEnvironment.h"

#include "Models/Records/TextAttachment.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Formatting/ParagraphFormatting.h"
#include "Utilities/Formatting/ListMarkerRecognizer.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/RichText/QuillsteadRTF.h"
#include "Utilities/Process/DetachedWork.h"
#include "Utilities/RichText/DocumentArrival.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"
#include "Utilities/RichText/Rtf/RtfWriter.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyle>
#include <QTextBlock>
#include <QTextTable>

// Documents written by other word processors come in with their text,
// lists, footnotes, offsets and merged cells; what Quillstead writes reads
// back in those programs.
namespace {

QString fixturePath(const QString &name)
{
    return QFINDTESTDATA(QStringLiteral("rtf-interop/") + name);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// White space collapsed, so that tabs after list markers, line wrapping and
// paragraph spacing don't count. A white bullet is the editor's circle.
QString collapsed(QString text)
{
    text.remove(QChar(0xFEFF));
    text.replace(QChar(0x25E6), QChar(0x25CB));
    text.replace(QChar(QChar::LineSeparator), u'\n');
    return text.simplified();
}

// Character-weighted similarity: twice the longest common subsequence over
// both lengths, on collapsed text.
double similarity(const QString &left, const QString &right)
{
    const QString a = collapsed(left);
    const QString b = collapsed(right);
    if (a.isEmpty() && b.isEmpty())
        return 1.0;
    std::vector<int> previous(b.size() + 1, 0);
    std::vector<int> current(b.size() + 1, 0);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        for (qsizetype j = 1; j <= b.size(); ++j)
            current[j] = a[i - 1] == b[j - 1] ? previous[j - 1] + 1 : std::max(previous[j], current[j - 1]);
        std::swap(previous, current);
    }
    return 2.0 * previous[b.size()] / double(a.size() + b.size());
}

// Lines that start with a list marker followed by another one.
QStringList doubledMarkers(const QString &text)
{
    static const QRegularExpression doubled(QStringLiteral(R"(^\s*(?:[•◦▪‣–-]|\d+[.)]|[a-zA-Z][.)])\s+(?:[•◦▪‣–-]|\d+[.)])\s)"));
    QStringList found;
    for (const QString &line : text.split(u'\n')) {
        if (doubled.match(line).hasMatch())
            found << line;
    }
    return found;
}

// One line per paragraph: its text with raised runs as ^{…}, lowered ones
// as _{…}, links as [text](target), text a bookmark names as {#name}text, a
// picture as <picture> and a page break as <page>; a table as its cells with
// their spans.
QString describe(QTextFrame *frame);

QString describeBlock(const QTextBlock &block)
{
    QString text;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        QString shown = fragment.text();
        if (TextAttachment::fromFormat(fragment.charFormat()))
            shown.replace(QChar::ObjectReplacementCharacter, u"<picture>"_qs);
        shown.replace(QChar(0x000C), u"<page>"_qs);
        if (const QString href = fragment.charFormat().anchorHref(); !href.isEmpty())
            shown = QStringLiteral("[%1](%2)").arg(shown, href);
        for (const QString &name : fragment.charFormat().anchorNames())
            shown.prepend(QStringLiteral("{#%1}").arg(name));
        switch (fragment.charFormat().verticalAlignment()) {
        case QTextCharFormat::AlignSuperScript: text += QStringLiteral("^{%1}").arg(shown); break;
        case QTextCharFormat::AlignSubScript: text += QStringLiteral("_{%1}").arg(shown); break;
        default: text += shown;
        }
    }
    return text;
}

QString describe(QTextFrame *frame)
{
    if (auto *table = qobject_cast<QTextTable *>(frame)) {
        QStringList cells;
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c)
                    continue;
                QStringList lines;
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    if (!it.currentFrame() && !it.currentBlock().text().isEmpty())
                        lines << describeBlock(it.currentBlock());
                }
                QString span;
                if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
                    span = QStringLiteral(" %1x%2").arg(cell.rowSpan()).arg(cell.columnSpan());
                cells << QStringLiteral("(%1,%2%3: %4)").arg(r).arg(c).arg(span, lines.join(u'|'));
            }
        }
        return QStringLiteral("T{%1}").arg(cells.join(u' '));
    }
    QStringList parts;
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (it.currentFrame())
            parts << describe(it.currentFrame());
        else if (!it.currentBlock().text().isEmpty())
            parts << describeBlock(it.currentBlock());
    }
    return parts.join(QStringLiteral(" / "));
}

enum class Path { Import, Paste, Export };

// The note's text as the app ends up holding it after importing the file,
// pasting the RTF into a note, or importing what the app wrote of it.
std::unique_ptr<QTextDocument> throughApp(const QByteArray &rtf, Path path)
{
    QTemporaryDir dir;
    if (path == Path::Paste) {
        auto *mime = new QMimeData;
        mime->setData(QStringLiteral("text/rtf"), rtf);
        QGuiApplication::clipboard()->setMimeData(mime);
        QuillsteadTextView view;
        view.resize(600, 400);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            return nullptr;
        view.paste();
        // Read beside the main thread when it may take long, and put in a part per turn.
        if (!QTest::qWaitFor([] { return DetachedWork::running() == 0; }, 30000))
            return nullptr;
        QCoreApplication::processEvents();
        DocumentArrival::complete(view.document());
        return std::unique_ptr<QTextDocument>(view.document()->clone());
    }
    const Result<AppState::ImportedNotePayload> payload =
        AppState::importPayload(writeFile(dir, QStringLiteral("note.rtf"), rtf));
    if (!payload)
        return nullptr;
    std::unique_ptr<QTextDocument> document = AttachmentManager::attributedString(payload->richContentPayload);
    if (!document || path == Path::Import)
        return document;
    const std::optional<QByteArray> written = QuillsteadRTF::data(*document, std::nullopt);
    return written ? throughApp(*written, Path::Import) : nullptr;
}

// A converter's plain-text reading of an RTF file; empty when it is not
// installed or fails.
QString pandocText(const QString &rtfPath)
{
    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    if (pandoc.isEmpty())
        return {};
    QProcess process;
    process.start(pandoc, {QStringLiteral("-f"), QStringLiteral("rtf"), QStringLiteral("-t"), QStringLiteral("plain"),
                           QStringLiteral("--wrap=none"), rtfPath});
    if (!process.waitForFinished(60'000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// LibreOffice converts every file in one run: starting it is what costs.
QHash<QString, QString> libreOfficeTexts(const QStringList &rtfPaths, const QTemporaryDir &dir)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    QHash<QString, QString> texts;
    if (soffice.isEmpty())
        return texts;
    QProcess process;
    process.start(soffice, QStringList{QStringLiteral("-env:UserInstallation=file://") + dir.filePath(u"profile"_qs),
                                       QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                       QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                                       QStringLiteral("--outdir"), dir.filePath(u"txt"_qs)}
                           + rtfPaths);
    if (!process.waitForFinished(240'000)) {
        process.kill();
        process.waitForFinished();
        return texts;
    }
    for (const QString &path : rtfPaths) {
        const QString name = QFileInfo(path).completeBaseName();
        texts.insert(path, QString::fromUtf8(fileBytes(dir.filePath(u"txt/"_qs + name + u".txt"_qs))));
    }
    return texts;
}

// Table rules, list markers and footnote brackets are how a plain-text
// reading draws structure; only the words are compared.
QString wordsOf(const QString &text)
{
    static const QRegularExpression rule(QStringLiteral(R"(^[\s+|=:-]*$)"), QRegularExpression::MultilineOption);
    static const QRegularExpression marker(QStringLiteral(R"(^\s*(?:[•◦▪‣*–-]|\d+[.)]|[a-zA-Z][.)])\s+)"),
                                           QRegularExpression::MultilineOption);
    QString words = text.normalized(QString::NormalizationForm_KC);
    words.replace(QChar(QChar::LineSeparator), u'\n');
    words.remove(rule);
    words.remove(marker);
    words.remove(QRegularExpression(QStringLiteral(R"([\[\]])")));
    return words;
}

QSet<char32_t> nonAsciiCharacters(const QString &text)
{
    QSet<char32_t> found;
    for (const uint c : text.toUcs4()) {
        // List bullets are each reader's own drawing.
        static const QSet<char32_t> bullets = {0x2022, 0x25E6, 0x25CB, 0x25AA, 0x25A0};
        if (c > 0x7F && c != 0xFEFF && c != 0x2028 && c != 0xA0 && !bullets.contains(c))
            found.insert(c);
    }
    return found;
}

// A note as the editor holds it, one paragraph a line: a list item as its
// leading tabs (its level) and marker, "|a|b|" a one-row table, ">" before
// right-to-left text at 16 pt with no alignment of its own.
std::unique_ptr<QTextDocument> editorNote(const QStringList &lines)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    bool first = true;
    for (const QString &line : lines) {
        if (!first)
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        first = false;
        if (line.startsWith(u'|')) {
            const QStringList cells = line.mid(1).chopped(1).split(u'|');
            QTextTable *table = cursor.insertTable(1, int(cells.size()));
            for (int c = 0; c < cells.size(); ++c)
                table->cellAt(0, c).firstCursorPosition().insertText(cells.at(c));
            cursor.setPosition(table->lastPosition() + 1);
            first = true;
            continue;
        }
        if (line.startsWith(u'>')) {
            QTextCharFormat size;
            size.setFontPointSize(16);
            cursor.insertText(line.mid(1), size);
            continue;
        }
        int level = 0;
        while (level < line.size() && line.at(level) == u'\t')
            ++level;
        if (const auto marker = ListMarkerRecognizer::matchedPrefix(line.mid(level)))
            cursor.setBlockFormat(ListMarkerRecognizer::listParagraphStyle(marker->style, level));
        cursor.insertText(line);
    }
    return document;
}

// Each paragraph as the reader sees it: its text, its list kind and level,
// and the edge it stands at.
QStringList paragraphs(const QTextDocument &document)
{
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString line = block.text();
        if (const std::optional<ListLine> item = ListMarkerRecognizer::readLine(block))
            line += QStringLiteral(" {%1 level %2}").arg(EditorListStyles::rawValue(item->style)).arg(item->level);
        const Qt::Alignment alignment = QStyle::visualAlignment(block.textDirection(), block.blockFormat().alignment());
        line += alignment & Qt::AlignRight ? u" >|"_qs : alignment & Qt::AlignHCenter ? u" |<>|"_qs : u""_qs;
        lines << line;
    }
    return lines;
}

// The notes of the read-back tests, by name.
QList<std::pair<const char *, QStringList>> quillsteadNotes()
{
    const QString bullet = QString::fromUtf8("\u2022 ");
    const QString circle = QString::fromUtf8("\t\u25CB ");
    const QString square = QString::fromUtf8("\t\t\u25A0 ");
    const QString hebrew = QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD");
    return {
        {"bullets", {bullet + u"one"_qs, bullet + u"two"_qs, u"after"_qs}},
        {"numbers", {u"1. one"_qs, u"2. two"_qs, u"3. three"_qs}},
        {"three levels", {bullet + u"top"_qs, circle + u"middle"_qs, square + u"bottom"_qs, circle + u"middle again"_qs,
                          bullet + u"top again"_qs}},
        {"mixed", {u"1. step"_qs, u"\ta. part"_qs, u"\t\ti. piece"_qs, u"\t\tii. piece"_qs, u"2. step"_qs,
                   bullet + u"aside"_qs, circle + u"detail"_qs}},
        {"list after a table", {u"|a|b|"_qs, bullet + u"one"_qs, u"1. first"_qs}},
        {"right to left", {u">"_qs + hebrew, u"left"_qs, u">"_qs + hebrew}},
    };
}

// A small picture in the hex form RTF holds it in.
QByteArray pictureHex(const char *format)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toHex();
}

// Each tab stop of the paragraph holding `text`: its kind and its place in twips.
QString tabStopsOf(const QTextDocument &document, const QString &text)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!block.text().startsWith(text))
            continue;
        QStringList stops;
        for (const QTextOption::Tab &tab : block.blockFormat().tabPositions()) {
            static const char *const kinds[] = {"left", "right", "centre", "decimal"};
            stops << QStringLiteral("%1 %2").arg(QLatin1String(kinds[tab.type])).arg(qRound(tab.position * 20));
        }
        return stops.join(u", "_qs);
    }
    return u"no paragraph"_qs;
}


} // namespace

class RtfInteropTest : public QObject {
    Q_OBJECT

private slots:
    // Each fixture was written by LibreOffice or pandoc; the .txt beside it
    // is LibreOffice's plain-text reading of it, which leaves footnotes out.
    void fixturesComeInAsTheyRead_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("footnotes");
        QTest::addColumn<int>("path");
        const QStringList notes = {QStringLiteral("The samples were taken at dawn."),
                                   QStringLiteral("Second note with emphasis.")};
        for (const auto &[name, path] : {std::pair{"import", Path::Import}, std::pair{"paste", Path::Paste}}) {
            QTest::addRow("libreoffice notes, %s", name) << u"lo-notes"_qs << notes << int(path);
            QTest::addRow("libreoffice merged cells, %s", name) << u"lo-merged"_qs << QStringList() << int(path);
            QTest::addRow("pandoc notes, %s", name) << u"pandoc-notes"_qs << notes << int(path);
        }
    }
    void fixturesComeInAsTheyRead()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, footnotes);
        QFETCH(int, path);
        const std::unique_ptr<QTextDocument> document =
            throughApp(fileBytes(fixturePath(fixture + u".rtf"_qs)), Path(path));
        QVERIFY(document);
        QString body = document->toPlainText();
        QCOMPARE(doubledMarkers(body), QStringList());

        // Footnotes follow the text, numbered as their references are.
        for (qsizetype i = 0; i < footnotes.size(); ++i) {
            const QString line = QString::number(i + 1) + u' ' + footnotes.at(i);
            QVERIFY2(body.contains(u'\n' + line), qPrintable(body));
            body.remove(line);
        }
        const QString reading = QString::fromUtf8(fileBytes(fixturePath(fixture + u".txt"_qs)));
        QVERIFY(!reading.isEmpty());
        const double score = similarity(body, reading);
        QVERIFY2(score >= 0.999, qPrintable(QStringLiteral("%1\n%2\n---\n%3").arg(score).arg(body, reading)));
        for (const QString &line : reading.split(u'\n')) {
            if (!collapsed(line).isEmpty())
                QVERIFY2(collapsed(body).contains(collapsed(line)), qPrintable(line));
        }
    }

    // What other writers put in their RTF, read through each way into a
    // note: by import, by paste, and by import of what Quillstead writes of it.
    void constructs_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("expected");
        const QByteArray lists =
            "{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}"
            "{\\listlevel\\levelnfc23{\\leveltext\\'01\\u9702 ?;}}\\listid1}"
            "{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}{\\listlevel\\levelnfc4{\\leveltext\\'02\\'01.;}}\\listid2}"
            "{\\list{\\listlevel\\levelnfc255{\\leveltext\\'01\\'00;}}\\listid3}}"
            "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}{\\listoverride\\listid3\\ls3}}";
        const QByteArray head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}" + lists;
        const auto row = [&](const char *name, const QByteArray &body, const QString &expected) {
            for (const auto &[path, label] : {std::pair{Path::Import, "import"}, std::pair{Path::Paste, "paste"},
                                              std::pair{Path::Export, "export"}})
                QTest::addRow("%s, %s", name, label) << head + body + '}' << expected << int(path);
        };
        QTest::addColumn<int>("path");
        // The marker comes before the paragraph names its list, as LibreOffice writes it.
        row("bullets, marker before the list",
            "\\pard{\\listtext\\pard\\plain \\u8226\\'95\\tab}\\ilvl0\\ls1 one\\par"
            "\\pard{\\listtext\\pard\\plain \\u9702\\'3f\\tab}\\ilvl1\\ls1 two\\par"
            "\\pard{\\listtext\\pard\\plain \\u8226\\'95\\tab}\\ilvl0\\ls1 three\\par",
            QString::fromUtf8("• one / \t○ two / • three"));
        row("numbers, marker after the list",
            "\\pard\\ls2\\ilvl0{\\listtext 1.\\tab}step\\par\\pard\\ls2\\ilvl1{\\listtext a.\\tab}sub\\par"
            "\\pard\\ls2\\ilvl0{\\listtext 2.\\tab}next\\par",
            QStringLiteral("1. step / \ta. sub / 2. next"));
        row("outline heading numbered none", "\\pard{\\listtext\\pard\\plain \\tab}\\ls3\\b Heading\\par\\pard body\\par",
            QStringLiteral("Heading / body"));
        row("old paragraph numbering", "\\pard{\\pntext\\f0 3.\\tab}{\\*\\pn\\pnlvlbody\\pndec}item\\par",
            QStringLiteral("3.\titem"));
        row("super and subscript",
            "\\pard m{\\super 2} H{\\sub 2}O x{\\up6 n} y{\\dn4 i} {\\up0 level}\\par",
            QStringLiteral("m^{2} H_{2}O x^{n} y_{i} level"));
        row("footnotes",
            "\\pard Claim{\\super\\chftn{\\*\\footnote\\chftn\\pard\\plain{\\super\\chftn} First {\\i source}.}}"
            " and more{\\super\\chftn}{\\footnote\\chftn\\~Second.\\par Two lines.}\\par\\pard End\\par",
            QStringLiteral("Claim^{1} and more^{2} / End / ^{1} First source. / ^{2} Second.\u2028Two lines."));
        // LibreOffice gives a wide cell one right edge past the columns it covers.
        row("merged cells by edges",
            "\\trowd\\cellx4000\\cellx6000\\pard\\intbl Wide\\cell C1\\cell\\row"
            "\\trowd\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl A2\\cell B2\\cell C2\\cell\\row\\pard after\\par",
            QStringLiteral("T{(0,0 1x2: Wide) (0,2: C1) (1,0: A2) (1,1: B2) (1,2: C2)} / after"));
        // A picture anchored to its paragraph, as LibreOffice writes one: the
        // shape, and a result group for readers without shapes drawing it again.
        // Quillstead's RTF carries no pictures, so it is not read back.
        const QByteArray anchored =
            "\\pard\\plain Before {\\shp{\\*\\shpinst\\shpwr3\\shpwrk0\\shpbypara\\shpbyignore\\shptop0\\shpbottom1440"
            "\\shpbxcolumn\\shpbxignore\\shpleft0\\shpright1920\\shpz0\\shplid1025{\\sp{\\sn shapeType}{\\sv 75}}"
            "{\\sp{\\sn wzName}{\\sv Image1}}{\\sp{\\sn pib}{\\sv {\\pict\\picscalex100\\picscaley100\\piccropl0"
            "\\picw4\\pich3\\picwgoal1920\\pichgoal1440\\jpegblip\n" + pictureHex("JPEG") + "}}}"
            "{\\sp{\\sn fLayoutInCell}{\\sv 1}}}{\\shprslt{\\*\\flymaincnt5\\ftnalt\\pard\\plain "
            "{\\*\\shppict{\\pict\\picw4\\pich3\\pngblip\n" + pictureHex("PNG") + "}}"
            "{\\nonshppict{\\pict\\picw4\\pich3\\wmetafile8\n0100090000}}}}}after\\par";
        for (const auto &[path, label] : {std::pair{Path::Import, "import"}, std::pair{Path::Paste, "paste"}})
            QTest::addRow("anchored picture, %s", label) << head + anchored + '}' << u"Before <picture>after"_qs << int(path);
        row("link in a footnote",
            "\\pard\\plain Claim{\\super\\chftn{\\*\\footnote\\chftn\\pard\\plain\\s26{\\super\\chftn}\\tab See "
            "{\\field{\\*\\fldinst HYPERLINK \"https://example.org/notes\" }{\\fldrslt {\\cf0\\ul\\ulc0 the notes}}}.}}"
            " made.\\par",
            QStringLiteral("Claim^{1} made. / ^{1} See [the notes](https://example.org/notes)."));
        // pandoc's form: the instruction in a group of its own, the footnote in paragraphs.
        row("link in a footnote, as pandoc writes it",
            "{\\pard \\ql \\f0 \\sa180 Text with note.{\\super\\chftn}{\\*\\footnote\\chftn\\~\\plain\\pard "
            "{\\pard \\ql \\f0 \\sa180 See {\\field{\\*\\fldinst{HYPERLINK \"https://example.org/notes\"}}"
            "{\\fldrslt{\\ul\nthe notes\n}}}\n here.\\par}\n}\\par}\n",
            QStringLiteral("Text with note.^{1} / ^{1} See [the notes](https://example.org/notes) here."));
        // A bookmark names the text after it, which internal links (Word's \\l,
        // or a bare "#name") lead to; a link to a bookmark the document does
        // not hold keeps its text without a target. A page's part stays in its link.
        row("bookmark and internal links",
            "\\pard\\plain{\\*\\bkmkstart intro}Intro{\\*\\bkmkend intro}\\par"
            "\\pard See {\\field{\\*\\fldinst HYPERLINK \\\\l \"intro\"}{\\fldrslt the intro}}, "
            "{\\field{\\*\\fldinst HYPERLINK \"#intro\"}{\\fldrslt again}}, "
            "{\\field{\\*\\fldinst HYPERLINK \\\\l \"gone\"}{\\fldrslt nowhere}} and "
            "{\\field{\\*\\fldinst HYPERLINK \"https://example.org/\" \\\\l \"part\"}{\\fldrslt away}}.\\par",
            QStringLiteral("{#intro}Intro / See [the intro](#intro), [again](#intro), nowhere and "
                           "[away](https://example.org/#part)."));
        // LibreOffice gives the paragraph after a break \pagebb; others write \page in the text.
        row("page breaks",
            "\\pard\\plain One\\par\\pard\\plain\\pagebb Two\\par\\pard\\plain Three\\page Four\\par"
            "\\pard\\plain Five\\par\\page\\par\\pard Six\\par",
            QStringLiteral("One / <page> / Two / Three / <page> / Four / Five / <page> / Six"));
        row("merged cells by flags",
            "\\trowd\\clvmgf\\cellx2000\\clmgf\\cellx4000\\clmrg\\cellx6000\\pard\\intbl Tall\\cell Wide\\cell\\cell\\row"
            "\\trowd\\clvmrg\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl\\cell B2\\cell C2\\cell\\row\\pard after\\par",
            QStringLiteral("T{(0,0 2x1: Tall) (0,1 1x2: Wide) (1,1: B2) (1,2: C2)} / after"));
    }
    void constructs()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, expected);
        QFETCH(int, path);
        const std::unique_ptr<QTextDocument> document = throughApp(rtf, Path(path));
        QVERIFY(document);
        QCOMPARE(describe(document->rootFrame()), expected);
    }

    // Tab stops as LibreOffice writes them, of every kind: those the ruler
    // shows keep their kind, a bar stop is a left stop at its place, and a
    // leader does not change the stop.
    void tabStops_data()
    {
        QTest::addColumn<int>("path");
        QTest::newRow("import") << int(Path::Import);
        QTest::newRow("paste") << int(Path::Paste);
        QTest::newRow("export") << int(Path::Export);
    }
    void tabStops()
    {
        QFETCH(int, path);
        const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\pard\\plain \\s0\\ql"
                               "\\tx1134\\tqc\\tx4536\\tqdec\\tx6804\\tqr\\tldot\\tx9072\\tb9500\\ltrpar"
                               " Left\\tab Centre\\tab 3.14\\tab Right\\par\\pard\\plain Default\\par}";
        const std::unique_ptr<QTextDocument> document = throughApp(rtf, Path(path));
        QVERIFY(document);
        QCOMPARE(tabStopsOf(*document, u"Left"_qs), u"left 1134, centre 4536, decimal 6804, right 9072, left 9500"_qs);
        QCOMPARE(tabStopsOf(*document, u"Default"_qs), QString());
    }

    // Quillstead's own page breaks and tab stops read back as they were.
    void quillsteadPageBreaksAndTabStopsReadBack()
    {
        QTextDocument note;
        QTextCursor cursor(&note);
        QTextBlockFormat stops;
        stops.setTabPositions({QTextOption::Tab(36, QTextOption::LeftTab), QTextOption::Tab(144, QTextOption::CenterTab),
                               QTextOption::Tab(216, QTextOption::DelimiterTab, u'.'),
                               QTextOption::Tab(288, QTextOption::RightTab)});
        cursor.setBlockFormat(stops);
        cursor.insertText(u"Left\tCentre\t3.14\tRight"_qs);
        const int after = ParagraphFormatting::insertPageBreak(&note, cursor.position(), cursor.position());
        cursor.setPosition(after);
        cursor.insertText(u"Next page"_qs);

        const QByteArray rtf = RtfWriter::write(note);
        QVERIFY2(rtf.contains("\\page"), rtf.constData());
        const std::unique_ptr<QTextDocument> read = RtfDocumentReader::read(rtf);
        QVERIFY(read);
        QCOMPARE(read->toPlainText(), note.toPlainText());
        QCOMPARE(describe(read->rootFrame()), u"Left\tCentre\t3.14\tRight / <page> / Next page"_qs);
        QCOMPARE(read->findBlock(note.toPlainText().indexOf(QChar(0x000C))).blockFormat().alignment(), Qt::AlignHCenter);
        QCOMPARE(tabStopsOf(*read, u"Left"_qs), tabStopsOf(note, u"Left"_qs));
    }

    // What Quillstead writes of its own notes reads back as written: the
    // same text, the same lists at every level with the same markers, and
    // paragraphs at the same edge.
    void quillsteadRtfReadsBack_data()
    {
        QTest::addColumn<QStringList>("lines");
        for (const auto &[name, lines] : quillsteadNotes())
            QTest::newRow(name) << lines;
    }
    void quillsteadRtfReadsBack()
    {
        QFETCH(QStringList, lines);
        const std::unique_ptr<QTextDocument> note = editorNote(lines);
        const QByteArray rtf = RtfWriter::write(*note);
        const std::unique_ptr<QTextDocument> read = RtfDocumentReader::read(rtf);
        QVERIFY(read);
        QCOMPARE(read->toPlainText(), note->toPlainText());
        QCOMPARE(paragraphs(*read), paragraphs(*note));
        if (lines.first().startsWith(u'>')) {
            // Other readers take a right-to-left paragraph's edge from \qr and
            // its size from \afs.
            QVERIFY2(rtf.contains("\\qr") && rtf.contains("\\rtlpar") && rtf.contains("\\afs32"), rtf.constData());
        }
    }

    // The same documents in LibreOffice, when it is installed: every list
    // item with its marker, and every word.
    void libreOfficeReadsQuillsteadLists()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            QSKIP("LibreOffice is not installed");
        QTemporaryDir dir;
        QStringList written;
        QHash<QString, QStringList> linesOf;
        for (const auto &[name, lines] : quillsteadNotes()) {
            const QString path = writeFile(dir, QString::fromLatin1(name).replace(u' ', u'-') + u".rtf"_qs,
                                           RtfWriter::write(*editorNote(lines)));
            written << path;
            linesOf.insert(path, lines);
        }
        const QHash<QString, QString> readings = libreOfficeTexts(written, dir);
        for (const QString &path : std::as_const(written)) {
            const QString reading = collapsed(readings.value(path));
            QVERIFY2(!reading.isEmpty(), qPrintable(path));
            qsizetype from = 0;
            for (QString line : linesOf.value(path)) {
                line.remove(u'>');
                const QStringList cells = line.split(u'|', Qt::SkipEmptyParts);
                for (const QString &cell : cells) {
                    // A numbered item keeps its number; bullets are LibreOffice's own drawing.
                    QString expected = collapsed(cell);
                    if (const auto marker = ListMarkerRecognizer::matchedPrefix(expected);
                        marker && !EditorListStyles::isNumbered(marker->style))
                        expected = expected.mid(marker->prefixLength);
                    const qsizetype at = reading.indexOf(expected, from);
                    QVERIFY2(at >= 0, qPrintable(path + u": "_qs + expected + u"\n"_qs + reading));
                    from = at + expected.size();
                }
            }
        }
    }

    // Quillstead's RTF of each imported fixture, read by pandoc and, when it
    // is installed, by LibreOffice: the words and every character beyond
    // ASCII come through.
    void otherReadersTakeQuillsteadRtf()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty())
            QSKIP("pandoc is not installed");
        QTemporaryDir dir;
        QHash<QString, QString> bodies;
        QStringList written;
        for (const QString &fixture : {u"lo-notes"_qs, u"lo-merged"_qs, u"pandoc-notes"_qs}) {
            const std::unique_ptr<QTextDocument> document =
                throughApp(fileBytes(fixturePath(fixture + u".rtf"_qs)), Path::Import);
            QVERIFY(document);
            const std::optional<QByteArray> rtf = QuillsteadRTF::data(*document, std::nullopt);
            QVERIFY(rtf);
            const QString path = writeFile(dir, fixture + u".rtf"_qs, *rtf);
            written << path;
            bodies.insert(path, document->toPlainText());
        }
        QHash<QString, QString> readings;
        for (const QString &path : written)
            readings.insert(u"pandoc "_qs + path, pandocText(path));
        const QHash<QString, QString> office = libreOfficeTexts(written, dir);
        for (auto it = office.cbegin(); it != office.cend(); ++it)
            readings.insert(u"libreoffice "_qs + it.key(), it.value());

        for (auto it = readings.cbegin(); it != readings.cend(); ++it) {
            const QString path = it.key().section(u' ', 1);
            QString body = bodies.value(path);
            QString reading = it.value();
            // pandoc 2.17 reads each surrogate of \uN as U+FFFD and knows no other
            // 7-bit form of characters beyond the BMP; LibreOffice checks them.
            const bool beyondBmpChecked = !it.key().startsWith(u"pandoc");
            if (!beyondBmpChecked) {
                QList<uint> kept = body.toUcs4();
                kept.removeIf([](uint c) { return c > 0xFFFF; });
                body = QString::fromUcs4(reinterpret_cast<const char32_t *>(kept.constData()), kept.size());
                reading.remove(QChar(QChar::ReplacementCharacter));
            }
            QVERIFY2(!reading.isEmpty(), qPrintable(it.key()));
            const double score = similarity(wordsOf(body), wordsOf(reading));
            QVERIFY2(score >= 0.99, qPrintable(QStringLiteral("%1 %2\n%3\n---\n%4").arg(it.key()).arg(score).arg(body, reading)));
            const QSet<char32_t> missing = nonAsciiCharacters(body) - nonAsciiCharacters(reading);
            const QList<char32_t> missingList(missing.cbegin(), missing.cend());
            QVERIFY2(missing.isEmpty(), qPrintable(it.key() + u' ' + QString::fromUcs4(missingList.constData(), missingList.size())));
            QCOMPARE(doubledMarkers(reading), QStringList());
        }
    }

    // Links in Quillstead's RTF, to a bookmark and to the web, with a bold
    // word inside one, stay links for pandoc (which ended a link at a \\plain
    // inside its result) and, when it is installed, LibreOffice.
    void otherReadersFollowQuillsteadLinks()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty())
            QSKIP("pandoc is not installed");
        const QByteArray source = "{\\rtf1\\ansi{\\fonttbl{\\f0 Helvetica;}}\\f0\\fs24 "
                                  "{\\*\\bkmkstart intro}{\\*\\bkmkend intro}Harbour\\par "
                                  "See {\\field{\\*\\fldinst{HYPERLINK \\\\l \"intro\"}}{\\fldrslt the {\\b first} part}} and "
                                  "{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/\"}}{\\fldrslt the site}}.\\par}";
        const std::unique_ptr<QTextDocument> document = throughApp(source, Path::Import);
        QVERIFY(document);
        const std::optional<QByteArray> rtf = QuillsteadRTF::data(*document, std::nullopt);
        QVERIFY(rtf);
        QTemporaryDir dir;
        const QString path = writeFile(dir, u"links.rtf"_qs, *rtf);
        QProcess pandoc;
        pandoc.start(QStandardPaths::findExecutable(QStringLiteral("pandoc")),
                     {u"-f"_qs, u"rtf"_qs, u"-t"_qs, u"html"_qs, u"--wrap=none"_qs, path});
        QVERIFY(pandoc.waitForFinished(60'000));
        const QString html = QString::fromUtf8(pandoc.readAllStandardOutput());
        // pandoc gives each differently formatted piece of a link its own.
        for (const QString &piece : {u"<a href=\"#intro\">the </a>"_qs, u"<a href=\"#intro\">first</a>"_qs, u"<a href=\"#intro\"> part</a>"_qs})
            QVERIFY2(html.contains(piece), qPrintable(html));
        QVERIFY2(html.contains(u"<a href=\"https://example.org/\">the site</a>"_qs), qPrintable(html));

        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            return;
        QProcess office;
        office.start(soffice, {u"-env:UserInstallation=file://"_qs + dir.filePath(u"profile"_qs), u"--headless"_qs,
                               u"--norestore"_qs, u"--convert-to"_qs, u"html"_qs, u"--outdir"_qs, dir.filePath(u"html"_qs), path});
        QVERIFY(office.waitForFinished(240'000));
        const QString officeHtml = QString::fromUtf8(fileBytes(dir.filePath(u"html/links.html"_qs))).simplified();
        QVERIFY2(officeHtml.contains(u"href=\"#intro\""_qs), qPrintable(officeHtml));
        QVERIFY2(officeHtml.contains(u"<a href=\"https://example.org/\">the site</a>"_qs), qPrintable(officeHtml));
    }
};

QUILLSTEAD_TEST_MAIN(RtfInteropTest)
#include "tst_RtfInterop.moc"
