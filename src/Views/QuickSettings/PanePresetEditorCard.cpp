/*
 * Shows one preset's name and colour in a small form and hands the user's changes on as signals.
 * setPreset() pushes values in; typing, a picked colour and the two buttons come back out, the
 * colour only after conversion to stored components. No draft is held here, so whoever owns the
 * card must keep the edited values and pass them in again when the display should follow.
 */
#include "PanePresetEditorCard.h"

#include "QuickSettingsDisplay.h"

#include "Views/Settings/SettingsColorWell.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

PanePresetEditorCard::PanePresetEditorCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("presetEditorCard"));
    setAccessibleName(tr("Preset Editor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);

    auto *first = new QHBoxLayout;
    first->setSpacing(10);
    m_name = new QLineEdit(this);
    m_name->setPlaceholderText(tr("Preset name"));
    m_name->setAccessibleName(tr("Preset name"));
    m_tint = new SettingsColorWell(this);
    m_tint->setFixedSize(38, 24);
    m_tint->setAccessibleName(tr("Preset Color"));
    m_tint->setToolTip(tr("Preset Color"));
    first->addWidget(m_name, 1);
    first->addWidget(m_tint);
    column->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(8);
    m_save = new QPushButton(tr("Save"), this);
    m_save->setAccessibleName(tr("Save"));
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setAccessibleName(tr("Cancel"));
    second->addWidget(m_save);
    second->addWidget(m_cancel);
    second->addStretch(1);
    column->addLayout(second);

    // textEdited fires for the user's typing but not for setText(), so a name shown by setPreset()
    // is not echoed back as an edit.
    connect(m_name, &QLineEdit::textEdited, this, &PanePresetEditorCard::nameEdited);
    connect(m_tint, &SettingsColorWell::colorPicked, this, [this](const QColor &picked) {
        // A colour without sRGB components is ignored.
        if (const std::optional<CodableRGBAColor> stored = QuickSettingsDisplay::storedColor(picked))
            emit tintPicked(*stored);
    });
    connect(m_save, &QPushButton::clicked, this, &PanePresetEditorCard::saveClicked);
    connect(m_cancel, &QPushButton::clicked, this, &PanePresetEditorCard::cancelClicked);
}

void PanePresetEditorCard::setPreset(const QString &name, const CodableRGBAColor &tint)
{
    const QSignalBlocker blocker(m_name);
    // setText() moves the cursor to the end and clears selection and undo history even when the
    // text is the same. The owner may call this in the middle of an edit, so an unchanged name is
    // left alone.
    if (m_name->text() != name)
        m_name->setText(name);
    m_tint->setColor(QuickSettingsDisplay::displayColor(tint));
}

void PanePresetEditorCard::focusName()
{
    m_name->setFocus(Qt::OtherFocusReason);
    // With the whole name selected, the first key typed replaces it.
    m_name->selectAll();
}

void PanePresetEditorCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.045f));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}
