#pragma once

#include <QColor>
#include <QString>

class QPainter;
class QPalette;
class QPointF;

// The colours every text of the binder shares, from the binder text-colour
// preferences, and the binder's preference keys.
namespace BinderAppearance {

inline const QString tagsVisibleKey = QStringLiteral("settings.binder.tagsVisible");
inline const QString textEnabledKey = QStringLiteral("settings.appearance.binder.text.enabled");
inline const QString textRedKey = QStringLiteral("settings.appearance.binder.text.red");
inline const QString textGreenKey = QStringLiteral("settings.appearance.binder.text.green");
inline const QString textBlueKey = QStringLiteral("settings.appearance.binder.text.blue");
inline const QString textAlphaKey = QStringLiteral("settings.appearance.binder.text.alpha");

// Whether a change of this preference changes what the binder shows.
bool affectsBinder(const QString &key);
// Whether it is one of the binder's text-colour preferences.
bool isTextColorKey(const QString &key);

// The custom text colour (each component clamped to 0…1) while it is
// enabled, else the palette's text colour.
QColor binderPrimaryTextColor(const QPalette &palette);
// The primary colour at 0.72 opacity while the custom colour is on, as is otherwise.
QColor binderSecondaryTextColor(const QPalette &palette);
// The binder's tint: its accent for tinted controls.
QColor binderTint();

// The disclosure chevron of a folder or section row, pointing down when expanded.
void paintDisclosureChevron(QPainter &painter, const QPointF &center, bool expanded, const QColor &color);

} // namespace BinderAppearance
