#pragma once

#include <QWidget>

class QLineEdit;

// A small floating character picker standing in for a system character
// palette: a grid of emoji and a field for any other characters. It takes
// the keyboard as it opens: the grid is one Tab stop walked with the arrows,
// Space or Return picks the emoji there, and a character typed on the grid is
// picked as it is, as if typed into the window it serves. What the user
// picks is reported, and the receiver inserts it where it wants.
class CharacterPalette final : public QWidget {
    Q_OBJECT
public:
    explicit CharacterPalette(QWidget *parent = nullptr);

    // The emoji offered, in grid order.
    static QStringList emojiCharacters();

    QLineEdit *textField() const { return m_textField; }
    // The emoji the keyboard enters the grid at.
    QWidget *currentEmoji() const;

signals:
    void charactersChosen(const QString &characters);
    // Hidden, by Escape, its close button or its owner.
    void closed();

protected:
    // Escape closes the palette, as its close button does; a character typed
    // on the grid is picked.
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void insertTypedCharacters();

    QList<QWidget *> m_emoji;
    QLineEdit *m_textField = nullptr;
};
