/*
 * Watches for the character that ends a word, then looks for a tag name in the text before it.
 * processTextChange() cuts out that text, findTagMatch() tries its last words against the tag map,
 * and the tag found is added to the note if it is not there yet. applyTagStyling() then formats
 * the words in one undoable edit and puts the caret back. A flag shared by all views is up during
 * that edit, so a call that arrives meanwhile does not start another match.
 */
#include "AutoTagEngine.h"

#include "Views/Editor/TextView/QuillsteadTextView.h"

#include "Models/Tables/TableEngine.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Formatting/CharacterFormatting.h"
#include "Utilities/Painting/ColorExtensions.h"
#include "Utilities/Painting/TagColorPalette.h"
#include "Utilities/Formatting/TextFormatProperties.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace {

// Set together with processingStart, so the timer is read only after it has been started.
bool processing = false;
QElapsedTimer processingStart;

// Line breaks are not in this set, so trimmedSpaces() leaves them in place, unlike
// QString::trimmed().
bool isEdgeSpace(QChar c)
{
    return c.category() == QChar::Separator_Space || c == u'\t';
}

// Only the ends are trimmed. Two spaces between words stay two, and such text does not match a key
// with one.
QString trimmedSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isEdgeSpace(text.at(begin)))
        ++begin;
    while (end > begin && isEdgeSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// A stretch of the match with one character format. `font` is the finished result, already
// enlarged and made bold or italic where asked; `base` is its size before enlarging.
struct FontRun {
    int position;
    int length;
    QFont font;
    double base;
};

// The font of the nearest visible character outside the match: before it, else after it.
std::optional<QFont> nearestFontOutside(QTextDocument *document, int start, int end, const QFont &fallback)
{
    // Spaces, halves of surrogate pairs and characters whose format names neither family nor size
    // say nothing about the surrounding font, so the search passes over them.
    auto fontAt = [&](int position) -> std::optional<QFont> {
        const QChar c = document->characterAt(position);
        if (c.isSurrogate() || c.isSpace())
            return std::nullopt;
        QTextCursor cursor(document);
        // A cursor reports the format of the character before it, hence the position after the one
        // asked about.
        cursor.setPosition(position + 1);
        const QTextCharFormat format = cursor.charFormat();
        if (!format.hasProperty(QTextFormat::FontFamilies) && !format.hasProperty(QTextFormat::FontPointSize))
            return std::nullopt;
        return CharacterFormatting::resolvedFont(format, fallback);
    };
    for (int position = start - 1; position >= 0; --position) {
        if (const std::optional<QFont> font = fontAt(position))
            return font;
    }
    const int length = document->characterCount() - 1;
    for (int position = end; position < length; ++position) {
        if (const std::optional<QFont> font = fontAt(position))
            return font;
    }
    return std::nullopt;
}

// Works in two passes: the first reads the fonts of all runs, the second writes them. Merging a
// format can split or join fragments, so writing while walking them would disturb the walk.
// Formats do not move text, so the positions gathered first still hold in the second pass.
void applyFontStyling(QTextCursor &cursor, int start, int end, const QTextCharFormat &typing, const AppState &appState)
{
    QTextDocument *document = cursor.document();
    QFont fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Characters without a font of their own take the typing font, or the system font when the
    // typing format names none either.
    if (typing.hasProperty(QTextFormat::FontFamilies) || typing.hasProperty(QTextFormat::FontPointSize))
        fallback = CharacterFormatting::resolvedFont(typing, document->defaultFont());
    // A negative setting counts as zero, so enlarging never shrinks the words.
    const double delta = std::max(0.0, appState.autoTagFontSizeDelta());
    const bool enlarge = appState.autoIncreaseTagFontSize();
    const std::optional<QFont> nearest = enlarge ? nearestFontOutside(document, start, end, fallback) : std::nullopt;

    QList<FontRun> runs;
    for (int position = start; position < end;) {
        QTextCursor probe(document);
        probe.setPosition(position + 1);
        const QTextCharFormat format = probe.charFormat();
        // A run of one format ends at its fragment's end.
        const QTextBlock block = document->findBlock(position);
        // Used when no fragment holds the position: the run then ends before the block's
        // separator.
        int runEnd = std::min(end, block.position() + block.length() - 1);
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() <= position && position < fragment.position() + fragment.length()) {
                runEnd = std::min(end, fragment.position() + fragment.length());
                break;
            }
        }
        // Each run covers at least one character, otherwise the loop would not advance.
        runEnd = std::max(runEnd, position + 1);
        const bool hasFont = format.hasProperty(QTextFormat::FontFamilies) || format.hasProperty(QTextFormat::FontPointSize);
        QFont font = hasFont ? CharacterFormatting::resolvedFont(format, document->defaultFont()) : fallback;
        double base = font.pointSizeF();
        // Finds the size before any enlarging, so that styling the same words twice does not add
        // the difference twice. The recorded base wins. Without it, a size that already reaches
        // the neighbour's plus the difference is taken as enlarged: at 14 points beside 12-point
        // text with a difference of 2, 14 is at least 13.9, so the base is 12 and the result stays
        // 14. The 0.1 allows for rounding.
        if (enlarge) {
            const double size = font.pointSizeF();
            if (format.hasProperty(TextFormatProperties::AutoTagBaseFontSize))
                base = format.doubleProperty(TextFormatProperties::AutoTagBaseFontSize);
            else if (nearest && size >= nearest->pointSizeF() + delta - 0.1)
                base = nearest->pointSizeF();
            else if (size >= fallback.pointSizeF() + delta - 0.1)
                base = fallback.pointSizeF();
            font.setPointSizeF(base + delta);
        }
        if (appState.autoBoldTagWords())
            font.setBold(true);
        if (appState.autoItalicTagWords())
            font.setItalic(true);
        runs.append({position, runEnd - position, font, base});
        position = runEnd;
    }
    for (const FontRun &run : runs) {
        cursor.setPosition(run.position);
        cursor.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
        QTextCharFormat change;
        // Only properties set in the font are copied, so the merge leaves the others alone. Family
        // and size are then set outright, to be there in any case.
        change.setFont(run.font, QTextCharFormat::FontPropertiesSpecifiedOnly);
        change.setFontFamilies(QStringList{run.font.family()});
        change.setFontPointSize(run.font.pointSizeF());
        if (enlarge)
            change.setProperty(TextFormatProperties::AutoTagBaseFontSize, run.base);
        cursor.mergeCharFormat(change);
    }
}

} // namespace

// Punctuation follows the Unicode categories: a hyphen or underscore is a boundary, but + and $
// are symbols and end no word.
bool AutoTagEngine::isWordBoundary(QChar c)
{
    return c.isSpace() || c.isPunct() || c == u'\t';
}

void AutoTagEngine::processTextChange(QTextEdit *view, const QUuid &noteID, AppState *appState)
{
    if (processing) {
        // A flag older than half a second counts as left over and is cleared, so it cannot keep
        // tagging switched off.
        if (processingStart.elapsed() <= 500)
            return;
        processing = false;
    }
    if (!view || !appState || !appState->autoTagEnabled())
        return;
    QTextDocument *document = view->document();
    const int length = document->characterCount() - 1;
    const int caret = view->textCursor().selectionStart();
    // There must be a character before the caret, since that one decides whether a word has just
    // ended.
    if (caret < 1 || caret > length)
        return;
    if (caret < length && TableEngine::table(document, caret))
        return;
    const QChar boundary = document->characterAt(caret - 1);
    if (boundary.isSurrogate() || !isWordBoundary(boundary))
        return;
    const QHash<QString, QString> tagMap = appState->allTagNamesOriginal();
    if (tagMap.isEmpty())
        return;
    const int maxWords = appState->longestTagWordCount();

    // A name never spans a line break, so the text of the line before the
    // boundary is enough.
    const int end = caret - 1;
    if (end < 1)
        return;
    const QTextBlock block = document->findBlock(end - 1);
    const QString text = block.text().left(end - block.position());
    const bool startsAtWordStart = block.position() == 0 || (!text.isEmpty() && !isWordBoundary(text.at(0)));
    std::optional<TagMatch> match = findTagMatch(text, tagMap, maxWords, startsAtWordStart, *appState);
    if (!match)
        return;
    // From here on the position counts from the start of the document, as applyTagStyling()
    // expects.
    match->position += block.position();

    // Letter case is ignored, so a tag is not added again in another spelling. Words of a tag the
    // note already carries are still styled.
    bool carried = false;
    for (const QString &tag : appState->tagsForNote(noteID))
        carried = carried || tag.compare(match->tagName, Qt::CaseInsensitive) == 0;
    if (!carried)
        appState->addTagToNote(noteID, match->tagName);
    if (shouldStyleTagWords(*appState, match->tagName))
        applyTagStyling(*match, view, *appState);
}

std::optional<AutoTagEngine::TagMatch> AutoTagEngine::findTagMatch(const QString &text,
                                                                   const QHash<QString, QString> &tagMap, int maxWords,
                                                                   bool startsAtWordStart, const AppState &appState)
{
    const qsizetype n = text.size();
    if (n == 0)
        return std::nullopt;
    // Holds the word starts in rising order, which the loop below relies on to try longer
    // candidates first.
    QList<qsizetype> starts;
    if (startsAtWordStart)
        starts.append(0);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QChar c = text.at(i);
        const QChar next = text.at(i + 1);
        if (!c.isSurrogate() && !next.isSurrogate() && isWordBoundary(c) && !isWordBoundary(next))
            starts.append(i + 1);
    }
    // Only the last `maxWords` starts are tried, from the farthest back. In "buy new york" with a
    // limit of 2 the starts are 0, 4 and 8, so "new york" at 4 is tried before "york" at 8.
    // Punctuation splits words too: "to-do" has two starts.
    const qsizetype k = std::min<qsizetype>(starts.size(), std::max(0, maxWords));
    for (qsizetype index = starts.size() - k; index < starts.size(); ++index) {
        const qsizetype start = starts.at(index);
        // The map's keys must be in lower case to be found, and its values give the name as
        // stored.
        const auto found = tagMap.constFind(trimmedSpaces(text.mid(start)).toLower());
        if (found == tagMap.constEnd())
            continue;
        TagMatch match;
        match.tagName = *found;
        match.position = int(start);
        // Runs to the end of the text, so spaces trimmed for the lookup still belong to the match.
        match.length = int(n - start);
        const std::optional<QColor> stored = ColorExtensions::colorFromHex(appState.tagColorHexes().value(match.tagName.toLower()));
        match.color = stored ? *stored : TagColorPalette::autoColor(match.tagName);
        return match;
    }
    return std::nullopt;
}

bool AutoTagEngine::shouldStyleTagWords(const AppState &appState, const QString &tagName)
{
    // Exclusion switches off every kind of styling for the tag, not just its colour.
    if (appState.isTagExcludedFromAutoColor(tagName))
        return false;
    return appState.autoColorTagWords() || appState.autoCapitalizeTagWords() || appState.autoIncreaseTagFontSize()
        || appState.autoBoldTagWords() || appState.autoItalicTagWords() || appState.autoUnderlineTagWords();
}

void AutoTagEngine::applyTagStyling(const TagMatch &match, QTextEdit *view, const AppState &appState)
{
    QTextDocument *document = view->document();
    const int length = document->characterCount() - 1;
    if (match.length <= 0 || match.position < 0 || match.position + match.length > length)
        return;
    if (TableEngine::table(document, match.position))
        return;
    processing = true;
    processingStart.start();

    // Taken before the edit, because replacing and formatting the words can change both the caret
    // and the format for typing.
    const QTextCursor remembered = view->textCursor();
    const QTextCharFormat typing = remembered.charFormat();
    int anchor = remembered.anchor();
    int position = remembered.position();
    QuillsteadTextView::performUndoableDocumentEdit(QStringLiteral("Auto Tag"), view, [&] {
        QTextCursor cursor(document);
        cursor.beginEditBlock();
        int styledLength = match.length;
        if (appState.autoCapitalizeTagWords()) {
            cursor.setPosition(match.position);
            cursor.setPosition(match.position + match.length, QTextCursor::KeepAnchor);
            const QString typed = cursor.selectedText();
            // Upper case can be longer: "straße" has six letters and "STRASSE" seven. The styled
            // length and the caret must follow, here by a shift of 1.
            const QString upper = typed.toUpper();
            if (upper != typed) {
                QTextCursor first(document);
                // The whole replacement takes the format of the first letter, read from the
                // position after it.
                first.setPosition(match.position + 1);
                cursor.insertText(upper, first.charFormat());
                styledLength = int(upper.size());
                // Positions after the words move with their new length.
                const int shift = styledLength - match.length;
                const int matchEnd = match.position + match.length;
                if (anchor >= matchEnd)
                    anchor += shift;
                if (position >= matchEnd)
                    position += shift;
            }
        }
        const int start = match.position;
        const int end = match.position + styledLength;
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        QTextCharFormat change;
        if (appState.autoColorTagWords())
            change.setForeground(match.color);
        if (appState.autoUnderlineTagWords())
            change.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        if (change.propertyCount() > 0)
            cursor.mergeCharFormat(change);
        // Still inside the edit block, so fonts, colour and capitals are undone together.
        if (appState.autoIncreaseTagFontSize() || appState.autoBoldTagWords() || appState.autoItalicTagWords())
            applyFontStyling(cursor, start, end, typing, appState);
        cursor.endEditBlock();

        // The next typed character must not take the tag's styling.
        QTextCursor restored(document);
        restored.setPosition(std::clamp(anchor, 0, document->characterCount() - 1));
        restored.setPosition(std::clamp(position, 0, document->characterCount() - 1), QTextCursor::KeepAnchor);
        // Only for a bare caret: with a selection, setCharFormat() would reformat the selected
        // text.
        if (!restored.hasSelection())
            restored.setCharFormat(typing);
        view->setTextCursor(restored);
    });
    processing = false;
}
