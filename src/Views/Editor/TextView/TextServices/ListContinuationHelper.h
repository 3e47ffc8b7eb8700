#pragma once

#include "Models/Editor/EditorListStyle.h"
#include "Utilities/Formatting/ListMarkerRecognizer.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QTextBlockFormat>

#include <optional>

class QTextDocument;
class QTextEdit;

// The lists of note text. A list item is ordinary text (tabs for the level, a
// marker and one space at the start of a paragraph) plus a list paragraph
// format; every operation reads the markers back from the text. Each function
// works on any text edit and reports its change like typing.
class ListContinuationHelper {
public:
    enum class Kind { bullet, numbered };
    using PrefixMatch = ListPrefixMatch;

    struct TextRange {
        int location = 0;
        int length = 0;
        int end() const { return location + length; }
        bool operator==(const TextRange &) const = default;
    };

    // The list item on one line.
    struct Context {
        EditorListStyle style = EditorListStyle::disc;
        Kind kind = Kind::bullet;
        int level = 0;
        TextRange prefixRange;   // leading tabs, marker and its space
        TextRange contentRange;  // after the prefix, terminator excluded
        TextRange fullLineRange; // terminator included
        std::optional<QString> customBulletCharacter;
        std::optional<QColor> customBulletColor;
    };

    ListContinuationHelper() = delete;

    // True when Return was taken as a list action (continue or end the list);
    // the view then inserts no line break of its own.
    static bool handleReturn(QTextEdit *view);
    static std::optional<Context> listContext(QTextEdit *view, int index);
    static std::optional<Context> listContext(const QTextDocument *document, int index);
    // +1 indents, -1 outdents; outdenting level 0 ends the item.
    static void updateListIndent(QTextEdit *view, const Context &context, int delta);
    static void removeListMarker(QTextEdit *view, const Context &context);
    // Numbers restart after every line that is no list item, and a deeper level
    // restarts whenever a shallower item comes between.
    static void renumberOrderedLists(QTextEdit *view);

    // One style over the selected paragraphs, or off when they all have it ("List Style").
    static void toggleList(QTextEdit *view, EditorListStyle style);
    // A custom bullet on or off over the selected paragraphs ("Custom Bullet").
    static void toggleCustomBullet(QTextEdit *view, const QString &character, const std::optional<QColor> &color);
    // Toggles, without colour, the first library bullet found on the selected lines.
    static void removeAnyCustomBullet(QTextEdit *view);

    static QList<TextRange> paragraphLineRanges(const QTextDocument *document, const TextRange &range);
    static TextRange lineRange(const QTextDocument *document, int index);

    static std::optional<PrefixMatch> matchedPrefix(const QString &textAfterTabs);
    static QString markerPrefix(EditorListStyle style, int level, std::optional<int> number);
    static QTextBlockFormat listParagraphStyle(EditorListStyle style, int level);
    static QTextBlockFormat plainParagraphStyle(const std::optional<QTextBlockFormat> &existing);
    static int listLevel(const QTextBlockFormat &format, int leadingTabs);
    static QString romanString(int number);
    static QString alphaString(int number);

private:
    static void placeCaretAfterToggle(QTextEdit *view, int oldLocation, bool hadSelection);
    static void colorCustomBullet(QTextDocument *document, int start, const QString &character,
                                  const std::optional<QColor> &color);
};
