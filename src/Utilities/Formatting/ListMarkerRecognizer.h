#pragma once

#include "Models/Editor/CustomBullet.h"
#include "Models/Editor/EditorListStyle.h"

#include <QHash>
#include <QString>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextDocument>

#include <optional>

// A list marker found at the start of a line (after its leading tabs).
struct ListPrefixMatch {
    EditorListStyle style = EditorListStyle::disc;
    // The marker and its one following white-space character, in UTF-16 units.
    int prefixLength = 0;
    // Set when the marker is a bullet of the custom library (style is then disc).
    std::optional<CustomBullet> customBullet;
    // Letters that also spell a roman numeral ("c", "ii") read either way; the
    // list around the line decides (see ListRunTracker).
    std::optional<EditorListStyle> alternateStyle;
};

// A list item as read from one block of a document.
struct ListLine {
    EditorListStyle style = EditorListStyle::disc;
    int level = 0;
    int leadingTabs = 0;
    // Leading tabs, marker and its space.
    int prefixLength = 0;
    std::optional<CustomBullet> customBullet;
};

// Remembers, per level, the numbered style of the list being walked, so a marker
// that reads as both letters and a roman numeral keeps the style of its list.
class ListRunTracker {
public:
    // A numbered item: returns its style and records it for its level.
    EditorListStyle noteNumbered(const ListPrefixMatch &match, int level);
    // A bullet item: deeper levels start over.
    void noteBullet(int level);
    // A line that is no list item: everything starts over.
    void reset() { m_styles.clear(); }

private:
    void dropDeeperThan(int level);
    QHash<int, EditorListStyle> m_styles;
};

// The one recogniser of list markers, shared by list editing and the selection snapshot.
namespace ListMarkerRecognizer {

// Fixed bullets first, then the custom bullet library, then numbered markers.
// When nothing around the line decides, a single "i"/"I" reads as roman, other
// single letters as letters, and longer letters that spell a numeral as roman.
std::optional<ListPrefixMatch> matchedPrefix(const QString &textAfterTabs);

QString markerPrefix(EditorListStyle style, int level, std::optional<int> number);
QString romanString(int number);
QString alphaString(int number);

// Head indent above 18 pt gives the level; otherwise the leading tabs do.
int listLevel(const QTextBlockFormat &format, int leadingTabs);

// The format of a list item: first line at 24 pt per level, wrapped lines 18 pt
// further, marked as a bullet or numbered list paragraph. Everything else is default.
QTextBlockFormat listParagraphStyle(EditorListStyle style, int level);
// `existing` without indents and without the list mark; the rest stays.
QTextBlockFormat plainParagraphStyle(const std::optional<QTextBlockFormat> &existing);

// Lists that draw their own markers (from pasted HTML or RTF) become list items
// of this editor: the marker is written as text and the paragraph gets the list
// format of its level.
void convertNativeLists(QTextDocument *document);

// The list item on a block, or absent. Ambiguous markers are resolved from the
// list they stand in, walking back only as far as the start of that list.
std::optional<ListLine> readLine(const QTextBlock &block);
// The same without resolving ambiguity (the context-free reading).
std::optional<ListLine> readLineContextFree(const QTextBlock &block);

} // namespace ListMarkerRecognizer
