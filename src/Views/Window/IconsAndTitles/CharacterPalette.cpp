/*
 * Offers characters from a grid of emoji buttons, a text field and plain typing on the grid, and
 * sends each choice out through charactersChosen(). It inserts nothing itself and stays open after
 * a choice. Showing it moves the keyboard to the current emoji, and hiding it from within the
 * application emits closed().
 */
#include "CharacterPalette.h"

#include "Platform/Widgets/GridFocus.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Shared by the grid layout and GridFocus, which must agree on where a row ends.
constexpr int columnCount = 8;
} // namespace

QStringList CharacterPalette::emojiCharacters()
{
    // Built on the first call and reused. The code points are held as char32_t because most lie
    // above 0xFFFF and take two UTF-16 units each in a QString.
    static const QStringList characters = [] {
        // Single code points that are shown as emoji without a variation selector.
        const char32_t codePoints[] = {
            0x1F600, 0x1F603, 0x1F604, 0x1F601, 0x1F606, 0x1F605, 0x1F602, 0x1F642, 0x1F609, 0x1F60A, 0x1F60D,
            0x1F914, 0x1F60E, 0x1F973, 0x1F634, 0x1F92F, 0x1F44D, 0x1F44F, 0x1F64F, 0x1F4A1, 0x1F525, 0x2B50,
            0x1F31F, 0x2705,  0x274C,  0x1F4CC, 0x1F4CE, 0x1F4DD, 0x1F4DA, 0x1F4C1, 0x1F4C2, 0x1F516, 0x1F4BC,
            0x1F3AF, 0x1F3A8, 0x1F3B5, 0x1F680, 0x1F30D, 0x1F331, 0x1F340, 0x2615,  0x1F34E, 0x1F431, 0x1F436,
            0x1F496, 0x1F4AC, 0x1F512, 0x1F511, 0x23F0,  0x1F4C5, 0x1F3E0, 0x1F4F7, 0x1F381, 0x1F389, 0x1F4B0,
            0x1F4C8};
        QStringList list;
        for (char32_t codePoint : codePoints)
            list.append(QString::fromUcs4(&codePoint, 1));
        return list;
    }();
    return characters;
}

CharacterPalette::CharacterPalette(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    setWindowTitle(tr("Characters"));
    setAccessibleName(windowTitle());

    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    const QStringList emoji = emojiCharacters();
    for (int index = 0; index < emoji.size(); ++index) {
        auto *button = new QToolButton(this);
        button->setText(emoji.at(index));
        button->setAccessibleName(emoji.at(index));
        button->setAutoRaise(true);
        QFont font = button->font();
        // The button's own family stays as the fallback where the emoji font is not installed.
        font.setFamilies({QStringLiteral("Noto Color Emoji"), font.family()});
        font.setPointSizeF(18);
        button->setFont(font);
        button->setFixedSize(36, 36);
        connect(button, &QToolButton::clicked, this, [this, text = emoji.at(index)] { emit charactersChosen(text); });
        // Fills row by row: index 10 lands in row 1, column 2.
        grid->addWidget(button, index / columnCount, index % columnCount);
        m_emoji.append(button);
    }
    GridFocus::install(m_emoji, columnCount);
    layout->addLayout(grid);

    auto *typed = new QHBoxLayout;
    m_textField = new QLineEdit(this);
    m_textField->setPlaceholderText(tr("Other characters"));
    m_textField->setAccessibleName(m_textField->placeholderText());
    auto *insert = new QPushButton(tr("Insert"), this);
    insert->setAccessibleName(insert->text());
    insert->setAutoDefault(false);
    typed->addWidget(m_textField, 1);
    typed->addWidget(insert);
    layout->addLayout(typed);
    connect(insert, &QPushButton::clicked, this, &CharacterPalette::insertTypedCharacters);
    connect(m_textField, &QLineEdit::returnPressed, this, &CharacterPalette::insertTypedCharacters);
}

// Takes the first button that Tab can reach as the current one. If none accepts Tab it falls back
// to the first button, or to null for an empty list, which showEvent() checks for.
QWidget *CharacterPalette::currentEmoji() const
{
    for (QWidget *emoji : m_emoji) {
        if (emoji->focusPolicy() & Qt::TabFocus)
            return emoji;
    }
    return m_emoji.value(0);
}

void CharacterPalette::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    // The field takes its own typing; what reaches here was typed on the grid.
    const QString typed = event->text();
    // The isPrint() test leaves out keys such as Tab and Backspace, whose text is a control
    // character, and combinations with Ctrl or Alt pass on as shortcuts. A plain "k" typed on an
    // emoji button is sent out as "k".
    if (!typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && m_emoji.contains(focusWidget())) {
        emit charactersChosen(typed);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CharacterPalette::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A picker that opens takes the keyboard, on the emoji it was last on.
    activateWindow();
    if (QWidget *emoji = currentEmoji())
        emoji->setFocus(Qt::OtherFocusReason);
}

void CharacterPalette::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for example on minimising, and does not
    // count as closing.
    if (!event->spontaneous())
        emit closed();
}

// Reached from both the Insert button and Return. The text is copied and the field cleared before
// the signal, so listeners find the field already empty; an empty field sends nothing.
void CharacterPalette::insertTypedCharacters()
{
    const QString text = m_textField->text();
    if (text.isEmpty())
        return;
    m_textField->clear();
    emit charactersChosen(text);
}
