#pragma once

#include <QColor>
#include <QHash>
#include <QString>

#include <optional>

class AppState;
class QTextEdit;
class QUuid;

// Adds a known tag to the note when the user finishes typing its name (or an
// alias) and styles the typed words per the workspace's auto-tag switches.
// The styling is one undo step, so undoing it, or typing after it, never works
// on stale positions.
class AutoTagEngine final {
public:
    struct TagMatch {
        QString tagName; // as stored, not as typed
        int position = 0;
        int length = 0;
        QColor color;
    };

    // Call after every reported edit of the note's text.
    static void processTextChange(QTextEdit *view, const QUuid &noteID, AppState *appState);

    // Space, line breaks, punctuation and tab.
    static bool isWordBoundary(QChar c);
    // The longest tag name or alias (at most `maxWords` words) that ends where
    // `text` ends. Position 0 of `text` starts a word only when
    // `startsAtWordStart`; the match's position is relative to `text`.
    static std::optional<TagMatch> findTagMatch(const QString &text, const QHash<QString, QString> &tagMap,
                                                int maxWords, bool startsAtWordStart, const AppState &appState);

private:
    static bool shouldStyleTagWords(const AppState &appState, const QString &tagName);
    static void applyTagStyling(const TagMatch &match, QTextEdit *view, const AppState &appState);
};
