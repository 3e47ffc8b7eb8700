#include "ShortcutData.h"

#include <QHash>
#include <QJsonValue>
#include <QStringList>

#include <cmath>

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
    return names.value(keyCode);
}

QString ShortcutData::displayString() const
{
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
    parts << (name.isEmpty() ? QStringLiteral("(%1)").arg(keyCode) : name.size() == 1 ? name.toUpper() : name);
    return parts.join(QLatin1Char('+'));
}

QJsonObject ShortcutData::toJson() const
{
    return {{QStringLiteral("keyCode"), int(keyCode)}, {QStringLiteral("modifierFlags"), qint64(modifierFlags)}};
}

std::optional<ShortcutData> ShortcutData::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue key = object.value(QStringLiteral("keyCode"));
    const QJsonValue flags = object.value(QStringLiteral("modifierFlags"));
    if (!key.isDouble() || !flags.isDouble())
        return std::nullopt;
    const double keyNumber = key.toDouble();
    const double flagNumber = flags.toDouble();
    // JSON numbers are doubles: whole values in range only; modifier flags
    // are 32 bits.
    if (keyNumber != std::floor(keyNumber) || keyNumber < 0 || keyNumber > 65535 || flagNumber != std::floor(flagNumber) ||
        flagNumber < 0 || flagNumber > 4294967295.0)
        return std::nullopt;
    return ShortcutData{quint16(keyNumber), quint64(flagNumber)};
}
