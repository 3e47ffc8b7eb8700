/*
 * Translates key bindings between Qt key events, the stored key codes and flags, JSON and display
 * text. A Qt key combination goes through fromKey(), which joins a table lookup for the key with a
 * bit by bit translation of the modifiers. Bindings reach storage through toJson() and return
 * through fromJson(), which checks ranges before narrowing the numbers. Two separate tables are
 * involved: a wide one from Qt keys to codes and a smaller one from codes to names, so a key can
 * be bindable and still have no name to show.
 */
#include "ShortcutData.h"

#include <QHash>
#include <QJsonValue>
#include <QStringList>

#include <cmath>

namespace {

// Qt keys to the ANSI virtual key codes the stored bindings use. Shifted
// symbols sit on the key that types them on a US layout.
const QHash<int, quint16> &virtualKeyCodes()
{
    // Several Qt keys may share a code, so the table cannot simply be reversed. Qt can report
    // Shift+1 as Key_Exclam, and both Key_1 and Key_Exclam give 18, so the binding is the same
    // either way, with Shift carried in the flags. Return and Enter likewise share 36, and Tab and
    // Backtab share 48.
    static const QHash<int, quint16> codes = {
        {Qt::Key_A, 0}, {Qt::Key_S, 1}, {Qt::Key_D, 2}, {Qt::Key_F, 3}, {Qt::Key_H, 4}, {Qt::Key_G, 5},
        {Qt::Key_Z, 6}, {Qt::Key_X, 7}, {Qt::Key_C, 8}, {Qt::Key_V, 9}, {Qt::Key_B, 11}, {Qt::Key_Q, 12},
        {Qt::Key_W, 13}, {Qt::Key_E, 14}, {Qt::Key_R, 15}, {Qt::Key_Y, 16}, {Qt::Key_T, 17},
        {Qt::Key_1, 18}, {Qt::Key_Exclam, 18}, {Qt::Key_2, 19}, {Qt::Key_At, 19}, {Qt::Key_3, 20},
        {Qt::Key_NumberSign, 20}, {Qt::Key_4, 21}, {Qt::Key_Dollar, 21}, {Qt::Key_6, 22},
        {Qt::Key_AsciiCircum, 22}, {Qt::Key_5, 23}, {Qt::Key_Percent, 23}, {Qt::Key_Equal, 24}, {Qt::Key_Plus, 24},
        {Qt::Key_9, 25}, {Qt::Key_ParenLeft, 25}, {Qt::Key_7, 26}, {Qt::Key_Ampersand, 26}, {Qt::Key_Minus, 27},
        {Qt::Key_Underscore, 27}, {Qt::Key_8, 28}, {Qt::Key_Asterisk, 28}, {Qt::Key_0, 29},
        {Qt::Key_ParenRight, 29}, {Qt::Key_BracketRight, 30}, {Qt::Key_BraceRight, 30}, {Qt::Key_O, 31},
        {Qt::Key_U, 32}, {Qt::Key_BracketLeft, 33}, {Qt::Key_BraceLeft, 33}, {Qt::Key_I, 34}, {Qt::Key_P, 35},
        {Qt::Key_Return, 36}, {Qt::Key_L, 37}, {Qt::Key_J, 38}, {Qt::Key_Apostrophe, 39}, {Qt::Key_QuoteDbl, 39},
        {Qt::Key_K, 40}, {Qt::Key_Semicolon, 41}, {Qt::Key_Colon, 41}, {Qt::Key_Backslash, 42}, {Qt::Key_Bar, 42},
        {Qt::Key_Comma, 43}, {Qt::Key_Less, 43}, {Qt::Key_Slash, 44}, {Qt::Key_Question, 44}, {Qt::Key_N, 45},
        {Qt::Key_M, 46}, {Qt::Key_Period, 47}, {Qt::Key_Greater, 47}, {Qt::Key_Tab, 48}, {Qt::Key_Backtab, 48},
        {Qt::Key_Space, 49}, {Qt::Key_QuoteLeft, 50}, {Qt::Key_AsciiTilde, 50}, {Qt::Key_Backspace, 51},
        {Qt::Key_Escape, 53}, {Qt::Key_Enter, 36}, {Qt::Key_F5, 96}, {Qt::Key_F6, 97}, {Qt::Key_F7, 98},
        {Qt::Key_F3, 99}, {Qt::Key_F8, 100}, {Qt::Key_F9, 101}, {Qt::Key_F11, 103}, {Qt::Key_F10, 109},
        {Qt::Key_F12, 111}, {Qt::Key_Home, 115}, {Qt::Key_PageUp, 116}, {Qt::Key_Delete, 117}, {Qt::Key_F4, 118},
        {Qt::Key_End, 119}, {Qt::Key_F2, 120}, {Qt::Key_PageDown, 121}, {Qt::Key_F1, 122}, {Qt::Key_Left, 123},
        {Qt::Key_Right, 124}, {Qt::Key_Down, 125}, {Qt::Key_Up, 126},
    };
    return codes;
}

} // namespace

QString ShortcutData::keyCodeToCharacter(quint16 keyCode)
{
    static const QHash<quint16, QString> names = {
        {1, QStringLiteral("s")},  {3, QStringLiteral("f")},  {5, QStringLiteral("g")},   {7, QStringLiteral("x")},
        {8, QStringLiteral("c")},  {9, QStringLiteral("v")},  {11, QStringLiteral("b")},  {13, QStringLiteral("w")},
        {14, QStringLiteral("e")}, {15, QStringLiteral("r")}, {17, QStringLiteral("t")},  {18, QStringLiteral("1")},
        {19, QStringLiteral("2")}, {20, QStringLiteral("3")}, {21, QStringLiteral("4")},  {22, QStringLiteral("6")},
        {23, QStringLiteral("5")}, {31, QStringLiteral("o")}, {32, QStringLiteral("u")},  {34, QStringLiteral("i")},
        {35, QStringLiteral("p")}, {36, QStringLiteral("Return")}, {37, QStringLiteral("l")},  {38, QStringLiteral("j")},
        {40, QStringLiteral("k")}, {42, QStringLiteral("\\")}, {43, QStringLiteral(",")}, {45, QStringLiteral("n")},
    };
    // A code without an entry gives an empty string, which displayString() takes as its cue to
    // print the number.
    return names.value(keyCode);
}

QString ShortcutData::displayString() const
{
    // The parts are added in a fixed order, whatever the order of the bits. Code 45 with flags
    // 0x120000 gives "Ctrl+Shift+N".
    QStringList parts;
    // Named by the keys that stand for them here: ⌘ is Ctrl, ⌃ Meta, ⌥ Alt.
    if (modifierFlags & command)
        parts << QStringLiteral("Ctrl");
    if (modifierFlags & control)
        parts << QStringLiteral("Meta");
    if (modifierFlags & option)
        parts << QStringLiteral("Alt");
    if (modifierFlags & shift)
        parts << QStringLiteral("Shift");
    const QString name = keyCodeToCharacter(keyCode);
    // One-letter names are put in upper case, while longer ones such as "Return" stay as they are.
    // A code without a name shows its number in brackets: 123 becomes "(123)".
    parts << (name.isEmpty() ? QStringLiteral("(%1)").arg(keyCode) : name.size() == 1 ? name.toUpper() : name);
    return parts.join(QLatin1Char('+'));
}

QJsonObject ShortcutData::toJson() const
{
    // The casts pick signed types that QJsonValue can be built from. Flags of 0x120000 are written
    // as the decimal number 1179648.
    return {{QStringLiteral("keyCode"), int(keyCode)}, {QStringLiteral("modifierFlags"), qint64(modifierFlags)}};
}

std::optional<ShortcutData> ShortcutData::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue key = object.value(QStringLiteral("keyCode"));
    const QJsonValue flags = object.value(QStringLiteral("modifierFlags"));
    // isDouble() is true for any JSON number, whole or not, and false for a missing key, so both
    // keys are required.
    if (!key.isDouble() || !flags.isDouble())
        return std::nullopt;
    const double keyNumber = key.toDouble();
    const double flagNumber = flags.toDouble();
    // JSON numbers are doubles: whole values in range only; modifier flags
    // are 32 bits.
    if (keyNumber != std::floor(keyNumber) || keyNumber < 0 || keyNumber > 65535 || flagNumber != std::floor(flagNumber) ||
        flagNumber < 0 || flagNumber > 4294967295.0)
        return std::nullopt;
    // The checks above make both conversions exact. The flags are kept as read, including bits
    // outside modifierMask.
    return ShortcutData{quint16(keyNumber), quint64(flagNumber)};
}

std::optional<quint16> ShortcutData::keyCodeFor(int qtKey)
{
    const auto found = virtualKeyCodes().constFind(qtKey);
    // Code 0 is a real key, A, so a missing entry must be told apart by nullopt and not by a zero.
    return found == virtualKeyCodes().constEnd() ? std::nullopt : std::optional(*found);
}

quint64 ShortcutData::modifierFlagsFor(Qt::KeyboardModifiers modifiers)
{
    // Translated one by one because the names cross over: Qt's Control sets the command bit and
    // Qt's Meta sets the control bit. Modifiers not tested here, such as the keypad one, leave no
    // trace, so a digit gives the same binding from the keypad and the main row.
    quint64 flags = 0;
    if (modifiers & Qt::ControlModifier)
        flags |= command;
    if (modifiers & Qt::MetaModifier)
        flags |= control;
    if (modifiers & Qt::AltModifier)
        flags |= option;
    if (modifiers & Qt::ShiftModifier)
        flags |= shift;
    return flags;
}

std::optional<ShortcutData> ShortcutData::fromKey(QKeyCombination key)
{
    // The key alone decides whether there is a result; the modifiers cannot fail. Ctrl+Shift+N
    // gives code 45 and flags 0x100000 | 0x20000 = 0x120000.
    const std::optional<quint16> code = keyCodeFor(key.key());
    if (!code)
        return std::nullopt;
    return ShortcutData{*code, modifierFlagsFor(key.keyboardModifiers())};
}
