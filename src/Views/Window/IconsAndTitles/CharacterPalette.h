#pragma once

#include <QWidget>

class QLineEdit;

// A small floating character picker standing in for a system character
// palette: a grid of emoji and a field for any other characters. It never
// takes the keyboard from the window it serves; what the user picks is
// reported, and the receiver inserts it where it wants.
class CharacterPalette final : public QWidget {
    Q_OBJECT
public:
    explicit CharacterPalette(QWidget *parent = nullptr);

    // The emoji offered, in grid order.
    static QStringList emojiCharacters();

    QLineEdit *textField() const { return m_textField; }

signals:
    void charactersChosen(const QString &characters);

protected:
    // Escape closes the palette, as its close button does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void insertTypedCharacters();

    QLineEdit *m_textField = nullptr;
};
