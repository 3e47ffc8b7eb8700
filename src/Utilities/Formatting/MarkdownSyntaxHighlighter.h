#pragma once

#include <QColor>
#include <QFont>
#include <QSyntaxHighlighter>

class QTextDocument;

// Colours the Markdown syntax of a plain-text note as you type. Its formats
// live in the layout only: they never reach the text, undo or saved content.
// Fenced code is tracked across lines with the block state (the fence's
// backtick count while inside one), so an edit far inside a tall block keeps
// its colour and removing a heading's marks returns the line to plain text.
class MarkdownSyntaxHighlighter final : public QSyntaxHighlighter {
    Q_OBJECT
public:
    struct Theme {
        QColor headingColor;
        QColor boldColor;
        QColor emphasisColor;
        QColor codeColor;
        QString codeFontName;
        QColor linkColor;
        QColor blockquoteColor;
        QColor listMarkerColor;
        QColor taskCheckboxColor;
        QColor syntaxPunctuationColor;
    };

    MarkdownSyntaxHighlighter(QTextDocument *document, const QFont &baseFont, const QColor &textColor);

    // Re-colours the whole document when either differs from what it has.
    void setBaseStyle(const QFont &baseFont, const QColor &textColor);
    QFont baseFont() const { return m_baseFont; }
    QColor textColor() const { return m_textColor; }

    // The colours for a text colour, with the system colours of the light or
    // dark appearance.
    static Theme theme(const QColor &textColor);

protected:
    void highlightBlock(const QString &text) override;

private:
    QFont m_baseFont;
    QColor m_textColor;
    Theme m_theme;
    QFont m_codeFont;
};
