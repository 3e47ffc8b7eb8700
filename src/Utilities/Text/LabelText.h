#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>

// Buttons, actions and menus read "&" as a mnemonic marker. Every text that
// becomes such a label (a fixed title, a note, tag, folder or font name) goes
// through literal(), so its ampersands show as themselves.
namespace LabelText {

inline QString literal(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A user's title as a menu item: on one line, cut with "…" at about 48
// characters of `font`, so a note titled by a whole paragraph does not make
// its menu as wide as the screen. Ampersands show as themselves.
inline QString menuTitle(const QString &title, const QFont &font)
{
    const QFontMetrics metrics(font);
    return literal(metrics.elidedText(title.simplified(), Qt::ElideRight, 48 * metrics.averageCharWidth()));
}

} // namespace LabelText
