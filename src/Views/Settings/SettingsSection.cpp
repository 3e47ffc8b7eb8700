/*
 * Stacks a heading, a framed group of rows and a caption, all made in the constructor; addRow(),
 * setGroupName() and setFooter() then fill them in, in whatever order.
 */
#include "SettingsSection.h"

#include "Platform/SemanticFont.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

SettingsSection::SettingsSection(const QString &title, const QString &anchor, QWidget *parent) : QWidget(parent)
{
    setObjectName(anchor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto *heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(SemanticFont::font(SemanticFont::Role::body, QFont::DemiBold));
    // Hidden, it takes no room in the layout.
    heading->setVisible(!title.isEmpty());
    layout->addWidget(heading);

    // The framed rows are announced as one group, under the heading.
    m_group = new QFrame(this);
    m_group->setObjectName(QStringLiteral("settingsGroup"));
    m_group->setAccessibleName(title);
    // Keyed to the object name, so the border stays off frames inside the rows; a QLabel is a
    // QFrame too and would otherwise get one.
    m_group->setStyleSheet(QStringLiteral("QFrame#settingsGroup { background: palette(base); "
                                          "border: 1px solid palette(midlight); border-radius: 8px; }"));
    m_rows = new QVBoxLayout(m_group);
    m_rows->setContentsMargins(12, 8, 12, 8);
    m_rows->setSpacing(8);
    layout->addWidget(m_group);

    m_footer = new QLabel(this);
    m_footer->setTextFormat(Qt::PlainText);
    m_footer->setWordWrap(true);
    m_footer->setFont(SemanticFont::font(SemanticFont::Role::caption));
    m_footer->setForegroundRole(QPalette::PlaceholderText);
    m_footer->setVisible(false);
    layout->addWidget(m_footer);
}

void SettingsSection::addRow(QWidget *row)
{
    // The layout reparents the row to the group, which then owns it.
    m_rows->addWidget(row);
}

void SettingsSection::setGroupName(const QString &name)
{
    m_group->setAccessibleName(name);
}

void SettingsSection::setFooter(const QString &text)
{
    m_footer->setText(text);
    // An empty text hides the caption again.
    m_footer->setVisible(!text.isEmpty());
}
