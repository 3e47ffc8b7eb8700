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
        QColor linkTargetColor;
        QColor blockquoteColor;
        QColor listMarkerColor;
        QColor taskCheckboxColor;
        QColor syntaxPunctuationColor;
    };

    // `surface`: what the text is drawn on (a translucent one over the
    // application's base colour).
    MarkdownSyntaxHighlighter(QTextDocument *document, const QFont &baseFont, const QColor &textColor,
                              const QColor &surface);

    // Re-colours the whole document when any differs from what it has.
    void setBaseStyle(const QFont &baseFont, const QColor &textColor, const QColor &surface);
    QFont baseFont() const { return m_baseFont; }
    QColor textColor() const { return m_textColor; }
    QColor surface() const { return m_surface; }

    // The colours for a text colour on a surface: the system colours of the
    // surface's light or dark appearance, and the text's own faded for marks,
    // each held to 4.5:1 on the surface.
    static Theme theme(const QColor &textColor, const QColor &surface);

protected:
    void highlightBlock(const QString &text) override;

private:
    QFont m_baseFont;
    QColor m_textColor;
    QColor m_surface;
    Theme m_theme;
    QFont m_codeFont;
};
