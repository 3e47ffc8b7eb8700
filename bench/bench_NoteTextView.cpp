// Keystroke cost of the note text view against a bare QTextEdit on the same
// 100-page rich note, smart paste of about 1 MB of RTF, and keystrokes into a
// 100-page Markdown note with and without its syntax colouring, and that note
// coloured again while shown.
// Run with QT_QPA_PLATFORM=offscreen.

#include "RichNoteFixture.h"

#include "App/ShortcutCenter.h"
#include "Models/Records/QuillNoteImageAttachment.h"
#include "Platform/NotificationCenter.h"
#include "Utilities/Text/EditorSelectionSnapshot.h"
#include "Utilities/Formatting/MarkdownSyntaxHighlighter.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"
#include "Utilities/RichText/Rtf/RtfWriter.h"
#include "Views/Editor/TextView/EditorSelectionSnapshotPost.h"
#include "Views/Editor/TextView/TextServices/ListContinuationHelper.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUndoStack>

#include <QRandomGenerator>

#include <functional>

namespace {

// The first bulleted list item after the middle of the note.
QTextBlock middleListItem(const QTextDocument *document)
{
    QTextBlock block = document->findBlockByNumber(document->blockCount() / 2);
    while (block.isValid() && !block.text().startsWith(QChar(0x2022)))
        block = block.next();
    return block;
}

// The same note with 50 pictures of 1380 x 900 in all four wrap modes, three
// of them around the caret's list item (one floating), or with none of them.
void fillNoteWithPictures(QTextDocument *document, bool withPictures)
{
    fillRichNote(document);
    // fillRichNote's own ten pictures go, so the two notes differ only in the fifty.
    QTextCursor cursor(document);
    while (!(cursor = document->find(QString(QChar::ObjectReplacementCharacter), cursor)).isNull())
        cursor.removeSelectedText();
    if (!withPictures)
        return;
    const QByteArray picture = richNotePictureBytes(1380, 900);
    const QuillNoteImageWrapMode modes[] = {QuillNoteImageWrapMode::inlineWithText, QuillNoteImageWrapMode::topAndBottom,
                                            QuillNoteImageWrapMode::behindText, QuillNoteImageWrapMode::inFrontOfText};
    // The caret goes to the end of the middle list item, just after an inline
    // picture, so each keystroke redraws it; two more follow, one of them
    // floating over the caret's line.
    const int caretBlock = middleListItem(document).blockNumber();
    QList<std::pair<int, QuillNoteImageWrapMode>> placed = {
        {caretBlock, QuillNoteImageWrapMode::inlineWithText},
        {caretBlock + 1, QuillNoteImageWrapMode::behindText},
        {caretBlock + 3, QuillNoteImageWrapMode::topAndBottom},
    };
    for (int i = 0; placed.size() < 50; ++i)
        placed.append({(i * 31 + 5) % document->blockCount(), modes[i % 4]});
    for (const auto &[block, mode] : placed) {
        const auto attachment = std::make_shared<QuillNoteImageAttachment>(picture, QSizeF(200, 130));
        attachment->setWrapMode(mode);
        attachment->setFloatingOffset(QPointF(240, -60));
        attachment->prepareForDisplay();
        QTextCursor at(document->findBlockByNumber(block));
        at.movePosition(QTextCursor::EndOfBlock);
        at.insertText(QString(QChar::ObjectReplacementCharacter), TextAttachment::objectFormat(attachment));
    }
}

// The caret at the end of the middle list item, when the note has one.
void placeCaretInMiddleListItem(QTextEdit *edit)
{
    const QTextBlock item = middleListItem(edit->document());
    if (!item.isValid())
        return;
    QTextCursor cursor(item);
    cursor.movePosition(QTextCursor::EndOfBlock);
    edit->setTextCursor(cursor);
}

void typeKey(QWidget *widget, Qt::Key key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// A key as the platform delivers it: the shortcut override first (which the
// application's key monitor sees too), then the key itself.
void typeKeyWithOverride(QWidget *widget, Qt::Key key, const QString &text)
{
    QKeyEvent override(QEvent::ShortcutOverride, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &override);
    typeKey(widget, key, text);
}

template <typename Edit>
std::unique_ptr<Edit> makeEditor(const std::function<void(QTextDocument *)> &fill = [](QTextDocument *d) { fillRichNote(d); })
{
    auto edit = std::make_unique<Edit>();
    edit->resize(900, 700);
    fill(edit->document());
    edit->show();
    placeCaretInMiddleListItem(edit.get());
    QCoreApplication::processEvents();
    return edit;
}

// What a formatting toolbar does with each snapshot.
struct SnapshotListener {
    QObject receiver;
    double lastSize = 0;
    SnapshotListener()
    {
        NotificationCenter::defaultCenter().addObserver(
            EditorSelectionSnapshotNotifications::didChange, &receiver, [this](const Notification &n) {
                lastSize = n.userInfo.value(EditorSelectionSnapshotNotifications::snapshotKey)
                               .value<EditorSelectionSnapshot>()
                               .fontSize;
            });
    }
};

template <typename Edit>
void keystroke(benchmark::State &state, Qt::Key key, const QString &text,
               const std::function<void(QTextDocument *)> &fill = [](QTextDocument *d) { fillRichNote(d); })
{
    SnapshotListener listener;
    const auto edit = makeEditor<Edit>(fill);
    for (auto _ : state) {
        typeKey(edit.get(), key, text);
        QCoreApplication::processEvents();
    }
    benchmark::DoNotOptimize(listener.lastSize);
}

// The same keystroke with and without the application-wide shortcut centre,
// which sees every key before the view does.
void keystrokeThroughShortcutCentre(benchmark::State &state, bool centreInstalled)
{
    SnapshotListener listener;
    const auto edit = makeEditor<QuillsteadTextView>();
    edit->setFocus();
    if (centreInstalled)
        ShortcutCenter::shared().start();
    for (auto _ : state) {
        typeKeyWithOverride(edit.get(), Qt::Key_A, QStringLiteral("a"));
        QCoreApplication::processEvents();
    }
    ShortcutCenter::shared().stop();
    benchmark::DoNotOptimize(listener.lastSize);
}

void BM_Keystroke_NoteTextView_WithoutShortcutCentre(benchmark::State &state)
{
    keystrokeThroughShortcutCentre(state, false);
}

void BM_Keystroke_NoteTextView_WithShortcutCentre(benchmark::State &state)
{
    keystrokeThroughShortcutCentre(state, true);
}

void BM_Keystroke_BareQTextEdit(benchmark::State &state)
{
    keystroke<QTextEdit>(state, Qt::Key_A, QStringLiteral("a"));
}

void BM_Keystroke_NoteTextView(benchmark::State &state)
{
    keystroke<QuillsteadTextView>(state, Qt::Key_A, QStringLiteral("a"));
}

// Pictures drawn around the caret cost a scaled draw per repaint, never a decode.
void BM_Keystroke_NoteTextView_50Images(benchmark::State &state)
{
    keystroke<QuillsteadTextView>(state, Qt::Key_A, QStringLiteral("a"),
                                  [](QTextDocument *d) { fillNoteWithPictures(d, true); });
}

void BM_Keystroke_NoteTextView_NoImages(benchmark::State &state)
{
    keystroke<QuillsteadTextView>(state, Qt::Key_A, QStringLiteral("a"),
                                  [](QTextDocument *d) { fillNoteWithPictures(d, false); });
}

// The bracket rules' own path: a pair is inserted and the caret set between.
void BM_Keystroke_NoteTextView_Bracket(benchmark::State &state)
{
    keystroke<QuillsteadTextView>(state, Qt::Key_ParenLeft, QStringLiteral("("));
}

void BM_Keystroke_BareQTextEdit_Bracket(benchmark::State &state)
{
    keystroke<QTextEdit>(state, Qt::Key_ParenLeft, QStringLiteral("("));
}

// The view's own share of a keystroke: building and posting one snapshot.
void BM_SnapshotPost(benchmark::State &state)
{
    SnapshotListener listener;
    const auto edit = makeEditor<QuillsteadTextView>();
    for (auto _ : state)
        postEditorSelectionSnapshot(edit.get());
    benchmark::DoNotOptimize(listener.lastSize);
}

// Return in a list: continuation plus a renumbering pass over the whole note.
void BM_ReturnInList_NoteTextView(benchmark::State &state)
{
    const auto edit = makeEditor<QuillsteadTextView>();
    for (auto _ : state) {
        typeKey(edit.get(), Qt::Key_X, QStringLiteral("x"));
        typeKey(edit.get(), Qt::Key_Return, QStringLiteral("\r"));
        QCoreApplication::processEvents();
    }
}

void BM_SmartPaste_1MB_RTF(benchmark::State &state)
{
    QTextDocument source;
    fillRichNote(&source, 2300);
    QByteArray rtf = RtfWriter::write(source);
    state.counters["rtf_bytes"] = double(rtf.size());
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("text/rtf"), rtf);
    mime->setText(source.toPlainText());
    QGuiApplication::clipboard()->setMimeData(mime);

    QuillsteadTextView view;
    view.resize(900, 700);
    view.show();
    for (auto _ : state) {
        state.PauseTiming();
        view.loadDocumentContent([&] { view.clear(); });
        QCoreApplication::processEvents();
        state.ResumeTiming();
        view.paste();
        QCoreApplication::processEvents();
    }
}

// The reading part of the paste alone, for comparison.
void BM_ReadRtf_1MB(benchmark::State &state)
{
    QTextDocument source;
    fillRichNote(&source, 2300);
    const QByteArray rtf = RtfWriter::write(source);
    for (auto _ : state)
        benchmark::DoNotOptimize(RtfDocumentReader::read(rtf));
}

// About 100 pages of Markdown, 1,500 lines: headings, paragraphs with bold,
// italic, code and links, bulleted and numbered lists, task lists, quotes
// and a fenced block every 60 lines.
QString markdownNoteText()
{
    QRandomGenerator random(11);
    static const QStringList vocabulary = QStringLiteral(
        "the draft chapter river lantern quiet harbour notes outline scene winter letter garden "
        "morning argument evidence margin revision sketch voice thread archive signal").split(u' ');
    const auto words = [&random](int count) {
        QStringList picked;
        for (int i = 0; i < count; ++i)
            picked << vocabulary.at(random.bounded(int(vocabulary.size())));
        return picked.join(u' ');
    };
    QStringList lines;
    while (lines.size() < 1500) {
        const int section = int(lines.size() / 60);
        lines << QStringLiteral("## Section %1: %2").arg(section).arg(words(3)) << QString();
        for (int p = 0; p < 4; ++p)
            lines << words(12) + QStringLiteral(" **") + words(2) + QStringLiteral("** ") + words(10) + QStringLiteral(" *")
                       + words(2) + QStringLiteral("* and `") + words(1) + QStringLiteral("` see [") + words(2)
                       + QStringLiteral("](https://example.com/") + words(1) + QStringLiteral(") ") + words(14)
                  << QString();
        for (int i = 0; i < 6; ++i)
            lines << QStringLiteral("- ") + words(8);
        lines << QString();
        for (int i = 1; i <= 4; ++i)
            lines << QStringLiteral("%1. ").arg(i) + words(7);
        lines << QString();
        for (int i = 0; i < 4; ++i)
            lines << (i % 2 ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] ")) + words(6);
        lines << QString() << QStringLiteral("> ") + words(16) << QString();
        lines << QStringLiteral("```cpp");
        for (int i = 0; i < 8; ++i)
            lines << QStringLiteral("    auto %1 = %2(%3);").arg(vocabulary.at(i), vocabulary.at(i + 1), vocabulary.at(i + 2));
        lines << QStringLiteral("```") << QString();
        for (int p = 0; p < 6; ++p)
            lines << words(30) + QStringLiteral(" ~~") + words(2) + QStringLiteral("~~ ") + words(10) << QString();
    }
    return lines.join(u'\n');
}

void fillMarkdownNote(QTextDocument *document)
{
    document->setPlainText(markdownNoteText());
}

// The caret at the end of a paragraph line with inline marks, mid-note.
void placeCaretInMiddleParagraph(QTextEdit *edit)
{
    QTextBlock block = edit->document()->findBlockByNumber(edit->document()->blockCount() / 2);
    while (block.isValid() && !block.text().contains(QStringLiteral("**")))
        block = block.next();
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock);
    edit->setTextCursor(cursor);
}

MarkdownSyntaxHighlighter *attachMarkdownHighlighter(QTextEdit *edit)
{
    return new MarkdownSyntaxHighlighter(edit->document(), QFont(QStringLiteral("DejaVu Sans"), 14), Qt::black, Qt::white);
}

void markdownKeystroke(benchmark::State &state, bool highlighted)
{
    SnapshotListener listener;
    const auto edit = makeEditor<QuillsteadTextView>(fillMarkdownNote);
    if (highlighted)
        attachMarkdownHighlighter(edit.get());
    placeCaretInMiddleParagraph(edit.get());
    // The first full colouring runs on the next turn; it is measured apart.
    QCoreApplication::processEvents();
    for (auto _ : state) {
        typeKey(edit.get(), Qt::Key_A, QStringLiteral("a"));
        QCoreApplication::processEvents();
    }
    benchmark::DoNotOptimize(listener.lastSize);
}

void BM_Keystroke_Markdown_NoHighlighter(benchmark::State &state)
{
    markdownKeystroke(state, false);
}

void BM_Keystroke_Markdown_WithHighlighter(benchmark::State &state)
{
    markdownKeystroke(state, true);
}

// The highlighter attached to the shown note: its first pass over every line
// and the layout that follows it.
void BM_MarkdownHighlighter_FirstPass(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto edit = makeEditor<QuillsteadTextView>(fillMarkdownNote);
        state.ResumeTiming();
        MarkdownSyntaxHighlighter *highlighter = attachMarkdownHighlighter(edit.get());
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(highlighter);
        state.PauseTiming();
        edit.reset();
        state.ResumeTiming();
    }
}

// For scale: loading the same text into the shown view, uncoloured.
void BM_MarkdownNote_Load(benchmark::State &state)
{
    const QString text = markdownNoteText();
    QuillsteadTextView view;
    view.resize(900, 700);
    view.show();
    for (auto _ : state) {
        view.setPlainText(text);
        QCoreApplication::processEvents();
    }
}

// The editor's inputs for the Markdown note, in the highlighter rows' font.
RichTextViewInputs markdownNoteInputs()
{
    RichTextViewInputs inputs;
    inputs.noteID = QUuid::createUuid();
    inputs.editorMode = EditorModes::markdown;
    inputs.plainFallback = markdownNoteText();
    inputs.fontName = QStringLiteral("DejaVu Sans");
    inputs.fontSize = 14;
    return inputs;
}

// The shown note coloured again in the editor (a text colour change, as a
// theme switch makes), read from its middle, up to the whole note laid out.
void BM_MarkdownNote_Recolour(benchmark::State &state)
{
    RichTextViewInputs inputs = markdownNoteInputs();
    RichTextViewRepresentable editor(inputs);
    editor.resize(900, 700);
    editor.show();
    QTextDocument *document = editor.textView()->document();
    document->documentLayout()->documentSize();
    QCoreApplication::processEvents();
    QScrollBar *scroll = editor.textView()->verticalScrollBar();
    scroll->setValue(scroll->maximum() / 2);
    bool dark = false;
    for (auto _ : state) {
        dark = !dark;
        inputs.textColor = dark ? QColor(230, 237, 243) : QColor(Qt::black);
        editor.update(inputs);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(document->documentLayout()->documentSize());
    }
}

// The shown note switched from rich text to Markdown: reloaded as plain text
// and coloured for the first time, up to the whole note laid out.
void BM_MarkdownNote_SwitchFromRichText(benchmark::State &state)
{
    const RichTextViewInputs markdown = markdownNoteInputs();
    RichTextViewInputs rich = markdown;
    rich.editorMode = EditorModes::richText;
    RichTextViewRepresentable editor(rich);
    editor.resize(900, 700);
    editor.show();
    QTextDocument *document = editor.textView()->document();
    for (auto _ : state) {
        state.PauseTiming();
        editor.update(rich);
        document->documentLayout()->documentSize();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        editor.update(markdown);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(document->documentLayout()->documentSize());
    }
}

// Baseline: the same colouring of the same note in a document that is not shown.
void BM_MarkdownNote_RecolourUnshown(benchmark::State &state)
{
    QTextDocument document;
    document.setPlainText(markdownNoteText());
    MarkdownSyntaxHighlighter highlighter(&document, QFont(QStringLiteral("DejaVu Sans"), 14), Qt::black, Qt::white);
    highlighter.rehighlight();
    bool dark = false;
    for (auto _ : state) {
        dark = !dark;
        highlighter.setBaseStyle(highlighter.baseFont(), dark ? QColor(230, 237, 243) : QColor(Qt::black),
                                 dark ? QColor(13, 17, 23) : QColor(Qt::white));
    }
}

} // namespace

BENCHMARK(BM_Keystroke_BareQTextEdit)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_Keystroke_NoteTextView)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_Keystroke_NoteTextView_WithoutShortcutCentre)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_Keystroke_NoteTextView_WithShortcutCentre)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_Keystroke_NoteTextView_NoImages)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_Keystroke_NoteTextView_50Images)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_Keystroke_BareQTextEdit_Bracket)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_Keystroke_NoteTextView_Bracket)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_SnapshotPost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReturnInList_NoteTextView)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_ReadRtf_1MB)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SmartPaste_1MB_RTF)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Keystroke_Markdown_NoHighlighter)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_Keystroke_Markdown_WithHighlighter)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_MarkdownHighlighter_FirstPass)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MarkdownNote_Load)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MarkdownNote_SwitchFromRichText)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MarkdownNote_Recolour)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MarkdownNote_RecolourUnshown)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
