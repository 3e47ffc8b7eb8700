#pragma once

#include <QColor>
#include <QSyntaxHighlighter>

// Shows the links of rich note text in the link colour, underlined, the way
// the text system draws links: a display layer only, so the stored formats,
// the undo history and the exported text never change.
class LinkTextAppearance final : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit LinkTextAppearance(QObject *parent = nullptr);

    void setLinkColor(const QColor &color);

protected:
    void highlightBlock(const QString &text) override;

private:
    QColor m_linkColor;
};
