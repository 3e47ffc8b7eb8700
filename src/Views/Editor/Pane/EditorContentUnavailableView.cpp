/*
 * Stacks an icon, a bold title and a wrapped description between two equal stretches that hold
 * them at mid-height. The constructor creates the labels and fills them through setContent(),
 * which can be called again to replace the content. The labels themselves hold the strings, and
 * title() and description() read them back.
 */
#include "EditorContentUnavailableView.h"

#include "Platform/SystemSymbolIcons.h"

#include <QLabel>
#include <QVBoxLayout>

EditorContentUnavailableView::EditorContentUnavailableView(const QString &symbolName, const QString &title,
                                                           const QString &description, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->addStretch(1);

    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_icon);

    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    QFont titleFont = font();
    titleFont.setPointSizeF(font().pointSizeF() * 1.5);
    titleFont.setWeight(QFont::Bold);
    m_title->setFont(titleFont);
    layout->addWidget(m_title);

    m_description = new QLabel(this);
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    m_description->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_description);
    layout->addStretch(1);

    // Comes last, as setContent() writes to all three labels without checking them for null.
    setContent(symbolName, title, description);
}

void EditorContentUnavailableView::setContent(const QString &symbolName, const QString &title,
                                              const QString &description)
{
    const QIcon icon = SystemSymbolIcons::icon(symbolName);
    m_icon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(40, 40));
    // A hidden label takes no room in the layout, so without an icon the title and description are
    // centred by themselves.
    m_icon->setVisible(!icon.isNull());
    m_title->setText(title);
    m_description->setText(description);
    setAccessibleName(title);
    setAccessibleDescription(description);
}

QString EditorContentUnavailableView::title() const
{
    return m_title->text();
}

QString EditorContentUnavailableView::description() const
{
    return m_description->text();
}
