/*
 * Lays out a wrapped caption above a left-aligned button whose click posts an application-wide
 * notification. The widget keeps no pointer to what it opens and no state of its own.
 */
#include "BinderSettingsViews.h"

#include "Platform/NotificationCenter.h"
#include "Platform/SemanticFont.h"
#include "State/Workspace/AppCommandEvents.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

BinderSettingsViews::BinderSettingsViews(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *caption = new QLabel(
        QStringLiteral("Customize binder emoji and SF Symbols, imported artwork, and rich titles for the selected item."),
        this);
    caption->setTextFormat(Qt::PlainText);
    caption->setWordWrap(true);
    caption->setFont(SemanticFont::font(SemanticFont::Role::subheadline));
    caption->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(caption);

    auto *open = new QPushButton(QStringLiteral("Open Icons and Titles…"), this);
    open->setAccessibleName(open->text());
    // Only the event is posted, with no item attached, so this widget does not need to know which
    // binder item is selected.
    connect(open, &QPushButton::clicked, this,
            [] { NotificationCenter::defaultCenter().post(AppCommandEvents::openIconsAndTitles); });
    layout->addWidget(open, 0, Qt::AlignLeft);
}
