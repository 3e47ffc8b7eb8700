#include "LinkTextAppearance.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTextBlock>

LinkTextAppearance::LinkTextAppearance(QObject *parent)
    : QSyntaxHighlighter(parent)
    , m_linkColor(QGuiApplication::palette().color(QPalette::Link))
{
}

void LinkTextAppearance::setLinkColor(const QColor &color)
{
    if (m_linkColor == color)
        return;
    m_linkColor = color;
    if (document())
        rehighlight();
}

void LinkTextAppearance::highlightBlock(const QString &)
{
    const QTextBlock block = currentBlock();
    QTextCharFormat link;
    link.setForeground(m_linkColor);
    link.setFontUnderline(true);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.charFormat().isAnchor() && !fragment.charFormat().anchorHref().isEmpty())
            setFormat(fragment.position() - block.position(), fragment.length(), link);
    }
}
