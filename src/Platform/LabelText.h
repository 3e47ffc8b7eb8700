#pragma once

#include <QString>

// Buttons, actions and menus read "&" as a mnemonic marker. Every text that
// becomes such a label (a fixed title, a note, tag, folder or font name) goes
// through literal(), so its ampersands show as themselves.
namespace LabelText {

inline QString literal(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace LabelText
