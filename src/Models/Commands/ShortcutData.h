#pragma once

#include <QJsonObject>
#include <QKeyCombination>
#include <QString>

#include <optional>

// One key binding: a virtual key code (the ANSI key positions the stored
// overrides use: 1 is S, 36 is Return, 45 is N) and the modifier flag bits
// 16 to 31 (0x20000 Shift, 0x40000 Control, 0x80000 Option, 0x100000 Command).
// On this platform Command is the Ctrl key, Control the Meta key, Option Alt.
struct ShortcutData {
    quint16 keyCode = 0;
    quint64 modifierFlags = 0;

    static constexpr quint64 shift = 0x20000;
    static constexpr quint64 control = 0x40000;
    static constexpr quint64 option = 0x80000;
    static constexpr quint64 command = 0x100000;
    // The four modifiers a binding keeps and is matched by. Which of two keys
    // that give the same character was pressed (the keypad's "1" or the
    // main row's) is no part of a binding.
    static constexpr quint64 modifierMask = shift | control | option | command;

    bool operator==(const ShortcutData &other) const = default;

    // "Ctrl+Meta+Alt+Shift+" as present, then the key's name; "(n)" for a key outside the table.
    QString displayString() const;
    // The key names of the 28 keys the defaults use; empty for any other.
    static QString keyCodeToCharacter(quint16 keyCode);

    // The virtual key code of the US-layout key that types `qtKey`; absent for
    // a key outside the table (lone modifiers, dead keys, most symbols).
    static std::optional<quint16> keyCodeFor(int qtKey);
    // Ctrl → Command, Meta → Control, Alt → Option, Shift → Shift; keypad → nothing.
    static quint64 modifierFlagsFor(Qt::KeyboardModifiers modifiers);
    // Both of the above; absent when the key has no code.
    static std::optional<ShortcutData> fromKey(QKeyCombination key);

    // {"keyCode": n, "modifierFlags": n}
    QJsonObject toJson() const;
    // Absent unless both keys hold whole numbers in range (a 16-bit key
    // code, 32-bit flags).
    static std::optional<ShortcutData> fromJson(const QJsonValue &value);
};
